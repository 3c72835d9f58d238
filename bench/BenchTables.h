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

namespace zal {
// --- commitments: FINZB.dbf and QV.dbf in the layouts the caller gives (the schema registry's) ---
// Only the columns the commitment statements read are filled; the rest stay blank.

// The number of financial commitment `i` of the account ("F/<i>"); a payment order carries it in NDOC.
QByteArray commitmentNo(int i);
// FINZB.dbf: `count` financial commitments of `account` with KEKV `kekv`, dated in 2026 (register
// date in March, document date in February), 1,000.00 to 1,999.00 each, then `others` rows of other
// accounts with the same numbers. Every 20th of ours is deleted (OP 3).
void writeFinancialCommitments(const QString& path, const QVector<dbf::Field>& layout, const QString& account,
                               int kekv, int count, qint64 others);
// QV.dbf of `rows` payment orders dated in 2026. The first `commitments` * `perCommitment` rows pay
// the commitments of `account`: commitment i in the slot (i + j) % 4 + 1 of its j-th order, 10.00
// each. The rest belong to other accounts; a quarter of them carry a commitment number of the same
// run, the others numbers of their own.
void writeCommitmentOrders(const QString& path, const QVector<dbf::Field>& layout, qint64 rows,
                           const QString& account, int kekv, int commitments, int perCommitment);
}  // namespace zal

// --- change tables of the registers of changes -------------------------------------------------
// Rows of the change layout (the caller's, the schema registry's Zmin.Dbf, found by field name).
// Row r belongs to certificate r % 2000 (number changeCertificate(r % 2000), dated 14 May 2026
// less the certificate modulo 120 days), to spending unit 100 + (r / 2000) % 1000 of department
// 101 + r % 40 and programme (r % 400) / 40 within it (KPK department * 10000 + programme * 100 +
// 10), economic code 2110 + (r % 60) * 10. Even rows are annual changes (SK 10, SUTVG, a third of
// them with the special fund's SUTVSG and S101), odd rows monthly ones (SK 11 or 12, SUTVR and
// SUTV1). Every row below 2,000,000 has a key of its own. `scale` multiplies the amounts.
constexpr int kChangeCertificates = 2000;
QString changeCertificate(int c);  // "1000" + c
struct ChangeRun {
    qint64 first = 0;   // the first row number
    qint64 count = 0;
    qint64 stride = 1;  // row numbers first, first + stride, ...
    int scale = 1;
};
// Writes the runs, one after the other, into a new table at `path`.
void writeChangeRows(const QString& path, const QVector<dbf::Field>& layout, const QVector<ChangeRun>& runs);

}  // namespace bench
