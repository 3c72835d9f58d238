/*
 * Draws three forms of one class over a work table: the yearly estimate, its special fund summary
 * and the monthly plan. runI2 takes each through a fixed order: prepare, open, layout, preview;
 * the layout reads the first row, so it is reached only when open loaded one. The variant's table
 * spec gives the columns and header, and build adds bands whose callbacks read the row the report
 * has moved to. Some state passes between rows and bands, namely the style of the previous line,
 * the plan's totals and the flag that shows the footnote, so lines have to print in table order.
 */
#include "estimates/KoshtI2Forms.h"

#include "data/CodeChecks.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtForms.h"
#include "estimates/KoshtI2Data.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

#include <stdexcept>

using namespace est::forms;
using namespace report;

namespace {

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kLabelFont(Family::TimesNewRoman, 9);
const Font kUnitFont(Family::TimesNewRoman, 10, true, true);
const Font kHeadFont(Family::TimesNewRoman, 8, true);
const Font kSmallFont(Family::Arial, 6);
const Font kNameFont(Family::Arial, 7);
const Font kAmountFont(Family::Arial, 7);
const Font kPageFont(Family::Arial, 8, true);

// Read from the settings on each call and not kept, so the budget kind and the main unit's name in
// the title follow the same current value.
bool stateBudget() { return settings().VidB == QStringLiteral("ДБ"); }

// The style tables by code; a code missing from a table keeps the style of the line before.
using StyleTable = QHash<qint64, LineStyle>;

// insert replaces, so a code put twice keeps the style given last.
void put(StyleTable& t, LineStyle s, std::initializer_list<qint64> codes) {
    for (qint64 c : codes)
        t.insert(c, s);
}
// Both ends are included: 25010100 to 25010400 by 100 sets four codes. The step must be positive
// or the loop does not end.
void putRange(StyleTable& t, LineStyle s, qint64 from, qint64 to, qint64 step = 1) {
    for (qint64 c = from; c <= to; c += step)
        t.insert(c, s);
}

// The lines shared by the estimate's name and code columns.
StyleTable estimateStyles(bool nameColumn) {
    StyleTable t;
    put(t, LineStyle::BoldCentred, {10, 18, 2000, 4110});
    // 4210 is styled in the name column only. The code column has no entry for it and keeps the
    // style of the line before, so after a Regular line the name is bold and centred while the
    // code stays Regular.
    if (nameColumn)
        put(t, LineStyle::BoldCentred, {4210});
    put(t, LineStyle::Bold, {2700, 2800, 3000, 3100, 3200, 9000});
    put(t, LineStyle::BoldItalic, {2110, 2120, 2200, 2400, 2600});
    putRange(t, LineStyle::Italic, 14, 17);
    put(t, LineStyle::Italic, {2111, 2112, 2281, 2282, 3121, 3122, 3131, 3132, 25010000, 25020000});
    putRange(t, LineStyle::Italic, 2271, 2275);
    putRange(t, LineStyle::Italic, 3141, 3143);
    putRange(t, LineStyle::Italic, 4111, 4113);
    put(t, LineStyle::Regular, {11, 12, 13, 2210, 2220, 2230, 2240, 2250, 2260, 2270, 2280, 2410, 2420, 2610, 2620,
                                2630, 2710, 2720, 2730, 3110, 3120, 3130, 3140, 3150, 3160, 3210, 3220, 3230, 3240,
                                4220});
    putRange(t, LineStyle::Regular, 4121, 4123);
    putRange(t, LineStyle::Regular, 25010100, 25010400, 100);
    putRange(t, LineStyle::Regular, 25020100, 25020300, 100);
    return t;
}

StyleTable specialStyles(bool nameColumn) {
    StyleTable t;
    put(t, LineStyle::BoldCentred, {10, 18, 2000, 4110});
    if (nameColumn)
        put(t, LineStyle::BoldCentred, {4210});
    put(t, LineStyle::Bold, {2110, 2120, 2200, 3000, 3100, 3200, 9000});
    put(t, LineStyle::BoldItalic, {2400, 2600, 2700});
    put(t, LineStyle::Italic, {2111, 2112, 2281, 2282, 3121, 3122, 3131, 3132});
    putRange(t, LineStyle::Italic, 2271, 2275);
    putRange(t, LineStyle::Italic, 3141, 3143);
    putRange(t, LineStyle::Italic, 4111, 4113);
    put(t, LineStyle::Regular, {11, 2210, 2220, 2230, 2240, 2250, 2260, 2270, 2280, 2410, 2420, 2610, 2620, 2630,
                                2710, 2720, 2730, 2800, 3110, 3120, 3130, 3140, 3150, 3160, 3210, 3220, 3230, 3240});
    return t;
}

// The four tables are built once, on the first call, and handed out by reference. Whatever is not
// Estimate gets the special fund's pair; the plan does not ask, as its detail band has no style
// callback.
const StyleTable& styleTable(WorkTableForm::Variant v, bool nameColumn) {
    static const StyleTable estimateName = estimateStyles(true), estimateCode = estimateStyles(false);
    static const StyleTable specialName = specialStyles(true), specialCode = specialStyles(false);
    if (v == WorkTableForm::Estimate)
        return nameColumn ? estimateName : estimateCode;
    return nameColumn ? specialName : specialCode;
}

bool fourDigits(qint64 code) { return code >= 1000 && code <= 9999; }

// Indexed from 0, so entry m belongs to field SUTV(m+1)R.
const QStringList kMonthNames = {QStringLiteral("січень"),  QStringLiteral("лютий"),    QStringLiteral("березень"),
                                 QStringLiteral("квітень"), QStringLiteral("травень"),  QStringLiteral("червень"),
                                 QStringLiteral("липень"),  QStringLiteral("серпень"),  QStringLiteral("вересень"),
                                 QStringLiteral("жовтень"), QStringLiteral("листопад"), QStringLiteral("грудень")};

// "name" and "code" are also the names of the cells in the detail band; buildDetail looks the
// cells up by them, so a rename has to be made in both places.
Column nameColumn(double width) { return {Column::Code, QStringLiteral("name"), width, {}}; }
Column codeColumn(double width) { return {Column::Kekv, QStringLiteral("code"), width, {}}; }
// The field serves both as the column's name and as the one field summed into the cell. amountText
// compares the column's name with field names and relies on this.
Column amountColumn(const QString& field, double width) { return {Column::Amount, field, width, {field}}; }

// A caption gives its column, its header row, the text, then how many columns and rows it spans.
// The yearly caption thus covers columns 2 and 3 in row 0, with the two funds below it in row 1,
// while the name, the code and the grand total span both rows.
TableSpec estimateSpec() {
    TableSpec s;
    s.columns << nameColumn(94) << codeColumn(18) << amountColumn(QStringLiteral("SUTVGR"), 26)
              << amountColumn(QStringLiteral("SUTVSGR"), 26) << amountColumn(QStringLiteral("SUTVTGR"), 26);
    s.headerRows = {6, 8};
    s.captions << HeaderCaption{QStringLiteral("h.name"), 0, 0, QStringLiteral("Найменування"), 1, 2}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0, QStringLiteral("Код"), 1, 2}
               << HeaderCaption{QStringLiteral("h.year"), 2, 0, QStringLiteral("Усього на рік"), 2, 1}
               << HeaderCaption{QStringLiteral("h.SUTVGR"), 2, 1, QStringLiteral("загальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 3, 1, QStringLiteral("спеціальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVTGR"), 4, 0, QStringLiteral("Разом"), 1, 2};
    return s;
}

// The captions of the first three columns span all three header rows, so their row span has to
// change together with headerRows.
TableSpec specialSpec() {
    TableSpec s;
    s.columns << nameColumn(62) << codeColumn(17) << amountColumn(QStringLiteral("SUTVSGR"), 20);
    s.headerRows = {14, 8, 5};
    s.captions << HeaderCaption{QStringLiteral("h.name"), 0, 0, QStringLiteral("Найменування"), 1, 3}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0, QStringLiteral("Код"), 1, 3}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 2, 0, QStringLiteral("Разом, спеціальний фонд"), 1, 3};
    addReceipts(s, 3, 18, 16,
                QStringLiteral("Надходження від плати за послуги, що надаються бюджетними установами згідно із "
                               "законодавством"),
                QStringLiteral("Інші джерела власних надходжень бюджетних установ"), 3);
    return s;
}

// Fifteen columns: name, code, twelve months and the year. The widths add up to 56 + 13 + 12 *
// 15.5 + 20 = 275, so a wider month column costs twelve times its increase.
TableSpec planSpec() {
    TableSpec s;
    s.columns << nameColumn(56) << codeColumn(13);
    for (int m = 1; m <= 12; ++m)
        s.columns << amountColumn(QStringLiteral("SUTV%1R").arg(m), 15.5);
    s.columns << amountColumn(QStringLiteral("SUTVRR"), 20);
    s.headerRows = {10};
    s.captions << HeaderCaption{QStringLiteral("h.name"), 0, 0, QStringLiteral("Найменування")}
               << HeaderCaption{QStringLiteral("h.code"), 1, 0, QStringLiteral("КЕКВ")};
    // The months follow the name and the code, hence the offset of 2: m = 0 puts SUTV1R in column
    // 2 and m = 11 puts SUTV12R in column 13, which leaves column 14 for the yearly total.
    for (int m = 0; m < 12; ++m)
        s.captions << HeaderCaption{QStringLiteral("h.SUTV%1R").arg(m + 1), 2 + m, 0, kMonthNames[m]};
    s.captions << HeaderCaption{QStringLiteral("h.SUTVRR"), 14, 0, QStringLiteral("Разом на  рік")};
    return s;
}

}  // namespace

namespace est {

// The codes come from the caller because an empty table has no row to read them from.
QString i2NoDataMessage(qint64 kpk, qint64 kfk) {
    return QStringLiteral("По КПК: ") + QString::number(kpk) + QStringLiteral("; КФК: ") + QString::number(kfk) +
           QStringLiteral(" інформація відсутня !");
}

}  // namespace est

TfrmR_i2Form::TfrmR_i2Form(Variant variant) : WorkTableForm(variant, {estimateSpec, specialSpec, planSpec}) {}

// An empty result is a valid answer: the special fund form has no line, and runI2 then adds
// nothing to the message window.
QString TfrmR_i2Form::messageLine() const {
    switch (m_variant) {
    case Estimate:
        return QStringLiteral("Формування звіту про розподіл показників річного індивідуального кошторису ...");
    case Plan:
        return QStringLiteral("Формування даних для індивідуального плану асигнувань загального фонду ...");
    case SpecialFund:
        break;
    }
    return {};
}

// The plan's query takes the names of the codes from Klstt.Dbf in the data folder, so the copy has
// to be there before open. The other variants read the name from their own work table.
void TfrmR_i2Form::prepare() {
    if (m_variant == Plan)
        files::copyFile(files::resolve(dm->ndiDir() + QStringLiteral("/Klstt.Dbf")),
                        dm->dataDir() + QStringLiteral("/Klstt.Dbf"));
}

void TfrmR_i2Form::open(sql::Connection& db) {
    const QString fpo = sql::Connection::tableName(QStringLiteral("Fpo.dbf"));
    const QString table = sql::Connection::tableName(m_variant == Plan ? est::kZdbmiTmp : est::kZdbriTmp);
    // The unit's name and code are fetched by subqueries and not by a join, so a unit absent from
    // Fpo.dbf gives NULL names but its lines still print.
    QString q = QStringLiteral("SELECT zr.*, (SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kpol, "
                               "(SELECT f.KOKPO FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kokpo")
                    .arg(fpo);
    if (m_variant == Plan)
        q += QStringLiteral(", (SELECT k.NA FROM %1 k WHERE k.KEKV = zr.KEKVR) AS Nkekvr")
                 .arg(sql::Connection::tableName(QStringLiteral("Klstt.Dbf")));
    q += QStringLiteral(" FROM %1 zr WHERE zr.KVKR IS NOT NULL").arg(table);
    if (m_variant == Estimate)
        q += QStringLiteral(" AND zr.KEKVR <> 11");
    else if (m_variant == SpecialFund)
        q += QStringLiteral(" AND zr.KEKVR NOT IN (12, 13, 14, 15, 16, 17, 9000) "
                            "AND (zr.KEKVR BETWEEN 10 AND 99 OR zr.KEKVR BETWEEN 1000 AND 9999)");
    q += QStringLiteral(" ORDER BY zr.rowid");
    Tdm::load(qrZdbrTmp, db, q);

    // The total is taken here, ahead of the layout, because the approval block above the table
    // needs it before any plan line has printed.
    if (m_variant == Plan) {
        sql::Query sum(db, QStringLiteral("SELECT SUM(SUTVRR) AS SUTVRRf FROM %1").arg(table));
        sum.exec();
        m_planTotal = sum.rowCount() ? money(sum.value(0, 0)) : Currency();
    }
}

QString TfrmR_i2Form::approvedFigure() const {
    if (m_variant == Plan)
        return totalText(m_planTotal).trimmed();
    return approvedText(money(qrZdbrTmp.value(0, QStringLiteral("SUTVTGR"))));
}

// The words are made from the two fund fields and the figure from SUTVTGR, so for the estimate
// both agree only while SUTVTGR of the first row equals SUTVGR plus SUTVSGR. The plan uses one
// total for both.
Currency TfrmR_i2Form::approvedForWords() const {
    if (m_variant == Plan)
        return m_planTotal;
    return money(qrZdbrTmp.value(0, QStringLiteral("SUTVGR"))) + money(qrZdbrTmp.value(0, QStringLiteral("SUTVSGR")));
}

// Needs the rows loaded by open. The words are worked out before build, so a sum that cannot be
// spelled out stops the form before any band is made.
report::Document TfrmR_i2Form::layout() {
    m_words.clear();
    if (m_variant != SpecialFund) {
        // An amount out of range becomes a FormError so that runI2 shows its own text and not the
        // general load error. The special fund form has no approval block and skips this.
        try {
            m_words = SignedAmountInWords(approvedForWords());  // a negative sum prints "Мінус" and its words
        } catch (const std::out_of_range& e) {
            throw FormError(e.what());
        }
    }
    // The callbacks change these while printing. Without the reset a second layout would begin
    // with the last line's style and could show the footnote although no 5000 line was printed.
    m_nameStyle = m_codeStyle = LineStyle::Regular;
    m_technicalCodePrinted = false;
    build();
    return report.layout();
}

// Each variant has its own rule. Code 10 prints "x" in the estimate and the special fund form; 14
// to 17 are blank in the estimate; 5000 in the plan gets the asterisk that points to the footnote.
// Other codes, such as 2111, print as numbers.
QString TfrmR_i2Form::codeText() const {
    const qint64 code = number(QStringLiteral("KEKVR"));
    if (m_variant == Plan)
        return code == 5000 ? QStringLiteral(" 5000*") : QString::number(code);
    if (m_variant == SpecialFund)
        return code == 10 || code == 11 || code == 18 ? QStringLiteral("x") : QString::number(code);
    if (code == 10 || code == 12 || code == 13 || code == 18)
        return QStringLiteral("x");
    if (code >= 14 && code <= 17)
        return {};
    return QString::number(code);
}

// The test is on the formatted text, so a non-zero amount always prints, even in a cell that would
// otherwise show "x".
QString TfrmR_i2Form::amountText(const Column& c) const {
    const QString text = amountCell(sumOf(qrZdbrTmp, m_row, c.fields), true);
    if (m_variant != Estimate || text != QStringLiteral("0"))
        return text;
    // Cells that do not apply to a line show "x" instead of a zero.
    const qint64 code = number(QStringLiteral("KEKVR"));
    if (c.name == QStringLiteral("SUTVGR") && !(code == 10 || code == 12 || fourDigits(code)))
        return QStringLiteral("x");
    if (c.name == QStringLiteral("SUTVSGR") && code == 12)
        return QStringLiteral("x");
    return text;
}

// Starts from a fresh Report, so a repeated call does not add the bands twice.
void TfrmR_i2Form::build() {
    report = Report();
    // The orientation has to be set before the bands, since the title and the summary take their
    // widths from the page body.
    report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    // moveTo sets the row that value() and number() read in the band callbacks. They capture this
    // form, so it must live until the layout is finished.
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    buildTitle();
    m_spec.addHeader(report.columnHeader, kHeadFont);
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
}

void TfrmR_i2Form::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    const QString year = QString::number(today().year());
    double y = 0;

    // The approval block at the top right, with the approved sum in figures and in words.
    if (m_variant != SpecialFund) {
        // The block is 95 wide and set against the right edge of the page body.
        const double w = 95;
        kit::Stack approval(t, width - w, 0, w);
        approval.field(QStringLiteral("approval.sum"), [this] {
            return QVariant(QStringLiteral("Затверджений у сумі ") + approvedFigure() + QStringLiteral(" грн."));
        }, kPlainFont);
        // The rule runs under the sum just placed: it starts 35 into the block and is 95 - 45 = 50
        // long, so it ends 10 short of the right edge.
        t.hline(QStringLiteral("approval.sum.rule"), width - w + 35, approval.y(), w - 45);
        approval.gap(1);
        approval.captioned(QStringLiteral("approval.words"), [this] { return QVariant(m_words); },
                           Font(Family::TimesNewRoman, 10, false, true), QStringLiteral("(сума словами і цифрами)"),
                           kSmallFont, {55, 110, 165});
        approval.gap(1);
        approval.captioned(QStringLiteral("approval.position"), [] { return QVariant(position125(settings().PKer)); },
                           kPlainFont, QStringLiteral("( посада )"), kSmallFont, {60});
        approval.gap(1);
        approval.captioned(QStringLiteral("approval.person"), [] { return QVariant(settings().Ker.trimmed()); },
                           kPlainFont, QStringLiteral("(підпис)    (ініціали і прізвище)"), kSmallFont);
        approval.gap(1);
        approval.text(QStringLiteral("approval.seal"),
                      m_variant == Estimate ? QStringLiteral("М.П. \"____\" _________________20__ р.")
                                            : QStringLiteral("М.П. \"____\" ______________20___р."),
                      kPlainFont);
        // The heading starts below the approval block; without the block y stays 0 and the heading
        // begins at the top.
        y = approval.y() + 3;
    }

    kit::Stack head(t, 0, y, width);
    if (m_variant == Estimate) {
        head.text(QStringLiteral("title"), QStringLiteral("Кошторис на ") + year + QStringLiteral(" рік"), kTitleFont,
                  Qt::AlignHCenter);
    } else if (m_variant == SpecialFund) {
        head.text(QStringLiteral("title"),
                  QStringLiteral("Зведення показників спеціального фонду кошторису") + QStringLiteral(" на ") + year +
                      QStringLiteral(" рік"),
                  kTitleFont, Qt::AlignHCenter);
    } else {
        // The fund depends on the data, so this title is a callback: row kind 11 in SKR names the
        // general fund and any other value the special fund.
        head.paragraph(QStringLiteral("title"), [this, year] {
            const QString fund = number(QStringLiteral("SKR")) == 11 ? QStringLiteral("ЗАГАЛЬНОГО")
                                                                     : QStringLiteral("СПЕЦІАЛЬНОГО");
            return QVariant(QStringLiteral("ПЛАН АСИГНУВАНЬ (ЗА ВИНЯТКОМ НАДАННЯ КРЕДИТІВ З БЮДЖЕТУ) ") + fund +
                            QStringLiteral(" ФОНДУ БЮДЖЕТУ на ") + year + QStringLiteral(" рік"));
        }, kTitleFont, Qt::AlignHCenter);
    }
    head.gap(2);
    // Both parts are trimmed and then the joined text again, so a missing code or name leaves no
    // stray blank at either end.
    head.captioned(QStringLiteral("institution"), [this] {
        const QString text = value(QStringLiteral("N_kokpo")).toString().trimmed() + QLatin1Char(' ') +
                             value(QStringLiteral("N_kpol")).toString().trimmed();
        return QVariant(FixUkrLetters(text.trimmed()));
    }, kUnitFont, QStringLiteral("(код за ЄДРПОУ та найменування бюджетної установи)"), kSmallFont, {120});
    head.gap(1);
    head.captioned(QStringLiteral("region"), [] { return QVariant(settings().NReg.trimmed()); }, kPlainFont,
                   QStringLiteral("(найменування міста, району, області)"), kSmallFont);
    head.gap(2);

    // The classification lines: a caption at the left, the code and its name over a rule.
    const double labelWidth = 78, codeLeft = 80, codeWidth = 20, nameLeft = 102;
    // The top of the next classification line; each call of the lambda below moves it on, so the
    // order of the calls is the order on the page.
    double line = head.y();
    // An empty code callback means the line has no code: the text then starts at codeLeft and
    // takes the space the code would have used.
    const auto classification = [&](const QString& name, const QString& label, kit::Value code, kit::Value text,
                                     double labelLines) {
        t.text(name + QStringLiteral(".label"), QRectF(0, line, labelWidth, 4), label, kLabelFont);
        // Code and text stand on the rule at the bottom of the label, level with its last line.
        // With four label lines the rule is 16 below the top and the next line begins at 18.
        const double bottom = line + 4 * labelLines;
        if (code)
            t.field(name + QStringLiteral(".code"), QRectF(codeLeft, bottom - 4.5, codeWidth, 4.5), code, kUnitFont,
                    Qt::AlignHCenter | Qt::AlignBottom);
        t.field(name, QRectF(code ? nameLeft : codeLeft, bottom - 4.5, width - (code ? nameLeft : codeLeft), 4.5),
                text, kUnitFont, Qt::AlignLeft | Qt::AlignBottom);
        t.hline(name + QStringLiteral(".rule"), codeLeft, bottom, width - codeLeft);
        line = bottom + 2;
    };
    classification(QStringLiteral("budgetKind"), QStringLiteral("Вид бюджету"), {}, [] {
        return QVariant(stateBudget() ? QStringLiteral("державний бюджет") : QStringLiteral("місцевий"));
    }, 1);
    classification(QStringLiteral("kvk"), QStringLiteral("код та назва відомчої класифікації видатків та кредитування"),
                   [this] { return QVariant(QString::number(number(QStringLiteral("KVKR")))); },
                   [this] { return QVariant(mainUnitName(value(QStringLiteral("KVKR")), stateBudget(), true)); }, 2);
    classification(
        QStringLiteral("programme"),
        QStringLiteral("код та назва програмної класифікації видатків та кредитування державного бюджету (код та "
                       "назва тимчасової  класифікації видатків та кредитування місцевих бюджетів)"),
        [this] { return QVariant(programmeCode(number(QStringLiteral("KPKR")), number(QStringLiteral("KFKR")))); },
        [this] { return QVariant(programmeName(number(QStringLiteral("KPKR")), number(QStringLiteral("KFKR")))); },
        m_variant == Estimate ? 4 : 3);
    t.text(QStringLiteral("uah"), QRectF(width - 20, line + 1, 20, 4.5), QStringLiteral("(грн)"), kPlainFont,
           Qt::AlignRight);
}

// The cells are the same for all variants; after them the method splits. The estimate and the
// special fund form get styles by code, the plan gets its footnote flag and the totals per unit.
void TfrmR_i2Form::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    m_spec.addCells(d, 4, [this](const Column& c) -> QString {
        switch (c.kind) {
        case Column::Code: {
            // Nkekvr is the name the plan's query looks up in Klstt.Dbf; NKEKVR is stored in the
            // estimate's lines themselves.
            const QString name = value(m_variant == Plan ? QStringLiteral("Nkekvr") : QStringLiteral("NKEKVR")).toString();
            return FixUkrLetters(name);
        }
        case Column::Kekv:
            return codeText();
        case Column::Amount:
            return amountText(c);
        case Column::Level:
            break;
        }
        return {};
    }, kNameFont, kAmountFont);
    Element& name = d.element(QStringLiteral("name"));
    name.align = Qt::AlignLeft | Qt::AlignVCenter;

    if (m_variant != Plan) {
        d.beforePrint = [this](BandPrint& bp) {
            const qint64 code = number(QStringLiteral("KEKVR"));
            const StyleTable& names = styleTable(m_variant, true);
            const StyleTable& codes = styleTable(m_variant, false);
            m_nameStyle = names.value(code, m_nameStyle);
            m_codeStyle = codes.value(code, m_codeStyle);
            Element& n = bp[QStringLiteral("name")];
            n.font = styled(n.font, m_nameStyle);
            // Only the name changes its alignment with the style; the code changes its font alone.
            n.align = (m_nameStyle == LineStyle::BoldCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            Element& k = bp[QStringLiteral("code")];
            k.font = styled(k.font, m_codeStyle);
            return true;
        };
        return;
    }

    // The plan: the technical code 5000 gets its footnote, each spending unit its total.
    d.afterPrint = [this](bool printed) {
        if (printed && number(QStringLiteral("KEKVR")) == 5000)
            m_technicalCodePrinted = true;
    };
    // The totals are added up before printing, one list for each run of rows with the same KPOLR,
    // in the order of the amount columns.
    m_groupTotals.clear();
    const QList<int> amountCols = m_spec.amountColumns();
    for (int r = 0; r < qrZdbrTmp.rowCount();) {
        const QVariant key = qrZdbrTmp.value(r, QStringLiteral("KPOLR"));
        QList<Currency> sums(amountCols.size());
        int last = r;
        for (; last < qrZdbrTmp.rowCount() && qrZdbrTmp.value(last, QStringLiteral("KPOLR")) == key; ++last)
            for (int k = 0; k < amountCols.size(); ++k)
                sums[k] += sumOf(qrZdbrTmp, last, m_spec.columns[amountCols[k]].fields);
        // The key is the last row of the run, because the footer looks its sums up by the row
        // current when it prints. Nine lines of one unit in rows 0 to 8 are stored under 8.
        m_groupTotals.insert(last - 1, sums);
        r = last;
    }
    // The group breaks on the same field as the runs above. The two must stay the same, or the
    // footer finds no sums for its row.
    Group& g = report.addGroup(QStringLiteral("kpol"), [this] { return value(QStringLiteral("KPOLR")); });
    g.footer.name = QStringLiteral("kpol.footer");
    const kit::ColumnGrid grid = m_spec.grid();
    Element& label = grid.text(g.footer, QStringLiteral("total"), 0, 0, 4.5, QStringLiteral("УСЬОГО"),
                               kNameFont.withBold(), Qt::AlignLeft | Qt::AlignVCenter, AllSides, 2);
    label.padding = kit::kCellPadding;
    // k counts amount columns, not table columns. A row without stored sums gives an empty list
    // and so blank cells.
    m_spec.addAmounts(g.footer, 0, 4.5, [this](int k) {
        const QList<Currency> sums = m_groupTotals.value(m_row);
        return k < sums.size() ? amountCell(sums[k], true) : QString();
    }, kAmountFont.withBold());
}

void TfrmR_i2Form::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    // The parts are fractions of the body width, so they suit both portrait and landscape: the
    // position ends at 0.40, the signature runs from 0.45 to 0.63 and the person from 0.68 to the
    // right edge.
    kit::SignatureColumns cols;
    cols.positionLeft = 0;
    cols.positionWidth = width * 0.4;
    cols.signLeft = width * 0.45;
    cols.signWidth = width * 0.18;
    cols.personLeft = width * 0.68;
    cols.personWidth = width * 0.32;
    double y = kit::addSignatureLine(s, QStringLiteral("head"), 4, cols,
                                     {[] { return QVariant(position125(settings().PKeru)); },
                                      [] { return QVariant(settings().Keru.trimmed()); }},
                                     QStringLiteral("(підпис)"), QStringLiteral("(ініціали і прізвище)"), kPlainFont,
                                     kSmallFont);
    // Each signature line returns the height it reached, and what follows is placed from there.
    y = kit::addSignatureLine(s, QStringLiteral("buh"), y + 3, cols,
                              {[] { return QVariant(position125(settings().PBuh)); },
                               [] { return QVariant(settings().Buh.trimmed()); }},
                              QStringLiteral("(підпис)"), QStringLiteral("(ініціали і прізвище)"), kPlainFont,
                              kSmallFont);
    s.text(QStringLiteral("date"), QRectF(0, y + 3, width / 2, 5),
           QStringLiteral("   \"____\" ___________________20___р."), kPlainFont);
    s.text(QStringLiteral("seal"), QRectF(0, y + 9, 30, 5), QStringLiteral("М.П."), kPlainFont);
    if (m_variant == Plan) {
        s.text(QStringLiteral("footnote"), QRectF(0, y + 16, width, 5),
               QStringLiteral("* Це технічний код, який включає в себе всі коди економічної класифікації видатків "
                              "бюджету, крім тих, що виділені окремо."),
               kLabelFont);
        // Decided at print time, when the detail lines have already set the flag; at build time it
        // is still false. Only the footnote is hidden, and the band with the signatures prints
        // either way.
        s.beforePrint = [this](BandPrint& bp) {
            if (!m_technicalCodePrinted)
                bp[QStringLiteral("footnote")].visible = false;
            return true;
        };
    }
}

namespace est {

namespace {

// The opener's steps: prepare, read, close the message window, tell an empty table, preview.
void runI2(TfrmR_i2Form& form, bool tellsEmpty, qint64 kpk, qint64 kfk) {
    // Every way out of the try block hides the message window before a message or the preview
    // appears.
    ia::Interaction& ui = ia::ui();
    // Declared outside the try block because the preview runs after it; an exception from the
    // preview is not handled here.
    report::Document doc;
    try {
        form.prepare();
        const QString line = form.messageLine();
        if (!line.isEmpty())
            ui.addMessageLine(line);
        form.open(dm->data());
        ui.hideMessageWindow();
        // Must come before the layout, which reads the approved sum from the first row.
        if (form.qrZdbrTmp.rowCount() == 0) {
            if (tellsEmpty)
                ui.message(i2NoDataMessage(kpk, kfk));
            return;
        }
        doc = form.layout();
    } catch (const forms::FormError& e) {
        // The text of a FormError is meant for the user and is shown as it is; other exceptions
        // get the general load message.
        ui.hideMessageWindow();
        ErrorMessage(e);
        return;
    } catch (const std::exception&) {
        ui.hideMessageWindow();
        ErrorMessage(kFormLoadError);
        return;
    }
    cutnote::preview(doc, 80);
}

}  // namespace

void PreviewR_ikoshtPr2(qint64 kpk, qint64 kfk) {
    TfrmR_ikoshtPr2 form;
    runI2(form, true, kpk, kfk);
}

// An empty table passes without a message here, so the two codes are not used and zeros are
// enough.
void PreviewR_ikoshtzsfPr2() {
    TfrmR_ikoshtzsfPr2 form;
    runI2(form, false, 0, 0);
}

void PreviewR_iplanPr2(qint64 kpk, qint64 kfk) {
    TfrmR_iplanPr2 form;
    runI2(form, true, kpk, kfk);
}

}  // namespace est
