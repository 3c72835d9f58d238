/*
 * Prints schedule against estimate from one grouped statement on the work table. open() reads the
 * groups and adds up the totals per code; layout() then rebuilds the report, whose cells fetch
 * their figures through callbacks. They share m_row: the report moves it from group to group, and
 * schedule() and estimate() read the row it points to. open() has to succeed before layout(),
 * since the summary indexes totals that are empty until then.
 */
#include "estimates/clRvSfCheckPr.h"
#include "data/CodeDisplay.h"

#include "data/Helpers.h"
#include "estimates/KoshtCheckPrint.h"
#include "estimates/KoshtChecks.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

#include <QStringList>

namespace {

using namespace report;
namespace cp = est::checkprint;

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kLineFont(Family::TimesNewRoman, 10);
const Font kCaptionFont(Family::Arial, 7);
const Font kCellFont(Family::Arial, 8);
const Font kFooterFont(Family::Arial, 7);

// The amount columns of the six printed codes.
const char* const kStems[] = {"S101", "S102", "S103", "S104", "S201", "S202"};

}  // namespace

TfrmRvSfCheckPr::TfrmRvSfCheckPr() = default;

// The heading prints entry i over the amounts of kStems[i], so the first six entries of
// specialReceiptCodes() must follow the order of the stems. build() indexes 0 to 5, so six are
// needed.
const QVector<int>& TfrmRvSfCheckPr::printedCodes() {
    static const QVector<int> codes = est::specialReceiptCodes().mid(0, 6);
    return codes;
}

// Reads the group at m_row and joins stem and suffix into the column name: i = 4 gives S201RR here
// and S201R in estimate().
Currency TfrmRvSfCheckPr::schedule(int i) const {
    return cp::money(qrZZrvsfTm.value(m_row, QString::fromLatin1(kStems[i]) + QStringLiteral("RR")));
}

Currency TfrmRvSfCheckPr::estimate(int i) const {
    return cp::money(qrZZrvsfTm.value(m_row, QString::fromLatin1(kStems[i]) + QStringLiteral("R")));
}

bool TfrmRvSfCheckPr::open() {
    QStringList sums;
    // Each sum keeps the name of the column it adds up, because schedule() and estimate() look it
    // up by that name.
    for (const char* sfx : {"R", "RR"})
        for (const char* stem : kStems) {
            const QString name = QString::fromLatin1(stem) + QString::fromLatin1(sfx);
            sums << QStringLiteral("SUM(%1) AS %1").arg(name);
        }
    if (!cp::openQuery(qrZZrvsfTm, QStringLiteral("SELECT KVK, KPK, ") + sums.join(QStringLiteral(", ")) +
                                       QStringLiteral(" FROM ") + sql::Connection::tableName(est::kSpecialCheckTable) +
                                       QStringLiteral(" GROUP BY KVK, KPK ORDER BY KVK, KPK")))
        return false;
    // The totals start from zero here and not in layout(), so opening again does not double them
    // and a repeated layout() leaves them alone.
    m_schedule = m_estimate = QVector<Currency>(6);
    for (m_row = 0; m_row < qrZZrvsfTm.rowCount(); ++m_row)
        for (int i = 0; i < 6; ++i) {
            m_schedule[i] += schedule(i);
            m_estimate[i] += estimate(i);
        }
    // The loop above counts with the member itself, since schedule() and estimate() take their row
    // from it. That leaves it one past the last group, and the title's KVK field reads through it.
    m_row = 0;
    return true;
}

report::Document TfrmRvSfCheckPr::layout() {
    // A fresh Report drops the bands of an earlier call; otherwise build() would add the detail
    // and summary bands again.
    qrRvSfCheck = report::Report();
    build();
    return qrRvSfCheck.layout();
}

void TfrmRvSfCheckPr::build() {
    Report& r = qrRvSfCheck;
    r.setData(qrZZrvsfTm.rowCount(), [this](int row) { m_row = row; });
    const double width = r.page.bodyWidth();

    Band& t = r.title;
    t.text(QStringLiteral("title"), QRectF(0, 0, width, 6), QStringLiteral("Протокол відхилення"), kTitleFont,
           Qt::AlignHCenter);
    t.text(QStringLiteral("subject"), QRectF(0, 7, width, 5),
           QStringLiteral("кошторису спеціального фонду від розпису витрат головного розпорядника коштів"), kLineFont,
           Qt::AlignHCenter);
    t.text(QStringLiteral("kvkCaption"), QRectF(80, 13, 12, 5), QStringLiteral("КВК"), kLineFont);
    t.field(QStringLiteral("kvk"), QRectF(92, 13, 20, 5), [this] { return VarNvl(qrZZrvsfTm.value(m_row, QStringLiteral("KVK")), 0); },
            kLineFont.withBold());
    t.text(QStringLiteral("unit"), QRectF(0, 18, width, 4), QStringLiteral("(грн.)"), kCaptionFont, Qt::AlignRight);
    t.height = 23;

    // The programme code, the row's caption, then the six codes.
    const kit::ColumnGrid grid(0, {22, 28, 23, 23, 23, 23, 23, 23});
    // Three heading rows: two for captions and codes, one for column numbers. The programme
    // caption spans two columns, so number 1 covers both and the codes take 2 to 7.
    const kit::CaptionGrid head(grid, 0, {6, 6, 4});
    Band& h = r.columnHeader;
    head.caption(h, QStringLiteral("programme"), 0, 0, QStringLiteral("Код програми"), kCaptionFont, 2, 2);
    head.caption(h, QStringLiteral("codes"), 2, 0, QStringLiteral("К о д и  н а д х о д ж е н ь"), kCaptionFont, 6);
    for (int i = 0; i < 6; ++i)
        head.caption(h, QStringLiteral("code%1").arg(i + 1), i + 2, 1, QString::number(printedCodes()[i]), kCaptionFont);
    head.caption(h, QStringLiteral("number1"), 0, 2, QStringLiteral("1"), kCaptionFont, 2);
    for (int i = 0; i < 6; ++i)
        head.caption(h, QStringLiteral("number%1").arg(i + 2), i + 2, 2, QString::number(i + 2), kCaptionFont);

    const double lh = 4.5;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The twelve amounts of the schedule and estimate rows follow the budget; the deviation keeps
    // whole hryvnias.
    const QString mask = cp::lineMask();
    // The deviation is schedule minus estimate: 1000 against 800 gives 200, and a minus sign means
    // the estimate is larger.
    const struct {
        const char* band;
        const char* caption;
        bool withCode;
        QString mask;
        std::function<Currency(int)> amount;
    } rows[] = {
        {"schedule", "Розпис витрат", true, mask, [this](int i) { return schedule(i); }},
        {"estimate", "Кошторис", false, mask, [this](int i) { return estimate(i); }},
        {"deviation", "Відхилення", false, cp::kWholeMask, [this](int i) { return schedule(i) - estimate(i); }},
    };
    for (const auto& row : rows) {
        Band& d = r.addDetail(QString::fromLatin1(row.band));
        // The three rows of a programme stay on one page.
        d.keepWithNext = row.band != QLatin1String("deviation");
        // The code is printed in the first of the three rows only. That cell has no bottom edge,
        // the middle one has just its sides and the last closes the box, so they read as one tall
        // cell.
        if (row.withCode)
            grid.field(d, QStringLiteral("KPK"), 0, 0, lh,
                       [this] { return printedCodeOf(QStringLiteral("KPK"), qrZZrvsfTm.value(m_row, QStringLiteral("KPK"))); }, kCellFont,
                       Qt::AlignCenter, {}, LeftSide | TopSide | RightSide)
                .padding = kit::kCellPadding;
        else
            grid.text(d, QStringLiteral("KPK"), 0, 0, lh, QString(), kCellFont, left,
                      row.band == QLatin1String("deviation") ? (LeftSide | RightSide | BottomSide)
                                                              : (LeftSide | RightSide));
        grid.text(d, QStringLiteral("caption"), 1, 0, lh, QString::fromUtf8(row.caption), kCellFont, left, AllSides)
            .padding = kit::kCellPadding;
        // The cell keeps its own copy of the amount function, since rows is local to build() and
        // the report is laid out after build() returns.
        for (int i = 0; i < 6; ++i)
            grid.field(d, QStringLiteral("amount%1").arg(i + 1), i + 2, 0, lh,
                       [amount = row.amount, i] { return QVariant::fromValue(amount(i)); }, kCellFont, right, row.mask,
                       AllSides)
                .padding = kit::kCellPadding;
    }

    const Font bold = kCellFont.withBold();
    Band& s = r.addSummary(QStringLiteral("summary"));
    grid.text(s, QStringLiteral("caption"), 0, 0, lh, QStringLiteral("Всього відхилення"), bold, left, AllSides, 2)
        .padding = kit::kCellPadding;
    // These figures come from the totals of open(), not from m_row: deviations of 200 and -50 in
    // two groups give 150 here.
    for (int i = 0; i < 6; ++i)
        grid.field(s, QStringLiteral("amount%1").arg(i + 1), i + 2, 0, lh,
                   [this, i] { return QVariant::fromValue(m_schedule[i] - m_estimate[i]); }, bold, right,
                   cp::kWholeMask, AllSides)
            .padding = kit::kCellPadding;

    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kFooterFont);
}

void PreviewRvSfCheckPr() {
    TfrmRvSfCheckPr form;
    if (!form.open())
        return;
    cp::preview(form.layout());
}
