#include "estimates/KoshtCheckPrint.h"

#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtChecks.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Font.h"

#include <cmath>

namespace est::checkprint {

Currency money(const QVariant& value) {
    if (value.isNull())
        return Currency();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return Currency::fromDouble(value.toDouble());
}

QString lineMask() { return settings().BudgKind == u"МБ" ? kKopeckMask : kWholeMask; }

bool byFunctionalCode() { return settings().VidB == u"ТКВМБ"; }
QString programmeCaption() { return byFunctionalCode() ? QStringLiteral("КФК") : QStringLiteral("КПК"); }
QString programmeColumn() { return byFunctionalCode() ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

void fitAmounts(report::Band& band, const QStringList& elements) {
    const std::function<bool(report::BandPrint&)> before = band.beforePrint;
    band.beforePrint = [before, elements](report::BandPrint& bp) {
        if (before && !before(bp))
            return false;
        report::TextMetrics& m = report::TextMetrics::instance();
        for (const QString& name : elements) {
            report::Element* e = bp.find(name);
            if (!e || e->text.isEmpty())
                continue;
            const double room = e->rect.width() - 2 * e->padding;
            const QString text = e->text.trimmed();
            // Tenths of a point down from the size that would just fit, so rounding never leaves
            // the text a hair too wide.
            while (e->font.size > kSmallestAmount && m.width(e->font, text) > room) {
                double size = std::floor(10 * e->font.size * room / m.width(e->font, text)) / 10;
                if (size >= e->font.size)
                    size = e->font.size - 0.1;
                e->font.size = qMax(kSmallestAmount, size);
            }
        }
        return true;
    };
}

bool openQuery(MemTable& query, const QString& sqlText) {
    Tdm::load(query, dm->data(), sqlText);
    if (query.rowCount() == 0) {
        ia::ui().message(kNoInformation);
        return false;
    }
    return true;
}

void preview(const report::Document& document) { ia::ui().showPreview(document, 100); }

}  // namespace est::checkprint
