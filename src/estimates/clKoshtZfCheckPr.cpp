/*
 * Prints the protocol of differences between the annual estimate and the monthly plan for one
 * fund. open() sums the check table into one line per budget, unit and set of codes and adds up
 * the grand totals, then layout() calls build() to describe the bands and turns them into a
 * document for the preview. The value readers take no row argument: they read line m_row, which
 * the report moves through a callback. open() must therefore come before layout().
 */
#include "estimates/clKoshtZfCheckPr.h"
#include "data/CodeDisplay.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "estimates/KoshtCheckPrint.h"
#include "estimates/DeviationBands.h"
#include "estimates/KoshtChecks.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

namespace {

using namespace report;
namespace cp = est::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 8);
const Font kFooterFont(Family::Arial, 7);

}  // namespace

const QString TfrmKoshtZfCheckPr::kTitle = QStringLiteral("ПРОТОКОЛ відхилень");

TfrmKoshtZfCheckPr::TfrmKoshtZfCheckPr(const QString& flag) : m_flag(flag) {}

// The annual kind and its two monthly kinds share one heading, so it does not matter which of them
// is the smallest in the first line: 20, 22 and 23 give the same text. A kind outside the list
// gives an empty heading.
QString TfrmKoshtZfCheckPr::kindHeading(int sk) {
    switch (sk) {
    case 10: case 11: case 12: return QStringLiteral("річного кошторису від помісячного плану асигнувань");
    case 20: case 22: case 23: return QStringLiteral("річного кошторису від помісячного плану надання кредитів");
    case 21: case 24: case 25: return QStringLiteral("річного кошторису від помісячного плану повернення кредитів");
    default: return QString();
    }
}

QVariant TfrmKoshtZfCheckPr::value(const char* field) const {
    return qrZZdbchTm.value(m_row, QString::fromLatin1(field));
}

// Only the flag "S" takes the special fund column; every other flag falls to the general one, as
// does the fund line in build().
Currency TfrmKoshtZfCheckPr::annual() const { return cp::money(value(m_flag == u"S" ? "SUTVSGR" : "SUTVGR")); }
Currency TfrmKoshtZfCheckPr::plan() const { return cp::money(value("SUTVRR")); }

bool TfrmKoshtZfCheckPr::open() {
    const QString table = sql::Connection::tableName(est::kFundCheckTable);
    // KVKR, VZL and SKR are not grouping keys, so an aggregate picks one value of each per group;
    // the three amounts are summed.
    if (!cp::openQuery(qrZZdbchTm,
                       QStringLiteral("SELECT BUDGET, UZL, KPOL, KPK, KFK, KEKVR, MAX(KVKR) AS KVKR, MAX(VZL) AS VZL, "
                                      "MIN(SKR) AS SKR, SUM(SUTVGR) AS SUTVGR, SUM(SUTVSGR) AS SUTVSGR, "
                                      "SUM(SUTVRR) AS SUTVRR FROM ") +
                           table +
                           QStringLiteral(" GROUP BY BUDGET, UZL, KPOL, KPK, KFK, KEKVR "
                                          "ORDER BY BUDGET, UZL, KPOL, KPK, KFK, KEKVR")))
        return false;
    // The totals take every line, also those the detail does not print.
    m_annual = m_plan = Currency();
    // The loop runs on the member itself because annual() and plan() read the line m_row points
    // at.
    for (m_row = 0; m_row < qrZZdbchTm.rowCount(); ++m_row) {
        m_annual += annual();
        m_plan += plan();
    }
    // The loop leaves m_row one past the end; the heading in the title reads SKR from the current
    // line, so it goes back to the first.
    m_row = 0;
    return true;
}

report::Document TfrmKoshtZfCheckPr::layout() {
    // Starting from an empty report keeps a second layout() from adding the same bands twice.
    qrKoshtZfCheck = report::Report();
    build();
    return qrKoshtZfCheck.layout();
}

void TfrmKoshtZfCheckPr::build() {
    Report& r = qrKoshtZfCheck;
    // The report calls this with each line it moves to; every field callback below depends on
    // m_row being set here.
    r.setData(qrZZdbchTm.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();

    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), kTitle, kTitleFont, Qt::AlignHCenter);
    t.field(QStringLiteral("kind"), QRectF(0, 7, width, 5),
            [this] { return kindHeading(int(VarNvl(value("SKR"), 0).toLongLong())); }, kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("fund"), QRectF(0, 12, width, 5),
           m_flag == u"S" ? QStringLiteral("( спеціальний фонд )") : QStringLiteral("( загальний фонд )"), kLineFont,
           Qt::AlignHCenter);
    t.text(QStringLiteral("unit"), QRectF(0, 17, width, 4), QStringLiteral("(грн.)"), kCaptionFont, Qt::AlignRight);
    t.height = 22;

    // Nine column widths, 190 together; the captions array must keep the same count and order.
    const kit::ColumnGrid grid(0, {12, 20, 14, 14, 20, 16, 32, 32, 30});
    const kit::CaptionGrid head(grid, 0, {12, 4});
    Band& h = r.columnHeader;
    const QString captions[] = {QStringLiteral("КВК"),
                                QStringLiteral("Код розпорядника бюджетних коштів"),
                                QStringLiteral("ГУТОРВ"),
                                QStringLiteral("УТОРВ"),
                                cp::programmeCaption(),
                                QStringLiteral("КЕКВ/ КККБ"),
                                QStringLiteral("Зведений кошторис"),
                                QStringLiteral("План асигнувань"),
                                QStringLiteral("Відхилення")};
    for (int c = 0; c < 9; ++c)
        head.caption(h, QStringLiteral("caption%1").arg(c + 1), c, 0, captions[c], kCaptionFont);
    head.numbers(h, QStringLiteral("number"), 1, kCaptionFont);

    // The inner callback keeps only the pointer to the column name, so code() must be given string
    // literals, which live as long as the program. A blank code prints as 0.
    const auto code = [this](const char* f) { return [this, f] { return VarNvl(value(f), 0); }; };
    // The totals: four decimals kept; whole hryvnias for the state budget, kopecks otherwise.
    cp::addDeviationBands(
        r, grid,
        {{{"KVKR", code("KVKR")},
          {"KPOL", code("KPOL")},
          {"UZL", code("UZL")},
          {"VZL", code("VZL")},
          {"programme", [this] { return printedCodeOf(cp::programmeColumn(), qrZZdbchTm.value(m_row, cp::programmeColumn())); }},
          {"KEKVR", code("KEKVR")}},
         [this] { return annual(); },
         [this] { return plan(); },
         &m_annual,
         &m_plan,
         cp::lineMask(),
         settings().BudgKind == u"ДБ" ? cp::kWholeMask : cp::kKopeckMask,
         true},
        kCellFont);

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

// Returns without a preview when open() fails, so no layout is built over an empty result.
void PreviewKoshtZfCheckPr(const QString& flag) {
    TfrmKoshtZfCheckPr form(flag);
    if (!form.open())
        return;
    cp::preview(form.layout());
}
