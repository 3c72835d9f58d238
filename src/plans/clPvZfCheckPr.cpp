/*
 * Prints the protocol that sets the annual plan against the monthly one, from the work table of
 * the plan check. open() runs a grouping statement and adds up the totals, layout() builds the
 * bands and lays them out, and the preview function at the end runs the two in that order. Cells
 * are functions, not values: the report moves m_row from row to row, and value(), annual() and
 * plan() read the row it stands on.
 */
#include "plans/clPvZfCheckPr.h"
#include "data/CodeDisplay.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "estimates/DeviationBands.h"
#include "estimates/KoshtCheckPrint.h"
#include "plans/PlanChecks.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

namespace {

using namespace report;
namespace cp = est::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10, true);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 8);
const Font kFooterFont(Family::Arial, 7);

}  // namespace

TfrmPvZfCheckPr::TfrmPvZfCheckPr(const QString& flag) : m_flag(flag) {}

QVariant TfrmPvZfCheckPr::value(const char* field) const { return qrZpvChTmp.value(m_row, QString::fromLatin1(field)); }

Currency TfrmPvZfCheckPr::annual() const { return cp::money(value("SUTVGR")); }
Currency TfrmPvZfCheckPr::plan() const { return cp::money(value("SUTVRR")); }

bool TfrmPvZfCheckPr::open() {
    const QString table = sql::Connection::tableName(plans::kCheckTable);
    // Seven columns make the group, so lines that differ only in VZL merge: two lines with VZL 1
    // and 2 and SUTVGR 100 and 50 come out as one row with VZL 2 and 150.
    if (!cp::openQuery(qrZpvChTmp,
                       QStringLiteral("SELECT BUDGET, UZL, KPOL, KPK, KFK, KEKVB, KEKVR, MAX(KVKR) AS KVKR, "
                                      "MAX(VZL) AS VZL, MIN(SKR) AS SKR, SUM(SUTVGR) AS SUTVGR, "
                                      "SUM(SUTVSGR) AS SUTVSGR, SUM(SUTVRR) AS SUTVRR FROM ") +
                           table +
                           QStringLiteral(" GROUP BY BUDGET, UZL, KPOL, KPK, KFK, KEKVB, KEKVR "
                                          "ORDER BY BUDGET, UZL, KPOL, KPK, KFK, KEKVB, KEKVR")))
        return false;
    // The totals take every line, also those the detail does not print.
    m_annual = m_plan = Currency();
    // The loop counts with m_row itself because annual() and plan() take their row from it; it is
    // put back to 0 afterwards.
    for (m_row = 0; m_row < qrZpvChTmp.rowCount(); ++m_row) {
        m_annual += annual();
        m_plan += plan();
    }
    m_row = 0;
    return true;
}

report::Document TfrmPvZfCheckPr::layout() {
    // A fresh report each time, so that build() does not add its bands to those of an earlier
    // layout.
    qrPvZfCheck = report::Report();
    build();
    return qrPvZfCheck.layout();
}

void TfrmPvZfCheckPr::build() {
    Report& r = qrPvZfCheck;
    r.setData(qrZpvChTmp.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();

    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), QStringLiteral("ПРОТОКОЛ відхилень"), kTitleFont,
           Qt::AlignHCenter);
    t.text(QStringLiteral("kind"), QRectF(0, 7, width, 5),
           QStringLiteral("річного плану використання бюджетних коштів від показників помісячного плану використання"),
           kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("fund"), QRectF(0, 12, width, 5), QStringLiteral("( загальний фонд )"), kLineFont,
           Qt::AlignHCenter);
    t.text(QStringLiteral("unit"), QRectF(0, 17, width, 4), QStringLiteral("(грн)"), kCaptionFont, Qt::AlignRight);
    t.height = 22;

    // Nine columns, 190 wide in all: six codes, the two sums and the deviation. Widths, captions
    // and the cells passed below go together by position, so a change of columns touches all
    // three.
    const kit::ColumnGrid grid(0, {14, 22, 14, 14, 20, 16, 32, 32, 26});
    const kit::CaptionGrid head(grid, 0, {12, 4});
    Band& h = r.columnHeader;
    const QString captions[] = {QStringLiteral("КЕКВ"),
                                QStringLiteral("Код розпорядника бюджетних коштів"),
                                QStringLiteral("ГУТОРВ"),
                                QStringLiteral("УТОРВ"),
                                QStringLiteral("КПКВК"),
                                QStringLiteral("Код показ-ника"),
                                QStringLiteral("Зведений план використання"),
                                QStringLiteral("Помісячний план план використання"),
                                QStringLiteral("Відхилення")};
    for (int c = 0; c < 9; ++c)
        head.caption(h, QStringLiteral("caption%1").arg(c + 1), c, 0, captions[c], kCaptionFont);
    head.numbers(h, QStringLiteral("number"), 1, kCaptionFont);

    // The programme code by the kind of budget: the programme for the state budget, the
    // functional code otherwise.
    const QString programme = settings().BudgKind == u"ДБ" ? QStringLiteral("KPK") : QStringLiteral("KFK");
    // Gives back a reader instead of a value, since the row is known only at layout time; a NULL
    // code is read as 0.
    const auto code = [this](const char* f) { return [this, f] { return VarNvl(value(f), 0); }; };
    // The totals go in as addresses of members that open() has filled, so the form has to live
    // until layout() returns. The first mask shows kopecks for МБ only, the second for every kind
    // but ДБ.
    cp::addDeviationBands(
        r, grid,
        {{{"KEKVB", code("KEKVB")},
          {"KPOL", code("KPOL")},
          {"UZL", code("UZL")},
          {"VZL", code("VZL")},
          {"programme", [this, programme] { return printedCodeOf(programme, qrZpvChTmp.value(m_row, programme)); }},
          {"KEKVR", code("KEKVR")}},
         [this] { return annual(); },
         [this] { return plan(); },
         &m_annual,
         &m_plan,
         settings().BudgKind == u"МБ" ? cp::kKopeckMask : cp::kWholeMask,
         settings().BudgKind == u"ДБ" ? cp::kWholeMask : cp::kKopeckMask,
         false},
        kCellFont);

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

void PreviewPvZfCheckPr(const QString& flag) {
    TfrmPvZfCheckPr form(flag);
    if (!form.open())
        return;
    cp::preview(form.layout());
}
