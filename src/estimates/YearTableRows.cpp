#include "estimates/YearTableRows.h"

#include "data/CodeDisplay.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "schema/Schema.h"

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

void restoreRow(const YearTableRows& rows, const QVariant& rec) {
    MemTable& ws = rows.ws;
    try {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
        if (ws.currentRow() < 0)
            return;
        if (rec.isNull()) {
            ws.removeCurrent();
            return;
        }
        sql::Query q(dm->data(), QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(fromOf(rows)));
        q.bind(QStringLiteral("paRec"), rec);
        q.exec();
        if (q.rowCount() == 0) {
            ws.setValue(QStringLiteral("KVK"), 0);
        } else {
            for (int c = 0; c < q.columnCount(); ++c)
                if (ws.fieldIndex(q.column(c).name) >= 0)
                    ws.setValue(q.column(c).name, q.value(0, c));
        }
        ws.post();
    } catch (const std::exception&) {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
    }
}

void storeCurrentRow(const YearTableRows& rows, int mode, const QVariantMap& oldKey) {
    MemTable& ws = rows.ws;
    if (ws.state() != MemTable::State::Browse)
        ws.post();
    if (ws.currentRow() < 0)
        throw std::runtime_error(rows.noRow.toStdString());
    const QVariant rec = ws.value(kRecNoColumn);
    if (mode == 1) {
        qint64 stored = -1;
        try {
            if (noTable(rows))
                throw std::runtime_error(rows.noTable.toStdString());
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
        ia::ui().message(rows.inserted);
        return;
    }
    // An edit names the record the row came from; its key as loaded is the guard.
    try {
        if (rec.isNull())
            throw std::runtime_error(rows.notFound.toStdString());
        sql::Query q(dm->data(), updateSql(rows));
        for (const QString& c : rows.updateColumns)
            q.bind(c, ws.value(c));
        q.bind(QStringLiteral("paRec"), rec);
        for (auto it = oldKey.cbegin(); it != oldKey.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        if (q.rowsAffected() == 0)
            throw std::runtime_error(rows.notFound.toStdString());
    } catch (...) {
        // The row shows what the table holds, not the values that were not stored.
        restoreRow(rows, rec);
        throw;
    }
}

void deleteCurrentRow(const YearTableRows& rows, const QVariantMap& key) {
    MemTable& ws = rows.ws;
    const QVariant rec = key.value(QStringLiteral("paRec"));
    bool marked = false;
    try {
        ws.setValue(QStringLiteral("KVK"), 0);
        ws.post();
        if (rec.isNull() || noTable(rows))
            throw std::runtime_error(rows.notFound.toStdString());
        const QString from = fromOf(rows);
        // The record shown, with its key as the guard: of two records sharing a key only this one goes.
        if (Tdm::execute(dm->data(),
                         QStringLiteral("UPDATE %1 SET KVK = 0 WHERE rowid = :paRec AND %2 AND IFNULL(KVK, 0) <> 0")
                             .arg(from, rows.keyGuard),
                         key) == 0)
            throw std::runtime_error(rows.notFound.toStdString());
        marked = true;
        if (Tdm::execute(dm->data(),
                         QStringLiteral("DELETE FROM %1 WHERE rowid = :paRec AND %2").arg(from, rows.keyGuard),
                         key) == 0)
            throw std::runtime_error(rows.notFound.toStdString());
    } catch (const std::exception& e) {
        // A record not marked keeps its row as stored; one marked but not removed is a deleted row.
        if (!marked)
            restoreRow(rows, rec);
        ia::ui().appError(text::userMessageOf(e));
    }
}

}  // namespace est
