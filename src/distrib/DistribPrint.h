#pragma once
// The print forms of a distribution file: a chosen file of distributions printed as the bank's
// form, one for the local and one for the state budget.

#include "platform/text/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace report {
class Document;
}

// Each asks for the file, reads it where it lies (never copied, never written) and previews it.
// A cancelled choice does nothing; an empty file says "Інформація відсутня !"; a file that cannot
// be read or is not a distribution file shows distr::kPrintLoadError and opens no preview.
void PrintDistrPr();
void PrintDistrPrDb();

namespace distr {

// What the file prints of distributions and orders say when the chosen file cannot be printed.
extern const QString kPrintLoadError;
// The mask of the amounts the forms print.
extern const QString kMoneyMask;

// Asks for a file (`caption`, `filter`, starting in the data folder) and previews the document
// `layout` makes of it; `layout` returns false when there is nothing to preview. Every failure but a
// silent abort is told as kPrintLoadError and opens no preview.
void previewChosenFile(const QString& caption, const QString& filter,
                       const std::function<bool(const QString& path, report::Document& doc)>& layout);
// A column a print reads is of the kind of its layout's field of type `fieldType`.
bool sameKind(char fieldType, const QString& columnType);

// The exchange files written for the treasury ("fvdd…", "vdd_…" in any letter case) carry their
// texts in the DOS code page; every other distribution file is a table of ours in cp1251. Byte 29 of
// a file says which where it says anything; this is the choice for a file whose byte is 0.
bool isDosDistribFile(const QString& fileName);

// A code as the forms print it: the number's digits padded on the left with "0" to `width`; a
// longer code prints unchanged, an empty one as nothing.
QString paddedCode(const QVariant& code, int width);
// The fund code of a distribution's print: 1 prints "0", 7 prints "1", any other unchanged.
QString printedFund(const QVariant& sk);
// "05 березня 2026р.": the day in two digits, the month's name, the year and "р." with no blank.
QString longDate(const QDate& date);

}  // namespace distr
