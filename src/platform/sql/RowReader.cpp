#include "platform/sql/RowReader.h"

#include <QDate>

#include <sqlite3.h>

namespace sql::detail {

namespace {

// "YYYY-MM-DD" of a real day -> its Julian day; false for anything else.
bool isoDay(const char16_t* p, int n, qint64* day) {
    if (n != 10 || p[4] != u'-' || p[7] != u'-')
        return false;
    int v[10];
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (p[i] < u'0' || p[i] > u'9')
            return false;
        v[i] = p[i] - u'0';
    }
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[5] * 10 + v[6], v[8] * 10 + v[9]);
    if (!d.isValid())
        return false;
    *day = d.toJulianDay();
    return true;
}

}  // namespace

void RowReader::begin(const QVector<Column>& columns) {
    m_cells.assign(size_t(columns.size()), Cell());
    m_date.resize(size_t(columns.size()));
    m_first = nullptr;
    for (qsizetype i = 0; i < columns.size(); ++i)
        m_date[size_t(i)] = columns[i].type == u"DATE";
    m_sink.begin(columns);
}

void RowReader::row(sqlite3_stmt* stmt) {
    const int n = int(m_cells.size());
    Cell* cells = m_cells.data();
    // A statement hands its row as an array of values, the same one row after row: where asking
    // for every column once shows that, the rows after take the values by their place in it
    // rather than by a call each (one call a cell less, a tenth of reading a row back). The first
    // value is asked for on every row, so another array (another arm of a compound SELECT) is
    // noticed and looked at afresh.
    auto* first = reinterpret_cast<char*>(n > 0 ? sqlite3_column_value(stmt, 0) : nullptr);
    if (first != m_first) {
        m_first = first;
        m_stride = n > 1 ? reinterpret_cast<char*>(sqlite3_column_value(stmt, 1)) - first : 0;
        m_inPlace = m_stride > 0;
        for (int i = 2; i < n && m_inPlace; ++i)
            m_inPlace = reinterpret_cast<char*>(sqlite3_column_value(stmt, i)) == first + i * m_stride;
    }
    for (int i = 0; i < n; ++i) {
        Cell& c = cells[i];
        sqlite3_value* v = m_inPlace ? reinterpret_cast<sqlite3_value*>(first + i * m_stride)
                                     : sqlite3_column_value(stmt, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            c.kind = Cell::Integer;
            c.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.kind = Cell::Real;
            c.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            // The connection keeps its texts in UTF-16: no conversion happens here.
            c.text = static_cast<const char16_t*>(sqlite3_value_text16(v));
            c.size = sqlite3_value_bytes16(v) / 2;
            c.kind = m_date[size_t(i)] && isoDay(c.text, c.size, &c.integer) ? Cell::Date : Cell::Text;
            break;
        case SQLITE_BLOB:
            c.kind = Cell::Blob;
            c.bytes = static_cast<const char*>(sqlite3_value_blob(v));
            c.size = sqlite3_value_bytes(v);
            break;
        default:
            c.kind = Cell::Null;
        }
    }
    m_sink.row(cells);
}

}  // namespace sql::detail
