#pragma once
// Statements the commitment windows share, run on the data folder's connection. A blank OP counts
// as 0, so the readers that skip deleted rows write IFNULL(OP, 0) <> 3.

#include <QDate>
#include <QString>

namespace commit::sql {
// SUM(S) of the legal (URZB) / financial (FINZB) commitments of an account, KEKV and legal
// commitment number that are not deleted. Parameters :Rrax, :Kekv, :Ndoc.
extern const QString qrSelUrS, qrSelFinS;

// --- the legal commitment window
// The register number (NREE) of the legal commitments of a register date and an account
// (:pDater, :pRrax), and the largest register number of the whole table (NR).
extern const QString qrUrzbNree, qrUrzbNreeMax;
// The same for the financial commitments (FINZB).
extern const QString qrFinzbNree, qrFinzbNreeMax;
// Every column of the legal commitments with the same register date, account, KEKV, document
// number and document date (:paDater, :paRrax, :paKekv, :paNDoc, :paDatedoc).
extern const QString qrChUrNdoc;

// --- the remainders window (:paRrax account, :paKekv KEKV, :paDate the end date, :paNdoc group)
// The legal commitments of the account and KEKV up to the date, by their number.
extern const QString qrUrzbD;
// The financial commitments of one legal commitment number.
extern const QString qrFinzbNdoc;
// The financial commitments of the account and KEKV up to the date, by their number.
extern const QString qrFinzbD;
// The payment orders of one financial commitment number that carry the KEKV in any of their four
// slots, in record order: account, number, date, the slots' codes and amounts, the recipient.
// Taken apart slot by slot, they are what one statement per slot would give, read once.
extern const QString qrQvSlots;
// One row into the scratch statement; the table's name (Connection::tableName) goes in place of %1.
QString qrInUrTmpD(const QString& table);
QString qrInFinTmpD(const QString& table);
}  // namespace commit::sql

namespace commit {
// The register number a new commitment of register date `dater` and payer account `account` takes
// in URZB (`legal`) or FINZB: the number its date and account already share, else the next after
// the largest of the whole table (1 for an empty one). Throws what the statements throw.
qint64 registerNumber(bool legal, const QDate& dater, const QString& account);

// The notice that a save stored its commitment under another register number than the window
// proposed, another one having taken that number meanwhile.
QString registerNumberChanged(qint64 proposed, qint64 stored);
}  // namespace commit
