#include "distrib/clDistribR.h"

#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/DistribContext.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clUzl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmDistribR::TfrmDistribR(QWidget* parent) : TfrmDistribBase(parent) {
    setObjectName(QStringLiteral("frmDistribR"));
    buildCommon();
    // The name comes from the network only.
    cxPolut->setReadOnly(true);

    connect(cxKpk, &ButtonEdit::buttonClicked, this, [this] {
        cxKpk->setText(cxKpk->text().trimmed());
        cxKpk->setText(SelectKPK(cxKpk->text()).Code);
    });
    connect(cxKekv, &ButtonEdit::buttonClicked, this, [this] {
        cxKekv->setText(cxKekv->text().trimmed());
        cxKekv->setText(SelectKEKVn(cxKekv->text()).Code);
    });
    connect(cxUzl, &ButtonEdit::buttonClicked, this, [this] { cxUzl->setText(SelectUzl(cxUzl->text()).Code); });
    connect(cxKpol, &ButtonEdit::buttonClicked, this, [this] { cxKpol->setText(SelectFpo(cxKpol->text()).Code); });

    FocusCheck::attach(cxKpk, [this] { return cxKpkExit(); });
    // Leaving the KEKV field never holds the focus: a missing code gets its box, and the check
    // before the save refuses it again.
    FocusCheck::attach(cxKekv, [this] {
        cxKekvCommitted();
        return QString();
    });
    FocusCheck::attach(cxUzl, [this] { return cxUzlExit(); });
    FocusCheck::attach(cxKpol, [this] { return cxKpolExit(); });
    FocusCheck::attach(cxCode, [this] { return cxCodeExit(); });
    FocusCheck::attach(cxPolut, [this] { return cxPolutExit(); });
    layOut();
}

TfrmDistribR::~TfrmDistribR() = default;

void TfrmDistribR::layOut() {
    auto* head = new QGroupBox(QStringLiteral("Реєстраційні дані"));
    auto* hg = new QGridLayout(head);
    hg->addWidget(new QLabel(QStringLiteral("Номер розподілу")), 0, 0);
    hg->addWidget(cxNrgl, 0, 1);
    hg->addWidget(new QLabel(QStringLiteral("від")), 0, 2);
    hg->addWidget(cxDagl, 0, 3);
    hg->addWidget(new QLabel(QStringLiteral("Дата")), 0, 4);
    hg->addWidget(OperDate, 0, 5);
    hg->addWidget(new QLabel(QStringLiteral("КПК")), 1, 0);
    hg->addWidget(cxKpk, 1, 1);
    hg->addWidget(new QLabel(QStringLiteral("Назва")), 1, 2);
    hg->addWidget(Panel3, 1, 3, 1, 3);

    placeBoxes(head, {
        {QStringLiteral("КЕКВ"), cxKekv, QStringLiteral("Назва"), Panel4},
        {QStringLiteral("Код ГУ ТОРВ"), cxUzl, QStringLiteral("Назва ГУЗЛВ"), cxNob},
        {QStringLiteral("Код одерж. (КПОЛ)"), cxKpol},
        {QStringLiteral("Код за ЕДРПОУ"), cxCode},
        {QStringLiteral("Назва одержувача"), cxPolut},
        {QStringLiteral("Сума"), cxS},
        {QStringLiteral("Примітка"), cxNaz},
    });
}

void TfrmDistribR::prefill() {
    dm->dxMemR_ZPK.first();
    dm->dxMemR_ZPP.first();
    dm->dxMemAccD.first();
    const distr::DistribContext* reg = distr::distribRegister();
    if (reg) {
        cxNrgl->setText(reg->BaseNum());
        cxDagl->setText(reg->cxDagl());
    }
    OperDate->setText(today().toString(QStringLiteral("dd.MM.yyyy")));
    if (reg && dm->dxMemAccD.fieldIndex(QStringLiteral("Account")) >= 0 &&
        dm->dxMemAccD.locate(QStringLiteral("Account"), {reg->cxAccount()})) {
        const QString kpk = dm->dxMemAccD.text(QStringLiteral("Kpk"));
        cxKpk->setText(kpkText(kpk));
        Panel3->setText(locateCode(dm->dxMemR_ZPP, QStringLiteral("KPK"), number(kpk)) ? nameOf(dm->dxMemR_ZPP)
                                                                                       : QString());
    }
}

QString TfrmDistribR::cxKpkExit() {
    cxKpk->setText(cxKpk->text().trimmed());
    if (cxKpk->text().isEmpty())
        return QStringLiteral("Відсутній КПК!");
    if (!locateCode(dm->dxMemR_ZPP, QStringLiteral("KPK"), number(cxKpk->text())))
        return QStringLiteral("Введений КПК відсутній в довіднику!");
    Panel3->setText(nameOf(dm->dxMemR_ZPP));
    return {};
}

void TfrmDistribR::cxKekvCommitted() {
    cxKekv->setText(cxKekv->text().trimmed());
    if (cxKekv->text().isEmpty())
        return;
    if (locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        Panel4->setText(nameOf(dm->dxMemR_ZPK));
    else
        ia::ui().errorMessage(QStringLiteral("Введений КЕКВ відсутній в довіднику!"));
}

QString TfrmDistribR::cxUzlExit() {
    const QString refusal = uzlName();
    if (!refusal.isEmpty())
        return refusal;
    loadNetwork(cxUzl->text());
    return {};
}

QString TfrmDistribR::cxPolutExit() {
    cxPolut->setText(cxPolut->text().trimmed());
    return cxPolut->text().isEmpty() ? QStringLiteral("Відсутня назва одержувача!") : QString();
}

QStringList TfrmDistribR::faults() {
    QStringList out;
    for (QLineEdit* e : {static_cast<QLineEdit*>(cxKpk), static_cast<QLineEdit*>(cxKekv),
                         static_cast<QLineEdit*>(cxUzl), cxCode, cxPolut})
        e->setText(e->text().trimmed());
    cxKpol->setText(withoutBlanks(cxKpol->text()));
    if (cxKpk->text().isEmpty())
        out << QStringLiteral("Відсутній КПК !");
    if (cxKekv->text().isEmpty())
        out << QStringLiteral("Відсутній КЕКВ!");
    else if (!locateCode(dm->dxMemR_ZPK, QStringLiteral("KEKV"), number(cxKekv->text())))
        out << QStringLiteral("Введений КЕКВ відсутній в довіднику!");
    if (cxUzl->text().isEmpty())
        out << QStringLiteral("Відсутній код ГУЗЛВ !");
    if (cxKpol->text().isEmpty())
        out << QStringLiteral("Відсутній код одержувача(КПОЛ) !");
    recipientFaults(out, QStringLiteral("Відсутня сума на оплату рахунків!"));
    return out;
}

std::vector<CodeRecheck> TfrmDistribR::codeRechecks() {
    std::vector<CodeRecheck> out = TfrmDistribBase::codeRechecks();
    out.push_back({cxKpk, [this] { return cxKpkExit(); }});
    out.push_back({cxUzl, [this] { return uzlName(); }});
    out.push_back({cxKpol, [this] { return kpolRecheck(true); }});
    return out;
}

void TfrmDistribR::fillRow(MemTable& t) {
    fillCommon(t);
    const distr::DistribContext* reg = distr::distribRegister();
    t.setValue(QStringLiteral("NLSA"), reg ? reg->cxAccount() : QString());
    t.setValue(QStringLiteral("BUDGET"), reg ? reg->cxBudget() : QString());
    t.setValue(QStringLiteral("KVK"), dm->budgetValue(QStringLiteral("KVK")));
    t.setValue(QStringLiteral("VZL"), 0);
    t.setValue(QStringLiteral("NRA"), QString());
    t.setValue(QStringLiteral("MFO"), 0);
    t.setValue(QStringLiteral("KPK"), number(cxKpk->text()));
    t.setValue(QStringLiteral("KFK"), 0);
    t.setValue(QStringLiteral("S1"), QVariant::fromValue(Currency()));
    t.setValue(QStringLiteral("S2"), QVariant::fromValue(cxS->value()));
}

void TfrmDistribR::acClearExecute() {
    cxUzl->clear();
    cxNob->clear();
    for (QLineEdit* e : {static_cast<QLineEdit*>(cxKpol), cxCode, cxPolut, cxNaz})
        e->clear();
    cxS->setValue(Currency());
    cxKekv->setFocus();
}

void EditDistribR(int Mode) {
    distr::EntryDialog::run(Mode, [] { return std::make_unique<TfrmDistribR>(); });
}
