#pragma once
// What the two protocols of the check of changes against a certificate share: the certificate
// line of the title, the code column and the masks by the kind of budget, the running deviations
// and the way a protocol opens.

#include "estimates/KoshtCheckPrint.h"
#include "platform/memdata/MemTable.h"
#include "platform/report/Document.h"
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

// Opens and lays out a protocol and previews it. An empty work table shows "Інформація
// відсутня !"; any failure shows the protocol's failure text, and no preview opens over what was
// built so far.
void preview(const std::function<bool()>& open, const std::function<report::Document()>& layout);

// Loads the work table's rows in the protocol's order; false (the message shown) when it has none.
bool openWorkTable(MemTable& target, const QString& table);

}  // namespace chg::checkprint
