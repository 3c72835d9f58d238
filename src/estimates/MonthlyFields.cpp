#include "estimates/MonthlyFields.h"

#include "estimates/CodeEntryBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const char* const kMonths[] = {"",       "Січень",  "Лютий",    "Березень", "Квітень",  "Травень", "Червень",
                               "Липень", "Серпень", "Вересень", "Жовтень",  "Листопад", "Грудень"};

}  // namespace

void MonthlyFields::createMonthFields() {
    cxRadioGroup1 = new RadioGroup(QStringLiteral("Фонд"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setToolTip(QStringLiteral("Різновид розпису"));
    cxRadioGroup1->setItems({QStringLiteral("загальний"), QStringLiteral("спеціальний")});
    cxRadioGroup1->setColumns(2);
    cxRadioGroup1->setItemIndex(0);

    cxSUTV[0] = nullptr;
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m] = est::amountEdit(QStringLiteral("cxSUTV%1").arg(m).toLatin1().constData(), true);
    cxSUTVR = est::amountEdit("cxSUTVR", false);
    cxCurrencyEdit11 = est::amountEdit("cxCurrencyEdit11", false);
    cxCurrencyEdit13 = est::amountEdit("cxCurrencyEdit13", false);
    cxCurrencyEdit15 = est::amountEdit("cxCurrencyEdit15", false);
}

void MonthlyFields::connectMonthFields(QObject* owner, const std::function<void()>& fundChanged,
                                       const std::function<void()>& yearChanged) {
    QObject::connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, owner,
                     [fundChanged] { ia::guarded(fundChanged); });
    // The year's sum follows the months as they are changed (typed, left or set), and the running
    // totals follow it. A month entered and left as it was changes nothing: a stored year that is
    // not the sum of its months stays as the row holds it.
    MoneyEdit::keepSum(cxSUTVR, std::vector<MoneyEdit*>(std::begin(cxSUTV) + 1, std::end(cxSUTV)));
    QObject::connect(cxSUTVR, &MoneyEdit::valueChanged, owner, [yearChanged] { ia::guarded(yearChanged); });
}

void MonthlyFields::addMonthRows(QGridLayout* g, int row, bool hryvnias) {
    for (int m = 1; m <= 6; ++m) {
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m])), row + m - 1, 0);
        g->addWidget(cxSUTV[m], row + m - 1, 1);
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m + 6])), row + m - 1, 2);
        g->addWidget(cxSUTV[m + 6], row + m - 1, 3);
        if (hryvnias)
            g->addWidget(new QLabel(QStringLiteral("(грн.)")), row + m - 1, 4);
    }
    row += 6;
    g->addWidget(new QLabel(QStringLiteral("за рік:")), row, 2);
    g->addWidget(cxSUTVR, row, 3);
}

QGroupBox* MonthlyFields::monthTotalsBox(bool byKfk) {
    auto* totalsBox = new QGroupBox(QStringLiteral("Всього (підсумкові дані)"));
    auto* tg = new QHBoxLayout(totalsBox);
    laKpkTotal = new QLabel(byKfk ? QStringLiteral("по КФК") : QStringLiteral("по КПК"));
    tg->addWidget(new QLabel(QStringLiteral("по КПОЛ")));
    tg->addWidget(cxCurrencyEdit11);
    tg->addWidget(laKpkTotal);
    tg->addWidget(cxCurrencyEdit13);
    tg->addWidget(new QLabel(QStringLiteral("по КВК")));
    tg->addWidget(cxCurrencyEdit15);
    return totalsBox;
}

void MonthlyFields::setMonthTabOrder(QWidget* programme, QWidget* uzl, QWidget* kpol, QWidget* kekv, QWidget* save) {
    QWidget* order[] = {cxRadioGroup1, programme, uzl, kpol, kekv};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QWidget::setTabOrder(kekv, cxSUTV[1]);
    for (int m = 2; m <= 12; ++m)
        QWidget::setTabOrder(cxSUTV[m - 1], cxSUTV[m]);
    QWidget::setTabOrder(cxSUTV[12], save);
}

Currency MonthlyFields::monthsSum() const {
    Currency sum;
    for (int m = 1; m <= 12; ++m)
        sum += cxSUTV[m]->value();
    return sum;
}

void MonthlyFields::cxSUTV1Exit() { cxSUTVR->setValue(monthsSum()); }

void MonthlyFields::writeMonths(MemTable& t) {
    // The year as shown: it has followed the months.
    t.setValue(QStringLiteral("SUTVR"), QVariant::fromValue(cxSUTVR->value()));
    for (int m = 1; m <= 12; ++m)
        t.setValue(QStringLiteral("SUTV%1").arg(m), QVariant::fromValue(cxSUTV[m]->value()));
}
