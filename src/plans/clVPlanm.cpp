#include "plans/clVPlanm.h"

#include "data/Settings.h"
#include "plans/PlanContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QVariant cash(Currency c) { return QVariant::fromValue(c); }

const char* const kMonths[] = {"",       "Січень",  "Лютий",    "Березень", "Квітень",  "Травень", "Червень",
                               "Липень", "Серпень", "Вересень", "Жовтень",  "Листопад", "Грудень"};

}  // namespace

void EditVPlanm(const QString&, MemTable& Data, int Mode) {
    if (!plans::planRegister())
        return;
    settings().FormMode = Mode;
    TfrmVPlanm window(Data, Mode);
    // A row that cannot be shown whole is not opened: a save would overwrite it with blanks.
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

TfrmVPlanm::TfrmVPlanm(MemTable& data, int mode, QWidget* parent) : TfrmVPlanBase(data, mode, parent) { build(); }

TfrmVPlanm::~TfrmVPlanm() = default;

void TfrmVPlanm::build() {
    setObjectName(QStringLiteral("frmVPlanm"));
    setWindowTitle(QStringLiteral("Помісячний план використання бюджетних коштів"));

    cxRadioGroup1 = new RadioGroup(QStringLiteral("Фонд"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setToolTip(QStringLiteral("Різновид розпису"));
    cxRadioGroup1->setItems({QStringLiteral("загальний"), QStringLiteral("спеціальний")});
    cxRadioGroup1->setColumns(2);
    cxRadioGroup1->setItemIndex(0);
    cxSk = panel("cxSk", 30);
    cxSk->setText(QStringLiteral("11"));

    cxSUTV[0] = nullptr;
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m] = moneyEdit(QStringLiteral("cxSUTV%1").arg(m).toLatin1().constData(), true);
    cxSUTVR = moneyEdit("cxSUTVR", false);
    cxCurrencyEdit11 = moneyEdit("cxCurrencyEdit11", false);
    cxCurrencyEdit13 = moneyEdit("cxCurrencyEdit13", false);
    cxCurrencyEdit15 = moneyEdit("cxCurrencyEdit15", false);

    m_kvk = makeTotal(QStringLiteral("SUTVR"), Total::Kvk, cxCurrencyEdit15);
    m_kpk = makeTotal(QStringLiteral("SUTVR"), Total::Programme, cxCurrencyEdit13);
    m_kpol = makeTotal(QStringLiteral("SUTVR"), Total::Unit, cxCurrencyEdit11);

    connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, this,
            [this] { ia::guarded([this] { cxRadioGroup1PropertiesChange(); }); });
    connect(cxSUTVR, &MoneyEdit::valueChanged, this, [this] { ia::guarded([this] { sutvrChanged(); }); });
    for (int m = 1; m <= 12; ++m)
        FocusCheck::attach(cxSUTV[m], [this] {
            cxSUTV1Exit();
            return QString();
        });

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    g->addWidget(cxBudget, row, 1);
    g->addWidget(Panel2, row, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Код виду розпису")), row, 4);
    g->addWidget(cxSk, row, 5);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код економ. класиф. видатків")), row, 0);
    g->addWidget(cxKekvb, row, 1);
    g->addWidget(cxRadioGroup1, row, 2, 1, 2);
    ++row;
    row = addCodeRows(g, row, 2);
    for (int m = 1; m <= 6; ++m) {
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m])), row + m - 1, 0);
        g->addWidget(cxSUTV[m], row + m - 1, 1);
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m + 6])), row + m - 1, 2);
        g->addWidget(cxSUTV[m + 6], row + m - 1, 3);
        g->addWidget(new QLabel(QStringLiteral("(грн.)")), row + m - 1, 4);
    }
    row += 6;
    g->addWidget(new QLabel(QStringLiteral("за рік:")), row, 2);
    g->addWidget(cxSUTVR, row, 3);

    auto* totalsBox = new QGroupBox(QStringLiteral("Всього (підсумкові дані)"));
    auto* tg = new QHBoxLayout(totalsBox);
    laKpkTotal = new QLabel(m_mb ? QStringLiteral("по КФК") : QStringLiteral("по КПК"));
    tg->addWidget(new QLabel(QStringLiteral("по КПОЛ")));
    tg->addWidget(cxCurrencyEdit11);
    tg->addWidget(laKpkTotal);
    tg->addWidget(cxCurrencyEdit13);
    tg->addWidget(new QLabel(QStringLiteral("по КВК")));
    tg->addWidget(cxCurrencyEdit15);

    layOut(body, totalsBox);
    QWidget* order[] = {cxRadioGroup1, programmeField(), cxUzl, cxKpol, cxKekv};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(cxKekv, cxSUTV[1]);
    for (int m = 2; m <= 12; ++m)
        setTabOrder(cxSUTV[m - 1], cxSUTV[m]);
    setTabOrder(cxSUTV[12], bSave);
}

int TfrmVPlanm::sk() const { return cxRadioGroup1->itemIndex() == 1 ? 12 : 11; }

void TfrmVPlanm::programmeLeft() {
    runTotal(m_kpk, sk());
    sutvrChanged();
}

void TfrmVPlanm::unitLeft() {
    runTotal(m_kpol, sk());
    sutvrChanged();
}

void TfrmVPlanm::prefillTotals(bool) { runTotal(m_kvk, sk()); }

void TfrmVPlanm::fillRest(const MemTable& row) {
    // The fund of the row; its change handler must not run over a half-filled window.
    const QSignalBlocker block(cxRadioGroup1);
    cxRadioGroup1->setItemIndex(row.integer(QStringLiteral("SK")) == 12 ? 1 : 0);
    cxSk->setText(QString::number(sk()));
    for (Total* t : totals())
        runTotal(*t, sk());
    OldSutvr = row.money(QStringLiteral("SUTVR"));
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(row.money(QStringLiteral("SUTV%1").arg(m)));
    cxSUTVR->setValue(OldSutvr);
}

void TfrmVPlanm::cxRadioGroup1PropertiesChange() {
    cxSk->setText(QString::number(sk()));
    runTotal(m_kvk, sk());
    // The other two show 0 until their code fields are left again.
    for (Total* t : {&m_kpk, &m_kpol}) {
        dropTotal(*t);
        t->held = true;
    }
    sutvrChanged();
}

Currency TfrmVPlanm::monthsSum() const {
    Currency sum;
    for (int m = 1; m <= 12; ++m)
        sum += cxSUTV[m]->value();
    return sum;
}

void TfrmVPlanm::cxSUTV1Exit() { cxSUTVR->setValue(monthsSum()); }

void TfrmVPlanm::sutvrChanged() {
    const Currency year = cxSUTVR->value();
    const Currency delta = m_mode == 0 ? year - OldSutvr : year;
    showTotal(m_kvk, delta);
    // A new row reads the programme and recipient sums that were never read (a recipient the
    // prefill found, say) as soon as their codes are there; without a code, or after a change of
    // fund, they show 0 until their fields are left.
    for (Total* t : {&m_kpk, &m_kpol}) {
        if (m_mode == 1 && !t->ran && !t->held && totalReady(*t))
            runTotal(*t, sk());
        showTotal(*t, delta);
    }
}

QString TfrmVPlanm::duplicateTail() const {
    return QStringLiteral(" показники помісячного плану використання бюджетних коштів раніше внесені в базу!");
}

bool TfrmVPlanm::keyChanged() const {
    // A change of fund alone must not store a second row with the same key.
    return TfrmVPlanBase::keyChanged() || m_oldSk.isNull() || m_oldSk.toLongLong() != sk();
}

void TfrmVPlanm::writeAmounts(MemTable& t) {
    // The months decide the year, whatever the screen showed last.
    const Currency year = monthsSum();
    cxSUTVR->setValue(year);
    t.setValue(QStringLiteral("SUTVR"), cash(year));
    for (int m = 1; m <= 12; ++m)
        t.setValue(QStringLiteral("SUTV%1").arg(m), cash(cxSUTV[m]->value()));
    t.setValue(QStringLiteral("SUTVG"), cash(Currency()));
    t.setValue(QStringLiteral("SUTVSG"), cash(Currency()));
}

void TfrmVPlanm::clearAmounts() {
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(Currency());
    cxSUTVR->setValue(Currency());
}

std::vector<TfrmVPlanBase::Total*> TfrmVPlanm::totals() { return {&m_kvk, &m_kpk, &m_kpol}; }
