/*
 * Holds the statements on legal commitments (URZB), financial commitments (FINZB) and payment
 * orders (QV), and chooses the register number of a new commitment. registerNumber first looks for
 * a row of the same date and account and asks for the table's maximum when there is none. It
 * reserves nothing, so a caller that stores the number has to hold its lock from this call to the
 * write.
 */
#include "commitments/CommitSql.h"

#include "data/clDm.h"
#include "platform/sql/Query.h"

namespace commit::sql {
// With no matching row SUM still gives one row holding null, so the reader has to take null as
// zero.
const QString qrSelUrS = QStringLiteral(
    "SELECT SUM(S) AS S FROM URZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");
const QString qrSelFinS = QStringLiteral(
    "SELECT SUM(S) AS S FROM FINZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");

// Without an ORDER BY the first row found decides, which relies on the rows of one date and
// account sharing one number.
const QString qrUrzbNree = QStringLiteral(
    "SELECT NREE FROM URZB WHERE DATER = :pDater AND RRAX = :pRrax AND IFNULL(OP, 0) <> 3");
const QString qrUrzbNreeMax = QStringLiteral("SELECT MAX(NREE) AS NR FROM URZB WHERE IFNULL(OP, 0) <> 3");
const QString qrFinzbNree = QStringLiteral(
    "SELECT NREE FROM FINZB WHERE DATER = :pDater AND RRAX = :pRrax AND IFNULL(OP, 0) <> 3");
const QString qrFinzbNreeMax = QStringLiteral("SELECT MAX(NREE) AS NREE FROM FINZB WHERE IFNULL(OP, 0) <> 3");
const QString qrChUrNdoc = QStringLiteral(
    "SELECT * FROM URZB WHERE DATER = :paDater AND RRAX = :paRrax AND KEKV = :paKekv AND NDOC = :paNDoc "
    "AND DATEDOC = :paDatedoc AND IFNULL(OP, 0) <> 3");

// The number comes first in the remainders' lookups: a statement run once per group looks it up
// through the column's equality index, which the data layer keeps between statements.
const QString qrUrzbD = QStringLiteral(
    "SELECT RRAX, NDOC, DATEDOC, KEKV, DATER, S, SO FROM URZB WHERE RRAX = :paRrax AND KEKV = :paKekv "
    "AND DATER <= :paDate AND IFNULL(OP, 0) <> 3 ORDER BY NDOC");
const QString qrFinzbNdoc = QStringLiteral(
    "SELECT RRAX, NDOCF, KEKV, DATEDOCF, S, SO, DATER FROM FINZB WHERE NDOC = :paNdoc AND RRAX = :paRrax "
    "AND DATER <= :paDate AND KEKV = :paKekv AND IFNULL(OP, 0) <> 3");
const QString qrFinzbD = QStringLiteral(
    "SELECT RRAX, NDOCF, KEKV, DATEDOCF, S, SO, DATER, MFOK, NLSK FROM FINZB WHERE RRAX = :paRrax "
    "AND KEKV = :paKekv AND DATER <= :paDate AND IFNULL(OP, 0) <> 3 ORDER BY NDOCF");

// An order with the KEKV in two slots comes once: with 100.00 in S1 and 50.00 in S3 under it, the
// reader has to test each slot to reach 150.00.
const QString qrQvSlots = QStringLiteral(
    "SELECT NLSA, ND, DA, KEKV, S1, KEKV1, S2, KEKV2, S3, KEKV3, S4, MFO, NLSK, KOKPO FROM QV WHERE NDOC = :paNdoc "
    "AND NLSA = :paRrax AND DA <= :paDate AND IFNULL(OP, 0) <> 3 "
    "AND (KEKV = :paKekv OR KEKV1 = :paKekv OR KEKV2 = :paKekv OR KEKV3 = :paKekv)");

// A table name cannot be bound as a parameter, so it is spliced into the text.
QString qrInUrTmpD(const QString& table) {
    return QStringLiteral(
               "INSERT INTO %1 (NP, RRAX, SU, KEKV, SOU, DATEDOC, NDOC, DATERU, NDOCF, DATERF, DATEDOCF, SF, SOF, ZSU) "
               "VALUES (:Np, :Rrax, :Su, :Kekv, :Sou, :Datedoc, :Ndoc, :Dateru, :NdocF, :Daterf, :Datedocf, :Sf, "
               ":Sof, :ZSu)")
        .arg(table);
}

QString qrInFinTmpD(const QString& table) {
    return QStringLiteral(
               "INSERT INTO %1 (NP, RRAX, KEKV, SF, SOF, DATEDOCF, NDOCF, DATERF, ND, DA, SP, ZSF) VALUES (:Np, "
               ":Rrax, :Kekv, :Sf, :Sof, :Datedocf, :NdocF, :Daterf, :Nd, :Da, :Sp, :ZSf)")
        .arg(table);
}
}  // namespace commit::sql

namespace commit {
// A date and account already under number 17 give 17; otherwise a largest number of 41 gives 42.
// Inside this namespace sql means commit::sql, hence the leading colons on the query class.
qint64 registerNumber(bool legal, const QDate& dater, const QString& account) {
    ::sql::Query q(dm->data(), legal ? sql::qrUrzbNree : sql::qrFinzbNree);
    q.bind(QStringLiteral("pDater"), dater);
    q.bind(QStringLiteral("pRrax"), account.trimmed());
    q.exec();
    if (q.rowCount() > 0)
        return q.value(0, 0).isNull() ? 1 : q.value(0, 0).toLongLong();
    ::sql::Query max(dm->data(), legal ? sql::qrUrzbNreeMax : sql::qrFinzbNreeMax);
    max.exec();
    // MAX over no rows gives one row with null, so the null test is what catches an empty table.
    return (max.rowCount() == 0 || max.value(0, 0).isNull()) ? 1 : max.value(0, 0).toLongLong() + 1;
}

QString registerNumberChanged(qint64 proposed, qint64 stored) {
    return QStringLiteral("Номер реєстру %1 тим часом отримав інший реєстр: зобов'язання записано до реєстру № %2.")
        .arg(proposed)
        .arg(stored);
}
}  // namespace commit
