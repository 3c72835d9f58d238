#include "commitments/CommitSql.h"

namespace commit::sql {
const QString qrSelUrS = QStringLiteral(
    "SELECT SUM(S) AS S FROM URZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");
const QString qrSelFinS = QStringLiteral(
    "SELECT SUM(S) AS S FROM FINZB WHERE RRAX = :Rrax AND KEKV = :Kekv AND NDOC = :Ndoc AND IFNULL(OP, 0) <> 3");
}  // namespace commit::sql
