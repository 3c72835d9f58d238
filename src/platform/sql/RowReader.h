#pragma once
// Reading a result row by row without keeping it: Query::exec(RowSink&) hands each row of a
// SELECT to a sink as typed cells that point into SQLite's own values, so a caller that keeps the
// rows in a store of its own (the in-memory data sets) neither builds nor copies a QVariant per
// value. Query::rows() stays for small results.

#include "platform/sql/Query.h"

#include <QVector>

#include <vector>

struct sqlite3_stmt;

namespace sql {

// One value of the current row. Pointers stay valid only until the sink's row() returns.
struct Cell {
    enum Kind : unsigned char { Null, Integer, Real, Text, Date, Blob };
    Kind kind = Null;
    qint64 integer = 0;              // Integer; Date: the Julian day
    double real = 0;                 // Real
    const char16_t* text = nullptr;  // Text: `size` UTF-16 units, not terminated
    const char* bytes = nullptr;     // Blob: `size` bytes
    int size = 0;
};

// Receives the rows of a running statement. A DATE column's ISO text arrives as Date; a text there
// that is no date arrives as Text, as Query::value() gives it.
class RowSink {
public:
    // Before the first row. Called again, when the statement had to be prepared anew before any
    // row came, with the columns it has now.
    virtual void begin(const QVector<Column>& columns) = 0;
    // One row: as many cells as begin() named columns. A sink may throw; the statement is then
    // stopped and the exception goes on to exec()'s caller.
    virtual void row(const Cell* cells) = 0;

protected:
    ~RowSink() = default;
};

namespace detail {

// The decoding half of Query::exec(RowSink&): turns the statement's current row into cells.
class RowReader {
public:
    explicit RowReader(RowSink& sink) : m_sink(sink) {}
    void begin(const QVector<Column>& columns);
    void row(sqlite3_stmt* stmt);

private:
    RowSink& m_sink;
    std::vector<Cell> m_cells;
    std::vector<unsigned char> m_date;  // per column: declared DATE
    char* m_first = nullptr;  // the row's first value as last seen
    std::ptrdiff_t m_stride = 0;
    bool m_inPlace = false;
};

}  // namespace detail
}  // namespace sql
