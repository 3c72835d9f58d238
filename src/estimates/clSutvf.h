#pragma once
// The other receipts of one annual row, by income or financing code, edited in place.

#include <QString>

void EditSutvf(const QString& budget, const QString& sk, const QString& uzl, const QString& srk,
               const QString& kvk, const QString& kpol, const QString& kpk, const QString& kfk,
               const QString& kekv);
