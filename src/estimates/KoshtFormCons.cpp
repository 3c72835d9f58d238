/*
 * Prints three consolidated forms from one class: the variant picks the column spec, the page
 * orientation, the wording and the row order. open() must come first, since it loads the sorted
 * rows into qrZdbrTmp; layout() then rebuilds the bands and runs the report over those rows. The
 * bands hold callbacks that read the current row, so most texts are made at print time and the
 * form must outlive the layout. The detail band adds the counted rows to the totals m_unit and
 * m_body, and the group footers print them. The sort order and the group keys therefore have to
 * agree.
 */
#include "estimates/KoshtFormCons.h"

#include "estimates/FormBands.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "platform/report/FormKit.h"

using namespace est::forms;
using namespace report;

namespace {

const Font kTitleFont(Family::TimesNewRoman, 11, true);
const Font kPlainFont(Family::TimesNewRoman, 10);
const Font kNameFont(Family::TimesNewRoman, 9, true);
const Font kHeadFont(Family::TimesNewRoman, 7, true);
const Font kSmallFont(Family::CourierNew, 6, true);
const Font kPageFont(Family::CourierNew, 8, true);

// Read from the settings on each call, so the KVKR header and the detail band follow the same
// value while printing.
bool tkvmb() { return settings().VidB == QStringLiteral("ТКВМБ"); }

// The caption of a footer and its code in parentheses.
void addFooterCaption(Band& band, double lead, double height, const QString& caption, kit::Value code) {
    // The qualified name is needed: inside this namespace the plain name finds this five-parameter
    // helper, which hides the function brought in by the using directive.
    est::forms::addFooterCaption(band, lead, height, 12, caption, std::move(code), kHeadFont);
}

}  // namespace

TfrmR_koshtCons::TfrmR_koshtCons(Variant variant)
    : WorkTableForm(variant, {consolidatedEstimateSpec, consolidatedSpecialSpec, consolidatedPlanSpec}) {}

// UZLR, VZLR and KPOLR lead both orders because the groups break on them; moving another field
// ahead would split a body or a unit into several groups, each with partial totals. Within a unit
// the special fund sorts by KEKVR before the programme codes, while the other two forms list the
// programme first.
QString TfrmR_koshtCons::orderBy() const {
    return m_variant == SpecialFund ? QStringLiteral("zr.UZLR, zr.VZLR, zr.KPOLR, zr.KEKVR, zr.KPKR, zr.KFKR")
                                    : QStringLiteral("zr.UZLR, zr.VZLR, zr.KPOLR, zr.KPKR, zr.KFKR, zr.KEKVR");
}

QString TfrmR_koshtCons::messageLine() const {
    switch (m_variant) {
    case Estimate:
        return QStringLiteral("Формування звіту про розподіл показників звед. річного кошторису ...");
    case Plan:
        return QStringLiteral("Формування звіту про розподіл показників звед. поміс. плану ...");
    case SpecialFund:
        break;
    }
    return {};
}

// An empty `table` means the form's own work table; a caller can name another one to print from
// it.
void TfrmR_koshtCons::open(sql::Connection& db, const QString& table) {
    loadWorkTable(qrZdbrTmp, db, table.isEmpty() ? workTable() : table, m_variant == SpecialFund, orderBy());
}

// Can be called again after one open(): the rows stay in qrZdbrTmp, and build() resets the totals
// and the bands.
report::Document TfrmR_koshtCons::layout() {
    build();
    return report.layout();
}

void TfrmR_koshtCons::build() {
    // The totals belong to this print: one that ended early leaves nothing for the next.
    const int amounts = int(m_spec.amountColumns().size());
    // One slot for each amount column, in the order of amountColumns(). The detail band and the
    // footers use the same index k, so the order must not differ between them.
    m_unit = QVector<Currency>(amounts);
    m_body = QVector<Currency>(amounts);
    // Starting from an empty Report keeps a second build from adding the groups and the detail
    // band twice.
    report = Report();
    report.page.orientation = m_variant == Estimate ? QPageLayout::Portrait : QPageLayout::Landscape;
    // moveTo() selects the row that the callbacks of the bands then read through number(), value()
    // and m_row.
    report.setData(qrZdbrTmp.rowCount(), [this](int row) { moveTo(row); });
    buildTitle();
    buildHeader();
    // The groups go in from outer to inner: KVKR, then the treasury body, then the spending unit,
    // matching the leading sort fields.
    buildGroups();
    buildDetail();
    buildSummary();
    kit::addPageNumber(report.pageFooter, report.page, Qt::AlignRight, kPageFont);
}

void TfrmR_koshtCons::buildTitle() {
    Band& t = report.title;
    const double width = report.page.bodyWidth();
    const double blockWidth = 85;
    kit::Stack approval(t, width - blockWidth, 0, blockWidth);
    const QString seal = m_variant == Estimate      ? QStringLiteral("М.П. \"____\" _________________20__ року")
                         : m_variant == SpecialFund ? QStringLiteral("М.П. \"____\" _______________20___ року")
                                                    : QStringLiteral("М.П. \"____\" ________________20__ року");
    kit::addApproval(approval, QStringLiteral("approval"),
                     {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                      QStringLiteral("(підпис, ініціали, прізвище)"), seal},
                     {[] { return QVariant(position125(settings().PKer)); },
                      [] { return QVariant(settings().Ker.trimmed()); }},
                     kPlainFont, kTitleFont, kSmallFont);

    // The titles start 2 below wherever the approval block ended, so lines added to that block
    // push them down.
    kit::Stack titles(t, 0, approval.y() + 2, width);
    const QString year = QString::number(today().year());
    const QString onYear = QStringLiteral("на ") + year + QStringLiteral(" рік");
    if (m_variant == Estimate) {
        titles.text(QStringLiteral("title1"), QStringLiteral("Розподіл показників зведених кошторисів"), kTitleFont,
                    Qt::AlignHCenter);
        titles.text(QStringLiteral("title2"), onYear, kTitleFont, Qt::AlignHCenter);
    } else if (m_variant == SpecialFund) {
        titles.text(QStringLiteral("title1"), QStringLiteral("Зведення показників спеціального фонду ") + onYear,
                    kTitleFont, Qt::AlignHCenter);
    } else {
        // The plan's title depends on SKR, which comes from the rows, so its three lines are
        // fields and not fixed texts. Each callback makes the whole title and takes its own line;
        // k is captured by value because the loop has ended when the callback runs.
        for (int k = 0; k < 3; ++k)
            titles.field(QStringLiteral("title%1").arg(k + 1), [this, k] {
                return QVariant(consolidatedPlanTitle(number(QStringLiteral("SKR")),
                                                      settings().VidB == QStringLiteral("ДБ"), today().year())[k]);
            }, kTitleFont, Qt::AlignHCenter);
    }
    titles.gap(2);

    // The departmental line: the caption, the code over a short rule, then the name of the main
    // spending unit, whose box grows with the name and takes the rule and caption down with it.
    const double y = titles.y();
    // The probe is never printed. It only measures how tall a captioned field with this box and
    // font is, so that the currency mark can be placed 1 below the name block. Its box and font
    // must follow those of `name`. Here lh is that full height, not the 4.5 line height it means
    // in buildGroups().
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
    name.rect = QRectF(0, y + 6, width, 4.5);
    name.font = kNameFont;
    name.captionFont = kSmallFont;
    name.caption = QStringLiteral("(найменування розпорядника бюджетних коштів)");
    // The name box is as wide as the page body, and the landscape forms have the wider one, so
    // their thresholds are higher.
    name.thresholds = m_variant == Estimate ? QList<int>{85, 170} : QList<int>{120, 230};
    kit::addCaptionedField(t, name, [this] {
        // The two flags passed on are opposites, so exactly one of them is true.
        const bool state = settings().VidB == QStringLiteral("ДБ");
        return QVariant(mainUnitName(value(QStringLiteral("KVKR")), state, !state));
    });
    t.text(QStringLiteral("uah"), QRectF(width - 20, y + 6 + lh + 1, 20, 4.5), QStringLiteral("(грн)"), kPlainFont,
           Qt::AlignRight);
}

void TfrmR_koshtCons::buildHeader() { m_spec.addHeader(report.columnHeader, kHeadFont); }

void TfrmR_koshtCons::buildGroups() {
    const double width = report.page.bodyWidth();
    const double lead = m_spec.leadWidth();
    // buildDetail() chooses its font size by the same test; change both together, or totals and
    // lines will print in different sizes.
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    const QString unitName = m_variant == Estimate ? QStringLiteral("(найменування  розпорядника бюджетних коштів)")
                                                   : QStringLiteral("((найменування  розпорядника бюджетних коштів)");
    const QString kvkCaption = m_variant == Estimate ? QStringLiteral("Разом щодо головного розпорядника бюджетних коштів")
                                                     : QStringLiteral("Разом щодо голов. розпор. бюдж. коштів");
    const QString unitCaption = m_variant == Estimate ? QStringLiteral("Разом щодо розпорядника бюджетних коштів")
                                                      : QStringLiteral("Разом щодо розпор.бюдж.коштів");
    const double lh = 4.5;

    // The departmental code: its header carries the grand total that the builder writes under
    // "ТКВМБ" (the first line of the group, codes 0 and 0).
    Group& kvk = report.addGroup(QStringLiteral("kvk"), [this] { return QVariant(number(QStringLiteral("KVKR"))); });
    Element& kc = kvk.header.text(QStringLiteral("caption"), QRectF(0, 0, lead, 2 * lh), kvkCaption, kHeadFont,
                                  Qt::AlignLeft | Qt::AlignVCenter);
    kc.frame = AllSides;
    kc.padding = kit::kCellPadding;
    // k counts the amount columns only, and amountColumns()[k] turns it into a position among all
    // columns. The figure is read from the group's row itself and not from the running totals.
    m_spec.addAmounts(kvk.header, 0, 2 * lh, [this](int k) {
        const Column& c = m_spec.columns[m_spec.amountColumns()[k]];
        return amountCell(sumOf(qrZdbrTmp, m_row, c.fields), subtotalRow());
    }, amountFont);
    // Under "ТКВМБ" the detail band hides lines with KFKR 0, so this header is where such a line
    // shows its amounts. In other cases the header does not print at all.
    kvk.header.beforePrint = [this](BandPrint&) { return tkvmb() && number(QStringLiteral("KFKR")) == 0; };

    // The treasury body, on UZL and VZL, or on UZL alone when the network is kept by region.
    const bool byRegion = settings().cxRiv == QStringLiteral("1");
    Group& body = report.addGroup(QStringLiteral("body"), [this, byRegion] {
        const qint64 uzl = number(QStringLiteral("UZLR"));
        // Both codes are packed into one number: UZL 3 with VZL 7 gives 307. This needs VZL below
        // 100, as UZL 3 with VZL 100 would give 400, the key of UZL 4 with VZL 0.
        return QVariant(byRegion ? uzl : uzl * 100 + number(QStringLiteral("VZLR")));
    });
    {
        kit::CaptionedField f;
        f.font = kNameFont;
        f.captionFont = kSmallFont;
        f.name = QStringLiteral("uzl");
        f.rect = QRectF(0, 1, 18, lh);
        f.caption = m_variant == Estimate ? QStringLiteral("(код терит.)") : QStringLiteral("(код території)");
        kit::addCaptionedField(body.header, f, [this] { return QVariant(twoDigits(value(QStringLiteral("UZLR")))); });
        f.name = QStringLiteral("code");
        f.rect = QRectF(20, 1, 30, lh);
        f.caption = QStringLiteral("(код органу Варнейства)");
        kit::addCaptionedField(body.header, f, [this] {
            return QVariant(treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR"))));
        });
        f.name = QStringLiteral("name");
        f.rect = QRectF(52, 1, width - 52, lh);
        f.caption = QStringLiteral("(найменування органу Варнейства)");
        kit::addCaptionedField(body.header, f,
                               [this] { return QVariant(FixUkrLetters(value(QStringLiteral("N_uzl")).toString())); });
    }
    // Subtotal rows also pass through this group but belong to no treasury body, so neither the
    // header nor the footer prints for them.
    body.header.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    addFooterCaption(body.footer, lead, 2 * lh, QStringLiteral("Разом по органу Варнейства"), [this] {
        return QVariant(u'(' + treasuryCode(value(QStringLiteral("UZLR")), value(QStringLiteral("VZLR"))) + u')');
    });
    // m_body is read when the footer prints, after the rows of the body have been added to it.
    m_spec.addAmounts(body.footer, 0, 2 * lh, [this](int k) { return totalText(m_body[k]); }, amountFont.withBold());
    body.footer.beforePrint = [this](BandPrint&) { return !subtotalRow(); };
    // The detail band adds subtotal rows to m_body as well, so the reset ignores its argument;
    // sums left here would run into the totals of the next body.
    body.footer.afterPrint = [this](bool) { m_body.fill(Currency()); };
    // The string must stay equal to the band name given in buildSummary().
    body.footer.keepWith = {QStringLiteral("summary")};

    // The spending unit.
    addUnitGroup(report, {&m_spec, [this](const QString& field) { return value(field); }, unitName, unitCaption, &m_unit,
                          width, lead, lh, 12, kNameFont, kSmallFont, kHeadFont, amountFont.withBold()});
}

void TfrmR_koshtCons::buildDetail() {
    Band& d = report.addDetail(QStringLiteral("detail"));
    const Font amountFont(Family::Arial, m_variant == Plan ? 7 : 8);
    m_spec.addCells(d, m_variant == Plan ? 3.5 : 4, [this](const Column& c) { return consolidatedCellText(c); }, amountFont,
                    amountFont);
    // This callback both counts the row and decides whether it prints, so it has to run once for
    // each row, in row order; a second run would double the amounts in the totals.
    d.beforePrint = [this](BandPrint& bp) {
        // A plan line without a year total neither prints nor counts; the estimate counts every
        // line. Under "ТКВМБ" only the lines with a functional code print: a plan line without a
        // year total then prints its codes with blank amounts, as it was never counted.
        const bool counted = m_variant != Plan || !money(value(QStringLiteral("SUTVRR"))).isZero();
        const QList<int> cols = m_spec.amountColumns();
        for (int k = 0; k < cols.size(); ++k) {
            const Column& c = m_spec.columns[cols[k]];
            if (counted) {
                const Currency v = sumOf(qrZdbrTmp, m_row, c.fields);
                m_unit[k] += v;
                m_body[k] += v;
            } else {
                // The cell already has its text from consolidatedCellText(); blanking it keeps the
                // printed figures in step with the totals, which skip this row.
                bp[c.name].text.clear();
            }
        }
        // Under "ТКВМБ" printing and counting are separate: a line with KFKR 0 and a year total of
        // 500 is added to the totals but not printed. Elsewhere a line prints exactly when it is
        // counted.
        return tkvmb() ? number(QStringLiteral("KFKR")) != 0 : counted;
    };
}

void TfrmR_koshtCons::buildSummary() {
    Band& s = report.addSummary(QStringLiteral("summary"));
    const double width = report.page.bodyWidth();
    // The position returned for the next line is not used, because the accountant's line is the
    // last thing in the band.
    addSignerLine(s, Signer::Accountant, 4, width, QStringLiteral("(ініціали, прізвище)"), kPlainFont, kSmallFont);
}
