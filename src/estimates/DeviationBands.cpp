/*
 * Lays out one detail band and one summary band on the same nine-column grid, so that the totals
 * stand under the line amounts. The cells are given callbacks instead of finished values: the
 * detail ones ask for the current line's sums, the summary ones read the totals through pointers.
 * Nothing is added up here, so the totals must be filled by the caller.
 */
#include "estimates/DeviationBands.h"

namespace est::checkprint {

using namespace report;

void addDeviationBands(Report& r, const kit::ColumnGrid& grid, const DeviationBands& bands, const Font& cellFont) {
    const double lh = 4.5;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Copies of the callbacks, so that the lambdas below do not refer to `bands`, which may be
    // gone when the report prints.
    const auto annual = bands.annual;
    const auto plan = bands.plan;
    Band& d = r.addDetail(QStringLiteral("detail"));
    for (int c = 0; c < 6; ++c)
        grid.field(d, QString::fromLatin1(bands.codes[c].name), c, 0, lh, bands.codes[c].value, cellFont, centre, {},
                   AllSides)
            .padding = kit::kCellPadding;
    grid.field(d, QStringLiteral("annual"), 6, 0, lh, [annual] { return QVariant::fromValue(annual()); }, cellFont,
               right, bands.mask, AllSides)
        .padding = kit::kCellPadding;
    grid.field(d, QStringLiteral("plan"), 7, 0, lh, [plan] { return QVariant::fromValue(plan()); }, cellFont, right,
               bands.mask, AllSides)
        .padding = kit::kCellPadding;
    grid.field(d, QStringLiteral("deviation"), 8, 0, lh, [annual, plan] { return QVariant::fromValue(annual() - plan()); },
               cellFont, right, bands.mask, AllSides)
        .padding = kit::kCellPadding;
    // The exact amounts are compared, not their masked text, so two sums that look equal under a
    // whole-number mask can still print.
    d.beforePrint = [annual, plan](BandPrint&) { return annual() != plan(); };

    // Only the pointers are copied: the sums behind them must live until printing ends.
    const Currency* totalAnnual = bands.totalAnnual;
    const Currency* totalPlan = bands.totalPlan;
    const bool round = bands.roundTotals;
    // Rounds the finished value, so the deviation is subtracted first and rounded after.
    const auto shown = [round](Currency sum) { return QVariant::fromValue(round ? sum.rounded(4) : sum); };
    const Font bold = cellFont.withBold();
    Band& s = r.addSummary(QStringLiteral("summary"));
    grid.text(s, QStringLiteral("caption"), 0, 0, lh, QStringLiteral("Всього:"), bold,
              Qt::AlignLeft | Qt::AlignVCenter, AllSides, 6)
        .padding = kit::kCellPadding;
    grid.field(s, QStringLiteral("annual"), 6, 0, lh, [=] { return shown(*totalAnnual); }, bold, right,
               bands.totalMask, AllSides)
        .padding = kit::kCellPadding;
    grid.field(s, QStringLiteral("plan"), 7, 0, lh, [=] { return shown(*totalPlan); }, bold, right, bands.totalMask,
               AllSides)
        .padding = kit::kCellPadding;
    grid.field(s, QStringLiteral("deviation"), 8, 0, lh, [=] { return shown(*totalAnnual - *totalPlan); }, bold, right,
               bands.totalMask, AllSides)
        .padding = kit::kCellPadding;
}

}  // namespace est::checkprint
