#include "refbooks/clItemsAddKpkMb.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clBookFrame.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clTPKlVKMB.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
ItemsAddMember spec() {
    ItemsAddMember m;
    m.caption = QStringLiteral("Програмна класифікація (місцеві бюджети)");
    m.table = QStringLiteral("PklvidMb");
    m.keyField = QStringLiteral("Kpk");
    m.inSql = TfrmKpkMb::qrInKpkMb;
    m.upSql = TfrmKpkMb::qrUpKpkMb;
    m.oldKeyParam = QStringLiteral("KpkS");
    m.codeParam = QStringLiteral("KPK");
    m.fullParam = QStringLiteral("NAMEP");
    m.fullField = QStringLiteral("Namep");
    m.duplicate = QStringLiteral("Програму раніше вже внесено в довідник !");
    m.added = QStringLiteral("Програму внесено в довідник!");
    m.changed = QStringLiteral("Зміни в дані про програму внесено!");
    m.shortEmpty = QStringLiteral("Не задано коротку назву програми !");
    return m;
}
}  // namespace

TfrmItemsAddKpkMb::TfrmItemsAddKpkMb(MemTable& cache, QWidget* parent) : TItemsAddBase(cache, spec(), parent) {
    setObjectName(QStringLiteral("frmItemsAddKpkMb"));
    cxkvk = addField(QStringLiteral("cxkvk"), QStringLiteral("Код відомчої класифікації видатків"), 32767);
    cxkvk->setReadOnly(true);
    cxkvk->setFocusPolicy(Qt::NoFocus);

    cxVv = new QComboBox(this);
    cxVv->setObjectName(QStringLiteral("cxVv"));
    cxVv->setEditable(true);
    for (int i = 1; i <= 9; ++i)
        cxVv->addItem(QString::number(i));
    cxVv->setCurrentIndex(-1);
    cxVv->setEditText(QString());
    m_grid->addWidget(new QLabel(QStringLiteral("Відповідальний виконавець в системі гол. розп."), this), m_rows, 0);
    m_grid->addWidget(cxVv, m_rows++, 1);
    EnterAsTab::setMovesFocus(cxVv, true);

    cxTKpk = new ButtonEdit(this);
    cxTKpk->setObjectName(QStringLiteral("cxTKpk"));
    cxTKpk->setAlignment(Qt::AlignRight);
    m_grid->addWidget(new QLabel(QStringLiteral("Код типової програмної класиф."), this), m_rows, 0);
    m_grid->addWidget(cxTKpk, m_rows++, 1);
    connect(cxTKpk, &ButtonEdit::buttonClicked, this, [this] { bookGuarded([this] { cxTKpkPropertiesButtonClick(); }); });

    cxkpk = addField(QStringLiteral("cxkpk"), QStringLiteral("Код програмної класиф. (7-значний)"), 32767);
    cxkpk->setReadOnly(true);
    cxkpk->setFocusPolicy(Qt::NoFocus);

    Namek = addField(QStringLiteral("Namek"), QStringLiteral("Коротка назва бюджетної програми"), 50);
    Namep = addField(QStringLiteral("Namep"), QStringLiteral("Повна назва бюджетної програми"), 254);
    Prim = addField(QStringLiteral("Prim"), QStringLiteral("Примітка"), 50);
    setTabOrder(cxVv, cxTKpk);
    setTabOrder(cxTKpk, Namek);

    FocusCheck::attach(cxTKpk, [this] { return cxTKpkExit(); });
    FocusCheck::attach(cxVv, [this] {
        cxVvExit();
        return QString();
    });
}

QWidget* TfrmItemsAddKpkMb::firstField() const { return cxVv; }

// The budget book keeps its KVK as a number: the code's head is that KVK at its two digits.
void TfrmItemsAddKpkMb::showBudgetKvk() {
    cxkvk->setText(CodeAtWidth(dm->budgetText(QStringLiteral("Kvk")), kLocalKvkWidth));
}

void TfrmItemsAddKpkMb::fillFromCache() {
    // The book keeps the code as a number (0611010 as 611010): its parts are those of the seven digits.
    const QString kpk = CodeAtWidth(cache().text(QStringLiteral("Kpk")), kProgrammeCodeWidth);
    const LocalProgrammeCode parts = SplitLocalProgramme(kpk);
    cxkvk->setText(parts.kvk);
    cxVv->setEditText(parts.executor);
    cxTKpk->setText(parts.typical);
    cxkpk->setText(kpk);
    Namek->setText(shownText(QStringLiteral("Namek")));
    Namep->setText(shownText(QStringLiteral("Namep")));
    Prim->setText(shownText(QStringLiteral("Prim")));
}

void TfrmItemsAddKpkMb::compose() {
    cxkpk->setText(ComposeLocalProgramme(cxkvk->text(), cxVv->currentText(), cxTKpk->text()));
}

QString TfrmItemsAddKpkMb::cxTKpkExit() {
    cxTKpk->setText(cxTKpk->text().trimmed());
    if (cxTKpk->text().isEmpty())
        return QStringLiteral("Відсутній код типової програмної класифікації!");
    MemTable& typical = dm->qrSelTPklvkmb;
    if (typical.fieldIndex(QStringLiteral("KTPK")) < 0 || !typical.locate(QStringLiteral("KTPK"), {cxTKpk->text()}))
        return QStringLiteral("Введений невірний код типової програмної класифікації! Повторіть ввод.");
    compose();
    Namek->setText(FixUkrLetters(typical.text(QStringLiteral("Namek"))));
    Namep->setText(FixUkrLetters(typical.text(QStringLiteral("Namep"))));
    Prim->setText(FixUkrLetters(typical.text(QStringLiteral("Prim"))));
    return QString();
}

void TfrmItemsAddKpkMb::cxVvExit() {
    if (settings().FormMode == 0)
        compose();
}

void TfrmItemsAddKpkMb::cxTKpkPropertiesButtonClick() {
    cxTKpk->setText(cxTKpk->text().trimmed());
    cxTKpk->setText(SelectTPKlVKMB(cxTKpk->text()).Code);
}

bool TfrmItemsAddKpkMb::checkFields() {
    const QString* failed = nullptr;
    static const QString executor = QStringLiteral("Не вказано код відповідального виконавця в системі гол. розп. !");
    static const QString typical = QStringLiteral("Не вказано код типової програмної класифікації !");
    static const QString shortName = QStringLiteral("Не задано коротку назву програми !");
    static const QString fullName = QStringLiteral("Не задано повну назву програми !");
    if (cxVv->currentText().trimmed().isEmpty())
        failed = &executor;
    else if (cxTKpk->text().trimmed().isEmpty())
        failed = &typical;
    else if (Namek->text().trimmed().isEmpty())
        failed = &shortName;
    else if (Namep->text().trimmed().isEmpty())
        failed = &fullName;
    if (failed) {
        ErrorMessage(*failed);
        return false;
    }
    return true;
}

QString TfrmItemsAddKpkMb::codeText() const { return cxkpk->text().trimmed(); }

void EditItemsAddKpkMb(MemTable& cache, int mode) {
    TfrmItemsAddKpkMb dialog(cache);
    if (mode == 1)
        dialog.showBudgetKvk();
    runItemsAdd(dialog, mode);
}
