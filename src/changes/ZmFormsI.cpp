/*
 * Lays out an individual register of changes as a plain list of lines, with no groups and no
 * running sums. An opener goes through runIndividual() to runOpener(), which loads the rows by
 * open() and then asks layout() for the document. The title, the column header, the detail and the
 * signatures are set up first, and their callbacks fill in the text from the current row while the
 * report prints. The special-fund opener relies on the body book that the annual one has copied
 * before.
 */
#include "changes/ZmFormsI.h"
#include "data/CodeDisplay.h"

#include "changes/ZmFormParts.h"
#include "changes/ZmReports.h"
#include "estimates/FormBands.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/sql/Connection.h"

using namespace est::forms;
using namespace chg::forms;
using namespace chg::forms::registerFonts;
using namespace report;

namespace chg {

namespace {

bool stateBudget() { return settings().BudgKind == QStringLiteral("ДБ"); }
// The rows of a local budget under its programme classification carry the programme code (with a
// functional code of 0), so only the temporary classification prints the functional code.
bool programmeCodes() { return stateBudget() || settings().VidB == QStringLiteral("ПКВМБ"); }

// Changes two captions and adds no header row, unlike the two specs below, which get the change
// caption through addChangeRow().
TableSpec estimateSpec() {
    TableSpec s = individualEstimateSpec();
    retitle(s, QStringLiteral("h.year"), kChangeCaption);
    retitle(s, QStringLiteral("h.SUM"), QStringLiteral("Усього"));
    return s;
}

TableSpec specialSpec() {
    TableSpec s = individualSpecialSpec();
    addChangeRow(s, 5);
    return s;
}

// The captions are found by name in the individual plan's table, so the names here must follow
// that spec; the change row then goes on top with a height of 5.
TableSpec planSpec() {
    TableSpec s = individualPlanSpec();
    retitle(s, QStringLiteral("h.SUTVRR"), QStringLiteral("Разом на рік"));
    retitle(s, QStringLiteral("h.months"), QStringLiteral("У  тому числі за місяцями"));
    addChangeRow(s, 5);
    return s;
}

// The heading lines of the monthly register by the row kind of its first line (the third may be
// empty).
QStringList planHeading(qint64 skr, bool state, int year) {
    // The list has three entries in every branch, because buildTitle() reads indexes 0 to 2. For
    // 11, 22 and 24 the year is the second entry and the third is empty; for other kinds the
    // exclusion note comes second and the year third.
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    const QString budgets = state ? QStringLiteral("державного бюджету") : QStringLiteral("місцевих бюджетів");
    switch (skr) {
    case 11:
        return {QStringLiteral("плану асигнувань загального фонду ") + budgets, onYear, QString()};
    case 22:
        return {QStringLiteral("плану надання кредитів із загального фонду ") + budgets, onYear, QString()};
    case 24:
        return {QStringLiteral("плану повернення кредитів із загального фонду ") + budgets, onYear, QString()};
    default:
        return {QStringLiteral("плану спеціального фонду ") + budgets,
                QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"), onYear};
    }
}

// The band form of an individual register of changes: the annual register (Estimate), its
// special-fund breakdown (SpecialFund) and the monthly register (Plan).
class TfrmR_ikoshtZmInd : public WorkTableForm {
public:
    // One spec builder per variant, in the order Estimate, SpecialFund, Plan.
    explicit TfrmR_ikoshtZmInd(Variant v) : WorkTableForm(v, {estimateSpec, specialSpec, planSpec}) {}

    QString messageLine() const { return registerMessageLine(m_variant); }

    // The special fund takes only lines with a special-fund change; in SQL a NULL amount fails the
    // comparison too and is left out. The clause starts with a blank because it is appended to the
    // query as it stands. Body and unit are absent from the sort keys, since this form has no
    // groups.
    void open(sql::Connection& db) {
        loadRegisterTable(qrZdbrTmp, db, m_variant == Plan,
                          m_variant == SpecialFund ? QStringLiteral(" WHERE zr.SUTVSGR <> 0") : QString(),
                          QStringLiteral("zr.KPKR, zr.KFKR, zr.KEKVR"));
    }

    // Replaces the report, so that a repeated call does not add to the bands of the last one, and
    // sets the orientation before buildTitle() reads the page width.
    report::Document layout() {
        report = Report();
        report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
        report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
        buildTitle();
        m_spec.addHeader(report.columnHeader, kHeadFont);
        Band& d = report.addDetail(QStringLiteral("detail"));
        const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
        m_spec.addCells(d, m_variant == Plan ? 3.5 : 4, [this](const Column& c) { return cellText(c); }, amountFont,
                        amountFont);
        Band& s = report.addSummary(QStringLiteral("summary"));
        addUnitSignatures(s, report.page.bodyWidth(), 0, QStringLiteral("(ініціали, прізвище)"), kPlainFont, kSmallFont);
        kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
        return report.layout();
    }

private:
    // Gives the text of one table cell by the kind of its column, from the row that setData() made
    // current.
    QString cellText(const Column& c) const {
        switch (c.kind) {
        case Column::Code:
            // The same test chooses the field and the flag. They have to change together,
            // otherwise a functional code would be written as a programme code or the reverse.
            return programmeCodeText(number(programmeCodes() ? QStringLiteral("KPKR") : QStringLiteral("KFKR")),
                                     !programmeCodes());
        case Column::Kekv: {
            // A code of 0 leaves the cell blank instead of printing "0".
            const qint64 kekv = number(QStringLiteral("KEKVR"));
            return kekv == 0 ? QString() : QString::number(kekv);
        }
        case Column::Amount:
            return amountCell(sumOf(qrZdbrTmp, m_row, c.fields), false);
        case Column::Level:
            break;
        }
        return {};
    }

    void buildTitle();
};

// Places two blocks side by side, the budget at the left, 70 wide, and the approval at the right,
// 85 wide, and then the headings over the full width below both.
void TfrmR_ikoshtZmInd::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    const double blockWidth = 85;

    // The budget at the top left; the state budget leaves it blank, its rules off.
    kit::Stack budget(t, 0, 2, 70);
    // The kind is a fixed word, because the state budget has these fields cleared before the band
    // prints.
    budget.captioned(QStringLiteral("budgetKind"), [] { return QVariant(QStringLiteral("місцевий")); }, kPlainFont,
                     QStringLiteral("(вид бюджету)"), kSmallFont);
    budget.gap(2);
    budget.captioned(QStringLiteral("budgetName"), [] { return QVariant(dm->budgetText(QStringLiteral("Name")).trimmed()); },
                     kPlainFont, QStringLiteral("(назва бюджету)"), kSmallFont);

    const double approvalBottom =
        addRegisterApproval(t, width, blockWidth, QStringLiteral("М.П. \"____\" _________________20___р."));

    // Either block may be the taller one, so the headings start below the lower edge: with the
    // approval ending at 28 and the budget at 20 they begin at 30.
    kit::Stack titles(t, 0, std::max(approvalBottom, budget.y()) + 2, width);
    addRegisterNumber(titles, [this] { return number(QStringLiteral("NR")); });
    // The year is read once and copied into the callbacks, so the heading lines of one document
    // agree.
    const int year = today().year();
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    if (m_variant == Estimate) {
        titles.text(QStringLiteral("title1"), QStringLiteral("кошторису ") + onYear, kTitleFont, Qt::AlignHCenter);
    } else if (m_variant == SpecialFund) {
        titles.text(QStringLiteral("title1"), QStringLiteral("зведення показників спеціального фонду ") + onYear,
                    kTitleFont, Qt::AlignHCenter);
    } else {
        for (int k = 0; k < 3; ++k)
            titles.field(QStringLiteral("title%1").arg(k + 1), [this, k, year] {
                return QVariant(planHeading(number(QStringLiteral("SKR")), stateBudget(), year)[k]);
            }, kTitleFont, Qt::AlignHCenter);
    }
    titles.field(QStringLiteral("certificate"), [this] {
        return QVariant(QStringLiteral("довідка № ") + value(QStringLiteral("NOM")).toString().trimmed() +
                        QStringLiteral(" від ") + dateText(value(QStringLiteral("DAT")).toDate()));
    }, kPlainFont, Qt::AlignHCenter);
    titles.gap(2);

    const double lh = 4.5;
    // addUnitLines() returns the position under its last line, and the currency mark goes there.
    const double y = addUnitLines(t, titles.y(), width);
    t.text(QStringLiteral("uah"), QRectF(width - 20, y, 20, lh),
           m_variant == SpecialFund ? QStringLiteral("(грн)") : QStringLiteral("(грн.)"), kPlainFont, Qt::AlignRight);

    // The budget kind is tested at print time. The fields are emptied but their room stays, as the
    // stacks were laid out before; returning true keeps the title itself.
    t.beforePrint = [](BandPrint& bp) {
        if (stateBudget())
            clearBudgetFields(bp);
        return true;
    };
}

// The form is a local object, yet the band callbacks point to it; it outlives them because
// runOpener() returns only after the modal preview.
void runIndividual(WorkTableForm::Variant v, const OpenerSteps& steps) {
    TfrmR_ikoshtZmInd form(v);
    runOpener(form, steps);
}

}  // namespace

void PrintR_ikoshtZm() { runIndividual(WorkTableForm::Estimate, {true, false, kFormNoData}); }
void PrintR_ikoshtZmZsf() { runIndividual(WorkTableForm::SpecialFund, {false, true, QString()}); }
void PrintR_iPlanZm() { runIndividual(WorkTableForm::Plan, {true, true, kFormNoData}); }

}  // namespace chg
