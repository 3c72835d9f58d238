#include "refbooks/clAccD.h"

#include "data/CodeDisplay.h"
#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clNdiHlp.h"
#include "refbooks/clRSK.h"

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

// The failed rules, each on a line of its own; raised once with all of them.
class Failures {
public:
    void add(const QString& message) { m_text += QLatin1Char('\n') + message; }
    void raise() const {
        if (!m_text.isEmpty())
            throw BookCheckError(m_text);
    }

private:
    QString m_text;
};

void checkAccount(Failures& f, const QString& account) {
    if (account.size() <= 5)
        f.add(QStringLiteral("Не повністю заданий рахунок!"));
    if (!IsAccountKeyValid(settings().MFOA, account))
        f.add(QStringLiteral("Помилка значення рахунку!"));
}
}  // namespace

const QString TfrmAccD::qrInACC =
    QStringLiteral("INSERT INTO AccDistr (SK, ACCOUNT, NAZ, KPK, TAG) VALUES (:SK, :ACCOUNT, :NAZ, :KPK, :TAG)");
// The account is matched as the table keeps it: a blank one reads back as NULL.
const QString TfrmAccD::qrUpTag =
    QStringLiteral("UPDATE AccDistr SET TAG = :TAG WHERE IFNULL(Account, '') = :Account");
const QString TfrmAccD::qrDelAccD = QStringLiteral("DELETE FROM AccDistr WHERE IFNULL(Account, '') = :Account");
const QStringList TfrmAccD::qrUpAccD = {QStringLiteral("UPDATE AccDistr"), QString(), QStringLiteral("SET"),
                                        QString(), QString(),
                                        QStringLiteral("WHERE IFNULL(Account, '') =:AccountS and IFNULL(Tag, 0) =0")};

TfrmAccD::TfrmAccD(QWidget* parent)
    : TGridBookEx(dm->dxMemAccD, QStringLiteral("Рахунки відкритих асигнувань (розподіл)"), parent) {
    setObjectName(QStringLiteral("frmAccD"));
    setUpdateTemplate(qrUpAccD);

    ToolButton1 = addHiddenToolButton(QStringLiteral("ToolButton1"), 21, QStringLiteral("Вибір"));
    ToolButton2 = addHiddenToolButton(QStringLiteral("ToolButton2"), 21, QString());
    ToolButton3 = addToolButton(QStringLiteral("ToolButton3"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton4 = addHiddenToolButton(QStringLiteral("ToolButton4"), 1, QStringLiteral("Змінити"));
    ToolButton5 = addToolButton(QStringLiteral("ToolButton5"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton6 = addToolButton(QStringLiteral("ToolButton6"), 19, QStringLiteral("Допомога"));
    ToolButton7 = addHiddenToolButton(QStringLiteral("ToolButton7"), 21, QString());
    acInsertItem = addInsertEntry(QStringLiteral("acInsertItem"));
    acDeleteItem = addDeleteEntry(QStringLiteral("acDeleteItem"));
    wireEditCommands(ToolButton3, acInsertItem, [this] { ToolButton3Click(); }, ToolButton5, acDeleteItem, [this] { ToolButton5Click(); },
                     ToolButton6, [this] { ToolButton6Click(); });

    GridColumn tag = bookColumn(QStringLiteral("Tag"), QStringLiteral("*"), 24, GridColumn::StateImage);
    tag.images.insert(3, formButtonImage(2));
    GridColumn sk = bookColumn(QStringLiteral("Sk"), QStringLiteral("Код кошт."), 70, GridColumn::Integer);
    sk.picker = [this](int) { bookGuarded([this] { cxSkPropertiesButtonClick(); }); };
    GridColumn kpk = bookColumn(QStringLiteral("Kpk"), QStringLiteral("КПК/КФК"), 80, GridColumn::Integer);
    kpk.codeWidth = programmeCodeWidth();
    kpk.picker = [this](int) { bookGuarded([this] { cxKpkPropertiesButtonClick(); }); };
    GridColumn naz = bookColumn(QStringLiteral("Naz"), QStringLiteral("Назва"), 280);
    naz.sortable = false;
    naz.filterable = false;
    setBookColumns({tag, bookColumn(QStringLiteral("Account"), QStringLiteral("Рахунок"), 120), sk, kpk, naz});

    QVector<GridColumn> columns = cxGrid1->columns();
    for (GridColumn& c : columns) {
        if (c.field != u"Kpk")
            continue;
        auto check = c.validate;
        c.validate = [check](int row, QVariant& value) {
            if (blank(value))
                value = 0;  // an emptied code is a code 0, for every row
            return check(row, value);
        };
    }
    cxGrid1->setColumns(columns);
}

void TfrmAccD::ToolButton6Click() { ShowNdiHlp(); }

void TfrmAccD::ToolButton3Click() {
    const int before = cache().rowCount();
    Add();
    if (cache().rowCount() > before) {
        const int shown = cxGrid1->shownRowOf(cache().currentRow());
        if (shown >= 0)
            cxGrid1->view()->setCurrentIndex(cxGrid1->view()->model()->index(shown, 1));
    }
}

void TfrmAccD::ToolButton5Click() {
    DeleteAsking(QStringLiteral("Ви бажаєте вилучити рахунок\nз довідника рахунків ?"));
}

bool TfrmAccD::exempt() const {
    const QString account = cache().text(QStringLiteral("Account"));
    return account.startsWith(u"3142") || account.startsWith(u"3152");
}

void TfrmAccD::initRow(MemTable& cache) {
    cache.setValue(QStringLiteral("Kpk"), 0);
    cache.setValue(QStringLiteral("Sk"), 0);
    cache.setValue(QStringLiteral("Account"), QString());
    cache.setValue(QStringLiteral("Naz"), QString());
}

void TfrmAccD::CheckRow() {
    const MemTable& c = cache();
    const QString& vidB = settings().VidB;
    Failures f;
    checkAccount(f, c.text(QStringLiteral("Account")).trimmed());
    if (number(c.value(QStringLiteral("Sk"))) == 0 && !exempt())
        f.add(QStringLiteral("Не вказано код коштів!"));
    const qint64 kpk = number(c.value(QStringLiteral("Kpk")));
    if (districtNetwork() && vidB == u"ДБ") {
        if (kpk == 0)
            f.add(QStringLiteral("Не вказано код програмної класифікації!"));
        else if (!cacheHasCode(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kpk))
            f.add(QStringLiteral("Не вірний код програмної класифікації!"));
    }
    if (vidB == u"ТКВМБ" && !exempt()) {
        if (kpk == 0)
            f.add(QStringLiteral("Не вказано код тимчасової класифікації видатків та кредитування місцевих бюджетів!"));
        else if (!cacheHasCode(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kpk))
            f.add(QStringLiteral("Не вірний код тимчасової класифікації видатків та кредитування місцевих бюджетів!"));
    }
    if (vidB == u"ПКВМБ" && !exempt()) {
        if (kpk == 0)
            f.add(QStringLiteral("Не вказано код програмної класифікації видатків та кредитування місцевих бюджетів!"));
        else if (!cacheHasCode(dm->dxMemR_ZppMb, QStringLiteral("Kpk"), kpk))
            f.add(QStringLiteral("Не вірний код програмної класифікації видатків та кредитування місцевих бюджетів!"));
    }
    f.raise();
}

void TfrmAccD::CheckValue(const QString& field, const QVariant& value) {
    const QString& vidB = settings().VidB;
    Failures f;
    if (is(field, u"Account")) {
        checkAccount(f, value.isNull() ? QString() : value.toString().trimmed());
    } else if (is(field, u"Sk")) {
        if (blank(value))
            f.add(QStringLiteral("Не вказано код коштів!"));
    } else if (is(field, u"Kpk")) {
        const qint64 kpk = number(value);
        if (vidB == u"ДБ" && districtNetwork()) {
            if (kpk == 0)
                f.add(QStringLiteral("Не вказано код програмної класифікації!"));
            else if (!cacheHasCode(dm->dxMemR_ZPP, QStringLiteral("Kpk"), kpk))
                f.add(QStringLiteral("Не вірний код програмної класифікації!"));
        } else if (vidB == u"ТКВМБ") {
            if (kpk != 0 && !cacheHasCode(dm->dxMemR_ZPF, QStringLiteral("Kfk"), kpk))
                f.add(QStringLiteral("Невірний код тимчасової класифікації видатків та кредитування місцевих бюджетів !"));
        } else if (vidB == u"ПКВМБ") {
            if (kpk != 0 && !cacheHasCode(dm->dxMemR_ZppMb, QStringLiteral("Kpk"), kpk))
                f.add(QStringLiteral("Невірний код програмної класифікації видатків та кредитування місцевих бюджетів!"));
        }
    }
    f.raise();  // the name has no check
}

void TfrmAccD::insertRow() {
    const MemTable& c = cache();
    exec(qrInACC, {{QStringLiteral("SK"), c.value(QStringLiteral("Sk"))},
                   {QStringLiteral("ACCOUNT"), c.text(QStringLiteral("Account"))},
                   {QStringLiteral("NAZ"), UkrIToLatin(c.text(QStringLiteral("Naz")))},
                   {QStringLiteral("KPK"), c.value(QStringLiteral("Kpk"))},
                   {QStringLiteral("TAG"), 0}});
}

QVariant TfrmAccD::writtenValue(const QString& field, const QVariant& value) const {
    // An emptied name is written too, so the table keeps what the grid shows.
    if (is(field, u"Naz"))
        return blank(value) ? QVariant() : QVariant(UkrIToLatin(value.toString()));
    return value;
}

void TfrmAccD::cxSkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const PickResult r = SelectRSK(cache().text(QStringLiteral("Sk")));
    pickIntoCell(QStringLiteral("Sk"), r.Code);
}

void TfrmAccD::cxKpkPropertiesButtonClick() {
    if (cache().currentRow() < 0)
        return;
    const QString& vidB = settings().VidB;
    if (vidB != u"ДБ" && vidB != u"ТКВМБ" && vidB != u"ПКВМБ")
        return;
    const PickResult r = SelectKpkOfVidB(cache().text(QStringLiteral("Kpk")));
    pickIntoCell(QStringLiteral("Kpk"), r.Code);
}

PickResult SelectAccD(const QString& Current) {
    TfrmAccD frmAccD;
    frmAccD.setPickMode();
    return runPicker(frmAccD, QStringLiteral("Account"), Current);
}

void ShowAccD(bool toolBar) {
    TfrmAccD frmAccD;
    runBook(frmAccD, toolBar);
}
