#include "estimates/FormBands.h"

#include "data/Helpers.h"
#include "data/Settings.h"

namespace est::forms {

using namespace report;

const QStringList& monthNames() {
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
    if (fields.isEmpty())
        fields << name;
    return {Column::Amount, name, width, fields};
}

void addFooterCaption(Band& band, double lead, double height, double codeWidth, const QString& caption,
                      kit::Value code, const Font& font) {
    Element& c = band.text(QStringLiteral("caption"), QRectF(0, 0, lead - codeWidth, height), caption, font,
                           Qt::AlignLeft | Qt::AlignVCenter);
    c.wrap = true;
    c.maxLines = 2;
    c.padding = kit::kCellPadding;
    band.field(QStringLiteral("code"), QRectF(lead - codeWidth, 0, codeWidth, height), std::move(code), font,
               Qt::AlignRight | Qt::AlignVCenter)
        .padding = kit::kCellPadding;
    band.box(QStringLiteral("frame"), QRectF(0, 0, lead, height));
}

void clearBudgetFields(BandPrint& bp) {
    for (const char* e : {"budgetKind", "budgetName"}) {
        const QString name = QString::fromLatin1(e);
        bp[name].text.clear();
        bp[name + QStringLiteral(".caption")].text.clear();
        bp[name + QStringLiteral(".rule")].visible = false;
    }
}

double addSignerLine(Band& band, Signer signer, double top, double width, const QString& personCaption,
                     const Font& font, const Font& captionFont) {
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
