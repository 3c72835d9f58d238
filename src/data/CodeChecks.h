#pragma once
// The check digit of an EDRPOU code, the control key of a bank account, an amount of money in
// Ukrainian words for the print forms, and the classification codes taken apart and put together at
// their books' widths. Callers decide what to tell the user.

#include "platform/text/Currency.h"

#include <QString>
#include <QVariant>

class MemTable;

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

// --- classification codes ---------------------------------------------------------------------
// The books keep their codes as numbers, so a code read back from a table or a cache has lost its
// leading zeros: the local programme 0611010 reads 611010. A code is taken apart or put together
// only at its book's width, never from the number's shortest text.

inline constexpr int kProgrammeCodeWidth = 7;  // KPK, of the state and of local budgets
inline constexpr int kFunctionCodeWidth = 6;   // KFK
inline constexpr int kStateKvkWidth = 3;       // the department at the head of a state programme code
inline constexpr int kLocalKvkWidth = 2;       // the department at the head of a local programme code
inline constexpr int kTypicalCodeWidth = 4;    // the typical programme at the tail of a local one

// The trimmed code with zeros in front up to `width`. A text that is not all digits (an empty one
// too) comes back trimmed as it is, and a longer code is not cut.
QString CodeAtWidth(const QString& code, int width);

// The departmental code (KVK) of a state programme: the first three of its seven digits ("1011010"
// gives "101", "150101" gives "015"); empty for an empty code.
QString KvkOfStateProgramme(const QString& kpk);

// A local programme's code: the department (two digits), the responsible executor (one) and the
// typical programme (four). Taken apart at seven digits: 611010 is 06, 1 and 1010.
struct LocalProgrammeCode {
    QString kvk, executor, typical;
};
LocalProgrammeCode SplitLocalProgramme(const QString& kpk);
// The parts put together, the department at its two digits: "6", "1", "1010" give "0611010".
QString ComposeLocalProgramme(const QString& kvk, const QString& executor, const QString& typical);
// Kfk of the typical programme at the tail of the local programme `kpk`, from a cache of the
// typical programmes (Ktpk, Kfk); an invalid value when the code is not one of seven digits or
// names no typical programme there.
QVariant KfkOfTypicalProgramme(const MemTable& typical, const QString& kpk);
