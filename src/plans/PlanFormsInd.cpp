/*
 * Builds the printed form of an individual plan of budget use, annual or monthly, and runs the
 * previews of that form and of the consolidated one. `open` loads the rows and the approved sum,
 * then `layout` turns them into a document; it works out the sum in words and the column totals
 * first, because the title and summary callbacks read them. The annual flag given to the
 * constructor decides the work table, the columns, the page and the signature blocks. The Preview
 * functions only describe a run as an `Opener`, and `runOpener` carries it out, from copying books
 * to messages and cleaning up. The work table has to be filled beforehand by the matching builder.
 */
#include "plans/PlanForms.h"

#include "estimates/FormBands.h"

#include "data/CodeChecks.h"
#include "data/CutShortNote.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "plans/PlanReports.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"
#include "platform/report/FormKit.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

using namespace est::forms;
using namespace report;

namespace plans {

namespace {

const Font kTitleFont(Family::TimesNewRoman, 12, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kBoldFont(Family::TimesNewRoman, 10, true);
const Font kNameFont(Family::TimesNewRoman, 9, true, true);
const Font kHeadFont(Family::TimesNewRoman, 8, true);
const Font kSmallFont(Family::CourierNew, 6, true);
const Font kPageFont(Family::CourierNew, 8, true);
const Font kLineFont(Family::Arial, 8);

const QString kUzl = QStringLiteral("Uzl.Dbf");
const QString kKlstt = QStringLiteral("Klstt.Dbf");

const QStringList& kMonths = monthNames();

// The total column names two fields, so its cell is their sum and needs no stored column: 100 in
// SUTVGR and 50 in SUTVSGR print 150.
TableSpec annualSpec() {
    TableSpec s;
    s.columns << leadColumn(Column::Level, "number", 14) << leadColumn(Column::Kekv, "name", 85)
              << amountColumn(QStringLiteral("SUTVGR"), 31) << amountColumn(QStringLiteral("SUTVSGR"), 31)
              << amountColumn(QStringLiteral("SUTVTGR"), 33, {QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")});
    s.headerRows = {10};
    s.captions << HeaderCaption{QStringLiteral("h.number"), 0, 0, QStringLiteral("№ з/п ")}
               << HeaderCaption{QStringLiteral("h.name"), 1, 0, QStringLiteral("Показники")}
               << HeaderCaption{QStringLiteral("h.SUTVGR"), 2, 0, QStringLiteral("загальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVSGR"), 3, 0, QStringLiteral("спеціальний фонд")}
               << HeaderCaption{QStringLiteral("h.SUTVTGR"), 4, 0, QStringLiteral("Разом")};
    return s;
}

// The widths add up to 276 (60 + 12 * 16 + 24) against 194 in the annual form, and `layout` turns
// the page to landscape for it.
TableSpec monthlySpec() {
    TableSpec s;
    s.columns << leadColumn(Column::Kekv, "name", 60);
    s.captions << HeaderCaption{QStringLiteral("h.name"), 0, 0, QStringLiteral("Показники")};
    for (int m = 1; m <= 12; ++m) {
        // Month m stands in grid column m, because column 0 holds the name, while the list of
        // month names starts at 0: January is column 1 and kMonths[0].
        s.columns << amountColumn(QStringLiteral("SUTV%1R").arg(m), 16);
        s.captions << HeaderCaption{QStringLiteral("h.SUTV%1R").arg(m), m, 0, kMonths[m - 1]};
    }
    // The year figure is read from its own stored field and not added up from the twelve months,
    // so the two agree only as far as the table does.
    s.columns << amountColumn(QStringLiteral("SUTVRR"), 24);
    s.captions << HeaderCaption{QStringLiteral("h.SUTVRR"), 13, 0, QStringLiteral("Разом на  рік")};
    s.headerRows = {8};
    return s;
}

// The numbering of the main lines.
QString lineNumber(qint64 kekv) {
    // 17 is the code formPlanVrI writes for the overall line, so that line becomes number 1 and
    // the four main codes its subitems. Other codes print an empty number cell.
    switch (kekv) {
    case 17: return QStringLiteral("1");
    case 2000: return QStringLiteral("1.1");
    case 3000: return QStringLiteral("1.2");
    case 4110: return QStringLiteral("1.3");
    case 4210: return QStringLiteral("1.4");
    default: return {};
    }
}

// The style of a line by its economic code; false when no rule names the code.
bool styleOf(qint64 k, Font& font) {
    const auto in = [k](std::initializer_list<qint64> codes) { return std::find(codes.begin(), codes.end(), k) != codes.end(); };
    const auto range = [k](qint64 a, qint64 b) { return k >= a && k <= b; };
    bool bold = false, italic = false;
    // The lists are tried in turn and the first match decides: 2000 is bold, 2110 bold italic,
    // 2111 italic. The last list sets no style and only confirms that a code such as 2210 is known
    // and prints plain.
    if (in({17, 2000, 3000, 4110, 4210, 2700, 2800, 3100, 3200, 9000}))
        bold = true;
    else if (in({2110, 2120, 2200, 2400, 2600}))
        bold = italic = true;
    else if (in({2111, 2112, 2281, 2282, 3121, 3122, 3131, 3132}) || range(2271, 2275) || range(3141, 3143) ||
             range(4111, 4113))
        italic = true;
    else if (!(in({2210, 2220, 2230, 2240, 2250, 2260, 2270, 2280, 2410, 2420, 2610, 2620, 2630, 2710, 2720, 2730,
                   3110, 3120, 3130, 3140, 3150, 3160, 3210, 3220, 3230, 3240, 4220}) ||
               range(4121, 4123)))
        return false;
    // Written only once a rule has matched. On false the caller's font stays as it was, and
    // buildDetail relies on that to carry a style over from the line before.
    font = kLineFont;
    font.bold = bold;
    font.italic = italic;
    return true;
}

// A name of a cache by its code column, through the letter fix of the prints; empty when missing.
QString cachedName(const MemTable& cache, const QString& column, qint64 code) {
    // A cache lacking either column gives an empty name, the same answer as for a code that isn't
    // found.
    if (cache.fieldIndex(column) < 0 || cache.fieldIndex(QStringLiteral("Namep")) < 0)
        return {};
    const int row = cache.findRow(column, {code});
    return row < 0 ? QString() : FixUkrLetters(cache.value(row, QStringLiteral("Namep")).toString().trimmed());
}

// Only the exact value ДБ counts as a state budget; any other setting is treated as local. This
// reads VidB, whereas stateBudget in PlanReports.cpp reads BudgKind, so the two can differ.
bool stateKind() { return settings().VidB == QStringLiteral("ДБ"); }

}  // namespace

// The code printed in the title, filled with leading zeros to a fixed width: 501010 becomes
// 0501010 in a state budget, and 70101 becomes 070101 in a local one.
QString individualCode(qint64 kpkr, qint64 kfkr) {
    // Plan rows of every local budget carry the functional code (with programme 0), so a local
    // budget prints that code whichever local classification it keeps.
    if (stateKind())
        return QStringLiteral("%1").arg(kpkr, 7, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(kfkr, 6, 10, QLatin1Char('0'));
}

// Has to branch on the same test as individualCode, or the title would show the code of one
// classification beside the name of another. A code missing from the cache gives an empty name.
QString individualCodeName(qint64 kpkr, qint64 kfkr) {
    if (stateKind())
        return cachedName(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kpkr);
    return cachedName(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kfkr);
}

// The columns are derived from the flag once, here; the header, the cells and the totals are later
// all taken from m_spec, which keeps them in step.
TfrmR_iPlanV::TfrmR_iPlanV(bool annual) : m_annual(annual), m_spec(annual ? annualSpec() : monthlySpec()) {}

// Reads the table that formPlanVrI or formPlanVmI has filled. Ordering by rowid keeps the lines in
// the order they were appended, so the overall line of the annual plan comes first.
void TfrmR_iPlanV::open(sql::Connection& db) {
    const QString work = m_annual ? kZpvriTmp : kZpvmiTmp;
    const QString fpo = sql::Connection::tableName(QStringLiteral("Fpo.dbf"));
    // The names are scalar subqueries and not a join, so a line whose unit is missing from Fpo is
    // still returned, with null names.
    QString names = QStringLiteral("(SELECT f.NPOP FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kpol, "
                                   "(SELECT f.KOKPO FROM %1 f WHERE f.KPOL = zr.KPOLR) AS N_kokpo")
                        .arg(fpo);
    // The annual lines already carry their names in NKEKVR, written by formPlanVrI. The monthly
    // ones hold none and take them from the Klstt copy in the data folder.
    if (!m_annual)
        names += QStringLiteral(", (SELECT k.NA FROM %1 k WHERE k.KEKV = zr.KEKVR) AS Nkekvr")
                     .arg(sql::Connection::tableName(kKlstt));
    Tdm::load(rows, db, QStringLiteral("SELECT zr.*, %1 FROM %2 zr WHERE zr.KVKR IS NOT NULL ORDER BY zr.rowid")
                            .arg(names, sql::Connection::tableName(work)));
    m_approved = Currency();
    if (m_annual) {
        // Row 0 is the overall line, whose two funds cover the whole plan. Summing all rows would
        // count the same money again at each level of the hierarchy. An empty table leaves the sum
        // at zero.
        if (rows.rowCount())
            m_approved = sumOf(rows, 0, {QStringLiteral("SUTVGR"), QStringLiteral("SUTVSGR")});
    } else {
        // The approved sum of the monthly plan is the year column of the whole work table.
        sql::Query q(db, QStringLiteral("SELECT SUM(SUTVRR) FROM ") + sql::Connection::tableName(work));
        q.exec();
        if (q.rowCount())
            m_approved = money(q.value(0, 0));
    }
}

report::Document TfrmR_iPlanV::layout() {
    try {
        m_words = SignedAmountInWords(m_approved);  // a negative sum prints "Мінус" and its words
    } catch (const std::out_of_range& e) {
        // An amount that can't be put into words becomes a FormError, so that runOpener shows this
        // text and not its general failure message.
        throw FormError(e.what());
    }
    // The starting style for the annual lines: if the first line's code has no rule, it prints
    // bold.
    m_style = Font(kLineFont);
    m_style.bold = true;
    // Made afresh on each call, so laying the form out twice doesn't double the totals. The index
    // counts amount columns, not grid columns.
    m_totals = QVector<Currency>(int(m_spec.amountColumns().size()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QList<int> cols = m_spec.amountColumns();
        for (int k = 0; k < cols.size(); ++k)
            m_totals[k] += sumOf(rows, r, m_spec.columns[cols[k]].fields);
    }
    // A new Report drops the bands of an earlier call. The orientation and margins must be set
    // before the bands are built, because buildTitle and buildSummary take their width from the
    // page.
    report = Report();
    report.page.orientation = m_annual ? QPageLayout::Portrait : QPageLayout::Landscape;
    report.page.margins = m_annual ? QMarginsF(10, 3, 3, 5) : QMarginsF(8, 5, 3, 5);
    bindRows();
    buildTitle();
    m_spec.addHeader(report.columnHeader, kHeadFont);
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
    return report.layout();
}

// Places the approval block at the right, for the annual form an agreement block at the left, and
// below them the heading, the unit and the classification codes.
void TfrmR_iPlanV::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    const double blockWidth = 95;

    // One signature: a line for the position above a line for the person. Both sources are plain
    // function pointers, so the lambdas passed in can't capture anything, and the inner lambdas
    // copy the pointers so as not to depend on this scope.
    const auto signer = [&](kit::Stack& st, const QString& prefix, QString (*position)(), QString (*person)()) {
        st.captioned(prefix + QStringLiteral(".position"), [position] { return QVariant(position()); }, kPlainFont,
                     QStringLiteral("( посада )"), kSmallFont);
        st.gap(1);
        st.captioned(prefix + QStringLiteral(".person"), [person] { return QVariant(person()); }, kPlainFont,
                     QStringLiteral("(підпис)    (ініціали і прізвище)"), kSmallFont);
        st.gap(1);
    };
    const auto approvedSum = [this] {
        return QVariant(QStringLiteral("Затверджений у сумі ") + totalText(m_approved).trimmed() + QStringLiteral(" грн."));
    };

    kit::Stack approval(t, width - blockWidth, 0, blockWidth);
    approval.field(QStringLiteral("approval.sum"), approvedSum, kPlainFont);
    approval.paragraph(QStringLiteral("approval.words"), [this] { return QVariant(m_words); },
                       Font(Family::TimesNewRoman, 10, true, true));
    approval.text(QStringLiteral("approval.wordsCaption"), QStringLiteral("(сума літерами і цифрами)"), kSmallFont,
                  Qt::AlignHCenter);
    approval.gap(1);
    double top = 0;
    // The annual form takes its approval from PKeru and Keru and its agreement from PKer and Ker.
    // The monthly form has the approval alone, and there it is signed with PKer and Ker.
    if (m_annual) {
        signer(approval, QStringLiteral("approval"), [] { return position125(settings().PKeru); },
               [] { return settings().Keru.trimmed(); });
        approval.text(QStringLiteral("approval.seal"), QStringLiteral("М. П."), kPlainFont);
        approval.captioned(QStringLiteral("approval.date"), [] { return QVariant(QString()); }, kPlainFont,
                           QStringLiteral("(число, місяць, рік)"), kSmallFont);
        kit::Stack agreed(t, 0, 0, blockWidth);
        agreed.text(QStringLiteral("agreed.heading"), QStringLiteral("Погоджено"), kTitleFont);
        agreed.gap(1);
        signer(agreed, QStringLiteral("agreed"), [] { return position125(settings().PKer); },
               [] { return settings().Ker.trimmed(); });
        agreed.text(QStringLiteral("agreed.seal"), QStringLiteral("М. П."), kPlainFont);
        agreed.captioned(QStringLiteral("agreed.date"), [] { return QVariant(QString()); }, kPlainFont,
                         QStringLiteral("(число, місяць, рік)"), kSmallFont);
        // The blocks stand side by side and only the approval carries the sum and its words, so
        // the heading must clear whichever of the two ends lower.
        top = std::max(approval.y(), agreed.y());
    } else {
        signer(approval, QStringLiteral("approval"), [] { return position125(settings().PKer); },
               [] { return settings().Ker.trimmed(); });
        approval.captioned(QStringLiteral("approval.date"), [] { return QVariant(QString()); }, kPlainFont,
                           QStringLiteral("(число, місяць, рік)"), kSmallFont);
        approval.text(QStringLiteral("approval.seal"), QStringLiteral("М. П."), kPlainFont);
        top = approval.y();
    }

    kit::Stack body(t, 0, top + 3, width);
    if (m_annual) {
        body.text(QStringLiteral("title1"), QStringLiteral("ПЛАН ВИКОРИСТАННЯ БЮДЖЕТНИХ КОШТІВ"), kTitleFont,
                  Qt::AlignHCenter);
    } else {
        body.text(QStringLiteral("title1"), QStringLiteral("ПОМІСЯЧНИЙ ПЛАН ВИКОРИСТАННЯ БЮДЖЕТНИХ КОШТІВ"), kTitleFont,
                  Qt::AlignHCenter);
        // The year comes from today's date and not from the rows, so printing the same data after
        // New Year changes the heading.
        body.text(QStringLiteral("title2"), QStringLiteral("на ") + QString::number(today().year()) + QStringLiteral(" рік"),
                  kTitleFont, Qt::AlignHCenter);
    }
    body.gap(2);
    body.captioned(QStringLiteral("unit"), [this] {
        // The annual form identifies the unit by its KPOLR code, the monthly one by the KOKPO
        // looked up in Fpo.
        const QString code = m_annual ? QString::number(number(QStringLiteral("KPOLR")))
                                      : value(QStringLiteral("N_kokpo")).toString().trimmed();
        return QVariant(code + u' ' + FixUkrLetters(value(QStringLiteral("N_kpol")).toString().trimmed()));
    }, kNameFont, m_annual ? QStringLiteral("(код та назва одержувача / бюджетної установи)")
                           : QStringLiteral("(код та назва бюджетної установи)"),
                   kSmallFont);
    body.gap(1);
    body.captioned(QStringLiteral("region"), [] { return QVariant(settings().NReg.trimmed()); }, kPlainFont,
                   QStringLiteral("(найменування міста, району, області)"), kSmallFont);
    body.gap(1);
    body.field(QStringLiteral("budgetKind"), [] {
        return QVariant(QStringLiteral("Вид бюджету ") +
                        (stateKind() ? QStringLiteral("державний бюджет") : QStringLiteral("місцевий")));
    }, kPlainFont);
    body.text(QStringLiteral("kvkCaption"), QStringLiteral("код та назва відомчої класифікації видатків та кредитування"),
              kPlainFont);
    body.field(QStringLiteral("kvk"), [this] {
        return QVariant(QString::number(number(QStringLiteral("KVKR"))) + u' ' +
                        mainUnitName(value(QStringLiteral("KVKR")), stateKind(), true).trimmed());
    }, kNameFont);
    body.paragraph(QStringLiteral("codeCaption"), [this] {
        return QVariant(m_annual ? QStringLiteral("код та назва програмної класифікації видатків та кредитування державного "
                                                  "бюджету      (код та назва тимчасової  класифікації видатків та "
                                                  "кредитування місцевих бюджетів) ")
                                 : QStringLiteral("код та назва програмної класифікації видатків та кредитування державного "
                                                  "бюджету (код та назва тимчасової  класифікації видатків та "
                                                  "кредитування місцевих бюджетів)"));
    }, kPlainFont);
    body.field(QStringLiteral("code"), [this] {
        // Both codes are handed over as they are; the helpers pick the one that suits the kind of
        // budget.
        const qint64 kpk = number(QStringLiteral("KPKR")), kfk = number(QStringLiteral("KFKR"));
        return QVariant(individualCode(kpk, kfk) + u' ' + individualCodeName(kpk, kfk));
    }, kNameFont);
    // The next two elements share one line and are placed by hand: the code text takes the width
    // less 25 and the currency note the last 20, which leaves 5 between them.
    const double y = body.y() + 1;
    t.field(QStringLiteral("kekvb"), QRectF(0, y, width - 25, 4.5), [this] {
        return QVariant((m_annual ? QStringLiteral("код економічної класифікації видатків / код класифікації кредитування ")
                                  : QStringLiteral("код економічної класифікації видатків ")) +
                        QString::number(number(QStringLiteral("KEKVBR"))));
    }, kBoldFont);
    t.text(QStringLiteral("uah"), QRectF(width - 20, y, 20, 4.5), QStringLiteral("(грн)"), kPlainFont, Qt::AlignRight);
}

// A single band serves all lines. The callback finds the current row through `number`, `value` and
// m_row, and the kind of the column decides what it returns.
void TfrmR_iPlanV::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    m_spec.addCells(d, 4.5, [this](const Column& c) -> QString {
        const qint64 kekv = number(QStringLiteral("KEKVR"));
        switch (c.kind) {
        case Column::Level:
            return lineNumber(kekv);
        case Column::Kekv:
            // The two names differ in letter case: NKEKVR is a stored column of the annual table,
            // Nkekvr the alias given in `open`.
            return FixUkrLetters(value(m_annual ? QStringLiteral("NKEKVR") : QStringLiteral("Nkekvr")).toString());
        case Column::Amount: {
            const Currency v = sumOf(rows, m_row, c.fields);
            // On the overall line a general fund of exactly zero prints as x. The special fund and
            // the total of that line, and the other lines, go through amountCell even when they
            // are zero.
            if (m_annual && kekv == 17 && c.name == QStringLiteral("SUTVGR") && v.isZero())
                return QStringLiteral("x");
            return amountCell(v, true);
        }
        case Column::Code:
            break;
        }
        return {};
    }, kLineFont, kLineFont);
    // The element is looked up by the name the column specification gave it, so this has to follow
    // addCells.
    d.element(QStringLiteral("name")).align = Qt::AlignLeft | Qt::AlignVCenter;
    if (m_annual) {
        d.beforePrint = [this](BandPrint& bp) {
            // A code no rule names keeps the style of the line before it.
            styleOf(number(QStringLiteral("KEKVR")), m_style);
            // m_style is a member and so lasts from one line to the next: an unlisted code 2290
            // printed after 2282 comes out italic, as 2282 did.
            bp[QStringLiteral("name")].font = m_style;
            return true;
        };
    }
}

void TfrmR_iPlanV::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    double y = 0;
    // The annual form gets no such line: its first line is already the whole plan, and its rows
    // repeat the same money at several levels.
    if (!m_annual) {
        // The final line: the columns summed over every line.
        const kit::ColumnGrid g = m_spec.grid();
        g.text(s, QStringLiteral("total.caption"), 0, 0, 4.5, QStringLiteral("УСЬОГО"), kLineFont.withBold(),
               Qt::AlignLeft | Qt::AlignVCenter, AllSides)
            .padding = kit::kCellPadding;
        // Here k counts amount columns, as `layout` does when it fills m_totals: 0 is January, 11
        // December and 12 the year.
        m_spec.addAmounts(s, 0, 4.5, [this](int k) { return amountCell(m_totals[k], true); }, kLineFont.withBold());
        y = 4.5;
    }
    // Each call returns where its block ends, and the next one is placed from there. The first
    // starts at 9.5 under a total line (4.5 + 5) and at 5 without one.
    y = addSignerLine(s, Signer::Head, y + 5, width, QStringLiteral("(ініціали і прізвище)"), kPlainFont, kSmallFont);
    y = addSignerLine(s, Signer::Accountant, y + 3, width, QStringLiteral("(ініціали і прізвище)"), kPlainFont,
                      kSmallFont);
    s.text(QStringLiteral("seal"), QRectF(0, y + 3, 30, 5), QStringLiteral("М.П."), kPlainFont);
    kit::CaptionedField date;
    date.name = QStringLiteral("date");
    // Stands on the same line as the seal, which takes 0 to 30.
    date.rect = QRectF(35, y + 3, 50, 5);
    date.font = kPlainFont;
    date.captionFont = kSmallFont;
    date.caption = QStringLiteral("(число, місяць, рік)");
    kit::addCaptionedField(s, date, {}, QString());
}

// --- openers --------------------------------------------------------------------------------

namespace {

// What differs between the four previews. The callers fill it by position, so a new or moved field
// changes the meaning of their lists.
struct Opener {
    QStringList copies;    // books copied from NDI into the data folder
    // Set by the consolidated previews. The monthly individual one leaves its Klstt in the data
    // folder, where formPlanVrI reads the book too.
    bool deletesCopies = false;
    QString line;          // the message-window line
    QString empty;         // the message of an empty report
};

// A standard exception raised up to the end of the layout is shown as a message and followed by a
// normal return, so a caller's loop goes on to the next report. An exception from the preview
// itself is passed on to the caller.
void runOpener(PlanForm& form, const Opener& o) {
    ia::Interaction& ui = ia::ui();
    const QString folder = dm->dataDir();
    // Declared outside the try because the preview comes after it, where its exceptions must not
    // be reported as a failed build.
    report::Document doc;
    try {
        // The books have to be in the data folder before `open`, whose monthly query reads Klstt
        // there.
        for (const QString& book : o.copies)
            files::copyFile(files::resolve(dm->ndiDir() + u'/' + book), folder + u'/' + book);
        AddMessageLine(o.line);
        form.open(dm->data());
        // Closed before the preview or the message for an empty report appears; the handlers below
        // do the same before their errors.
        HideMessageWindow();
        if (form.rows.rowCount() == 0) {
            ui.message(o.empty);
            return;
        }
        doc = form.layout();
    } catch (const FormError& e) {
        // A FormError brings its own text for the user, while other exceptions get the one general
        // message.
        HideMessageWindow();
        ErrorMessage(QString::fromStdString(e.what()));
        return;
    } catch (const std::exception&) {
        HideMessageWindow();
        ErrorMessage(kPlanReportFailed);
        return;
    }
    // Called on both ways out of the preview, before the rethrow and after a normal return. The
    // paths are in the data folder, so the books in NDI stay.
    const auto cleanUp = [&] {
        if (o.deletesCopies)
            for (const QString& book : o.copies)
                files::deleteFile(folder + u'/' + book);
    };
    try {
        cutnote::preview(doc, 100);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// The callers in PlanReports.cpp convert the codes with toLongLong, so a null code appears here as
// 0.
QString emptyCombination(qint64 kpk, qint64 kfk) {
    return QStringLiteral("По КПК: %1; КФК: %2 інформація відсутня !").arg(kpk).arg(kfk);
}

}  // namespace

// The form isn't given kekvb, which goes only into the message. The rows were chosen earlier, when
// acFormPlanVr filled the work table.
void PreviewR_PlanVrPr(int kekvb) {
    TfrmR_PlanVCons form(true);
    runOpener(form, {{kUzl, kKlstt}, true,
                     QStringLiteral("Формування звіту про розподіл показників зведених планів використання бюджетних коштів ..."),
                     QStringLiteral("По КЕКВ: %1 інформація відсутня !").arg(kekvb)});
}

void PreviewR_planVmPr(int) {
    TfrmR_PlanVCons form(false);
    runOpener(form, {{kUzl, kKlstt}, true,
                     QStringLiteral("Формування звіту про розподіл показників звед. поміс. плану ..."),
                     QStringLiteral("Інформація відсутня !")});
}

// The codes serve only the message for an empty report; the form prints whatever formPlanVrI last
// left in its table. No book is copied, because the lines already hold their names.
void PreviewR_iPlanVrPr(int, qint64 kpk, qint64 kfk, int) {
    TfrmR_iPlanV form(true);
    runOpener(form, {{}, false,
                     QStringLiteral("Формування звіту про розподіл показників річного індивідуального кошторису ..."),
                     emptyCombination(kpk, kfk)});
}

// Unlike the annual preview it needs Klstt, since `open` looks the monthly line names up there.
void PreviewR_iPlanVmPr(int, qint64 kpk, qint64 kfk) {
    TfrmR_iPlanV form(false);
    runOpener(form, {{kKlstt}, false,
                     QStringLiteral("Формування даних для індивідуального плану асигнувань загального фонду ..."),
                     emptyCombination(kpk, kfk)});
}

}  // namespace plans
