#include "distrib/RegisterRows.h"

#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <stdexcept>

namespace distr {

namespace {
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }
}  // namespace

QVector<MemField> workingFields(const QString& templateName, const QString& recNo, const QString& recId) {
    QVector<MemField> out{{recNo, MemField::Integer, 0, 0}, {recId, MemField::Integer, 0, 0}};
    for (const dbf::Field& f : schema::findTable(templateName)->fields) {
        MemField m;
        m.name = f.name;
        m.size = f.length;
        m.decimals = f.decimals;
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
    return c;
}

void toggleMark(MemTable& ws) {
    if (ws.isEmpty() || ws.currentRow() < 0)
        return;
    const QVariant k = ws.value(QStringLiteral("KVKD"));
    MemTable::FreezeGuard frozen(ws);
    if (k.isNull() || intOf(k) == 0)
        ws.setValue(ws.currentRow(), ws.field(QStringLiteral("KVKD")), 4);
    else if (intOf(k) == 4)
        ws.setValue(ws.currentRow(), ws.field(QStringLiteral("KVKD")), 0);
}

namespace {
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

void restoreRow(MemTable& ws, sql::Connection& db, const QString& quotedTable, const QString& recNo) {
    try {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
        const QVariant rec = ws.value(recNo);
        if (rec.isNull())
            return;
        sql::Query q(db, QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(quotedTable));
        q.bind(QStringLiteral("paRec"), rec);
        q.exec();
        if (q.rowCount() == 0)
            return;
        ws.edit();
        for (int c = 0; c < q.columnCount(); ++c)
            if (ws.fieldIndex(q.column(c).name) >= 0)
                ws.setValue(q.column(c).name, q.value(0, c));
        ws.post();
    } catch (const std::exception&) {
        if (ws.state() != MemTable::State::Browse)
            ws.cancel();
    }
}

}  // namespace distr
