/*
 * Keeps a table of typed rows with a cursor, one row at a time under edit, marks on rows and an
 * optional Qt model for views. Incoming values pass through convert() and then go to the store, or
 * to m_buffer when their row is being edited; post() writes the buffer to the store and cancel()
 * drops it. Reads of the edited row come from the buffer, so m_state, m_current and m_buffer must
 * change together. Cursor moves to another row post first. Changes are announced to the model and
 * by signals, except while the table is frozen.
 */
#include "platform/memdata/MemTable.h"

#include "platform/memdata/MemStore.h"
#include "platform/memdata/MemTableModel.h"
#include "platform/text/Codec.h"
#include "platform/text/FieldFit.h"

#include <QDateTime>

#include <cmath>

// Keeps the QString beside the std::string that what() returns, so message() needs no decoding.
MemTableError::MemTableError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

using memdata::detail::Store;

MemTable::MemTable(QObject* parent) : QObject(parent), m_store(std::make_unique<Store>()) {}

MemTable::~MemTable() = default;  // the model is a child QObject

// ---- structure ---------------------------------------------------------------------------------

void MemTable::rebuildIndex() {
    // Names are matched without regard to case, and the first of several equal names wins: with
    // ID, Name, id the key "id" gives column 0.
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_index.contains(m_fields[i].name.toLower()))
            m_index.insert(m_fields[i].name.toLower(), i);
}

// Drops an open edit without posting it. Callers put it between beginReset() and endReset() and
// announce the cursor afterwards, because the rows vanish here without a word to the model.
void MemTable::resetRows() {
    m_store = std::make_unique<Store>();  // a new one: the old texts go with it
    m_store->setTypes(m_fields);
    m_current = -1;
    m_bof = m_eof = true;
    m_state = State::Browse;
    m_buffer.clear();
    m_beforeAppend = -1;
    m_cutShort.clear();
    if (m_markedCount) {
        m_markedCount = 0;
        Q_EMIT marksChanged();
    }
}

void MemTable::setFields(const QVector<MemField>& fields) {
    beginReset();
    m_fields = fields;
    rebuildIndex();
    resetRows();
    endReset();
    emitCurrent();
}

// The store must already hold columns that match the fields in number, order and type, as nothing
// is converted here. Its rows should carry no marks, since the count restarts at 0.
void MemTable::replaceRows(QVector<MemField> fields, std::unique_ptr<Store> store) {
    beginReset();
    m_fields = std::move(fields);
    rebuildIndex();
    resetRows();
    m_store = std::move(store);
    endReset();
    // Starting from -1 makes first() a real move to row 0, which emits the signal. With no rows
    // first() has nowhere to move and stays silent, so the signal is sent below.
    m_current = -1;
    first();
    if (m_current < 0)
        emitCurrent();
}

int MemTable::rowCount() const { return m_store->rows; }

// Gives -1 for an unknown name, where field() throws.
int MemTable::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

int MemTable::field(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw MemTableError(QStringLiteral("no field \"%1\" in the data set").arg(name));
    return i;
}

void MemTable::clear() {
    beginReset();
    resetRows();
    endReset();
    emitCurrent();
}

void MemTable::checkRow(int row, const char* what) const {
    if (row < 0 || row >= rowCount())
        throw MemTableError(QStringLiteral("%1: row %2 out of range (%3 rows)")
                                .arg(QLatin1String(what)).arg(row).arg(rowCount()));
}

void MemTable::checkCol(int col) const {
    if (col < 0 || col >= m_fields.size())
        throw MemTableError(QStringLiteral("column %1 out of range (%2 columns)").arg(col).arg(m_fields.size()));
}

// ---- values ------------------------------------------------------------------------------------

namespace {

// Bool is not counted here: convert() takes it for Integer and Bool fields by checks of its own,
// while a Money field gets it as text.
bool isIntegral(int id) {
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

QString textOf(const QVariant& v) {
    const int id = v.typeId();
    if (id == qMetaTypeId<Currency>()) {
        // Four decimals are all a Currency has, so nothing is lost: 12.5000 becomes 12.5 and
        // 100.0000 becomes 100. The zeros of the whole part stay, as the loop stops at the point.
        QString t = v.value<Currency>().toString(4);
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        return t;
    }
    if (id == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

[[noreturn]] void badValue(const MemField& f, const QVariant& v, const char* kind) {
    throw MemTableError(QStringLiteral("field %1: \"%2\" is not %3").arg(f.name, textOf(v), QLatin1String(kind)));
}

}  // namespace

// Gives the value in the exact type the store expects, an invalid QVariant for NULL, or throws
// MemTableError. Blank text means NULL for every type but Text, where an empty text stays an empty
// text. It changes nothing in the table, so callers run it before they touch a row.
QVariant MemTable::convert(const MemField& f, const QVariant& v) {
    if (!v.isValid())
        return {};
    const int id = v.typeId();
    const bool isCurrency = id == qMetaTypeId<Currency>();
    switch (f.type) {
    case MemField::Text: {
        QString s = textOf(v);
        if (f.size > 0 && s.size() > f.size) {
            // Blanks at the end are not kept by the stored field either; anything else that does
            // not fit is refused, never cut: a caller that means to keep only the head of a text
            // cuts it itself.
            const qsizetype n = text::lengthWithoutTrailingBlanks(s);
            if (n > f.size)
                throw MemTableError(text::textTooLongMessage(s.left(n), n, f.name, f.size));
            // Cuts to the field size, not to the last letter: with size 5, "abc" and four blanks
            // keeps two of the blanks. Only blanks can be lost here.
            s.truncate(f.size);
        }
        return s;
    }
    case MemField::Integer: {
        if (id == QMetaType::LongLong)
            return v;
        if (isIntegral(id) || id == QMetaType::Bool)
            return v.toLongLong();
        if (isFloating(id)) {
            const double d = v.toDouble();
            // The limit lies just under the largest qint64, about 9.223e18, so llround() cannot
            // overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                badValue(f, v, "a whole number");
            return qint64(std::llround(d));
        }
        if (isCurrency)
            return v.value<Currency>().rounded(0).units() / Currency::kScale;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const Currency c = Currency::parse(s, &ok);
        // Amounts written as text pass only when whole: "12.00" gives 12, while "12.50" is
        // refused. A Currency or double of 12.5 is rounded instead.
        if (ok && c.rounded(0) == c)
            return c.units() / Currency::kScale;
        badValue(f, v, "a whole number");
    }
    case MemField::Money: {
        if (isCurrency)
            return v;
        if (isIntegral(id))
            return QVariant::fromValue(Currency::fromWhole(v.toLongLong()));
        if (isFloating(id)) {
            const double d = v.toDouble();
            // Units are 1/10000, so an amount has to stay below about 9.22e14 to fit a qint64.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e14)
                badValue(f, v, "an amount");
            return QVariant::fromValue(Currency::fromDouble(d));
        }
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        bool ok = false;
        const Currency c = Currency::parse(s, &ok);
        if (!ok)
            badValue(f, v, "an amount");
        return QVariant::fromValue(c);
    }
    case MemField::Date: {
        // An invalid QDate counts as NULL, not as an error.
        if (id == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (id == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // The day-first form is tried before ISO, so both 31.12.2020 and 2020-12-31 are read.
        QDate d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            badValue(f, v, "a date");
        return d;
    }
    case MemField::Bool: {
        if (id == QMetaType::Bool)
            return v;
        if (isIntegral(id) || isFloating(id))
            return v.toDouble() != 0;
        const QString s = v.toString().trimmed().toLower();
        if (s.isEmpty())
            return {};
        if (s == u"1" || s == u"true" || s == u"t" || s == u"y")
            return true;
        if (s == u"0" || s == u"false" || s == u"f" || s == u"n")
            return false;
        badValue(f, v, "a logical value");
    }
    }
    return {};
}

// Both values must already have the column's type, as convert() leaves them. Two NULLs are equal
// and a NULL comes before any value; caseInsensitive matters only for Text.
int MemTable::compareValues(MemField::Type type, const QVariant& a, const QVariant& b, bool caseInsensitive) {
    const bool na = !a.isValid(), nb = !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case MemField::Text:
        if (caseInsensitive)
            return text::compareCp1251(a.toString().toUpper(), b.toString().toUpper());
        return text::compareCp1251(a.toString(), b.toString());
    case MemField::Integer:
        return sign(a.toLongLong(), b.toLongLong());
    case MemField::Money:
        return sign(a.value<Currency>().units(), b.value<Currency>().units());
    case MemField::Date:
        return sign(a.toDate(), b.toDate());
    case MemField::Bool:
        return sign(int(a.toBool()), int(b.toBool()));
    }
    return 0;
}

// A cell outside the table reads as NULL, whereas setValue() throws for it.
QVariant MemTable::value(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_fields.size())
        return {};
    if (row == m_current && m_state != State::Browse)
        return m_buffer.at(col);
    return m_store->value(row, col);
}

// Reads the store directly to spare a QVariant for each cell drawn. Unlike value(), it checks no
// range, so row and col must exist.
QString MemTable::displayText(int row, int col) const {
    if (row == m_current && m_state != State::Browse)
        return MemTableModel::displayText(m_buffer.at(col), m_fields[col].decimals);
    if (m_store->isNull(row, col))
        return {};
    const memdata::detail::ColumnStore& c = m_store->cols[size_t(col)];
    // A Text column has no entries in its number arrays, so num() must not be called for it.
    const qint64 v = c.type == MemField::Text ? 0 : c.num(size_t(row));
    switch (c.type) {
    case MemField::Text: return m_store->text(row, col);
    case MemField::Integer: return QString::number(v);
    case MemField::Money: return Currency::fromUnits(v).toString(qBound(0, m_fields[col].decimals, 4));
    case MemField::Date: return QDate::fromJulianDay(v).toString(QStringLiteral("dd.MM.yyyy"));
    case MemField::Bool: return v ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

void MemTable::setValue(int row, int col, const QVariant& v) {
    checkRow(row, "setValue");
    checkCol(col);
    // Converting first means a refused value throws before anything has changed.
    QVariant c = convert(m_fields[col], v);
    if (row == m_current && m_state != State::Browse) {
        m_buffer[col] = std::move(c);
        m_dirty[col] = true;
    } else {
        // A row that is not being edited is written at once, with no edit begun and the cursor
        // left where it is; cancel() cannot take this back.
        m_store->set(row, col, c);
    }
    rowChanged(row);
}

void MemTable::setValue(int col, const QVariant& v) {
    if (m_current < 0)
        throw MemTableError(QStringLiteral("the data set has no current row"));
    checkCol(col);
    // Converted before edit(), so that a refused value does not leave the table in the Edit state.
    QVariant c = convert(m_fields[col], v);
    if (m_state == State::Browse)
        edit();
    m_buffer[col] = std::move(c);
    m_dirty[col] = true;
    rowChanged(m_current);
}

// Adds a finished row at the end and leaves the cursor and any open edit alone, unlike append().
// All values are converted before the row is made, so an error leaves no half-filled row behind.
void MemTable::appendRow(const QVariantList& values) {
    if (values.size() != m_fields.size())
        throw MemTableError(QStringLiteral("appendRow: %1 values for %2 columns").arg(values.size()).arg(m_fields.size()));
    QVariantList converted;
    converted.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        converted.append(convert(m_fields[i], values[i]));
    const int at = rowCount();
    // Decided once and kept, so that begin and end stay paired even if a slot freezes or thaws the
    // table in between.
    const bool notify = m_model && !m_frozen;
    if (notify)
        m_model->beginInsertRows(QModelIndex(), at, at);
    m_store->appendNullRow();
    for (int i = 0; i < converted.size(); ++i)
        m_store->set(at, i, converted[i]);
    if (notify)
        m_model->endInsertRows();
}

QString MemTable::text(const QString& name) const {
    const QVariant v = value(name);
    return v.isValid() ? textOf(v) : QString();
}

// NULL and blank text give 0. The column may have another type: a Money value of 12.6 gives 13,
// and a text that is no whole number throws.
qint64 MemTable::integer(const QString& name) const {
    const int col = field(name);
    const QVariant v = value(col);
    return v.isValid() ? convert({name, MemField::Integer}, v).toLongLong() : 0;
}

Currency MemTable::money(const QString& name) const {
    const QVariant v = value(name);
    return v.isValid() ? convert({name, MemField::Money}, v).value<Currency>() : Currency();
}

QDate MemTable::date(const QString& name) const {
    const QVariant v = value(name);
    return v.isValid() ? convert({name, MemField::Date}, v).toDate() : QDate();
}

// ---- cursor ------------------------------------------------------------------------------------

void MemTable::moveTo(int row) {
    // The buffer belongs to m_current, so it has to be written before the cursor leaves that row.
    // A move to the same row keeps the edit open.
    if (row != m_current && m_state != State::Browse)
        post();
    if (row == m_current)
        return;
    m_current = row;
    emitCurrent();
}

void MemTable::setCurrentRow(int row) {
    // -1 is accepted only for an empty table.
    if (!(row == -1 && isEmpty()))
        checkRow(row, "setCurrentRow");
    moveTo(row);
    // Row 0 reached this way does not count as the beginning; first() or a prior() that cannot
    // move sets m_bof.
    m_bof = m_eof = isEmpty();
}

void MemTable::first() {
    // Posted here because moveTo() would keep the edit open if the cursor is already on row 0.
    post();
    moveTo(isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = isEmpty();
}

void MemTable::last() {
    post();
    moveTo(rowCount() - 1);
    m_eof = true;
    m_bof = isEmpty();
}

void MemTable::next() {
    post();
    // Past the last row the cursor stays and only m_eof is set. With three rows, first() and then
    // next() until the end visits 0, 1 and 2, and the third next() sets m_eof.
    if (m_current + 1 < rowCount()) {
        moveTo(m_current + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void MemTable::prior() {
    post();
    if (m_current > 0) {
        moveTo(m_current - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

// Returns the first row where all the named fields match, or -1, and moves nothing. Field names
// are separated by semicolons; an unknown one throws. The wanted values are converted once to the
// stored form, so most comparisons need no QVariant per row.
int MemTable::findRow(const QString& fields, const QVariantList& values, int options) const {
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw MemTableError(QStringLiteral("locate on \"%1\": %2 values for %3 fields")
                                .arg(fields).arg(values.size()).arg(names.size()));
    QVector<int> cols;
    QVariantList wanted;
    for (int i = 0; i < names.size(); ++i) {
        const int col = field(names[i].trimmed());
        cols.append(col);
        try {
            wanted.append(convert(m_fields[col], values[i]));
        } catch (const MemTableError&) {
            return -1;  // a value the column cannot hold matches no row
        }
    }
    const bool ci = options & CaseInsensitive;
    const int editing = m_state != State::Browse ? m_current : -1;
    // Case-insensitive texts compare as QStrings; everything else straight against the store.
    QVector<char> direct(cols.size());
    QVector<QByteArray> bytes(cols.size());
    QVector<char> wide(cols.size());
    QVector<qint64> nums(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        const MemField::Type type = m_fields[cols[i]].type;
        direct[i] = !(ci && type == MemField::Text);
        // A wanted NULL needs no stored form; the loop below asks isNull() for it.
        if (!wanted[i].isValid())
            continue;
        switch (type) {
        case MemField::Text: {
            bool w = false;
            bytes[i] = memdata::detail::storedBytes(wanted[i].toString(), &w);
            wide[i] = w;
            break;
        }
        case MemField::Integer: nums[i] = wanted[i].toLongLong(); break;
        case MemField::Money: nums[i] = wanted[i].value<Currency>().units(); break;
        case MemField::Date: nums[i] = wanted[i].toDate().toJulianDay(); break;
        case MemField::Bool: nums[i] = wanted[i].toBool() ? 1 : 0; break;
        }
    }
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        bool match = true;
        for (int i = 0; i < cols.size() && match; ++i) {
            const int col = cols[i];
            // The edited row is compared through value(), as its store entry does not yet hold
            // what is in the buffer.
            if (row == editing || !direct[i]) {
                match = compareValues(m_fields[col].type, value(row, col), wanted[i], ci) == 0;
            } else if (!wanted[i].isValid()) {
                match = m_store->isNull(row, col);
            } else if (m_fields[col].type == MemField::Text) {
                match = m_store->textEquals(row, col, bytes[i].constData(), size_t(bytes[i].size()), wide[i]);
            } else {
                const memdata::detail::ColumnStore& c = m_store->cols[size_t(col)];
                // The NULL bit has to be checked as well: NULL is stored as 0 and would otherwise
                // match a search for 0.
                match = !c.nulls.get(size_t(row)) && c.num(size_t(row)) == nums[i];
            }
        }
        if (match)
            return row;
    }
    return -1;
}

// When nothing matches, the cursor and an open edit stay as they were. A match on another row
// posts the edit by way of setCurrentRow().
bool MemTable::locate(const QString& fields, const QVariantList& values, int options) {
    const int row = findRow(fields, values, options);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

// ---- editing -----------------------------------------------------------------------------------

void MemTable::edit() {
    // A second call must not refill the buffer, or the values set since the first would be lost.
    if (m_state != State::Browse)
        return;
    if (m_current < 0)
        throw MemTableError(QStringLiteral("the data set has no current row to edit"));
    m_buffer.clear();
    m_buffer.reserve(m_fields.size());
    // The whole row is copied because value() reads each column of the edited row from the buffer.
    for (int col = 0; col < m_fields.size(); ++col)
        m_buffer.append(m_store->value(m_current, col));
    m_dirty = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
}

// Puts an all-NULL row into the store at once, so rowCount() and the views include it while it is
// still being filled. The row's values stay in the buffer until post(); cancel() removes the row
// again.
void MemTable::append() {
    post();
    // Taken after post() and before the cursor moves, so that cancel() can find its way back.
    m_beforeAppend = m_current;
    const int at = rowCount();
    const bool notify = m_model && !m_frozen;
    if (notify)
        m_model->beginInsertRows(QModelIndex(), at, at);
    m_store->appendNullRow();
    m_buffer = QVariantList(m_fields.size());
    m_dirty = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
    // State and cursor are set before endInsertRows(), so a view that reads the new row at that
    // point gets it from the buffer.
    m_current = at;
    if (notify)
        m_model->endInsertRows();
    m_bof = m_eof = false;
    emitCurrent();
}

// Needs no conversion or checks, as setValue() did them. After append() the row already exists in
// the store, so columns that were not set simply remain NULL.
void MemTable::post() {
    if (m_state == State::Browse)
        return;
    // Only what was written: an unchanged text is not stored again.
    for (int col = 0; col < m_buffer.size(); ++col)
        if (m_dirty[col])
            m_store->set(m_current, col, m_buffer[col]);
    m_buffer.clear();
    m_state = State::Browse;
    rowChanged(m_current);
}

void MemTable::cancel() {
    if (m_state == State::Browse)
        return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_state = State::Browse;
    if (!inserting) {
        rowChanged(m_current);
        return;
    }
    const int row = m_current;
    // Goes back to the row left by append(): from row 2 of five, the new row is 5 and cancel
    // returns to 2. In a table that was empty the new row is 0 and the result is -1.
    const int back = m_beforeAppend >= 0 && m_beforeAppend < row ? m_beforeAppend : row - 1;
    const bool notify = m_model && !m_frozen;
    if (notify)
        m_model->beginRemoveRows(QModelIndex(), row, row);
    // The mark goes with the row, so the count must drop too; markedRows() relies on it.
    if (m_store->marked[size_t(row)]) {
        --m_markedCount;
        Q_EMIT marksChanged();
    }
    m_store->removeRow(row);
    m_current = back;
    if (notify)
        m_model->endRemoveRows();
    m_bof = m_eof = isEmpty();
    emitCurrent();
}

// Deletes the current row and drops its unposted changes. A row still being inserted is handed to
// cancel(), which also restores the earlier cursor position.
void MemTable::removeCurrent() {
    if (m_current < 0)
        return;
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    m_buffer.clear();
    m_state = State::Browse;
    const int row = m_current;
    const bool notify = m_model && !m_frozen;
    if (notify)
        m_model->beginRemoveRows(QModelIndex(), row, row);
    // Read before the removal, after which this index holds the mark of the next row.
    const bool wasMarked = m_store->marked[size_t(row)];
    m_store->removeRow(row);
    if (wasMarked)
        --m_markedCount;
    // The next row slides into the same index; after the last row the cursor steps back by one. Of
    // three rows, deleting 1 leaves the cursor on 1, deleting 2 moves it to 1, and deleting a sole
    // row gives -1.
    m_current = row < rowCount() ? row : rowCount() - 1;
    if (notify)
        m_model->endRemoveRows();
    m_bof = m_eof = isEmpty();
    if (wasMarked)
        Q_EMIT marksChanged();
    // Sent even if the index is unchanged, because another row now lies under it.
    emitCurrent();
}

// ---- marks -------------------------------------------------------------------------------------

bool MemTable::isMarked(int row) const { return row >= 0 && row < rowCount() && m_store->marked[size_t(row)]; }

// Marks go straight to the store and are not part of an edit, so cancel() does not undo a mark on
// an edited row. Setting the same mark again sends no signal.
void MemTable::setMarked(int row, bool marked) {
    checkRow(row, "setMarked");
    if (m_store->marked[size_t(row)] == marked)
        return;
    m_store->marked[size_t(row)] = marked;
    m_markedCount += marked ? 1 : -1;
    rowChanged(row);
    Q_EMIT marksChanged();
}

QVector<int> MemTable::markedRows() const {
    QVector<int> out;
    out.reserve(m_markedCount);
    // Stops once m_markedCount rows are found, which holds only while the count agrees with the
    // marks. The rows come out in ascending order.
    for (int i = 0; i < rowCount() && out.size() < m_markedCount; ++i)
        if (m_store->marked[size_t(i)])
            out.append(i);
    return out;
}

// Each row that loses its mark is reported to the model, but marksChanged() comes once, after the
// count is 0.
void MemTable::clearMarks() {
    if (!m_markedCount)
        return;
    for (int i = 0; i < rowCount(); ++i)
        if (m_store->marked[size_t(i)]) {
            m_store->marked[size_t(i)] = false;
            rowChanged(i);
        }
    m_markedCount = 0;
    Q_EMIT marksChanged();
}

// ---- display -----------------------------------------------------------------------------------

void MemTable::freeze() {
    // Calls nest: only the first freezes, and thaw() must be called as many times to undo it.
    if (m_frozen++ > 0)
        return;
    if (m_model)
        m_model->freeze();
    Q_EMIT frozenChanged(true);
}

void MemTable::thaw() {
    // A thaw() without a freeze() is ignored, so the count cannot go below 0.
    if (m_frozen == 0 || --m_frozen > 0)
        return;
    if (m_model)
        m_model->thaw();
    Q_EMIT frozenChanged(false);
    // Cursor moves during the freeze sent no signal, so listeners get the final row here, even if
    // it did not change.
    Q_EMIT currentRowChanged(m_current);
}

MemTableModel* MemTable::model() {
    if (!m_model) {
        m_model = new MemTableModel(this);
        // A model made during a freeze has to join it, as the last thaw() will call its thaw().
        if (m_frozen)
            m_model->freeze();
    }
    return m_model;
}

// Must be paired with endReset(), with the table's frozen state the same at both calls.
void MemTable::beginReset() {
    if (m_model && !m_frozen)
        m_model->beginResetModel();
}

void MemTable::endReset() {
    if (m_model && !m_frozen)
        m_model->endResetModel();
}

void MemTable::rowChanged(int row) {
    // Without fields the last column would be -1, which gives no valid index.
    if (m_model && !m_frozen && !m_fields.isEmpty())
        Q_EMIT m_model->dataChanged(m_model->index(row, 0), m_model->index(row, int(m_fields.size()) - 1));
}

// Says nothing while frozen; thaw() makes up for it with one signal.
void MemTable::emitCurrent() {
    if (!m_frozen)
        Q_EMIT currentRowChanged(m_current);
}
