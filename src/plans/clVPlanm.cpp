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
}  // namespace

void EditVPlanm(const QString&, MemTable& Data, int Mode) {
    if (!plans::planRegister())
        return;
    settings().FormMode = Mode;
    TfrmVPlanm window(Data, Mode);
    window.prepareAndRun();
}

TfrmVPlanm::TfrmVPlanm(MemTable& data, int mode, QWidget* parent) : TfrmVPlanBase(data, mode, parent) { build(); }

TfrmVPlanm::~TfrmVPlanm() = default;

void TfrmVPlanm::build() {
    setObjectName(QStringLiteral("frmVPlanm"));
    setWindowTitle(QStringLiteral("Помісячний план використання бюджетних коштів"));

    createMonthFields();
    cxSk = panel("cxSk", 30);
    cxSk->setText(QStringLiteral("11"));

    m_kvk = makeTotal(QStringLiteral("SUTVR"), Total::Kvk, cxCurrencyEdit15);
    m_kpk = makeTotal(QStringLiteral("SUTVR"), Total::Programme, cxCurrencyEdit13);
    m_kpol = makeTotal(QStringLiteral("SUTVR"), Total::Unit, cxCurrencyEdit11);
    connectMonthFields(this, [this] { cxRadioGroup1PropertiesChange(); }, [this] { sutvrChanged(); });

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
    addMonthRows(g, row, true);

    layOut(body, monthTotalsBox(m_mb));
    setMonthTabOrder(programmeField(), cxUzl, cxKpol, cxKekv, bSave);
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
    writeMonths(t);
    t.setValue(QStringLiteral("SUTVG"), cash(Currency()));
    t.setValue(QStringLiteral("SUTVSG"), cash(Currency()));
}

void TfrmVPlanm::clearAmounts() {
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(Currency());
    cxSUTVR->setValue(Currency());
}

std::vector<TfrmVPlanBase::Total*> TfrmVPlanm::totals() { return {&m_kvk, &m_kpk, &m_kpol}; }
