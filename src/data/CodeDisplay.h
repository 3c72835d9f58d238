#pragma once
// The programme and functional codes as the windows show them. The tables keep them as numbers, so
// the programme 0611021 comes back as 611021 and the function 070101 as 70101; every field, panel
// and grid column shows them again at their book's width (the widths of CodeChecks.h). Unlike the
// routines that take a code apart, the screens leave a code 0, which stands for none, as "0".

#include "data/CodeChecks.h"
#include "data/Settings.h"
#include "platform/text/CodeText.h"

#include <QString>
#include <QVariant>

// The width a code column of the program's tables shows at: the book's for the programme code
// (KPK) and the functional code (KFK); 0 (the value as it is) for any other column.
inline int codeWidthOf(const QString& column) {
    if (column.compare(QLatin1String("KPK"), Qt::CaseInsensitive) == 0)
        return kProgrammeCodeWidth;
    if (column.compare(QLatin1String("KFK"), Qt::CaseInsensitive) == 0)
        return kFunctionCodeWidth;
    return 0;
}

// "0611021": a programme code at the width of its book.
inline QString kpkText(const QVariant& kpk) { return text::codeText(kpk, kProgrammeCodeWidth); }
// "070101": a functional code at the width of its book.
inline QString kfkText(const QVariant& kfk) { return text::codeText(kfk, kFunctionCodeWidth); }
// The programme code of a budget's kind: the functional code where it stands for the programme.
inline QString programmeCodeText(const QVariant& code, bool byKfk) { return byKfk ? kfkText(code) : kpkText(code); }
// A value of a table's column as the prints give it: the programme and functional codes (KPK, KFK)
// as texts at their book's width, none given (an empty value) as "0"; any other value as it is.
inline QVariant printedCodeOf(const QString& column, const QVariant& value) {
    const int width = codeWidthOf(column);
    if (width == 0)
        return value;
    return text::codeText(value.isNull() ? QVariant(0) : value, width);
}
// The width of a column that holds the programme code of the current budget's kind: the functional
// code's under "ТКВМБ" (the books of accounts keep either in one column).
inline int programmeCodeWidth() {
    return settings().VidB == QStringLiteral("ТКВМБ") ? kFunctionCodeWidth : kProgrammeCodeWidth;
}
