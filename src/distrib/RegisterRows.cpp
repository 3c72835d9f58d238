/*
 * Handles the rows that the registers show: it lays out an empty working set and the grid's
 * columns, moves rows between the states held in KVKD, and keeps images of the records as last
 * read. Running numbers tie this together: numberRows gives them and ReadRecords files each image
 * under its row's number, so rows must be numbered before takeAll. Before a write the register
 * window gets the row's image from find and compares it with the record; after a failed one
 * showImage puts the image back into the row.
 */
#include "distrib/RegisterRows.h"

#include "data/CodeDisplay.h"
#include "platform/interaction/Interaction.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"

#include <stdexcept>

namespace distr {

namespace {
// An unset state counts as 0, so a row with a null KVKD is treated as unmarked.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }
}  // namespace

// The template must be known to the schema, since the result of the lookup is dereferenced at
// once.
QVector<MemField> workingFields(const QString& templateName, const QString& recNo, const QString& recId) {
    QVector<MemField> out{{recNo, MemField::Integer, 0, 0}, {recId, MemField::Integer, 0, 0}};
    for (const dbf::Field& f : schema::findTable(templateName)->fields) {
        MemField m;
        m.name = f.name;
        m.size = f.length;
        m.decimals = f.decimals;
        // A numeric field with 2 decimals becomes Money, one with 0 decimals Integer; types other
        // than D and N fall to Text.
        m.type = f.type == 'D'                 ? MemField::Date
                 : f.type == 'N' && f.decimals ? MemField::Money
                 : f.type == 'N'               ? MemField::Integer
                                               : MemField::Text;
        out << m;
    }
    return out;
}

GridColumn gridColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind, bool readOnly) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.readOnly = readOnly;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(field);
    return c;
}

GridColumn stateColumn() {
    GridColumn state = gridColumn(QStringLiteral("KVKD"), QStringLiteral("*"), 24, GridColumn::StateImage, true);
    state.images.insert(3, formButtonImage(2));
    state.images.insert(4, formButtonImage(3));
    state.sortable = false;
    state.filterable = false;
    return state;
}

GridColumn transferColumn(const QString& field) {
    GridColumn sum = gridColumn(field, QStringLiteral("Сума на перерах."), 100, GridColumn::Money);
    sum.format = QStringLiteral("#0.00;-#0.00");
    sum.emptyText = QStringLiteral("0");
    sum.footerSum = true;
    sum.footerFormat = DataGrid::kopecksFormat();
    return sum;
}

void toggleMark(MemTable& ws) {
    if (ws.isEmpty() || ws.currentRow() < 0)
        return;
    const QVariant k = ws.value(QStringLiteral("KVKD"));
    MemTable::FreezeGuard frozen(ws);
    // Only null, 0 and 4 switch: a row in state 3 matches neither branch and stays as it is.
    if (k.isNull() || intOf(k) == 0)
        ws.setValue(ws.currentRow(), ws.field(QStringLiteral("KVKD")), 4);
    else if (intOf(k) == 4)
        ws.setValue(ws.currentRow(), ws.field(QStringLiteral("KVKD")), 0);
}

namespace {
// Rows in a state other than `from` are passed over, so deleted ones keep their 3. Marking takes
// null as 0, while recalling writes 0 and does not bring the null back.
void setMarks(MemTable& ws, qint64 from, qint64 to) {
    if (ws.isEmpty())
        return;
    {
        MemTable::FreezeGuard frozen(ws);
        const int col = ws.field(QStringLiteral("KVKD"));
        for (int r = 0; r < ws.rowCount(); ++r)
            if (intOf(ws.value(r, col)) == from)
                ws.setValue(r, col, to);
    }
    ws.first();
}
}  // namespace

void markAll(MemTable& ws) { setMarks(ws, 0, 4); }
void recallAll(MemTable& ws) { setMarks(ws, 4, 0); }

// The map hands the columns over in the order of their names, not as the caller listed them, all
// within one edit and post.
void setRowValues(MemTable& ws, const QVariantMap& values) {
    ws.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ws.setValue(it.key(), it.value());
    ws.post();
}

void setInAllRows(MemTable& ws, const QString& column, const QVariant& value) {
    MemTable::FreezeGuard frozen(ws);
    const int col = ws.field(column);
    for (int r = 0; r < ws.rowCount(); ++r)
        ws.setValue(r, col, value);
}

void numberRows(MemTable& ws, const QString& recIdColumn) {
    {
        MemTable::FreezeGuard frozen(ws);
        const int col = ws.field(recIdColumn);
        for (int r = 0, n = ws.rowCount(); r < n; ++r)
            ws.setValue(r, col, r + 1);
    }
    ws.first();
}

// Columns A and B give "(A, B) VALUES (:A, :B)", so the caller binds each value under its column's
// name.
QString insertStatement(const QString& quotedTable, const QStringList& columns) {
    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedTable, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// For a standard exception the user sees only `failure`; the exception's own text is dropped.
void runPrint(const std::function<void()>& print, const QString& failure) {
    try {
        print();
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        ia::ui().appError(failure);
    }
}

ReadRecords::ReadRecords(const QString& recNoColumn, const QString& recIdColumn)
    : m_recNo(recNoColumn), m_recId(recIdColumn) {}

void ReadRecords::takeAll(const MemTable& ws) {
    m_images.clear();
    for (int r = 0; r < ws.rowCount(); ++r)
        put(ws, r, RowImage::of(ws, r, m_recNo, {m_recId}));
}

// The pointer leads into m_images, so it must not be kept across a put, remove or takeAll. An
// image that is not stored counts as none.
RowImage* ReadRecords::find(const MemTable& ws, int row) {
    if (row < 0 || row >= ws.rowCount() || ws.fieldIndex(m_recId) < 0)
        return nullptr;
    const QVariant id = ws.value(row, m_recId);
    if (id.isNull())
        return nullptr;
    const auto it = m_images.find(id.toLongLong());
    return it == m_images.end() || !it->isStored() ? nullptr : &*it;
}

// A row without a running number is skipped silently; an image already filed under the number is
// replaced.
void ReadRecords::put(const MemTable& ws, int row, const RowImage& image) {
    const QVariant id = ws.value(row, m_recId);
    if (!id.isNull())
        m_images.insert(id.toLongLong(), image);
}

// The deleted row itself stays in the working set in state 3, now without an image.
void ReadRecords::remove(const MemTable& ws, int row) {
    const QVariant id = ws.value(row, m_recId);
    if (!id.isNull())
        m_images.remove(id.toLongLong());
}

void ReadRecords::setInAll(const QString& column, const QVariant& value) {
    for (RowImage& image : m_images)
        for (int i = 0; i < image.fields.size(); ++i)
            if (image.fields[i].name.compare(column, Qt::CaseInsensitive) == 0) {
                // Changing a copy leaves the image's own field description, with its size,
                // untouched.
                MemField loose = image.fields[i];
                loose.size = 0;  // what was stored fitted its column
                image.values[i] = MemTable::convert(loose, value);
            }
}

void showImage(MemTable& ws, int row, const RowImage& image) {
    // A pending edit is dropped first, and the row is then checked against the row count as it
    // stands afterwards.
    if (ws.state() != MemTable::State::Browse)
        ws.cancel();
    if (row < 0 || row >= ws.rowCount())
        return;
    MemTable::FreezeGuard frozen(ws);
    for (int i = 0; i < image.fields.size(); ++i) {
        const int col = ws.fieldIndex(image.fields[i].name);
        if (col >= 0)
            ws.setValue(row, col, image.values[i]);
    }
}

}  // namespace distr
