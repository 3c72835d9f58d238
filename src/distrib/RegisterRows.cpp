#include "distrib/RegisterRows.h"

#include "data/CodeDisplay.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBookFrame.h"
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

namespace {
bool tkvmb() { return settings().VidB == u"ТКВМБ"; }
}  // namespace

QString rowKeyGuard(const QString& numberCondition) {
    return numberCondition + QStringLiteral(" AND IFNULL(KOKPO, '') = :paKOKPO AND IFNULL(KEKV, 0) = :paKEKV AND ") +
           (tkvmb() ? QStringLiteral("IFNULL(KFK, 0) = :paKFK") : QStringLiteral("IFNULL(KPK, 0) = :paKPK"));
}

QVariantMap rowKey(const MemTable& ws, int row, const QString& recNo, const QVariant& number) {
    QVariantMap key{{QStringLiteral("paNRGL"), number},
                    {QStringLiteral("paKOKPO"), ws.value(row, QStringLiteral("KOKPO")).toString()},
                    {QStringLiteral("paKEKV"), intOf(ws.value(row, QStringLiteral("KEKV")))},
                    {QStringLiteral("paRec"), ws.value(row, recNo)}};
    if (tkvmb())
        key.insert(QStringLiteral("paKFK"), intOf(ws.value(row, QStringLiteral("KFK"))));
    else
        key.insert(QStringLiteral("paKPK"), intOf(ws.value(row, QStringLiteral("KPK"))));
    return key;
}

void deleteRecord(sql::Connection& db, const QString& quotedTable, const QString& keyGuard, const QVariantMap& key,
                  const QString& notFound, bool& marked) {
    if (key.value(QStringLiteral("paRec")).isNull())
        throw std::runtime_error(notFound.toStdString());
    if (Tdm::execute(db,
                     QStringLiteral("UPDATE %1 SET KVKD = 3 WHERE rowid = :paRec AND %2 AND IFNULL(KVKD, 0) = 0")
                         .arg(quotedTable, keyGuard),
                     key) == 0)
        throw std::runtime_error(notFound.toStdString());
    marked = true;
    if (Tdm::execute(db, QStringLiteral("DELETE FROM %1 WHERE rowid = :paRec AND %2").arg(quotedTable, keyGuard), key) == 0)
        throw std::runtime_error(notFound.toStdString());
}

QString insertStatement(const QString& quotedTable, const QStringList& columns) {
    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedTable, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

void runPrint(const std::function<void()>& print, const QString& failure) {
    try {
        print();
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        ia::ui().appError(failure);
    }
}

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
