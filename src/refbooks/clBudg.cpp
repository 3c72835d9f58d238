/*
 * Supplies the shared book grid with what is particular to budgets: the columns, the values of a
 * new row, the checks and the SQL. A stored row is found by Code, Kvk and Kpol together, with an
 * absent part of the key treated as blank or 0. CheckValue judges one field's value and CheckRow
 * the cache's current row; both refuse by throwing BookCheckError with the text for the user. Text
 * goes to the table through insertRow for a new row and through writtenValue for a changed field.
 * The window works directly on the data module's budget cache, so dm must exist before a window is
 * built, and the picker's result is read from that cache after closing.
 */
#include "refbooks/clBudg.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clNdiHlp.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

namespace {
bool is(const QString& field, const char16_t* name) {
    return field.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}

bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// Text that is not a whole number converts to 0, so "abc" counts as missing just as 0 does.
bool zeroOrEmpty(const QVariant& v) { return blank(v) || v.toLongLong() == 0; }

// The spending unit's name is asked for only while the current budget is a local one.
bool localCurrentBudget() { return settings().VidB == u"ТКВМБ" || settings().VidB == u"ПКВМБ"; }

const QString kNoCode = QStringLiteral("Не вказано код бюджету!");
const QString kShortCode = QStringLiteral("Не повністю заданий код бюджету!");
const QString kNoName = QStringLiteral("Не вказано назву бюджету!");
const QString kNoKvk = QStringLiteral("Не вказано КВК!");
const QString kNoKpol = QStringLiteral("Не вказано код за мережею (КПОЛ)!");
const QString kNoNaVk = QStringLiteral("Не вказано найменування розпорядника коштів (МБ)!");
const QString kNoVidb = QStringLiteral("Не вказано вид бюджету (ДБ, ТКВМБ, ПКВМБ)!");
}  // namespace

const QStringList TfrmBudg::vidbItems = {QStringLiteral("ДБ"), QStringLiteral("ТКВМБ"), QStringLiteral("ПКВМБ")};

const QString TfrmBudg::qrInBudg = QStringLiteral(
    "INSERT INTO Budget (Code, Name, Kvk, Kpol, Tag, NaVk, Vidb) VALUES (:Code, :Name, :Kvk, :Kpol, :Tag, :NaVk, :Vidb)");
// A budget stored without a KPOL is found as KPOL 0, the value the grid shows for it; a blank
// code reads back as NULL and is found as blank.
const QString TfrmBudg::qrUpTag = QStringLiteral(
    "UPDATE Budget SET TAG = :TAG WHERE IFNULL(Code, '') = :Code AND IFNULL(Kvk, 0) = IFNULL(:Kvk, 0) "
    "AND IFNULL(Kpol, 0) = IFNULL(:Kpol, 0)");
// Code must be bound as an empty string when blank: only the two numbers are wrapped on the
// parameter side, and a comparison with NULL matches nothing. Rows that share all three key values
// are deleted together.
const QString TfrmBudg::qrDelBudg = QStringLiteral(
    "DELETE FROM Budget WHERE IFNULL(Code, '') = :Code AND IFNULL(Kvk, 0) = IFNULL(:Kvk, 0) "
    "AND IFNULL(Kpol, 0) = IFNULL(:Kpol, 0)");
// The row is found by the separate parameters CodeS, KvkS and KpolS, so the key columns can
// themselves be among the changed ones. A table row whose Tag is neither NULL nor 0 is left
// untouched.
const QStringList TfrmBudg::qrUpBudg = {
    QStringLiteral("UPDATE Budget"), QString(), QStringLiteral("SET"), QString(), QString(),
    QStringLiteral("WHERE IFNULL(Code, '')=:CodeS and IFNULL(Kvk, 0)=IFNULL(:KvkS, 0) and "
                   "IFNULL(Kpol, 0)=IFNULL(:KpolS, 0) and IFNULL(Tag, 0) =0")};

TfrmBudg::TfrmBudg(QWidget* parent)
    : TGridBookEx(dm->dxMemR_ZPBudg, QStringLiteral("Довідник бюджетів"), parent) {
    setObjectName(QStringLiteral("frmBudg"));
    setUpdateTemplate(qrUpBudg);

    ToolButton2 = addToolButton(QStringLiteral("ToolButton2"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton4 = addToolButton(QStringLiteral("ToolButton4"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton5 = addToolButton(QStringLiteral("ToolButton5"), 19, QStringLiteral("Допомога"));
    acInsertItem4 = addInsertEntry(QStringLiteral("acInsertItem4"));
    acDeleteItem1 = addDeleteEntry(QStringLiteral("acDeleteItem1"));
    wireEditCommands(ToolButton2, acInsertItem4, [this] { acInsertItem4Click(); }, ToolButton4, acDeleteItem1, [this] { acDeleteItem1Click(); },
                     ToolButton5, [this] { ToolButton5Click(); });

    GridColumn tag = bookColumn(QStringLiteral("Tag"), QStringLiteral("*"), 24, GridColumn::StateImage);
    // A row with Tag 3 shows the trash can picture.
    tag.images.insert(3, formButtonImage(2));
    GridColumn vidb = bookColumn(QStringLiteral("Vidb"), QStringLiteral("Вид бюджету"), 80);
    vidb.picker = [this](int) {
        QMenu menu;
        for (const QString& item : vidbItems)
            menu.addAction(item);
        // Closing the menu without a choice gives null and leaves the cell as it was. The action
        // belongs to the local menu, so its text has to be read before this function returns.
        if (QAction* chosen = menu.exec(QCursor::pos()))
            bookGuarded([this, chosen] { cxVidbChoose(chosen->text()); });
    };
    setBookColumns({tag, bookColumn(QStringLiteral("Code"), QStringLiteral("Код бюджету"), 90),
                    bookColumn(QStringLiteral("Name"), QStringLiteral("Назва бюджету"), 260), vidb,
                    bookColumn(QStringLiteral("Kvk"), QStringLiteral("КВК"), 50, GridColumn::Integer),
                    bookColumn(QStringLiteral("Kpol"), QStringLiteral("КПОЛ"), 60, GridColumn::Integer),
                    bookColumn(QStringLiteral("NaVk"), QStringLiteral("Найменування розпорядника коштів (МБ)"), 260)});

    // The kind is one of the drop-down's items. (A value longer than its column is refused by
    // the grid protocol.)
    QVector<GridColumn> columns = cxGrid1->columns();
    // This must follow setBookColumns, because it wraps the validators found on the grid's columns
    // and skips a column that has none.
    for (GridColumn& c : columns) {
        if (!c.validate || !is(c.field, u"Vidb"))
            continue;
        // The earlier validator is copied first; a wrapper that called c.validate itself would
        // call itself without end.
        auto check = c.validate;
        c.validate = [check](int row, QVariant& value) {
            if (!blank(value)) {
                // The match is exact apart from outer blanks: " ДБ " becomes "ДБ" and goes on to
                // the earlier validator, while "дб" is refused. An empty value skips the list and
                // is left to that validator.
                const QString item = value.toString().trimmed();
                if (!vidbItems.contains(item))
                    throw BookCheckError(kNoVidb);
                value = item;
            }
            return check(row, value);
        };
    }
    // The loop changed a copy, so the columns take effect only when handed back to the grid.
    cxGrid1->setColumns(columns);
}

void TfrmBudg::ToolButton5Click() { ShowNdiHlp(); }

void TfrmBudg::cxVidbChoose(const QString& item) { pickIntoCell(QStringLiteral("Vidb"), item); }

// These starting values do not pass CheckRow: code "0", zero Kvk and Kpol and the blank name and
// kind are each refused until the user fills them in.
void TfrmBudg::initRow(MemTable& cache) {
    cache.setValue(QStringLiteral("Code"), QStringLiteral("0"));
    cache.setValue(QStringLiteral("Kvk"), 0);
    cache.setValue(QStringLiteral("Kpol"), 0);
    cache.setValue(QStringLiteral("Name"), QString());
    cache.setValue(QStringLiteral("NaVk"), QString());
    cache.setValue(QStringLiteral("Vidb"), QString());
}

// The first failing test decides the message, so the user sees one fault at a time. Code "0" is
// reported as missing, and nine digits with a trailing blank as too short, because the length is
// taken after trimming.
void TfrmBudg::CheckRow() {
    const MemTable& c = cache();
    const QString code = c.text(QStringLiteral("Code"));
    if (code.isEmpty() || code == u"0")
        throw BookCheckError(kNoCode);
    if (code.trimmed().size() < 10)
        throw BookCheckError(kShortCode);
    if (blank(c.value(QStringLiteral("Name"))))
        throw BookCheckError(kNoName);
    if (zeroOrEmpty(c.value(QStringLiteral("Kvk"))))
        throw BookCheckError(kNoKvk);
    if (zeroOrEmpty(c.value(QStringLiteral("Kpol"))))
        throw BookCheckError(kNoKpol);
    // The condition looks at the program's current budget in the settings, not at this row's Vidb:
    // a "ДБ" row also needs NaVk while the current budget is "ТКВМБ".
    if (localCurrentBudget() && blank(c.value(QStringLiteral("NaVk"))))
        throw BookCheckError(kNoNaVk);
    if (blank(c.value(QStringLiteral("Vidb"))))
        throw BookCheckError(kNoVidb);
}

void TfrmBudg::CheckValue(const QString& field, const QVariant& value) {
    if (is(field, u"Code")) {
        // Unlike the row check, blanks count here.
        const QString code = value.isNull() ? QString() : value.toString();
        // The starting "0" is not special here: it has one character, so it gets the too-short
        // message, where CheckRow reports a missing code.
        if (code.isEmpty())
            throw BookCheckError(kNoCode);
        if (code.size() < 10)
            throw BookCheckError(kShortCode);
    } else if (is(field, u"Name")) {
        if (blank(value))
            throw BookCheckError(kNoName);
    } else if (is(field, u"Kvk")) {
        if (zeroOrEmpty(value))
            throw BookCheckError(kNoKvk);
    } else if (is(field, u"Kpol")) {
        if (zeroOrEmpty(value))
            throw BookCheckError(kNoKpol);
    } else if (is(field, u"NaVk")) {
        if (localCurrentBudget() && blank(value))
            throw BookCheckError(kNoNaVk);
    } else if (is(field, u"Vidb")) {
        if (blank(value))
            throw BookCheckError(kNoVidb);
    }
}

void TfrmBudg::insertRow() {
    const MemTable& c = cache();
    // The names pass through UkrIToLatin as they do in writtenValue, so an inserted and an updated
    // row hold them in the same form.
    exec(qrInBudg, {{QStringLiteral("Code"), c.text(QStringLiteral("Code"))},
                    {QStringLiteral("Name"), UkrIToLatin(c.text(QStringLiteral("Name")))},
                    {QStringLiteral("Kvk"), c.value(QStringLiteral("Kvk"))},
                    {QStringLiteral("Kpol"), c.value(QStringLiteral("Kpol"))},
                    {QStringLiteral("Tag"), 0},
                    {QStringLiteral("NaVk"), UkrIToLatin(c.text(QStringLiteral("NaVk")))},
                    {QStringLiteral("Vidb"), c.text(QStringLiteral("Vidb"))}});
}

QVariant TfrmBudg::writtenValue(const QString& field, const QVariant& value) const {
    // The spending unit's name is written under a state budget too: the cache never shows what
    // the table does not hold.
    if (is(field, u"Name") || is(field, u"NaVk") || is(field, u"Vidb"))
        return value.isNull() ? value : QVariant(UkrIToLatin(value.toString()));
    // Code, Kvk, Kpol and Tag are written as they are; above, a NULL text stays NULL instead of
    // turning into an empty string.
    return value;
}

PickResult SelectBudg(const QString& Current) {
    TfrmBudg frmBudg;
    frmBudg.setPickMode();
    PickResult result;
    result.Confirmed = ia::ui().runModal(&frmBudg) == QDialog::Accepted;
    // This runs after a cancel too, since the cache stays in use after the window closes. It must
    // come before currentCode, so that the code returned is that of the row the cache is finally
    // left on.
    dm->leaveUnstoredBudget();
    result.Code = result.Confirmed ? frmBudg.currentCode(QStringLiteral("Code")) : Current;
    return result;
}

void ShowBudg(bool toolBar) {
    TfrmBudg frmBudg;
    runBook(frmBudg, toolBar);
}
