/*
 * Prints the protocol comparing the annual estimate changes with the certificate they follow.
 * open() fills the work table; layout() then starts a fresh report, has build() describe its bands
 * and runs them over the rows. The data callback stores the current row in m_row, and the field
 * callbacks read the table through value() at that row. After each detail line its two amounts go
 * into m_deviations, from which the group and summary bands print before clearing their own part.
 * The order of printing and clearing therefore decides the figures.
 */
#include "changes/clChZmDovRPr.h"

#include "changes/ZmCheck.h"
#include "data/Helpers.h"
#include "platform/report/FormKit.h"

namespace {

using namespace report;
namespace cp = chg::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 8);
const Font kFooterFont(Family::Arial, 7);

// The order is fixed: index 0 is the general fund and index 1 the special one, matching the last
// two column headings and the slots of m_deviations.
const QString kAmountColumns[] = {QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")};

}  // namespace

const QString TfrmChZmDovRPr::kTitle =
    QStringLiteral("Протокол відхилень сум змін річного кошторису від відповідних сум довідок Мінфіну");
const QString TfrmChZmDovRPr::kCertificateRow = QStringLiteral("Довідка Мінфіну");
const QString TfrmChZmDovRPr::kChangeRow = QStringLiteral("Зміни згідно довідки");

// Two slots, one for each entry of kAmountColumns. Another amount column would need this count,
// the loops up to 2 in build() and the column grid changed together.
TfrmChZmDovRPr::TfrmChZmDovRPr() : m_deviations(2) {}

QVariant TfrmChZmDovRPr::value(const QString& field) const { return qrZmChRTmp.value(m_row, field); }

// A null KPOL counts as 0, so such a row is also taken as a certificate row; any other number
// marks a change row.
bool TfrmChZmDovRPr::certificateRow() const { return VarNvl(value(QStringLiteral("KPOL")), 0).toLongLong() == 0; }

std::vector<Currency> TfrmChZmDovRPr::amounts() const {
    std::vector<Currency> out;
    for (const QString& c : kAmountColumns)
        out.push_back(cp::money(value(c)));
    return out;
}

bool TfrmChZmDovRPr::open() { return cp::openWorkTable(qrZmChRTmp, chg::kAnnualCheckTable); }

report::Document TfrmChZmDovRPr::layout() {
    // build() adds bands to whatever the report already holds, so a second layout needs an empty
    // report or its bands would be doubled.
    qrChZmDovR = report::Report();
    build();
    m_deviations.reset();
    return qrChZmDovR.layout();
}

void TfrmChZmDovRPr::build() {
    Report& r = qrChZmDovR;
    r.page.orientation = QPageLayout::Portrait;
    r.page.margins = QMarginsF(10, 5, 3, 5);
    // The bands hold no data of their own: their callbacks capture this form and read m_row, so
    // the form must outlive the layout run.
    r.setData(qrZmChRTmp.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();
    // The eight widths add up to 197. Columns 0 to 5 carry the codes and the row's kind, columns 6
    // and 7 the amounts, hence 6 + i in the loops below.
    const kit::ColumnGrid grid(0, {20, 16, 16, 20, 16, 33, 38, 38});

    // The title: number, date and KVK are those of every row.
    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), kTitle, kTitleFont, Qt::AlignHCenter);
    t.field(QStringLiteral("certificate"), QRectF(0, 7, width, 5),
            [this] {
                return cp::certificateLine(value(QStringLiteral("NOM")).toString(),
                                           value(QStringLiteral("DAT")).toDate());
            },
            kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("kvkCaption"), QRectF(0, 13, 10, 5), QStringLiteral("КВК"), kLineFont);
    t.field(QStringLiteral("KVK"), QRectF(10, 13, 30, 5), [this] { return VarNvl(value(QStringLiteral("KVK")), 0); },
            kLineFont.withBold());
    t.text(QStringLiteral("unit"), QRectF(0, 14, width, 4), QStringLiteral("(грн.)"), kCaptionFont, Qt::AlignRight);
    const kit::CaptionGrid captions(grid, 19, {12});
    const QString headings[] = {QStringLiteral("Код розп. бюджетних коштів"),
                                QStringLiteral("ГУЗЛВ"),
                                QStringLiteral("УЗЛ"),
                                cp::codeCaption(),
                                QStringLiteral("КЕКВ/ КККБ"),
                                QStringLiteral("Довідка/зміни"),
                                QStringLiteral("загальний фонд"),
                                QStringLiteral("спеціальний фонд")};
    for (int c = 0; c < 8; ++c)
        captions.caption(t, QStringLiteral("caption%1").arg(c + 1), c, 0, headings[c], kCaptionFont);

    const kit::CaptionGrid numbers(grid, 0, {4});
    numbers.numbers(r.columnHeader, QStringLiteral("number"), 0, kCaptionFont);

    const double lh = 4.5;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString lineMask = cp::lineMask();
    const cp::LineValue line = [this](const QString& f) { return value(f); };
    Band& d = r.addDetail(QStringLiteral("detail"));
    cp::addLeadCells(grid, d, lh, line, [this] { return certificateRow(); }, kCellFont, kCellFont);
    for (int i = 0; i < 2; ++i)
        grid.field(d, kAmountColumns[i], 6 + i, 0, lh, [this, i] { return cp::blankZero(value(kAmountColumns[i])); },
                   kCellFont, right, lineMask, AllSides);
    // The row is counted once it has printed, so when the group closes its last row is already in
    // the deviation.
    d.afterPrint = [this](bool) { m_deviations.add(certificateRow(), amounts()); };

    // Deviations: whole hryvnias for the state budget, kopecks otherwise.
    const QString deviationMask = cp::stateBudget() ? cp::kWholeMask : cp::kKopeckMask;
    const Font bold = kCellFont.withBold();
    Band& f = cp::addDeviationGroup(r, grid, lh, line, bold);
    for (int i = 0; i < 2; ++i)
        grid.field(f, kAmountColumns[i], 6 + i, 0, lh, [this, i] { return QVariant::fromValue(m_deviations.group(i)); },
                   bold, right, deviationMask, AllSides);
    // Cleared only after printing: an earlier reset would print zeros, and a missing one would
    // carry this group's deviation into the next.
    f.afterPrint = [this](bool) { m_deviations.resetGroup(); };

    Band& s = cp::addDeviationSummary(r, grid, lh, bold);
    for (int i = 0; i < 2; ++i)
        grid.field(s, kAmountColumns[i], 6 + i, 1.5, lh, [this, i] { return QVariant::fromValue(m_deviations.total(i)); },
                   bold, right, deviationMask, AllSides);
    s.afterPrint = [this](bool) { m_deviations.resetTotal(); };

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

void PrintChZmDovR() {
    TfrmChZmDovRPr form;
    // Both callbacks hold the local form by reference, so they may run only until preview returns.
    cp::preview([&form] { return form.open(); }, [&form] { return form.layout(); });
}
