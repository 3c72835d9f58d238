/*
 * Builds and serves the entry window for one change of the annual estimate, loading and writing
 * the amounts of one row of the register's working set. EditKoshtZmf opens it only when a writer
 * serves the mode and prepare() has succeeded. The code fields, checks and save belong to the base
 * class, which calls back here through the overridden hooks. Loading, clearing, writing and layout
 * all go through amounts(), so they handle the same editors. The two certificate totals follow
 * those editors by change handlers, which is why the loaded amounts must be recorded before the
 * fields are filled.
 */
#include "changes/clKoshtZmf.h"

#include "changes/clSutvfZm.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/AmountEdits.h"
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
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace {

// The receipt books of the data folder are copies of those of NDI, brought up to date when NDI
// holds a newer one (a missing copy counts as older); the other receipts' names come from them.
void refreshReceiptBook(const QString& name) {
    const QString source = files::resolve(dm->ndiDir() + QLatin1Char('/') + name);
    // Without a source there is nothing to copy, and the data folder keeps whatever copy it has.
    if (!files::exists(source))
        return;
    const QString target = files::resolve(dm->dataDir() + QLatin1Char('/') + name);
    // Equal times count as up to date, so only a strictly newer source is copied. The existence
    // test comes first because a missing target has no time to compare.
    if (files::exists(target) && QFileInfo(target).lastModified() >= QFileInfo(source).lastModified())
        return;
    files::copyFile(source, target);
}

}  // namespace

void EditKoshtZmf(MemTable& set, int mode) {
    if (!chg::changesWriter(mode))
        return;
    // The register's acSaveDExecute reads the mode back from FormMode to tell an add from an edit,
    // so it has to be set before the window can save.
    settings().FormMode = mode;
    TfrmKoshtZmf window(set, mode);
    if (!ia::guarded([&] { window.prepare(); }))
        return;
    ia::ui().runModal(&window);
}

// build() runs once the base part is complete, because it relies on m_kind, the head fields and
// the code fields made there.
TfrmKoshtZmf::TfrmKoshtZmf(MemTable& set, int mode, QWidget* parent) : TfrmKoshtZmBase(set, mode, parent) { build(); }

TfrmKoshtZmf::~TfrmKoshtZmf() = default;

void TfrmKoshtZmf::build() {
    setObjectName(QStringLiteral("frmKoshtZmf"));
    setWindowTitle(QStringLiteral("Зміни кошторису"));
    acSave->setToolTip(QStringLiteral("Збереження строчки кошторису в базі даних"));

    // The flag is true for the amounts that take part in the tab order below, and false for the
    // sums worked out from their parts and for the certificate's totals.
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

    SpeedButton1 = new QToolButton;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    // Without focus of its own the button leaves the cursor in the field being edited when it is
    // clicked.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1->setToolTip(QStringLiteral("Інші надходження ( інші доходи, фінансування )"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ia::guarded([this] { SpeedButton1Click(); }); });
    // Under the individual schedule the other receipts belong to the allocations alone.
    SpeedButton1->setVisible(settings().Vrosp != QStringLiteral("інд.") || m_kind == 1);

    m_zs = makeTotal(QStringLiteral("SUTVG"), cxCurrencyEdit10);
    m_ss = makeTotal(QStringLiteral("SUTVSG"), cxCurrencyEdit11);
    // The special fund follows its receipts as they are typed, and the certificate's totals follow
    // both funds: the window shows what the save stores.
    amounts().follow();
    // In an edited row the stored sum already contains the loaded amount, so the total replaces it
    // instead of adding twice: with a stored sum of 500, a loaded 100 and a typed 150 it shows 500
    // - 100 + 150 = 550.
    MoneyEdit::whenAmountChanges(cxSUTVG, this, [this] { showTotal(m_zs, cxSUTVG->value()); });
    MoneyEdit::whenAmountChanges(cxSUTVSG, this, [this] { showTotal(m_ss, cxSUTVSG->value()); });

    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    int row = addHeadRows(g, 0, nullptr);
    row = addCodeRows(g, row, 3);
    row = amounts().layOut(g, row);
    g->addWidget(SpeedButton1, row, 2, Qt::AlignLeft);

    auto* totalsBox = new QGroupBox(QStringLiteral("Всього по довідці "));
    auto* tg = new QGridLayout(totalsBox);
    tg->addWidget(new QLabel(QStringLiteral("ЗФ")), 0, 0);
    tg->addWidget(cxCurrencyEdit10, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("СФ")), 0, 2);
    tg->addWidget(cxCurrencyEdit11, 0, 3);

    layOut(body, totalsBox);
    // The derived sums and the certificate's totals are left out of the chain, so Tab stops only
    // where something can be entered or pressed.
    QWidget* order[] = {BaseNum, cxNdov, Dat, programmeField(), cxUzl, cxKpol, cxKekv, cxSUTVG, cxS101, cxS102,
                        cxS103, cxS104, cxS201, cxS202, cxS203, cxSUTVI, bSave, bCut, bCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Any row kind other than 10 and 20 falls through to the repayment caption; for rows made by this
// window that is 21.
QString TfrmKoshtZmf::captionOfSk(int rowSk) const {
    const QString suffix = mainUnit() ? QStringLiteral("за довідками ГРК") : QStringLiteral("за довідками Мінфіну");
    if (rowSk == 10)
        return QStringLiteral("Зміни річного кошторису асигнувань ") + suffix;
    if (rowSk == 20)
        return QStringLiteral("Зміни річного кошторису надання кредитів ") + suffix;
    return QStringLiteral("Зміни річного кошторису повернення кредитів ") + suffix;
}

// Kind 1 gives 10, kind 2 gives 20 and the remaining kind gives 21. The register's acUpdateExecute
// sends exactly these row kinds back to this window, so a new value has to be added there too.
int TfrmKoshtZmf::newRowSk() const { return m_kind == 1 ? 10 : m_kind == 2 ? 20 : 21; }

QString TfrmKoshtZmf::newCaption() const { return captionOfSk(newRowSk()); }

// The totals are read with the row's own KVK, number and row kind. With a stored sum of 900 and a
// loaded amount of 200, the still empty field first gives 700, and filling it brings the total
// back to 900.
void TfrmKoshtZmf::fillRest(const MemTable& row) {
    // The loaded amounts first: filling the fields then shows the stored sums unchanged.
    m_zs.old = row.money(QStringLiteral("SUTVG"));
    m_ss.old = row.money(QStringLiteral("SUTVSG"));
    readTotals(row.value(QStringLiteral("KVK")), row.text(QStringLiteral("NOM")).trimmed(),
               int(row.integer(QStringLiteral("SK"))));
    amounts().fill(row);
}

// The editors are matched by position and nearly all share one type, so a swapped pair would
// compile and silently exchange two amounts in every step that uses the group.
est::AmountEdits TfrmKoshtZmf::amounts() const {
    return {cxSUTVG, cxSUTVSG, cxSUTVS, cxS101, cxS102, cxS103, cxS104, cxSUTVD, cxS201, cxS202, cxS203, cxSUTVI};
}

QString TfrmKoshtZmf::duplicateTail() const { return QStringLiteral(" показники змін кошторису раніше внесені в базу!"); }

void TfrmKoshtZmf::writeAmounts(MemTable& t) {
    // The amounts as shown: the sums have followed their parts.
    amounts().write(t);
}

void TfrmKoshtZmf::clearAmounts() { amounts().clear(); }

std::vector<TfrmKoshtZmBase::Total*> TfrmKoshtZmf::totals() { return {&m_zs, &m_ss}; }

// The total is recognised by its address, so callers must pass the member itself, as totals()
// hands it out. A copy of m_zs would compare unequal and be given the special fund's amount.
Currency TfrmKoshtZmf::typedAmount(const Total& total) const {
    return &total == &m_zs ? cxSUTVG->value() : cxSUTVSG->value();
}

// The other receipts are identified by the codes and certificate of the change, so the programme,
// economic code, unit, recipient and certificate number must all be filled. m_byKfk decides which
// of the two programme fields is tested.
void TfrmKoshtZmf::SpeedButton1Click() {
    QString programme = m_byKfk ? cxKfk->text().trimmed() : cxKpk->text().trimmed();
    if (programme.isEmpty() || cxKekv->text().trimmed().isEmpty() || cxUzl->text().trimmed().isEmpty() ||
        cxKpol->text().trimmed().isEmpty() || cxNdov->text().trimmed().isEmpty()) {
        ErrorMessage(QStringLiteral("Попередньо потрібно заповнити дані змін кошторису!"));
        return;
    }
    // Both books are refreshed before the window opens, so it takes the names from the current
    // copies.
    refreshReceiptBook(QStringLiteral("kldoh.Dbf"));
    refreshReceiptBook(QStringLiteral("klfin.Dbf"));
    EditSutvfZm(m_mode, cxBudget->text(), cxSk->text(), QString::number(BaseNum->value()), cxNdov->text().trimmed(),
                Dat->date().toString(QStringLiteral("dd.MM.yyyy")), cxUzl->text(), cxSrk->text(), cxkvk->text(),
                cxKpol->text(), cxKpk->text(), cxKfk->text(), cxKekv->text());
}
