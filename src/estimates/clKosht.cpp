#include "estimates/clKosht.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/AmountEdits.h"
#include "estimates/KoshtContext.h"
#include "estimates/clSutvf.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The receipt books of the data folder are copies of those of NDI, brought up to date when NDI
// holds a newer one (a missing copy counts as older).
void refreshReceiptBook(const QString& name) {
    const QString source = files::resolve(dm->ndiDir() + QLatin1Char('/') + name);
    if (!files::exists(source))
        return;
    const QString target = files::resolve(dm->dataDir() + QLatin1Char('/') + name);
    if (files::exists(target) && QFileInfo(target).lastModified() >= QFileInfo(source).lastModified())
        return;
    files::copyFile(source, target);
}

}  // namespace

void EditKosht(int Mode) {
    if (!est::koshtRegister())
        return;
    settings().FormMode = Mode;
    TfrmKosht window(Mode);
    window.prepareAndRun();
}

TfrmKosht::TfrmKosht(int mode, QWidget* parent) : TfrmKoshtBase(mode, parent) {
    build();
}

TfrmKosht::~TfrmKosht() = default;

void TfrmKosht::build() {
    setObjectName(QStringLiteral("frmKosht"));
    setWindowTitle(QStringLiteral("Річний кошторис"));

    cxSUTVG = moneyEdit("cxSUTVG", true);
    cxSUTVSG = moneyEdit("cxSUTVSG", false);
    cxS101 = moneyEdit("cxS101", true);
    cxS102 = moneyEdit("cxS102", true);
    cxS103 = moneyEdit("cxS103", true);
    cxS104 = moneyEdit("cxS104", true);
    cxSUTVS = moneyEdit("cxSUTVS", false);
    cxS201 = moneyEdit("cxS201", true);
    cxS202 = moneyEdit("cxS202", true);
    cxS203 = moneyEdit("cxS203", true);
    cxSUTVD = moneyEdit("cxSUTVD", false);
    cxSUTVI = moneyEdit("cxSUTVI", true);
    cxCurrencyEdit10 = moneyEdit("cxCurrencyEdit10", false);
    cxCurrencyEdit11 = moneyEdit("cxCurrencyEdit11", false);
    cxCurrencyEdit12 = moneyEdit("cxCurrencyEdit12", false);
    cxCurrencyEdit13 = moneyEdit("cxCurrencyEdit13", false);
    cxCurrencyEdit14 = moneyEdit("cxCurrencyEdit14", false);
    cxCurrencyEdit15 = moneyEdit("cxCurrencyEdit15", false);

    SpeedButton1 = new QToolButton;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1->setToolTip(QStringLiteral("Інші надходження ( інші доходи, фінансування )"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ia::guarded([this] { SpeedButton1Click(); }); });
    // Under the individual schedule the other receipts belong to the allocations alone.
    SpeedButton1->setVisible(settings().Vrosp != QStringLiteral("інд.") || m_kind == 1);

    m_zsKvk = makeTotal(QStringLiteral("SUTVG"), Total::Kvk, cxCurrencyEdit10);
    m_ssKvk = makeTotal(QStringLiteral("SUTVSG"), Total::Kvk, cxCurrencyEdit11);
    m_zsKpk = makeTotal(QStringLiteral("SUTVG"), Total::Programme, cxCurrencyEdit12);
    m_ssKpk = makeTotal(QStringLiteral("SUTVSG"), Total::Programme, cxCurrencyEdit13);
    m_zsKpol = makeTotal(QStringLiteral("SUTVG"), Total::Unit, cxCurrencyEdit14);
    m_ssKpol = makeTotal(QStringLiteral("SUTVSG"), Total::Unit, cxCurrencyEdit15);

    // The special fund follows its receipts as they are typed, and the running totals follow both
    // funds: the window shows what the save stores.
    amounts().follow();
    MoneyEdit::whenAmountChanges(cxSUTVG, this, [this] { ia::guarded([this] { fundChanged(true); }); });
    MoneyEdit::whenAmountChanges(cxSUTVSG, this, [this] { ia::guarded([this] { fundChanged(false); }); });

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Код виду розпису")), row, 0);
    g->addWidget(cxSk, row, 1);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Код бюджету")), row, 0);
    g->addWidget(cxBudget, row, 1);
    g->addWidget(Panel2, row, 2, 1, 4);
    ++row;
    row = addCodeRows(g, row, 3);
    row = amounts().layOut(g, row);
    g->addWidget(SpeedButton1, row, 2, Qt::AlignLeft);

    QGroupBox* totalsBox = fundTotalsBox(cxCurrencyEdit10, cxCurrencyEdit11, cxCurrencyEdit12, cxCurrencyEdit13,
                                         cxCurrencyEdit14, cxCurrencyEdit15, laKpkG, laKpkS);
    layOut(body, totalsBox);
    // The tab order of the body: codes, then the amounts.
    QWidget* order[] = {programmeField(), cxUzl, cxKpol, cxKekv, cxSUTVG, cxS101, cxS102, cxS103,
                        cxS104, cxS201, cxS202, cxS203, cxSUTVI, bSave, bCut, bCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QString TfrmKosht::captionOfSk(int sk) const {
    if (sk == 10)
        return QStringLiteral("Річний кошторис асигнувань");
    if (sk == 20)
        return QStringLiteral("Річний кошторис надання кредитів");
    return QStringLiteral("Річний кошторис повернення кредитів");
}

int TfrmKosht::newRowSk() const { return m_kind == 1 ? 10 : m_kind == 2 ? 20 : 21; }

QString TfrmKosht::newCaption() const { return captionOfSk(newRowSk()); }

void TfrmKosht::programmeLeft() {
    runTotal(m_zsKpk, programmeParams(sk()));
    runTotal(m_ssKpk, programmeParams(sk()));
}

void TfrmKosht::unitLeft() {
    runTotal(m_zsKpol, unitParams(budgetKvk(), sk()));
    runTotal(m_ssKpol, unitParams(budgetKvk(), sk()));
}

void TfrmKosht::prefillTotals(bool singleUnit) {
    if (singleUnit)
        unitLeft();
    runTotal(m_zsKvk, kvkParams(budgetKvk(), sk()));
    runTotal(m_ssKvk, kvkParams(budgetKvk(), sk()));
}

void TfrmKosht::fillRest(const MemTable& row) {
    const int rowSk = int(row.integer(QStringLiteral("SK")));
    const QVariant rowKvk = row.value(QStringLiteral("KVK"));
    // The special fund by KVK is the current budget's, whatever KVK the row has.
    runTotal(m_zsKvk, kvkParams(rowKvk, rowSk));
    runTotal(m_ssKvk, kvkParams(budgetKvk(), rowSk));
    runTotal(m_zsKpk, programmeParams(rowSk));
    runTotal(m_ssKpk, programmeParams(rowSk));
    runTotal(m_zsKpol, unitParams(rowKvk, rowSk));
    runTotal(m_ssKpol, unitParams(rowKvk, rowSk));

    OldSutvg = row.money(QStringLiteral("SUTVG"));
    OldSutvsg = row.money(QStringLiteral("SUTVSG"));
    amounts().fill(row);
}

void TfrmKosht::fundChanged(bool general) {
    const Currency amount = general ? cxSUTVG->value() : cxSUTVSG->value();
    const Currency delta = m_mode == 0 ? amount - (general ? OldSutvg : OldSutvsg) : amount;
    for (Total* t : general ? std::vector<Total*>{&m_zsKvk, &m_zsKpk, &m_zsKpol}
                            : std::vector<Total*>{&m_ssKvk, &m_ssKpk, &m_ssKpol}) {
        // A total that cannot run yet (its code still empty) keeps what it shows.
        if (!t->ran && !runIfNotRun(*t))
            continue;
        t->field->setValue(t->sum + delta);
    }
}

est::AmountEdits TfrmKosht::amounts() const {
    return {cxSUTVG, cxSUTVSG, cxSUTVS, cxS101, cxS102, cxS103, cxS104, cxSUTVD, cxS201, cxS202, cxS203, cxSUTVI};
}

QString TfrmKosht::duplicateTail() const { return QStringLiteral(" показники кошторису раніше внесені в базу!"); }

void TfrmKosht::writeAmounts(MemTable& t) {
    // The amounts as shown: the sums have followed their parts.
    amounts().write(t);
}

void TfrmKosht::clearAmounts() { amounts().clear(); }

std::vector<TfrmKoshtBase::Total*> TfrmKosht::totals() {
    return {&m_zsKvk, &m_ssKvk, &m_zsKpk, &m_ssKpk, &m_zsKpol, &m_ssKpol};
}

void TfrmKosht::SpeedButton1Click() {
    QString programme = cxKpk->text().trimmed();
    if (programme.isEmpty())
        programme = cxKfk->text().trimmed();
    if (programme.isEmpty() || cxKekv->text().trimmed().isEmpty() || cxUzl->text().trimmed().isEmpty() ||
        cxKpol->text().trimmed().isEmpty()) {
        ErrorMessage(QStringLiteral("Попередньо потрібно заповнити дані кошторису!"));
        return;
    }
    refreshReceiptBook(QStringLiteral("kldoh.Dbf"));
    refreshReceiptBook(QStringLiteral("klfin.Dbf"));
    EditSutvf(cxBudget->text(), cxSk->text(), cxUzl->text(), cxSrk->text(), cxkvk->text(), cxKpol->text(),
              cxKpk->text(), cxKfk->text(), cxKekv->text());
}
