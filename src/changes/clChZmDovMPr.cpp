/*
 * Lays out a landscape protocol that sets the year and month amounts of plan changes against those
 * of the certificates, and prints the deviations by group and in total. The rows come from a work
 * table that has to be opened before the layout is asked for. While the report runs, its row
 * callback moves one shared row index, and the cell closures read their fields through that index.
 * Each printed detail row feeds the shared deviation sums, which the group band and the summary
 * band print and then clear.
 */
#include "changes/clChZmDovMPr.h"

#include "changes/ZmCheck.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "platform/report/FormKit.h"

namespace {

using namespace report;
namespace cp = chg::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 8);
const Font kFooterFont(Family::Arial, 7, true);

constexpr int kAmounts = 13;        // the year and twelve months
constexpr int kYearColumn = 6;      // of the grid; the months take two to a column from 7 on
constexpr double kLine = 4;         // one of the two lines of a table row

const char* const kMonthCaptions[] = {"січень", "лютий",    "березень", "квітень",  "травень",  "червень",
                                      "липень", "серпень",  "вересень", "жовтень",  "листопад", "грудень"};

// Where the amount `index` (0 the year, 1..12 the months) sits in a two-line row: its grid column
// and line (-1: across both lines).
int columnOf(int index) { return index == 0 ? kYearColumn : kYearColumn + 1 + (index - 1) / 2; }
int lineOf(int index) { return index == 0 ? -1 : (index - 1) % 2; }

// A cell of an amount laid out as in the detail.
Element& amountCell(const kit::ColumnGrid& grid, Band& band, const QString& name, int index, double top,
                    kit::Value value, const Font& font, const QString& mask) {
    const int line = lineOf(index);
    return grid.field(band, name, columnOf(index), top + (line < 0 ? 0 : line * kLine), line < 0 ? 2 * kLine : kLine,
                      std::move(value), font, Qt::AlignRight | Qt::AlignVCenter, mask, AllSides);
}

}  // namespace

const QString TfrmChZmDovMPr::kTitle =
    QStringLiteral("Протокол відхилень сум змін помісячного плану від відповідних сум довідок Мінфіну");

// The sums take the same indexes as the columns: 0 for the year, 1 to 12 for the months.
TfrmChZmDovMPr::TfrmChZmDovMPr() : m_deviations(kAmounts) {}

// Any code other than 11, 22 and 24 gets the special fund heading, including the 0 that stands in
// for a NULL SK.
QString TfrmChZmDovMPr::fundHeading(int sk) {
    return sk == 11 || sk == 22 || sk == 24 ? QStringLiteral("загального фонду державного бюджету")
                                            : QStringLiteral("спеціального фонду державного бюджету");
}

// Index 0 gives SUTVRR, index 3 gives SUTV3R.
QString TfrmChZmDovMPr::amountColumn(int index) {
    return index == 0 ? QStringLiteral("SUTVRR") : QStringLiteral("SUTV%1R").arg(index);
}

// Depends on the current row, so a closure that calls it must run while the report stands on the
// row it means.
QVariant TfrmChZmDovMPr::value(const QString& field) const { return qrZmChMTmp.value(m_row, field); }

// A row with KPOL 0 or NULL counts as the certificate's; any other KPOL marks a row of changes.
// The lead cells and the deviation sums both rely on this one test.
bool TfrmChZmDovMPr::certificateRow() const { return VarNvl(value(QStringLiteral("KPOL")), 0).toLongLong() == 0; }

std::vector<Currency> TfrmChZmDovMPr::amounts() const {
    std::vector<Currency> out;
    for (int i = 0; i < kAmounts; ++i)
        out.push_back(cp::money(value(amountColumn(i))));
    return out;
}

bool TfrmChZmDovMPr::open() { return cp::openWorkTable(qrZmChMTmp, chg::kMonthlyCheckTable); }

report::Document TfrmChZmDovMPr::layout() {
    // A fresh report drops the bands of an earlier layout, which build() would otherwise add to a
    // second time. The sums live in the form and not in the report, so they are cleared separately
    // before the rows run.
    qrChZmDovM = report::Report();
    build();
    m_deviations.reset();
    return qrChZmDovM.layout();
}

void TfrmChZmDovMPr::build() {
    Report& r = qrChZmDovM;
    r.page.orientation = QPageLayout::Landscape;
    r.page.margins = QMarginsF(10, 5, 3, 5);
    r.setData(qrZmChMTmp.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();
    // The widths add up to 284: the 297 of a landscape A4 sheet less the side margins of 10 and 3.
    // Widening one column means narrowing another.
    const kit::ColumnGrid grid(0, {18, 14, 14, 18, 16, 32, 28, 24, 24, 24, 24, 24, 24});
    // The field name is captured by value because the inner closure outlives this call and runs
    // only when the cell prints. NULL prints as 0.
    const auto code = [this](const QString& f) { return [this, f] { return VarNvl(value(f), 0); }; };

    // The title: number, date, KVK and SK are those of every row.
    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), kTitle, kTitleFont, Qt::AlignHCenter);
    t.field(QStringLiteral("fund"), QRectF(0, 7, width, 5),
            [this] { return fundHeading(int(VarNvl(value(QStringLiteral("SK")), 0).toLongLong())); }, kLineFont,
            Qt::AlignHCenter);
    t.field(QStringLiteral("certificate"), QRectF(0, 12, width, 5),
            [this] {
                return cp::certificateLine(value(QStringLiteral("NOM")).toString(),
                                           value(QStringLiteral("DAT")).toDate());
            },
            kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("kvkCaption"), QRectF(0, 18, 10, 5), QStringLiteral("КВК"), kLineFont);
    t.field(QStringLiteral("KVK"), QRectF(10, 18, 30, 5), code(QStringLiteral("KVK")), kLineFont.withBold());
    t.text(QStringLiteral("skCaption"), QRectF(45, 18, 32, 5), QStringLiteral("Код виду розпису"), kLineFont);
    t.field(QStringLiteral("SK"), QRectF(77, 18, 20, 5), code(QStringLiteral("SK")), kLineFont.withBold());
    t.text(QStringLiteral("unit"), QRectF(0, 19, width, 4), QStringLiteral("(грн.)"), kCaptionFont, Qt::AlignRight);
    const kit::CaptionGrid captions(grid, 24, {6, 6});
    const QString headings[] = {QStringLiteral("Код розп. бюдж. коштів"),
                                QStringLiteral("ГУЗЛВ"),
                                QStringLiteral("УЗЛ"),
                                cp::codeCaption(),
                                QStringLiteral("КЕКВ/ КККБ"),
                                QStringLiteral("Довідка/зміни"),
                                QStringLiteral("Річна сума змін")};
    for (int c = 0; c < 7; ++c)
        captions.caption(t, QStringLiteral("caption%1").arg(c + 1), c, 0, headings[c], kCaptionFont, 1, 2);
    for (int m = 1; m <= 12; ++m)
        captions.caption(t, QStringLiteral("month%1").arg(m), columnOf(m), lineOf(m),
                         QString::fromUtf8(kMonthCaptions[m - 1]), kCaptionFont);

    // The column numbers 1 to 19 as the captions lie: a month's number is 7 + the month.
    const kit::CaptionGrid numbers(grid, 0, {3.5, 3.5});
    // The seven leading columns are numbered 1 to 7 across both lines, so January becomes 8 and
    // December 19.
    for (int c = 0; c < 7; ++c)
        numbers.caption(r.columnHeader, QStringLiteral("number%1").arg(c + 1), c, 0, QString::number(c + 1),
                        kCaptionFont, 1, 2);
    for (int m = 1; m <= 12; ++m)
        numbers.caption(r.columnHeader, QStringLiteral("number%1").arg(7 + m), columnOf(m), lineOf(m),
                        QString::number(7 + m), kCaptionFont);

    const double rowHeight = 2 * kLine;
    const QString lineMask = cp::lineMask();
    const Font bold = kCellFont.withBold();
    const auto blank = [this](const QString& f) { return [this, f] { return cp::blankZero(value(f)); }; };
    const cp::LineValue line = [this](const QString& f) { return value(f); };
    Band& d = r.addDetail(QStringLiteral("detail"));
    cp::addLeadCells(grid, d, rowHeight, line, [this] { return certificateRow(); }, bold, kCellFont);
    // The year prints also when it is 0; a month is left blank then.
    amountCell(grid, d, amountColumn(0), 0, 0,
               [this] { return QVariant::fromValue(cp::money(value(amountColumn(0)))); }, kCellFont, lineMask);
    for (int m = 1; m <= 12; ++m)
        amountCell(grid, d, amountColumn(m), m, 0, blank(amountColumn(m)), kCellFont, lineMask);
    // The row index still points at the row just printed, so its amounts are in the sums before
    // the group's or the summary's band reads them.
    d.afterPrint = [this](bool) { m_deviations.add(certificateRow(), amounts()); };

    // Deviations: kopecks for any budget but the state one, which prints them whole ("0"), and
    // groups its year and March with thousands apart.
    const bool state = cp::stateBudget();
    // For the state budget, March (index 3) takes the whole-number mask with grouping in a group
    // band but plain "0" in the summary, which passes false. For other budgets the index and the
    // flag make no difference.
    const auto deviationMask = [state](int index, bool group) {
        if (!state)
            return cp::kKopeckMask;
        return group && (index == 0 || index == 3) ? cp::kWholeMask : QStringLiteral("0");
    };
    Band& f = cp::addDeviationGroup(r, grid, rowHeight, line, bold);
    for (int i = 0; i < kAmounts; ++i)
        amountCell(grid, f, amountColumn(i), i, 0, [this, i] { return QVariant::fromValue(m_deviations.group(i)); },
                   bold, deviationMask(i, true));
    // Cleared only after the band has printed: earlier would print zeros, and not at all would
    // carry this group's deviations into the next.
    f.afterPrint = [this](bool) { m_deviations.resetGroup(); };

    Band& s = cp::addDeviationSummary(r, grid, rowHeight, bold);
    // The cells start 1.5 below the top of the band, so the even months sit at 5.5.
    for (int i = 0; i < kAmounts; ++i)
        amountCell(grid, s, amountColumn(i), i, 1.5, [this, i] { return QVariant::fromValue(m_deviations.total(i)); },
                   bold, deviationMask(i, false));
    s.afterPrint = [this](bool) { m_deviations.resetTotal(); };

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

// Both closures refer to the local form, so they may be called only until this function returns.
void PrintChZmDovM() {
    TfrmChZmDovMPr form;
    cp::preview([&form] { return form.open(); }, [&form] { return form.layout(); });
}
