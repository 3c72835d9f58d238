#pragma once
// The body of a protocol of deviations, as the fund check of the estimates and the check of the
// plan of use print it: six code cells, then the annual sum, the monthly plan and their difference,
// a line printed only where the two differ; the summary "Всього:" with the totals of all lines.

#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QString>

#include <functional>

namespace est::checkprint {

struct DeviationBands {
    struct Code {
        const char* name;
        report::kit::Value value;
    };
    Code codes[6];
    std::function<Currency()> annual;  // of the current line
    std::function<Currency()> plan;
    const Currency* totalAnnual;  // of all lines, read when the summary prints
    const Currency* totalPlan;
    QString mask;             // the lines' amounts
    QString totalMask;        // the totals'
    bool roundTotals = false;  // the totals shown rounded to four decimals
};

// Adds the detail band and the summary over `grid` (nine columns) to `r`, in `cellFont`.
void addDeviationBands(report::Report& r, const report::kit::ColumnGrid& grid, const DeviationBands& bands,
                       const report::Font& cellFont);

}  // namespace est::checkprint
