/*
 * Builds and serves the entry window for one row of monthly changes: twelve signed months of one
 * fund, their yearly sum and the certificate's total. Typing a month updates the year, and the
 * year updates the total. The fund and the kind of schedule together give the row kind, which a
 * new row takes from the radio group and a stored row keeps. The base class does the checks and
 * the save, and reaches the amounts through the hooks overridden here.
 */
#include "changes/clPlanZmf.h"

#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The value stays a Currency inside the variant, so no amount passes through a floating-point
// number on its way into the set.
QVariant cash(Currency c) { return QVariant::fromValue(c); }

// The empty entry at index 0 lets the month number serve directly as the index.
const char* const kMonths[] = {"",        "Січень",   "Лютий",    "Березень", "Квітень",  "Травень", "Червень",
                               "Липень",  "Серпень",  "Вересень", "Жовтень",  "Листопад", "Грудень"};

}  // namespace

void EditPlanZmf(MemTable& set, int mode) {
    if (!chg::changesWriter(mode))
        return;
    // Set before the window exists, because the register's writer decides by FormMode whether a
    // save adds or edits.
    settings().FormMode = mode;
    TfrmPlanZmf window(set, mode);
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

TfrmPlanZmf::TfrmPlanZmf(MemTable& set, int mode, QWidget* parent) : TfrmKoshtZmBase(set, mode, parent) { build(); }

TfrmPlanZmf::~TfrmPlanZmf() = default;

// Rows stand for the kind of schedule and columns for the fund: kind 2 with fund 1 reads
// table[1][1], which is 23. A kind outside 1 to 3 uses the third row, and any fund other than 1
// counts as general.
int TfrmPlanZmf::skOf(int kind, int fund) {
    static const int table[3][2] = {{11, 12}, {22, 23}, {24, 25}};
    const int k = kind >= 1 && kind <= 3 ? kind - 1 : 2;
    return table[k][fund == 1 ? 1 : 0];
}

void TfrmPlanZmf::build() {
    setObjectName(QStringLiteral("frmPlanZmf"));
    setWindowTitle(QStringLiteral("Зміни плану асигнувань"));
    acSave->setToolTip(QStringLiteral("Збереження строчки помісячного планув базі даних"));

    cxRadioGroup1 = new RadioGroup(QStringLiteral("Фонд"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setItems({QStringLiteral("загальний"), QStringLiteral("спеціальний")});
    cxRadioGroup1->setColumns(2);
    // The general fund is chosen before the change handler is connected, so building the window
    // reads no totals.
    cxRadioGroup1->setItemIndex(0);
    // A stored row keeps its fund: the choice is the add modes' only.
    cxRadioGroup1->setEnabled(m_add);

    // Element 0 stays null, so loops over the array must start at 1.
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m] = moneyEdit(QStringLiteral("cxSUTV%1").arg(m).toLatin1().constData(), true);
    cxSUTVR = moneyEdit("cxSUTVR", false);
    cxCurrencyEdit15 = moneyEdit("cxCurrencyEdit15", false);
    m_total = makeTotal(QStringLiteral("SUTVR"), cxCurrencyEdit15);

    connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, this,
            [this] { ia::guarded([this] { cxRadioGroup1PropertiesChange(); }); });
    // The year's sum follows the months as they are changed, and the certificate's total follows
    // it; a month entered and left as it was changes nothing.
    MoneyEdit::keepSum(cxSUTVR, std::vector<MoneyEdit*>(std::begin(cxSUTV) + 1, std::end(cxSUTV)));
    // The total hangs on the year alone: with months of 100 and -40 the year becomes 60, and the
    // total moves by that one figure.
    connect(cxSUTVR, &MoneyEdit::valueChanged, this, [this] { showTotal(m_total, cxSUTVR->value()); });

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    int row = addHeadRows(g, 0, cxRadioGroup1);
    row = addCodeRows(g, row, 3);
    // Each pass lays out two months side by side: m = 1 puts January on the left and July, month
    // 7, on the right of the same line.
    for (int m = 1; m <= 6; ++m) {
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m])), row + m - 1, 0);
        g->addWidget(cxSUTV[m], row + m - 1, 1);
        g->addWidget(new QLabel(QString::fromUtf8(kMonths[m + 6])), row + m - 1, 2);
        g->addWidget(cxSUTV[m + 6], row + m - 1, 3);
    }
    row += 6;
    g->addWidget(new QLabel(QStringLiteral("за рік: (грн.)")), row, 2);
    g->addWidget(cxSUTVR, row, 3);

    auto* totalsBox = new QGroupBox(QStringLiteral("Підсумок по довідці "));
    auto* tg = new QHBoxLayout(totalsBox);
    tg->addWidget(new QLabel(QStringLiteral("всього")));
    tg->addWidget(cxCurrencyEdit15);

    layOut(body, totalsBox);
    QWidget* order[] = {BaseNum, cxNdov, Dat, cxRadioGroup1, programmeField(), cxUzl, cxKpol, cxKekv};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The months continue the chain in calendar order, down the left half and then the right, and
    // lead to the save button; the computed year is skipped.
    setTabOrder(cxKekv, cxSUTV[1]);
    for (int m = 2; m <= 12; ++m)
        setTabOrder(cxSUTV[m - 1], cxSUTV[m]);
    setTabOrder(cxSUTV[12], bSave);
}

QString TfrmPlanZmf::captionOfSk(int rowSk) const {
    const QString suffix = mainUnit() ? QStringLiteral("за довідками ГРК") : QStringLiteral("за довідками Мінфіну");
    if (rowSk == 11 || rowSk == 12)
        return QStringLiteral("Зміни помісячного плану асигнувань ") + suffix;
    if (rowSk == 22 || rowSk == 23)
        return QStringLiteral("Зміни помісячного плану надання кредитів ") + suffix;
    return QStringLiteral("Зміни помісячного плану повернення кредитів ") + suffix;
}

// Fund 0 matches the radio group's starting position; choosing the other fund later rewrites the
// row kind in cxRadioGroup1PropertiesChange.
int TfrmPlanZmf::newRowSk() const { return skOf(m_kind, 0); }

QString TfrmPlanZmf::newCaption() const {
    if (mainUnit() || m_kind == 1)
        return captionOfSk(newRowSk());
    // The Ministry's captions of a new credit row are worded so.
    return m_kind == 2 ? QStringLiteral("Зміни помісячного плану надання кредитів за довідками Мінфіну ")
                       : QStringLiteral("Зміни помісячног плану повернення кредитів за довідками Мінфіну");
}

void TfrmPlanZmf::fillRest(const MemTable& row) {
    // The loaded year is recorded first, since readTotals takes it off the stored sum, which
    // already includes this row.
    m_total.old = row.money(QStringLiteral("SUTVR"));
    readTotals(row.value(QStringLiteral("KVK")), row.text(QStringLiteral("NOM")).trimmed(),
               int(row.integer(QStringLiteral("SK"))));
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(row.money(QStringLiteral("SUTV%1").arg(m)));
    // Set after the months, so the field ends on the stored year whatever sum the months left
    // there while being filled.
    cxSUTVR->setValue(row.money(QStringLiteral("SUTVR")));
    const int rowSk = int(row.integer(QStringLiteral("SK")));
    // These are the special-fund values of the table in skOf, and the two lists must change
    // together.
    const bool special = rowSk == 12 || rowSk == 23 || rowSk == 25;
    cxRadioGroup1->setItemIndex(special ? 1 : 0);
}

void TfrmPlanZmf::cxRadioGroup1PropertiesChange() {
    // A stored row keeps its row kind; a new one takes that of the kind and the fund.
    if (m_add)
        cxSk->setText(QString::number(skOf(m_kind, cxRadioGroup1->itemIndex())));
    // A stored sum belongs to one row kind, so another fund needs a fresh reading. The row kind is
    // put into its field before this, so that the totals are read for the new one.
    readTotals(cxkvk->text(), cxNdov->text().trimmed(), sk());
}

Currency TfrmPlanZmf::monthsSum() const {
    Currency sum;
    for (int m = 1; m <= 12; ++m)
        sum = sum + cxSUTV[m]->value();
    return sum;
}

void TfrmPlanZmf::cxSUTV1Exit() { cxSUTVR->setValue(monthsSum()); }

QString TfrmPlanZmf::duplicateTail() const {
    return QStringLiteral("  показники змін місячного плану раніше внесені в базу!");
}

void TfrmPlanZmf::writeAmounts(MemTable& t) {
    // The year as shown: it has followed the months.
    t.setValue(QStringLiteral("SUTVR"), cash(cxSUTVR->value()));
    for (int m = 1; m <= 12; ++m)
        t.setValue(QStringLiteral("SUTV%1").arg(m), cash(cxSUTV[m]->value()));
    // Annual and monthly changes share one table, so a monthly row stores zero in the annual
    // amount columns; otherwise a set row could carry leftovers into the annual sums.
    for (const char* c : {"SUTVG", "SUTVSG", "SUTVS", "S101", "S102", "S103", "S104", "SUTVD", "S201", "S202", "S203",
                          "SUTVI"})
        t.setValue(QString::fromLatin1(c), cash(Currency()));
}

void TfrmPlanZmf::clearAmounts() {
    for (int m = 1; m <= 12; ++m)
        cxSUTV[m]->setValue(Currency());
    // The year is emptied explicitly, so it ends at zero even if no month changed value.
    cxSUTVR->setValue(Currency());
}

std::vector<TfrmKoshtZmBase::Total*> TfrmPlanZmf::totals() { return {&m_total}; }

// The window has a single total, so there is nothing to tell apart by the argument.
Currency TfrmPlanZmf::typedAmount(const Total&) const { return cxSUTVR->value(); }
