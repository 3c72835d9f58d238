/*
 * Supplies ready-made pieces from which print forms are put together: table columns, group
 * footers, title fields and signature lines. The larger makers place elements on a band and attach
 * callbacks, which read the current line, the running totals or the settings later than the layout
 * is made. The unit group also keeps its totals going: it shows them in its footer and clears them
 * after printing. Elements are found by their string names, which have to agree between the code
 * that makes them and the code that changes them.
 */
#include "estimates/FormBands.h"

#include "data/Helpers.h"
#include "data/Settings.h"

namespace est::forms {

using namespace report;

const QStringList& monthNames() {
    // Built once and returned by reference; month m stands at index m - 1.
    static const QStringList names = {
        QStringLiteral("січень"),   QStringLiteral("лютий"),   QStringLiteral("березень"), QStringLiteral("квітень"),
        QStringLiteral("травень"),  QStringLiteral("червень"), QStringLiteral("липень"),   QStringLiteral("серпень"),
        QStringLiteral("вересень"), QStringLiteral("жовтень"), QStringLiteral("листопад"), QStringLiteral("грудень")};
    return names;
}

Column leadColumn(Column::Kind kind, const char* name, double width) {
    return {kind, QString::fromLatin1(name), width, {}};
}

Column amountColumn(const QString& name, double width, QStringList fields) {
    // With no source fields the column sums the field of its own name, so the list is never empty.
    if (fields.isEmpty())
        fields << name;
    return {Column::Amount, name, width, fields};
}

void addFooterCaption(Band& band, double lead, double height, double codeWidth, const QString& caption,
                      kit::Value code, const Font& font) {
    // The two texts share the width: with `lead` 100 and `codeWidth` 20 the caption takes 0 to 80
    // and the code 80 to 100. The frame below goes round both.
    Element& c = band.text(QStringLiteral("caption"), QRectF(0, 0, lead - codeWidth, height), caption, font,
                           Qt::AlignLeft | Qt::AlignVCenter);
    c.padding = kit::kCellPadding;
    band.field(QStringLiteral("code"), QRectF(lead - codeWidth, 0, codeWidth, height), std::move(code), font,
               Qt::AlignRight | Qt::AlignVCenter)
        .padding = kit::kCellPadding;
    band.box(QStringLiteral("frame"), QRectF(0, 0, lead, height));
}

void addUnitGroup(Report& report, const UnitGroup& u) {
    // Holds its own copy of the reader, so the callbacks do not depend on `u` after this function
    // returns.
    const auto kpol = [value = u.value] { return whole(value(QStringLiteral("KPOLR"))); };
    const double lh = u.lineHeight;
    Group& unit = report.addGroup(QStringLiteral("unit"), [kpol] { return QVariant(kpol()); });
    {
        // One description serves both fields: the fonts stay, while name, rectangle and caption
        // are replaced before the second call.
        kit::CaptionedField f;
        f.font = u.nameFont;
        f.captionFont = u.captionFont;
        f.name = QStringLiteral("kpol");
        f.rect = QRectF(0, 1, 18, lh);
        f.caption = QStringLiteral("(код розп.)");
        kit::addCaptionedField(unit.header, f, [kpol] { return QVariant(kpol()); });
        f.name = QStringLiteral("name");
        f.rect = QRectF(20, 1, u.width - 20, lh);
        f.caption = u.nameCaption;
        kit::addCaptionedField(unit.header, f, [value = u.value] {
            return QVariant(FixUkrLetters(value(QStringLiteral("N_kpol")).toString()));
        });
    }
    unit.header.beforePrint = [kpol](BandPrint&) { return kpol() != 0; };
    addFooterCaption(unit.footer, u.lead, 2 * lh, u.codeWidth, u.footerCaption,
                     [kpol] { return QVariant(u'(' + QString::number(kpol()) + u')'); }, u.footerFont);
    // The vector belongs to the caller and must outlive printing; the footer reads it by index and
    // clears it.
    QVector<Currency>* totals = u.totals;
    u.spec->addAmounts(unit.footer, 0, 2 * lh, [totals](int k) { return totalText((*totals)[k]); }, u.amountFont);
    unit.footer.beforePrint = [kpol](BandPrint&) { return kpol() != 0; };
    // Cleared after the footer has shown the sums, so the next unit starts from zero. fill() keeps
    // the size, so the indexes stay valid.
    unit.footer.afterPrint = [totals](bool) { totals->fill(Currency()); };
    unit.footer.keepWith = {QStringLiteral("body.footer")};
}

void clearBudgetFields(BandPrint& bp) {
    // Each field has three elements: the text under its own name, then ".caption" and ".rule" with
    // that name in front.
    for (const char* e : {"budgetKind", "budgetName"}) {
        const QString name = QString::fromLatin1(e);
        bp[name].text.clear();
        bp[name + QStringLiteral(".caption")].text.clear();
        bp[name + QStringLiteral(".rule")].visible = false;
    }
}

double addSignerLine(Band& band, Signer signer, double top, double width, const QString& personCaption,
                     const Font& font, const Font& captionFont) {
    // The columns are shares of the width with gaps between them: at 180 the position takes 0 to
    // 72, the signature 81 to 113.4 and the person 122.4 to 180.
    kit::SignatureColumns cols;
    cols.positionLeft = 0;
    cols.positionWidth = width * 0.4;
    cols.signLeft = width * 0.45;
    cols.signWidth = width * 0.18;
    cols.personLeft = width * 0.68;
    cols.personWidth = width * 0.32;
    const bool head = signer == Signer::Head;
    return kit::addSignatureLine(
        band, head ? QStringLiteral("head") : QStringLiteral("buh"), top, cols,
        {[head] { return QVariant(position125(head ? settings().PKeru : settings().PBuh)); },
         [head] { return QVariant((head ? settings().Keru : settings().Buh).trimmed()); }},
        QStringLiteral("(підпис)"), personCaption, font, captionFont);
}

}  // namespace est::forms
