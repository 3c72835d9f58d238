/*
 * Implements the dialog that adds or edits one monthly plan row of the register's estimate set.
 * The overrides supply what differs from the shared base: the row kind, captions, amounts and
 * three running totals of SUTVR. Leaving a code field runs the total that depends on it, and a
 * change of the year's sum then shifts the shown totals without another query. The row kind comes
 * from the kind of schedule together with the fund, so a change of fund also changes the row's
 * key.
 */
#include "estimates/clPlan.h"

#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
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

// Does nothing unless the register is open. FormMode is set before the window runs because the
// register's acSaveDExecute reads it to choose between insert and update.
void EditPlan(int Mode) {
    if (!est::koshtRegister())
        return;
    settings().FormMode = Mode;
    TfrmPlan window(Mode);
    window.prepareAndRun();
}

TfrmPlan::TfrmPlan(int mode, QWidget* parent) : TfrmKoshtBase(mode, parent) { build(); }

TfrmPlan::~TfrmPlan() = default;

// Rows stand for kinds 1 to 3, columns for the fund: skOf(2, 1) reads table[1][1] and gives 23. A
// kind out of range takes the last row, and a fund other than 1 counts as general.
int TfrmPlan::skOf(int kind, int fund) {
    static const int table[3][2] = {{11, 12}, {22, 23}, {24, 25}};
    const int k = kind >= 1 && kind <= 3 ? kind - 1 : 2;
    return table[k][fund == 1 ? 1 : 0];
}

void TfrmPlan::build() {
    setObjectName(QStringLiteral("frmPlan"));
    setWindowTitle(QStringLiteral("Помісячний план"));

    createMonthFields();
    // All three totals sum the same column and differ only in the codes they are limited by.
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
    g->addWidget(Panel2, row, 2, 1, 3);
    ++row;
    g->addWidget(cxRadioGroup1, row, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Код виду розпису")), row, 2);
    g->addWidget(cxSk, row, 3);
    ++row;
    row = addCodeRows(g, row, 2);
    addMonthRows(g, row, false);

    layOut(body, monthTotalsBox(m_tkvmb));
    setMonthTabOrder(programmeField(), cxUzl, cxKpol, cxKekv, bSave);
}

QString TfrmPlan::captionOfSk(int sk) const {
    if (sk == 11 || sk == 12)
        return QStringLiteral("Помісячний план асигнувань");
    if (sk == 22 || sk == 23)
        return QStringLiteral("Помісячний план надання кредитів");
    return QStringLiteral("Помісячний план повернення кредитів");
}

// A new row starts in the general fund, so kind 1 gives 11.
int TfrmPlan::newRowSk() const { return skOf(m_kind, 0); }

QString TfrmPlan::newCaption() const { return captionOfSk(newRowSk()); }

void TfrmPlan::programmeLeft() { runTotal(m_kpk, programmeParams(sk())); }

void TfrmPlan::unitLeft() { runTotal(m_kpol, unitParams(budgetKvk(), sk())); }

void TfrmPlan::prefillTotals(bool) {
    // A spending unit filled in by the prefill gets its total with the first change of a month.
    runTotal(m_kvk, kvkParams(budgetKvk(), sk()));
}

void TfrmPlan::fillRest(const MemTable& row) {
    const int rowSk = int(row.integer(QStringLiteral("SK")));
    // The fund is set first because its change handler rewrites cxSk and zeroes two totals; the
    // lines after it then put in the row's own values.
    cxRadioGroup1->setItemIndex(rowSk == 12 || rowSk == 23 || rowSk == 25 ? 1 : 0);
    cxSk->setText(row.text(QStringLiteral("SK")));
    const QVariant rowKvk = row.value(QStringLiteral("KVK"));
    runTotal(m_kvk, kvkParams(rowKvk, rowSk));
    runTotal(m_kpk, programmeParams(rowSk));
    runTotal(m_kpol, unitParams(rowKvk, rowSk));
    // The row's stored sum is the base sutvrChanged() subtracts, so it is set before the amounts
    // are filled in.
    OldSutvr = row.money(QStringLiteral("SUTVR"));
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(row.money(QStringLiteral("SUTV%1").arg(m)));
    cxSUTVR->setValue(row.money(QStringLiteral("SUTVR")));
}

void TfrmPlan::cxRadioGroup1PropertiesChange() {
    cxSk->setText(QString::number(skOf(m_kind, cxRadioGroup1->itemIndex())));
    runTotal(m_kvk, kvkParams(budgetKvk(), sk()));
    // The other two show 0 until their code fields are left again.
    m_kpk.field->setValue(Currency());
    m_kpol.field->setValue(Currency());
}

void TfrmPlan::sutvrChanged() {
    const Currency year = cxSUTVR->value();
    // In an edit the total already contains the row's stored sum, so only the difference counts: a
    // total of 1000 with the sum changed from 200 to 250 shows 1000 + 250 - 200 = 1050.
    if (m_mode == 0) {
        for (Total* t : {&m_kvk, &m_kpk, &m_kpol})
            if (t->ran)
                t->field->setValue(t->sum + year - OldSutvr);
        return;
    }
    // A new row is not in the stored total yet, so the whole sum is added: 1000 and 250 show 1250.
    if (m_kvk.ran || runIfNotRun(m_kvk))
        m_kvk.field->setValue(m_kvk.sum + year);
    // The programme and unit totals take the year's sum only when they run now; once run they
    // keep what they show until their field is left again.
    for (Total* t : {&m_kpk, &m_kpol})
        if (runIfNotRun(*t))
            t->field->setValue(t->sum + year);
}

QString TfrmPlan::duplicateTail() const {
    return QStringLiteral(" показники місячного плану раніше внесені в базу!");
}

bool TfrmPlan::keyChanged() const {
    // A change of fund alone must not store a second row with the same key.
    return TfrmKoshtBase::keyChanged() || m_oldSk.isNull() || m_oldSk.toLongLong() != sk();
}

// A plan row holds only months and their sum; the columns of the annual estimate are written as
// zeros rather than left with whatever the row held.
void TfrmPlan::writeAmounts(MemTable& t) {
    writeMonths(t);
    for (const char* column : {"SUTVG", "SUTVSG", "SUTVS", "S101", "S102", "S103", "S104", "SUTVD", "S201", "S202",
                               "S203", "SUTVI"})
        t.setValue(QString::fromLatin1(column), cash(Currency()));
}

void TfrmPlan::clearAmounts() {
    cxSUTVR->setValue(Currency());
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(Currency());
}

std::vector<TfrmKoshtBase::Total*> TfrmPlan::totals() { return {&m_kvk, &m_kpk, &m_kpol}; }
