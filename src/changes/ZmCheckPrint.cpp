/*
 * Builds the parts common to both check protocols. openWorkTable loads the rows sorted by code,
 * addLeadCells prints the opening cells of a line, and the group and summary bands carry the
 * deviations that Deviations accumulates with opposite signs for certificate and change rows. The
 * sort order and the group key depend on each other: both start from KPK, KFK and KEKV. preview
 * drives the whole, opening the data first, then laying out, then showing the document.
 */
#include "changes/ZmCheckPrint.h"
#include "data/CodeDisplay.h"

#include "changes/ZmCheck.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"

#include <algorithm>

namespace chg::checkprint {

QString certificateLine(const QString& nom, const QDate& date) {
    QString line = QStringLiteral("довідка № ") + nom + QStringLiteral(" від ");
    // An invalid date has no month to look up in MonthNames, so the line then simply ends after
    // "від ".
    if (date.isValid())
        line += QStringLiteral("%1 %2 %3р.")
                    .arg(date.day(), 2, 10, QLatin1Char('0'))
                    .arg(MonthNames[date.month()])
                    .arg(date.year(), 4, 10, QLatin1Char('0'));
    return line;
}

// Any kind of budget other than "ДБ" gets the КФК caption and the KFK column, not just "МБ";
// caption and column use the same test so that they cannot disagree.
bool stateBudget() { return settings().BudgKind == u"ДБ"; }
bool localBudget() { return settings().BudgKind == u"МБ"; }
QString codeCaption() { return stateBudget() ? QStringLiteral("КПК") : QStringLiteral("КФК"); }
QString codeColumn() { return stateBudget() ? QStringLiteral("KPK") : QStringLiteral("KFK"); }

QVariant blankZero(const QVariant& value) {
    if (value.isNull())
        return QVariant();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>() == Currency() ? QVariant() : value;
    return value.toDouble() == 0 ? QVariant() : value;
}

void Deviations::reset() {
    resetGroup();
    resetTotal();
}

void Deviations::resetGroup() { std::fill(m_group.begin(), m_group.end(), Currency()); }
void Deviations::resetTotal() { std::fill(m_total.begin(), m_total.end(), Currency()); }

// Stops at the shorter of the two lists. With a certificate row of 5000 and change rows of 3000
// and 1500 the sum runs 5000, 2000, 500; a negative result means that the changes exceed the
// certificate.
void Deviations::add(bool certificateRow, const std::vector<Currency>& amounts) {
    for (size_t i = 0; i < m_group.size() && i < amounts.size(); ++i) {
        const Currency a = certificateRow ? amounts[i] : -amounts[i];
        // Group and total are summed separately, so clearing a group after its footer leaves the
        // total intact.
        m_group[i] += a;
        m_total[i] += a;
    }
}

void preview(const std::function<bool()>& open, const std::function<report::Document()>& layout) {
    report::Document document;
    try {
        // False is not a failure: openWorkTable has already told the user that there are no rows,
        // so nothing more is shown.
        if (!open())
            return;
        // The document is assigned only once the layout has returned, so an exception midway never
        // reaches the preview with a partial protocol.
        document = layout();
    } catch (const std::exception&) {
        ia::ui().appError(kCheckPrintFailed);
        return;
    }
    try {
        cutnote::preview(document, 100);
    } catch (const std::exception&) {
        ia::ui().appError(kCheckPrintFailed);
    }
}

// KPK, KFK and KEKV lead the order because a group breaks whenever one of them changes; rows of
// one code standing apart would print several footers with partial deviations.
bool openWorkTable(MemTable& target, const QString& table) {
    // Certificate rows (spending unit 0) come first in their group.
    Tdm::load(target, dm->data(),
              QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(table) +
                  QStringLiteral(" ORDER BY KPK, KFK, KEKV, UZL, KPOL"));
    if (target.rowCount() == 0) {
        ia::ui().message(kCheckNoInformation);
        return false;
    }
    return true;
}

void addLeadCells(const report::kit::ColumnGrid& grid, report::Band& d, double height, const LineValue& value,
                  const std::function<bool()>& certificateRow, const report::Font& unitFont,
                  const report::Font& font) {
    using report::AllSides;
    const Qt::Alignment centre = Qt::AlignCenter;
    // The inner closure holds its own copies of the reader and the field name, so it does not rely
    // on this function's parameters when the cell is evaluated later.
    const auto blank = [value](const QString& f) { return [value, f] { return blankZero(value(f)); }; };
    grid.field(d, QStringLiteral("KPOL"), 0, 0, height, blank(QStringLiteral("KPOL")), unitFont, centre, {}, AllSides);
    grid.field(d, QStringLiteral("UZL"), 1, 0, height, blank(QStringLiteral("UZL")), unitFont, centre, {}, AllSides);
    grid.field(d, QStringLiteral("VZL"), 2, 0, height, blank(QStringLiteral("VZL")), font, centre, {}, AllSides);
    // The cell takes its column from codeColumn(), the same choice of budget kind that
    // codeCaption() makes for the heading.
    grid.field(d, QStringLiteral("code"), 3, 0, height, [value] { return printedCodeOf(codeColumn(), value(codeColumn())); }, font,
               centre, {}, AllSides);
    // Unlike the cells before it, a missing economic code prints as 0 rather than blank.
    grid.field(d, QStringLiteral("KEKV"), 4, 0, height, [value] { return VarNvl(value(QStringLiteral("KEKV")), 0); },
               font, centre, {}, AllSides);
    grid.field(d, QStringLiteral("kind"), 5, 0, height,
               [certificateRow] {
                   return certificateRow() ? QStringLiteral("Довідка Мінфіну") : QStringLiteral("Зміни згідно довідки");
               },
               font, Qt::AlignLeft | Qt::AlignVCenter, {}, AllSides);
}

report::Band& addDeviationGroup(report::Report& r, const report::kit::ColumnGrid& grid, double height,
                                const LineValue& value, const report::Font& bold) {
    // The separator keeps neighbouring codes apart: without it 1 and 23 would give the same key as
    // 12 and 3.
    report::Group& g = r.addGroup(QStringLiteral("group"), [value] {
        return QStringList{value(QStringLiteral("KPK")).toString(), value(QStringLiteral("KFK")).toString(),
                           value(QStringLiteral("KEKV")).toString()}
            .join(u'|');
    });
    report::Band& f = g.footer;
    // The caption takes columns 0 to 3, leaving column 4 for the economic code.
    grid.text(f, QStringLiteral("caption"), 0, 0, height, QStringLiteral("Відхилення:"), bold,
              Qt::AlignRight | Qt::AlignVCenter, report::NoSides, 4);
    grid.field(f, QStringLiteral("KEKV"), 4, 0, height, [value] { return VarNvl(value(QStringLiteral("KEKV")), 0); },
               bold, Qt::AlignCenter);
    return f;
}

report::Band& addDeviationSummary(report::Report& r, const report::kit::ColumnGrid& grid, double height,
                                  const report::Font& bold) {
    report::Band& s = r.addSummary(QStringLiteral("summary"));
    s.hline(QStringLiteral("rule"), 0, 0.5, grid.totalWidth());
    // Spans all six lead columns, since the overall total belongs to no single economic code.
    grid.text(s, QStringLiteral("caption"), 0, 1.5, height, QStringLiteral("Всього відхилення:"), bold,
              Qt::AlignLeft | Qt::AlignVCenter, report::NoSides, 6);
    return s;
}

}  // namespace chg::checkprint
