#include "estimates/YearTableRows.h"

#include "data/CodeDisplay.h"
#include "data/SaveSection.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "schema/Schema.h"

#include <optional>
#include <stdexcept>

namespace est {

namespace {

// The table's name in SQL.
QString fromOf(const YearTableRows& rows) {
    return rows.from.isEmpty() ? sql::Connection::tableName(rows.table) : rows.from;
}

// No table was chosen for the rows.
bool noTable(const YearTableRows& rows) { return rows.from.isEmpty() && rows.table.isEmpty(); }

QString insertSql(const YearTableRows& rows) {
    QStringList params;
    for (const QString& c : rows.insertColumns)
        params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(fromOf(rows), rows.insertColumns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QString updateSql(const YearTableRows& rows) {
    QStringList sets;
    for (const QString& c : rows.updateColumns)
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :paRec AND %3")
        .arg(fromOf(rows), sets.join(QStringLiteral(", ")), rows.keyGuard);
}

}  // namespace

QVector<MemField> closedFieldsOf(const QString& templateName, bool withRecNo) {
    QVector<MemField> out;
    if (withRecNo)
        out << MemField{kRecNoColumn, MemField::Integer, 0, 0};
    out << MemField{kRecIdColumn, MemField::Integer, 0, 0};
    for (const dbf::Field& f : schema::findTable(templateName)->fields) {
        MemField m;
        m.name = f.name;
        m.size = f.length;
        m.decimals = f.decimals;
        m.type = f.type == 'D'                     ? MemField::Date
                 : f.type == 'N' && f.decimals > 0 ? MemField::Money
                 : f.type == 'N'                   ? MemField::Integer
                                                   : MemField::Text;
        out << m;
    }
    return out;
}

void numberRows(MemTable& ws) {
    MemTable::FreezeGuard frozen(ws);
    const int col = ws.field(kRecIdColumn);
    for (int r = 0, n = ws.rowCount(); r < n; ++r)
        ws.setValue(r, col, r + 1);
}

GridColumn readOnlyColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.readOnly = true;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(field);
    return c;
}

QStringList withoutBudgetAndKvk(const QStringList& columns) {
    QStringList out = columns;
    out.removeAll(QStringLiteral("BUDGET"));
    out.removeAll(QStringLiteral("KVK"));
    return out;
}

RowImage rowAsRead(const MemTable& ws, int row) { return RowImage::of(ws, row, kRecNoColumn, {kRecIdColumn}); }

namespace {

// Puts the values record `rec` holds into the current row of the set (the columns the set has):
// the row then shows what was stored, not what the dialog gave (a stored BUDGET or KVK, a text at
// its width), and a later edit or delete compares what the table holds. Run under the table's
// save lock, right after the write. Best effort: the write went through, which is what counts.
void takeRecord(const YearTableRows& rows, const QVariant& rec) {
    MemTable& ws = rows.ws;
    try {
        sql::Query q(dm->data(), QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(fromOf(rows)));
        q.bind(QStringLiteral("paRec"), rec);
        q.exec();
        if (q.rowCount() != 1)
            return;
        for (int c = 0; c < q.columnCount(); ++c)
            if (ws.fieldIndex(q.column(c).name) >= 0)
                ws.setValue(q.column(c).name, q.value(0, c));
        ws.post();
    } catch (const std::exception&) {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
    }
}

// After a write that did not go through: the set is loaded again, so the grid shows what the
// table holds now, and stands on the row that holds what `read` held (a row a compaction moved to
// another record), else where it stood. Best effort: it runs after a failure, which is what is shown.
void showTableNow(const YearTableRows& rows, const RowImage& read) {
    MemTable& ws = rows.ws;
    try {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
        const int at = ws.currentRow();
        if (!rows.reload)
            return;
        rows.reload();
        if (ws.rowCount() == 0)
            return;
        if (noTable(rows))
            ws.setCurrentRow(qBound(0, at, ws.rowCount() - 1));
        else
            standOnRowHolding(ws, kRecNoColumn, dm->data(), fromOf(rows), read, at);
    } catch (const std::exception&) {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
    }
}

// Whether `a` and `b` name one record.
bool sameRecord(const QVariant& a, const QVariant& b) {
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

}  // namespace

void storeCurrentRow(const YearTableRows& rows, int mode, const QVariantMap& oldKey, const RowImage& read) {
    MemTable& ws = rows.ws;
    if (ws.state() != MemTable::State::Browse)
        ws.post();
    if (ws.currentRow() < 0)
        throw std::runtime_error(rows.noRow.toStdString());
    const QVariant rec = ws.value(kRecNoColumn);
    if (mode == 1) {
        qint64 stored = -1;
        std::optional<SaveSection> section;
        try {
            if (noTable(rows))
                throw std::runtime_error(rows.noTable.toStdString());
            section.emplace(dm->data(), QStringList{rows.table});
            sql::Query q(dm->data(), insertSql(rows));
            for (const QString& c : rows.insertColumns)
                q.bind(c, ws.value(c));
            q.exec();
            stored = q.lastInsertRecord();
        } catch (...) {
            // The row was never stored: it leaves the working set.
            if (rec.isNull())
                ws.removeCurrent();
            throw;
        }
        ws.setValue(kRecNoColumn, stored);
        if (ws.value(kRecIdColumn).isNull())
            ws.setValue(kRecIdColumn, ws.currentRow() + 1);
        ws.post();
        takeRecord(rows, stored);
        section.reset();
        ia::ui().message(rows.inserted);
        return;
    }
    // An edit writes the record the dialog read, while it still holds what was read, and only
    // through the row that shows it.
    try {
        if (!read.isStored() || !sameRecord(rec, read.rec) || noTable(rows))
            throw std::runtime_error(rows.notFound.toStdString());
        const SaveSection section(dm->data(), {rows.table});
        if (!recordHolds(dm->data(), fromOf(rows), read))
            throw std::runtime_error(rows.notFound.toStdString());
        sql::Query q(dm->data(), updateSql(rows));
        for (const QString& c : rows.updateColumns)
            q.bind(c, ws.value(c));
        q.bind(QStringLiteral("paRec"), read.rec);
        for (auto it = oldKey.cbegin(); it != oldKey.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        if (q.rowsAffected() == 0)
            throw std::runtime_error(rows.notFound.toStdString());
        takeRecord(rows, read.rec);
    } catch (...) {
        // Nothing was written: the grid shows what the table holds, not the values that were not stored.
        showTableNow(rows, read);
        throw;
    }
}

void deleteCurrentRow(const YearTableRows& rows, const QVariantMap& key) {
    MemTable& ws = rows.ws;
    if (ws.state() != MemTable::State::Browse)
        ws.post();
    // The row as the grid shows it, before it is marked.
    const RowImage read = ws.currentRow() >= 0 ? rowAsRead(ws, ws.currentRow()) : RowImage();
    bool marked = false;
    try {
        ws.setValue(QStringLiteral("KVK"), 0);
        ws.post();
        if (!read.isStored() || noTable(rows))
            throw std::runtime_error(rows.notFound.toStdString());
        const QString from = fromOf(rows);
        QVariantMap params = key;
        params.insert(QStringLiteral("paRec"), read.rec);
        // The record shown, while it holds what the grid shows, with its key as the guard too: of
        // two records sharing a key, or of a record and the row a compaction moved onto its number,
        // only the one shown goes.
        const SaveSection section(dm->data(), {rows.table});
        if (!recordHolds(dm->data(), from, read))
            throw std::runtime_error(rows.notFound.toStdString());
        if (Tdm::execute(dm->data(),
                         QStringLiteral("UPDATE %1 SET KVK = 0 WHERE rowid = :paRec AND %2 AND IFNULL(KVK, 0) <> 0")
                             .arg(from, rows.keyGuard),
                         params) == 0)
            throw std::runtime_error(rows.notFound.toStdString());
        marked = true;
        if (Tdm::execute(dm->data(),
                         QStringLiteral("DELETE FROM %1 WHERE rowid = :paRec AND %2").arg(from, rows.keyGuard),
                         params) == 0)
            throw std::runtime_error(rows.notFound.toStdString());
    } catch (const std::exception& e) {
        // A record not marked is untouched: the grid shows the table as it is. One marked but not
        // removed is a deleted row.
        if (!marked)
            showTableNow(rows, read);
        ia::ui().appError(text::userMessageOf(e));
    }
}

}  // namespace est
