#pragma once
// The window of the other-receipt changes of one change row (incomes and financing by code).

#include <QString>

// Opens the window for the change row the texts name; a code that is not a whole number stops
// the opening with the conversion error.
void EditSutvfZm(int Mode, const QString& Budget, const QString& Sk, const QString& Nr, const QString& Nom,
                 const QString& Dat, const QString& Uzl, const QString& Srk, const QString& Kvk,
                 const QString& Kpol, const QString& Kpk, const QString& Kfk, const QString& Kekv);
