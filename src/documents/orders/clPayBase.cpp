/*
 * Runs one dialog for four sorts of payment order, whose differences sit in a PayKind record that
 * switches widgets, checks and loads on or off. runPayWindow fills the dialog from the set's
 * current row or as a new order; field exits then refuse bad values and complete others from the
 * shared book caches in dm. A save repeats the checks, retests number and remainder under a save
 * section, posts the row to the working set and has the register's writer store it. The commitment
 * last settled is remembered with a key of four fields, so a later change to one of them forces a
 * new lookup.
 */
#include "documents/orders/clPayBase.h"

#include "commitments/clFinzb.h"
#include "data/CodeChecks.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumContext.h"
#include "documents/DocumWriters.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/text/NumberFormat.h"
#include "refbooks/clBNK.h"
#include "refbooks/clBnp.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clOTRIM.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/StatusHints.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using orders::OrderKind;

namespace orders {

namespace {
const QString kBadAccountShort = QStringLiteral("Помилка значення рахунку.");
const QString kBadAccount = QStringLiteral("Помилка значення рахунку!");
const QString kLoadTwoLines = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

// Sets just the differences from PayKind's defaults: slots, totalPanel, kekvDuplicates and
// accountCheckToMfo keep what the struct declares, so changing a default there changes this window
// too.
PayKind makeExpenditure() {
    PayKind k;
    k.kind = OrderKind::Expenditure;
    k.objectName = QStringLiteral("TfrmPayOrder");
    k.caption = QStringLiteral("Платіжне доручення (видатки)");
    k.commitment = true;
    k.passport = true;
    // A first code of "0" then passes KEKVExit with neither the book lookup nor the duplicate
    // test.
    k.kekv1ZeroFree = true;
    k.badKekv = QStringLiteral("Невірний код КЕКВ!");
    k.checksKpk = true;
    k.checksKfk = true;
    k.amountMessage = QStringLiteral("Не вірно вказано суму документа.");
    k.recipientLoadError = kLoadTwoLines;
    k.movesCachesOnEdit = true;
    k.firstRowsOnNew = true;
    k.budgetBuilder = true;
    return k;
}

PayKind makeTransfer() {
    PayKind k;
    k.kind = OrderKind::Transfer;
    k.objectName = QStringLiteral("TfrmPaySubv");
    k.caption = QStringLiteral("Платіжне доручення (міжбюджетні трансферти)");
    // With a single slot the per-slot loops run once, and total() is simply the amount in cS1.
    k.slots = 1;
    k.totalPanel = false;
    k.kekvDuplicates = false;
    k.badKekv = QStringLiteral("Невірний код КЕКВ");
    k.accountCheckToMfo = false;
    k.checksKfk = true;
    k.amountMessage = QStringLiteral("Не вірно вказано суму документа.");
    // Tested as the last step of checks(), after the number and the amount.
    k.refusesEmptyKekv1 = true;
    k.recipientLoadError = kLoadTwoLines;
    // With an empty bank code at opening, the shared recipients cache keeps whatever it held
    // before; the kinds that leave this flag on have it cleared.
    k.emptyRecipientsOnNew = false;
    return k;
}

PayKind makeCash() {
    PayKind k;
    k.kind = OrderKind::Cash;
    k.objectName = QStringLiteral("TfrmPayCash");
    k.caption = QStringLiteral("Платіжне доручення (виплата готівки)");
    k.commitment = true;
    // Takes away the exemption that checks() grants to the first codes 0, 2620 and 3220: a
    // commitment number is then needed whatever the code.
    k.commitmentAlways = true;
    k.treasury = true;
    // The row's PRM1 text travels through the invisible bGorod field: fillFromRow loads it and
    // orderValues hands it back, so an edit does not lose it.
    k.hiddenPrm1 = true;
    k.badKekv = QStringLiteral("Невірний код КЕКВ");
    k.accountCheckToMfo = false;
    k.checksKpk = true;
    k.checksKfk = true;
    k.amountMessage = QStringLiteral("Не вірно вказано суму документа.");
    k.recipientLoadError = QStringLiteral("Неможливо загрузити файл #13 помилкова структура");
    return k;
}

PayKind makeOther() {
    PayKind k;
    k.kind = OrderKind::Other;
    k.objectName = QStringLiteral("TfrmPayOther");
    k.caption = QStringLiteral("Платіжне доручення за рахунками інших клієнтів (видатки)");
    // No slots at all: the per-slot loops do nothing, and total() reads AmountEdit because
    // typedAmount is set.
    k.slots = 0;
    k.typedAmount = true;
    k.totalPanel = false;
    k.passport = true;
    // When the amount is zero and the number is taken as well, the user hears of the amount first
    // in this window and of the number first in the others.
    k.amountBeforeNumber = true;
    k.amountMessage = QStringLiteral("Не вірно вказано суму документу.");
    k.recipientLoadError = QStringLiteral("Неможливо загрузити файл\r\n помилкова структура або відсутній драйвер");
    k.codes = false;
    return k;
}
}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for any window made from it. The three accessors below work the same way.
const PayKind& expenditureKind() {
    static const PayKind k = makeExpenditure();
    return k;
}
const PayKind& transferKind() {
    static const PayKind k = makeTransfer();
    return k;
}
const PayKind& cashKind() {
    static const PayKind k = makeCash();
    return k;
}
const PayKind& otherKind() {
    static const PayKind k = makeOther();
    return k;
}

}  // namespace orders

namespace {

// Compared as trimmed text with the recipient's code; a match opens the passport field and makes
// its check apply.
const QString kPrivatePerson = QStringLiteral("0000000000");
const QString kPassportMessage =
    QStringLiteral("Не задано номер паспорта фізичної особи, якій не присвоєний ідентифікаційний код !");
const QString kBadFinNo = QStringLiteral("Не вірно введено номер фінансового зобов\"язання!");
// The message in purposeLengthText spells out 160 as fixed text, so the two have to change
// together.
const int kPurposeLimit = 160;

// Turns the register pointer into a reference, so callers need no null test but must be ready for
// the throw. NotesExit asks documRegister() first and does without the register when there is
// none.
docs::DocumContext& reg() {
    docs::DocumContext* r = docs::documRegister();
    if (!r)
        throw std::logic_error("a payment-order window needs the open document register");
    return *r;
}

// The save and Clear put the focus where the user goes on; that is not the user leaving the field
// the focus was in, whose exit check would otherwise judge a field the save has just emptied.
void focusQuietly(QWidget* widget) { widget->setFocus(Qt::ActiveWindowFocusReason); }

// The breaks are deleted with nothing put in their place: "a\r\nb" becomes "ab", not "a b".
QString stripLineBreaks(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// An integer column's value from a panel's text: NULL for an empty text.
QVariant intOrNull(const QString& text) {
    bool ok = false;
    // Conversion fails on anything but a whole number in the 64-bit range, so "12a" gives NULL
    // just as an empty text does.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

// A numeric column as the panel shows it: its digits, nothing for NULL.
QString numberText(const MemTable& t, const QString& column) {
    const QVariant v = t.value(column);
    // Zero and NULL stay apart on the screen: a stored 0 shows as "0", a NULL as an empty panel.
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Read-only and without focus: Tab and Enter pass it by, and its text changes from code alone.
QLineEdit* panel(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A label rather than an edit, so the user cannot change it, yet orderValues and the checks read
// its text back as the value to store. The minimum width keeps an empty one visible.
QLabel* valuePanel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(70);
    return l;
}

// Taking no focus, the button leaves it in the field the user was in, so a click does not count as
// leaving that field.
QToolButton* titleButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Building

TfrmPayBase::TfrmPayBase(const orders::PayKind& kind, QWidget* parent)
    : QDialog(parent), dxMemR_ZFP(std::make_unique<MemTable>()), m_kind(kind) {
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    // The order matters: attachChecks hangs its handlers on the widgets that build creates, and
    // the EnterAsTab call for Notes needs the memo to exist.
    build();
    attachChecks();
    EnterAsTab::install(this);
    EnterAsTab::setMovesFocus(Notes, true);
}

// Defaulted here and not in the class, at a point where MemTable is a complete type, as the
// unique_ptr member needs in order to delete it.
TfrmPayBase::~TfrmPayBase() = default;

// Creates the widgets of all kinds and then hides those the kind does not use, so the other
// methods may read or write a field without a null test. It ends by connecting the signals, and
// runs once, from the constructor.
void TfrmPayBase::build() {
    auto* root = new QVBoxLayout(this);
    // Two columns, so that a laptop's screen shows every field at once: who pays whom and for what
    // on the left, the codes, amounts and the commitment on the right.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // No stretch between them: a stretched column would be given half the width, not what its
    // fields ask for.
    columns->addLayout(left);
    columns->addLayout(right);
    root->addLayout(columns, 1);

    // Header.
    auto* header = new QHBoxLayout;
    cxBaseNum = new QSpinBox(this);
    cxBaseNum->setObjectName(QStringLiteral("cxBaseNum"));
    // The spin box clamps setValue to this range, so 999999999 is the highest number an order can
    // carry here, and the step to the next number after a save stops there.
    cxBaseNum->setRange(0, 999999999);
    BaseDate = new DateEdit(this);
    BaseDate->setObjectName(QStringLiteral("BaseDate"));
    OperDate = new DateEdit(this);
    OperDate->setObjectName(QStringLiteral("OperDate"));
    // Not typed by the user: filling the window and activating it both set this date to today.
    ReadOnlyLook::showOnly(OperDate);
    header->addWidget(new QLabel(QStringLiteral("№ докум."), this));
    header->addWidget(cxBaseNum);
    header->addWidget(new QLabel(QStringLiteral("від"), this));
    header->addWidget(BaseDate);
    header->addStretch();
    header->addWidget(new QLabel(QStringLiteral("Дата"), this));
    header->addWidget(OperDate);
    left->addLayout(header);

    // Payer.
    auto* payer = new QGroupBox(QStringLiteral("Платник"), this);
    auto* pg = new QGridLayout(payer);
    aMfo = panel(payer);
    apMFO = panel(payer);
    aAccount = panel(payer);
    aCode = panel(payer);
    aName = panel(payer);
    aMfo->setObjectName(QStringLiteral("aMfo"));
    apMFO->setObjectName(QStringLiteral("apMFO"));
    aAccount->setObjectName(QStringLiteral("aAccount"));
    aCode->setObjectName(QStringLiteral("aCode"));
    aName->setObjectName(QStringLiteral("aName"));
    // Beside the bank's code: a stopped save names it by its own caption, not by the code's.
    apMFO->setAccessibleName(QStringLiteral("Назва банку"));
    // Created under the dialog, but adding it to the commitment group's grid further down
    // reparents it to that group, so it disappears together with the group in kinds without a
    // commitment.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("Перегляд та вибір фінансового зобов\"язання по рахунку"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    pg->addWidget(new QLabel(QStringLiteral("МФО"), payer), 0, 0);
    pg->addWidget(aMfo, 0, 1);
    pg->addWidget(apMFO, 0, 2, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Рахунок"), payer), 1, 0);
    pg->addWidget(aAccount, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Код"), payer), 1, 2);
    pg->addWidget(aCode, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Назва"), payer), 2, 0);
    pg->addWidget(aName, 2, 1, 1, 4);
    left->addWidget(payer);

    // Recipient.
    auto* recipient = new QGroupBox(QStringLiteral("Одержувач"), this);
    auto* rg = new QGridLayout(recipient);
    bMFO = new ButtonEdit(recipient);
    bMFO->setObjectName(QStringLiteral("bMFO"));
    bMFO->setDigitsMask(6);
    bpMFO = panel(recipient);
    bpMFO->setObjectName(QStringLiteral("bpMFO"));
    // Beside the bank's code: a stopped save names it by its own caption, not by the code's.
    bpMFO->setAccessibleName(QStringLiteral("Назва банку"));
    bAccount = new ButtonEdit(recipient);
    bAccount->setObjectName(QStringLiteral("bAccount"));
    bAccount->setDigitsMask(14);
    bAccount->setToolTip(QStringLiteral("Кредит рахунку"));
    bCode = new QLineEdit(recipient);
    bCode->setObjectName(QStringLiteral("bCode"));
    bCode->setMaxLength(14);
    bName = new QLineEdit(recipient);
    bName->setObjectName(QStringLiteral("bName"));
    bName->setMaxLength(38);
    bGorod = new QLineEdit(recipient);
    bGorod->setObjectName(QStringLiteral("bGorod"));
    bGorod->setVisible(false);
    rg->addWidget(new QLabel(QStringLiteral("МФО"), recipient), 0, 0);
    rg->addWidget(bMFO, 0, 1);
    rg->addWidget(bpMFO, 0, 2, 1, 3);
    rg->addWidget(new QLabel(QStringLiteral("Рахунок"), recipient), 1, 0);
    rg->addWidget(bAccount, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("Код"), recipient), 1, 2);
    rg->addWidget(bCode, 1, 3);
    rg->addWidget(new QLabel(QStringLiteral("Назва"), recipient), 2, 0);
    rg->addWidget(bName, 2, 1, 1, 4);
    left->addWidget(recipient);
    if (m_kind.treasury) {
        // The treasury body is the recipient: only its account is typed.
        for (QLineEdit* e : {static_cast<QLineEdit*>(bMFO), bCode, bName}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            // Its code and name come from the settings or the book, never from typing: shown whole,
            // so that the save refuses one its column cannot hold instead of storing its head.
            e->setMaxLength(32767);
        }
        // The picker writes with setText, which a read-only field does not stop, so the button has
        // to go for the bank code to stay fixed.
        bMFO->button()->hide();
        QFont bold = bAccount->font();
        bold.setBold(true);
        bAccount->setFont(bold);
    }

    // Purpose.
    auto* purpose = new QGroupBox(QStringLiteral("Призначення платежу"), this);
    auto* pv = new QVBoxLayout(purpose);
    auto* buttons = new QHBoxLayout;
    const bool other = m_kind.kind == OrderKind::Other;
    sbAdd = titleButton(purpose, QStringLiteral("sbAdd"), QStringLiteral("↺"),
                        QStringLiteral("Повтор попереднього призначення платежу"));
    sbCreate1 = titleButton(purpose, QStringLiteral("sbCreate1"), QStringLiteral("П+"),
                            other ? QStringLiteral("Зформувати призначення платежу")
                                  : QStringLiteral("Зформувати призначення платежу ( з ПДВ )"));
    sbCreate2 = titleButton(purpose, QStringLiteral("sbCreate2"), QStringLiteral("П-"),
                            other ? QStringLiteral("Підрахувати та ввести ПДВ в призначення платежу")
                                  : QStringLiteral("Зформувати призначення платежу ( без ПДВ )"));
    sbCreate = titleButton(purpose, QStringLiteral("sbCreate"), QStringLiteral("Б"),
                           QStringLiteral("Зформувати призначення платежу для сплати платежів до бюджету"));
    sbOpen = titleButton(purpose, QStringLiteral("sbOpen"), QStringLiteral("▼"), QStringLiteral("Вибрати з довідника"));
    sbSave = titleButton(purpose, QStringLiteral("sbSave"), QStringLiteral("▲"),
                         QStringLiteral("Записати в довідник призначень платежу"));
    for (QToolButton* b : {sbAdd, sbCreate1, sbCreate2, sbCreate, sbOpen, sbSave})
        buttons->addWidget(b);
    sbCreate->setVisible(m_kind.budgetBuilder);
    buttons->addStretch();
    pv->addLayout(buttons);
    Notes = new MemoEdit(purpose);
    Notes->setObjectName(QStringLiteral("Notes"));
    Notes->setMaxLength(kPurposeLimit);
    Notes->setEnterMovesFocus(true);
    Notes->setTabChangesFocus(true);
    pv->addWidget(Notes);
    if (m_kind.kind == OrderKind::Transfer) {
        // The memo's own menu of the transfer window offers two items that do nothing.
        Notes->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* s = new QAction(QStringLiteral("&Зберегти"), Notes);
        s->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        // The widget context limits both keys to the time the memo itself has the focus, so they
        // are not taken from the rest of the dialog.
        s->setShortcutContext(Qt::WidgetShortcut);
        auto* v = new QAction(QStringLiteral("&Вибрати"), Notes);
        v->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
        v->setShortcutContext(Qt::WidgetShortcut);
        Notes->addAction(s);
        Notes->addAction(v);
    }
    left->addWidget(purpose, 1);

    // Codes, slots, the total.
    auto* extra = new QGroupBox(QStringLiteral("Додатково"), this);
    auto* eg = new QGridLayout(extra);
    KPK = valuePanel(extra);
    KFK = valuePanel(extra);
    kvk = valuePanel(extra);
    Kpol = valuePanel(extra);
    KPK->setObjectName(QStringLiteral("KPK"));
    KFK->setObjectName(QStringLiteral("KFK"));
    kvk->setObjectName(QStringLiteral("kvk"));
    Kpol->setObjectName(QStringLiteral("Kpol"));
    // The row's codes are stored as these panels show them.
    markStoredDisplay({KPK, KFK, kvk, Kpol});
    lbKPK = new QLabel(QStringLiteral("КПК"), extra);
    lbKFK = new QLabel(QStringLiteral("КФК"), extra);
    eg->addWidget(lbKPK, 0, 0);
    eg->addWidget(KPK, 0, 1);
    eg->addWidget(lbKFK, 0, 2);
    eg->addWidget(KFK, 0, 3);
    auto* lbKvk = new QLabel(QStringLiteral("КВК"), extra);
    auto* lbKpol = new QLabel(QStringLiteral("КПОЛ"), extra);
    eg->addWidget(lbKvk, 1, 0);
    eg->addWidget(kvk, 1, 1);
    eg->addWidget(lbKpol, 1, 2);
    eg->addWidget(Kpol, 1, 3);
    // VidB decides which code panel is in use: KFK for ТКВМБ, KPK for anything else. fillFromRow,
    // fillNew and SpeedButton1Click make the same choice and must stay in step with it, or a code
    // would land in the hidden panel.
    const bool tkvmb = settings().VidB == QStringLiteral("ТКВМБ");
    lbKPK->setVisible(m_kind.codes && !tkvmb);
    KPK->setVisible(m_kind.codes && !tkvmb);
    lbKFK->setVisible(m_kind.codes && tkvmb);
    KFK->setVisible(m_kind.codes && tkvmb);
    // All four pairs are made whatever the kind's slot count, because the button connections below
    // run over 0 to 3. Slot i takes grid row 2 + i, so the slots fill rows 2 to 5 and the total
    // follows on row 6.
    for (int i = 0; i < 4; ++i) {
        KEKV[i] = new ButtonEdit(extra);
        KEKV[i]->setObjectName(QStringLiteral("KEKV%1").arg(i + 1));
        KEKV[i]->setDigitsMask(4);
        cS[i] = new MoneyEdit(extra);
        cS[i]->setObjectName(QStringLiteral("cS%1").arg(i + 1));
        cS[i]->setDisplayFormat(QStringLiteral("### ### ##0.00"));
        const bool shown = i < m_kind.slots;
        auto* label = new QLabel(m_kind.slots == 1 ? QStringLiteral("КЕКВ") : QStringLiteral("КЕКВ%1").arg(i + 1), extra);
        auto* sum = new QLabel(QStringLiteral("Сума"), extra);
        for (QWidget* w : {static_cast<QWidget*>(KEKV[i]), static_cast<QWidget*>(cS[i]), static_cast<QWidget*>(label),
                           static_cast<QWidget*>(sum)})
            w->setVisible(shown);
        eg->addWidget(label, 2 + i, 0);
        eg->addWidget(KEKV[i], 2 + i, 1);
        eg->addWidget(sum, 2 + i, 2);
        eg->addWidget(cS[i], 2 + i, 3);
    }
    if (m_kind.slots == 1)
        cS[0]->setToolTip(QStringLiteral("Сума по КЕКВ1"));
    else
        // Every slot's amount is captioned "Сума" on the screen: a stopped save names each by its slot.
        for (int i = 0; i < m_kind.slots; ++i)
            cS[i]->setAccessibleName(QStringLiteral("Сума по КЕКВ%1").arg(i + 1));
    Amount = valuePanel(extra);
    Amount->setObjectName(QStringLiteral("Amount"));
    Amount->setText(QStringLiteral("0.00"));
    AmountEdit = new MoneyEdit(extra);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    AmountEdit->setDisplayFormat(QStringLiteral("### ### ##0.00"));
    auto* lbAmount = new QLabel(m_kind.typedAmount ? QStringLiteral("Загальна сума") : QStringLiteral("Заг.сума"), extra);
    eg->addWidget(lbAmount, 6, 0);
    eg->addWidget(Amount, 6, 1);
    // Shares its grid cell with the Amount panel, so a kind may turn on totalPanel or typedAmount
    // but not both.
    eg->addWidget(AmountEdit, 6, 1);
    Amount->setVisible(m_kind.totalPanel);
    AmountEdit->setVisible(m_kind.typedAmount);
    lbAmount->setVisible(m_kind.totalPanel || m_kind.typedAmount);
    if (!m_kind.codes) {
        // The other clients' order carries no budget classification.
        for (QWidget* w : {static_cast<QWidget*>(kvk), static_cast<QWidget*>(Kpol), static_cast<QWidget*>(lbKvk),
                           static_cast<QWidget*>(lbKpol)})
            w->setVisible(false);
    }
    right->addWidget(extra);

    // The financial commitment and the passport.
    auto* commit = new QGroupBox(QStringLiteral("Фінансове зобов\"язання"), this);
    auto* cg = new QGridLayout(commit);
    nDoc = new QLineEdit(commit);
    nDoc->setObjectName(QStringLiteral("nDoc"));
    nDoc->setMaxLength(16);
    DateDoc = new DateEdit(commit);
    DateDoc->setObjectName(QStringLiteral("DateDoc"));
    cg->addWidget(new QLabel(QStringLiteral("№ докум."), commit), 0, 0);
    cg->addWidget(nDoc, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Дата"), commit), 0, 2);
    cg->addWidget(DateDoc, 0, 3);
    cg->addWidget(SpeedButton1, 0, 4);
    commit->setVisible(m_kind.commitment);
    right->addWidget(commit);
    auto* passport = new QHBoxLayout;
    Dop = new QLineEdit(this);
    Dop->setObjectName(QStringLiteral("Dop"));
    Dop->setMaxLength(15);
    Dop->setToolTip(QStringLiteral(
        "Серія та номер паспорта клієнта - фізичної особи згідно формату: #фСН123456# "));
    // Opened when the recipient's code is the private person's. That is decided in three places,
    // which must agree: fillFromRow, bCodeExit and the commitment chooser.
    Dop->setEnabled(false);
    auto* lbDop = new QLabel(QStringLiteral("Доп."), this);
    passport->addWidget(lbDop);
    passport->addWidget(Dop);
    passport->addStretch();
    Dop->setVisible(m_kind.passport);
    lbDop->setVisible(m_kind.passport);
    right->addLayout(passport);
    right->addStretch(1);

    // Buttons.
    const EntryButtons entry = makeEntryButtons(this, QStringLiteral("&Зберегти"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bSave = entry.bSave;
    bCut = entry.bCut;
    bCancel = entry.bCancel;
    acSave = entry.acSave;
    acClear = entry.acClear;
    root->addLayout(entry.row);
    auto* status = new QLabel(this);
    root->addWidget(status);
    StatusHints::attach(this, status);
    // On a screen smaller than a laptop's the fields scroll and the buttons stay.
    screenfit::scrollFields(root, 2);

    // F4 from any field: the focus is where the user left it, so a field whose exit never ran is
    // still checked by the save itself.
    connect(acSave, &QAction::triggered, this, [this] {
        // The field the save is started from is checked first, as leaving it would.
        if (entrySaveChecks(this))
            ia::guarded([this] { acSaveExecute(); });
    });
    // Button and shortcut both go through the action, so the exit check of the focused field runs
    // before the save on either path.
    connect(bSave, &QPushButton::clicked, acSave, &QAction::trigger);
    connect(acClear, &QAction::triggered, this, [this] { ia::guarded([this] { acClearExecute(); }); });
    connect(bCut, &QPushButton::clicked, acClear, &QAction::trigger);
    // The button is not tied to the action by Qt, so its enabled state has to be copied whenever
    // the action changes.
    connect(acClear, &QAction::changed, this, [this] { bCut->setEnabled(acClear->isEnabled()); });
    // Some of these handlers let exceptions out, reg() and sbSaveClick among them, and Qt does not
    // support an exception leaving a slot. A new connection needs the same ia::guarded wrapper.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ia::guarded([this] { SpeedButton1Click(); }); });
    connect(bMFO, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { bMFOButtonClick(); }); });
    connect(bAccount, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { bAccountButtonClick(); }); });
    // The slot index is captured by value; a reference would point to a loop variable that is gone
    // by the time a button is clicked.
    for (int i = 0; i < 4; ++i)
        connect(KEKV[i], &ButtonEdit::buttonClicked, this, [this, i] { ia::guarded([this, i] { KEKVButtonClick(i); }); });
    connect(sbAdd, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbAddClick(); }); });
    connect(sbOpen, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbOpenClick(); }); });
    connect(sbSave, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbSaveClick(); }); });
    connect(sbCreate1, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbCreate1Click(); }); });
    connect(sbCreate2, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbCreate2Click(); }); });
    connect(sbCreate, &QToolButton::clicked, this, [this] { ia::guarded([this] { sbCreateClick(); }); });
}

// Hangs exit checks on the fields the kind lets the user enter. The treasury window's bank, code
// and name take no focus and so get none, and neither do slots beyond the kind's count. These
// checks run on leaving a field, so checks() repeats the ones a save depends on.
void TfrmPayBase::attachChecks() {
    if (!m_kind.treasury) {
        FocusCheck::attach(bMFO, FocusCheck::Handler([this](FocusCheck& c) { bMFOExit(c); }));
        FocusCheck::attach(bCode, FocusCheck::Handler([this](FocusCheck& c) { bCodeExit(c); }));
        FocusCheck::attach(bName, FocusCheck::Handler([this](FocusCheck& c) { bNameExit(c); }));
    }
    FocusCheck::attach(bAccount, FocusCheck::Handler([this](FocusCheck& c) { bAccountExit(c); }));
    FocusCheck::attach(Notes, FocusCheck::Handler([this](FocusCheck& c) { NotesExit(c); }));
    for (int i = 0; i < m_kind.slots; ++i) {
        FocusCheck::attach(KEKV[i], FocusCheck::Handler([this, i](FocusCheck& c) { KEKVExit(c, i); }));
        FocusCheck::attach(cS[i], FocusCheck::Handler([this, i](FocusCheck& c) { cSExit(c, i); }));
        // The panel shows the slots' sum whatever changed them (typing, a pick, Clear, a fill).
        if (m_kind.totalPanel)
            connect(cS[i], &MoneyEdit::valueChanged, this, [this] { setTotal(total()); });
    }
    if (m_kind.commitment)
        FocusCheck::attach(nDoc, FocusCheck::Handler([this](FocusCheck& c) { nDocExit(c); }));
    if (m_kind.passport)
        FocusCheck::attach(Dop, FocusCheck::Handler([this](FocusCheck& c) { DopExit(c); }));
}

// ------------------------------------------------------------------------------------------------
// Opening

void runPayWindow(TfrmPayBase& window, MemTable& set, int mode) {
    settings().FormMode = mode;
    // Filling comes before showing: mode 0 takes the set's current row, so the caller must have
    // positioned the set on the order to edit.
    window.open(set, mode);
    // Showing the window activates it, which puts the current payer data in.
    window.FormActivate();
    ia::ui().runModal(&window);
}

// Keeps the set by address, so it must outlive the window's run; acSaveExecute writes through that
// pointer. Mode is tested for 0 here and for 1 at the save, so a third value would need both
// places changed.
void TfrmPayBase::open(MemTable& set, int mode) {
    m_set = &set;
    m_mode = mode;
    if (mode == 0) {
        acClear->setEnabled(false);
        bCut->setEnabled(false);
        // A value that does not come in leaves the field as it is; the window opens all the same.
        try {
            if (m_kind.movesCachesOnEdit)
                moveCachesToRow(set);
        } catch (const std::exception&) {
        }
        // Tried apart from the cache moves, so a book that cannot be positioned does not cost the
        // order its own values.
        try {
            fillFromRow(set);
        } catch (const std::exception&) {
        }
    } else {
        fillNew();
    }
    // After fillNew just the treasury window has a bank code already, so the others come to the
    // second branch. Clearing the shared cache there keeps recipients of the bank used before from
    // matching in recipientRow.
    const QString mfo = bMFO->text().trimmed();
    if (!mfo.isEmpty())
        loadRecipients(m_kind.recipientLoadError);
    else if (m_kind.emptyRecipientsOnNew)
        dm->dxMemR_OTR.clear();
}

// Puts the shared caches on the records the order refers to. The lookups stand alone: a missing
// column, a NULL value or a throwing locate skips that cache and goes on with the next.
void TfrmPayBase::moveCachesToRow(MemTable& set) {
    const auto tryLocate = [](MemTable& cache, const QString& field, const QVariant& value) {
        try {
            if (cache.fieldIndex(field) >= 0 && !value.isNull())
                cache.locate(field, {value});
        } catch (const std::exception&) {
        }
    };
    tryLocate(dm->dxMemR_ZPK, QStringLiteral("Kekv"), set.value(QStringLiteral("KEKV")));
    // The programme code has its own cache for each setting: KFK in dxMemR_ZPF for ТКВМБ, KPK in
    // dxMemR_ZppMb for ПКВМБ, and KPK in dxMemR_ZPP for the rest. fillNew picks by the same rule.
    const QString vidB = settings().VidB;
    if (vidB == QStringLiteral("ТКВМБ"))
        tryLocate(dm->dxMemR_ZPF, QStringLiteral("Kfk"), set.value(QStringLiteral("KFK")));
    else if (vidB == QStringLiteral("ПКВМБ"))
        tryLocate(dm->dxMemR_ZppMb, QStringLiteral("Kpk"), set.value(QStringLiteral("KPK")));
    else
        tryLocate(dm->dxMemR_ZPP, QStringLiteral("Kpk"), set.value(QStringLiteral("KPK")));
    tryLocate(dm->dxMemR_ACC, QStringLiteral("Account"), set.value(QStringLiteral("NLSA")));
    tryLocate(dm->dxMemR_ZPB, QStringLiteral("Mfo"), set.value(QStringLiteral("MFO")));
}

// Copies the current row into the fields the kind uses, and records what later steps compare with:
// m_rowSk as the fallback fund, loaded[] as the amounts the order already had, legalKey as the
// commitment it was stored with.
void TfrmPayBase::fillFromRow(MemTable& set) {
    const Settings& s = settings();
    const bool tkvmb = s.VidB == QStringLiteral("ТКВМБ");
    if (m_kind.passport)
        Dop->setEnabled(set.text(QStringLiteral("KOKPO")).trimmed() == kPrivatePerson);
    m_rowSk = set.integer(QStringLiteral("SK"));
    // ND is read as text, so blanks are trimmed before the conversion; text that is no number
    // gives 0.
    cxBaseNum->setValue(int(set.text(QStringLiteral("ND")).trimmed().toLongLong()));
    BaseDate->setDate(set.date(QStringLiteral("DA")));
    // An edited order takes today as its operation date, whatever the row holds, because
    // orderValues stores what this field shows.
    OperDate->setDate(today());
    aMfo->setText(numberText(set, QStringLiteral("MFOP")));
    apMFO->setText(s.NameA);
    aAccount->setText(set.text(QStringLiteral("NLSA")));
    aCode->setText(set.text(QStringLiteral("KOKPOR")));
    aName->setText(set.text(QStringLiteral("NAMER")));
    bMFO->setText(numberText(set, QStringLiteral("MFO")));
    bpMFO->setText(set.text(QStringLiteral("NAZB")));
    bAccount->setText(set.text(QStringLiteral("NLSK")));
    bCode->setText(set.text(QStringLiteral("KOKPO")));
    bName->setText(set.text(QStringLiteral("POLUT")));
    Notes->setPlainText(set.text(QStringLiteral("NAZ")));
    if (m_kind.codes) {
        if (tkvmb)
            KFK->setText(kfkText(numberText(set, QStringLiteral("KFK"))));
        else
            KPK->setText(kpkText(numberText(set, QStringLiteral("KPK"))));
        kvk->setText(numberText(set, QStringLiteral("KVK")));
        Kpol->setText(numberText(set, QStringLiteral("KPOL")));
    }
    // The two column families count differently: codes run KEKV, KEKV1, KEKV2, KEKV3 while amounts
    // run S1 to S4. Slot index 2 therefore reads KEKV2 together with S3.
    static const char* const kekvColumns[4] = {"KEKV", "KEKV1", "KEKV2", "KEKV3"};
    for (int i = 0; i < m_kind.slots; ++i) {
        KEKV[i]->setText(QString::number(set.integer(QString::fromLatin1(kekvColumns[i]))));
        cS[i]->setValue(set.money(QStringLiteral("S%1").arg(i + 1)));
        // Read back from the editor and not from the row, so it equals what slotValues finds there
        // later if the user leaves the amount alone.
        loaded[i] = cS[i]->value();
    }
    if (m_kind.totalPanel)
        setTotal(total());
    if (m_kind.typedAmount)
        AmountEdit->setValue(set.money(QStringLiteral("S")));
    if (m_kind.commitment) {
        nDoc->setText(set.text(QStringLiteral("NDOC")));
        DateDoc->setDate(set.date(QStringLiteral("DATEDOC")));
        LegalDocDate = set.date(QStringLiteral("DATEDOCU"));
        LegalDocNo = set.text(QStringLiteral("NDOCU"));
        // Taken once number, date, first code and recipient account all hold the row's values.
        // Taken earlier, it would not match and the save would look up a commitment nobody
        // changed.
        legalKey = currentLegalKey();
    }
    if (m_kind.passport)
        Dop->setText(set.text(QStringLiteral("PRM1")));
    if (m_kind.hiddenPrm1)
        bGorod->setText(set.text(QStringLiteral("PRM1")));
    // Merely opening an order makes its purpose the one that sbAdd repeats next.
    reg().LastPurpose = set.text(QStringLiteral("NAZ"));
}

// Draws on three sources: the register for number, account and period, the settings for payer and
// bank, and the caches for the budget codes. Recipient, purpose and amounts start empty, apart
// from the treasury's own data.
void TfrmPayBase::fillNew() {
    const Settings& s = settings();
    docs::DocumContext& r = reg();
    const bool tkvmb = s.VidB == QStringLiteral("ТКВМБ");
    // Must stay ahead of the locate further down, which leaves the accounts cache on the payer's
    // row; a first() after it would lose that position.
    if (m_kind.firstRowsOnNew) {
        dm->dxMemR_ZPK.first();
        (tkvmb ? dm->dxMemR_ZPF : s.VidB == QStringLiteral("ПКВМБ") ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP).first();
        dm->dxMemR_ACC.first();
        dm->dxMemR_ZPB.first();
    }
    cxBaseNum->setValue(int(r.NewDocNo.trimmed().toLongLong()));
    aAccount->setText(r.Account);
    OperDate->setDate(today());
    // A register opened for a single day dates the order by that day, stDa; any other period gives
    // today.
    BaseDate->setDate(r.Period == docs::PeriodKind::Day ? r.stDa : today());
    aMfo->setText(s.MFOA);
    apMFO->setText(s.NameA);
    aName->setText(s.NameR);
    aCode->setText(s.EDRPOU);
    if (m_kind.codes) {
        kvk->setText(dm->budgetText(QStringLiteral("Kvk")));
        Kpol->setText(dm->budgetText(QStringLiteral("Kpol")));
        // The column is tested before the locate, so a cache that was not loaded just leaves the
        // code panel empty and the window still opens.
        if (dm->dxMemR_ACC.fieldIndex(QStringLiteral("Account")) >= 0 &&
            dm->dxMemR_ACC.locate(QStringLiteral("Account"), {r.Account})) {
            // The accounts cache stays on the payer's row.
            const QString kpk = numberText(dm->dxMemR_ACC, QStringLiteral("Kpk"));
            (tkvmb ? KFK : KPK)->setText(programmeCodeText(kpk, tkvmb));
        }
    }
    if (m_kind.commitment)
        DateDoc->setDate(today());
    // The recipient sits at the payer's own bank, so its bank code and name repeat MFOA and NameA.
    // Only the account is left for the user to give.
    if (m_kind.treasury) {
        bMFO->setText(s.MFOA);
        bpMFO->setText(s.NameA);
        bCode->setText(s.EdrpouK);
        bName->setText(s.NameK);
    }
}

// Reloads the shared recipients cache for the bank code in bMFO. Whatever goes wrong ends in the
// caller's one message, and the window goes on without the list.
void TfrmPayBase::loadRecipients(const QString& failureText) {
    try {
        bool ok = false;
        const qint64 mfo = bMFO->text().trimmed().toLongLong(&ok);
        // Thrown to reach the handler below, so a code that is no number and a book that does not
        // load are reported alike.
        if (!ok)
            throw std::runtime_error("the bank code is not a number");
        dm->SelOtr(mfo);
        dm->dxMemR_OTR.first();
    } catch (const std::exception&) {
        ia::ui().message(failureText);
    }
}

// Runs at each activation, so settings changed while the window stood open reach the order before
// it is saved. aAccount is left alone because it belongs to the order, not to the settings.
void TfrmPayBase::FormActivate() {
    const Settings& s = settings();
    aMfo->setText(s.MFOA);
    aCode->setText(s.EDRPOU);
    aName->setText(s.NameR);
    apMFO->setText(s.NameA);
    OperDate->setDate(today());
}

void TfrmPayBase::changeEvent(QEvent* event) {
    // The base class handles the event first. ActivationChange comes on losing the activation as
    // well as on gaining it, hence the isActiveWindow test.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// ------------------------------------------------------------------------------------------------
// Field exits

int TfrmPayBase::recipientRow(const QString& account, const QString& code, bool withCode) const {
    // A linear search that returns the first match or -1 and leaves the cache's current row where
    // it is. Without withCode the account alone decides. A cache lacking either column counts as
    // holding no recipient.
    const MemTable& t = dm->dxMemR_OTR;
    const int scep = t.fieldIndex(QStringLiteral("Scep"));
    const int kokpo = t.fieldIndex(QStringLiteral("Kokpo"));
    if (scep < 0 || kokpo < 0)
        return -1;
    // A blank account or code reads back as NULL: both count as the empty text.
    for (int row = 0; row < t.rowCount(); ++row)
        if (t.value(row, scep).toString().trimmed() == account.trimmed() &&
            (!withCode || t.value(row, kokpo).toString().trimmed() == code.trimmed()))
            return row;
    return -1;
}

// Compares numbers, not text, so "0210" finds a stored 210. A text that is no number, the empty
// one included, counts as absent.
bool TfrmPayBase::kekvInBook(const QString& code) const {
    bool ok = false;
    const qint64 k = code.trimmed().toLongLong(&ok);
    const MemTable& t = dm->dxMemR_ZPK;
    if (!ok)
        return false;
    dm->requireBook(t, QStringLiteral("Kekv"));  // a book that could not be read is named
    return t.findRow(QStringLiteral("Kekv"), {k}) >= 0;
}

// Accepts a code found in the bank book, then shows that bank's name and reloads the recipients
// cache. The reload matters to the later exits: recipientRow searches just the rows loaded for the
// present bank.
void TfrmPayBase::bMFOExit(FocusCheck& check) {
    const QString mfo = bMFO->text().trimmed();
    bMFO->setText(mfo);
    bool ok = false;
    const qint64 code = mfo.toLongLong(&ok);
    MemTable& banks = dm->dxMemR_ZPB;
    // The conversion result is tested ahead of the lookup because a failed conversion leaves code
    // at 0, which must not be searched for.
    if (mfo.isEmpty() || !ok || !dm->findInBook(banks, QStringLiteral("Mfo"), code)) {
        check.refuse(QStringLiteral("Невірний код МФО"));
        return;
    }
    bpMFO->setText(FixUkrLetters(banks.text(QStringLiteral("Naz"))));
    // The recipients of that bank; a book that is there but does not read is told as such.
    if (dm->readBook(dm->dxMemR_OTR, dm->ndi(), QStringLiteral("Otrim.dbf"), [code] { dm->SelOtr(code); }))
        dm->dxMemR_OTR.first();
}

// Looks the account up among the bank's cached recipients and completes the other fields from a
// match; without a match the account's key is tested against the bank code. While the bank code is
// empty neither is possible, and the check ends after the length test.
void TfrmPayBase::bAccountExit(FocusCheck& check) {
    if (bAccount->isReadOnly())
        return;
    const QString account = bAccount->text().trimmed();
    bAccount->setText(account);
    try {
        if (account.size() == 5)
            check.refuse(QStringLiteral("Не повністю заданий рахунок!"));
        const QString mfo = bMFO->text().trimmed();
        if (mfo.isEmpty())
            return;
        if (m_kind.treasury) {
            // The cash window looks the account up alone and takes the book's code and name; an
            // unknown account with a valid key joins the treasury's recipients.
            const int row = recipientRow(account, QString(), false);
            // The book's code and name replace what the fields showed, so the settings' values
            // from fillNew give way to a recipient the book knows.
            if (row >= 0) {
                bCode->setText(dm->dxMemR_OTR.value(row, QStringLiteral("Kokpo")).toString());
                bName->setText(dm->dxMemR_OTR.value(row, QStringLiteral("Polut")).toString());
            } else if (IsAccountKeyValid(mfo, QString(account).remove(u' '))) {
                // Only a whole recipient is added, with account, code and name all present;
                // bNameExit keeps the same rule for the other windows.
                if (!account.isEmpty() && !bCode->text().trimmed().isEmpty() && !bName->text().trimmed().isEmpty())
                    addRecipient(account, bCode->text(), bName->text());
            } else {
                check.refuse(orders::kBadAccount);
            }
            return;
        }
        const int row = recipientRow(account, bCode->text());
        // A pair of account and code already in the book is accepted as it stands; the key test is
        // left for unknown ones.
        if (row >= 0) {
            bName->setText(dm->dxMemR_OTR.value(row, QStringLiteral("Polut")).toString());
            bCode->setText(dm->dxMemR_OTR.value(row, QStringLiteral("Kokpo")).toString());
        } else if (!IsAccountKeyValid(mfo, QString(account).remove(u' '))) {
            check.refuse(orders::kBadAccount, bMFO);
        }
    } catch (const MemTableError& e) {
        // The treasury's name from the settings is longer than the book's column: the account is
        // not at fault, the name is, and the user is told so.
        check.refuse(e.message());
    } catch (const std::exception&) {
        check.refuse(orders::kBadAccount);
    }
}

// A code known together with the account brings the book's name; just an unknown one has to pass
// IsEdrpouValid. Leaving the field also opens the passport for a private person and empties it for
// anyone else, so that no passport stays behind from an earlier recipient.
void TfrmPayBase::bCodeExit(FocusCheck& check) {
    const QString code = bCode->text().trimmed();
    bCode->setText(code);
    const int row = recipientRow(bAccount->text(), code);
    if (row >= 0)
        bName->setText(dm->dxMemR_OTR.value(row, QStringLiteral("Polut")).toString());
    else if (!IsEdrpouValid(code))
        check.refuse(QStringLiteral("Помилка в ідентифікаційному коді одержувача"));
    if (m_kind.passport) {
        if (code == kPrivatePerson) {
            Dop->setEnabled(true);
        } else {
            Dop->setEnabled(false);
            Dop->clear();
        }
    }
}

// Adds the row to the cache, then to the book, and takes it out of the cache again if the book
// refuses, so a failure in either step leaves both without it. The exception goes on to the
// caller, which chooses how to tell the user.
void TfrmPayBase::addRecipient(const QString& account, const QString& code, const QString& name) {
    MemTable& otr = dm->dxMemR_OTR;
    const QVariant mfo = intOrNull(bMFO->text());
    otr.append();
    try {
        otr.setValue(QStringLiteral("Mfop"), mfo);
        otr.setValue(QStringLiteral("Scep"), account);
        otr.setValue(QStringLiteral("Kokpo"), code);
        otr.setValue(QStringLiteral("Polut"), name);
        otr.setValue(QStringLiteral("Tag"), 0);
        otr.post();
    } catch (...) {
        // A value the book cannot hold (a treasury name from the settings longer than the
        // column): neither the cache nor the book gets a half row.
        otr.cancel();
        throw;
    }
    // Remembered so that the undo removes this row even if the current row has moved in the
    // meantime.
    const int added = otr.currentRow();
    try {
        // The book is given the name through UkrIToLatin, while the cache keeps it as typed;
        // UpdateOtrName in bNameExit is fed the same way.
        dm->InsertOtr(mfo, account, code, UkrIToLatin(name), 0);
    } catch (...) {
        // The book did not take it: neither does its cache.
        if (added >= 0 && added < otr.rowCount()) {
            otr.setCurrentRow(added);
            otr.removeCurrent();
        }
        throw;
    }
}

// This is where a fully typed recipient enters the book: a known account and code with another
// name has its name replaced, and an unknown pair with a valid key is added. A write that fails is
// shown to the user but does not refuse the exit, as the order itself can still be saved.
void TfrmPayBase::bNameExit(FocusCheck& check) {
    const QString name = bName->text().trimmed();
    bName->setText(name);
    const QString mfo = bMFO->text().trimmed();
    const QString account = bAccount->text().trimmed();
    const QString code = bCode->text().trimmed();
    // The book keeps whole recipients only.
    if (mfo.isEmpty() || account.isEmpty() || code.isEmpty() || name.isEmpty())
        return;
    MemTable& otr = dm->dxMemR_OTR;
    const int row = recipientRow(account, code);
    if (row >= 0) {
        const QString old = otr.value(row, QStringLiteral("Polut")).toString();
        if (old == name)
            return;
        // The cache changes ahead of the book. If UpdateOtrName throws, the handler selects the
        // same row again and puts the old name back, so both keep agreeing.
        otr.setCurrentRow(row);
        otr.setValue(QStringLiteral("Polut"), name);
        otr.post();
        try {
            dm->UpdateOtrName(UkrIToLatin(name), intOrNull(mfo), account, code);
        } catch (const std::exception& e) {
            otr.setCurrentRow(row);
            otr.setValue(QStringLiteral("Polut"), old);
            otr.post();
            ia::ui().appError(text::userMessageOf(e));
        }
        return;
    }
    if (!IsAccountKeyValid(mfo, account)) {
        check.refuse(orders::kBadAccount, bMFO);
        return;
    }
    try {
        addRecipient(account, code, name);
    } catch (const std::exception& e) {
        ia::ui().appError(text::userMessageOf(e));
    }
}

QString TfrmPayBase::purposeLengthText(int length) {
    return QStringLiteral("Ви ввели призначення платежу довжиною %1 символів! Допустима довжина - 160 символів.")
        .arg(length);
}

void TfrmPayBase::NotesExit(FocusCheck& check) {
    const QString text = stripLineBreaks(Notes->text().trimmed());
    // Written back just when trimming or removing breaks changed something, which leaves the
    // cursor of an untouched memo alone.
    if (text != Notes->text())
        Notes->setPlainText(text);
    // Measured after the breaks are gone: 160 letters and one line feed come in as 161 characters
    // and pass as 160.
    if (text.size() > kPurposeLimit)
        check.refuse(purposeLengthText(int(text.size())));
    // Kept in the register and not in this dialog, so sbAdd can repeat the purpose in an order
    // window opened later.
    if (docs::documRegister())
        reg().LastPurpose = text;
}

// Follows three rules. A transfer's code must be in the book. The first slot of the other kinds
// must be there too, so an empty one is refused, except that "0" passes where kekv1ZeroFree is
// set. Slots 2 to 4 may stay without a code.
void TfrmPayBase::KEKVExit(FocusCheck& check, int slot) {
    const QString code = KEKV[slot]->text().trimmed();
    // Compares trimmed text over the slots the kind has, leaving out the slot being checked.
    const auto duplicated = [&] {
        for (int j = 0; j < m_kind.slots; ++j)
            if (j != slot && KEKV[j]->text().trimmed() == code)
                return true;
        return false;
    };
    if (m_kind.kind == OrderKind::Transfer) {
        if (code.isEmpty() || !kekvInBook(code))
            check.refuse(m_kind.badKekv);
        return;
    }
    if (slot == 0) {
        if (m_kind.kekv1ZeroFree && code == QStringLiteral("0"))
            return;
        if (!kekvInBook(code))
            check.refuse(m_kind.badKekv);
        if (m_kind.kekvDuplicates && duplicated())
            check.refuse(QStringLiteral("Забороняється повторно вводити КЕКВ!"));
        return;
    }
    // Fewer than two characters count as no code, which covers both an empty field and the "0"
    // that fillFromRow shows for a stored 0. cSExit and checks() use the same measure.
    if (code.size() < 2)
        return;
    if (!kekvInBook(code))
        check.refuse(m_kind.badKekv);
    if (m_kind.kekvDuplicates && duplicated())
        check.refuse(QStringLiteral("Забороняється повторно вводити КЕКВ!"));
}

Currency TfrmPayBase::total() const {
    if (m_kind.typedAmount)
        return AmountEdit->value();
    // The order's total is its slots, whatever the panel last showed: a pick in the chooser or a
    // slot changed without leaving it must not store a total its lines disagree with.
    Currency sum;
    // Hidden slots are left out of the sum. With 100.00 and 50.50 in the first two slots and
    // nothing in the others, the result is 150.50.
    for (int i = 0; i < m_kind.slots; ++i)
        sum += cS[i]->value();
    return sum;
}

// Output alone: the checks and orderValues take the amount from total(), not from this text, so a
// stale panel cannot reach the stored order.
void TfrmPayBase::setTotal(Currency value) { Amount->setText(value.toString(2)); }

// The first slot needs an amount above zero; the others may be zero. A slot after the first with
// an amount needs a code as well: 50.00 beside the code "0" is refused, since "0" is shorter than
// two characters.
void TfrmPayBase::cSExit(FocusCheck& check, int slot) {
    const Currency amount = cS[slot]->value();
    // A negative amount is no amount: it would take the order's total below its first line.
    if (amount < Currency() || (slot == 0 && amount.isZero())) {
        check.refuse(QStringLiteral("Відсутня сума по КЕКВ!"));
        return;
    }
    if (slot != 0 && KEKV[slot]->text().trimmed().size() < 2 && !amount.isZero()) {
        check.refuse(QStringLiteral("Відсутній КЕКВ при заданій сумі!"), KEKV[slot]);
    }
    if (m_kind.totalPanel)
        setTotal(total());
}

// Holds the fields whose change can make the order name another commitment, trimmed so that added
// blanks do not count as a change. The payer's account takes no part, as it is not editable once
// the window has been filled.
TfrmPayBase::LegalKey TfrmPayBase::currentLegalKey() const {
    return {nDoc->text().trimmed(), KEKV[0]->text().trimmed(), bAccount->text().trimmed(), DateDoc->date()};
}

orders::CommitRef TfrmPayBase::commitRef() const {
    return {aAccount->text().trimmed(), nDoc->text().trimmed(), bAccount->text().trimmed()};
}

// Searches for the commitment the fields name. None means nothing was found, Unsettled that
// several dates fit and none has been chosen, One that it is settled. Only One touches LegalDocNo,
// LegalDocDate, legalKey or the shown date, so the other results leave the earlier commitment in
// place.
TfrmPayBase::Named TfrmPayBase::lookUpLegal() {
    const LegalKey key = currentLegalKey();
    const std::optional<orders::LegalCommitment> found =
        orders::findFinCommitment(dm->data(), commitRef(), KEKV[0]->text(), key.finDate);
    if (!found)
        return Named::None;
    if (found->finDates.size() > 1) {
        // The number alone names none of them, nor does a date that merely matches one (today's,
        // which a new order starts with): the commitment is the one a pick (or the order as
        // opened) settled, with the date it gave.
        const bool chosen = legalKey == key && found->finDates.contains(key.finDate);
        if (!chosen)
            return Named::Unsettled;
    } else if (found->finDate.isValid()) {
        // A typed number dates the order by its commitment, as a pick does.
        DateDoc->setDate(found->finDate);
    }
    LegalDocNo = found->number;
    LegalDocDate = found->date;
    // Read anew because DateDoc may just have moved to the commitment's date. Storing the key from
    // the top of the method would leave a mismatch and cause another lookup at the save.
    legalKey = currentLegalKey();
    return Named::One;
}

// The exit counterpart of the commitment check in checks(); both rely on lookUpLegal, but this one
// may open the chooser where the save just refuses.
void TfrmPayBase::nDocExit(FocusCheck& check) {
    switch (lookUpLegal()) {
    case Named::One:
        return;
    case Named::None:
        check.refuse(kBadFinNo);
        return;
    case Named::Unsettled:
        // The chooser, standing on the number's commitments; a pick settles the number (and the
        // save that ran this check stops to show what it filled in). Closed without a pick, the
        // number names no commitment the order could be stored against.
        SpeedButton1Click();
        // The chooser returns nothing, so its outcome is read from the key: a pick whose details
        // load sets legalKey to the fields as they then stand.
        if (legalKey != currentLegalKey())
            check.refuse(kBadFinNo);
        return;
    }
}

// Removes inner blanks as well as outer ones. For a private person the text must hold the small
// Cyrillic letter ф; checks() makes the same test at the save.
void TfrmPayBase::DopExit(FocusCheck& check) {
    QString text = Dop->text().trimmed();
    text.remove(u' ');
    Dop->setText(text);
    if (bCode->text().trimmed() == kPrivatePerson && !text.contains(u'ф'))
        check.refuse(kPassportMessage);
}

// ------------------------------------------------------------------------------------------------
// Pickers, the purpose book, the builders

void TfrmPayBase::bMFOButtonClick() { bMFO->setText(SelectBNK(bMFO->text()).Code); }

// The picker's text is put in whatever the outcome, but the recipient's code is read from the
// cache's current row just after a confirmed pick. The treasury window keeps its fixed code.
void TfrmPayBase::bAccountButtonClick() {
    const PickResult r = SelectOTRIM(bAccount->text());
    bAccount->setText(r.Code);
    if (r.Confirmed && !m_kind.treasury)
        bCode->setText(dm->dxMemR_OTR.text(QStringLiteral("Kokpo")));
}

void TfrmPayBase::KEKVButtonClick(int slot) { KEKV[slot]->setText(SelectKEKVn(KEKV[slot]->text()).Code); }

// Replaces the whole memo, where the purpose book's button adds to it.
void TfrmPayBase::sbAddClick() { Notes->setPlainText(reg().LastPurpose); }

// Appends the chosen text with no separator. The result may be longer than the limit, which
// NotesExit and checks() both measure.
void TfrmPayBase::sbOpenClick() {
    if (ShowBnp())
        Notes->setPlainText(Notes->text() + dm->dxMemR_BNP.text(QStringLiteral("Nap")));
}

// Adds the present purpose to the book, cache first and table second, and takes the cache row out
// again if the insert throws. The memo loses its line breaks even when the user then answers no.
void TfrmPayBase::sbSaveClick() {
    const QString text = stripLineBreaks(Notes->text().trimmed());
    Notes->setPlainText(text);
    if (!ia::ui().warningYesNo(QStringLiteral("Ви бажаєте внести призначення \r\nплатежу в довідник?")))
        return;
    MemTable& bnp = dm->dxMemR_BNP;
    // Asked for before the append, so the new row, which has no number yet, is not in the table
    // handed over.
    const qint64 nom = NextBnpNom(bnp);
    bnp.append();
    bnp.setValue(QStringLiteral("Nom"), nom);
    bnp.setValue(QStringLiteral("Nap"), text);
    bnp.setValue(QStringLiteral("Nomg"), 0);
    bnp.post();
    const int added = bnp.currentRow();
    try {
        dm->InsertBnp(nom, UkrIToLatin(text), 0);
    } catch (...) {
        if (added >= 0 && added < bnp.rowCount()) {
            bnp.setCurrentRow(added);
            bnp.removeCurrent();
        }
        throw;
    }
}

// Gathers what the purpose builders need, so that they work on plain values and not on the
// dialog's widgets.
orders::PurposeInput TfrmPayBase::purposeInput() const {
    orders::PurposeInput in;
    in.vidB = settings().VidB;
    in.kpk = KPK->text();
    in.kfk = KFK->text();
    for (int i = 0; i < 4; ++i) {
        // Slots the kind lacks go in as empty codes and zero amounts, so the builders find four
        // defined entries for any kind.
        in.kekv[i] = i < m_kind.slots ? KEKV[i]->text() : QString();
        in.amounts[i] = i < m_kind.slots ? cS[i]->value() : Currency();
    }
    in.total = total();
    in.payerName = aName->text();
    in.purpose = Notes->text();
    return in;
}

// The builder's result replaces the memo. The text already there is handed over in the input, so
// what survives of it is the builder's decision.
void TfrmPayBase::sbCreate1Click() { Notes->setPlainText(orders::sbCreate1Purpose(orderKind(), purposeInput())); }
void TfrmPayBase::sbCreate2Click() { Notes->setPlainText(orders::sbCreate2Purpose(orderKind(), purposeInput())); }
void TfrmPayBase::sbCreateClick() {
    if (m_kind.budgetBuilder)
        Notes->setPlainText(orders::sbCreatePurpose(purposeInput()));
}

// ------------------------------------------------------------------------------------------------
// The commitment chooser

void TfrmPayBase::SpeedButton1Click() {
    // Loads the payer account's commitments into dxMemR_ZFP, lets the user pick one and copies it
    // into the order. The list row gives account, number, date, first code and sum;
    // commitmentDetails adds the legal document, the bank and the budget codes.
    if (!m_kind.commitment)
        return;
    const QString account = aAccount->text().trimmed();
    if (account.isEmpty()) {
        ia::ui().message(orders::paystr::NeedAccount);
        return;
    }
    MemTable& list = *dxMemR_ZFP;
    std::optional<orders::ChooserFilter> filter;
    // The treasury's code and bank cannot be changed by a pick, so the list is narrowed to
    // commitments that carry them.
    if (m_kind.treasury)
        filter = orders::ChooserFilter{bCode->text().trimmed(), bMFO->text().trimmed()};
    try {
        orders::loadCommitmentChooser(dm->data(), account, list, filter);
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, orders::chooserLoadMessage(orderKind())));
        return;
    }
    // Its destructor strips the list's columns on each way out from here on, the returns and a
    // throw included. The list can thus be read up to the end of the method but not after it.
    struct Closer {
        MemTable& t;
        ~Closer() { t.setFields({}); }
    } closer{list};
    if (list.isEmpty()) {
        ia::ui().message(orders::noCommitmentsMessage(account));
        return;
    }
    list.first();
    // An edited order or a number already typed opens the chooser on the matching row; a blank new
    // order starts at the first one.
    if (m_mode == 0 || !nDoc->text().trimmed().isEmpty())
        orders::locateChooserRow(list, KEKV[0]->text(), nDoc->text(), bAccount->text());
    // An empty code means the chooser was closed without a pick. No field has been written up to
    // this point, so the order stays as it was.
    if (SelectFinzb(list, account).Code.isEmpty())
        return;
    try {
        bAccount->setText(list.text(QStringLiteral("NLSK")));
        if (!m_kind.treasury)
            bCode->setText(list.text(QStringLiteral("EDRPOUKR_")));
        nDoc->setText(list.text(QStringLiteral("NDOCF")));
        DateDoc->setDate(list.date(QStringLiteral("DATEDOCR")));
        KEKV[0]->setText(numberText(list, QStringLiteral("KEKV")));
        const Currency zs = list.money(QStringLiteral("ZS"));
        // The commitment's whole sum goes into the first slot, and a smaller payment has to be
        // typed over it. Slots 2 to 4 keep what they hold and still count in the total.
        cS[0]->setValue(zs);
        if (m_kind.totalPanel)
            setTotal(total());
        const std::optional<orders::CommitmentDetails> d = orders::commitmentDetails(dm->data(), account, list);
        // Without details the legal document and its key stay as they were; if that old key does
        // not fit the new fields, checks() looks the commitment up at the save.
        if (d) {
            LegalDocDate = d->legal.date;
            LegalDocNo = d->legal.number;
            // The four key fields are all in by now. The bank, names and codes filled below are no
            // part of the key, so they may follow it.
            legalKey = currentLegalKey();
            if (!m_kind.treasury) {
                bMFO->setText(d->mfo);
                bool ok = false;
                const qint64 mfo = d->mfo.toLongLong(&ok);
                MemTable& banks = dm->dxMemR_ZPB;
                // The bank book's name is preferred; the one that came with the commitment serves
                // when the book does not have the code.
                if (ok && banks.fieldIndex(QStringLiteral("Mfo")) >= 0 && banks.locate(QStringLiteral("Mfo"), {mfo}))
                    bpMFO->setText(FixUkrLetters(banks.text(QStringLiteral("Naz"))));
                else
                    bpMFO->setText(d->bankName);
                bName->setText(d->recipientName);
            }
            kvk->setText(d->kvk);
            Kpol->setText(d->kpol);
            if (settings().VidB == QStringLiteral("ТКВМБ"))
                KFK->setText(kfkText(d->kfk));
            else
                KPK->setText(kpkText(d->kpk));
        }
        // Text set from code runs no exit check, so the passport rule of bCodeExit is applied here
        // again.
        if (m_kind.passport) {
            const bool privatePerson = bCode->text().trimmed() == kPrivatePerson;
            Dop->setEnabled(privatePerson);
            if (!privatePerson)
                Dop->clear();
        }
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, orders::chooserLoadMessage(orderKind())));
    }
}

// ------------------------------------------------------------------------------------------------
// Clear and save

void TfrmPayBase::acClearExecute() {
    // The treasury's bank, code and name are read-only, so the user could not type them back; just
    // its account is emptied.
    if (!m_kind.treasury) {
        bMFO->clear();
        bpMFO->clear();
        bCode->clear();
        bName->clear();
    }
    bAccount->clear();
    Notes->clear();
    // loaded[] needs no reset: fillFromRow alone sets it, and an order opened that way has Clear
    // disabled.
    for (int i = 0; i < m_kind.slots; ++i) {
        KEKV[i]->clear();
        cS[i]->setValue(Currency());
    }
    if (m_kind.totalPanel)
        setTotal(Currency());
    if (m_kind.typedAmount)
        AmountEdit->setValue(Currency());
    // legalKey is left alone: the emptied fields no longer equal it, so a number typed for another
    // commitment is looked up again.
    if (m_kind.commitment) {
        nDoc->clear();
        DateDoc->setDate(today());
    }
    if (m_kind.passport)
        Dop->clear();
    if (m_kind.hiddenPrm1)
        bGorod->clear();
    focusQuietly(BaseDate);
}

// Puts the present amount beside the one the order had at opening: 100.00 raised to 120.00 goes
// out as 120.00 with 100.00 as the loaded value. Entries beyond the kind's slots stay at their
// defaults.
orders::Slots TfrmPayBase::slotValues() const {
    orders::Slots s;
    for (int i = 0; i < m_kind.slots; ++i)
        s[i] = {KEKV[i]->text(), cS[i]->value(), loaded[i]};
    return s;
}

// Goes through the fields in a fixed order and stops at the first failure, so the user gets one
// message at a time. The caller has already looked up whether the number is taken, but it is
// reported in its own turn near the end.
bool TfrmPayBase::checks(bool numberTaken) {
    // Returns false in every case, so a failing test can be written as one return. The focus moves
    // after the message, and just where a field is named.
    const auto fail = [](const QString& text, QWidget* focus = nullptr) {
        ErrorMessage(text);
        if (focus)
            focusQuietly(focus);
        return false;
    };
    const QString vidB = settings().VidB;
    const docs::DocumContext& r = reg();
    if (apMFO->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано МФО банку платника."));
    if (aAccount->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано рахунок платника."));
    if (bAccount->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано рахунок одержувача."));
    // The key is tested on bank code and account together, so either field may be the wrong one;
    // accountCheckToMfo chooses which gets the focus.
    if (!IsAccountKeyValid(bMFO->text(), bAccount->text().trimmed()))
        return fail(orders::kBadAccountShort, m_kind.accountCheckToMfo ? static_cast<QWidget*>(bMFO) : bAccount);
    if (aCode->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано ідентифікаційний код платника."));
    if (aName->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано назву платника (налаштування)."));
    if (bCode->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано ідентифікаційний код одержувача."));
    if (bName->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано назву одержувача."));
    const QString purpose = Notes->text();
    if (purpose.trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано призначення платежу."));
    // A builder, the book or the previous purpose may have made it longer than the column.
    if (purpose.size() > kPurposeLimit)
        return fail(purposeLengthText(int(purpose.size())), Notes);
    if (m_kind.commitment) {
        const QString kekv1 = KEKV[0]->text().trimmed();
        // A first code of 0, 2620 or 3220 lets the order go without a commitment number, unless
        // the kind sets commitmentAlways. A number given all the same is still verified below.
        const bool free = !m_kind.commitmentAlways &&
                          (kekv1 == QStringLiteral("0") || kekv1 == QStringLiteral("2620") ||
                           kekv1 == QStringLiteral("3220"));
        if (nDoc->text().trimmed().isEmpty() && !free)
            return fail(QStringLiteral("Не вказано номер фінансового зобов\"язання."));
        // The number, the slot's code, the recipient account or the date changed since the
        // commitment was settled (a field left in a way that ran no check): the legal commitment
        // must be that of the commitment they now name, and the order is dated by it.
        if (!nDoc->text().trimmed().isEmpty() && legalKey != currentLegalKey()) {
            const QDate shown = DateDoc->date();
            if (lookUpLegal() != Named::One)
                return fail(kBadFinNo, nDoc);
            // The lookup dated the order anew: the user sees that date before it is stored.
            if (DateDoc->date() != shown) {
                // Stops without a message, since nothing is wrong. A second save with the same
                // fields passes, because the lookup has set legalKey to match them.
                focusQuietly(DateDoc);
                return false;
            }
        }
    }
    // KPK is demanded under ДБ and ПКВМБ, KFK under ТКВМБ; with another VidB neither is asked for.
    if (m_kind.checksKpk && (vidB == QStringLiteral("ДБ") || vidB == QStringLiteral("ПКВМБ")) &&
        KPK->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано код програмної класифікації!"));
    if (m_kind.checksKfk && vidB == QStringLiteral("ТКВМБ") && KFK->text().trimmed().isEmpty())
        return fail(QStringLiteral("Не вказано код функціональної класифікації!"));
    if (m_kind.passport && bCode->text().trimmed() == kPrivatePerson && !Dop->text().contains(u'ф'))
        return fail(kPassportMessage);
    // A lambda, like amountCheck, so that amountBeforeNumber can swap the two. The short-circuit
    // operators below keep a second message from following the first.
    const auto numberCheck = [&] {
        if (!numberTaken)
            return true;
        return fail(orders::numberTakenMessage(cxBaseNum->value(), r.Account), cxBaseNum);
    };
    // A negative slot is refused as its exit refuses it, wherever the focus stood at the save.
    for (int i = 0; i < m_kind.slots; ++i)
        if (cS[i]->value() < Currency())
            return fail(QStringLiteral("Відсутня сума по КЕКВ!"), cS[i]);
    // An amount in slots 2 to 4 needs its code, as leaving the amount says: without one the row
    // would store the amount under code 0, past the remainder and the purpose tests.
    for (int i = 1; i < m_kind.slots; ++i)
        if (KEKV[i]->text().trimmed().size() < 2 && !cS[i]->value().isZero())
            return fail(QStringLiteral("Відсутній КЕКВ при заданій сумі!"), KEKV[i]);
    const auto amountCheck = [&] { return total() > Currency() || fail(m_kind.amountMessage); };
    if (m_kind.amountBeforeNumber) {
        if (!amountCheck() || !numberCheck())
            return false;
    } else if (!numberCheck() || !amountCheck()) {
        return false;
    }
    // An empty code cannot be stored in the numeric column: refused here rather than by the write.
    if (m_kind.refusesEmptyKekv1 && KEKV[0]->text().trimmed().isEmpty())
        return fail(m_kind.badKekv, KEKV[0]);
    return true;
}

// Finds the fund the order belongs to. A new order derives it from the accounts cache and the
// register's FundDigit; an edited one asks the account book and falls back on the SK its row had
// at opening.
qint64 TfrmPayBase::orderSk() const {
    const QString account = aAccount->text().trimmed();
    if (m_mode == 0) {
        if (const std::optional<qint64> fund = orders::bookFund(dm->ndi(), account))
            return *fund;
        return m_rowSk;
    }
    return orders::orderFund(dm->dxMemR_ACC, account, reg().FundDigit);
}

// Lets through kinds without a commitment and funds that have no such test; otherwise it reports
// the slots that exceed their remainder and returns false. acSaveExecute calls it twice, so it
// must stay repeatable.
bool TfrmPayBase::remainderTest() {
    if (!m_kind.commitment)
        return true;
    const qint64 sk = orderSk();
    if (!orders::fundHasRemainderTest(sk))
        return true;
    const QVector<orders::Shortfall> shortfalls =
        orders::checkRemainders(dm->data(), orderKind(), commitRef(), slotValues());
    // Keeps the last shortfall's figure; when nothing falls short the earlier value stays.
    if (!shortfalls.isEmpty())
        remainder = shortfalls.last().remainder;
    if (shortfalls.isEmpty())
        return true;
    ErrorMessage(orders::remainderMessage(nDoc->text(), shortfalls));
    return false;
}

// Asks about slot codes that the purpose does not mention. Yes stops the save and takes the user
// to the memo, No lets it go on, so true here means continue and not that the codes were found.
bool TfrmPayBase::kekvInPurpose() {
    std::array<QString, 4> codes;
    for (int i = 0; i < m_kind.slots; ++i)
        codes[i] = KEKV[i]->text();
    const QStringList missing = orders::kekvMissingFromPurpose(orderKind(), codes, Notes->text());
    if (missing.isEmpty())
        return true;
    if (ia::ui().warningYesNo(orders::kekvQuestion(missing))) {
        focusQuietly(Notes);
        return false;
    }
    return true;
}

// Collects the values to store without changing the window. It belongs after checks(), which may
// still settle the legal document that is copied here.
orders::OrderValues TfrmPayBase::orderValues() const {
    orders::OrderValues v;
    v.kind = orderKind();
    v.isNew = m_mode == 1;
    v.number = cxBaseNum->value();
    v.date = BaseDate->date();
    v.operDate = OperDate->date();
    v.payerMfo = aMfo->text().trimmed();
    v.payerAccount = aAccount->text().trimmed();
    v.payerCode = aCode->text();
    v.payerName = aName->text();
    v.sk = orderSk();
    v.total = total();
    v.kpol = Kpol->text();
    v.codes = orders::classCodes(orderKind(), settings().VidB, KPK->text(), KFK->text(), kvk->text(), dm->dxMemR_ZPP,
                                 dm->qrSelTPklvkmb);
    v.slots = slotValues();
    v.bankName = bpMFO->text();
    v.mfo = bMFO->text().trimmed();
    v.recipientAccount = bAccount->text();
    v.recipientCode = bCode->text();
    v.recipientName = bName->text();
    v.commitDate = DateDoc->date();
    v.nDoc = nDoc->text().trimmed();
    v.legal.number = LegalDocNo;
    v.legal.date = LegalDocDate;
    v.purpose = Notes->text();
    // Two uses share this value: the hidden text carried through unchanged, or a private person's
    // passport. In other cases it stays empty, so text left in the passport field does not reach
    // the order.
    if (m_kind.hiddenPrm1)
        v.passport = bGorod->text();
    else if (m_kind.passport && bCode->text().trimmed() == kPrivatePerson)
        v.passport = Dop->text();
    return v;
}

// Checks first, then repeats under the save section the two tests that depend on other rows, posts
// the row to the working set and has the register's writer store it. An edited order closes the
// window; a new one leaves it open, cleared for the next.
void TfrmPayBase::acSaveExecute() {
    docs::DocumContext& r = reg();
    // Zero is QDialog's Rejected, so a save that stops part way leaves the window without an
    // accepted result.
    setResult(0);
    const bool isNew = m_mode == 1;
    // An error of the lookup or of the remainder statements reaches the application's error box.
    const auto numberTaken = [&] {
        return orders::numberLookupNeeded(isNew, cxBaseNum->value(), r.OldDocNo, BaseDate->date(), r.OldDocDate) &&
               orders::orderNumberTaken(dm->data(), cxBaseNum->value(), r.Account, BaseDate->date());
    };
    // The number query is an argument and so runs before the field checks; the remainder test and
    // the question about the codes wait until those have passed.
    if (!checks(numberTaken()) || !remainderTest() || !kekvInPurpose())
        return;

    // Another copy of the program may have stored an order of this number, or paid from the same
    // commitment, since those checks (the question above may have waited for the user): the two
    // that read other rows are made again, and the order written, under the save lock of the orders
    // and the commitments. Their boxes come once the tables are free.
    std::optional<SaveSection> section;
    // Held in an optional so that reset() can release the tables before the window closes or moves
    // on; on the early returns its destructor does so.
    section.emplace(dm->data(), QStringList{QStringLiteral("FINZB"), QStringLiteral("QV")});
    if (numberTaken()) {
        ErrorMessage(orders::numberTakenMessage(cxBaseNum->value(), r.Account));
        focusQuietly(cxBaseNum);
        return;
    }
    if (!remainderTest())
        return;

    MemTable& set = m_set ? *m_set : dm->dxMemR_ZP;
    // Read before append or edit, so a throw while the values are gathered leaves the working set
    // without a half-made row.
    const orders::OrderValues values = orderValues();
    try {
        // A new order adds a row, while an edited one changes the current row, so the set must
        // still stand on the row that open() read.
        if (isNew)
            set.append();
        else
            set.edit();
        orders::fillOrderRow(set, values);
        set.post();
    } catch (const std::exception& e) {
        set.cancel();
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    try {
        // Stores what was just posted, so the post has to come first. The stale case has its own
        // handler because there the window must close, while after other errors it stays open for
        // another try.
        r.acSavePExecute();
    } catch (const docs::StaleDocument& e) {
        // The order is no longer what the register read: nothing was written, the register shows
        // the table again, and the window has no order left to change.
        ia::ui().appError(e.userMessage());
        section.reset();
        reject();
        return;
    } catch (const std::exception& e) {
        // The writer has already given the working set back what the table holds; the user keeps
        // the window with what was typed.
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    // Released as soon as the order is stored, so the next one is typed without holding up other
    // copies of the program.
    section.reset();
    if (isNew) {
        // Order 57 just stored leaves 58 offered. The payer and the order date stay for the next
        // one, and acClearExecute empties the rest and puts the focus on the date.
        cxBaseNum->setValue(cxBaseNum->value() + 1);
        acClearExecute();
    } else {
        accept();
    }
}
