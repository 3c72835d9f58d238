/*
 * Lays out the consolidated annual and monthly distributions with one class, where m_annual picks
 * the work table, columns, page and captions. open() loads the sorted rows with their names and
 * must come before layout(), which builds the bands anew and runs the report over them. The bands
 * hold callbacks that read the current row through m_row, which the report moves. The detail adds
 * each counted row to m_unit and m_body; the organ footer prints m_body and clears it, and the
 * unit group is given m_unit.
 */
#include "plans/PlanForms.h"
#include "data/CodeDisplay.h"

#include "estimates/FormBands.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"

using namespace est::forms;
using namespace report;

namespace plans {

namespace {

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kBoldFont(Family::TimesNewRoman, 10, true);
const Font kNameFont(Family::TimesNewRoman, 9, true, true);
const Font kHeadFont(Family::TimesNewRoman, 7, true);
const Font kSmallFont(Family::CourierNew, 6, true);
const Font kPageFont(Family::CourierNew, 8, true);

// Any BudgKind other than this one counts as a local budget. The answer decides whether the budget
// block is filled, which code a line shows and where the budget total appears.
bool stateBudget() { return settings().BudgKind == QStringLiteral("ДБ"); }

const QStringList& kMonths = monthNames();

TableSpec annualSpec() {
    // The widths add up to 190. The last column has no field of its own: it names two, which are
    // summed for each row, so 100 in SUTVGR and 40 in SUTVSGR print as 140.
    TableSpec s;
    s.columns << leadColumn(Column::Level, "level", 20) << leadColumn(Column::Code, "code", 28)
              << leadColumn(Column::Kekv, "kekv", 55) << amountColumn(QStringLiteral("SUTVGR"), 28)
              << amountColumn(QStringLiteral("SUTVSGR"), 28)
              << amountColumn(QStringLiteral("SUM"), 31, {QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")});
    s.headerRows = {10, 8};
    // The numbers before a text are its column and header row, those after it the columns and rows
    // it covers. The year caption at 3, 0 with 2, 1 lies over columns 3 and 4, whose own captions
    // stand in row 1. Moving a column means renumbering these.
    s.captions << HeaderCaption{QStringLiteral("h.level"), 0, 0, QStringLiteral("Рівень розпорядника бюджетних коштів"), 1, 2}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0,
                                QStringLiteral("Код програмної класифікації видатків та кредитування (КПКВК) "), 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 2, 0,
                                QStringLiteral("Показники плану використання бюджетних коштів"), 1, 2}
               << HeaderCaption{QStringLiteral("h.year"), 3, 0, QStringLiteral("Усього на рік, у т.ч."), 2, 1}
               << HeaderCaption{QStringLiteral("h.SUTVGR"), 3, 1, QStringLiteral("загальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 4, 1, QStringLiteral("спеціальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUM"), 5, 0, QStringLiteral("Разом на рік"), 1, 2};
    return s;
}

TableSpec monthlySpec() {
    TableSpec s;
    // The level column as wide as its caption's longest word ("розпорядника"), so that no word of
    // it breaks across lines.
    s.columns << leadColumn(Column::Level, "level", 17) << leadColumn(Column::Code, "code", 18)
              << leadColumn(Column::Kekv, "kekv", 35) << amountColumn(QStringLiteral("SUTVRR"), 20);
    // Twelve columns of 15.7 take 188.4, which with the 90 of the columns before them makes a
    // table 278.4 wide. A wider column must still fit the landscape page between its margins.
    for (int m = 1; m <= 12; ++m)
        s.columns << amountColumn(QStringLiteral("SUTV%1R").arg(m), 15.7);
    s.headerRows = {10, 8};
    s.captions << HeaderCaption{QStringLiteral("h.level"), 0, 0, QStringLiteral("Рівень розпорядника бюджетних коштів"), 1, 2}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0,
                                QStringLiteral("Код програм. класифікації видатків та кредитування (КПКВК) "), 1, 2}
               << HeaderCaption{QStringLiteral("h.kekv"), 2, 0,
                                QStringLiteral("Показники помісячного плану використання бюджетних коштів"), 1, 2}
               << HeaderCaption{QStringLiteral("h.SUTVRR"), 3, 0, QStringLiteral("Усього на  рік"), 1, 2}
               << HeaderCaption{QStringLiteral("h.months"), 4, 0, QStringLiteral("У тому числі за місяцями"), 12, 1};
    // Here m starts at 0, so the field number is m + 1 and the column 4 + m: m = 11 gives
    // h.SUTV12R over column 15 with the twelfth month name.
    for (int m = 0; m < 12; ++m)
        s.captions << HeaderCaption{QStringLiteral("h.SUTV%1R").arg(m + 1), 4 + m, 1, kMonths[m]};
    return s;
}

// The caption of a footer and its code in parentheses.
void addFooterCaption(Band& band, double lead, double height, const QString& caption, kit::Value code) {
    // The qualified name is needed: inside this function the plain one means this wrapper, which
    // hides the shared helper. The wrapper fixes the 16 and the font for its callers.
    est::forms::addFooterCaption(band, lead, height, 16, caption, std::move(code), kHeadFont);
}

}  // namespace

// value(), number() and amount() read whichever row this callback stored last. It belongs to the
// report object, so it must be bound again whenever `report` is replaced, and it holds `this`, so
// a copied form would still move the row of the first one.
void PlanForm::bindRows() {
    report.setData(rows.rowCount(), [this](int row) { m_row = row; });
}

TfrmR_PlanVCons::TfrmR_PlanVCons(bool annual) : m_annual(annual), m_spec(annual ? annualSpec() : monthlySpec()) {}

void TfrmR_PlanVCons::open(sql::Connection& db) {
    // The names come from subqueries and not joins, so a code absent from a book gives a null name
    // and the line still prints. The order keeps the rows of one organ together, and within it
    // those of one unit; the groups break on a change of key, so unsorted rows would split a group
    // and its total.
    Tdm::load(rows, db,
              QStringLiteral("SELECT zr.*, "
                             "(SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kpol, "
                             "(SELECT u.NAMEK FROM %2 u WHERE u.UZL = zr.UZLR AND u.VZL = zr.VZLR) AS N_uzl, "
                             "(SELECT k.NAMEK FROM %3 k WHERE k.KEKV = zr.KEKVR) AS Nkekvr "
                             "FROM %4 zr ORDER BY zr.UZLR, zr.VZLR, zr.KPOLR, zr.KPKR, zr.KFKR, zr.KEKVR")
                  .arg(sql::Connection::tableName(QStringLiteral("Fpo.dbf")),
                       sql::Connection::tableName(QStringLiteral("Uzl.Dbf")),
                       sql::Connection::tableName(QStringLiteral("Klstt.Dbf")),
                       sql::Connection::tableName(m_annual ? QStringLiteral("ZpvdrTmp.Dbf") : QStringLiteral("ZpvdmTmp.Dbf"))));
}

// UZLR of -2 marks a subtotal row. It has no organ header or footer and no level in its line, and
// it sorts ahead of organs with codes from 0 up.
bool TfrmR_PlanVCons::subtotalRow() const { return number(QStringLiteral("UZLR")) == -2; }

report::Document TfrmR_PlanVCons::layout() {
    // The running sums belong to this print: one that ended early leaves nothing for the next.
    const int amounts = int(m_spec.amountColumns().size());
    // One slot for each amount column: 3 on the annual form, 13 on the monthly. The footers and
    // the detail index these vectors by the same k, so they must be sized before the report runs.
    m_unit = QVector<Currency>(amounts);
    m_body = QVector<Currency>(amounts);
    // Starting from an empty report keeps a second layout() from adding the groups, detail and
    // summary on top of the first ones.
    report = Report();
    // Orientation and margins are set before the bands are built, because the title, groups and
    // summary take their width from report.page.bodyWidth() at once.
    report.page.orientation = m_annual ? QPageLayout::Portrait : QPageLayout::Landscape;
    report.page.margins = m_annual ? QMarginsF(10, 5, 3, 5) : QMarginsF(10, 5, 6, 5);
    bindRows();
    buildTitle();
    // Header, cells and totals are all placed from m_spec, so a width changed there moves the
    // three together.
    m_spec.addHeader(report.columnHeader, kHeadFont);
    buildGroups();
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
    return report.layout();
}

void TfrmR_PlanVCons::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();

    // The budget block at the top left; a state budget leaves it blank.
    kit::Stack budget(t, 0, 2, 70);
    // The kind can be a fixed word because the band's beforePrint empties the block for a state
    // budget.
    budget.captioned(QStringLiteral("budgetKind"), [] { return QVariant(QStringLiteral("місцевий")); }, kPlainFont,
                     QStringLiteral("(вид бюджету)"), kSmallFont);
    budget.gap(2);
    budget.captioned(QStringLiteral("budgetName"), [] { return QVariant(dm->budgetText(QStringLiteral("Name"))); },
                     kPlainFont, QStringLiteral("(назва бюджету)"), kSmallFont);

    const double blockWidth = 85;
    kit::Stack approval(t, width - blockWidth, 0, blockWidth);
    kit::addApproval(approval, QStringLiteral("approval"),
                     {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                      QStringLiteral("(підпис, ініціали, прізвище)"),
                      QStringLiteral("М.П. \"____\" _________________20___р.")},
                     {[] { return QVariant(position125(settings().PKer)); },
                      [] { return QVariant(settings().Ker.trimmed()); }},
                     kPlainFont, kBoldFont, kSmallFont);

    // The titles start 2 below the longer of the two blocks: ends at 22 and 30 put them at 32.
    // Both stacks must be filled by now, since y() is where each has got to.
    kit::Stack titles(t, 0, std::max(approval.y(), budget.y()) + 2, width);
    titles.text(QStringLiteral("title1"),
                m_annual ? QStringLiteral("Розподіл показників зведених планів використання бюджетних коштів")
                         : QStringLiteral("Розподіл показників зведених помісячних планів використання бюджетних коштів"),
                kTitleFont, Qt::AlignHCenter);
    // The year is that of today(), not one read from the rows.
    titles.text(QStringLiteral("title2"), QStringLiteral("на ") + QString::number(today().year()) + QStringLiteral(" рік"),
                kTitleFont, Qt::AlignHCenter);
    titles.gap(2);

    const double lh = 4.5;
    double y = titles.y();
    t.text(QStringLiteral("kvkCaption"), QRectF(0, y, 110, lh),
           QStringLiteral("Код відомчої класифікації видатків та кредитування бюджету (КВК)"), kBoldFont);
    // The title has one slot for KVKR and takes it from the row current when the band prints;
    // KEKVBR below is read the same way.
    t.field(QStringLiteral("kvk"), QRectF(112, y, 16, lh), [this] { return QVariant(number(QStringLiteral("KVKR"))); },
            kBoldFont, Qt::AlignHCenter | Qt::AlignBottom);
    t.hline(QStringLiteral("kvk.rule"), 112, y + lh, 16);
    // From here y is the top of the name field: a code line at 40 has its rule at 44.5 and the
    // name starts at 45.5.
    y += lh + 1;
    kit::CaptionedField name;
    name.name = QStringLiteral("kvkName");
    name.rect = QRectF(0, y, width, lh);
    name.font = kNameFont;
    name.captionFont = kSmallFont;
    name.caption = m_annual ? QStringLiteral("(найменування головного розпорядника (розпорядника нижчого рівня))")
                            : QStringLiteral("(найменування головного розпорядника (розпорядника нижчого рівня)");
    name.thresholds = m_annual ? QList<int>{125, 250} : QList<int>{157};
    kit::addCaptionedField(t, name, [this] {
        return QVariant(mainUnitName(value(QStringLiteral("KVKR")), stateBudget(), true).trimmed());
    });
    // Placed from the height of the whole captioned field, so the KEKVB line follows a change in
    // the name's settings made above.
    const double below = y + kit::captionedFieldHeight(name) + 1;
    t.text(QStringLiteral("kekvbCaption"), QRectF(0, below, 90, lh),
           QStringLiteral("Код економічної класифікації видатків бюджету"), kBoldFont);
    t.field(QStringLiteral("kekvb"), QRectF(92, below, 16, lh), [this] { return QVariant(number(QStringLiteral("KEKVBR"))); },
            kBoldFont, Qt::AlignHCenter | Qt::AlignBottom);
    t.hline(QStringLiteral("kekvb.rule"), 92, below + lh, 16);
    t.text(QStringLiteral("uah"), QRectF(width - 20, below, 20, lh), QStringLiteral("(грн)"), kPlainFont, Qt::AlignRight);

    // The fields are emptied and the band still prints, so the titles stand at the same height for
    // both kinds of budget.
    t.beforePrint = [](BandPrint& bp) {
        if (stateBudget())
            clearBudgetFields(bp);
        return true;
    };
}

// Groups are added from the outside in: main spending unit, organ, then the spending unit through
// addUnitGroup.
void TfrmR_PlanVCons::buildGroups() {
    const double width = report.page.bodyWidth();
    const double lead = m_spec.leadWidth();
    const Font amountFont(Family::Arial, m_annual ? 8 : 7);
    const double lh = 4.5;
    const QList<int> cols = m_spec.amountColumns();

    // The main spending unit: its header carries the budget total of a local budget.
    Group& kvk = report.addGroup(QStringLiteral("kvk"), [this] { return QVariant(number(QStringLiteral("KVKR"))); });
    Element& kc = kvk.header.text(QStringLiteral("caption"), QRectF(0, 0, lead, 2 * lh),
                                  m_annual ? QStringLiteral("Разом щодо головного розпорядника бюджетних коштів")
                                           : QStringLiteral("Разом щодо голов. розпор. бюдж. коштів"),
                                  kHeadFont, Qt::AlignLeft | Qt::AlignVCenter);
    kc.frame = AllSides;
    kc.padding = kit::kCellPadding;
    // k counts amount columns only, and cols[k] turns it into a column of the spec: k = 0 is
    // column 3. The amounts come straight from the current row and not from a running sum, as a
    // header prints before its details have been added up.
    m_spec.addAmounts(kvk.header, 0, 2 * lh, [this, cols](int k) {
        return amountCell(sumOf(rows, m_row, m_spec.columns[cols[k]].fields), subtotalRow());
    }, amountFont);
    // Prints only when the group opens on a row with KFKR 0, the budget total of a local budget.
    // The detail leaves out that same row, so the total is not shown twice.
    kvk.header.beforePrint = [this](BandPrint&) { return !stateBudget() && number(QStringLiteral("KFKR")) == 0; };

    const bool byRegion = settings().cxRiv == QStringLiteral("1");
    // By region, UZLR alone is the key, so 3/7 and 3/8 share one group; otherwise they give 307
    // and 308 and get a footer each. VZLR has to stay below 100: 3/107 and 4/7 would both give
    // 407.
    Group& body = report.addGroup(QStringLiteral("body"), [this, byRegion] {
        const qint64 uzl = number(QStringLiteral("UZLR"));
        return QVariant(byRegion ? uzl : uzl * 100 + number(QStringLiteral("VZLR")));
    });
    {
        kit::CaptionedField f;
        f.font = kNameFont;
        f.captionFont = kSmallFont;
        f.name = QStringLiteral("uzl");
        f.rect = QRectF(0, 1, 18, lh);
        f.caption = m_annual ? QStringLiteral("(код терит.)") : QStringLiteral("(код території)");
        kit::addCaptionedField(body.header, f, [this] { return QVariant(twoDigits(value(QStringLiteral("UZLR")))); });
        body.header.element(QStringLiteral("uzl.rule")).visible = false;  // the territory's slot has no rule
        f.name = QStringLiteral("code");
        f.rect = QRectF(20, 1, 30, lh);
        f.caption = QStringLiteral("(код органу Варнейства)");
        kit::addCaptionedField(body.header, f, [this] {
            return QVariant(QString::number(number(QStringLiteral("UZLR"))) + u' ' + twoDigits(value(QStringLiteral("VZLR"))));
        });
        f.name = QStringLiteral("name");
        f.rect = QRectF(52, 1, width - 52, lh);
        f.caption = QStringLiteral("(найменування органу Варнейства)");
        kit::addCaptionedField(body.header, f,
                               [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_uzl")).toString())); });
    }
    body.header.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    addFooterCaption(body.footer, lead, 2 * lh, QStringLiteral("Разом по органу Варнейства"), [this] {
        return QVariant(u'(' + QString::number(number(QStringLiteral("UZLR"))) + u' ' +
                        twoDigits(value(QStringLiteral("VZLR"))) + u')');
    });
    m_spec.addAmounts(body.footer, 0, 2 * lh, [this](int k) { return totalText(m_body[k]); }, amountFont.withBold());
    body.footer.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    // Cleared whatever the flag says, because the detail adds subtotal rows to m_body too while
    // their footer is held back. A subtotal of 500 left here would turn the next organ's 300 into
    // 800.
    body.footer.afterPrint = [this](bool) { m_body.fill(Currency()); };
    // Refers by name to the band buildSummary adds later, so the two names must stay the same.
    body.footer.keepWith = {QStringLiteral("summary")};

    // The group receives the addresses of m_spec and m_unit, so both must stay in place while the
    // report is in use.
    addUnitGroup(report, {&m_spec, [this](const QString& field) { return value(field); },
                          QStringLiteral("(найменування  розпорядника бюджетних коштів)"),
                          QStringLiteral("Разом щодо розпорядника бюджетних коштів"), &m_unit, width, lead, lh, 16,
                          kNameFont, kSmallFont, kHeadFont, amountFont.withBold()});
}

void TfrmR_PlanVCons::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    const Font font(Family::Arial, m_annual ? 8 : 7);
    // A subtotal row loses its level but keeps its code, and a row with KEKVR 0 prints no
    // indicator name. The code column shows KPKR for a state budget and KFKR for a local one.
    m_spec.addCells(d, m_annual ? 4 : 3.5, [this](const Column& c) -> QString {
        switch (c.kind) {
        case Column::Level:
            return subtotalRow() ? QString() : QString::number(number(QStringLiteral("SRKR")));
        case Column::Code:
            return programmeCodeText(number(stateBudget() ? QStringLiteral("KPKR") : QStringLiteral("KFKR")),
                                     !stateBudget());
        case Column::Kekv:
            return number(QStringLiteral("KEKVR")) == 0 ? QString()
                                                        : FixUkrLetters(value(QStringLiteral("Nkekvr")).toString());
        case Column::Amount:
            return amountCell(sumOf(rows, m_row, c.fields), subtotalRow());
        }
        return {};
    }, font, font);
    // Both counts the row and decides whether it prints. The sums are added before the return, so
    // a local budget's row with KFKR 0 is counted though hidden. An annual row of 100 and 40 adds
    // 100, 40 and 140 to the three slots; a monthly row whose SUTVRR is 0 adds nothing, even if
    // its months hold 50 and -50.
    d.beforePrint = [this](BandPrint&) {
        // A monthly line without a year amount neither prints nor counts.
        const bool counted = m_annual || !amount(QStringLiteral("SUTVRR")).isZero();
        if (counted) {
            const QList<int> cols = m_spec.amountColumns();
            for (int k = 0; k < cols.size(); ++k) {
                const Currency v = sumOf(rows, m_row, m_spec.columns[cols[k]].fields);
                m_unit[k] += v;
                m_body[k] += v;
            }
        }
        // The budget total of a local budget is shown in the main spending unit's header.
        return counted && (stateBudget() || number(QStringLiteral("KFKR")) != 0);
    };
}

// Holds only the accountant's signature line: the document has no closing total of its own, so no
// sum has to outlive the groups.
void TfrmR_PlanVCons::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    addSignerLine(s, Signer::Accountant, 4, width, QStringLiteral("(ініціали, прізвище)"), kPlainFont, kSmallFont);
}

}  // namespace plans
