#pragma once
// What the two protocols of the check of changes against a certificate share: the certificate
// line of the title, the code column and the masks by the kind of budget, the running deviations
// and the way a protocol opens.

#include "estimates/KoshtCheckPrint.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Document.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace chg::checkprint {

// The masks and the amounts read as the estimates' check protocols read them.
using est::checkprint::kKopeckMask;
using est::checkprint::kWholeMask;
using est::checkprint::lineMask;  // kopecks for a local budget, whole hryvnias otherwise
using est::checkprint::money;     // Currency or REAL, NULL as 0

// "довідка № 7 від 05 березня 2024р." (no blank before "р."); the number as it is stored.
QString certificateLine(const QString& nom, const QDate& date);

// The state budget shows the programme code and whole hryvnias; a local one ("МБ") the
// functional code and kopecks.
bool stateBudget();
bool localBudget();
QString codeCaption();  // "КПК" / "КФК"
QString codeColumn();   // "KPK" / "KFK"

// A code or amount left blank when it is 0.
QVariant blankZero(const QVariant& value);

// The deviation of each amount column: the certificate's sum less the changes' sum, by group and
// over the whole protocol. A layout starts from zero and each group footer hands its sums back to
// zero, so a print from the preview repaints what the preview showed.
class Deviations {
public:
    explicit Deviations(int columns) : m_group(columns), m_total(columns) {}

    void reset();
    void resetGroup();
    void resetTotal();
    // A certificate row adds its amounts, a change row subtracts them.
    void add(bool certificateRow, const std::vector<Currency>& amounts);
    Currency group(int column) const { return m_group.at(column); }
    Currency total(int column) const { return m_total.at(column); }

private:
    std::vector<Currency> m_group, m_total;
};

// A field of the protocol's current line.
using LineValue = std::function<QVariant(const QString&)>;

// The six cells a line of a protocol opens with, `height` high: the spending unit and the two
// treasury bodies (blank when 0; the first two in `unitFont`), the programme or functional code,
// the economic code and the kind of the line, "Довідка Мінфіну" where `certificateRow` says so,
// else "Зміни згідно довідки".
void addLeadCells(const report::kit::ColumnGrid& grid, report::Band& d, double height, const LineValue& value,
                  const std::function<bool()>& certificateRow, const report::Font& unitFont,
                  const report::Font& font);
// The group of a programme, functional and economic code, its footer `height` high captioned
// "Відхилення:" beside the economic code, in `bold`; returns the footer, for the deviations.
report::Band& addDeviationGroup(report::Report& r, const report::kit::ColumnGrid& grid, double height,
                                const LineValue& value, const report::Font& bold);
// The summary: a rule over the table, then "Всього відхилення:" `height` high in `bold`; returns it.
report::Band& addDeviationSummary(report::Report& r, const report::kit::ColumnGrid& grid, double height,
                                  const report::Font& bold);

// Opens and lays out a protocol and previews it. An empty work table shows "Інформація
// відсутня !"; any failure shows the protocol's failure text, and no preview opens over what was
// built so far.
void preview(const std::function<bool()>& open, const std::function<report::Document()>& layout);

// Loads the work table's rows in the protocol's order; false (the message shown) when it has none.
bool openWorkTable(MemTable& target, const QString& table);

}  // namespace chg::checkprint
