/*
 * Prints the differences between estimate and schedule, one line per group of budget, programme
 * codes, economic code and row kind. open() loads the summed groups into a memory table; layout()
 * then rebuilds the report and lets it walk them, moving m_row, through which amount() and the
 * field callbacks read. amountColumns() ties the two together: its order fixes both the sums in
 * the statement and the columns on paper.
 */
#include "estimates/clRvdbCheckPr.h"
#include "data/CodeDisplay.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "estimates/KoshtCheckPrint.h"
#include "estimates/KoshtChecks.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

namespace {

using namespace report;
namespace cp = est::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 7);
const Font kFooterFont(Family::Arial, 7);

}  // namespace

// layout() carries this orientation over to each new report, so setting it once is enough.
TfrmRvdbCheckPr::TfrmRvdbCheckPr() { qrRvdbCheck.page.orientation = QPageLayout::Landscape; }

// The order is part of the layout: entry i lands in grid column i + 3, under the caption of that
// column. Entry 0 is the general fund, entry 3 is SUTV1R for January and entry 14 is SUTV12R for
// December.
const QStringList& TfrmRvdbCheckPr::amountColumns() {
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR"), QStringLiteral("SUTVR")};
        for (int m = 1; m <= 12; ++m)
            c << QStringLiteral("SUTV%1R").arg(m);
        return c;
    }();
    return columns;
}

Currency TfrmRvdbCheckPr::amount(int i) const { return cp::money(qrZdbATmp.value(m_row, amountColumns()[i])); }

// KVKR is not part of the grouping key, so MAX picks one value per group for the title. Lines of
// one group are netted before anything is printed: 50 and -50 in the same column give 0.
bool TfrmRvdbCheckPr::open() {
    QStringList sums;
    for (const QString& c : amountColumns())
        sums << QStringLiteral("SUM(%1) AS %1").arg(c);
    // By row kind first; within a kind in the order of the key, so the print does not depend on
    // the order the engine happens to group in.
    return cp::openQuery(qrZdbATmp, QStringLiteral("SELECT BUDGET, KPK, KFK, KEKV, SK, MAX(KVKR) AS KVKR, ") +
                                        sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                        sql::Connection::tableName(est::kScheduleCheckTable) +
                                        QStringLiteral(" GROUP BY BUDGET, KPK, KFK, KEKV, SK "
                                                       "ORDER BY SK, BUDGET, KPK, KFK, KEKV"));
}

report::Document TfrmRvdbCheckPr::layout() {
    // Assigning a new Report clears the old bands but resets the page as well. The orientation
    // must be put back before build(), which takes its column widths from the page.
    const QPageLayout::Orientation orientation = qrRvdbCheck.page.orientation;
    qrRvdbCheck = report::Report();
    qrRvdbCheck.page.orientation = orientation;
    build();
    return qrRvdbCheck.layout();
}

void TfrmRvdbCheckPr::build() {
    Report& r = qrRvdbCheck;
    r.setData(qrZdbATmp.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();

    Band& t = r.title;
    t.text(QStringLiteral("budgetCaption"), QRectF(0, 0, 16, 5), QStringLiteral("Бюджет"), kLineFont);
    t.field(QStringLiteral("budget"), QRectF(16, 0, 30, 5), [this] { return qrZdbATmp.value(m_row, QStringLiteral("BUDGET")); },
            kLineFont.withBold());
    t.field(QStringLiteral("kvk"), QRectF(46, 0, 15, 5), [this] { return VarNvl(qrZdbATmp.value(m_row, QStringLiteral("KVKR")), 0); },
            kLineFont.withBold());
    t.field(QStringLiteral("name"), QRectF(0, 6, width, 5), [] { return settings().NameR; }, kLineFont,
            Qt::AlignHCenter);
    t.text(QStringLiteral("title"), QRectF(0, 12, width, 6), QStringLiteral("Протокол відхилень кошторису від розпису"),
           kTitleFont, Qt::AlignHCenter);
    t.text(QStringLiteral("subtitle"), QRectF(0, 18, width, 5),
           QStringLiteral("( Сума відхилень (не введено \"-\", введено зайве \"+\") )"), kLineFont, Qt::AlignHCenter);
    t.text(QStringLiteral("unit"), QRectF(0, 23, width, 4), QStringLiteral("(грн.)"), kCaptionFont, Qt::AlignRight);
    t.height = 28;

    // "розпису" whole in the row kind's caption.
    QList<double> widths{16, 12, 12, 18, 18, 18};
    // The six fixed columns take 16 + 12 + 12 + 3 * 18 = 94, and the months share the rest
    // equally: a body 274 wide would give 15 each. A change to a fixed width has to change the 94
    // too.
    const double month = (width - 94) / 12;
    for (int m = 0; m < 12; ++m)
        widths << month;
    const kit::ColumnGrid grid(0, widths);
    const kit::CaptionGrid head(grid, 0, {10, 4});
    Band& h = r.columnHeader;
    // One caption per grid column, eighteen in all: three codes, three yearly sums, twelve months.
    // The loop below uses the caption's index as the column number.
    const QStringList captions{cp::programmeCaption(),
                               QStringLiteral("КЕКВ/ КККБ"),
                               QStringLiteral("Вид розпису"),
                               QStringLiteral("Загальний фонд"),
                               QStringLiteral("Спеціальний фонд"),
                               QStringLiteral("Усього на  рік (помісячн.)"),
                               QStringLiteral("січень"),
                               QStringLiteral("лютий"),
                               QStringLiteral("березень"),
                               QStringLiteral("квітень"),
                               QStringLiteral("травень"),
                               QStringLiteral("червень"),
                               QStringLiteral("липень"),
                               QStringLiteral("серпень"),
                               QStringLiteral("вересень"),
                               QStringLiteral("жовтень"),
                               QStringLiteral("листопад"),
                               QStringLiteral("грудень")};
    for (int c = 0; c < captions.size(); ++c)
        head.caption(h, QStringLiteral("caption%1").arg(c + 1), c, 0, captions[c], kCaptionFont);
    head.numbers(h, QStringLiteral("number"), 1, kCaptionFont);

    const double lh = 4.5;
    Band& d = r.addDetail(QStringLiteral("detail"));
    // The inner function holds its own copy of the column name, because the parameter is gone by
    // the time the cell is filled.
    const auto code = [this](const QString& f) { return [this, f] { return VarNvl(qrZdbATmp.value(m_row, f), 0); }; };
    // The column is chosen by programmeColumn(), and the same name selects how the code is
    // written. It has to be a column that the statement in open() selects.
    grid.field(d, QStringLiteral("programme"), 0, 0, lh,
               [this] { return printedCodeOf(cp::programmeColumn(), qrZdbATmp.value(m_row, cp::programmeColumn())); },
               kCellFont, Qt::AlignCenter, {},
               AllSides)
        .padding = kit::kCellPadding;
    grid.field(d, QStringLiteral("KEKV"), 1, 0, lh, code(QStringLiteral("KEKV")), kCellFont, Qt::AlignCenter, {},
               AllSides)
        .padding = kit::kCellPadding;
    grid.field(d, QStringLiteral("SK"), 2, 0, lh, code(QStringLiteral("SK")), kCellFont, Qt::AlignCenter, {}, AllSides)
        .padding = kit::kCellPadding;
    const QString mask = cp::lineMask();
    for (int i = 0; i < 15; ++i)
        grid.field(d, amountColumns()[i], i + 3, 0, lh, [this, i] { return QVariant::fromValue(amount(i)); },
                   kCellFont, Qt::AlignRight | Qt::AlignVCenter, mask, AllSides)
            .padding = kit::kCellPadding;
    // Returning false leaves the line out. The amounts are tested one by one rather than added,
    // because they can cancel: 100 in January and -100 in February net to 0, yet the line must be
    // printed. Lines dropped here still count as rows, so a table of zeros passes open() and gives
    // a protocol without detail lines.
    d.beforePrint = [this](BandPrint&) {
        for (int i = 0; i < 15; ++i)
            if (amount(i) != Currency())
                return true;
        return false;
    };

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

void PreviewRvdbCheckPr() {
    TfrmRvdbCheckPr form;
    if (!form.open())
        return;
    cp::preview(form.layout());
}
