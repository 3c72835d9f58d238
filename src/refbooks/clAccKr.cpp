#include "refbooks/clAccKr.h"

#include "data/CodeDisplay.h"
#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clNdiHlp.h"
#include "refbooks/clRSK.h"
#include "refbooks/clUzl.h"
#include "refbooks/clVzl.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {
bool is(const QString& field, const char16_t* name) {
    return field.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
qint64 number(const QVariant& v) { return v.isNull() ? 0 : v.toString().trimmed().toLongLong(); }

const QStringList kExempt = {QStringLiteral("37"), QStringLiteral("32")};
}  // namespace

bool districtNetwork() { return settings().cxRiv == u"2" || settings().cxRiv == u"3"; }

PickResult SelectKpkOfVidB(const QString& Current) {
    const QString& vidB = settings().VidB;
    if (vidB == u"ДБ")
        return SelectKPK(Current);
    if (vidB == u"ТКВМБ")
        return SelectKfk(Current);
    if (vidB == u"ПКВМБ")
        return SelectKpkMb(Current);
    return PickResult{false, Current};
}

const QString TfrmAccKr::qrInACC = QStringLiteral(
    "INSERT INTO AccDisKr (SK, UZL, VZL, MFOP, ACCOUNT, NAZ, KPK, KPOL, KOKPO, TAG) "
    "VALUES (:SK, :UZL, :VZL, :MFOP, :ACCOUNT, :NAZ, :KPK, :KPOL, :KOKPO, :TAG)");
// A row stored without a KPOL is found as KPOL 0, the value the grid shows for it; a blank
// account reads back as NULL and is found as blank.
const QString TfrmAccKr::qrUpTag = QStringLiteral(
    "UPDATE AccDisKr SET TAG = :TAG WHERE IFNULL(Account, '') = :Account AND IFNULL(Kpol, 0) = IFNULL(:Kpol, 0)");
const QString TfrmAccKr::qrDelACC = QStringLiteral(
    "DELETE FROM AccDisKr WHERE IFNULL(Account, '') = :Account AND IFNULL(Kpol, 0) = IFNULL(:Kpol, 0)");
const QString TfrmAccKr::qrRowVzl =
    QStringLiteral("SELECT COUNT(*) FROM Uzl WHERE Uzl = :paUzl AND IFNULL(Vzl, 0) = :Vzl");
const QStringList TfrmAccKr::qrUpACC = {
    QStringLiteral("UPDATE AccDisKr"), QString(), QStringLiteral("SET"), QString(), QString(),
    QStringLiteral("WHERE IFNULL(Account, '') =:AccountS and IFNULL(Kpol, 0) =IFNULL(:KpolS, 0) and "
                   "IFNULL(Tag, 0) =0")};

TfrmAccKr::TfrmAccKr(QWidget* parent)
    : TGridBookEx(dm->dxMemAccKr, QStringLiteral("Рахунки ( розподіл-кредит )"), parent) {
    setObjectName(QStringLiteral("frmAccKr"));
    setUpdateTemplate(qrUpACC);
    setSizeGripEnabled(true);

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
    GridColumn uzl = bookColumn(QStringLiteral("Uzl"), QStringLiteral("Код ГУТОРВ"), 70, GridColumn::Integer);
    uzl.alignment = Qt::AlignCenter;
    uzl.picker = [this](int) { bookGuarded([this] { cxUzlPropertiesButtonClick(); }); };
    GridColumn vzl = bookColumn(QStringLiteral("Vzl"), QStringLiteral("Код УТОРВ"), 70, GridColumn::Integer);
    vzl.alignment = Qt::AlignCenter;
    // Without district departments the district cannot be changed.
    vzl.readOnly = !districtNetwork();
    vzl.picker = [this](int) { bookGuarded([this] { cxVzlPropertiesButtonClick(); }); };
    GridColumn mfop = bookColumn(QStringLiteral("Mfop"), QStringLiteral("МФО"), 60, GridColumn::Integer);
    mfop.alignment = Qt::AlignCenter;
    GridColumn kpk = bookColumn(QStringLiteral("Kpk"), QStringLiteral("КПК/КФК"), 70, GridColumn::Integer);
    kpk.codeWidth = programmeCodeWidth();
    kpk.picker = [this](int) { bookGuarded([this] { cxKpkPropertiesButtonClick(); }); };
    GridColumn sk = bookColumn(QStringLiteral("Sk"), QStringLiteral("Код кошт."), 60, GridColumn::Integer);
    sk.picker = [this](int) { bookGuarded([this] { cxSkPropertiesButtonClick(); }); };
    GridColumn naz = bookColumn(QStringLiteral("Naz"), QStringLiteral("Назва одержувача"), 260);
    naz.sortable = false;
    naz.filterable = false;
    setBookColumns({tag, uzl, vzl, mfop, bookColumn(QStringLiteral("Account"), QStringLiteral("Рахунок"), 110), kpk,
                    bookColumn(QStringLiteral("Kpol"), QStringLiteral("КПОЛ"), 60, GridColumn::Integer),
                    bookColumn(QStringLiteral("Kokpo"), QStringLiteral("ЄДРПОУ"), 90), sk, naz});

    QVector<GridColumn> columns = cxGrid1->columns();
    for (GridColumn& c : columns) {
        auto check = c.validate;
        if (!check)
            continue;
        if (c.field == u"Kpk") {
            // An emptied code is a code 0, for every row.
            c.validate = [check](int row, QVariant& value) {
                if (blank(value))
                    value = 0;
                return check(row, value);
            };
        } else if (c.field == u"Vzl") {
            c.validate = [this, check](int row, QVariant& value) {
                if (blank(value))
                    value = cache().value(QStringLiteral("Vzl"));
                if (stateOf(row) == Stored)
                    loadRowDistricts();
                return check(row, value);
            };
        }
    }
    cxGrid1->setColumns(columns);
}

void TfrmAccKr::setKpolPickMode() {
    setPickMode();
    setWindowTitle(QStringLiteral("Головні розпорядники коштів"));
    for (const char16_t* field : {u"Mfop", u"Account", u"Kokpo"})
        cxGrid1->view()->setColumnHidden(cxGrid1->columnOf(QString::fromUtf16(field)), true);
    for (QAction* a : PopupMenu1->actions()) {
        PopupMenu1->removeAction(a);
        removeAction(a);
    }
}

void TfrmAccKr::ToolButton6Click() { ShowNdiHlp(); }

void TfrmAccKr::acDeleteItem1Click() {
    DeleteAsking(QStringLiteral("Ви бажаєте вилучити рахунок\nз довідника рахунків ?"));
}

bool TfrmAccKr::startsWithAny(const QStringList& prefixes) const {
    const QString account = cache().text(QStringLiteral("Account"));
    for (const QString& p : prefixes)
        if (account.startsWith(p))
            return true;
    return false;
}

void TfrmAccKr::loadRowDistricts() {
    try {
        Tdm::load(dm->dxMemR_Vzl, dm->ndi(), dmsql::qrSelVzl,
                  {{QStringLiteral("paUzl"), number(cache().value(QStringLiteral("Uzl")))}});
    } catch (const text::UserError& e) {
        throw BookCheckError(e.userMessage());  // a cell check shows the text a user reads
    }
}

void TfrmAccKr::initRow(MemTable& cache) {
    bool ok = false;
    const qint64 mfo = settings().MFOA.trimmed().toLongLong(&ok);
    cache.setValue(QStringLiteral("Mfop"), ok ? QVariant(mfo) : QVariant());
    for (const char16_t* f : {u"Kpk", u"Kpol", u"Sk", u"Uzl", u"Vzl"})
        cache.setValue(QString::fromUtf16(f), 0);
    cache.setValue(QStringLiteral("Kokpo"), QString());
    cache.setValue(QStringLiteral("Account"), QString());
}

void TfrmAccKr::CheckRow() {
    const MemTable& c = cache();
    const QString mfop = c.text(QStringLiteral("Mfop"));
    if (mfop.isEmpty())
        throw BookCheckError(QStringLiteral("Невірний код МФО"));
    const QString account = c.text(QStringLiteral("Account")).trimmed();
    checkAccount(mfop, account);
    const bool exempt = startsWithAny(kExempt);
    if (number(c.value(QStringLiteral("Sk"))) == 0 && !exempt)
        throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    if (number(c.value(QStringLiteral("Kpk"))) == 0 && !exempt)
        throw BookCheckError(QStringLiteral("Не вказано код програми/функції!"));
    if (blank(c.value(QStringLiteral("Naz"))))
        throw BookCheckError(QStringLiteral("Не вказано назву рахунка!"));
    const qint64 uzl = number(c.value(QStringLiteral("Uzl")));
    if (uzl == 0)
        throw BookCheckError(QStringLiteral("Відсутній код ГУЗЛВ !"));
    if (!cacheHasCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), uzl))
        throw BookCheckError(QStringLiteral("Код ГУЗЛВ відсутній в довіднику!"));
    if (districtNetwork()) {
        // The district is looked for among the districts of the row's own department, not among
        // whatever districts were loaded last; the shared district cache stays as it is.
        sql::Query q(dm->ndi(), qrRowVzl);
        q.bind(QStringLiteral("paUzl"), uzl);
        q.bind(QStringLiteral("Vzl"), number(c.value(QStringLiteral("Vzl"))));
        q.exec();
        if (q.rowCount() == 0 || q.value(0, 0).toLongLong() == 0)
            throw BookCheckError(QStringLiteral("Код УЗЛ відсутній в довіднику!"));
    }
    if (number(c.value(QStringLiteral("Kpol"))) == 0)
        throw BookCheckError(QStringLiteral("Відсутній код за мережею (КПОЛ)!"));
    const QString kokpo = c.text(QStringLiteral("Kokpo")).trimmed();
    if (kokpo.isEmpty())
        throw BookCheckError(QStringLiteral("Відсутній ідентифікаційний код!"));
    if (!IsEdrpouValid(kokpo))
        throw BookCheckError(QStringLiteral("Помилка в ідентифікаційному коді одержувача!"));
}

void TfrmAccKr::CheckValue(const QString& field, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    if (is(field, u"Mfop")) {
        checkMfoCell(text, value);
    } else if (is(field, u"Account")) {
        checkAccount(cache().text(QStringLiteral("Mfop")), text.trimmed());
    } else if (is(field, u"Sk")) {
        if (text.isEmpty() && !startsWithAny({QStringLiteral("37")}))
            throw BookCheckError(QStringLiteral("Не вказано код коштів!"));
    } else if (is(field, u"Kpk")) {
        if (number(value) == 0 && !startsWithAny(kExempt))
            throw BookCheckError(QStringLiteral("Не вказано код програми/функції!"));
    } else if (is(field, u"Naz")) {
        if (blank(value))
            throw BookCheckError(QStringLiteral("Не вказано назву рахунка!"));
    } else if (is(field, u"Uzl")) {
        if (number(value) == 0)
            throw BookCheckError(QStringLiteral("Відсутній код ГУЗЛВ !"));
        if (!cacheHasCode(dm->dxMemR_Uzl, QStringLiteral("Uzl"), number(value)))
            throw BookCheckError(QStringLiteral("Код ГУЗЛВ відсутній в довіднику!"));
    } else if (is(field, u"Vzl")) {
        if (districtNetwork() && !cacheHasCode(dm->dxMemR_Vzl, QStringLiteral("Vzl"), number(value)))
            throw BookCheckError(QStringLiteral("Код УЗЛ відсутній в довіднику!"));
    } else if (is(field, u"Kpol")) {
        // An empty KPOL reads as 0, so this one message covers both.
        if (number(value) == 0)
            throw BookCheckError(QStringLiteral("Відсутній код за мережею (КПОЛ)!"));
    } else if (is(field, u"Kokpo")) {
        if (text.trimmed().isEmpty())
            throw BookCheckError(QStringLiteral("Відсутній ідентифікаційний код!"));
        if (!IsEdrpouValid(text.trimmed()))
            throw BookCheckError(QStringLiteral("Помилка в ідентифікаційному коді одержувача!"));
    }
}

void TfrmAccKr::insertRow() {
    const MemTable& c = cache();
    exec(qrInACC, {{QStringLiteral("SK"), c.value(QStringLiteral("Sk"))},
                   {QStringLiteral("UZL"), c.value(QStringLiteral("Uzl"))},
                   {QStringLiteral("VZL"), c.value(QStringLiteral("Vzl"))},
                   {QStringLiteral("MFOP"), c.value(QStringLiteral("Mfop"))},
                   {QStringLiteral("ACCOUNT"), c.text(QStringLiteral("Account"))},
                   {QStringLiteral("NAZ"), UkrIToLatin(c.text(QStringLiteral("Naz")))},
                   {QStringLiteral("KPK"), c.value(QStringLiteral("Kpk"))},
                   {QStringLiteral("KPOL"), c.value(QStringLiteral("Kpol"))},
                   {QStringLiteral("KOKPO"), c.text(QStringLiteral("Kokpo"))},
                   {QStringLiteral("TAG"), 0}});
}

QVariant TfrmAccKr::writtenValue(const QString& field, const QVariant& value) const {
    return is(field, u"Naz") ? QVariant(UkrIToLatin(value.toString())) : value;
}

void TfrmAccKr::cxUzlPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const PickResult r = SelectUzl(QString::number(number(cache().value(QStringLiteral("Uzl")))));
    pickIntoCell(QStringLiteral("Uzl"), r.Code);
}

void TfrmAccKr::cxVzlPropertiesButtonClick() {
    if (cache().currentRow() < 0 || !districtNetwork() || currentState() == Deleted)
        return;
    loadRowDistricts();
    const PickResult r = SelectVzl(QString::number(number(cache().value(QStringLiteral("Vzl")))));
    pickIntoCell(QStringLiteral("Vzl"), r.Code);
}

void TfrmAccKr::cxKpkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const QString& vidB = settings().VidB;
    if (vidB != u"ДБ" && vidB != u"ТКВМБ" && vidB != u"ПКВМБ")
        return;
    const PickResult r = SelectKpkOfVidB(cache().text(QStringLiteral("Kpk")));
    pickIntoCell(QStringLiteral("Kpk"), r.Code);
}

void TfrmAccKr::cxSkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const PickResult r = SelectRSK(cache().text(QStringLiteral("Sk")));
    pickIntoCell(QStringLiteral("Sk"), r.Code);
}

PickResult SelectAccKr(const QString& Current) {
    TfrmAccKr frmAccKr;
    frmAccKr.setPickMode();
    return runPicker(frmAccKr, QStringLiteral("Account"), Current);
}

PickResult SelectAccKrKpol(const QString& Current) {
    TfrmAccKr frmAccKr;
    frmAccKr.setKpolPickMode();
    return runPicker(frmAccKr, QStringLiteral("Kpol"), Current);
}

void ShowAccKr(bool toolBar) {
    TfrmAccKr frmAccKr;
    runBook(frmAccKr, toolBar);
}
