// Loading from a query lives apart, so that code using MemTable without SQL does not pull in the
// SQL layer.
#include "platform/memdata/MemTable.h"

#include "platform/memdata/MemTableModel.h"
#include "platform/sql/Query.h"

namespace {

MemField::Type inferType(const QVector<QVariantList>& rows, int col) {
    for (const QVariantList& r : rows) {
        const QVariant& v = r.at(col);
        if (!v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong: case QMetaType::Int: return MemField::Integer;
        case QMetaType::Double: return MemField::Money;
        case QMetaType::QDate: return MemField::Date;
        case QMetaType::Bool: return MemField::Bool;
        default: return MemField::Text;
        }
    }
    return MemField::Text;
}

}  // namespace

void MemTable::loadFrom(const sql::Query& query) {
    const QVector<QVariantList>& source = query.rows();
    QVector<MemField> fields;
    for (int i = 0; i < query.columnCount(); ++i) {
        const sql::Column& c = query.column(i);
        MemField f;
        f.name = c.name;
        const QString type = c.type.toUpper();
        if (type == u"TEXT") {
            f.type = MemField::Text;
            f.size = c.width;
        } else if (type == u"INTEGER") {
            f.type = MemField::Integer;
        } else if (type == u"REAL") {
            // A numeric field declared without decimals holds whole numbers.
            f.type = c.width > 0 && c.decimals == 0 ? MemField::Integer : MemField::Money;
            f.decimals = c.decimals;
        } else if (type == u"DATE") {
            f.type = MemField::Date;
        } else {
            f.type = inferType(source, i);
            if (f.type == MemField::Money)
                f.decimals = 4;
        }
        fields.append(f);
    }

    // Convert everything before touching the table, so a bad value leaves it as it was.
    QVector<Row> rows;
    rows.reserve(source.size());
    for (const QVariantList& r : source) {
        Row row;
        row.values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.values.append(convert(fields[i], i < r.size() ? r[i] : QVariant()));
        rows.append(std::move(row));
    }

    beginReset();
    m_fields = std::move(fields);
    rebuildIndex();
    resetRows();
    m_rows = std::move(rows);
    endReset();
    m_current = -1;
    first();
    if (m_current < 0)
        emitCurrent();
}
