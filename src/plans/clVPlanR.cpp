/*
 * Runs the window in which one annual plan row is entered or edited, with six running sums shown
 * beside its two fund amounts. The base class calls the overrides here when a code field is left,
 * when a row is loaded and when amounts are stored or cleared. Stored sums are read by runTotal(),
 * and fundChanged() then shows them moved by what the user has typed but not yet saved. That split
 * is why each handler that reads a sum again ends by calling fundChanged() for both funds.
 */
#include "plans/clVPlanR.h"

#include "data/Settings.h"
#include "plans/PlanContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QVariant cash(Currency c) { return QVariant::fromValue(c); }
}  // namespace

// When planRegister() gives false, nothing opens and FormMode keeps its earlier value.
void EditVPlanR(const QString&, MemTable& Data, int Mode) {
    if (!plans::planRegister())
        return;
    settings().FormMode = Mode;
    TfrmVPlanR window(Data, Mode);
    window.prepareAndRun();
}

// build() runs here because the Total members it fills do not exist yet while the base constructor
// runs.
TfrmVPlanR::TfrmVPlanR(MemTable& data, int mode, QWidget* parent) : TfrmVPlanBase(data, mode, parent) { build(); }

TfrmVPlanR::~TfrmVPlanR() = default;

void TfrmVPlanR::build() {
    setObjectName(QStringLiteral("frmVPlanR"));
    setWindowTitle(QStringLiteral("План використання бюджетних коштів"));

    cxSUTVG = moneyEdit("cxSUTVG", true);
    cxSUTVG->setToolTip(QStringLiteral("Усього на рік (загальний фонд)"));
    cxSUTVSG = moneyEdit("cxSUTVSG", true);
    cxSUTVSG->setToolTip(QStringLiteral("Усього на рік (спеціальний фонд)"));
    cxCurrencyEdit10 = moneyEdit("cxCurrencyEdit10", false);
    cxCurrencyEdit11 = moneyEdit("cxCurrencyEdit11", false);
    cxCurrencyEdit12 = moneyEdit("cxCurrencyEdit12", false);
    cxCurrencyEdit13 = moneyEdit("cxCurrencyEdit13", false);
    cxCurrencyEdit14 = moneyEdit("cxCurrencyEdit14", false);
    cxCurrencyEdit15 = moneyEdit("cxCurrencyEdit15", false);

    // Each total is tied to the editor that displays it, so the editors above must be created
    // first.
    m_zsKvk = makeTotal(QStringLiteral("SUTVG"), Total::Kvk, cxCurrencyEdit10);
    m_ssKvk = makeTotal(QStringLiteral("SUTVSG"), Total::Kvk, cxCurrencyEdit11);
    m_zsKpk = makeTotal(QStringLiteral("SUTVG"), Total::Programme, cxCurrencyEdit12);
    m_ssKpk = makeTotal(QStringLiteral("SUTVSG"), Total::Programme, cxCurrencyEdit13);
    m_zsKpol = makeTotal(QStringLiteral("SUTVG"), Total::Unit, cxCurrencyEdit14);
    m_ssKpol = makeTotal(QStringLiteral("SUTVSG"), Total::Unit, cxCurrencyEdit15);

    // Connected only after the totals are made, since the handler goes through all three of its
    // fund.
    MoneyEdit::whenAmountChanges(cxSUTVG, this, [this] { fundChanged(true); });
    MoneyEdit::whenAmountChanges(cxSUTVSG, this, [this] { fundChanged(false); });

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    g->addWidget(cxBudget, row, 1);
    g->addWidget(Panel2, row, 2, 1, 4);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код економ. класиф. видатків")), row, 0);
    g->addWidget(cxKekvb, row, 1);
    ++row;
    row = addCodeRows(g, row, 3);
    g->addWidget(new QLabel(QStringLiteral("(Загальний фонд) ЗФ")), row, 0);
    g->addWidget(cxSUTVG, row, 1);
    g->addWidget(new QLabel(QStringLiteral("(грн.)")), row, 2);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("(Спеціальний фонд) СФ")), row, 0);
    g->addWidget(cxSUTVSG, row, 1);
    g->addWidget(new QLabel(QStringLiteral("(грн.)")), row, 2);

    QGroupBox* totalsBox = fundTotalsBox(cxCurrencyEdit10, cxCurrencyEdit11, cxCurrencyEdit12, cxCurrencyEdit13,
                                         cxCurrencyEdit14, cxCurrencyEdit15, laKpkG, laKpkS);
    layOut(body, totalsBox);
    // Qt links two widgets in tab order only within one window, so this follows layOut().
    QWidget* order[] = {programmeField(), cxUzl, cxKpol, cxKekv, cxSUTVG, cxSUTVSG, bSave, bCut, bCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmVPlanR::programmeLeft() {
    runTotal(m_zsKpk, sk());
    runTotal(m_ssKpk, sk());
    fundChanged(true);
    fundChanged(false);
}

void TfrmVPlanR::unitLeft() {
    runTotal(m_zsKpol, sk());
    runTotal(m_ssKpol, sk());
    fundChanged(true);
    fundChanged(false);
}

// The programme sums are not read here; programmeLeft() reads them.
void TfrmVPlanR::prefillTotals(bool singleUnit) {
    if (singleUnit) {
        runTotal(m_zsKpol, sk());
        runTotal(m_ssKpol, sk());
    }
    runTotal(m_zsKvk, sk());
    runTotal(m_ssKvk, sk());
}

void TfrmVPlanR::fillRest(const MemTable& row) {
    // The sums come first: the amounts put into the fields below move them by what they add.
    for (Total* t : totals())
        runTotal(*t, sk());
    // The old amounts must be set before the editors: setValue() can reach fundChanged(), which
    // would otherwise subtract 0 and count the stored row twice.
    OldSutvg = row.money(QStringLiteral("SUTVG"));
    OldSutvsg = row.money(QStringLiteral("SUTVSG"));
    cxSUTVG->setValue(OldSutvg);
    cxSUTVSG->setValue(OldSutvsg);
}

void TfrmVPlanR::fundChanged(bool general) {
    const Currency amount = general ? cxSUTVG->value() : cxSUTVSG->value();
    // In Mode 0 the stored sums already include this row, so only the difference counts: opened at
    // 1000 and now 1200 gives 200, and 700 gives -300. A new row adds its whole amount.
    const Currency delta = m_mode == 0 ? amount - (general ? OldSutvg : OldSutvsg) : amount;
    for (Total* t : general ? std::vector<Total*>{&m_zsKvk, &m_zsKpk, &m_zsKpol}
                            : std::vector<Total*>{&m_ssKvk, &m_ssKpk, &m_ssKpol})
        showTotal(*t, delta);
}

QString TfrmVPlanR::duplicateTail() const {
    return QStringLiteral(" показники плану використання бюджетних коштів раніше внесені в базу!");
}

void TfrmVPlanR::writeAmounts(MemTable& t) {
    t.setValue(QStringLiteral("SUTVG"), cash(cxSUTVG->value()));
    t.setValue(QStringLiteral("SUTVSG"), cash(cxSUTVSG->value()));
    // An annual row carries zeros in the year sum and months SUTV1 to SUTV12, which the monthly
    // window fills; that window in turn zeroes SUTVG and SUTVSG.
    t.setValue(QStringLiteral("SUTVR"), cash(Currency()));
    for (int m = 1; m <= 12; ++m)
        t.setValue(QStringLiteral("SUTV%1").arg(m), cash(Currency()));
}

// OldSutvg and OldSutvsg stay as they were, so clearing an edited row that opened at 1000 gives a
// difference of -1000.
void TfrmVPlanR::clearAmounts() {
    cxSUTVG->setValue(Currency());
    cxSUTVSG->setValue(Currency());
}

// fillRest() reads exactly the sums listed here, so a new total must be added to this list as well
// as to fundChanged(). The pointers are to members and last only as long as the window.
std::vector<TfrmVPlanBase::Total*> TfrmVPlanR::totals() {
    return {&m_zsKvk, &m_ssKvk, &m_zsKpk, &m_ssKpk, &m_zsKpol, &m_ssKpol};
}
