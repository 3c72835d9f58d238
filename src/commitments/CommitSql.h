#pragma once
// Statements the commitment windows share, run on the data folder's connection.

#include <QString>

namespace commit::sql {
// SUM(S) of the legal (URZB) / financial (FINZB) commitments of an account, KEKV and legal
// commitment number that are not deleted. Parameters :Rrax, :Kekv, :Ndoc.
extern const QString qrSelUrS, qrSelFinS;
}  // namespace commit::sql
