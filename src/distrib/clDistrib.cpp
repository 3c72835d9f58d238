/*
 * Builds the entry dialog of one distribution row, checks what is typed against the books held in
 * dm, and copies the fields into the working set's row. prefill takes the head from the open
 * register and the programme from its debit account. The checks run on leaving a field then work
 * as a chain: the department loads its districts, the district loads the credit accounts, and the
 * account supplies the recipient. The methods share the current rows of dm's books, so a name is
 * read from the row that the lookup just before it found. faults and codeRechecks go over the
 * fields once more, because a click can change one without running the checks that depend on it.
 * fillRow then writes the values out.
 */
#include "distrib/clDistrib.h"

#include "data/CodeDisplay.h"
#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/DistribContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/text/UserError.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBNK.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clOTRIM.h"
#include "refbooks/clUzl.h"
#include "refbooks/clVzl.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The values of VidB that this dialog tells apart. The last one works with the KFK field and book
// in place of the KPK; the middle one reads its programmes from dxMemR_ZppMb and can store a KFK
// beside the KPK.
const QString kVidDb = QStringLiteral("ДБ");
const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");

// The credit accounts of one district department, the fund and programme of the debit account.
const QString kSelAccKr = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA "
    "OR Account LIKE :pa5NLSA) AND Kpk = :paKpk AND Sk = :paSk AND Uzl = :paUzl AND Vzl = :paVzl");

}  // namespace

// m_tkvmb is read once here, so the choice between the KPK and the KFK field holds for the life of
// the dialog. layOut comes last because it places the widgets created in this body.
TfrmDistrib::TfrmDistrib(QWidget* parent) : TfrmDistribBase(parent), m_tkvmb(settings().VidB == kVidTkvmb) {
    setObjectName(QStringLiteral("frmDistrib"));
    buildCommon();
    cxAccount = panel("cxAccount", 110);
    cxkvk = panel("cxkvk", 40);
    cxBudget = panel("cxBudget", 90);
    cxNra = panel("cxNra", 240);
    bpMFO = panel("bpMFO", 240);
    // The row's head, the account's name and the bank's name are stored as their panels show them.
    markStoredDisplay({cxAccount, cxkvk, cxBudget, cxNra, bpMFO});
    laKpk = new QLabel(QStringLiteral("КПК"));
    laKfk = new QLabel(QStringLiteral("КФК"));
    cxKfk = codeEdit("cxKfk", 6);
    cxVzl = codeEdit("cxVzl", 3);
    cxMfo = codeEdit("cxMfo", 6);
    cxNlsk = codeEdit("cxNlsk", 14);
    // The programme code comes from the debit account and is never typed.
    for (ButtonEdit* e : {cxKpk, cxKfk}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // layOut puts the KPK and KFK widgets into the same two grid cells, so only one pair may be
    // visible at a time; showing both would draw one over the other.
    laKfk->setVisible(m_tkvmb);
    cxKfk->setVisible(m_tkvmb);
    laKpk->setVisible(!m_tkvmb);
    cxKpk->setVisible(!m_tkvmb);
    cxRadioGroup1 = new RadioGroup(QStringLiteral("Тип оплати:"));
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setItems({QStringLiteral("фінансування"), QStringLiteral("оплата рахунків")});
    // Starts on payment of bills (index 1); financing() tests for index 0, so the order of the two
    // items must stay as it is.
    cxRadioGroup1->setItemIndex(1);
    // Lets eventFilter see a mouse press in the MFO before the field handles it.
    cxMfo->installEventFilter(this);

    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] {
        cxKekv->setText(cxKekv->text().trimmed());
        cxKekv->setText(SelectKEKVn(cxKekv->text()).Code);
    });
    connect(cxUzl, &ButtonEdit::buttonClicked, this, [this] { cxUzl->setText(SelectUzl(cxUzl->text()).Code); });
    connect(cxVzl, &ButtonEdit::buttonClicked, this, [this] { cxVzl->setText(SelectVzl(cxVzl->text()).Code); });
    connect(cxMfo, &ButtonEdit::buttonClicked, this, [this] {
        cxMfo->setText(cxMfo->text().trimmed());
        cxMfo->setText(SelectBNK(cxMfo->text()).Code);
    });
    // The account can be picked only once the MFO is filled. With an empty MFO the picker does not
    // open: for the department named in the settings the user is told and sent to the MFO, for
    // another department the click simply does nothing, since there the MFO is optional. The type
    // of payment decides which book is offered.
    connect(cxNlsk, &ButtonEdit::buttonClicked, this, [this] {
        cxMfo->setText(withoutBlanks(cxMfo->text()));
        if (cxMfo->text().isEmpty()) {
            if (cxUzl->text() == settings().cxObl) {
                ia::ui().errorMessage(QStringLiteral("Відсутній код МФО!"));
                cxMfo->setFocus();
            }
            return;
        }
        cxNlsk->setText(cxNlsk->text().trimmed());
        cxNlsk->setText(financing() ? SelectOTRIM(cxNlsk->text()).Code : SelectAccKr(cxNlsk->text()).Code);
    });
    // The button works for financing only. When bills are paid, the KPOL comes with the account
    // that cxNlskExit finds, or is typed.
    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] {
        if (financing())
            cxKpol->setText(SelectFpo(cxKpol->text()).Code);
    });

    // Turns a method that returns a refusal text into a check run on leaving a field; an empty
    // text lets the user go on. The handler keeps its own copies of exit and focusTo, because it
    // runs long after this constructor has returned and a reference to these locals would dangle.
    auto check = [](QWidget* field, std::function<QString()> exit, QWidget* focusTo = nullptr) {
        FocusCheck::attach(field, FocusCheck::Handler([exit, focusTo](FocusCheck& c) {
            const QString refusal = exit();
            if (!refusal.isEmpty())
                c.refuse(refusal, focusTo);
        }));
    };
    check(cxKekv, [this] { return cxKekvExit(); });
    check(cxUzl, [this] { return cxUzlExit(); });
    check(cxVzl, [this] { return cxVzlExit(); });
    check(cxMfo, [this] { return cxMfoExit(); });
    // Leaving the account puts the focus on the MFO, whether the account was refused or taken.
    FocusCheck::attach(cxNlsk, FocusCheck::Handler([this](FocusCheck& c) {
        const QString refusal = cxNlskExit();
        // When the MFO is empty, cxNlskExit checks nothing and returns no refusal, so neither
        // branch moves the focus and the account can be left blank for another department.
        if (!refusal.isEmpty())
            c.refuse(refusal, cxMfo);
        else if (!cxMfo->text().isEmpty())
            cxMfo->setFocus(Qt::OtherFocusReason);
    }));
    check(cxKpol, [this] { return cxKpolExit(); });
    check(cxCode, [this] { return cxCodeExit(); });
    check(cxPolut, [this] { return cxPolutExit(); });
    layOut();
}

TfrmDistrib::~TfrmDistrib() = default;

void TfrmDistrib::layOut() {
    auto* head = new QGroupBox(QStringLiteral("Розпорядник коштів"));
    auto* hg = new QGridLayout(head);
    // r advances only inside the call that adds the last widget of a row, so a widget added to a
    // row must be placed before that call. Row 0 ends with OperDate, row 1 with cxBudget, and row
    // 2 with Panel3, which spans columns 3 to 5.
    int r = 0;
    hg->addWidget(new QLabel(QStringLiteral("Номер розподілу")), r, 0);
    hg->addWidget(cxNrgl, r, 1);
    hg->addWidget(new QLabel(QStringLiteral("від")), r, 2);
    hg->addWidget(cxDagl, r, 3);
    hg->addWidget(new QLabel(QStringLiteral("Дата")), r, 4);
    hg->addWidget(OperDate, r++, 5);
    hg->addWidget(new QLabel(QStringLiteral("Рахунок")), r, 0);
    hg->addWidget(cxAccount, r, 1);
    hg->addWidget(new QLabel(QStringLiteral("КВК")), r, 2);
    hg->addWidget(cxkvk, r, 3);
    hg->addWidget(new QLabel(QStringLiteral("Код бюджету")), r, 4);
    hg->addWidget(cxBudget, r++, 5);
    hg->addWidget(laKpk, r, 0);
    hg->addWidget(laKfk, r, 0);
    hg->addWidget(cxKpk, r, 1);
    hg->addWidget(cxKfk, r, 1);
    hg->addWidget(new QLabel(QStringLiteral("Назва")), r, 2);
    hg->addWidget(Panel3, r++, 3, 1, 3);

    placeBoxes(head, {
        {QStringLiteral("КЕКВ"), cxKekv, QStringLiteral("Назва"), Panel4},
        {QString(), cxRadioGroup1},
        {QStringLiteral("Код ГУТОРВ"), cxUzl, QStringLiteral("Назва ГУЗЛВ"), cxNob},
        {QStringLiteral("Код УТОРВ"), cxVzl, QStringLiteral("Назва УЗЛ"), cxNra},
        {QStringLiteral("МФО"), cxMfo, QStringLiteral("Назва банку"), bpMFO},
        {QStringLiteral("№ рахунку в банку"), cxNlsk},
        {QStringLiteral("Код одерж. (КПОЛ)"), cxKpol},
        {QStringLiteral("Код за ЕДРПОУ"), cxCode},
        {QStringLiteral("Назва одержувача"), cxPolut},
        {QStringLiteral("Сума"), cxS},
        {QStringLiteral("Примітка"), cxNaz},
    });
}

// Index 0 is financing and any other index counts as payment of bills. The answer is read from the
// radio group at each call, so a change of type takes effect at the next check without any signal.
bool TfrmDistrib::financing() const { return cxRadioGroup1->itemIndex() == 0; }

// A filter runs before the watched widget's own handling, so the MFO already follows the rule when
// the click reaches it. A code typed earlier is replaced or cleared by such a click. The event
// then goes to the base filter, whose answer decides whether it travels on.
bool TfrmDistrib::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxMfo && event->type() == QEvent::MouseButtonPress)
        applyMfoRule();
    return TfrmDistribBase::eventFilter(watched, event);
}

void TfrmDistrib::prefill() {
    const QString vidB = settings().VidB;
    dm->dxMemR_ZPK.first();
    // The book of programmes depends on VidB: dxMemR_ZPF for the KFK, dxMemR_ZppMb for the second
    // kind, and dxMemR_ZPP for any other value.
    MemTable& programmes = vidB == kVidTkvmb ? dm->dxMemR_ZPF : vidB == kVidPkvmb ? dm->dxMemR_ZppMb : dm->dxMemR_ZPP;
    programmes.first();
    dm->dxMemAccD.first();
    dm->dxMemR_ZPB.first();

    // Without a register context the number, date, account and budget are left as they are.
    const distr::DistribContext* reg = distr::distribRegister();
    if (reg) {
        cxNrgl->setText(reg->BaseNum());
        cxAccount->setText(reg->cxAccount());
        cxDagl->setText(reg->cxDagl());
        cxBudget->setText(reg->cxBudget());
    }
    OperDate->setText(today().toString(QStringLiteral("dd.MM.yyyy")));
    cxkvk->setText(dm->budgetText(QStringLiteral("KVK")));

    // A successful locate leaves dxMemAccD on the row of the debit account. cxVzlExit later takes
    // Sk and Kpk from that current row, so moving the cursor in between would load the credit
    // accounts of another debit account.
    if (dm->dxMemAccD.fieldIndex(QStringLiteral("Account")) >= 0 &&
        dm->dxMemAccD.locate(QStringLiteral("Account"), {cxAccount->text()})) {
        const QString kpk = dm->dxMemAccD.text(QStringLiteral("Kpk"));
        // The book is searched by the code as a number, while the field shows it as formatted
        // text. A code the book does not have leaves the name empty.
        const QVariant code = number(kpk);
        if (m_tkvmb) {
            cxKfk->setText(kfkText(kpk));
            Panel3->setText(locateCode(dm->dxMemR_ZPF, QStringLiteral("KFK"), code) ? nameOf(dm->dxMemR_ZPF) : QString());
        } else {
            cxKpk->setText(kpkText(kpk));
            Panel3->setText(locateCode(programmes, QStringLiteral("KPK"), code) ? nameOf(programmes) : QString());
        }
    }

    const QString uzl = vzlRegion(settings().cxObl);
    cxUzl->setText(uzl);
    cxNob->setText(locateCode(dm->dxMemR_Uzl, QStringLiteral("UZL"), number(uzl)) ? nameOf(dm->dxMemR_Uzl) : QString());

    // The MFO starts as the one in the settings. If the bank book lacks it, the name also comes
    // from the settings instead of staying blank.
    cxMfo->setText(settings().MFOA);
    bpMFO->setText(locateCode(dm->dxMemR_ZPB, QStringLiteral("MFO"), number(settings().MFOA))
                       ? nameOf(dm->dxMemR_ZPB, QStringLiteral("Naz"))
                       : settings().NameA);
}

// The department named in the settings, when it pays bills, gets the MFO of the settings; in every
// other case the field is emptied for the user to fill. For example, switching to another
// department clears the settings' MFO, which would otherwise be stored with that department's row.
void TfrmDistrib::applyMfoRule() {
    if (cxUzl->text() == settings().cxObl && !financing())
        cxMfo->setText(settings().MFOA);
    else
        cxMfo->clear();
}

// The department is checked first, so districts are loaded only for a code that passed. Leaving
// the field also resets the MFO by the rule above. A failed load is shown but does not hold the
// user here, since the code itself was accepted.
QString TfrmDistrib::cxUzlExit() {
    const QString refusal = uzlName();
    if (!refusal.isEmpty())
        return refusal;
    applyMfoRule();
    try {
        Tdm::load(dm->dxMemR_Vzl, dm->ndi(), dmsql::qrSelVzl, {{QStringLiteral("paUzl"), number(cxUzl->text())}});
        dm->SelFpo(number(cxUzl->text()));
    } catch (const std::exception&) {
        ia::ui().message(kBadNetwork);
    }
    return {};
}

// Needs the districts that cxUzlExit loaded. After the name is taken from the located row, the
// credit accounts of this department, district and debit account are loaded, for cxNlskExit to
// find the recipient in. Here a failed load is returned as a refusal and keeps the user in the
// field.
QString TfrmDistrib::cxVzlExit() {
    cxVzl->setText(cxVzl->text().trimmed());
    if (cxVzl->text().isEmpty())
        return QStringLiteral("Відсутній код УЗЛ");
    if (!locateCode(dm->dxMemR_Vzl, QStringLiteral("VZL"), number(cxVzl->text())))
        return QStringLiteral("Код УЗЛ відсутній в довіднику!");
    cxNra->setText(nameOf(dm->dxMemR_Vzl));
    const QStringList masks = accDisKrMasks(settings().VidB);
    QVariantMap params{{QStringLiteral("paSk"), dm->dxMemAccD.value(QStringLiteral("Sk"))},
                       {QStringLiteral("paKpk"), dm->dxMemAccD.value(QStringLiteral("Kpk"))},
                       {QStringLiteral("paUzl"), number(cxUzl->text())},
                       {QStringLiteral("paVzl"), number(cxVzl->text())}};
    // The statement names five masks, so all five parameters are bound however many accDisKrMasks
    // returned. i = 0 fills pa1NLSA and i = 4 fills pa5NLSA; past the end of the list value(i)
    // yields a default string instead of failing.
    for (int i = 0; i < 5; ++i)
        params.insert(QStringLiteral("pa%1NLSA").arg(i + 1), masks.value(i));
    try {
        Tdm::load(dm->dxMemAccKr, dm->ndi(), kSelAccKr, params);
        dm->dxMemAccKr.first();
    } catch (const std::exception& e) {
        return text::userMessageOf(e);
    }
    return {};
}

QString TfrmDistrib::cxMfoExit() {
    cxMfo->setText(cxMfo->text().trimmed());
    if (cxMfo->text().isEmpty())
        return QStringLiteral("Відсутній код МФО!");
    if (!locateCode(dm->dxMemR_ZPB, QStringLiteral("MFO"), number(cxMfo->text())))
        return QStringLiteral("Код МФО відсутній в довіднику банків!");
    bpMFO->setText(nameOf(dm->dxMemR_ZPB, QStringLiteral("Naz")));
    // Only financing needs the recipients selected by bank. If that fails the user is told, but
    // the MFO has passed its check and may be left.
    if (financing()) {
        try {
            dm->SelOtr(number(cxMfo->text()));
        } catch (const std::exception&) {
            ia::ui().message(QStringLiteral("Неможливо загрузити файл\r\n помилкова структура або невірні дані!"));
        }
    }
    return {};
}

QString TfrmDistrib::cxNlskExit() {
    cxMfo->setText(withoutBlanks(cxMfo->text()));
    if (cxMfo->text().isEmpty())
        return {};
    cxNlsk->setText(cxNlsk->text().trimmed());
    const QString account = cxNlsk->text();
    if (account.isEmpty())
        return QStringLiteral("Відсутній рахунок!");
    // The length is tested before the key: an account of five characters is refused as incomplete,
    // one of six goes on to the key check. That check takes the MFO as well, so the MFO has to be
    // filled first.
    if (account.size() <= 5)
        return QStringLiteral("Не повністю заданий рахунок!");
    if (!IsAccountKeyValid(cxMfo->text(), account))
        return QStringLiteral("Помилка значення рахунку!");
    MemTable& acc = dm->dxMemAccKr;
    // The recipient is the one that owns the typed account, not whichever row the book stands on.
    const bool owned = acc.fieldIndex(QStringLiteral("Account")) >= 0 && acc.locate(QStringLiteral("Account"), {account});
    // An account found in the book overwrites the recipient's code and name; one that is not found
    // leaves them as typed. An empty KPOL becomes "0", because faults refuses an empty one.
    if (owned) {
        const QString kpol = acc.text(QStringLiteral("Kpol"));
        cxKpol->setText(kpol.isEmpty() ? QStringLiteral("0") : kpol);
        cxCode->setText(acc.text(QStringLiteral("Kokpo")));
        cxPolut->setText(FixUkrLetters(acc.text(QStringLiteral("Naz"))));
    }
    return {};
}

QString TfrmDistrib::cxKpolExit() { return kpolExit(financing()); }

QString TfrmDistrib::cxPolutExit() {
    cxPolut->setText(cxPolut->text().trimmed());
    if (cxPolut->text().isEmpty())
        return QStringLiteral("Відсутня назва одержувача!");
    // For financing with an MFO, leaving the name already writes the recipient to the book and its
    // table, before the row itself is stored. An error there is returned as the refusal, so the
    // user stays in the field.
    if (financing() && !cxMfo->text().trimmed().isEmpty()) {
        try {
            upkeepRecipients();
        } catch (const std::exception& e) {
            return text::userMessageOf(e);
        }
    }
    return {};
}

// Keeps the recipients in step with what was typed, both in the book in memory and in its table.
// The book is searched by account alone: a match with the same code and name changes nothing, a
// match that differs is updated, and no match adds a record. The book takes the name as typed, the
// table takes it through UkrIToLatin.
void TfrmDistrib::upkeepRecipients() {
    const QVariant mfo = number(cxMfo->text());
    // An MFO that is not a number stops here, before a null could be written as the bank of a
    // recipient.
    if (mfo.isNull())
        throw std::runtime_error(QStringLiteral("МФО не є числом: %1").arg(cxMfo->text()).toStdString());
    const QString account = cxNlsk->text();
    const QString code = cxCode->text();
    const QString name = cxPolut->text();
    MemTable& otr = dm->dxMemR_OTR;
    const bool found = otr.fieldIndex(QStringLiteral("Scep")) >= 0 && otr.locate(QStringLiteral("Scep"), {account});
    if (found) {
        if (otr.text(QStringLiteral("Kokpo")) == code && otr.text(QStringLiteral("Polut")) == name)
            return;
        if (otr.text(QStringLiteral("Kokpo")) != code) {
            otr.setValue(QStringLiteral("Kokpo"), code);
            otr.post();
        }
        if (otr.text(QStringLiteral("Polut")) != name) {
            otr.setValue(QStringLiteral("Polut"), name);
            otr.post();
        }
        // The table's row is matched by the code now in the field, as the recipients book keeps it.
        dm->UpdateOtrName(UkrIToLatin(name), mfo, account, code);
        return;
    }
    // Without the Scep column the book cannot take a row, so only the table receives the new
    // recipient.
    if (otr.fieldIndex(QStringLiteral("Scep")) >= 0) {
        otr.append();
        otr.setValue(QStringLiteral("Mfop"), mfo);
        otr.setValue(QStringLiteral("Scep"), account);
        otr.setValue(QStringLiteral("Kokpo"), code);
        otr.setValue(QStringLiteral("Polut"), name);
        otr.setValue(QStringLiteral("Tag"), 0);
        otr.post();
    }
    dm->InsertOtr(mfo, account, code, UkrIToLatin(name), 0);
}

// Gathers every fault instead of stopping at the first, so the user sees them together. It also
// trims the fields, and the later steps read the trimmed texts.
QStringList TfrmDistrib::faults() {
    const QString vidB = settings().VidB;
    const QString obl = settings().cxObl;
    QStringList out;
    // The list mixes ButtonEdit and QLineEdit pointers; the casts give its elements the single
    // type that the loop needs.
    for (QLineEdit* e : {static_cast<QLineEdit*>(cxKpk), static_cast<QLineEdit*>(cxKfk), static_cast<QLineEdit*>(cxKekv),
                         static_cast<QLineEdit*>(cxVzl), static_cast<QLineEdit*>(cxMfo), static_cast<QLineEdit*>(cxNlsk),
                         cxCode, cxPolut})
        e->setText(e->text().trimmed());
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if ((vidB == kVidDb || vidB == kVidPkvmb) && cxKpk->text().isEmpty())
        out << QStringLiteral("Відсутній код програмної класифікації видатків та кредитування !");
    if (vidB == kVidTkvmb && cxKfk->text().isEmpty())
        out << QStringLiteral("Відсутній код тимчасової класифікації видатків та кредитування місцевих бюджетів !");
    if (cxKekv->text().isEmpty())
        out << QStringLiteral("Відсутній КЕКВ!");
    if (cxVzl->text().isEmpty())
        out << QStringLiteral("Відсутній код УЗЛ!");
    if (cxKpol->text().isEmpty())
        out << QStringLiteral("Відсутній код одержувача(КПОЛ) !");
    // The MFO and the account are required only for the department named in the settings. With
    // both empty, that department gets two faults, while another department gets none. An account
    // that was typed is checked for either.
    if (cxMfo->text().isEmpty() && cxUzl->text() == obl)
        out << QStringLiteral("Відсутній код МФО!");
    const QString account = cxNlsk->text();
    if (!account.isEmpty()) {
        if (account.size() <= 5)
            out << QStringLiteral("Не повністю заданий рахунок!");
        else if (!IsAccountKeyValid(cxMfo->text(), account))
            out << QStringLiteral("Помилка значення рахунку!");
    } else if (cxUzl->text() == obl) {
        out << QStringLiteral("Відсутній рахунок!");
    }
    recipientFaults(out, financing() ? QStringLiteral("Відсутня сума на перерахування!")
                                     : QStringLiteral("Відсутня сума на оплату рахунків!"));
    return out;
}

// Each entry pairs a field with a check that returns an empty text when the code holds, and that
// also refreshes the name shown beside it. The department is entered before the district, whose
// check depends on it.
std::vector<CodeRecheck> TfrmDistrib::codeRechecks() {
    std::vector<CodeRecheck> out = TfrmDistribBase::codeRechecks();
    out.push_back({cxUzl, [this] { return uzlName(); }});
    // The district belongs to the department the row now names: a department changed after the
    // district was left (a click elsewhere runs no check of the district) must not store another
    // department's district, nor its name.
    out.push_back({cxVzl, [this] {
                       const QString vzl = cxVzl->text().trimmed();
                       const QVariant uzl = number(cxUzl->text());
                       // An empty district is reported by faults, so it passes here; without a
                       // numeric department there is nothing to look it up in.
                       if (vzl.isEmpty() || uzl.isNull())
                           return QString();
                       MemTable& districts = dm->dxMemR_Vzl;
                       // The districts are loaded for one department at a time, so the first row
                       // tells whose they are. If the book holds department 5 and the field now
                       // says 7, it is loaded again; an empty book is loaded again too.
                       const bool loaded = districts.fieldIndex(QStringLiteral("UZL")) >= 0 &&
                                           districts.rowCount() > 0 &&
                                           districts.value(0, QStringLiteral("UZL")).toLongLong() == uzl.toLongLong();
                       if (!loaded) {
                           try {
                               Tdm::load(districts, dm->ndi(), dmsql::qrSelVzl, {{QStringLiteral("paUzl"), uzl}});
                           } catch (const std::exception&) {
                               return kBadNetwork;
                           }
                       }
                       if (!locateCode(districts, QStringLiteral("VZL"), number(vzl)))
                           return QStringLiteral("Код УЗЛ відсутній в довіднику!");
                       cxNra->setText(nameOf(districts));
                       return QString();
                   }});
    out.push_back({cxMfo, [this] {
                       const QString mfo = cxMfo->text().trimmed();
                       // Whether an empty MFO is allowed depends on the department, which faults
                       // decides; here only a filled one is looked up.
                       if (mfo.isEmpty())
                           return QString();
                       if (!locateCode(dm->dxMemR_ZPB, QStringLiteral("MFO"), number(mfo)))
                           return QStringLiteral("Код МФО відсутній в довіднику банків!");
                       bpMFO->setText(nameOf(dm->dxMemR_ZPB, QStringLiteral("Naz")));
                       return QString();
                   }});
    out.push_back({cxKpol, [this] { return kpolRecheck(financing()); }});
    return out;
}

void TfrmDistrib::fillRow(MemTable& t) {
    fillCommon(t);
    const QString vidB = settings().VidB;
    t.setValue(QStringLiteral("NLSA"), cxAccount->text());
    t.setValue(QStringLiteral("BUDGET"), cxBudget->text());
    t.setValue(QStringLiteral("KVK"), number(cxkvk->text()));
    t.setValue(QStringLiteral("VZL"), number(cxVzl->text()));
    t.setValue(QStringLiteral("NRA"), cxNra->text());
    t.setValue(QStringLiteral("NAZB"), bpMFO->text());
    const QString mfo = cxMfo->text().trimmed();
    // A row without an MFO stores 0, not null.
    t.setValue(QStringLiteral("MFO"), mfo.isEmpty() ? QVariant(0) : number(mfo));
    t.setValue(QStringLiteral("NLSK"), cxNlsk->text());
    if (vidB == kVidTkvmb) {
        t.setValue(QStringLiteral("KFK"), number(cxKfk->text()));
    } else {
        t.setValue(QStringLiteral("KPK"), number(cxKpk->text()));
        // This kind stores the KFK that belongs to the programme beside the KPK; when
        // typicalProgrammeKfk gives none, this step leaves the column untouched.
        if (vidB == kVidPkvmb) {
            const QVariant kfk = typicalProgrammeKfk(cxKpk->text());
            if (!kfk.isNull())
                t.setValue(QStringLiteral("KFK"), kfk);
        }
    }
    // The amount goes into one column and the other gets zero, so a change of type leaves no old
    // sum behind. An amount of 150.00 gives S1 = 150.00 and S2 = 0 for financing, and S1 = 0 and
    // S2 = 150.00 for bills.
    const Currency amount = cxS->value();
    t.setValue(QStringLiteral("S1"), QVariant::fromValue(financing() ? amount : Currency()));
    t.setValue(QStringLiteral("S2"), QVariant::fromValue(financing() ? Currency() : amount));
}

// Clears the bank, the recipient, the note and the amount, but keeps the programme, KEKV,
// department and district codes for the next entry. The focus goes to the district because leaving
// it runs cxVzlExit, which puts its cleared name back and reloads the credit accounts.
void TfrmDistrib::acClearExecute() {
    for (QLabel* l : {cxNra, bpMFO})
        l->clear();
    for (QLineEdit* e : {static_cast<QLineEdit*>(cxMfo), static_cast<QLineEdit*>(cxNlsk),
                         static_cast<QLineEdit*>(cxKpol), cxCode, cxPolut, cxNaz})
        e->clear();
    cxS->setValue(Currency());
    cxVzl->setFocus();
}

// Hands over a factory instead of a finished dialog, so the dialog is built only when run calls
// for it, and the unique_ptr passes its ownership to run.
void EditDistrib(int Mode) {
    distr::EntryDialog::run(Mode, [] { return std::make_unique<TfrmDistrib>(); });
}
