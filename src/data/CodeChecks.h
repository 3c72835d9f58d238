#pragma once
// The check digit of an EDRPOU code, the control key of a bank account, and an amount of money in
// Ukrainian words for the print forms. Pure functions: callers decide what to tell the user.

#include "platform/text/Currency.h"

#include <QString>

// Digits only; 9 or 10 digits pass unchecked, 8 digits must carry the right check digit, any other
// length fails.
bool IsEdrpouValid(const QString& code);

// The account's 5th digit is the key computed from the bank's MFO (its first 5 digits) and the
// account. The weights cover accounts of up to 14 digits; a longer account is refused.
bool IsAccountKeyValid(const QString& mfo, const QString& account);

// "Одна тисяча двісті тридцять чотири грн. 56 коп.": the amount rounded half away from zero to
// kopecks. A negative amount has no words and throws std::out_of_range.
QString AmountInWords(Currency amount);
// The same for an amount that may be negative, as the prints write it: "Мінус " and the words of
// its absolute value ("Мінус Двісті тридцять чотири грн. 50 коп.").
QString SignedAmountInWords(Currency amount);
// The double is taken at its shortest decimal spelling, so 2.675 is 2 hryvnias 68 kopecks even
// though the nearest binary value lies just below. Throws std::out_of_range for a negative amount,
// 10^15 hryvnias or more, or a value that is not a number.
QString AmountInWords(double amount);
