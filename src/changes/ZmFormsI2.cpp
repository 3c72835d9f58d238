// The print forms of the certificates of changes: the certificate of changes to the estimate
// (ZmnriTmp.Dbf) and of changes to the general-fund plan (the nine lines in ZminmTmp.Dbf). Both
// print the lines in the order the builder wrote them.

#include "changes/ZmFormParts.h"
#include "changes/ZmFormsI.h"
#include "changes/ZmReports.h"
#include "changes/ZmReportsI.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtI2Forms.h"
#include "platform/files/FileOps.h"
#include "platform/report/FormKit.h"
#include "platform/report/Report.h"
#include "platform/sql/Connection.h"

#include <optional>

using namespace est::forms;
using namespace chg::forms;
using namespace report;

namespace chg {

namespace {

// These fonts share names with those of registerFonts, but the values differ: the title here is 12
// high, in the registers 11. This file does not open that namespace, so a change there does not
// reach the certificates.
const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kLabelFont(Family::TimesNewRoman, 9);
const Font kBoldFont(Family::TimesNewRoman, 10, true);
const Font kUnitFont(Family::TimesNewRoman, 10, true, true);
const Font kHeadFont(Family::TimesNewRoman, 8, true);
const Font kSmallFont(Family::Arial, 6);
const Font kNameFont(Family::Arial, 7);
const Font kAmountFont(Family::Arial, 7);
const Font kPageFont(Family::Arial, 8, true);

// Counted from 0, while the month fields are counted from 1: entry 0 heads the column SUTV1R.
const QStringList kMonths = {QStringLiteral("січень"),  QStringLiteral("лютий"),    QStringLiteral("березень"),
                             QStringLiteral("квітень"), QStringLiteral("травень"),  QStringLiteral("червень"),
                             QStringLiteral("липень"),  QStringLiteral("серпень"),  QStringLiteral("вересень"),
                             QStringLiteral("жовтень"), QStringLiteral("листопад"), QStringLiteral("грудень")};

// A lead column has an empty field list, so its text comes from the switch in buildDetail().
Column lead(Column::Kind kind, const QString& name, double width) { return {kind, name, width, {}}; }
// The field serves as the column's name and as its single source. amountText() relies on both: it
// compares the name and reads the first field.
Column amount(const QString& field, double width) { return {Column::Amount, field, width, {field}}; }

// The widths are 20, 88 and three times 26, together 186. In the captions the numbers before the
// text are column and row, those after it the spans: "h.change" covers columns 2 and 3 in the top
// row, with the two funds under it, and the total at column 4 runs through both rows.
TableSpec estimateSpec() {
    TableSpec s;
    // The column names matter beyond this spec: buildDetail() looks up the cell "name" to set its
    // font and alignment. That column has the kind Code, while the one called "code" has the kind
    // Kekv.
    s.columns << lead(Column::Kekv, QStringLiteral("code"), 20) << lead(Column::Code, QStringLiteral("name"), 88)
              << amount(QStringLiteral("SUTVGR"), 26) << amount(QStringLiteral("SUTVSGR"), 26)
              << amount(QStringLiteral("SUTVTGR"), 26);
    s.headerRows = {6, 8};
    s.captions << HeaderCaption{QStringLiteral("h.code"), 0, 0, QStringLiteral("Код"), 1, 2}
               << HeaderCaption{QStringLiteral("h.name"), 1, 0, QStringLiteral("Найменування"), 1, 2}
               << HeaderCaption{QStringLiteral("h.change"), 2, 0, QStringLiteral("Сума змін (+, -) "), 2, 1}
               << HeaderCaption{QStringLiteral("h.SUTVGR"), 2, 1, QStringLiteral("загальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 3, 1, QStringLiteral("спеціальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVTGR"), 4, 0, QStringLiteral("Разом"), 1, 2};
    return s;
}

// Two lead columns, twelve months and the year make 15 columns, with a total width of 13 + 56 +
// 186 + 20 = 275. The change caption spans the 13 amounts, the months caption below it the first
// 12 of them, and the year takes the last column, number 14, through the two lower header rows.
TableSpec planSpec() {
    TableSpec s;
    s.columns << lead(Column::Kekv, QStringLiteral("code"), 13) << lead(Column::Code, QStringLiteral("name"), 56);
    // The loop makes the names SUTV1R to SUTV12R, which must match the fields of the work table.
    for (int m = 1; m <= 12; ++m)
        s.columns << amount(QStringLiteral("SUTV%1R").arg(m), 15.5);
    s.columns << amount(QStringLiteral("SUTVRR"), 20);
    s.headerRows = {5, 5, 6};
    s.captions << HeaderCaption{QStringLiteral("h.code"), 0, 0, QStringLiteral("КЕКВ"), 1, 3}
               << HeaderCaption{QStringLiteral("h.name"), 1, 0, QStringLiteral("Найменування "), 1, 3}
               << HeaderCaption{QStringLiteral("h.change"), 2, 0, QStringLiteral("Сума змін"), 13, 1}
               << HeaderCaption{QStringLiteral("h.months"), 2, 1, QStringLiteral("у тому числі за місяцями:"), 12, 1};
    // Here m starts at 0, so the name needs m + 1 and the column 2 + m: the last turn gives
    // SUTV12R in column 13, just before the year.
    for (int m = 0; m < 12; ++m)
        s.captions << HeaderCaption{QStringLiteral("h.SUTV%1R").arg(m + 1), 2 + m, 2, kMonths[m]};
    s.captions << HeaderCaption{QStringLiteral("h.SUTVRR"), 14, 1, QStringLiteral("Разом на  рік"), 1, 2};
    return s;
}

bool fourDigits(qint64 code) { return code >= 1000 && code <= 9999; }

// The style a line's name takes by its code; none for a code that keeps the previous line's.
struct NameStyle {
    LineStyle style;
    bool centred;
};
std::optional<NameStyle> nameStyleOf(qint64 code) {
    // The tests run from special codes to wider ranges and the first match decides. These two
    // codes are the only ones that centre the name.
    if (code == 10 || code == 17)
        return NameStyle{LineStyle::BoldCentred, true};
    if (code >= 14 && code <= 16)
        return NameStyle{LineStyle::Italic, false};
    // A four-digit code is set in regular type if it does not end in 0, such as 2111. The four
    // codes listed by value do end in 0 and would otherwise fall through to the last return.
    if ((fourDigits(code) && code % 10 != 0) || code == 2410 || code == 2420 || code == 2430 || code == 2440)
        return NameStyle{LineStyle::Regular, false};
    // Long codes are regular except for two: 25010000 is italic, 25010100 is not.
    if (code >= 100000)
        return NameStyle{code == 25010000 || code == 25020000 ? LineStyle::Italic : LineStyle::Regular, false};
    // Reached, for example, by round four-digit codes such as 2200 and by 11, 12, 13, 18 and 19.
    // The caller then leaves its stored style as it was.
    return std::nullopt;
}

// The certificate of changes to the estimate (Estimate) or to the plan (Plan).
class TfrmR_iZm2 : public WorkTableForm {
public:
    // The list needs an entry for each variant, so the estimate's table stands in the special-fund
    // place too; the openers here use just Estimate and Plan. The two codes serve the message of
    // an empty certificate and take no part in the query.
    TfrmR_iZm2(Variant v, qint64 kpk, qint64 kfk)
        : WorkTableForm(v, {estimateSpec, estimateSpec, planSpec}), m_kpk(kpk), m_kfk(kfk) {}

    QString messageLine() const {
        return m_variant == Plan ? QStringLiteral("Формування даних для довідки про зміни індивідуального плану "
                                                  "асигнувань загального фонду бюджету ...")
                                 : QStringLiteral("Формування даних для довідки про зміни індивідуального кошторису ...");
    }

    // The names come from subqueries, not from a join: a line whose KPOLR is not found in Fpo.dbf
    // keeps its place with NULL names, where an inner join would drop it. The query is put
    // together in pieces, and each piece has its placeholders filled before it is appended.
    void open(sql::Connection& db) {
        const QString fpo = sql::Connection::tableName(QStringLiteral("Fpo.dbf"));
        QString q = QStringLiteral("SELECT zr.*, (SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kpol, "
                                   "(SELECT f.KOKPO FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kokpo")
                        .arg(fpo);
        if (m_variant == Plan) {
            // The query below reads the code names from Klstt.Dbf in the data folder, so the copy
            // has to be made before the load. The estimate needs none, as its lines bring their
            // names in NKEKVR.
            files::copyFile(files::resolve(dm->ndiDir() + QStringLiteral("/Klstt.Dbf")),
                            dm->dataDir() + QStringLiteral("/Klstt.Dbf"));
            // Lines without a KVKR are left out of the plan certificate; the estimate's branch has
            // no such filter.
            q += QStringLiteral(", (SELECT k.NA FROM %1 k WHERE k.KEKV = zr.KEKVR) AS Nkekvr FROM %2 zr "
                                "WHERE zr.KVKR IS NOT NULL")
                     .arg(sql::Connection::tableName(QStringLiteral("Klstt.Dbf")), sql::Connection::tableName(kZminmTmp));
        } else {
            q += QStringLiteral(" FROM %1 zr").arg(sql::Connection::tableName(kZmnriTmp));
        }
        // The order counts for more than looks: in the estimate a name may take its style from the
        // line above, so sorting by code would change how lines are printed.
        q += QStringLiteral(" ORDER BY zr.rowid");
        Tdm::load(qrZdbrTmp, db, q);
    }

    report::Document layout();
    QString emptyMessage() const { return est::i2NoDataMessage(m_kpk, m_kfk); }

private:
    QString basis() const;
    QString amountText(const Column& c) const;
    void buildTitle();
    void buildDetail();
    void buildSummary();

    qint64 m_kpk, m_kfk;
    // The style and the alignment carry over from line to line during a print, which is why they
    // are members and why layout() resets them.
    LineStyle m_style = LineStyle::Regular;
    bool m_centred = false;
    bool m_technicalCodePrinted = false;
};

// Composes the line naming the document that the changes rest on. The plan's table keeps number
// and date in NOM and DAT, the estimate's in NOMR and DATR. With FormMode 1, number 15 and 14 May
// 2026 the result is "Згідно довідки Мінфіну № 15 від 14 травня 2026р."; any mode but 1 and 11
// leaves blanks to fill in by hand.
QString TfrmR_iZm2::basis() const {
    const bool plan = m_variant == Plan;
    const QString nom = value(plan ? QStringLiteral("NOM") : QStringLiteral("NOMR")).toString().trimmed();
    const QString dat = dateText(value(plan ? QStringLiteral("DAT") : QStringLiteral("DATR")).toDate());
    switch (settings().FormMode) {
    case 1:
        return QStringLiteral("Згідно довідки Мінфіну № ") + nom + QStringLiteral(" від ") + dat;
    case 11:
        return QStringLiteral("Згідно довідки головного розпорядника № ") + nom + QStringLiteral(" від ") + dat;
    default:
        return QStringLiteral("довідка № _____ від ________________");
    }
}

// Formats an amount, with most of the care given to zeros. In the estimate a nonzero amount prints
// whatever the code. A zero is blank for codes 18 and 19, "x" in the general fund where the code
// allows no such amount, and "0" elsewhere: 25010000 gets "x" under SUTVGR and "0" under SUTVSGR,
// while 2111 gets "0" in both.
QString TfrmR_iZm2::amountText(const Column& c) const {
    const QVariant v = value(c.fields.first());
    const Currency m = money(v);
    // The plan leaves here, so the rules for single codes below concern the estimate alone.
    if (m_variant == Plan)
        return amountCell(m, false);
    const qint64 code = number(QStringLiteral("KEKVR"));
    const bool blankLine = code == 18 || code == 19;
    if (!m.isZero())
        return amountCell(m, true);
    if (blankLine)
        return {};
    // A zero in the general fund of a line that has none there (receipts, incomes, financing).
    if (c.name == QStringLiteral("SUTVGR") && code != 10 && !(code >= 16 && code <= 19) && !fourDigits(code))
        return QStringLiteral("x  ");
    // Left for zeros of the special fund and the total, and in the general fund for codes 10, 16,
    // 17 and the four-digit ones.
    return QStringLiteral("0");
}

// Clears what the last print left behind before any band is built: otherwise a first line without
// a style rule would take the style of the former last line, and the footnote could appear without
// its line.
report::Document TfrmR_iZm2::layout() {
    m_style = LineStyle::Regular;
    m_centred = false;
    m_technicalCodePrinted = false;
    report = Report();
    report.page.orientation = m_variant == Plan ? QPageLayout::Landscape : QPageLayout::Portrait;
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    buildTitle();
    m_spec.addHeader(report.columnHeader, kHeadFont);
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
    return report.layout();
}

// Works down the page: the approval block at the right, the headings with number and date beside
// them, then the classification lines.
void TfrmR_iZm2::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    const bool plan = m_variant == Plan;
    const double blockWidth = 85;

    kit::Stack approval(t, width - blockWidth, 0, blockWidth);
    kit::addApproval(approval, QStringLiteral("approval"),
                     {QStringLiteral("ЗАТВЕРДЖУЮ"), QStringLiteral("( посада )"),
                      QStringLiteral("(підпис)     (ініціали і прізвище)"), QStringLiteral("М.П.")},
                     {[] { return QVariant(position125(settings().PKer)); },
                      [] { return QVariant(settings().Ker.trimmed()); }},
                     kPlainFont, kBoldFont, kSmallFont);

    kit::Stack head(t, 0, approval.y() + 2, width);
    head.text(QStringLiteral("title1"), QStringLiteral("ДОВІДКА"), kTitleFont, Qt::AlignHCenter);
    head.paragraph(QStringLiteral("title2"), [plan] {
        return QVariant(plan ? QStringLiteral("про зміни до плану асигнувань (за винятком надання кредитів з бюджету)  "
                                              "загального фонду бюджету")
                             : QStringLiteral("про зміни до кошторису"));
    }, kTitleFont, Qt::AlignHCenter);
    head.text(QStringLiteral("title3"), QStringLiteral("на ") + QString::number(today().year()) + QStringLiteral(" рік"),
              kTitleFont, Qt::AlignHCenter);
    // Equals the top of the heading stack, so the number and date stand at the right on the level
    // of the headings. Each has a label 15 wide and then a rule 30 wide to write on, which reaches
    // the right edge.
    const double numberTop = approval.y() + 2;
    t.text(QStringLiteral("number"), QRectF(width - 45, numberTop, 15, 4.5), QStringLiteral("Номер"), kLabelFont);
    t.hline(QStringLiteral("number.rule"), width - 30, numberTop + 4.5, 30);
    t.text(QStringLiteral("date"), QRectF(width - 45, numberTop + 6, 15, 4.5), QStringLiteral("Дата"), kLabelFont);
    t.hline(QStringLiteral("date.rule"), width - 30, numberTop + 10.5, 30);
    head.gap(2);

    // The classification lines: a caption at the left, the code and its name over a rule.
    const double labelWidth = 78, codeLeft = 80, codeWidth = 20, nameLeft = 102;
    // The running top of the next classification line; the lambda below moves it on, so the order
    // of the calls is the order on the page.
    double line = head.y();
    // Adds one captioned line and steps down. The label may need several text lines of 4 each, and
    // the code and name sit at its foot, on the rule. With line at 60 and labelLines 2 the bottom
    // is 68, the fields run from 63.5 to 68, and the next line starts at 70.
    const auto classification = [&](const QString& name, const QString& label, kit::Value code, kit::Value text,
                                    double labelLines, const Font& font) {
        t.text(name + QStringLiteral(".label"), QRectF(0, line, labelWidth, 4), label, kLabelFont);
        const double bottom = line + 4 * labelLines;
        if (code)
            t.field(name + QStringLiteral(".code"), QRectF(codeLeft, bottom - 4.5, codeWidth, 4.5), code, kBoldFont,
                    Qt::AlignHCenter | Qt::AlignBottom);
        // Without a code the name moves left into the code's place, from 102 to 80, and gains that
        // width.
        t.field(name, QRectF(code ? nameLeft : codeLeft, bottom - 4.5,
                             width - (code ? nameLeft : codeLeft), 4.5),
                text, font, Qt::AlignLeft | Qt::AlignBottom);
        t.hline(name + QStringLiteral(".rule"), codeLeft, bottom, width - codeLeft);
        line = bottom + 2;
    };
    classification(QStringLiteral("budgetKind"), QStringLiteral("Вид бюджету"), {}, [] {
        return QVariant(settings().VidB == QStringLiteral("ДБ") ? QStringLiteral("державний бюджет")
                                                                 : QStringLiteral("місцевий"));
    }, 1, kBoldFont);
    classification(QStringLiteral("institution"), QStringLiteral("код за ЄДРПОУ та найменування бюджетної установи"),
                   // The plan certificate names the institution without its EDRPOU code.
                   plan ? kit::Value() : kit::Value([this] {
                       return QVariant(value(QStringLiteral("N_kokpo")).toString().trimmed());
                   }),
                   [this, plan] {
                       const QString n = FixUkrLetters(value(QStringLiteral("N_kpol")).toString());
                       return QVariant(plan ? n : n.trimmed());
                   },
                   2, kUnitFont);
    classification(QStringLiteral("kvk"),
                   plan ? QStringLiteral("код та назва відомчої класифікації видатків та кредитування")
                        : QStringLiteral("код та назва відомчої класифікації видатків та кредитування бюджету"),
                   [this] { return QVariant(QString::number(number(QStringLiteral("KVKR")))); },
                   [this] {
                       return QVariant(mainUnitName(value(QStringLiteral("KVKR")), settings().VidB == QStringLiteral("ДБ"),
                                                    true)
                                           .trimmed());
                   },
                   2, kBoldFont);
    classification(
        QStringLiteral("programme"),
        plan ? QStringLiteral("код та назва програмної класифікації видатків та кредитування державного бюджету (код та "
                              "назва тимчасової  класифікації видатків та кредитування місцевих бюджетів)")
             : QStringLiteral("код та назва програмної класифікації видатків та кредитування державного бюджету      "
                              "(код та назва тимчасової  класифікації видатків та кредитування місцевих бюджетів) "),
        [this] { return QVariant(programmeCode(number(QStringLiteral("KPKR")), number(QStringLiteral("KFKR")))); },
        [this] { return QVariant(programmeName(number(QStringLiteral("KPKR")), number(QStringLiteral("KFKR")))); }, 4,
        kBoldFont);
    // An empty code again, so the sentence from basis() gets the full width of the rule.
    classification(QStringLiteral("basis"), QStringLiteral("Підстава"), {}, [this] { return QVariant(basis()); }, 1,
                   kBoldFont);
    t.text(QStringLiteral("uah"), QRectF(width - 20, line + 1, 20, 4.5), QStringLiteral("(грн)"), kPlainFont,
           Qt::AlignRight);
}

void TfrmR_iZm2::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    const bool plan = m_variant == Plan;
    m_spec.addCells(d, 4, [this, plan](const Column& c) -> QString {
        const qint64 code = number(QStringLiteral("KEKVR"));
        switch (c.kind) {
        case Column::Code:
            // The plan's names were joined from Klstt.Dbf in open(); the estimate's come from the
            // work table itself.
            return FixUkrLetters(value(plan ? QStringLiteral("Nkekvr") : QStringLiteral("NKEKVR")).toString());
        case Column::Kekv:
            // The asterisk on 5000 refers to the footnote that buildSummary() adds.
            if (plan)
                return code == 5000 ? QStringLiteral(" 5000*") : QString::number(code);
            // The estimate hides the codes 10 and 13 to 19, whose lines show just a name; 11, 12
            // and codes such as 2111 are printed.
            return code == 10 || (code >= 13 && code <= 19) ? QString() : QString::number(code);
        case Column::Amount:
            return amountText(c);
        case Column::Level:
            break;
        }
        return {};
    }, kNameFont, kAmountFont);
    Element& name = d.element(QStringLiteral("name"));
    name.align = Qt::AlignLeft | Qt::AlignVCenter;
    if (plan) {
        // The flag is set after printing and only for a line that was really printed, so the
        // footnote cannot refer to an absent one.
        d.afterPrint = [this](bool printed) {
            if (printed && number(QStringLiteral("KEKVR")) == 5000)
                m_technicalCodePrinted = true;
        };
        // Plan lines keep one style, so the styling by code below is for the estimate only.
        return;
    }
    // A code no rule reaches keeps the style and alignment of the line printed before it.
    d.beforePrint = [this](BandPrint& bp) {
        if (const auto s = nameStyleOf(number(QStringLiteral("KEKVR")))) {
            m_style = s->style;
            m_centred = s->centred;
        }
        Element& n = bp[QStringLiteral("name")];
        // Font and alignment are set for each line, also where the code has no rule: the members
        // then still hold the values of an earlier line.
        n.font = styled(n.font, m_style);
        n.align = (m_centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        return true;
    };
}

void TfrmR_iZm2::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    double top = 0;
    if (m_variant == Plan) {
        // The total line over the detail lines: a zero month prints 0.
        const kit::ColumnGrid grid = m_spec.grid();
        Element& label = grid.text(s, QStringLiteral("total"), 0, 0, 4.5, QStringLiteral("УСЬОГО"),
                                   kNameFont.withBold(), Qt::AlignLeft | Qt::AlignVCenter, AllSides, 2);
        label.padding = kit::kCellPadding;
        // The totals are taken from all loaded rows when the band prints, without running sums.
        // This agrees with the page because the plan's detail band skips no line; a filter added
        // there would have to be repeated here. Rows of 100 and -30 in a month give 70.
        m_spec.addAmounts(s, 0, 4.5, [this](int k) {
            const Column& c = m_spec.columns[m_spec.amountColumns()[k]];
            Currency sum;
            for (int r = 0; r < qrZdbrTmp.rowCount(); ++r)
                sum += sumOf(qrZdbrTmp, r, c.fields);
            return amountCell(sum, true);
        }, kAmountFont.withBold());
        // The total line is 4.5 high, so the signatures start 1.5 below it; the estimate has no
        // total line and starts them at 0.
        top = 6;
    }
    const double bottom = addUnitSignatures(s, width, top, QStringLiteral("(ініціали і прізвище)"), kPlainFont, kSmallFont);
    if (m_variant == Plan) {
        s.text(QStringLiteral("footnote"), QRectF(0, bottom, width, 5),
               QStringLiteral("* Це технічний код, який включає в себе всі коди економічної класифікації видатків "
                              "бюджету, крім тих, що виділені окремо."),
               kLabelFont);
        // The decision has to wait for printing: while the bands are being built no detail line
        // has been printed and the flag is still false. Hiding the element leaves the rest of the
        // band as it is.
        s.beforePrint = [this](BandPrint& bp) {
            if (!m_technicalCodePrinted)
                bp[QStringLiteral("footnote")].visible = false;
            return true;
        };
    }
}

// No copy of the body book is asked for, since the certificate's query does not read it. The
// message for an empty selection is made beforehand from the two programme codes.
void runCertificate(WorkTableForm::Variant v, qint64 kpk, qint64 kfk) {
    TfrmR_iZm2 form(v, kpk, kfk);
    runOpener(form, {false, false, form.emptyMessage()});
}

}  // namespace

void PrintR_ikoshtZm2(qint64 kpk, qint64 kfk) { runCertificate(WorkTableForm::Estimate, kpk, kfk); }
void PrintR_iplanZm2(qint64 kpk, qint64 kfk) { runCertificate(WorkTableForm::Plan, kpk, kfk); }

}  // namespace chg
