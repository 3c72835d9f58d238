#pragma once
// How a classification code reads on the screen: as its book writes it, at the book's width. The
// tables keep codes as numbers, so the programme 0611021 is stored as 611021 and would otherwise
// show without the zero that belongs to its departmental part.

#include <QString>
#include <QVariant>

namespace text {

// The code's digits padded on the left with "0" to `width` ("0611021" for 611021 at 7). A zero code
// (none given) stays "0", a code as long as the width or longer stays whole, an empty value is an
// empty text, and a text that is not a plain number is left as it stands.
QString codeText(const QString& code, int width);
QString codeText(const QVariant& code, int width);

}  // namespace text
