#include "changes/ZmCheckPrint.h"

#include "changes/ZmCheck.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"

#include <algorithm>

namespace chg::checkprint {

QString certificateLine(const QString& nom, const QDate& date) {
    QString line = QStringLiteral("довідка № ") + nom + QStringLiteral(" від ");
    if (date.isValid())
        line += QStringLiteral("%1 %2 %3р.")
                    .arg(date.day(), 2, 10, QLatin1Char('0'))
                    .arg(MonthNames[date.month()])
                    .arg(date.year(), 4, 10, QLatin1Char('0'));
    return line;
}

bool stateBudget() { return settings().BudgKind == u"ДБ"; }
bool localBudget() { return settings().BudgKind == u"МБ"; }
QString codeCaption() { return stateBudget() ? QStringLiteral("КПК") : QStringLiteral("КФК"); }
QString codeColumn() { return stateBudget() ? QStringLiteral("KPK") : QStringLiteral("KFK"); }

QVariant blankZero(const QVariant& value) {
    if (value.isNull())
        return QVariant();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>() == Currency() ? QVariant() : value;
    return value.toDouble() == 0 ? QVariant() : value;
}

void Deviations::reset() {
    resetGroup();
    resetTotal();
}

void Deviations::resetGroup() { std::fill(m_group.begin(), m_group.end(), Currency()); }
void Deviations::resetTotal() { std::fill(m_total.begin(), m_total.end(), Currency()); }

void Deviations::add(bool certificateRow, const std::vector<Currency>& amounts) {
    for (size_t i = 0; i < m_group.size() && i < amounts.size(); ++i) {
        const Currency a = certificateRow ? amounts[i] : -amounts[i];
        m_group[i] += a;
        m_total[i] += a;
    }
}

void preview(const std::function<bool()>& open, const std::function<report::Document()>& layout) {
    report::Document document;
    try {
        if (!open())
            return;
        document = layout();
    } catch (const std::exception&) {
        ia::ui().appError(kCheckPrintFailed);
        return;
    }
    try {
        ia::ui().showPreview(document, 100);
    } catch (const std::exception&) {
        ia::ui().appError(kCheckPrintFailed);
    }
}

bool openWorkTable(MemTable& target, const QString& table) {
    // Certificate rows (spending unit 0) come first in their group.
    Tdm::load(target, dm->data(),
              QStringLiteral("SELECT * FROM ") + sql::Connection::tableName(table) +
                  QStringLiteral(" ORDER BY KPK, KFK, KEKV, UZL, KPOL"));
    if (target.rowCount() == 0) {
        ia::ui().message(kCheckNoInformation);
        return false;
    }
    return true;
}

}  // namespace chg::checkprint
