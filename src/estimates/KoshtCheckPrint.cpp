/*
 * Gives the check protocols their common reading of amounts, their settings-dependent mask and
 * programme column, and a common way to load data and open the preview.
 */
#include "estimates/KoshtCheckPrint.h"

#include "data/CutShortNote.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtChecks.h"
#include "platform/interaction/Interaction.h"

namespace est::checkprint {

Currency money(const QVariant& value) {
    if (value.isNull())
        return Currency();
    // A Currency value is returned as it is, without a detour through double, which could lose
    // digits.
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return Currency::fromDouble(value.toDouble());
}

QString lineMask() { return settings().BudgKind == u"МБ" ? kKopeckMask : kWholeMask; }

bool byFunctionalCode() { return settings().VidB == u"ТКВМБ"; }
QString programmeCaption() { return byFunctionalCode() ? QStringLiteral("КФК") : QStringLiteral("КПК"); }
QString programmeColumn() { return byFunctionalCode() ? QStringLiteral("KFK") : QStringLiteral("KPK"); }

bool openQuery(MemTable& query, const QString& sqlText) {
    // The query is loaded before the test, so on false the caller still holds an empty table.
    Tdm::load(query, dm->data(), sqlText);
    if (query.rowCount() == 0) {
        ia::ui().message(kNoInformation);
        return false;
    }
    return true;
}

void preview(const report::Document& document) { cutnote::preview(document, 100); }

}  // namespace est::checkprint
