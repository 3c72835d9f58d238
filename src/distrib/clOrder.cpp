#include "distrib/clOrder.h"

#include "data/CodeChecks.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/OrderContext.h"
#include "distrib/clDistribBase.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKvkmb.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

const QString TfrmOrder::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

namespace {

const QString kVidPkvmb = QStringLiteral("ПКВМБ");
const QString kVidTkvmb = QStringLiteral("ТКВМБ");

// The main spending units of the credit accounts, and the accounts of one of them.
const QString kSelAccKrDi = QStringLiteral(
    "SELECT DISTINCT Uzl, Vzl, Naz, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA)");
const QString kSelAccKr = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA) "
    "AND Kpol = :paKpol");
// The credit accounts' rows of one account.
const QString kSelAccKrOf = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA) "
    "AND Account = :paAccount");

QVariantMap masks() { return ord::creditAccountMasks(); }

}  // namespace

TfrmOrder::TfrmOrder(QWidget* parent) : distr::EntryDialog(parent) {
    setObjectName(QStringLiteral("frmOrder"));
    setWindowTitle(QStringLiteral("Введення розпорядження"));
    const bool tkvmb = settings().VidB == kVidTkvmb;
    cxNrgl = panel("cxNrgl", 50);
    cxDagl = panel("cxDagl", 80);
    cxAccount = panel("cxAccount", 110);
    OperDate = panel("OperDate", 80);
    Panel7 = panel("Panel7", 240);
    Panel4 = panel("Panel4", 240);
    Panel3 = panel("Panel3", 240);
    cxMfo = panel("cxMfo", 60);
    bpMFO = panel("bpMFO", 240);
    cxKfk = panel("cxKfk", 70);
    laKfk = new QLabel(tkvmb ? QStringLiteral("КФК") : QStringLiteral("КПК"));
    laKfk->setObjectName(QStringLiteral("laKfk"));
    cxKpol = codeEdit("cxKpol", 5);
    cxKvk = codeEdit("cxKvk", 3);
    cxKekv = codeEdit("cxKekv", 4);
    cxNlsk = codeEdit("cxNlsk", 14);
    buildEntryParts(QStringLiteral("Записати дані в базу розпорядження"));

    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKpolButton(); }); });
    connect(cxKvk, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKvkButton(); }); });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKekvButton(); }); });
    connect(cxNlsk, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxNlskButton(); }); });
    FocusCheck::attach(cxKpol, FocusCheck::Validator([this] { return cxKpolExit(); }));
    FocusCheck::attach(cxCode, FocusCheck::Validator([this] { return cxCodeExit(); }));
    FocusCheck::attach(cxPolut, FocusCheck::Validator([this] { return cxPolutExit(); }));
    FocusCheck::attach(cxKvk, FocusCheck::Validator([this] { return cxKvkExit(); }));
    FocusCheck::attach(cxKekv, FocusCheck::Validator([this] { return cxKekvExit(); }));
    FocusCheck::attach(cxNlsk, FocusCheck::Validator([this] { return cxNlskExit(); }));
    // The save stores these displays too: the programme code from the account and the bank.
    markStoredDisplay({cxNrgl, cxDagl, cxAccount, cxMfo, bpMFO, cxKfk});
    layOut(buttonRow);
}

TfrmOrder::~TfrmOrder() = default;

void TfrmOrder::layOut(QLayout* buttons) {
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Номер розпорядження")), 0, 0);
    head->addWidget(cxNrgl, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("від")), 0, 2);
    head->addWidget(cxDagl, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Рахунок")), 1, 0);
    head->addWidget(cxAccount, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата")), 1, 2);
    head->addWidget(OperDate, 1, 3);

    const auto box = [](const QString& title, const QList<QList<QWidget*>>& rows) {
        auto* g = new QGroupBox(title);
        auto* grid = new QGridLayout(g);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (rows[r][c])
                    grid->addWidget(rows[r][c], r, c);
        return g;
    };
    const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    auto* grk = box(QStringLiteral("Головний розпорядник коштів (ГРК)"),
                    {{label("Код одерж. (КПОЛ)"), cxKpol},
                     {label("Код за ЕДРПОУ"), cxCode},
                     {label("Назва ГРК"), cxPolut},
                     {label("КВК"), cxKvk, label("Назва"), Panel7}});
    auto* data = box(QStringLiteral("Дані розпорядження"),
                     {{label("КЕКВ"), cxKekv, label("Назва"), Panel4},
                      {label("МФО"), cxMfo, label("Назва банку"), bpMFO},
                      {label("№ рахунку в банку"), cxNlsk},
                      {laKfk, cxKfk, nullptr, Panel3},
                      {label("Сума"), cxS},
                      {label("Примітка"), cxNaz}});
    auto* main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(grk);
    main->addWidget(data);
    main->addLayout(buttons);
    EnterAsTab::install(this);
}

// --- filling ---------------------------------------------------------------------------------------

void TfrmOrder::prefill() {
    dm->dxMemR_ZPK.first();
    dm->dxMemR_ZPF.first();
    dm->dxMemR_ZPB.first();
    const ord::OrderContext* reg = ord::orderRegister();
    if (!reg)
        throw std::runtime_error(QStringLiteral("Реєстр розпоряджень не відкрито").toStdString());
    cxNrgl->setText(reg->cxNrgl());
    cxAccount->setText(reg->cxAccount());
    cxDagl->setText(reg->cxDagl());
    OperDate->setText(today().toString(QStringLiteral("dd.MM.yyyy")));
    const Settings& s = settings();
    const QString kvk = dm->budgetText(QStringLiteral("KVK"));
    cxKvk->setText(kvk);
    cxKpol->setText(dm->budgetText(QStringLiteral("KPOL")));

    // The department's name: the budget's own, else the book of local departments, else the unit's.
    const QString naVk = ShownBookName(QStringLiteral("Budget.dbf"), QStringLiteral("NaVk"), dm->budgetText(QStringLiteral("NaVk")));
    if (!naVk.trimmed().isEmpty()) {
        Panel7->setText(naVk);
    } else {
        MemTable& kvkMb = dm->qrSelKVK_MB;
        if (kvkMb.rowCount() > 0) {
            const int row = kvkMb.fieldIndex(QStringLiteral("Kvk")) >= 0 ? kvkMb.findRow(QStringLiteral("Kvk"), {number(kvk)}) : -1;
            Panel7->setText(row >= 0 ? FixUkrLetters(kvkMb.value(row, QStringLiteral("Namep")).toString()) : s.NameR);
        }
    }

    // The main spending unit from the loaded book of credit accounts.
    MemTable& acc = dm->dxMemAccKr;
    if (locateCode(acc, QStringLiteral("Kpol"), number(cxKpol->text()))) {
        cxCode->setText(acc.text(QStringLiteral("Kokpo")));
        const QString naz = FixUkrLetters(acc.text(QStringLiteral("Naz")));
        if (!naz.isEmpty())
            cxPolut->setText(naz);
    }

    cxMfo->setText(s.MFOA);
    MemTable& banks = dm->dxMemR_ZPB;
    const int bank = banks.fieldIndex(QStringLiteral("MFO")) >= 0 ? banks.findRow(QStringLiteral("MFO"), {number(s.MFOA)}) : -1;
    bpMFO->setText(bank >= 0 ? FixUkrLetters(banks.value(bank, QStringLiteral("Naz")).toString()) : s.NameA);
}

// --- the fields ------------------------------------------------------------------------------------

void TfrmOrder::cxKpolButton() {
    try {
        Tdm::load(dm->dxMemAccKr, dm->ndi(), kSelAccKrDi, masks());
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
    }
    const PickResult r = SelectAccKrKpol(cxKpol->text());
    if (r.Confirmed)
        cxKpol->setText(r.Code);
}

QString TfrmOrder::kpolInBook() {
    try {
        Tdm::load(dm->dxMemAccKr, dm->ndi(), kSelAccKrDi, masks());
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
    }
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpol->text().isEmpty())
        return QStringLiteral("Відсутній код одержувача(КПОЛ)!");
    if (!locateCode(dm->dxMemAccKr, QStringLiteral("Kpol"), number(cxKpol->text())))
        return QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику AccDisKr.dbf !");
    return {};
}

QString TfrmOrder::cxKpolExit() {
    const QString refusal = kpolInBook();
    if (!refusal.isEmpty())
        return refusal;
    MemTable& acc = dm->dxMemAccKr;
    cxCode->setText(acc.text(QStringLiteral("Kokpo")));
    cxPolut->setText(FixUkrLetters(acc.text(QStringLiteral("Naz"))));
    return {};
}

QString TfrmOrder::cxPolutExit() {
    cxPolut->setText(cxPolut->text().trimmed());
    return cxPolut->text().isEmpty() ? QStringLiteral("Відсутня назва одержувача!") : QString();
}

void TfrmOrder::cxKvkButton() {
    cxKvk->setText(cxKvk->text().trimmed());
    const PickResult r = SelectKvkmb(cxKvk->text());
    if (r.Confirmed)
        cxKvk->setText(r.Code);
}

QString TfrmOrder::cxKvkExit() {
    cxKvk->setText(withoutBlanks(cxKvk->text()));
    if (cxKvk->text().isEmpty())
        return QStringLiteral("Відсутній код відомства(КВК)!");
    MemTable& book = dm->dxMemKvkMB;
    if (!locateCode(book, QStringLiteral("Kvk"), number(cxKvk->text())))
        return QStringLiteral("Код відомства(КВК) відсутній в довіднику (Kvk_mb.dbf) !");
    Panel7->setText(nameOf(book, QStringLiteral("Namek")));
    return {};
}

void TfrmOrder::cxKekvButton() {
    cxKekv->setText(cxKekv->text().trimmed());
    const PickResult r = SelectKEKVn(cxKekv->text());
    if (r.Confirmed)
        cxKekv->setText(r.Code);
}

void TfrmOrder::cxNlskButton() {
    QVariantMap params = masks();
    params.insert(QStringLiteral("paKpol"), number(cxKpol->text()));
    try {
        Tdm::load(dm->dxMemAccKr, dm->ndi(), kSelAccKr, params);
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
    }
    if (withoutBlanks(cxMfo->text()).isEmpty()) {
        ErrorMessage(QStringLiteral("Відсутній код МФО!"));
        return;
    }
    cxNlsk->setText(cxNlsk->text().trimmed());
    const PickResult r = SelectAccKr(cxNlsk->text());
    if (r.Confirmed)
        cxNlsk->setText(r.Code);
}

QString TfrmOrder::cxNlskExit() {
    const QString mfo = withoutBlanks(cxMfo->text());
    if (mfo.isEmpty())
        return {};
    const QString a = cxNlsk->text().trimmed();
    cxNlsk->setText(a);
    if (a.isEmpty())
        return QStringLiteral("Відсутній рахунок!");
    if (a.size() <= 5)
        return QStringLiteral("Не повністю заданий рахунок!");
    if (!IsAccountKeyValid(mfo, a))
        return QStringLiteral("Помилка значення рахунку!");
    // The account's own row of the book gives the programme, the unit and its district codes:
    // not the row the book happens to stand on, nor the list of units the recipient code loaded
    // (which has no programme), so that a typed account fills in as a picked one does.
    MemTable acc;
    QVariantMap params = masks();
    params.insert(QStringLiteral("paAccount"), a);
    try {
        Tdm::load(acc, dm->ndi(), kSelAccKrOf, params);
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
        return {};
    }
    if (acc.rowCount() == 0) {
        // No programme is known for an account outside the book: the one of an earlier account
        // must not be stored with it.
        cxKfk->clear();
        Panel3->clear();
        return {};
    }
    // An account the book gives to several units is taken as the unit's in the field.
    acc.first();
    locateCode(acc, QStringLiteral("Kpol"), number(withoutBlanks(cxKpol->text())));
    const QVariant kpk = acc.value(QStringLiteral("Kpk"));
    cxKfk->setText(programmeCodeText(kpk, settings().VidB == kVidTkvmb));
    // The programme's name, or none: an earlier account's must not stay beside this one's code.
    Panel3->setText(kpk.isNull() ? QString()
                                 : Tdm::nameInBook(dm->dxMemR_ZPF, QStringLiteral("KFK"), kpk.toLongLong(), QStringLiteral("Namek")));
    const QVariant kpol = acc.value(QStringLiteral("Kpol"));
    cxKpol->setText(QString::number(kpol.isNull() ? 0 : kpol.toLongLong()));
    cxCode->setText(acc.text(QStringLiteral("Kokpo")));
    cxPolut->setText(FixUkrLetters(acc.text(QStringLiteral("Naz"))));
    m_uzl = acc.value(QStringLiteral("Uzl")).toInt();
    m_vzl = acc.value(QStringLiteral("Vzl")).toInt();
    return {};
}

// --- check, save, clear ----------------------------------------------------------------------------

QStringList TfrmOrder::ValidateOrder() {
    const QString vidB = settings().VidB;
    const QString riv = settings().cxRiv;
    const bool level23 = riv == u"2" || riv == u"3";
    QStringList f;
    if (vidB == kVidTkvmb && cxKfk->text().trimmed().isEmpty())
        f << QStringLiteral("Відсутній КФК !");
    if (vidB == kVidPkvmb && cxKfk->text().trimmed().isEmpty())
        f << QStringLiteral("Відсутній КПК !");
    if (cxKekv->text().trimmed().isEmpty())
        f << QStringLiteral("Відсутній КЕКВ!");
    if (withoutBlanks(cxKpol->text()).isEmpty())
        f << QStringLiteral("Відсутній код одержувача(КПОЛ) !");
    if (cxMfo->text().trimmed().isEmpty() && level23)
        f << QStringLiteral("Відсутній код МФО!");
    const QString a = cxNlsk->text().trimmed();
    if (!a.isEmpty()) {
        if (a.size() <= 5)
            f << QStringLiteral("Не повністю заданий рахунок!");
        else if (!IsAccountKeyValid(cxMfo->text().trimmed(), a))
            f << QStringLiteral("Помилка значення рахунку!");
    } else if (level23) {
        f << QStringLiteral("Відсутній рахунок!");
    }
    const QString code = cxCode->text().trimmed();
    if (!code.isEmpty() && !IsEdrpouValid(code))
        f << QStringLiteral("Помилка в ідентифікаційному коді одержувача!");
    else if (code.isEmpty())
        f << QStringLiteral("Відсутній ідентифікаційний код одержувача!");
    if (cxPolut->text().trimmed().isEmpty())
        f << QStringLiteral("Відсутня назва одержувача!");
    if (cxS->value().units() == 0)
        f << QStringLiteral("Відсутня сума !");
    return f;
}

std::vector<CodeRecheck> TfrmOrder::codeRechecks() {
    std::vector<CodeRecheck> out = EntryDialog::codeRechecks();
    out.push_back({cxKvk, [this] { return cxKvkExit(); }});
    // The unit's code must still be in the book; its EDRPOU code and name are stored as the window
    // shows them, whether filled in from the book or typed over.
    out.push_back({cxKpol, [this] { return kpolInBook(); }});
    return out;
}

void TfrmOrder::fillRow(MemTable& t) {
    const Settings& s = settings();
    const ord::OrderContext* reg = ord::orderRegister();
    const QDate dagl = dateOf(cxDagl->text());
    if (!dagl.isValid())
        throw distr::FillError(QStringLiteral("Помилкова дата розпорядження: %1").arg(cxDagl->text()));
    MemTable& accD = dm->dxMemAccD;
    t.setValue(QStringLiteral("KVKD"), 0);
    t.setValue(QStringLiteral("DK"), 10);
    t.setValue(QStringLiteral("DAGL"), dagl);
    t.setValue(QStringLiteral("NRGL"), cxNrgl->text());
    t.setValue(QStringLiteral("NLSA"), cxAccount->text());
    t.setValue(QStringLiteral("SK"), accD.currentRow() >= 0 && accD.fieldIndex(QStringLiteral("Sk")) >= 0
                                         ? accD.value(QStringLiteral("Sk"))
                                         : QVariant());
    t.setValue(QStringLiteral("BUDGET"), reg ? reg->cxBudget() : QString());
    t.setValue(QStringLiteral("KVK"), number(cxKvk->text()));
    t.setValue(QStringLiteral("UZL"), m_uzl);
    t.setValue(QStringLiteral("VZL"), m_vzl);
    putSetting(&Settings::NameK, [&] { t.setValue(QStringLiteral("NOB"), s.NameK); });
    t.setValue(QStringLiteral("NRA"), QString());
    t.setValue(QStringLiteral("KOKPO"), cxCode->text());
    t.setValue(QStringLiteral("KPOL"), number(withoutBlanks(cxKpol->text())));
    t.setValue(QStringLiteral("POLUT"), cxPolut->text());
    t.setValue(QStringLiteral("NAZB"), bpMFO->text());
    t.setValue(QStringLiteral("MFO"), number(cxMfo->text()));
    t.setValue(QStringLiteral("NLSK"), cxNlsk->text());
    t.setValue(QStringLiteral("KEKV"), number(cxKekv->text()));
    const QString code = cxKfk->text().trimmed();
    if (s.VidB == kVidTkvmb) {
        t.setValue(QStringLiteral("KFK"), number(code));
    } else {
        t.setValue(QStringLiteral("KPK"), number(code));
        if (!code.isEmpty()) {
            const QVariant kfk = typicalProgrammeKfk(code);
            if (!kfk.isNull())
                t.setValue(QStringLiteral("KFK"), kfk);
        }
    }
    t.setValue(QStringLiteral("S0"), QVariant::fromValue(cxS->value()));
    putSetting(&Settings::Ker, [&] { t.setValue(QStringLiteral("FN"), s.Ker); });
    putSetting(&Settings::PKer, [&] { t.setValue(QStringLiteral("PON"), s.PKer); });
    putSetting(&Settings::Buh, [&] { t.setValue(QStringLiteral("FB"), s.Buh); });
    putSetting(&Settings::PBuh, [&] { t.setValue(QStringLiteral("POB"), s.PBuh); });
    t.setValue(QStringLiteral("RIV"), number(s.cxRiv));
    t.setValue(QStringLiteral("NAZ"), cxNaz->text());
    t.setValue(QStringLiteral("MFOP"), number(s.MFOA));
    putSetting(&Settings::NameR, [&] { t.setValue(QStringLiteral("NAMER"), s.NameR); });
    t.setValue(QStringLiteral("KOKPOR"), number(dm->budgetText(QStringLiteral("KPOL"))));
}

bool TfrmOrder::acSaveExecute() {
    // F4 leaves no field: the one it was pressed in is checked first, as leaving it would.
    if (!entrySaveChecks(this))
        return false;
    const QStringList found = ValidateOrder();
    ord::OrderContext* reg = ord::orderRegister();
    return saveRow(found, reg ? std::function<void()>([this, reg] { reg->acSaveDExecute(this); }) : nullptr,
                   QStringLiteral("Реєстр розпоряджень не відкрито"), dm->dxMemR_OR);
}

void TfrmOrder::acClearExecute() {
    cxNlsk->clear();
    cxNaz->clear();
    cxKekv->clear();
    cxKfk->clear();
    Panel3->clear();
    Panel4->clear();
    cxS->setValue(Currency());
    cxKpol->setFocus();
}

void EditOrder(int Mode) {
    distr::EntryDialog::run(Mode, [] { return std::make_unique<TfrmOrder>(); });
}
