/*
 * Prints the refined table as a grouped report with totals. The constructor picks the column table
 * and fits it to the page, open runs the query and builds the bands when it finds rows, and layout
 * clears the totals and lays the document out, so open has to come before layout. During the
 * layout the detail band adds the amounts of its line to an inner and an outer set of totals,
 * which the group footers print and then clear. Cells, group keys and footers read the current
 * row, while the heading is fixed from the first one.
 */
#include "estimates/KoshtUzForm.h"
#include "data/CodeDisplay.h"

#include "estimates/KoshtUzBuild.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/report/Document.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"
#include "platform/text/NumberFormat.h"

#include <stdexcept>

using namespace est::forms;
using namespace report;

namespace est {

namespace {

const Font kTitleFont(Family::TimesNewRoman, 11, true);
const Font kPlainFont(Family::TimesNewRoman, 8);
const Font kNameFont(Family::TimesNewRoman, 8, true);
const Font kHeadFont(Family::TimesNewRoman, 8, true);
const Font kCodeFont(Family::Arial, 8, true);
const Font kSmallFont(Family::CourierNew, 6);
const Font kPageFont(Family::CourierNew, 8);

// The lines of a consolidated form under "коп.": kopecks without digit groups (the totals keep
// theirs).
const QString kLineKopMask = QStringLiteral("0.00");

// The columns of the refined table read by every form; each is read under its work-table name.
const QStringList kAmounts = {
    QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"), QStringLiteral("S101"),
    QStringLiteral("S102"),  QStringLiteral("S103"),   QStringLiteral("S104"),  QStringLiteral("SUTVD"),
    QStringLiteral("S201"),  QStringLiteral("S202"),   QStringLiteral("S203"),  QStringLiteral("SUTVI"),
    QStringLiteral("SUTVR"), QStringLiteral("SUTV1"),  QStringLiteral("SUTV2"), QStringLiteral("SUTV3"),
    QStringLiteral("SUTV4"), QStringLiteral("SUTV5"),  QStringLiteral("SUTV6"), QStringLiteral("SUTV7"),
    QStringLiteral("SUTV8"), QStringLiteral("SUTV9"),  QStringLiteral("SUTV10"), QStringLiteral("SUTV11"),
    QStringLiteral("SUTV12")};
// The query gives these and the amounts an R at the end, so the rest of the form asks for KPOLR or
// UZLR, not KPOL or UZL.
const QStringList kCodes = {QStringLiteral("BUDGET"), QStringLiteral("SRK"), QStringLiteral("KVK"),
                            QStringLiteral("KPOL"),   QStringLiteral("UZL"), QStringLiteral("VZL"),
                            QStringLiteral("KPK"),    QStringLiteral("KFK"), QStringLiteral("KEKV"),
                            QStringLiteral("SK")};

// The width of the columns before the amounts, where a footer's caption and code stand.
constexpr double kMinLead = 52;

const QString kLevelCaption = QStringLiteral("Рівень розпорядника бюджетних коштів");

// A consolidated column table: the individual one with the level of the spending unit in front.
TableSpec withLevel(TableSpec s) {
    // The existing captions move right before the new one is put in; done afterwards, the shift
    // would also push the level's caption off column 0.
    for (HeaderCaption& c : s.captions)
        c.col += 1;
    s.columns.prepend(Column{Column::Level, QStringLiteral("level"), 22, {}});
    // Covers one column and as many rows as the header has, so it stands beside captions that are
    // split over several rows.
    s.captions.prepend(HeaderCaption{QStringLiteral("h.level"), 0, 0, kLevelCaption, 1, int(s.headerRows.size())});
    return s;
}

// Narrows the amount columns alike so that the table fits the page's body (the codes keep their
// widths).
void fitWidth(TableSpec& s, double width) {
    double total = 0, amounts = 0;
    for (const Column& c : s.columns) {
        total += c.width;
        if (c.kind == Column::Amount)
            amounts += c.width;
    }
    // A table that already fits is left as it is, not stretched; the second test also keeps the
    // division below from a zero divisor.
    if (total <= width || amounts <= 0)
        return;
    // The whole excess is taken from the amounts. With a body of 190, a table of 210 and amounts
    // of 120 in it, the factor is (120 - 20) / 120, the amounts shrink to 100 and the table to
    // 190.
    const double factor = (amounts - (total - width)) / amounts;
    for (Column& c : s.columns)
        if (c.kind == Column::Amount)
            c.width *= factor;
}

TableSpec consEstimate() { return withLevel(individualEstimateSpec()); }
TableSpec consSpecial() { return withLevel(individualSpecialSpec()); }
TableSpec consPlan() { return withLevel(individualPlanSpec()); }

// A group footer's caption and its code in parentheses in one frame over the columns before the
// amounts.
void addFooterCaption(Band& band, double lead, double height, const QString& caption, kit::Value code) {
    // The code gets 17 at most and never more than half: a lead of 52 leaves 35 for the caption, a
    // lead of 30 is split 15 and 15.
    const double codeWidth = qMin(17.0, lead / 2);
    Element& c = band.text(QStringLiteral("caption"), QRectF(0, 0, lead - codeWidth, height), caption,
                           Font(Family::TimesNewRoman, 7, true), Qt::AlignLeft | Qt::AlignVCenter);
    c.padding = kit::kCellPadding;
    band.field(QStringLiteral("code"), QRectF(lead - codeWidth, 0, codeWidth, height), std::move(code), kCodeFont,
               Qt::AlignRight | Qt::AlignVCenter)
        .padding = kit::kCellPadding;
    // One frame over both parts, so no line shows between the caption and its code.
    band.box(QStringLiteral("frame"), QRectF(0, 0, lead, height));
}

// A code and a name side by side over rules with their small captions under them.
void addCodeAndName(Band& band, const QString& prefix, double top, double codeWidth, double width, const QString& codeCaption,
                    kit::Value code, const QString& nameCaption, kit::Value name, const Font& nameFont) {
    // The same field description serves both calls: what is not set again for the name, such as
    // the caption font, carries over from the code.
    kit::CaptionedField f;
    f.captionFont = kSmallFont;
    f.name = prefix + QStringLiteral("code");
    f.font = kCodeFont;
    f.rect = QRectF(0, top, codeWidth, 4.5);
    f.caption = codeCaption;
    kit::addCaptionedField(band, f, std::move(code));
    f.name = prefix + QStringLiteral("name");
    f.font = nameFont;
    f.align = Qt::AlignLeft | Qt::AlignBottom;
    // Starts 2 to the right of the code and ends at `width`: with a code of 20 and a width of 190
    // the name has 168.
    f.rect = QRectF(codeWidth + 2, top, width - codeWidth - 2, 4.5);
    f.caption = nameCaption;
    kit::addCaptionedField(band, f, std::move(name));
}

// The remainder of a negative amount is negative or 0, so comparing with 0 works for both signs.
bool hasFraction(Currency c) { return c.units() % Currency::kScale != 0; }

}  // namespace

QString koshtUzTable(int kind) {
    // uz::refinedTable answers such a kind with an empty name; throwing here keeps that name out
    // of a query.
    if (kind < 1 || kind > 3)
        throw std::invalid_argument("no refined table for kind " + std::to_string(kind));
    return uz::refinedTable(kind, today());
}

// Gives the SK value that open filters by. Kind 1 has 10 for the year, 11 and 12 for the plan's
// general and special fund; kind 2 has 20, 22 and 23; kind 3 has 21, 24 and 25. A plan of kind 3
// with fund 2 thus reads the lines with SK 25. titleLines tells the plans apart by the same
// numbers, so a change here has to be made there too.
int KoshtUzForm::rowKind(Variant variant, int kind, int fund) {
    static const int annual[] = {10, 20, 21};
    static const int general[] = {11, 22, 24};
    static const int special[] = {12, 23, 25};
    if (kind < 1 || kind > 3)
        throw std::invalid_argument("no row kind for kind " + std::to_string(kind));
    // Outside the plan the fund plays no part, whatever the caller passes.
    if (variant != Plan)
        return annual[kind - 1];
    // Any fund other than 2 counts as the general one.
    return fund == 2 ? special[kind - 1] : general[kind - 1];
}

namespace {
// Estimate, special fund, plan: both arrays must keep this one order, because the constructor
// hands over either of them with the same variant.
const WorkTableForm::SpecMaker kConsSpecs[3] = {consEstimate, consSpecial, consPlan};
const WorkTableForm::SpecMaker kIndSpecs[3] = {individualEstimateSpec, individualSpecialSpec, individualPlanSpec};
}  // namespace

KoshtUzForm::KoshtUzForm(Scope scope, Variant variant)
    : WorkTableForm(variant, scope == Consolidated ? kConsSpecs : kIndSpecs), m_scope(scope) {
    // Set before the widths are worked out, since bodyWidth depends on the orientation.
    report.page.orientation = variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    // The footers' captions and codes stand over the columns before the amounts: room for them
    // goes to the code column.
    const double lead = m_spec.leadWidth();
    // A lead of 40 is short by 12, and the code column grows by that much.
    if (lead < kMinLead)
        for (Column& c : m_spec.columns)
            if (c.kind == Column::Code)
                c.width += kMinLead - lead;
    // Comes after the widening, which can itself push the table over the page; the amounts then
    // give up the room and the lead keeps its minimum.
    fitWidth(m_spec, report.page.bodyWidth());
}

// The names come from subqueries rather than joins, so a line whose KPOL or UZL is not in the
// books still prints, with an empty name. The copy of the treasury-body book has to be in place
// before this call.
void KoshtUzForm::open(sql::Connection& db, const QString& table, int sk) {
    QStringList columns;
    // Turns KPOL into "zr.KPOL AS KPOLR", for example.
    for (const QString& c : kCodes + kAmounts)
        columns << QStringLiteral("zr.%1 AS %1R").arg(c);
    // The breakdown of the special fund always names the main regional body (VZL 0).
    const QString vzl = m_variant == SpecialFund ? QStringLiteral("0") : QStringLiteral("zr.VZL");
    QString q = QStringLiteral("SELECT %1, "
                               "(SELECT f.NPOP FROM %2 f WHERE f.KPOL = zr.KPOL) AS N_kpol, "
                               "(SELECT u.NAMEK FROM %3 u WHERE u.UZL = zr.UZL AND u.VZL = %4) AS N_uzl "
                               "FROM %5 zr WHERE zr.SK = :paSk")
                    .arg(columns.join(QStringLiteral(", ")), sql::Connection::tableName(QStringLiteral("Fpo.dbf")),
                         sql::Connection::tableName(kUzl), vzl, sql::Connection::tableName(table));
    // Lines without a special-fund total would add nothing to this breakdown, so they are left out
    // in the query and cannot open a group of their own.
    if (m_variant == SpecialFund)
        q += QStringLiteral(" AND zr.SUTVSG <> 0");
    // The consolidated order follows the groups made in buildGroups: a group breaks when its key
    // changes from one line to the next, so lines of one body or unit that did not stand together
    // would get several headers and partial totals.
    q += m_scope == Consolidated ? QStringLiteral(" ORDER BY zr.UZL, zr.VZL, zr.KPOL, zr.KPK, zr.KFK, zr.KEKV")
                                 : QStringLiteral(" ORDER BY zr.KPK, zr.KFK, zr.KEKV");
    Tdm::load(qrZdbrTmp, db, q, {{QStringLiteral("paSk"), sk}});
    // The heading reads the first row, so nothing is built for an empty result; the caller has to
    // check the row count before it asks for a layout.
    if (qrZdbrTmp.rowCount() > 0)
        build();
}

report::Document KoshtUzForm::layout() {
    // One total for each amount column, in the order of amountColumns; the detail band and the
    // footers use the same index. The footers clear the totals after printing, but a run that
    // stops before a footer leaves its sums behind, so fresh vectors are made here.
    const int amounts = int(m_spec.amountColumns().size());
    m_outer = QVector<Currency>(amounts);
    m_inner = QVector<Currency>(amounts);
    return report.layout();
}

bool KoshtUzForm::tkvmb() const { return settings().VidB == QStringLiteral("ТКВМБ"); }

qint64 KoshtUzForm::programme() const { return number(tkvmb() ? QStringLiteral("KFKR") : QStringLiteral("KPKR")); }

// The text of one cell of the current line. The code columns return from the switch; what goes on
// below it is an amount, the sum of the fields its column lists.
QString KoshtUzForm::cellText(const Column& column) const {
    switch (column.kind) {
    case Column::Level:
        return QString::number(number(QStringLiteral("SRKR")));
    case Column::Code:
        return programmeCodeText(programme(), tkvmb());
    case Column::Kekv: {
        const qint64 kekv = number(QStringLiteral("KEKVR"));
        // The plan leaves a zero KEKV blank, where the other variants print 0.
        return m_variant == Plan && kekv == 0 ? QString() : QString::number(kekv);
    }
    case Column::Amount:
        break;
    }
    const Currency v = sumOf(qrZdbrTmp, m_row, column.fields);
    // Individual forms leave the formatting, zero included, to the shared amountCell; the zero
    // rule and the masks below concern the consolidated ones.
    if (m_scope == Individual)
        return amountCell(v, false);
    // The estimate's sum and the breakdown's special-fund total print also when 0.
    const bool zeroShows = column.name == QStringLiteral("SUM") ||
                           (m_variant == SpecialFund && column.name == QStringLiteral("SUTVSGR"));
    if (v.isZero() && !zeroShows)
        return {};
    // Under kopecks a line shows 1234.5 with two decimals and no gap between the digit groups,
    // while totalCell prints the totals with the grouped mask.
    return text::formatNumber(v, kopecks() ? kLineKopMask : kWholeMask);
}

// `amount` counts the amount columns alone, so it goes through amountColumns before it can index
// the full column list.
QString KoshtUzForm::totalCell(int amount, Currency value) const {
    // Consolidated totals print even when 0, unlike most of the cells above them.
    if (m_scope == Consolidated)
        return text::formatNumber(value, kopecks() ? kKopMask : kWholeMask);
    // The estimate's last column is its running total: kopecks only when it has them, 0 shown.
    if (m_spec.columns[m_spec.amountColumns()[amount]].name == QStringLiteral("SUM"))
        return totalText(value);
    // The other sums go through the kopeck mask whatever SumK says; 0 is blank, and under "коп."
    // the number is shown again with kopecks only when it has them.
    QString t = text::formatNumber(value, kKopMask);
    bool ok = false;
    // The amount is read back from its own text, after the spaces between digit groups are
    // removed, so the test for 0 sees what the mask left: an amount too small for the mask is
    // blank as well.
    const Currency shown = Currency::parse(QString(t).remove(u' '), &ok);
    if (!ok || shown.isZero())
        return {};
    // 1500.50 keeps its kopecks here, while 1500.00 loses them. Without the kopeck setting the
    // text made above is returned with its kopecks in either case.
    if (kopecks())
        return text::formatNumber(shown, hasFraction(shown) ? kKopMask : kWholeMask);
    return t;
}

QString KoshtUzForm::dateText() const {
    const QDate d = today();
    // The day has two digits, so the 5th prints as 05. MonthNames is indexed by the month number
    // itself, 1 to 12, not from 0.
    return QStringLiteral("%1 %2 %3 р.")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(MonthNames[d.month()])
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// One entry for each printed line; buildTitle takes as many as it gets. The plan's title depends
// on the current row, so a row must be chosen before the call.
QStringList KoshtUzForm::titleLines() const {
    const QString on = QStringLiteral("на ") + dateText();
    const QString from = QStringLiteral("від ") + dateText();
    const bool cons = m_scope == Consolidated;
    switch (m_variant) {
    case Estimate:
        return {cons ? QStringLiteral("Уточнений розподіл показників зведених кошторисів")
                     : QStringLiteral("Уточнений кошторис"),
                on};
    case SpecialFund:
        if (cons)
            return {QStringLiteral("Уточнені зведені показники спеціального фонду"), from};
        // The individual form joins the date to the title in one line, where the consolidated one
        // gives it a line of its own.
        return {QStringLiteral("Уточнені зведені показники спеціального фонду ") + from};
    case Plan:
        break;
    }
    const QString budget = settings().VidB == QStringLiteral("ДБ") ? QStringLiteral("державного бюджету")
                                                                    : QStringLiteral("місцевих бюджетів");
    const QString lead = cons ? QStringLiteral("Уточнений розподіл показників зведених планів ")
                              : QStringLiteral("Уточнений помісячний план ");
    // The query filters by a single SK, so the first row speaks for the whole print. The named
    // cases are the general-fund plans of kinds 1, 2 and 3; their special-fund plans, 12, 23 and
    // 25, share the default.
    switch (number(QStringLiteral("SKR"))) {
    case 11:
        return {lead + QStringLiteral("асигнувань загального фонду ") + budget, on};
    case 22:
        return {lead + QStringLiteral("надання кредитів із загального фонду ") + budget, on};
    case 24:
        return {lead + QStringLiteral("повернення кредитів із загального фонду ") + budget, on};
    default:
        return {lead + QStringLiteral("спеціального фонду ") + budget,
                QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)"), on};
    }
}

void KoshtUzForm::build() {
    // A second open starts from an empty report instead of adding its bands to those of the first.
    // This also drops the page settings, so the orientation is set again; it must agree with the
    // constructor's, because the column widths were fitted to that page.
    report = Report();
    report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    // buildTitle and titleLines read the current row, so the first line is chosen before they run.
    moveTo(0);
    buildTitle();
    m_spec.addHeader(report.columnHeader, Font(Family::TimesNewRoman, 7, true));
    buildGroups();
    buildDetail();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
}

// The upper lines are stacked one below another; from the code of the main spending unit on, the
// fields are placed by hand at `y`, which goes on from where the stack ended.
void KoshtUzForm::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    kit::Stack s(t, 0, 0, width);
    s.text(QStringLiteral("budget"), dm->budgetText(QStringLiteral("Code")) + u'-' + dm->budgetText(QStringLiteral("Name")),
           kPlainFont);
    s.gap(2);
    const QStringList titles = titleLines();
    for (int k = 0; k < titles.size(); ++k)
        s.text(QStringLiteral("title%1").arg(k + 1), titles[k], kTitleFont, Qt::AlignHCenter);
    s.gap(3);

    // The departmental code of the first line with the name of the main spending unit beside it.
    double y = s.y();
    // Taken from the first row and captured by value, so the heading stays the same whichever row
    // is current when it prints.
    const QString kvk = QString::number(number(QStringLiteral("KVKR")));
    const bool state = settings().VidB == QStringLiteral("ДБ");
    const QString kvkName = mainUnitName(value(QStringLiteral("KVKR")), state, !state, QStringLiteral("Namek"));
    // The reduced width ends the name 22 before the right edge: on a body of 190 it runs from 22
    // to 168, in line with the names of the individual form below.
    addCodeAndName(t, QStringLiteral("kvk."), y, 20, width - 22, QString(), [kvk] { return QVariant(kvk); }, QString(),
                   [kvkName] { return QVariant(kvkName); }, kNameFont);
    y += 7;

    // An individual form names its spending unit and its treasury body in the heading.
    if (m_scope == Individual) {
        const QString kpol = QString::number(number(QStringLiteral("KPOLR")));
        const QString kpolName = FixUkrLetters(value(QStringLiteral("N_kpol")).toString());
        const QString body = treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR")));
        const QString bodyName = FixUkrLetters(value(QStringLiteral("N_uzl")).toString());
        t.field(QStringLiteral("kpol.code"), QRectF(0, y, 20, 4.5), [kpol] { return QVariant(kpol); },
                kNameFont.withItalic(), Qt::AlignHCenter);
        t.field(QStringLiteral("kpol.name"), QRectF(22, y, width - 44, 4.5), [kpolName] { return QVariant(kpolName); },
                kNameFont.withItalic());
        // These two steps of 5 move the currency note down by 10 on an individual form.
        y += 5;
        t.field(QStringLiteral("uzl.code"), QRectF(0, y, 20, 4.5), [body] { return QVariant(body); }, kCodeFont,
                Qt::AlignHCenter);
        t.field(QStringLiteral("uzl.name"), QRectF(22, y, width - 44, 4.5), [bodyName] { return QVariant(bodyName); },
                kNameFont);
        y += 5;
    }
    t.text(QStringLiteral("uah"), QRectF(width - 20, y, 20, 4.5), QStringLiteral("(грн.)"), kPlainFont, Qt::AlignRight);
}

// Makes the outer group before the inner one and gives both footers the same shape. The two scopes
// differ in keys, headers and captions; the footers themselves are added once, after the branch.
// Only the consolidated groups have headers, since an individual form has its unit in the heading.
void KoshtUzForm::buildGroups() {
    const double width = report.page.bodyWidth();
    const double lead = m_spec.leadWidth();
    const double lh = 4.5;
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8, true);
    const bool byRegion = settings().cxRiv == QStringLiteral("1");

    // The outer group and the inner one with their keys, their footers' captions and codes.
    Group* outer = nullptr;
    Group* inner = nullptr;
    QString innerCaption, outerCaption;
    kit::Value innerCode, outerCode;
    // Reads the row that is current when it is called, not the one at build time, so one function
    // can serve the footers of different units; it is the inner code in one scope and the outer in
    // the other.
    const kit::Value kpolCode = [this] { return QVariant(u'(' + QString::number(number(QStringLiteral("KPOLR"))) + u')'); };
    if (m_scope == Consolidated) {
        outer = &report.addGroup(QStringLiteral("body"), [this, byRegion] {
            const qint64 uzl = number(QStringLiteral("UZLR"));
            // By region, all bodies with one UZL form a single group. Otherwise VZL takes the last
            // two digits of the key: UZL 5 with VZL 3 gives 503, distinct from UZL 5 with VZL 4.
            // This relies on VZL staying below 100.
            return QVariant(byRegion ? uzl : uzl * 100 + number(QStringLiteral("VZLR")));
        });
        addCodeAndName(outer->header, QString(), 1, 20, width,
                       QStringLiteral("(код орг.ТОРВ)"),
                       [this] { return QVariant(treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR")))); },
                       QStringLiteral("(найменування органу ТОРВ)"),
                       [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_uzl")).toString())); }, kNameFont);
        inner = &report.addGroup(QStringLiteral("unit"), [this] { return QVariant(number(QStringLiteral("KPOLR"))); });
        addCodeAndName(inner->header, QString(), 1, 20, width, QStringLiteral("(код розп.)"),
                       [this] { return QVariant(QString::number(number(QStringLiteral("KPOLR")))); },
                       m_variant == Estimate ? QStringLiteral("(найменування розпорядника) ")
                                             : QStringLiteral("(найменування розпорядника)"),
                       [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_kpol")).toString())); }, kNameFont);
        outerCaption = QStringLiteral("Разом по органу ТОРВ");
        outerCode = [this] {
            return QVariant(u'(' + treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR"))) + u')');
        };
        innerCaption = m_variant == Estimate      ? QStringLiteral("Разом щодо розпорядника бюджетних коштів")
                       : m_variant == SpecialFund ? QStringLiteral("Разом щодо розпор.бюдж.коштів")
                                                  : QStringLiteral("Разом щодо розп.бюдж.кошт.");
        innerCode = kpolCode;
    } else {
        outer = &report.addGroup(QStringLiteral("unit"), [this] { return QVariant(number(QStringLiteral("KPOLR"))); });
        // Under "ТКВМБ" the lines carry no programme code (KPK 0): the group breaks on the
        // functional code, the one the code column shows.
        inner = &report.addGroup(QStringLiteral("programme"), [this] { return QVariant(programme()); });
        outerCaption = QStringLiteral("Разом по розп. бюдж. коштів");
        outerCode = kpolCode;
        innerCaption = QStringLiteral("Разом по КПК");
        innerCode = [this] { return QVariant(u'(' + programmeCodeText(programme(), tkvmb()) + u')'); };
    }

    addFooterCaption(inner->footer, lead, 2 * lh, innerCaption, innerCode);
    // The total is looked up when the footer prints, by which time the detail lines have filled
    // it; the vectors themselves are sized later, in layout.
    m_spec.addAmounts(inner->footer, 0, 2 * lh, [this](int k) { return totalCell(k, m_inner[k]); }, amountFont);
    // Cleared after the footer has printed and not before, so the next unit or programme starts
    // from 0 while the outer totals run on.
    inner->footer.afterPrint = [this](bool) { m_inner.fill(Currency()); };
    // Refers to the outer footer by name, so both groups must exist by this point.
    inner->footer.keepWith = {outer->footer.name};

    addFooterCaption(outer->footer, lead, 2 * lh, outerCaption, outerCode);
    m_spec.addAmounts(outer->footer, 0, 2 * lh, [this](int k) { return totalCell(k, m_outer[k]); }, amountFont);
    outer->footer.afterPrint = [this](bool) { m_outer.fill(Currency()); };
}

void KoshtUzForm::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    m_detail = &d;
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    m_spec.addCells(d, 4, [this](const Column& c) { return cellText(c); }, amountFont, amountFont);
    // Adds the line to both sets of totals directly; the outer one is not made up from inner
    // totals. Lines of 100 and 250 for one unit and 50 for the next give inner totals of 350 and
    // 50, and 400 for the body.
    d.beforePrint = [this](BandPrint&) {
        const QList<int> cols = m_spec.amountColumns();
        for (int k = 0; k < cols.size(); ++k) {
            // The sum is taken from the fields, not from the printed text, so the masks and blank
            // cells of cellText do not affect the totals.
            const Currency v = sumOf(qrZdbrTmp, m_row, m_spec.columns[cols[k]].fields);
            m_inner[k] += v;
            m_outer[k] += v;
        }
        return true;
    };
}

}  // namespace est
