#pragma once
// Generated tables for the benchmarks: a payment-order table of the usual shape (15 fields,
// 339 bytes a record) and a small book, written straight to disk so that a million records take
// a second, not minutes.

#include <QString>
#include <QVector>

#include "platform/dbf/DbfFile.h"

namespace bench {

// Rows of the big table, from MIR_BENCH_ROWS or `fallback`.
qint64 benchRows(qint64 fallback);

QVector<dbf::Field> payOrderFields();
// Writes `rows` payment orders into path (accounts cycle over `accounts` values "3541xxxxxxxxx0";
// every 50th row is marked deleted, every 7th has OP = 3).
void writePayOrders(const QString& path, qint64 rows, int accounts);
// The account number used for account `i`.
QString accountNo(int i);

// A book of `rows` codes (KOD N6, unique, shuffled) with names (NAME C100), and a table of `rows`
// references (KOD N6 into the book, S N17.2).
void writeBook(const QString& path, int rows);
void writeRefs(const QString& path, int rows, int bookRows);

}  // namespace bench
