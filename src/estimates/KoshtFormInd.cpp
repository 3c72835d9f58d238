/*
 * Prints the estimate, the special-fund breakdown or the monthly plan of a single unit as a flat
 * list of lines, without groups or running totals. open() loads the rows; layout() then works out
 * the approved sum and its words before it builds the bands, because the title prints both from
 * m_approved and m_words. Calling build() alone would leave those two as they were. The bands read
 * the current row and the settings through callbacks at print time.
 */
#include "estimates/KoshtFormInd.h"
#include "data/CodeDisplay.h"

#include "estimates/FormBands.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/report/FormKit.h"

using namespace est::forms;
using namespace report;

namespace {

const Font kTitleFont(Family::TimesNewRoman, 11, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kHeadFont(Family::TimesNewRoman, 7, true);
const Font kSmallFont(Family::CourierNew, 6, true);
const Font kPageFont(Family::CourierNew, 8, true);

// Tests BudgKind, a different setting from the VidB that the code column below compares with
// "ТКВМБ"; the two are not interchangeable.
bool stateBudget() { return settings().BudgKind == QStringLiteral("ДБ"); }

}  // namespace

TfrmR_ikoshtInd::TfrmR_ikoshtInd(Variant variant)
    : WorkTableForm(variant, {individualEstimateSpec, individualSpecialSpec, individualPlanSpec}) {}

QString TfrmR_ikoshtInd::messageLine() const {
    switch (m_variant) {
    case Estimate:
        return QStringLiteral("Формування звіту про розподіл показників річного кошторису ...");
    case Plan:
        return QStringLiteral("Формування звіту про розподіл показників звед. поміс. плану ...");
    case SpecialFund:
        break;
    }
    return {};
}

// One order serves all three variants: nothing here breaks on a field, so the order only decides
// how the lines are listed.
void TfrmR_ikoshtInd::open(sql::Connection& db, const QString& table) {
    loadWorkTable(qrZdbrTmp, db, table.isEmpty() ? workTable() : table, m_variant == SpecialFund,
                  QStringLiteral("zr.KPKR, zr.KFKR, zr.KEKVR"));
}

// Adds up the approved amount over the loaded rows. Rows with KEKVR 0 are left out, although the
// detail band still prints them: rows of 100 with KEKVR 0, then 60 and 40 with codes, give 100 and
// not 200. Without rows the sum is zero.
Currency TfrmR_ikoshtInd::approvedSum() const {
    // The estimate takes the general and the special fund together, so a row with 60 and 40 counts
    // as 100; the other two forms take one field each.
    const QStringList fields = m_variant == Estimate      ? QStringList{QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")}
                               : m_variant == SpecialFund ? QStringList{QStringLiteral("SUTVSGR")}
                                                          : QStringList{QStringLiteral("SUTVRR")};
    Currency s;
    for (int r = 0; r < qrZdbrTmp.rowCount(); ++r)
        if (whole(qrZdbrTmp.value(r, QStringLiteral("KEKVR"))) != 0)
            s += sumOf(qrZdbrTmp, r, fields);
    return s;
}

report::Document TfrmR_ikoshtInd::layout() {
    m_approved = approvedSum();
    // A sum beyond what can be put into words arrives as out_of_range and leaves as a FormError.
    // This happens before build(), so the bands of an earlier print are still in place after the
    // failure.
    try {
        m_words = SignedAmountInWords(m_approved);  // a negative sum prints "Мінус" and its words
    } catch (const std::out_of_range& e) {
        throw FormError(e.what());
    }
    build();
    return report.layout();
}

void TfrmR_ikoshtInd::build() {
    report = Report();
    report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    // moveTo() selects the row that the cell callbacks read; with no rows the detail band has
    // nothing to print.
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    buildTitle();
    m_spec.addHeader(report.columnHeader, kHeadFont);

    Band& d = report.addDetail(QStringLiteral("detail"));
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    m_spec.addCells(d, m_variant == Plan ? 3.5 : 4, [this](const Column& c) -> QString {
        switch (c.kind) {
        case Column::Code:
            // Under "ТКВМБ" a line is identified by KFKR, otherwise by KPKR. The same test goes
            // along as the second argument, so the field read and the way it is formatted must
            // change together.
            return programmeCodeText(
                number(settings().VidB == QStringLiteral("ТКВМБ") ? QStringLiteral("KFKR") : QStringLiteral("KPKR")),
                settings().VidB == QStringLiteral("ТКВМБ"));
        case Column::Kekv: {
            const qint64 kekv = number(QStringLiteral("KEKVR"));
            // A zero code means the line has no KEKV, and the cell stays blank instead of showing
            // 0.
            return kekv == 0 ? QString() : QString::number(kekv);
        }
        case Column::Amount:
            // The flag is fixed at false, where the consolidated forms pass subtotalRow(): no line
            // is treated as a subtotal here.
            return amountCell(sumOf(qrZdbrTmp, m_row, c.fields), false);
        case Column::Level:
            break;
        }
        return {};
    }, amountFont, amountFont);

    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
}

void TfrmR_ikoshtInd::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();

    // The budget block at the top left; a state budget leaves it empty.
    kit::Stack budget(t, 0, 2, 70);
    // The fixed word fits local budgets only; for a state budget the band's beforePrint clears it.
    // This block takes 70 from the left edge and the approval block 90 from the right, so the body
    // must be at least 160 wide to keep them apart.
    budget.captioned(QStringLiteral("budgetKind"), [] { return QVariant(QStringLiteral("місцевий")); }, kPlainFont,
                     QStringLiteral("(вид бюджету)"), kSmallFont);
    budget.gap(2);
    budget.captioned(QStringLiteral("budgetName"), [] {
        // For a state budget the name is not even requested from dm.
        return QVariant(stateBudget() ? QString() : dm->budgetText(QStringLiteral("Name")));
    }, kPlainFont, QStringLiteral("(назва бюджету)"), kSmallFont);

    // The approval block at the top right, with the approved sum in figures and in words.
    kit::Stack approval(t, width - 90, 0, 90);
    approval.text(QStringLiteral("approval.heading"), QStringLiteral("\"ЗАТВЕРДЖУЮ\""), kTitleFont, Qt::AlignHCenter);
    // The sum is a field because it is read from m_approved at print time, like the words below
    // it.
    approval.field(QStringLiteral("approval.sum"), [this] {
        return QVariant(QStringLiteral("Затверджений у сумі ") + approvedText(m_approved) + QStringLiteral(" грн."));
    }, kPlainFont);
    approval.paragraph(QStringLiteral("approval.words"), [this] { return QVariant(m_words); },
                       Font(Family::TimesNewRoman, 10, true, true));
    approval.gap(1);
    approval.captioned(QStringLiteral("approval.position"), [] { return QVariant(position125(settings().PKer)); },
                       kPlainFont, QStringLiteral("( посада )"), kSmallFont);
    approval.gap(1);
    approval.captioned(QStringLiteral("approval.person"), [] { return QVariant(settings().Ker.trimmed()); },
                       kPlainFont, QStringLiteral("(підпис, ініціали, прізвище)"), kSmallFont);
    approval.gap(1);
    approval.text(QStringLiteral("approval.seal"), QStringLiteral("М.П. \"____\" _________________20___р."), kPlainFont);

    // The title, then the heading lines.
    kit::Stack titles(t, 0, approval.y() + 3, width);
    // The titles are placed below the approval block alone, so the budget block on the left has to
    // stay the shorter of the two. The year is copied into the callbacks, since this local is gone
    // by the time they run.
    const int year = today().year();
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    if (m_variant == Estimate) {
        titles.text(QStringLiteral("title1"), QStringLiteral("Кошторис"), kTitleFont, Qt::AlignHCenter);
        titles.text(QStringLiteral("title2"), onYear, kTitleFont, Qt::AlignHCenter);
    } else if (m_variant == SpecialFund) {
        titles.text(QStringLiteral("title1"), QStringLiteral("Зведення показників спеціального фонду ") + onYear,
                    kTitleFont, Qt::AlignHCenter);
    } else {
        for (int k = 0; k < 3; ++k)
            titles.field(QStringLiteral("title%1").arg(k + 1), [this, k, year] {
                return QVariant(individualPlanTitle(number(QStringLiteral("SKR")), stateBudget(), year)[k]);
            }, kTitleFont, Qt::AlignHCenter);
    }
    titles.gap(2);

    const double lh = 4.5;
    // addUnitLines() returns the position below its lines, and the currency mark goes there.
    const double y = addUnitLines(t, titles.y(), width);
    t.text(QStringLiteral("uah"), QRectF(width - 20, y, 20, lh), QStringLiteral("(грн.)"), kPlainFont, Qt::AlignRight);

    // The title band itself always prints; a state budget only loses the texts of its budget
    // fields.
    t.beforePrint = [](BandPrint& bp) {
        if (stateBudget())
            clearBudgetFields(bp);
        return true;
    };
}

void TfrmR_ikoshtInd::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    // Each signer line returns where it ended, and the next element is placed from there, so the
    // order of these calls sets the layout.
    double y = addSignerLine(s, Signer::Head, 4, width, QStringLiteral("(ініціали, прізвище)"), kPlainFont, kSmallFont);
    y = addSignerLine(s, Signer::Accountant, y + 3, width, QStringLiteral("(ініціали, прізвище)"), kPlainFont,
                      kSmallFont);
    s.text(QStringLiteral("date"), QRectF(0, y + 3, width / 2, 5),
           QStringLiteral("   \"____\" ___________________20___р."), kPlainFont);
    // The date box is 5 high from y + 3 and ends at y + 8, which leaves a gap of 1 above the seal.
    s.text(QStringLiteral("seal"), QRectF(0, y + 9, 30, 5), QStringLiteral("М.П."), kPlainFont);
}
