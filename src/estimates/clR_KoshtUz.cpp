/*
 * Runs the refined estimate window: building the year's table, loading it into a shared working
 * set for a grid, exporting the loaded rows to Excel and opening print forms. The digit that
 * starts the chosen kind's text leads every operation to its table name. Building writes to disk
 * and does not fill the grid, so new figures appear only after a separate load. Printing works
 * from the disk table and needs no load, while the export takes whatever the working set holds.
 * The window registers itself as the print forms' context on construction and withdraws on
 * destruction.
 */
#include "estimates/clR_KoshtUz.h"

#include "app/Maintenance.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
#include "estimates/KoshtUzBuild.h"
#include "estimates/RegisterParts.h"
#include "estimates/YearTableRows.h"
#include "estimates/clR_KoshtUzHlp.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "platform/sql/CutShort.h"
#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

const QString TfrmR_KoshtUz::kCaption = QStringLiteral("Уточнений кошторис (з урахуванням змін)");
const QString TfrmR_KoshtUz::kGridHint = QStringLiteral("Перегляд уточненого кошторису асигнувань (з урахуванням змін)");
const QString TfrmR_KoshtUz::kNoKind = QStringLiteral("Потрібно задати параметри відбору!");
const QString TfrmR_KoshtUz::kBaseMissing = QStringLiteral("Файл річного кошторису та помісячного плану %1 відсутній!");
const QString TfrmR_KoshtUz::kRefinedMissing =
    QStringLiteral("Файл уточненого річного кошторису та помісячного плану %1 відсутній!");
const QString TfrmR_KoshtUz::kNegatives = QStringLiteral("Увага! Уточнений кошторис містить рядки з від\"ємними сумами!");
const QString TfrmR_KoshtUz::kFormed = QStringLiteral("Уточнений кошторис %1 зформовано!");
const QString TfrmR_KoshtUz::kNoData = QStringLiteral("Дані відсутні !");
const QString TfrmR_KoshtUz::kBadFile = QStringLiteral("Неможливо загрузити файл \rпомилкова структура");
const QString TfrmR_KoshtUz::kPrintFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString TfrmR_KoshtUz::kManyUnits =
    QStringLiteral("Уточнений кошторис містить дані по %1 розпорядниках коштів. Звіт формуватися не буде!");

namespace {

// The first character of each entry is its key: kind() reads only that digit, so the wording may
// change but the leading 1, 2 and 3 may not.
const QStringList kKinds = {QStringLiteral("1 - асигнування"), QStringLiteral("2 - надання кредитів"),
                            QStringLiteral("3 - повернення кредитів ")};
// Only these amount columns get a footer sum. The names are matched exactly against
// est::uz::refinedAmounts() in build(), so a name missing from that list has no effect.
const QStringList kFooted = {QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                             QStringLiteral("SUTVD"), QStringLiteral("SUTVI"),  QStringLiteral("SUTVR")};

// The working set's columns when nothing is loaded: the running number and the refined table's.
QVector<MemField> closedFields() { return est::closedFieldsOf(est::uz::kRefinedTemplate, false); }

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    return est::readOnlyColumn(field, caption, width, kind);
}

}  // namespace

// --- the command ------------------------------------------------------------------------------

void ShowR_KoshtUz() {
    // The window lives on the stack, so by the time the command returns its destructor has already
    // withdrawn it as the print forms' context.
    TfrmR_KoshtUz frmR_KoshtUz;
    est::runRegister(frmR_KoshtUz, [&] { frmR_KoshtUz.FormClose(); });
}

// --- the window -------------------------------------------------------------------------------

TfrmR_KoshtUz::TfrmR_KoshtUz(QWidget* parent) : QDialog(parent) {
    build();
    est::setKoshtUzRegister(this);
    // Connected only after build(): filling the empty combo box there already changes its index,
    // and the handler would then touch cxGrid1 before it is created. build() therefore calls
    // cxNrglChange() itself.
    connect(cxNrglBox, &QComboBox::currentIndexChanged, this, [this] { cxNrglChange(); });
}

TfrmR_KoshtUz::~TfrmR_KoshtUz() {
    // Withdraws only its own registration. If another window has registered since, that one stays
    // the context.
    if (est::koshtUzRegister() == this)
        est::setKoshtUzRegister(nullptr);
}

// Creates the widgets in dependency order: the actions before the menu and toolbar that hold them,
// the working set's columns before the grid bound to it, and the tab before the first caption
// change.
void TfrmR_KoshtUz::build() {
    setObjectName(QStringLiteral("frmR_KoshtUz"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    lbKind = new QLabel(QStringLiteral("Вид розпису"));
    cxNrglBox = new QComboBox;
    cxNrglBox->setObjectName(QStringLiteral("cxNrgl"));
    // Only the three kinds: any other text would name tables that do not exist.
    cxNrglBox->setEditable(false);
    cxNrglBox->addItems(kKinds);
    QFont bold = cxNrglBox->font();
    bold.setBold(true);
    cxNrglBox->setFont(bold);
    lbChoose = new QLabel(QStringLiteral("Увага! Виберіть вид розпису !"));

    const auto action = [this](const char* name, const QString& text, const QString& hint) {
        return est::registerAction(this, name, text, hint);
    };
    acExec = action("acExec", QStringLiteral("Завантажити"), QStringLiteral("Завантажити дані уточненого кошторису"));
    acSumAll = action("acSumAll", QStringLiteral("Формування уточненого кошторису"),
                      QStringLiteral("Формування уточненого кошторису (з урахуванням змін)"));
    acPrintKoshtZmF = action("acPrintKoshtZmF", QStringLiteral("Річний кошторис"), QStringLiteral("Річний кошторис"));
    acPrintPlanZmZf = action("acPrintPlanZmZf", QStringLiteral("Помісячний план ЗФ"), QStringLiteral("Помісячний план ЗФ"));
    acPrintPlanZmSf = action("acPrintPlanZmSf", QStringLiteral("Помісячний план СФ"), QStringLiteral("Помісячний план СФ"));
    Excel_Export_1 = action("Excel_Export_1", QStringLiteral("Excel"), QStringLiteral("Записати документи в таблицю Excel"));
    acHelp = action("acHelp", QStringLiteral("Допомога"), QStringLiteral("Допомога"));
    acExit = action("acExit", QStringLiteral("Вихід"), QStringLiteral("Вихід"));
    // The action otherwise sits only in the print menu. Adding it to the window as well lets
    // Ctrl+P work while that menu is closed.
    acPrintKoshtZmF->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    acPrintKoshtZmF->setShortcutContext(Qt::WindowShortcut);
    addAction(acPrintKoshtZmF);

    // Ties an action to a member function run inside ia::guarded, so the operations may simply
    // throw. A call made directly, as a test does, gets the exception itself.
    const auto route = [this](QAction* a, void (TfrmR_KoshtUz::*run)()) {
        connect(a, &QAction::triggered, this, [this, run] { ia::guarded([this, run] { (this->*run)(); }); });
    };
    route(acExec, &TfrmR_KoshtUz::acExecExecute);
    route(acSumAll, &TfrmR_KoshtUz::acSumAllExecute);
    route(acPrintKoshtZmF, &TfrmR_KoshtUz::acPrintKoshtZmFExecute);
    route(acPrintPlanZmZf, &TfrmR_KoshtUz::acPrintPlanZmZfExecute);
    route(acPrintPlanZmSf, &TfrmR_KoshtUz::acPrintPlanZmSfExecute);
    route(Excel_Export_1, &TfrmR_KoshtUz::Excel_Export_1Execute);
    route(acExit, &TfrmR_KoshtUz::acExitExecute);
    connect(acHelp, &QAction::triggered, this, [] { ia::guarded([] { ShowR_KoshtUzHlp(); }); });

    pmPrint = new QMenu(this);
    pmPrint->addAction(acPrintKoshtZmF);
    pmPrint->addAction(acPrintPlanZmZf);
    pmPrint->addAction(acPrintPlanZmSf);
    tbPrint = est::menuButton("tbPrint", QStringLiteral("Друк уточненого кошторису та помісячного плану"),
                              QStringLiteral("Друк уточненого річного кошторису та помісячного плану"), pmPrint);

    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(acExec);
    ToolBar1->addAction(acSumAll);
    // The object name goes to the QAction that addWidget returns, the toolbar's entry for the
    // button. The button has its own name, tbPrint.
    ToolBar1->addWidget(tbPrint)->setObjectName(QStringLiteral("tbPrintEntry"));
    ToolBar1->addAction(Excel_Export_1);
    ToolBar1->addAction(acHelp);
    ToolBar1->addAction(acExit);

    // Gives the working set its columns before the grid is bound to it below, so the grid starts
    // on an empty set that already has the refined table's fields.
    closeSet();

    // The cells follow the sums setting, kopecks under "коп." as the footers show them; the footers
    // keep their kopecks there even where a sum has none.
    const bool kopecks = settings().SumK == u"коп.";
    QVector<GridColumn> cols;
    const auto code = [](const QString& field, const QString& caption, int width = 60) {
        return column(field, caption, width, GridColumn::Integer);
    };
    GridColumn budget = column(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"), 80, GridColumn::Text);
    budget.filterable = false;
    cols << code(est::kRecIdColumn, QStringLiteral("№ з/п"), 50) << budget
         << code(QStringLiteral("SRK"), QStringLiteral("Рів.розп."), 50) << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45)
         << code(QStringLiteral("KPOL"), QStringLiteral("Код одерж. ")) << code(QStringLiteral("UZL"), QStringLiteral("ГУЗЛВ"), 50)
         << code(QStringLiteral("VZL"), QStringLiteral("УЗЛ"), 50) << code(QStringLiteral("KPK"), QStringLiteral("КПК"), 70)
         << code(QStringLiteral("KFK"), QStringLiteral("КФК")) << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50)
         << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50);
    // The amount columns come from the builder's own list, so an amount added there shows up here
    // without a change. The field name doubles as the caption.
    for (const QString& a : est::uz::refinedAmounts()) {
        GridColumn c = column(a, a, 90, GridColumn::Money);
        if (kFooted.contains(a)) {
            c.footerSum = true;
            c.footerFormat = kopecks ? DataGrid::kopecksFormat() : DataGrid::wholeFormat();
        }
        cols << c;
    }
    cols << column(QStringLiteral("DAGL"), QStringLiteral("Дата ост.змін"), 80, GridColumn::Date);

    cxGrid1DBTableView1 = new DataGrid;
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setMode(DataGrid::Mode::Pick);
    cxGrid1DBTableView1->setTable(&dm->dxMemZvdb_gg);
    cxGrid1DBTableView1->setColumns(cols);
    est::followSums(*cxGrid1DBTableView1);
    cxGrid1DBTableView1->setStatusTip(kGridHint);

    cxGrid1 = new QTabWidget;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Kind 0 gives the general caption as a placeholder; cxNrglChange() below replaces it with the
    // caption of kind 1.
    cxGrid1->addTab(cxGrid1DBTableView1, levelCaption(0));
    cxGrid1->setStatusTip(kGridHint);
    cxGrid1->setToolTip(kGridHint);

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));

    auto* top = new QHBoxLayout;
    top->addWidget(lbKind);
    top->addWidget(cxNrglBox);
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

    // Opening counts as choosing the first kind.
    cxNrglBox->setCurrentIndex(0);
    // Called directly because the change signal is not connected yet, and the index is already 0
    // after addItems, so setCurrentIndex(0) would not emit it anyway.
    cxNrglChange();
    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

QString TfrmR_KoshtUz::levelCaption(int kind) {
    switch (kind) {
    case 1: return QStringLiteral("Уточнений кошторис асигнувань (з урахуванням змін)");
    case 2: return QStringLiteral("Уточнений кошторис надання кредитів (з урахуванням змін)");
    case 3: return QStringLiteral("Уточнений кошторис повернення кредитів (з урахуванням змін)");
    default: return kCaption;
    }
}

QString TfrmR_KoshtUz::cxNrgl() const { return cxNrglBox->currentText(); }

// Takes the kind from the first character of the shown text: "2 - надання кредитів" gives '2' and
// so 2. Empty text is tested first, since at(0) needs at least one character; it yields a null
// character and falls through to 0, as does any other character.
int TfrmR_KoshtUz::kind() const {
    const QString t = cxNrglBox->currentText();
    const QChar k = t.isEmpty() ? QChar() : t.at(0);
    return k == u'1' ? 1 : k == u'2' ? 2 : k == u'3' ? 3 : 0;
}

// Neither reloads nor clears the working set: rows loaded for the previous kind stay in the grid
// until the next load.
void TfrmR_KoshtUz::cxNrglChange() { cxGrid1->setTabText(0, levelCaption(kind())); }

// Puts the set back to the columns of the closed state. Used at the start, before each load, after
// a load that found no rows, and on closing.
void TfrmR_KoshtUz::closeSet() { dm->dxMemZvdb_gg.setFields(closedFields()); }

void TfrmR_KoshtUz::acExecExecute() {
    if (cxNrglBox->currentText().isEmpty()) {
        ia::ui().message(kNoKind);
        return;
    }
    const QString table = est::uz::refinedTable(kind(), today());
    // The empty name is tested first, because without it the path would be the data folder with a
    // trailing slash and the existence check would be made on the folder instead of a table.
    if (table.isEmpty() || !files::exists(dm->dataDir() + u'/' + table)) {
        ErrorMessage(kRefinedMissing.arg(table));
        return;
    }
    MemTable& ws = dm->dxMemZvdb_gg;
    closeSet();
    try {
        // The query adds the running number as a constant 0 in front of the table's own columns.
        // This only makes room for it; the real numbers are written after the load.
        Tdm::load(ws, dm->data(),
                  QStringLiteral("SELECT 0 AS %1, * FROM %2").arg(est::kRecIdColumn, sql::Connection::tableName(table)));
    } catch (...) {
        failedLoad(kBadFile);
    }
    // An empty table counts as nothing loaded: the set returns to its closed columns before the
    // message is shown.
    if (ws.rowCount() == 0) {
        closeSet();
        ia::ui().message(kNoData);
        return;
    }
    {
        // The guard covers the whole numbering loop, and the inner block ends it before ws.first()
        // moves to the top row.
        MemTable::FreezeGuard frozen(ws);
        const int col = ws.field(est::kRecIdColumn);
        // Numbers the rows from 1 in the order they were read, so three rows get 1, 2 and 3. The
        // numbers exist only in the working set, not in the table on disk.
        for (int r = 0, n = ws.rowCount(); r < n; ++r)
            ws.setValue(r, col, r + 1);
    }
    ws.first();
}

void TfrmR_KoshtUz::acSumAllExecute() {
    const int k = kind();
    // The date is read once, so the base table checked here and the one the builder works from
    // belong to the same year even if the date changes in between.
    const QDate now = today();
    const QString base = est::uz::baseTable(k, now);
    if (base.isEmpty() || !files::exists(dm->dataDir() + u'/' + base)) {
        ErrorMessage(kBaseMissing.arg(base));
        return;
    }
    // A failure escapes to the action's guard: shown with its own text, and no completion message.
    // Tables read cut short make a table of their whole records, and the message says so.
    sql::CutShortWatch cut;
    // The watch is declared before the build so that it is in place while the tables are read;
    // told() then adds what it noticed to the completion text.
    const est::uz::BuildResult built = est::uz::buildRefined(dm->data(), k, now);
    // Negative sums are only a warning. The table has been built by then, and the completion
    // message still follows.
    if (built.negatives)
        ia::ui().message(kNegatives);
    ia::ui().message(cut.told(kFormed.arg(QDir::toNativeSeparators(built.refinedPath))));
}

// Chooses the form by the Vrosp setting. The consolidated form opens at once; the individual one
// needs exactly one spending unit in the refined table, so with 3 units the user gets a message
// naming 3 and no form. With 0 units, or any other setting, nothing opens.
void TfrmR_KoshtUz::print(const std::function<void()>& consolidated, const std::function<void()>& individual) {
    const QString vrosp = settings().Vrosp;
    if (vrosp == u"звед.") {
        consolidated();
    } else if (vrosp == u"інд.") {
        int units = 0;
        try {
            // Counts in the table on disk for the kind chosen now, not in the loaded rows. The
            // table may be absent or unreadable, so a standard exception ends in the print message
            // and no form opens.
            units = est::uz::refinedSpendingUnits(dm->data(), kind(), today());
        } catch (const std::exception&) {
            ia::ui().message(kPrintFailed);
            return;
        }
        if (units == 1)
            individual();
        else if (units > 1)
            ErrorMessage(kManyUnits.arg(units));
    }
}

void TfrmR_KoshtUz::acPrintKoshtZmFExecute() {
    // The special-fund breakdown comes second: it reads the copy of the directorate book that the
    // estimate has just put into the data folder.
    print([this] { openers.koshtUz(); openers.koshtzsfUz(); },
          [this] { openers.ikoshtUz(); openers.ikoshtzsfUz(); });
}

void TfrmR_KoshtUz::acPrintPlanZmZfExecute() {
    // Set before print() because the callbacks read FormMode when they run. 1 stands for the
    // general fund, and the value remains in the settings afterwards.
    settings().FormMode = 1;
    print([this] { openers.planUz(settings().FormMode); }, [this] { openers.iplanUz(settings().FormMode); });
}

void TfrmR_KoshtUz::acPrintPlanZmSfExecute() {
    // The same path as the general fund plan, with 2 for the special fund.
    settings().FormMode = 2;
    print([this] { openers.planUz(settings().FormMode); }, [this] { openers.iplanUz(settings().FormMode); });
}

void TfrmR_KoshtUz::Excel_Export_1Execute() {
    auto notifier = std::make_shared<TWarnManagerNotif>(this);
    notifier->Caption = QStringLiteral("Звіт на одному листі");
    std::unique_ptr<TExcelReport> report = TExcelReport::CreateWithNotifier(notifier);
    // Finish writes and opens the workbook whatever happened before it; what escapes the steps
    // before goes on to the action's guard and its error box.
    const auto finish = [&] {
        // Clears the flags set for Execute() before finishing, on the normal path and after a
        // failure alike.
        report->KeepFlags = 0;
        report->Finish(false);
    };
    try {
        report->SetTemplate(programFolder() + QStringLiteral("/Uzvdb.xltx"));
        report->SetConnection(&dm->data());
        report->SetParam(QStringLiteral("Date"), {DateInWords(today())});
        report->KeepFlags = 266;
        report->SetSheetIndex(1);
        // The report takes the working set, so it shows the rows last loaded, even if another kind
        // has been chosen since. With nothing loaded the set has its columns but no rows.
        report->SetDataSet(&dm->dxMemZvdb_gg);
        report->Execute();
    } catch (...) {
        // Finishes first and then rethrows the original exception. If finish() itself throws here,
        // its exception is the one that travels on.
        finish();
        throw;
    }
    finish();
}

void TfrmR_KoshtUz::acExitExecute() {
    closeSet();
    reject();
}

// Covers closing by ways other than the exit command. After acExitExecute() it only sets the same
// closed columns again.
void TfrmR_KoshtUz::FormClose() { closeSet(); }
