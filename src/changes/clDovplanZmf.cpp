/*
 * Enters one row of a monthly schedule certificate in a modal window. A month's edit reaches the
 * year field through keepSum; the year's valueChanged signal then calls yearChanged, which shows
 * the stored sum plus the year as the certificate total. That stored sum, storedR, is refilled by
 * readTotals when the fund changes or the base class refreshes its totals. TfrmDovZmBase drives
 * the save and calls back here for the working set, the table, the amounts and the writer.
 */
#include "changes/clDovplanZmf.h"

#include "changes/ChangesContext.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/Editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

const char* const kMonthNames[12] = {"Січень",  "Лютий",    "Березень", "Квітень",  "Травень",  "Червень",
                                     "Липень",  "Серпень",  "Вересень", "Жовтень",  "Листопад", "Грудень"};

}  // namespace

// FormMode takes the mode even when the checks below return without opening a window.
void EditDovplanZmf(MemTable& /*set*/, int Mode) {
    settings().FormMode = Mode;
    chg::ChangesWriter* writer = chg::changesWriter(Mode);
    // Only a register that keeps certificates enters them.
    if (!writer || !writer->profile().isAdd(Mode) || !writer->profile().keepsCertificates())
        return;
    TfrmDovplanZmf window(*writer);
    // A window that cannot be readied (its table unreadable) shows why and is not shown.
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

TfrmDovplanZmf::TfrmDovplanZmf(chg::ChangesWriter& writer, QWidget* parent) : TfrmDovZmBase(writer, parent) {
    setObjectName(QStringLiteral("frmDovplanZmf"));
    setWindowTitle(QStringLiteral("Довідка про зміни помісячного розпису "));
    buildCommon();

    cxRadioGroup1 = new RadioGroup(QStringLiteral("Фонд"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setItems({QStringLiteral("загальний"), QStringLiteral("спеціальний")});
    cxRadioGroup1->setColumns(2);
    // The index is set before itemIndexChanged is connected further down, so building the window
    // does not run cxRadioGroup1Change and its query.
    cxRadioGroup1->setItemIndex(0);

    auto* amounts = new QGroupBox(QStringLiteral("(тис.грн.)"));
    auto* ag = new QGridLayout(amounts);
    for (int m = 0; m < 12; ++m) {
        // Names count from 1 while the array counts from 0: m = 7, August, becomes cxSUTV8 in row
        // 1 of the right-hand pair of columns.
        const QByteArray name = "cxSUTV" + QByteArray::number(m + 1);
        cxSUTV[m] = amountEdit(name.constData(), true);
        // January to June on the left, July to December on the right.
        const int row = m % 6, col = m < 6 ? 0 : 2;
        ag->addWidget(new QLabel(QString::fromUtf8(kMonthNames[m])), row, col);
        ag->addWidget(cxSUTV[m], row, col + 1);
    }
    cxSUTVR = amountEdit("cxSUTVR", false);
    ag->addWidget(new QLabel(QStringLiteral("за рік:")), 6, 2);
    ag->addWidget(cxSUTVR, 6, 3);

    cxTotal = amountEdit("cxTotal", false);
    auto* totals = new QGroupBox(QStringLiteral("Всього по довідці "));
    auto* tg = new QGridLayout(totals);
    tg->addWidget(cxTotal, 0, 0);

    layOut(amounts, totals, cxRadioGroup1);
    connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, this, [this] { cxRadioGroup1Change(); });
    // The year's sum follows the months as they are changed, and the certificate's totals follow it.
    MoneyEdit::keepSum(cxSUTVR, std::vector<MoneyEdit*>(std::begin(cxSUTV), std::end(cxSUTV)));
    connect(cxSUTVR, &MoneyEdit::valueChanged, this, [this] { yearChanged(); });
}

TfrmDovplanZmf::~TfrmDovplanZmf() = default;

QString TfrmDovplanZmf::captionOfKind(int kind) const {
    return kind == 1   ? QStringLiteral("Довідка про зміни помісячного розпису асигнувань")
           : kind == 2 ? QStringLiteral("Довідка про зміни помісячного розпису надання кредитів")
                       : QStringLiteral("Довідка про зміни помісячного розпису повернення кредитів");
}

// Gives the row kind of the first fund; cxRadioGroup1Change adds 1 for the second. Kind 1 thus
// yields 11 or 12, kind 2 yields 22 or 23, and any other kind 24 or 25.
int TfrmDovplanZmf::firstSk(int kind) const { return kind == 1 ? 11 : kind == 2 ? 22 : 24; }

QString TfrmDovplanZmf::tableOf(int kind) const { return chg::monthlyTable(writer().profile(), kind, today()); }

MemTable& TfrmDovplanZmf::workingSet() const { return dm->dxMemDvdmv_gg; }

void TfrmDovplanZmf::cxRadioGroup1Change() {
    const int special = cxRadioGroup1->itemIndex() == 1 ? 1 : 0;
    // The row kind is set before the totals are read, because readTotals filters by the kind shown
    // and would otherwise sum the other fund.
    cxSk->setText(QString::number(firstSk(m_kind) + special));
    if (!refreshTotals(cxNmin->text().trimmed()))
        ErrorMessage(kNoNumber);
}

void TfrmDovplanZmf::readTotals(const QVariant& kvk, const QString& nmin) {
    sql::Query q(dm->data(),
                 QStringLiteral("SELECT SUM(SUTVR) FROM %1 WHERE %2 AND NMIN = :paNmin")
                     .arg(sql::Connection::tableName(table()), sameCodes({QStringLiteral("KVK"), QStringLiteral("SK")})));
    q.bind(QStringLiteral("paKvk"), kvk);
    q.bind(QStringLiteral("paNmin"), nmin);
    q.bind(QStringLiteral("paSk"), sk());
    q.exec();
    // SUM over no matching rows returns a single NULL, which VarNvl turns into 0, so a new
    // certificate starts from a zero total.
    storedR = Currency::fromDouble(q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0).toDouble() : 0);
    yearChanged();
}

// A stored sum of 120.000 and a year of 12.500 show 132.500. The row being typed enters storedR
// only once it is stored and the totals are read again.
void TfrmDovplanZmf::yearChanged() { cxTotal->setValue(storedR + cxSUTVR->value()); }

void TfrmDovplanZmf::writeAmounts(MemTable& set) {
    // The year as shown: it has followed the months, typed in as well as left.
    set.setValue(QStringLiteral("SUTVR"), QVariant::fromValue(cxSUTVR->value()));
    for (int m = 0; m < 12; ++m)
        set.setValue(QStringLiteral("SUTV%1").arg(m + 1), QVariant::fromValue(cxSUTV[m]->value()));
}

void TfrmDovplanZmf::clearAmounts() {
    for (MoneyEdit* m : cxSUTV)
        m->setValue(Currency());
    cxSUTVR->setValue(Currency());
}

void TfrmDovplanZmf::callWriter() { writer().acSaveDMExecute(this); }
