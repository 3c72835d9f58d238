/*
 * Builds and previews the consolidated registers of changes. An opener makes a form for its
 * variant and hands it to runOpener(), which fills qrZdbrTmp through open() and then calls
 * layout(). build() sets up the bands first; their callbacks run later, while the report walks the
 * rows, and read the line that moveTo() has made current. The detail band adds the lines it prints
 * to m_unit and m_body, and the group footers print those sums, so the rows must arrive sorted by
 * the group keys.
 */
#include "changes/ZmForms.h"

#include "changes/ZmFormParts.h"
#include "changes/ZmFormsCons.h"
#include "changes/ZmReports.h"
#include "estimates/FormBands.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

using namespace est::forms;
using namespace chg::forms;
using namespace chg::forms::registerFonts;
using namespace report;

namespace chg {

namespace {

// The shortened caption goes to the special-fund and monthly tables; generalSpec() spells the
// words out in full.
const QString kCodeShort = QStringLiteral("Код програм. класифікації видатків та кредитування (КПКВК)");

// Under this budget kind a KFKR of 0 marks a total line: linePrints() keeps it out of the detail,
// and the kvk header shows its amounts when it opens the register.
bool tkvmb() { return settings().VidB == QStringLiteral("ТКВМБ"); }
bool stateBudget() { return settings().VidB == QStringLiteral("ДБ"); }

// Reworks the captions of the consolidated estimate instead of adding a header row. The former
// year caption becomes the change caption over three columns, and the total caption moves down to
// row 1 with a height of one row, so that it stands under the change caption and no longer beside
// it. captionNamed() may return null, hence the two tests.
TableSpec generalSpec() {
    TableSpec s = consolidatedEstimateSpec();
    retitle(s, QStringLiteral("h.code"), QStringLiteral("Код програмної класифікації видатків та кредитування (КПКВК)"));
    if (HeaderCaption* c = captionNamed(s, QStringLiteral("h.year"))) {
        c->text = kChangeCaption;
        c->colSpan = 3;
    }
    if (HeaderCaption* c = captionNamed(s, QStringLiteral("h.SUM"))) {
        c->text = QStringLiteral("Усього");
        c->row = 1;
        c->rowSpan = 1;
    }
    return s;
}

// Starts from the consolidated special-fund table and changes captions by their names, which
// therefore have to match those of the base spec. The change row comes on top as an extra header
// row of height 5.
TableSpec specialSpec() {
    TableSpec s = consolidatedSpecialSpec();
    retitle(s, QStringLiteral("h.code"), kCodeShort);
    retitle(s, QStringLiteral("h.own"), QStringLiteral("інші джерела власних надходжень бюджетних установ"));
    addChangeRow(s, 5);
    return s;
}

// The monthly table keeps the columns of the consolidated plan; what differs is the wording of
// three captions and the added change row of height 5.
TableSpec planSpec() {
    TableSpec s = consolidatedPlanSpec();
    retitle(s, QStringLiteral("h.code"), kCodeShort);
    retitle(s, QStringLiteral("h.SUTVRR"), QStringLiteral("Разом на рік"));
    retitle(s, QStringLiteral("h.months"), QStringLiteral("У  тому числі за місяцями"));
    addChangeRow(s, 5);
    return s;
}

// The lines of the monthly register's subtitle by the row kind of its first line.
QStringList planSubtitle(qint64 skr, bool state, int year) {
    // Each branch below returns exactly three strings, because buildTitle() indexes the list with
    // 0, 1 and 2. A kind with only two lines pads the third with an empty string: 22 in 2026 gives
    // the credit line, "на 2026 рік" and an empty one.
    const QString onYear = QStringLiteral("на ") + QString::number(year) + QStringLiteral(" рік");
    const QString lead = QStringLiteral("розподілу показників зведених планів ");
    const QString budgets = state ? QStringLiteral("державного бюджету") : QStringLiteral("місцевих бюджетів");
    switch (skr) {
    case 11:
        return {lead + QStringLiteral("асигнувань загального фонду ") + budgets,
                state ? QStringLiteral("(за винятком надання кредитів з державного бюджету)")
                      : QStringLiteral("(за винятком надання кредитів з місцевих бюджетів)"),
                onYear};
    case 22:
        return {lead + QStringLiteral("надання кредитів із загального фонду ") + budgets, onYear, QString()};
    case 24:
        return {lead + QStringLiteral("повернення кредитів із загального фонду ") + budgets, onYear, QString()};
    // Any row kind other than 11, 22 and 24 is titled as the special fund.
    default:
        return {state ? lead + QStringLiteral("спеціального фонду державного бюджету")
                      : lead + QStringLiteral("асигнувань спеціального фонду місцевих бюджетів"),
                QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"), onYear};
    }
}

// The footers' code column.
constexpr double kCodeWidth = 14;

}  // namespace

// The spec builders stand in the order Estimate, SpecialFund, Plan; the base form takes the table
// of the variant from this list, so the order matters.
TfrmR_koshtZmCons::TfrmR_koshtZmCons(Variant variant)
    : WorkTableForm(variant, {generalSpec, specialSpec, planSpec}) {}

// Both orders begin with the body and the unit, since the groups break where these keys change:
// with another leading key one body would fall apart into several groups, each with a partial
// total. Within a unit the special fund puts KEKVR before the programme codes, the other two
// variants after them.
QString TfrmR_koshtZmCons::orderBy() const {
    return m_variant == SpecialFund ? QStringLiteral("zr.UZLR, zr.VZLR, zr.KPOLR, zr.KEKVR, zr.KPKR, zr.KFKR")
                                    : QStringLiteral("zr.UZLR, zr.VZLR, zr.KPOLR, zr.KPKR, zr.KFKR, zr.KEKVR");
}

QString TfrmR_koshtZmCons::messageLine() const { return registerMessageLine(m_variant); }

// The empty clause loads every line of the work table, total lines included. Which of them reach
// the detail band is settled later, in linePrints().
void TfrmR_koshtZmCons::open(sql::Connection& db) {
    // NULL sorts first, so the subtotals open the register.
    loadRegisterTable(qrZdbrTmp, db, m_variant == Plan, QString(), orderBy());
}

// Decides whether a line goes into the detail band and, through buildDetail(), into the sums as
// well. Under "ТКВМБ" the functional code decides for all three variants, because that test
// returns first. For other budgets the special fund prints all its lines, while the general and
// monthly registers drop those with a KVKR of 0.
bool TfrmR_koshtZmCons::linePrints() const {
    if (tkvmb())
        return number(QStringLiteral("KFKR")) != 0;
    return m_variant == SpecialFund || number(QStringLiteral("KVKR")) != 0;
}

report::Document TfrmR_koshtZmCons::layout() {
    build();
    return report.layout();
}

// Starts from nothing on each call: the sums get one zero per amount column and the report is
// replaced, so a second layout() neither adds to old totals nor repeats bands. The orientation has
// to be set before the build methods run, because they take their widths from report.page.
void TfrmR_koshtZmCons::build() {
    const int amounts = int(m_spec.amountColumns().size());
    m_unit = QVector<Currency>(amounts);
    m_body = QVector<Currency>(amounts);
    report = Report();
    report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    // The callback moves the form to the row being printed; value(), number() and m_row in the
    // band callbacks refer to that row.
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    buildTitle();
    m_spec.addHeader(report.columnHeader, kHeadFont);
    buildGroups();
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
}

void TfrmR_koshtZmCons::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    // The approval block takes this width at the right. The budget name at the left gets the rest
    // less 5, so that the two do not touch.
    const double blockWidth = 85;

    // The budget, except in the state budget, where the block stays blank.
    if (!stateBudget()) {
        kit::CaptionedField f;
        f.font = kNameFont;
        f.captionFont = kSmallFont;
        f.name = QStringLiteral("budget");
        f.rect = QRectF(0, 4, 40, 4.5);
        f.caption = QStringLiteral("(код бюджету)");
        kit::addCaptionedField(t, f, [this] { return QVariant(value(QStringLiteral("BUDGETR")).toString().trimmed()); });
        f.name = QStringLiteral("budgetName");
        f.rect = QRectF(0, 14, width - blockWidth - 5, 4.5);
        f.caption = QStringLiteral("(назва бюджету)");
        kit::addCaptionedField(t, f, [] { return QVariant(dm->budgetText(QStringLiteral("Name")).trimmed()); });
    }

    const double approvalBottom =
        addRegisterApproval(t, width, blockWidth, QStringLiteral("М.П. \"____\" _________________20__ року"));

    // The stack keeps its own vertical position, starting 2 below the approval block. What follows
    // in the title is placed from titles.y().
    kit::Stack titles(t, 0, approvalBottom + 2, width);
    addRegisterNumber(titles, [this] { return number(QStringLiteral("NR")); });
    const QString onYear = QStringLiteral("на ") + QString::number(today().year()) + QStringLiteral(" рік");
    if (m_variant == Estimate) {
        titles.text(QStringLiteral("title1"), QStringLiteral("розподілу показників зведених кошторисів ") + onYear,
                    kTitleFont, Qt::AlignHCenter);
    } else if (m_variant == SpecialFund) {
        titles.text(QStringLiteral("title1"), QStringLiteral("зведення показників спеціального фонду ") + onYear,
                    kTitleFont, Qt::AlignHCenter);
    } else {
        // The lines are fields, not fixed texts, since the wording depends on SKR of the current
        // row, which is known only during printing. The lambda copies k because it runs after this
        // loop has ended.
        for (int k = 0; k < 3; ++k)
            titles.field(QStringLiteral("title%1").arg(k + 1), [this, k] {
                return QVariant(planSubtitle(number(QStringLiteral("SKR")), stateBudget(), today().year())[k]);
            }, kTitleFont, Qt::AlignHCenter);
    }
    // The general and monthly registers name the Ministry's certificate for the state budget only;
    // the special-fund register names it for every kind of budget.
    titles.field(QStringLiteral("certificate"), [this] {
        if (m_variant != SpecialFund && !stateBudget())
            return QVariant(QString());
        return QVariant(QStringLiteral("( згідно з довідкою № ") + value(QStringLiteral("NOM")).toString().trimmed() +
                        QStringLiteral(" від ") + dateText(value(QStringLiteral("DAT")).toDate()) + u')');
    }, kPlainFont, Qt::AlignHCenter);
    titles.gap(2);

    const double y = titles.y();
    // The probe is measured and not added to the band. Its height puts the currency mark 1 below
    // the space of the unit's name field, which starts at y + 6.
    kit::CaptionedField probe;
    probe.rect = QRectF(0, 0, 1, 4.5);
    probe.font = kNameFont;
    const double lh = kit::captionedFieldHeight(probe);
    t.text(QStringLiteral("kvkCaption"), QRectF(0, y, 110, 4.5),
           QStringLiteral("Код відомчої класифікації видатків та кредитування бюджету (КВК)"),
           Font(Family::TimesNewRoman, 9, true));
    t.field(QStringLiteral("kvk"), QRectF(112, y, 16, 4.5), [this] { return QVariant(number(QStringLiteral("KVKR"))); },
            kNameFont, Qt::AlignHCenter | Qt::AlignBottom);
    t.hline(QStringLiteral("kvk.rule"), 112, y + 4.5, 16);
    kit::CaptionedField name;
    name.name = QStringLiteral("kvkName");
    name.rect = QRectF(0, y + 6, width - 22, 4.5);
    name.font = kNameFont;
    name.captionFont = kSmallFont;
    name.caption = QStringLiteral("(найменування розпорядника бюджетних коштів)");
    name.thresholds = m_variant == Estimate ? QList<int>{85, 170} : QList<int>{130};
    kit::addCaptionedField(t, name, [this] {
        return QVariant(mainUnitName(value(QStringLiteral("KVKR")), stateBudget(), !stateBudget()));
    });
    t.text(QStringLiteral("uah"), QRectF(width - 20, y + 6 + lh + 1, 20, 4.5), QStringLiteral("(грн)"), kPlainFont,
           Qt::AlignRight);
}

// Adds the groups from the outermost inward: department, treasury body, spending unit. They must
// break in the same sequence as the leading keys of orderBy().
void TfrmR_koshtZmCons::buildGroups() {
    const double width = report.page.bodyWidth();
    const double lead = m_spec.leadWidth();
    // buildDetail() picks the same sizes, so totals and lines match; the monthly table takes the
    // smaller one.
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    const QString kvkCaption = m_variant == Estimate ? QStringLiteral("Разом щодо головного розпорядника бюджетних коштів")
                                                     : QStringLiteral("Разом щодо голов. розпор. бюдж. коштів");
    const QString unitCaption = m_variant == Estimate ? QStringLiteral("Разом щодо розпорядника бюдж.коштів")
                                                      : QStringLiteral("Разом щодо розпор.бюдж.коштів");
    const double lh = 4.5;

    // The department: once, over the budget total that opens the register under "ТКВМБ".
    Group& kvk = report.addGroup(QStringLiteral("kvk"), [] { return QVariant(0); });
    Element& kc = kvk.header.text(QStringLiteral("caption"), QRectF(0, 0, lead, 2 * lh), kvkCaption, kHeadFont,
                                  Qt::AlignLeft | Qt::AlignVCenter);
    kc.frame = AllSides;
    kc.padding = kit::kCellPadding;
    // These amounts come from the current row alone and not from m_unit or m_body: the total line
    // already carries the finished figures.
    m_spec.addAmounts(kvk.header, 0, 2 * lh, [this](int k) {
        const Column& c = m_spec.columns[m_spec.amountColumns()[k]];
        return amountCell(sumOf(qrZdbrTmp, m_row, c.fields), subtotalRow());
    }, amountFont);
    // Returning false suppresses the header, so it shows only if the row that opens the register
    // is a total line under "ТКВМБ".
    kvk.header.beforePrint = [this](BandPrint&) { return tkvmb() && number(QStringLiteral("KFKR")) == 0; };

    // The treasury body, on UZL and VZL, or on UZL alone when the network is kept by region.
    const bool byRegion = settings().cxRiv == QStringLiteral("1");
    Group& body = report.addGroup(QStringLiteral("body"), [this, byRegion] {
        const qint64 uzl = number(QStringLiteral("UZLR"));
        // Body and sub-body are packed into one key: UZLR 5 with VZLR 3 gives 503, and VZLR 4
        // gives 504, a new group. By region both rows have the key 5 and share one group. The
        // packing stays unique while VZLR is between 0 and 99.
        return QVariant(byRegion ? uzl : uzl * 100 + number(QStringLiteral("VZLR")));
    });
    {
        kit::CaptionedField f;
        f.font = kNameFont;
        f.captionFont = kSmallFont;
        f.name = QStringLiteral("uzl");
        f.rect = QRectF(0, 1, 18, lh);
        f.caption = QStringLiteral("(код території)");
        kit::addCaptionedField(body.header, f, [this] { return QVariant(twoDigits(value(QStringLiteral("UZLR")))); });
        f.name = QStringLiteral("code");
        f.rect = QRectF(20, 1, 30, lh);
        f.caption = QStringLiteral("(код органу Варнейства)");
        kit::addCaptionedField(body.header, f, [this] {
            return QVariant(QString::number(number(QStringLiteral("UZLR"))) + u' ' +
                            twoDigits(value(QStringLiteral("VZLR"))));
        });
        f.name = QStringLiteral("name");
        f.rect = QRectF(52, 1, width - 52, lh);
        f.caption = QStringLiteral("(найменування органу Варнейства)");
        kit::addCaptionedField(body.header, f,
                               [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_uzl")).toString())); });
    }
    // Total lines belong to no treasury body, so their group prints neither this header nor the
    // footer below.
    body.header.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    addFooterCaption(body.footer, lead, 2 * lh, kCodeWidth, QStringLiteral("Разом по органу Варнейства"), [this] {
        return QVariant(u'(' + QString::number(number(QStringLiteral("UZLR"))) + u' ' +
                        twoDigits(value(QStringLiteral("VZLR"))) + u')');
    }, kHeadFont);
    // The callback reads m_body when the footer prints, after the body's lines have been added; k
    // counts amount columns, not table columns.
    m_spec.addAmounts(body.footer, 0, 2 * lh, [this](int k) { return totalText(m_body[k]); }, amountFont.withBold());
    body.footer.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    // The sums are cleared whether or not the footer was printed. Total lines that pass
    // linePrints() also add to m_body, and their footer is suppressed; without this reset their
    // amounts would leak into the first real body.
    body.footer.afterPrint = [this](bool) { m_body.fill(Currency()); };
    // Ties the footer to the summary band, so that the signatures stay with the last body total.
    body.footer.keepWith = {QStringLiteral("summary")};

    // The spending unit.
    addUnitGroup(report, {&m_spec, [this](const QString& field) { return value(field); },
                          QStringLiteral("(найменування  розпорядника бюджетних коштів)"), unitCaption, &m_unit,
                          width, lead, lh, kCodeWidth, kNameFont, kSmallFont, kHeadFont, amountFont.withBold()});
}

void TfrmR_koshtZmCons::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    m_spec.addCells(d, m_variant == Plan ? 3.5 : 4, [this](const Column& c) { return consolidatedCellText(c); }, amountFont,
                    amountFont);
    // Besides choosing the lines, this callback does the adding up. A skipped line returns before
    // the loop, so the totals cover just what is printed. It has to run once per row, or amounts
    // would count twice.
    d.beforePrint = [this](BandPrint&) {
        if (!linePrints())
            return false;
        const QList<int> cols = m_spec.amountColumns();
        for (int k = 0; k < cols.size(); ++k) {
            // cols[k] is the position in the table, k the slot in the sums. A column may draw on
            // several fields, which sumOf() adds. Two lines of 100 and -40 in one unit leave 60 in
            // m_unit[k].
            const Currency v = sumOf(qrZdbrTmp, m_row, m_spec.columns[cols[k]].fields);
            m_unit[k] += v;
            m_body[k] += v;
        }
        return true;
    };
}

void TfrmR_koshtZmCons::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    // The three columns are shares of the page width with gaps of 5 percent between them: on a
    // width of 200 they take 0 to 80, 90 to 126 and 136 to 200.
    kit::SignatureColumns cols;
    cols.positionLeft = 0;
    cols.positionWidth = width * 0.4;
    cols.signLeft = width * 0.45;
    cols.signWidth = width * 0.18;
    cols.personLeft = width * 0.68;
    cols.personWidth = width * 0.32;
    kit::addSignatureLine(s, QStringLiteral("buh"), 4, cols,
                          {[] { return QVariant(position125(settings().PBuh)); },
                           [] { return QVariant(settings().Buh.trimmed()); }},
                          QStringLiteral("(підпис)"), QStringLiteral("(ініціали, прізвище)"), kPlainFont, kSmallFont);
}

// The flags are, in order, copy the body book, remove it, and the text for an empty register. Here
// the copy is made and kept for the special-fund form.
void PrintR_koshtZm() {
    TfrmR_koshtZmCons form(TfrmR_koshtZmCons::Estimate);
    runOpener(form, {true, false, kFormNoData});
}

// Makes no copy itself, so it has to run after PrintR_koshtZm(). The empty text means that a
// register without special-fund lines passes without a message.
void PrintR_koshtZmZsf() {
    TfrmR_koshtZmCons form(TfrmR_koshtZmCons::SpecialFund);
    runOpener(form, {false, true, QString()});
}

// Depends on no other opener: it makes its copy and removes it once the preview is closed.
void PrintR_PlanZm() {
    TfrmR_koshtZmCons form(TfrmR_koshtZmCons::Plan);
    runOpener(form, {true, true, kFormNoData});
}

}  // namespace chg
