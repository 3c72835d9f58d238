#pragma once
// Bands the print forms of the estimates and of the plans of use make alike: the column makers of
// a table, the captions of the group footers, the title's budget fields under the state budget
// and the signature lines of the summaries.

#include "estimates/KoshtFormParts.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace est::forms {

// The months in lower case, January first.
const QStringList& monthNames();

// A column before the amounts (no fields), and an amount column summing `fields` (its own field
// when none are given).
Column leadColumn(Column::Kind kind, const char* name, double width);
Column amountColumn(const QString& name, double width, QStringList fields = {});

// The caption of a footer and its code in parentheses, side by side in one frame over the columns
// before the amounts (`lead` wide), the code `codeWidth` wide.
void addFooterCaption(report::Band& band, double lead, double height, double codeWidth, const QString& caption,
                      report::kit::Value code, const report::Font& font);

// The spending unit's group over KPOLR of a consolidated form: its header the unit's code and name
// (`nameCaption` under the name), its footer `footerCaption` with the code in parentheses and the
// unit's totals, which start again after it; a line without a unit (KPOLR 0) opens no header and
// closes no footer. `value` reads a field of the current line.
struct UnitGroup {
    const TableSpec* spec;
    std::function<QVariant(const QString&)> value;
    QString nameCaption, footerCaption;
    QVector<Currency>* totals;
    double width, lead, lineHeight, codeWidth;
    report::Font nameFont, captionFont, footerFont, amountFont;
};
void addUnitGroup(report::Report& report, const UnitGroup& unit);

// The title under the state budget: the budget kind and name shown empty, with their captions and
// without their rules.
void clearBudgetFields(report::BandPrint& bp);

// Who signs a form: the head (PKeru, Keru; line "head") or the accountant (PBuh, Buh; "buh").
enum class Signer { Head, Accountant };
// Adds the signer's line at `top` over a body `width` wide; returns the line's bottom.
double addSignerLine(report::Band& band, Signer signer, double top, double width, const QString& personCaption,
                     const report::Font& font, const report::Font& captionFont);

}  // namespace est::forms
