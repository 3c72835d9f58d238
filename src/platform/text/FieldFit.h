#pragma once
// The words a user reads when a text is longer than the field it is to be stored in. Every writer
// refuses such a text the same way (a table file, a data set), so the user meets one sentence
// whichever way the value went.

#include <QString>

namespace text {

// "Текст «…» (70 символів) не вміщується в поле NAMER (C 38)." and, when the table is known,
// "… в поле FN (C 25) таблиці Vdd.dbf.". `length` is the text's length as the field counts it.
QString textTooLongMessage(const QString& text, qsizetype length, const QString& fieldName, int width,
                           const QString& table = QString());

// The text without the blanks it ends with: what a text field keeps of it.
inline qsizetype lengthWithoutTrailingBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return n;
}

}  // namespace text
