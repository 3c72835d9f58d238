/*
 * Runs the register of the yearly schedule, the annual estimate and the monthly plan. Two tabs
 * show two sets shared through dm: the schedule, for viewing, and the estimate, whose rows are
 * stored in a table named by kind and year. Choosing a kind makes missing year tables from
 * templates and empties both sets; acExec loads them. The insert and update actions open dialogs
 * over the estimate set, while acSaveDExecute and acDeleteExecute carry its current row to the
 * table. Those writes work out the table from the kind chosen at that moment, so the set must
 * belong to that kind.
 */
#include "estimates/clR_Kosht.h"

#include "estimates/KoshtChecks.h"
#include "estimates/KoshtFiles.h"
#include "estimates/KoshtFilesWork.h"
#include "estimates/KoshtPrints.h"
#include "estimates/RegisterParts.h"
#include "estimates/YearTableRows.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/clKosht.h"
#include "estimates/clPlan.h"
#include "estimates/clR_KoshtHlp.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"
#include "schema/Templates.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

const QString TfrmR_Kosht::kCaption =
    QStringLiteral("Розпис, кошторис та план асигнувань видатків, надання і повернення кредитів");
const QString TfrmR_Kosht::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString TfrmR_Kosht::kNoKind = QStringLiteral("Потрібно задати параметри відбору!");
const QString TfrmR_Kosht::kDeleteQuestion =
    QStringLiteral("Ви бажаєте вилучити запис\r\n з бази планових показників ?");
const QString TfrmR_Kosht::kInserted = QStringLiteral("Запис внесено в базу кошторисів !");
const QString TfrmR_Kosht::kHintTab1 = QStringLiteral("Перегляд річного розпису та помісячного плану асигнувань");
const QString TfrmR_Kosht::kHintTab2 =
    QStringLiteral("Введення та перегляд показників річного кошторису та помісячного плану асигнувань");

namespace {

// Both prefix arrays are indexed by kind - 1, and the year's digits and ".dbf" follow the prefix.
const char* const kEstimatePrefix[3] = {"Zvdb_", "Zkdb_", "Zpdb_"};
const char* const kSchedulePrefix[3] = {"Rvdb_", "Rkdb_", "Rpdb_"};
// kind() reads the first character of these texts, so each must go on starting with its digit.
const QStringList kKinds = {QStringLiteral("1 - асигнування"), QStringLiteral("2 - надання кредитів"),
                            QStringLiteral("3 - повернення кредитів ")};
// A write whose record no longer holds the row shown: another copy changed, removed or renumbered
// it since the load. The register then shows the table as it is.
const QString kNotFound =
    QStringLiteral("Запис не знайдено в базі кошторисів: його змінено або вилучено після завантаження. "
                   "Нічого не записано; показано те, що є в базі зараз.");

// The 35 columns of the insert: the year table's, in its order.
using est::files::amountColumns;
const QStringList& insertColumns() { return est::files::yearColumns(); }

// A blank code reads back as NULL; the keys treat it as 0, as the dialogs do.
const QString kKeyGuard = QStringLiteral(
    "IFNULL(KPOL, 0) = :paKpol AND IFNULL(KPK, 0) = :paKpk AND IFNULL(KFK, 0) = :paKfk AND "
    "IFNULL(KEKV, 0) = :paKekv AND IFNULL(SK, 0) = :paSk");

// The working sets' columns before their first load and after a close: the year table's layout
// (the schedule is supplied in the same one), so a dialog can post into a set not yet loaded.
QVector<MemField> closedFields(bool withRecNo) { return est::closedFieldsOf(QStringLiteral("Zzdb.Dbf"), withRecNo); }

// Loads a whole table with its record numbers and the running number the grid shows. The running
// number is written after the load: numbering in SQL (a window over the scan) costs as much again
// as the load itself on a big table. An empty table gives no value to type the two computed
// columns by, so they are made whole numbers here.
void loadWithNumbers(MemTable& target, const QString& table, bool withRecNo) {
    const QString from = sql::Connection::tableName(table);
    // The record number is loaded only for the estimate, whose rows are written back and have to
    // be found again. The schedule is only viewed, so it gets just the running number.
    const QString sqlText = withRecNo ? QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3")
                                            .arg(est::kRecNoColumn, est::kRecIdColumn, from)
                                      : QStringLiteral("SELECT 0 AS %1, * FROM %2").arg(est::kRecIdColumn, from);
    Tdm::load(target, dm->data(), sqlText);
    if (target.rowCount() == 0) {
        QVector<MemField> fields = target.fields();
        for (MemField& f : fields)
            if (f.name == est::kRecNoColumn || f.name == est::kRecIdColumn)
                f.type = MemField::Integer;
        target.setFields(fields);
        return;
    }
    // Replaces the zeros selected above with the running numbers.
    est::numberRows(target);
}

// The year table of the register as its writer stores it; a write that does not go through loads
// the estimate's working set again.
est::YearTableRows rowsOf(const QString& table) {
    // The values are positional, so their order must follow the members of YearTableRows. The key
    // guard sits beside the message shown when it matches no record.
    est::YearTableRows rows{dm->dxMemZvdb_gg,
                            sql::Connection::tableName(table),
                            insertColumns(),
                            est::withoutBudgetAndKvk(insertColumns()),
                            kKeyGuard,
                            kNotFound,
                            TfrmR_Kosht::kInserted,
                            QStringLiteral("Немає рядка кошторису для запису.")};
    rows.table = table;
    // The name is captured by value: the callback travels in the returned object and may run after
    // the parameter is gone.
    rows.reload = [table] { loadWithNumbers(dm->dxMemZvdb_gg, table, true); };
    return rows;
}

// Turns a blank into 0, the same rule as IFNULL in kKeyGuard, so a row with a blank code still
// matches its record.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    return est::readOnlyColumn(field, caption, width, kind);
}
GridColumn code(const QString& field, const QString& caption, int width = 60) {
    return column(field, caption, width, GridColumn::Integer);
}
GridColumn amount(const QString& field, bool sum = false) {
    GridColumn c = column(field, QString(), 90, GridColumn::Money);
    c.footerSum = sum;
    return c;
}

}  // namespace

// --- the command ------------------------------------------------------------------------------

void ShowR_Kosht() {
    TfrmR_Kosht frmR_Kosht;
    // The year table could not be made (told already): without it the register has nothing to
    // show or store, so it stays closed.
    if (!frmR_Kosht.yearTablesMade()) {
        // The window never ran, so the closing step is called by hand; it puts the economic code
        // selection back to qrSelKEKV.
        frmR_Kosht.FormClose();
        return;
    }
    // The closing step is handed over as a callback, so both ways out of this command end in
    // FormClose().
    est::runRegister(frmR_Kosht, [&] { frmR_Kosht.FormClose(); });
}

// --- the window -------------------------------------------------------------------------------

TfrmR_Kosht::TfrmR_Kosht(QWidget* parent) : QDialog(parent) {
    // The widgets must exist before cxNrglChange(), which reads the combo box and renames the
    // tabs.
    build();
    est::setKoshtRegister(this);
    // Opening counts as choosing kind 1: its table is made at once, so a first load in a new year
    // finds it. A failed template copy is shown here; the command then leaves the window closed.
    ia::guarded([this] { cxNrglChange(); });
    // Connected only after the first call: filling the combo box in build() changes its index too,
    // and an earlier connection would run the handler there, outside the guard.
    connect(cxNrgl, &QComboBox::currentIndexChanged, this, [this] { ia::guarded([this] { cxNrglChange(); }); });
}

// Clears the shared pointer only if it still names this window, so a register published later is
// not unset. EditPlan() uses that pointer to tell whether a register is open.
TfrmR_Kosht::~TfrmR_Kosht() {
    if (est::koshtRegister() == this)
        est::setKoshtRegister(nullptr);
}

void TfrmR_Kosht::build() {
    setObjectName(QStringLiteral("frmR_Kosht"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    lbKind = new QLabel(QStringLiteral("Вид розпису"));
    cxNrgl = new QComboBox;
    cxNrgl->setObjectName(QStringLiteral("cxNrgl"));
    // Only the three kinds: any other text would name tables that do not exist.
    cxNrgl->setEditable(false);
    cxNrgl->addItems(kKinds);
    cxNrgl->setCurrentIndex(0);
    lbChoose = new QLabel(QStringLiteral("Виберіть вид розпису !"));

    const auto action = [this](const char* name, const QString& text, const QString& hint = QString()) {
        return est::registerAction(this, name, text, hint);
    };
    acExec = action("acExec", QStringLiteral("Завантажити"));
    acInsertItem = action("acInsertItem", QStringLiteral("річний кошторис"),
                          QStringLiteral("Додати запис до річного кошторису"));
    acInsertItem1 = action("acInsertItem1", QStringLiteral("помісячний план"),
                           QStringLiteral("Додати запис до помісячного плану асигнувань"));
    acUpdateItem = action("acUpdateItem", QStringLiteral("Змінити"),
                          QStringLiteral("Перегляд та зміна значень полів річного кошторису або помісячного плану "));
    acDelete = action("acDelete", QStringLiteral("&Вилучити"));
    acCheckZf = action("acCheckZf", QStringLiteral("Перевірка кошторису на відповідність помісячному плану (ЗФ)"));
    acCheckSf = action("acCheckSf", QStringLiteral("Перевірка кошторису на відповідність розпису витрат (СФ)"));
    acCheckRv = action("acCheckRv", QStringLiteral("Перевірка кошторису на відповідність розпису асигнувань"));
    acAddllAll = action("acAddllAll", QStringLiteral("Дозапис"),
                        QStringLiteral("Дозапис інформації з магнітного носія в БД кошторису та помісячного плану"));
    acSaveZvdb = action("acSaveZvdb", QStringLiteral("Запис"), QStringLiteral("Запис кошторису на змінний магнітний носій "));
    acPartAll = action("acPartAll", QStringLiteral("Індивідуальний"), QStringLiteral("Формування індивідуального кошторису "));
    acPrintKosht = action("acPrintKosht", QStringLiteral("Річний кошторис"));
    acPrintPlanZF = action("acPrintPlanZF", QStringLiteral("Помісячний план ЗФ"));
    acPrintPlanSF = action("acPrintPlanSF", QStringLiteral("Помісячний план CФ"));
    acPrintKoshtI2 = action("acPrintKoshtI2", QStringLiteral("Річний індивід. кошторис"));
    acPrintPlanI2_11 = action("acPrintPlanI2_11", QStringLiteral("Помісячний індивід. план ЗФ"));
    acPrintPlanI2_12 = action("acPrintPlanI2_12", QStringLiteral("Помісячний індивід. план СФ"));
    Excel_Export_2 = action("Excel_Export_2", QStringLiteral("Excel"), QStringLiteral("Зберегти в форматі Excel"));
    acHelp = action("acHelp", QStringLiteral("Допомога"));
    acExit = action("acExit", QStringLiteral("Вихід"));

    // The keys are put on the actions only for a moment: further down each is handed to a
    // QShortcut of the window. An action given a key here must also be listed in that loop, or its
    // key stops working while its button is hidden.
    acInsertItem->setShortcut(QKeySequence(Qt::Key_Insert));
    acInsertItem1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    acUpdateItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acPrintKosht->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    // Qt does not support exceptions leaving a slot, so each handler runs inside ia::guarded.
    connect(acExec, &QAction::triggered, this, [this] { ia::guarded([this] { acExecExecute(); }); });
    connect(acInsertItem, &QAction::triggered, this, [this] { ia::guarded([this] { acInsertItemExecute(); }); });
    connect(acInsertItem1, &QAction::triggered, this, [this] { ia::guarded([this] { acInsertItem1Execute(); }); });
    connect(acUpdateItem, &QAction::triggered, this, [this] { ia::guarded([this] { acUpdateItemExecute(); }); });
    connect(acDelete, &QAction::triggered, this, [this] { ia::guarded([this] { acDeleteExecute(); }); });
    connect(acHelp, &QAction::triggered, this, [] { ia::guarded([] { ShowR_KoshtHlp(); }); });
    connect(acExit, &QAction::triggered, this, [this] { ia::guarded([this] { acExitExecute(); }); });
    // The checks, the exchange files with the individual split, and the prints with the Excel
    // report live in files of their own; the register only routes its actions to them.
    const auto route = [this](QAction* a, void (*run)(TfrmR_Kosht&)) {
        connect(a, &QAction::triggered, this, [this, run] { ia::guarded([this, run] { run(*this); }); });
    };
    route(acCheckZf, est::acCheckZfExecute);
    route(acCheckSf, est::acCheckSfExecute);
    route(acCheckRv, est::acCheckRvExecute);
    route(acSaveZvdb, est::acSaveZvdbExecute);
    route(acAddllAll, est::acAddllAllExecute);
    route(acPartAll, est::acPartAllExecute);
    route(acPrintKosht, est::acPrintKoshtExecute);
    route(acPrintPlanZF, est::acPrintPlanZFExecute);
    route(acPrintPlanSF, est::acPrintPlanSFExecute);
    route(acPrintKoshtI2, est::acPrintKoshtI2Execute);
    route(acPrintPlanI2_11, est::acPrintPlanI2_11Execute);
    route(acPrintPlanI2_12, est::acPrintPlanI2_12Execute);
    route(Excel_Export_2, est::Excel_Export_2Execute);

    pmInsert = new QMenu(this);
    pmInsert->addAction(acInsertItem);
    pmInsert->addAction(acInsertItem1);
    tbInsert = est::menuButton("tbInsert", QStringLiteral("Додати запис "), QString(), pmInsert);

    pmCheck = new QMenu(this);
    pmCheck->addAction(acCheckZf);
    pmCheck->addAction(acCheckSf);
    pmCheck->addAction(acCheckRv);
    tbCheck = est::menuButton(
        "tbCheck", QStringLiteral("Перевірка кошторису"),
        QStringLiteral("Перевірка кошторису на відповідність помісячному плану, розпису витрат СФ та розпису асигнувань"),
        pmCheck);

    pmPrint = new QMenu(this);
    for (QAction* a : {acPrintKosht, acPrintPlanZF, acPrintPlanSF, acPrintKoshtI2, acPrintPlanI2_11, acPrintPlanI2_12})
        pmPrint->addAction(a);
    // The entries are chosen each time the menu opens, so a changed setting shows without opening
    // the register again.
    connect(pmPrint, &QMenu::aboutToShow, this, [this] { printMenuAboutToShow(); });
    tbPrint = est::menuButton("tbPrint", QStringLiteral("Друк кошторису"),
                              QStringLiteral("Друк зведеного річного кошторису та помісячного плану"), pmPrint);

    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(acExec);
    // A widget on a tool bar is shown or hidden through the action addWidget() returns, not
    // through the widget itself. The object name given to that action is what tab2Entries() looks
    // for.
    QAction* insertEntry = ToolBar1->addWidget(tbInsert);
    insertEntry->setObjectName(QStringLiteral("tbInsertEntry"));
    ToolBar1->addAction(acUpdateItem);
    ToolBar1->addAction(acDelete);
    QAction* checkEntry = ToolBar1->addWidget(tbCheck);
    checkEntry->setObjectName(QStringLiteral("tbCheckEntry"));
    ToolBar1->addAction(acAddllAll);
    ToolBar1->addAction(acSaveZvdb);
    ToolBar1->addAction(acPartAll);
    QAction* printEntry = ToolBar1->addWidget(tbPrint);
    printEntry->setObjectName(QStringLiteral("tbPrintEntry"));
    ToolBar1->addAction(Excel_Export_2);
    ToolBar1->addAction(acHelp);
    ToolBar1->addAction(acExit);

    // The short cuts work whichever tab is shown, while the buttons of tab 2 are hidden on tab 1
    // (a hidden action takes no short cut), so the window holds short cuts of its own.
    const auto shortcut = [this](QAction* a) {
        auto* s = new QShortcut(a->shortcut(), this);
        connect(s, &QShortcut::activated, a, &QAction::trigger);
        // The key is taken off the action once the QShortcut has it. With both holding it, Qt
        // would treat the key press as ambiguous and trigger neither.
        a->setShortcut(QKeySequence());
    };
    for (QAction* a : {acInsertItem, acInsertItem1, acUpdateItem, acDelete, acPrintKosht})
        shortcut(a);

    // Both sets get their columns before the grids are bound to them. Only the estimate has the
    // record number column, as in loading.
    dm->dxMemRvdb_gg.setFields(closedFields(false));
    dm->dxMemZvdb_gg.setFields(closedFields(true));

    cxGrid1DBBandedTableView1 = new DataGrid;
    cxGrid1DBBandedTableView1->setObjectName(QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGrid1DBBandedTableView1->setMode(DataGrid::Mode::Pick);
    cxGrid1DBBandedTableView1->setTable(&dm->dxMemRvdb_gg);
    cxGrid1DBBandedTableView1->setColumns(scheduleColumns(true));
    est::followSums(*cxGrid1DBBandedTableView1);
    cxGrid1DBBandedTableView1->setStatusTip(kHintTab1);

    QVector<GridColumn> estimate;
    // This narrow column draws a picture from KVK, which also has an ordinary column further on;
    // sorting and filtering are left to that one.
    GridColumn state = column(QStringLiteral("KVK"), QStringLiteral("*"), 24, GridColumn::StateImage);
    state.images.insert(0, formButtonImage(2));
    state.sortable = false;
    state.filterable = false;
    estimate << state << code(est::kRecIdColumn, QStringLiteral("№ з/п"), 50)
             << column(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"), 80, GridColumn::Text)
             << code(QStringLiteral("SRK"), QStringLiteral("Рів.розп."), 50) << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45)
             << code(QStringLiteral("KPOL"), QStringLiteral("Код одерж. ")) << code(QStringLiteral("UZL"), QStringLiteral("ГУТОРВ"), 50)
             << code(QStringLiteral("VZL"), QStringLiteral("УТОРВ"), 50) << code(QStringLiteral("KPK"), QStringLiteral("КПК"), 70)
             << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50) << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50)
             << code(QStringLiteral("KFK"), QStringLiteral("КФК"), 60);
    // Only these four amounts are summed in the footer; the other amount columns are shown without
    // a total.
    const QStringList footed{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                             QStringLiteral("SUTVD")};
    // The amounts follow the year table's own list, so a column added there appears here without a
    // change.
    for (const QString& a : amountColumns())
        estimate << amount(a, footed.contains(a));
    cxGrid1DBBandedTableView2 = new DataGrid;
    cxGrid1DBBandedTableView2->setObjectName(QStringLiteral("cxGrid1DBBandedTableView2"));
    cxGrid1DBBandedTableView2->setMode(DataGrid::Mode::Pick);
    cxGrid1DBBandedTableView2->setTable(&dm->dxMemZvdb_gg);
    cxGrid1DBBandedTableView2->setColumns(estimate);
    est::followSums(*cxGrid1DBBandedTableView2);
    cxGrid1DBBandedTableView2->setStatusTip(kHintTab2);

    cxGrid1 = new QTabWidget;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->addTab(cxGrid1DBBandedTableView1, QStringLiteral("Розпис видатків, надання і повернення кредитів бюджетів"));
    cxGrid1->addTab(cxGrid1DBBandedTableView2, QStringLiteral("Річний кошторис та помісячний план асигнувань"));
    cxGrid1->setCurrentIndex(0);
    cxGrid1->setStatusTip(kHintTab1);
    connect(cxGrid1, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));

    auto* top = new QHBoxLayout;
    top->addWidget(lbKind);
    top->addWidget(cxNrgl);
    top->addWidget(lbChoose);
    top->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    // The bar has a row of its own above the choice: beside it its commands would not fit a
    // laptop's width. It joins the window after the choice, which keeps the focus first.
    main->insertWidget(0, ToolBar1);
    main->addWidget(cxGrid1, 1);
    main->addWidget(sb);
    resize(1000, 600);

    // Called by hand because tab 0 became current before the signal was connected; without it the
    // commands of tab 2 would stay visible on tab 1.
    tabChanged(0);
    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

// Builds the schedule's columns in display order. With withHidden there are 34; without it 12 drop
// out (SUTVI, SRK, KPOL, SUTVS, SUTVD, S101 to S104 and S201 to S203) and 22 remain.
QVector<GridColumn> TfrmR_Kosht::scheduleColumns(bool withHidden) const {
    QVector<GridColumn> out;
    out << code(est::kRecIdColumn, QStringLiteral("№ з/п"), 50)
        << column(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"), 80, GridColumn::Text)
        << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45) << code(QStringLiteral("KPK"), QString(), 70)
        << code(QStringLiteral("KFK"), QStringLiteral("КФК")) << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50)
        << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50);
    if (withHidden)
        out << amount(QStringLiteral("SUTVI"));
    out << amount(QStringLiteral("SUTVG"), true) << amount(QStringLiteral("SUTVSG"), true)
        << amount(QStringLiteral("SUTVR"), true);
    for (int i = 1; i <= 12; ++i)
        out << amount(QStringLiteral("SUTV%1").arg(i));
    if (withHidden) {
        out << code(QStringLiteral("SRK"), QStringLiteral("Рів.розп."), 50) << code(QStringLiteral("KPOL"), QStringLiteral("Код одерж."))
            << amount(QStringLiteral("SUTVS"));
        for (int i = 1; i <= 4; ++i)
            out << amount(QStringLiteral("S10%1").arg(i));
        out << amount(QStringLiteral("SUTVD"));
        for (int i = 1; i <= 3; ++i)
            out << amount(QStringLiteral("S20%1").arg(i));
    }
    return out;
}

// Finds the entries that belong to tab 2: the three menu buttons by the object names set in
// build(), the plain commands by pointer. Load, Excel, help and exit are not listed, so they stay
// on both tabs. A new command for tab 2 has to be added to this condition.
QVector<QAction*> TfrmR_Kosht::tab2Entries() const {
    QVector<QAction*> out;
    for (QAction* a : ToolBar1->actions()) {
        const QString n = a->objectName();
        if (n == u"tbInsertEntry" || n == u"tbCheckEntry" || n == u"tbPrintEntry" || a == acUpdateItem ||
            a == acDelete || a == acAddllAll || a == acSaveZvdb || a == acPartAll)
            out << a;
    }
    return out;
}

// Hides or shows the tab 2 commands and swaps the hint of the tab widget. Index 1 is the estimate,
// so the order in which build() adds the tabs matters.
void TfrmR_Kosht::tabChanged(int index) {
    const bool tab2 = index == 1;
    for (QAction* a : tab2Entries())
        a->setVisible(tab2);
    cxGrid1->setStatusTip(tab2 ? kHintTab2 : kHintTab1);
}

void TfrmR_Kosht::printMenuAboutToShow() {
    // The three individual prints are offered only under this setting; the other three entries
    // stay visible.
    const bool individual = settings().Vrosp == u"інд.";
    for (QAction* a : {acPrintKoshtI2, acPrintPlanI2_11, acPrintPlanI2_12})
        a->setVisible(individual);
}

QString TfrmR_Kosht::footerFormatOf(Currency sum) { return est::sumFooterFormat(sum); }

// Takes the kind from the first character of the chosen text, so "2 - надання кредитів" gives 2.
// An empty choice or another character gives 0, which the name functions below answer with an
// empty string.
int TfrmR_Kosht::kind() const {
    const QString t = cxNrgl->currentText();
    if (t.isEmpty())
        return 0;
    const QChar k = t.at(0);
    return k == u'1' ? 1 : k == u'2' ? 2 : k == u'3' ? 3 : 0;
}

QString TfrmR_Kosht::kindText() const { return cxNrgl->currentText(); }

// Kind 3 gives "Zpdb_", the digits of the date's year and ".dbf". A kind outside 1 to 3 gives an
// empty name, which the caller has to check before using it as a file.
QString TfrmR_Kosht::yearTableName(int kind, const QDate& date) {
    if (kind < 1 || kind > 3)
        return {};
    return QString::fromLatin1(kEstimatePrefix[kind - 1]) + yearDigits(date) + QStringLiteral(".dbf");
}

// Works like yearTableName() with the schedule prefixes. The register never creates this file:
// acExecExecute() loads it if it is there.
QString TfrmR_Kosht::scheduleName(int kind, const QDate& date) {
    if (kind < 1 || kind > 3)
        return {};
    return QString::fromLatin1(kSchedulePrefix[kind - 1]) + yearDigits(date) + QStringLiteral(".dbf");
}

void TfrmR_Kosht::selKekv(const QString& subsetSql) { est::selectKekvSubset(subsetSql); }

// Puts both sets back to the bare layout of the year table, so the grids and the dialogs still
// find their columns while nothing is loaded.
void TfrmR_Kosht::closeSets() {
    dm->dxMemRvdb_gg.setFields(closedFields(false));
    dm->dxMemZvdb_gg.setFields(closedFields(true));
}

void TfrmR_Kosht::cxNrglChange() {
    // Lowered first and raised only after the copies below, so an exception from a copy leaves it
    // false. ShowR_Kosht() reads it to decide whether the window may open.
    m_yearTablesMade = false;
    const int k = kind();
    const QString folder = dm->dataDir();
    const QDate now = today();
    // Copies a template only when the target is missing, so a year table that already holds data
    // is not overwritten by choosing its kind again.
    const auto makeFrom = [&](const QString& templ, const QString& target) {
        if (!files::exists(folder + u'/' + target))
            schema::copyTemplateFor(folder + u'/' + templ, folder + u'/' + target);
    };
    if (k == 1) {
        cxGrid1->setTabText(0, QStringLiteral("Розпис асигнувань(перегляд)"));
        cxGrid1->setTabText(1, QStringLiteral("Річний кошторис та помісячний план асигнувань"));
        makeFrom(QStringLiteral("Zzdb.Dbf"), yearTableName(1, now));
        // Individual schedules need a second table of their own, and only for kind 1.
        if (settings().Vrosp == u"інд.")
            makeFrom(QStringLiteral("Zzdbf.Dbf"), QStringLiteral("Zvdbf_") + yearDigits(now) + QStringLiteral(".dbf"));
    } else if (k == 2) {
        cxGrid1->setTabText(0, QStringLiteral("Розпис надання кредитів(перегляд)"));
        cxGrid1->setTabText(1, QStringLiteral("Річний кошторис та помісячний план надання кредитів"));
        makeFrom(QStringLiteral("Zzdb.Dbf"), yearTableName(2, now));
    } else if (k == 3) {
        cxGrid1->setTabText(0, QStringLiteral("Розпис повернення кредитів(перегляд)"));
        cxGrid1->setTabText(1, QStringLiteral("Річний кошторис та помісячний план повернення кредитів"));
        makeFrom(QStringLiteral("Zzdb.Dbf"), yearTableName(3, now));
    }
    m_yearTablesMade = true;
    // The economic codes of the credit kinds do not depend on the dialog, so they are selected
    // here. For kind 1 they differ between the annual estimate and the monthly plan, so the insert
    // and update actions select them just before opening the dialog.
    if (k == 2)
        selKekv(dmsql::qrSelKekvCr);
    else if (k == 3)
        selKekv(dmsql::qrSelKekvCrP);
    // Rows of the former kind must not stay in the set: a save or delete takes its table from the
    // kind now chosen and would aim them at the wrong one.
    closeSets();
}

// Loads both sets for the chosen kind, the schedule first if its file exists, then the estimate.
// Any exception on the way ends in the one handler at the bottom, which reports a bad file.
void TfrmR_Kosht::acExecExecute() {
    if (cxNrgl->currentText().isEmpty()) {
        ia::ui().message(kNoKind);
        return;
    }
    // Remembers whether the progress window is open, so the second load adds a line instead of
    // opening another and the handler hides it only when it was shown.
    bool windowShown = false;
    try {
        // Both sets are emptied before loading, so a missing schedule file leaves tab 1 empty
        // instead of showing the rows of an earlier load.
        closeSets();
        // At this level the schedule shows the shorter column list. The flag makes that happen
        // once, so later loads do not set the grid's columns again.
        if (settings().cxRiv == u"1" && !m_tab1Trimmed) {
            cxGrid1DBBandedTableView1->setColumns(scheduleColumns(false));
            m_tab1Trimmed = true;
        }
        const int k = kind();
        // The date is taken once, so the schedule and the estimate come from the same year even if
        // the load runs past midnight at the turn of the year.
        const QDate now = today();
        const QString schedule = scheduleName(k, now);
        // The schedule is optional: without its file the load goes straight on to the estimate.
        if (!schedule.isEmpty() && files::exists(dm->dataDir() + u'/' + schedule)) {
            ia::ui().showMessageWindow(QStringLiteral("Завантажується річний розпис та поміс. план ..."));
            windowShown = true;
            loadWithNumbers(dm->dxMemRvdb_gg, schedule, false);
            dm->dxMemRvdb_gg.first();
        }
        const QString line = QStringLiteral("Завантажується річний кошторис та поміс. план ...");
        if (windowShown)
            ia::ui().addMessageLine(line);
        else
            ia::ui().showMessageWindow(line);
        windowShown = true;
        const QString table = yearTableName(k, now);
        // An unknown kind has no table; throwing sends it through the same handler as a failed
        // load.
        if (table.isEmpty())
            throw std::runtime_error("no year table for this kind of schedule");
        loadWithNumbers(dm->dxMemZvdb_gg, table, true);
        dm->dxMemZvdb_gg.first();
        ia::ui().hideMessageWindow();
    } catch (...) {
        // The progress window is taken down before the failure is reported.
        if (windowShown)
            ia::ui().hideMessageWindow();
        failedLoad(kBadFile);
    }
}

// Adds a row to the annual estimate. Only kind 1 needs its codes selected here, since
// cxNrglChange() has already done it for the credit kinds.
void TfrmR_Kosht::acInsertItemExecute() {
    if (kind() == 1)
        selKekv(dmsql::qrSelKekvA);
    settings().FormMode = 1;
    EditKosht(1);
}

// Adds a monthly plan row; for kind 1 it selects the plan's economic codes, which differ from
// those of the annual estimate.
void TfrmR_Kosht::acInsertItem1Execute() {
    settings().FormMode = 1;
    if (kind() == 1)
        selKekv(dmsql::qrSelKekvSh);
    EditPlan(1);
}

// Opens the dialog that fits the current row's kind: 10, 20 and 21 are annual rows, 11, 12 and 22
// to 25 monthly ones. For kind 1 rows the matching economic codes are selected first.
void TfrmR_Kosht::acUpdateItemExecute() {
    settings().FormMode = 0;
    MemTable& ws = dm->dxMemZvdb_gg;
    // Gives 0 when there is no current row or no SK column. Neither list below contains 0, so
    // nothing opens then.
    const auto sk = [&ws] { return ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("SK")) < 0 ? 0 : ws.integer(QStringLiteral("SK")); };
    qint64 s = sk();
    if (s == 10 || s == 20 || s == 21) {
        if (s == 10)
            selKekv(dmsql::qrSelKekvA);
        EditKosht(0);
    }
    // Read again because the annual dialog may have changed the set: if the current row is now a
    // monthly one, the plan dialog opens as well.
    s = sk();
    if (s == 11 || s == 12 || s == 22 || s == 23 || s == 24 || s == 25) {
        if (s == 11 || s == 12)
            selKekv(dmsql::qrSelKekvSh);
        EditPlan(0);
    }
}

// Stores the current row, as a new record in mode 1 or over the old one in mode 0. The Old values
// are the row's key before the edit: the dialog may have changed the codes, while the record in
// the table still carries the former ones. Read is handed on as the image of the row as it was
// read.
void TfrmR_Kosht::acSaveDExecute(QObject* /*Sender*/, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk,
                                 const RowImage& Read) {
    // The mode comes from the settings, where the insert and update actions put it; with another
    // value nothing is written.
    const int mode = settings().FormMode;
    if (mode != 0 && mode != 1)
        return;
    // The parameter names must match those in kKeyGuard, which compares blank codes as 0.
    est::storeCurrentRow(rowsOf(yearTableName(kind(), today())), mode,
                         {{QStringLiteral("paKpol"), OldKpol},
                          {QStringLiteral("paKpk"), OldKpk},
                          {QStringLiteral("paKfk"), OldKfk},
                          {QStringLiteral("paKekv"), OldKekv},
                          {QStringLiteral("paSk"), OldSk}},
                         Read);
}

void TfrmR_Kosht::acDeleteExecute() {
    MemTable& ws = dm->dxMemZvdb_gg;
    // Without a current row, or before the set has its columns, there is nothing to delete.
    if (ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("KVK")) < 0)
        return;
    // A row without a KVK is passed over silently, before the question is asked.
    if (ws.integer(QStringLiteral("KVK")) == 0)
        return;
    if (!ia::ui().warningYesNo(kDeleteQuestion))
        return;
    // The record number goes together with the codes of the row shown, because the number alone
    // could by now belong to a different record.
    const QVariant rec = ws.value(est::kRecNoColumn);
    // This setting decides which classification identifies the row: KFK when it matches, KPK
    // otherwise. The other goes in as 0, and the guard then accepts only a record where that code
    // is 0 or blank. With KPK 1234 and KFK blank, the ordinary case sends 1234 and 0 and finds the
    // record.
    const bool tkvmb = settings().VidB == u"ТКВМБ";
    const QVariantMap key{{QStringLiteral("paRec"), rec},
                          {QStringLiteral("paKpol"), intOf(ws.value(QStringLiteral("KPOL")))},
                          {QStringLiteral("paKekv"), intOf(ws.value(QStringLiteral("KEKV")))},
                          {QStringLiteral("paSk"), intOf(ws.value(QStringLiteral("SK")))},
                          {QStringLiteral("paKpk"), tkvmb ? 0 : intOf(ws.value(QStringLiteral("KPK")))},
                          {QStringLiteral("paKfk"), tkvmb ? intOf(ws.value(QStringLiteral("KFK"))) : 0}};
    est::deleteCurrentRow(rowsOf(yearTableName(kind(), today())), key);
}

// The sets belong to dm and outlive the window, so they are emptied before it closes.
void TfrmR_Kosht::acExitExecute() {
    closeSets();
    reject();
}

// Choosing a kind or opening a dialog narrows the economic code list shared through
// est::selectKekvSubset; closing the register puts qrSelKEKV back.
void TfrmR_Kosht::FormClose() { selKekv(dmsql::qrSelKEKV); }
