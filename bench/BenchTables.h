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

// --- financial commitments and the orders that pay them (bench_payorders) ---------------------
// One payer account holds `commitments` financial commitments, each of four economic codes (four
// FINZB rows), and `ordersNaming` payment orders that name them, each paying 10.00 in each of the
// four codes (spread evenly over the commitments); every other row belongs to other accounts.
// The layouts are the caller's (the schema registry's FINZB and QV), found by field name.
struct PayScene {
    QString account = QStringLiteral("35412000000001");
    int year = 2026;
    int commitments = 1000;
    qint64 ordersNaming = 20000;
};
// Number (NDOCF of FINZB, NDOC of QV) and recipient account (NLSK) of the scene's commitment k
// (0-based), and the economic code of its line 0..3.
QString commitmentNo(int k);
QString commitmentRecipient(int k);
int commitmentKekv(int line);
// The order numbers of the scene's account run from 1 to ordersNaming.
void writeFinancialCommitments(const QString& path, const QVector<dbf::Field>& fields, qint64 rows,
                               const PayScene& scene);
void writeOrdersOfCommitments(const QString& path, const QVector<dbf::Field>& fields, qint64 rows,
                              const PayScene& scene);

}  // namespace bench
