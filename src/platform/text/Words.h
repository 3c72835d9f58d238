#pragma once
// Numbers and dates as they stand in a sentence the user reads.

#include <QDate>
#include <QString>

namespace text {

// The count and its noun in the form Ukrainian gives it after that count: `one` after 1, 21, 31,
// ... (not 11), `few` after 2 to 4, 22 to 24, ... (not 12 to 14), `many` after the rest: counted(3, "запис", "записи", "записів") is "3 записи", 41 gives
// "41 запис", 5 gives "5 записів". After a preposition that governs the genitive pass the
// genitive forms ("не більше 21 символу", "з 2 рядків").
QString counted(qint64 n, const QString& one, const QString& few, const QString& many);

// The date in the user's short date format ("17.12.26"); an invalid date gives "".
QString shortDate(const QDate& date);

}  // namespace text
