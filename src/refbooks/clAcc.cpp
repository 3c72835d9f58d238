#include "refbooks/clAcc.h"

#include "data/CodeDisplay.h"
#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clNdiHlp.h"
#include "refbooks/clRSK.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {
const QStringList kExempt = {QStringLiteral("37"), QStringLiteral("3144"), QStringLiteral("44"), QStringLiteral("32")};

bool is(const QString& field, const char16_t* name) { return field.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0; }

// The book shows the accounts of the budget's kind only: another is refused rather than stored unseen.
void checkShown(const QString& account) {
    const QString refusal = accountOutOfBookText(settings().VidB, accountMasks(settings().VidB), account);
    if (!refusal.isEmpty())
        throw BookCheckError(refusal);
}
}  // namespace

const QString TfrmAcc::qrInACC = dmsql::qrInACC;
// The account is matched as the table keeps it: a blank one reads back as NULL.
const QString TfrmAcc::qrUpTag = QStringLiteral("UPDATE Accounts SET TAG = :TAG WHERE IFNULL(Account, '') = :Account");
const QString TfrmAcc::qrDelACC = QStringLiteral("DELETE FROM Accounts WHERE IFNULL(Account, '') = :Account");
const QStringList TfrmAcc::qrUpACC = {QStringLiteral("UPDATE Accounts"), QString(), QStringLiteral("SET"),
                                      QString(), QString(),
                                      QStringLiteral("WHERE IFNULL(Account, '') =:AccountS and IFNULL(Tag, 0) =0")};

TfrmAcc::TfrmAcc(QWidget* parent) : TGridBookEx(dm->dxMemR_ACC, QStringLiteral("Рахунки ( видатки )"), parent) {
    setObjectName(QStringLiteral("frmAcc"));
    setUpdateTemplate(qrUpACC);

    ToolButton1 = addHiddenToolButton(QStringLiteral("ToolButton1"), 21, QStringLiteral("Вибір"));
    ToolButton2 = addHiddenToolButton(QStringLiteral("ToolButton2"), 21, QString());
    ToolButton3 = addToolButton(QStringLiteral("ToolButton3"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton4 = addHiddenToolButton(QStringLiteral("ToolButton4"), 1, QStringLiteral("Змінити"));
    ToolButton5 = addToolButton(QStringLiteral("ToolButton5"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton6 = addToolButton(QStringLiteral("ToolButton6"), 19, QStringLiteral("Допомога"));
    ToolButton7 = addHiddenToolButton(QStringLiteral("ToolButton7"), 21, QString());

    acInsertItem4 = addInsertEntry(QStringLiteral("acInsertItem4"));
    acDeleteItem1 = addDeleteEntry(QStringLiteral("acDeleteItem1"));
    wireEditCommands(ToolButton3, acInsertItem4, [this] { acInsertItem4Click(); }, ToolButton5, acDeleteItem1, [this] { acDeleteItem1Click(); },
                     ToolButton6, [this] { ToolButton6Click(); });

    GridColumn tag = bookColumn(QStringLiteral("Tag"), QStringLiteral("*"), 24, GridColumn::StateImage);
    tag.images.insert(3, formButtonImage(2));
    GridColumn account = bookColumn(QStringLiteral("Account"), QStringLiteral("Рахунок"), 120);
    GridColumn sk = bookColumn(QStringLiteral("Sk"), QStringLiteral("Код кошт."), 70, GridColumn::Integer);
    sk.picker = [this](int) { bookGuarded([this] { cxSkPropertiesButtonClick(); }); };
    GridColumn kpk = bookColumn(QStringLiteral("Kpk"), QStringLiteral("КПК/КФК"), 80, GridColumn::Integer);
    kpk.codeWidth = programmeCodeWidth();
    kpk.picker = [this](int) { bookGuarded([this] { cxKpkPropertiesButtonClick(); }); };
    GridColumn naz = bookColumn(QStringLiteral("Naz"), QStringLiteral("Назва"), 280);
    naz.sortable = false;
    setBookColumns({tag, account, sk, kpk, naz});

    // An emptied code is a code 0, for every row.
    QVector<GridColumn> columns = cxGrid1->columns();
    for (GridColumn& c : columns) {
        if (c.field != u"Kpk")
            continue;
        auto check = c.validate;
        c.validate = [check](int row, QVariant& value) {
            if (value.isNull() || value.toString().trimmed().isEmpty())
                value = 0;
            return check(row, value);
        };
    }
    cxGrid1->setColumns(columns);
}

void TfrmAcc::ToolButton6Click() { ShowNdiHlp(); }

void TfrmAcc::acDeleteItem1Click() {
    DeleteAsking(QStringLiteral("Ви бажаєте вилучити рахунок\nз довідника рахунків ?"));
}

bool TfrmAcc::startsWithAny(const QStringList& prefixes) const {
    const QString account = cache().text(QStringLiteral("Account"));
    for (const QString& p : prefixes)
        if (account.startsWith(p))
            return true;
    return false;
}

void TfrmAcc::initRow(MemTable& cache) {
    cache.setValue(QStringLiteral("Kpk"), 0);
    cache.setValue(QStringLiteral("Sk"), 0);
    cache.setValue(QStringLiteral("Account"), QString());
}

void TfrmAcc::CheckRow() {
    const MemTable& c = cache();
    const QString account = c.text(QStringLiteral("Account")).trimmed();
    checkAccount(settings().MFOA, account);
    checkShown(account);
    const bool exempt = startsWithAny(kExempt);
    if (c.integer(QStringLiteral("Sk")) == 0 && !exempt)
        throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    const qint64 kpk = c.integer(QStringLiteral("Kpk"));
    if (kpk == 0 && !exempt)
        throw BookCheckError(QStringLiteral("Не вказано код програми/функції!"));
    const QString& vidB = settings().VidB;
    if (vidB == u"ДБ") {
        if (!startsWithAny({QStringLiteral("37")}) && !cacheHasCode(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kpk))
            throw BookCheckError(QStringLiteral("Не вірний код програмної класифікації!"));
    } else if (vidB == u"ТКВМБ") {
        if (!exempt && !cacheHasCode(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kpk))
            throw BookCheckError(QStringLiteral(
                "Не вірний код тимчасової класифікації видатків та кредитування місцевих бюджетів!"));
    } else if (vidB == u"ПКВМБ") {
        if (!exempt && !cacheHasCode(dm->dxMemR_ZppMb, QStringLiteral("Kpk"), kpk))
            throw BookCheckError(QStringLiteral(
                "Не вірний код програмної класифікації видатків та кредитування місцевих бюджетів!"));
    }
}

void TfrmAcc::CheckValue(const QString& field, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    if (is(field, u"Account")) {
        checkAccount(settings().MFOA, text.trimmed());
        checkShown(text.trimmed());
    } else if (is(field, u"Sk")) {
        if (text == u"0" && !startsWithAny(kExempt))
            throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    } else if (is(field, u"Kpk")) {
        if (text.size() == 1 && !startsWithAny({QStringLiteral("37"), QStringLiteral("44"), QStringLiteral("32")}))
            throw BookCheckError(QStringLiteral("Не вказано код програми/функції!"));
    } else if (is(field, u"Naz")) {
        if (text.trimmed().isEmpty())
            throw BookCheckError(QStringLiteral("Не вказано назву рахунка!"));
    }
}

void TfrmAcc::insertRow() {
    const MemTable& c = cache();
    exec(qrInACC, {{QStringLiteral("SK"), c.value(QStringLiteral("Sk"))},
                   {QStringLiteral("ACCOUNT"), c.text(QStringLiteral("Account"))},
                   {QStringLiteral("NAZ"), UkrIToLatin(c.text(QStringLiteral("Naz")))},
                   {QStringLiteral("KPK"), c.value(QStringLiteral("Kpk"))},
                   {QStringLiteral("TAG"), 0}});
}

QVariant TfrmAcc::writtenValue(const QString& field, const QVariant& value) const {
    if (is(field, u"Naz"))
        return UkrIToLatin(value.toString());
    return value;
}

void TfrmAcc::cxSkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const PickResult r = SelectRSK(cache().text(QStringLiteral("Sk")));
    pickIntoCell(QStringLiteral("Sk"), r.Code);
}

void TfrmAcc::cxKpkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const QString current = cache().text(QStringLiteral("Kpk"));
    const QString& vidB = settings().VidB;
    PickResult r;
    if (vidB == u"ДБ")
        r = SelectKPK(current);
    else if (vidB == u"ТКВМБ")
        r = SelectKfk(current);
    else if (vidB == u"ПКВМБ")
        r = SelectKpkMb(current);
    else
        return;
    pickIntoCell(QStringLiteral("Kpk"), r.Code);
}

PickResult SelectAcc(const QString& Current) {
    TfrmAcc frmAcc;
    frmAcc.setPickMode();
    return runPicker(frmAcc, QStringLiteral("Account"), Current);
}

void ShowAcc(bool toolBar) {
    TfrmAcc frmAcc;
    runBook(frmAcc, toolBar);
}
