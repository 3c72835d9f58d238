/*
 * Runs editable grids over a cache table whose rows are written through to SQL, either cell by
 * cell or as a whole new row. A typed value travels from the column's validate hook through
 * ValidateCell and UpdateColumn to a one-column UPDATE, while a new row stays in the cache until
 * Add or Ok hands it to storeCurrent. The row's state decides which path applies, and the cache's
 * current row supplies the key for the statements. A derived book must set its columns and update
 * template before a stored cell can be written.
 */
#include "refbooks/GridBook.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/text/Words.h"
#include "platform/widgets/DataGrid.h"
#include "schema/Schema.h"

#include <QPushButton>

BookCheckError::BookCheckError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

TGridBook::TGridBook(MemTable& cache, const QString& caption, QWidget* parent)
    : TBookFrame(cache, caption, parent) {
    cxGrid1->setMode(DataGrid::Mode::Edit);
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { done(QDialog::Accepted); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { bookGuarded([this] { Ok(); }); });
}

void TGridBook::setPickMode() { cxGrid1->setMode(DataGrid::Mode::Pick); }

bool TGridBook::isPickMode() const { return cxGrid1->mode() == DataGrid::Mode::Pick; }

void TGridBook::setBookColumns(QVector<GridColumn> columns) {
    m_editable.clear();
    for (GridColumn& c : columns) {
        if (c.kind == GridColumn::StateImage) {
            c.readOnly = true;
            c.sortable = false;
            c.filterable = false;
            continue;
        }
        if (c.readOnly)
            continue;
        m_editable << c.field.toLower();
        const QString field = c.field;
        // Captures the field name by value because `c` is an element of a local vector that is
        // gone when the hook runs. `value` is a reference, so the trimmed text goes back to the
        // grid; a refusal leaves as an exception.
        c.validate = [this, field](int, QVariant& value) {
            // The grid posts what the table will hold (and what the checks saw).
            value = postedValue(field, value);
            try {
                ValidateCell(field, value);
            } catch (const text::UserError& e) {
                throw BookCheckError(e.userMessage());  // the grid shows the text a user reads
            }
            return QString();
        };
    }
    cxGrid1->setColumns(columns);
}

sql::Connection& TGridBook::connection() const { return dataFolder() ? dm->data() : dm->ndi(); }

qint64 TGridBook::exec(const QString& sqlText, const QVariantMap& params) const {
    try {
        return Tdm::execute(connection(), sqlText, params);
    } catch (const BookCheckError&) {
        // BookCheckError is itself a std::exception, so without this earlier handler the last one
        // would catch it and build its message anew.
        throw;
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The statement's own text is for the log; the user reads what went wrong with which file.
        throw BookCheckError(text::userMessageOf(e));
    }
}

QString TGridBook::noRecordToChange() const {
    return QStringLiteral("Запис не знайдено в таблиці %1.dbf: зміни не внесено!").arg(tableName());
}

QString TGridBook::noRecordToDelete() const {
    return QStringLiteral("Запис не знайдено в таблиці %1.dbf: його не вилучено!").arg(tableName());
}

// Only trailing spaces go: " ab  " becomes " ab", while three spaces shrink to nothing and give
// NULL. Leading spaces and other whitespace stay part of the text.
QVariant TGridBook::storedText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    QString s = value.toString();
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ')
        --end;
    if (end == 0)
        return QVariant();
    s.truncate(end);
    return s;
}

QString TGridBook::keyText(const QVariant& value) {
    const QVariant v = storedText(value);
    return v.isValid() ? v.toString() : QStringLiteral("");
}

bool TGridBook::isTextField(const QString& field) const {
    const int col = cache().fieldIndex(field);
    return col >= 0 && cache().fields()[col].type == MemField::Text;
}

// The cache's own size wins. A numeric layout field gives up the places of its decimals and the
// decimal point: length 12 with 2 decimals leaves 12 - 2 - 1 = 9 digits, while without decimals
// the full length counts.
int bookColumnWidth(const MemTable& cache, const QString& table, const QString& field) {
    const int col = cache.fieldIndex(field);
    if (col >= 0 && cache.fields()[col].size > 0)
        return cache.fields()[col].size;
    // A cache that does not know the width of a column: the width the book's layout gives it.
    if (const schema::TableDef* def = schema::findTable(table))
        for (const dbf::Field& f : def->fields)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return f.type == 'N' || f.type == 'F' ? (f.decimals > 0 ? f.length - f.decimals - 1 : f.length)
                                                      : f.length;
    return 0;
}

QVariant bookPostedValue(const MemTable& cache, const QString& table, const QString& field, const QString& caption,
                         const QVariant& value) {
    const int col = cache.fieldIndex(field);
    if (col < 0 || !value.isValid() || value.isNull())
        return value;
    const MemField& f = cache.fields()[col];
    QVariant posted = value;
    QString shown;
    if (f.type == MemField::Text) {
        posted = TGridBook::storedText(value);
        shown = posted.isValid() ? posted.toString() : QString();
    } else if (f.type == MemField::Integer) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return value;  // not a number: the cache's conversion says so
        // Measured after conversion, so leading zeros cost nothing: "007" counts as one character.
        // A minus sign does count, so -123 needs a width of 4. The value returned is still the one
        // typed.
        shown = QString::number(n);
    } else {
        return value;
    }
    const int width = bookColumnWidth(cache, table, field);
    if (width > 0 && shown.size() > width) {
        const QString name = caption.isEmpty() ? field : caption;
        throw BookCheckError(
            f.type == MemField::Text
                ? QStringLiteral("Значення задовге: поле «%1» вміщує не більше %2!")
                      .arg(name, text::counted(width, QStringLiteral("символу"), QStringLiteral("символів"),
                                               QStringLiteral("символів")))
                : QStringLiteral("Число %1 не вміщується в поле «%2» (не більше %3)!")
                      .arg(shown, name,
                           text::counted(width, QStringLiteral("цифри"), QStringLiteral("цифр"), QStringLiteral("цифр"))));
    }
    return posted;
}

int TGridBook::columnWidth(const QString& field) const { return bookColumnWidth(cache(), tableName(), field); }

QVariant TGridBook::postedValue(const QString& field, const QVariant& value) const {
    QString caption;
    for (const GridColumn& c : cxGrid1->columns())
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            caption = c.caption;
    return bookPostedValue(cache(), tableName(), field, caption, value);
}

void TGridBook::postStoredTexts() {
    MemTable& c = cache();
    if (c.currentRow() < 0)
        return;
    for (const MemField& f : c.fields()) {
        if (f.type != MemField::Text)
            continue;
        const QVariant now = c.value(f.name);
        const QVariant stored = storedText(now);
        // Touches only texts that differ from their stored form, including a blank one that turns
        // into NULL; a row already trimmed gets no setValue.
        if (stored.isValid() != now.isValid() || (stored.isValid() && stored.toString() != now.toString()))
            c.setValue(f.name, stored);
    }
    if (c.state() != MemTable::State::Browse)
        c.post();
}

int TGridBook::stateOf(int row) const {
    if (row < 0 || row >= cache().rowCount())
        return -1;
    const QVariant v = cache().value(row, stateField());
    return v.isValid() ? v.toInt() : Stored;
}

int TGridBook::currentState() const { return stateOf(cache().currentRow()); }

QVariantList TGridBook::currentKey() const {
    QVariantList key;
    for (const QString& f : keyFields())
        key << cache().value(f);
    return key;
}

// The suffix keeps the old key and the new value apart in one statement: with "S", an edit of key
// column KOD binds the new value as KOD and the row's present key as KODS.
QVariantMap TGridBook::keyParams(const QString& suffix) const {
    QVariantMap params;
    for (const QString& f : keyFields())
        params.insert(f + suffix, isTextField(f) ? QVariant(keyText(cache().value(f))) : cache().value(f));
    return params;
}

// Looks first through the cache, then by a COUNT in the table, and compares only with rows in
// state Stored, so the key of a deleted row may be used again. `key` must follow the order of
// keyFields(), since both passes pair them by index.
bool TGridBook::isDuplicate(const QVariantList& key, int skipRow, bool moveToFound) {
    const QStringList keys = keyFields();
    MemTable& c = cache();
    // A text key compares as the table keeps it: trailing blanks dropped, NULL and blank alike.
    auto comparable = [&](const MemField& f, const QVariant& v) {
        return f.type == MemField::Text ? QVariant(keyText(v)) : MemTable::convert(f, v);
    };
    // The cache first, so that the user is put on the row that holds the key.
    for (int row = 0; row < c.rowCount(); ++row) {
        if (row == skipRow || stateOf(row) != Stored)
            continue;
        bool same = true;
        for (int i = 0; i < keys.size() && same; ++i) {
            const MemField& f = c.fields()[c.field(keys[i])];
            same = MemTable::compareValues(f.type, comparable(f, c.value(row, f.name)), comparable(f, key[i])) == 0;
        }
        if (same) {
            if (moveToFound)
                c.setCurrentRow(row);
            ErrorMessage(duplicateMessage());
            return true;
        }
    }
    // The cache may hold only part of the book.
    QString where;
    QVariantMap params;
    for (int i = 0; i < keys.size(); ++i) {
        // Column names are joined into the text, values are bound. For a text key A and a number
        // key B this gives "IFNULL(A, '') = :k0 AND B = :k1 AND ", and the state test in the query
        // completes the last AND.
        if (isTextField(keys[i])) {
            where += QStringLiteral("IFNULL(%1, '') = :k%2 AND ").arg(keys[i]).arg(i);
            params.insert(QStringLiteral("k%1").arg(i), keyText(key[i]));
        } else {
            where += QStringLiteral("%1 = :k%2 AND ").arg(keys[i]).arg(i);
            params.insert(QStringLiteral("k%1").arg(i), key[i]);
        }
    }
    sql::Query q(connection(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2IFNULL(%3, 0) = 0")
                                   .arg(tableName(), where, stateField()));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    if (q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0) {
        ErrorMessage(duplicateMessage());
        return true;
    }
    return false;
}

// The order matters: trim, check, test for a duplicate, insert, and only then state 0. A failure
// reported here returns false with the state still New, so a later Add or OK can try the row
// again.
bool TGridBook::storeCurrent() {
    // The duplicate test and the insert see the texts the table will hold.
    postStoredTexts();
    try {
        CheckRow();
    } catch (const BookCheckError& e) {
        ia::ui().appError(e.message());
        return false;
    }
    try {
        if (hasDuplicateTest() && isDuplicate(currentKey(), cache().currentRow()))
            return false;
        insertRow();
    } catch (const BookCheckError& e) {
        ia::ui().appError(e.message());
        return false;
    } catch (const std::exception& e) {
        // The row stays new, with what was typed, so the user can put it right and store it again.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    // From here on a cell edit of this row goes straight to the table, so the state may change
    // only after the record exists there.
    cache().setValue(stateField(), int(Stored));
    cache().post();
    ia::ui().information(storedMessage());
    return true;
}

void TGridBook::Add() {
    MemTable& c = cache();
    if (!cxGrid1->commitEdit())
        return;
    if (c.state() != MemTable::State::Browse)
        c.post();
    if (!c.isEmpty()) {
        // Looking at the last row is enough for rows made here, since Add appends another only
        // once the previous last row is no longer New.
        c.last();
        if (currentState() == New && !storeCurrent())
            return;
    }
    c.append();
    initRow(c);
    // Set after initRow, so a state the book put there cannot stand.
    c.setValue(stateField(), int(New));
    c.post();
}

void TGridBook::Ok() {
    MemTable& c = cache();
    if (!cxGrid1->commitEdit())
        return;
    if (c.state() != MemTable::State::Browse)
        c.post();
    // After a successful store the row is Stored, and the next OK on it closes the window. Without
    // a current row the state is -1, so OK accepts at once.
    if (currentState() == New) {
        setResult(QDialog::Rejected);  // the window stays open
        storeCurrent();
        return;
    }
    done(QDialog::Accepted);
}

void TGridBook::Delete() {
    MemTable& c = cache();
    if (c.currentRow() < 0 || currentState() != Stored)
        return;
    if (!ia::ui().warningYesNo(QStringLiteral("Ви бажаєте вилучити запис \n з довідника ?")))
        return;
    deleteCurrentRecord();
}

// Marks first, then deletes, both by the current row's key. A zero count from the mark throws
// before anything has changed; a failed delete tries to set the mark back to 0 and then passes on
// its own error.
void TGridBook::deleteCurrentRecord() {
    MemTable& c = cache();
    QVariantMap tag = keyParams();
    tag.insert(QStringLiteral("TAG"), int(Deleted));
    if (exec(upTagSql(), tag) == 0)
        throw BookCheckError(noRecordToDelete());
    try {
        if (exec(deleteSql(), keyParams()) == 0)
            throw BookCheckError(noRecordToDelete());
    } catch (...) {
        // The record is still there: give it back its state, so table and cache agree.
        tag.insert(QStringLiteral("TAG"), int(Stored));
        // A failure of this restore is swallowed so that it cannot replace the delete's error,
        // which the bare throw below passes on.
        try {
            exec(upTagSql(), tag);
        } catch (...) {
        }
        throw;
    }
    c.setValue(stateField(), int(Deleted));
    c.post();
}

// The width check comes before the state test, so it holds for new rows too; CheckValue, the
// duplicate test and the UPDATE are reached only for stored ones.
void TGridBook::ValidateCell(const QString& field, const QVariant& typed) {
    const QVariant value = postedValue(field, typed);  // refuses what the column cannot hold
    if (currentState() != Stored)
        return;  // a new or deleted row changes only in the cache
    CheckValue(field, value);
    if (keyFields().contains(field, Qt::CaseInsensitive)) {
        // Builds the key as it would be after the edit: with keys A and B holding 1 and 2, and B
        // edited to 7, the test runs on 1 and 7.
        QVariantList key = currentKey();
        const QStringList keys = keyFields();
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].compare(field, Qt::CaseInsensitive) == 0)
                key[i] = value;
        // The editor is still open on this row, so the cursor stays where it is.
        if (isDuplicate(key, cache().currentRow(), false))
            throw ia::SilentAbort();  // the message has been shown
    }
    // The cache must still hold the old value here, because UpdateColumn finds the record by the
    // key in the current row.
    UpdateColumn(field, writtenValue(field, value));
}

void TGridBook::UpdateColumn(const QString& field, const QVariant& value) {
    // Only a column of the book that the grid edits may be named in the statement.
    if (!m_editable.contains(field.toLower()) || m_update.size() < 6)
        throw std::logic_error("UpdateColumn: not an editable column of the book");
    MemTable& c = cache();
    const MemField& f = c.fields()[c.field(field)];
    // Index 3 is the fourth line of the template, and each call overwrites it, so nothing of the
    // previous edit remains. Editing NAME gives "NAME=:NAME".
    m_update[3] = field + QStringLiteral("=:") + field;
    QVariantMap params = keyParams(QStringLiteral("S"));
    params.insert(field, MemTable::convert(f, value));
    // No record with the row's key (changed or deleted meanwhile): the cell keeps its value.
    if (exec(m_update.join(u'\n'), params) == 0)
        throw BookCheckError(noRecordToChange());
}
