/*
 * Supplies the annual schedule's share of the certificate entry window: its amount fields, totals,
 * table and writer command. EditDovKoshtZmf() checks that the register can add certificates,
 * prepares the window and runs it modally. The base class drives the entry and calls the overrides
 * here to read the stored sums, put the amounts into the new row and store it. storedG and storedS
 * keep what the table holds for the certificate, and amountsChanged() adds the typed amounts to
 * them for display.
 */
#include "changes/clDovKoshtZmf.h"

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

void EditDovKoshtZmf(MemTable& /*set*/, int Mode) {
    // The mode is stored before the checks, so it stays set even when no window opens.
    settings().FormMode = Mode;
    chg::ChangesWriter* writer = chg::changesWriter(Mode);
    // Only a register that keeps certificates enters them.
    if (!writer || !writer->profile().isAdd(Mode) || !writer->profile().keepsCertificates())
        return;
    TfrmDovKoshtZmf window(*writer);
    // A window that cannot be readied (its table unreadable) shows why and is not shown.
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

TfrmDovKoshtZmf::TfrmDovKoshtZmf(chg::ChangesWriter& writer, QWidget* parent) : TfrmDovZmBase(writer, parent) {
    setObjectName(QStringLiteral("frmDovKoshtZmf"));
    setWindowTitle(QStringLiteral("Довідка про зміни річного розпису "));
    // Must come before layOut(), which places the widgets created here.
    buildCommon();

    cxSUTVG = amountEdit("cxSUTVG", true);
    cxSUTVSG = amountEdit("cxSUTVSG", true);
    cxRazom = amountEdit("cxRazom", false);
    cxTotalG = amountEdit("cxTotalG", false);
    cxTotalS = amountEdit("cxTotalS", false);
    cxTotal = amountEdit("cxTotal", false);

    auto* amounts = new QGroupBox(QStringLiteral("(тис.грн.)"));
    auto* ag = new QGridLayout(amounts);
    ag->addWidget(new QLabel(QStringLiteral("Загальний фонд")), 0, 0);
    ag->addWidget(cxSUTVG, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("Спеціальний фонд")), 1, 0);
    ag->addWidget(cxSUTVSG, 1, 1);
    ag->addWidget(new QLabel(QStringLiteral("Разом")), 2, 0);
    ag->addWidget(cxRazom, 2, 1);

    auto* totals = new QGroupBox(QStringLiteral("Всього по довідці "));
    auto* tg = new QGridLayout(totals);
    tg->addWidget(new QLabel(QStringLiteral("Загальний фонд")), 0, 0);
    tg->addWidget(cxTotalG, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Спеціальний фонд")), 0, 2);
    tg->addWidget(cxTotalS, 0, 3);
    tg->addWidget(new QLabel(QStringLiteral("Разом")), 0, 4);
    tg->addWidget(cxTotal, 0, 5);

    layOut(amounts, totals);
    // Connected only after all six amount fields exist, because the handler writes to the totals
    // as well.
    MoneyEdit::whenAmountChanges(cxSUTVG, this, [this] { amountsChanged(); });
    MoneyEdit::whenAmountChanges(cxSUTVSG, this, [this] { amountsChanged(); });
}

TfrmDovKoshtZmf::~TfrmDovKoshtZmf() = default;

QString TfrmDovKoshtZmf::captionOfKind(int kind) const {
    // Any kind other than 1 and 2 takes the last caption; the base constructor keeps the kind
    // within 1 to 3, so that means 3.
    return kind == 1   ? QStringLiteral("Довідка про зміни річного розпису асигнувань")
           : kind == 2 ? QStringLiteral("Довідка про зміни річного розпису надання кредитів")
                       : QStringLiteral("Довідка про зміни річного розпису повернення кредитів");
}

int TfrmDovKoshtZmf::firstSk(int kind) const { return kind == 1 ? 10 : kind == 2 ? 20 : 21; }

// The table depends on today's date as well as on the kind, and it is worked out anew at each
// call.
QString TfrmDovKoshtZmf::tableOf(int kind) const { return chg::annualTable(writer().profile(), kind, today()); }

MemTable& TfrmDovKoshtZmf::workingSet() const { return dm->dxMemDvdrv_gg; }

void TfrmDovKoshtZmf::readTotals(const QVariant& kvk, const QString& nmin) {
    // The sums cover the rows sharing this KVK and certificate number. Without matching rows SUM
    // still returns one row, with nulls, which VarNvl turns into zeros below.
    sql::Query q(dm->data(), QStringLiteral("SELECT SUM(SUTVG), SUM(SUTVSG) FROM %1 WHERE %2 AND NMIN = :paNmin")
                                 .arg(sql::Connection::tableName(table()), sameCodes({QStringLiteral("KVK")})));
    q.bind(QStringLiteral("paKvk"), kvk);
    q.bind(QStringLiteral("paNmin"), nmin);
    q.exec();
    const bool any = q.rowCount() > 0;
    storedG = Currency::fromDouble(any ? VarNvl(q.value(0, 0), 0).toDouble() : 0);
    storedS = Currency::fromDouble(any ? VarNvl(q.value(0, 1), 0).toDouble() : 0);
    // The typed amounts have not changed here, so the totals must be refreshed explicitly.
    amountsChanged();
}

void TfrmDovKoshtZmf::amountsChanged() {
    // With 100.000 and 20.000 stored and 5.500 and 1.250 typed, the row's sum is 6.750 and the
    // certificate totals are 105.500, 21.250 and 126.750.
    const Currency g = cxSUTVG->value(), s = cxSUTVSG->value();
    cxRazom->setValue(g + s);
    cxTotalG->setValue(storedG + g);
    cxTotalS->setValue(storedS + s);
    cxTotal->setValue(cxTotalG->value() + cxTotalS->value());
}

void TfrmDovKoshtZmf::writeAmounts(MemTable& set) {
    // Called by store() between append and post, so the set is already on the new row. The amounts
    // go in as typed, without conversion.
    set.setValue(QStringLiteral("SUTVG"), QVariant::fromValue(cxSUTVG->value()));
    set.setValue(QStringLiteral("SUTVSG"), QVariant::fromValue(cxSUTVSG->value()));
}

void TfrmDovKoshtZmf::clearAmounts() {
    cxSUTVG->setValue(Currency());
    cxSUTVSG->setValue(Currency());
}

// Runs once store() has posted the row; an exception from here makes store() take an unstored row
// back out and pass the error on.
void TfrmDovKoshtZmf::callWriter() { writer().acSaveDRExecute(this); }
