/*
 * Runs the register window for the plan of use: it loads the current year's rows of one KEKVB into
 * the shared working set dm->dxMemPvdb_gg, shows them in a grid and starts the entry windows, the
 * check, the export and the prints. The insert and change commands set FormMode and narrow the
 * KEKV list before they open an entry window; acSaveDExecute reads that mode when it stores the
 * current row. Storing and deleting both go through the description that rows() builds, whose
 * reload reads the last loaded KEKVB again. The KEKV list is shared too, so FormClose sets it
 * back.
 */
#include "plans/clR_PlanV.h"

#include "plans/PlanReports.h"
#include "plans/PlanChecks.h"
#include "plans/clVPlanR.h"
#include "plans/clVPlanm.h"

#include "app/Maintenance.h"
#include "estimates/RegisterParts.h"
#include "estimates/YearTableRows.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "dbffile/DBF.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "platform/widgets/WindowKeys.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clKEKVn.h"
#include "schema/Schema.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using plans::kRecIdColumn;
using plans::kRecNoColumn;

const QString TfrmR_PlanV::kCaption = QStringLiteral("План використання бюджетних коштів");
const QString TfrmR_PlanV::kNoKekvb = QStringLiteral(
    "Потрібно задати код економічної класифікації видатків бюджету, за яким передбачені бюджетні асигнування!");
const QString TfrmR_PlanV::kKekvbMissing = QStringLiteral("Відсутній КЕКВ!");
const QString TfrmR_PlanV::kKekvbUnknown = QStringLiteral("Введений КЕКВ відсутній в довіднику!");
const QString TfrmR_PlanV::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString TfrmR_PlanV::kDeleteQuestion =
    QStringLiteral("Ви бажаєте вилучити запис\r\n з бази плану використання бюджетних коштів ?");
const QString TfrmR_PlanV::kInserted = QStringLiteral("Запис внесено в базу плану використання бюджетних коштів !");

namespace {

const QString kTemplate = QStringLiteral("ZzPvdb.Dbf");
// A write whose record no longer holds the row shown: another copy changed, removed or renumbered
// it since the load. The register then shows the table as it is.
const QString kNotFound = QStringLiteral(
    "Запис не знайдено в базі плану використання бюджетних коштів: його змінено або вилучено після "
    "завантаження. Нічого не записано; показано те, що є в базі зараз.");

// A blank code reads back as NULL; the key treats it as 0, as the entry windows do.
const QString kKeyGuard = QStringLiteral(
    "IFNULL(KPOL, 0) = :paKpol AND IFNULL(KPK, 0) = :paKpk AND IFNULL(KFK, 0) = :paKfk AND "
    "IFNULL(KEKVB, 0) = :paKekvb AND IFNULL(KEKV, 0) = :paKekv AND IFNULL(SK, 0) = :paSk");

// Worked out from today's date at each call, so reads and writes go to the current year's table;
// tableName gives the name in the form used in SQL.
QString yearTable() { return sql::Connection::tableName(TfrmR_PlanV::yearTableName(today())); }

// The working set's columns before the first load and after a close: the table's layout, so an
// entry window can post into a set not yet loaded.
QVector<MemField> closedFields() { return est::closedFieldsOf(kTemplate, true); }

// NULL becomes 0 just as IFNULL makes it in kKeyGuard; the two have to agree, or a row with a
// blank code would not be matched.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    return est::readOnlyColumn(field, caption, width, kind);
}
GridColumn code(const QString& field, const QString& caption, int width = 60) {
    return column(field, caption, width, GridColumn::Integer);
}
GridColumn amount(const QString& field, bool sum = false) {
    GridColumn c = column(field, field, 90, GridColumn::Money);
    c.footerSum = sum;
    return c;
}

}  // namespace

// --- the command ------------------------------------------------------------------------------

void ShowR_PlanV() {
    TfrmR_PlanV frmR_PlanV;
    // A table that cannot be made is TDBF's failure, shown by the main window; the register then
    // does not open.
    TfrmR_PlanV::makeYearTable();
    est::runRegister(frmR_PlanV, [&] { frmR_PlanV.FormClose(); }, [&] { frmR_PlanV.FormShow(); });
}

// Gives Pvdb_26.dbf for a day in 2026.
QString TfrmR_PlanV::yearTableName(const QDate& date) {
    return QStringLiteral("Pvdb_") + yearDigits(date) + QStringLiteral(".dbf");
}

// The column names in the order of the schema's template, collected at the first call and kept for
// the run; the schema has to describe the template.
const QStringList& TfrmR_PlanV::columns() {
    static const QStringList out = [] {
        QStringList c;
        for (const dbf::Field& f : schema::findTable(kTemplate)->fields)
            c << f.name;
        return c;
    }();
    return out;
}

// Creates the year table only when its file is absent; a table that exists is left as it is, so a
// change to the fields below reaches new files only. The order is 14 head fields and then Sutv1 to
// Sutv12.
void TfrmR_PlanV::makeYearTable() {
    const QString path = dm->dataDir() + u'/' + yearTableName(today());
    if (files::exists(path))
        return;
    // The names as the table has always been described; TDBF stores them upper-cased.
    static const char* const names[] = {"Budget", "Srk", "Kvk", "Kpol", "Uzl", "Vzl", "Kpk", "Kfk", "Kekvb", "Kekv",
                                        "Sk",     "Sutvg", "Sutvsg", "Sutvr"};
    // Matched to the names by position. A width counts the point and the decimals, so 15 with 2
    // decimals holds 12 digits before the point and the months' 13 holds 10.
    static const quint8 sizes[] = {10, 1, 3, 5, 2, 2, 7, 6, 4, 4, 2, 15, 15, 15};
    TDBF DBF1;
    DBF1.setExclusive(false);
    DBF1.setTableName(path);
    // Field 0 is the one text field; from 11 on (Sutvg, Sutvsg, Sutvr) the fields are sums with 2
    // decimals, and those between are whole numbers. A field put in earlier shifts both tests.
    for (int i = 0; i < 14; ++i)
        DBF1.AddFieldDefs(QString::fromLatin1(names[i]), i == 0 ? TDBF::ftCharacter : TDBF::ftNumeric, sizes[i],
                          i >= 11 ? 2 : 0);
    for (int m = 1; m <= 12; ++m)
        DBF1.AddFieldDefs(QStringLiteral("Sutv%1").arg(m), TDBF::ftNumeric, 13, 2);
    DBF1.CreateTable();
    DBF1.SetCodePage(TDBF::cpWindows);
    if (DBF1.IsOpen())
        DBF1.Close();
}

// --- the window -------------------------------------------------------------------------------

TfrmR_PlanV::TfrmR_PlanV(QWidget* parent) : QDialog(parent) {
    build();
    plans::setPlanRegister(this);
}

TfrmR_PlanV::~TfrmR_PlanV() {
    // Cleared only when it still points here, so that a register set later keeps its entry when
    // this one goes.
    if (plans::planRegister() == this)
        plans::setPlanRegister(nullptr);
}

void TfrmR_PlanV::build() {
    setObjectName(QStringLiteral("frmR_PlanV"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    lbKekvb = new QLabel(QStringLiteral("Код економ. класиф. видатків"));
    QFont bold = lbKekvb->font();
    bold.setBold(true);
    lbKekvb->setFont(bold);
    lbKekvb->setStatusTip(QStringLiteral(
        "Код економічної класифікації видатків бюджету, за яким передбачені бюджетні асигнування відповідним "
        "розпорядником"));
    cxKekvbEdit = new ButtonEdit;
    cxKekvbEdit->setObjectName(QStringLiteral("cxKekvb"));
    cxKekvbEdit->setDigitsMask(4);
    cxKekvbEdit->setStatusTip(QStringLiteral(
        "Виберіть код економічної класифікації видатків бюджету, за яким передбачені бюджетні асигнування"));
    cxKekvbEdit->setToolTip(cxKekvbEdit->statusTip());
    cxKekvbEdit->setMaximumWidth(qMax(90, cxKekvbEdit->minimumWidth()));
    lbNameKekvb = new QLabel;
    lbNameKekvb->setObjectName(QStringLiteral("lbNameKekvb"));
    lbNameKekvb->setFrameShape(QFrame::Panel);
    lbNameKekvb->setFrameShadow(QFrame::Sunken);
    lbNameKekvb->setMinimumWidth(200);
    connect(cxKekvbEdit, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([this] { cxKekvbButtonClick(); }); });
    // Runs on each change of the text, also when code sets it, so the name follows the picker as
    // well as typing.
    connect(cxKekvbEdit, &QLineEdit::textChanged, this, [this] { showKekvbName(); });
    // One check serves both the moment the focus leaves the field and cxKekvbExit(). It refuses an
    // empty field and a code that is not in the KEKV list.
    FocusCheck::attach(cxKekvbEdit, [this](FocusCheck& check) {
        const QString code = cxKekvbEdit->text().trimmed();
        cxKekvbEdit->setText(code);
        if (code.isEmpty()) {
            check.refuse(kKekvbMissing);
            return;
        }
        // The insert and change commands leave the list on a subset of their own, so it is set
        // back before the code is looked up; otherwise a valid code could be refused.
        selKekv(dmsql::qrSelKEKVpv);
        if (const QString fault = dm->checkInBook(dm->dxMemR_ZPK, QStringLiteral("Kekv"), code.toLongLong(),
                                                  kKekvbUnknown);
            !fault.isEmpty()) {
            check.refuse(fault);
            return;
        }
        // The text may not have changed, in which case textChanged stays silent although the list
        // has just been set anew.
        showKekvbName();
    });

    const auto action = [this](const char* name, const QString& text, const QString& hint = QString()) {
        return est::registerAction(this, name, text, hint);
    };
    acExec = action("acExec", QStringLiteral("Завантажити"));
    acInsertItem = action("acInsertItem", QStringLiteral("річний план використання"),
                          QStringLiteral("Додати запис до річного плану використання"));
    acInsertItem1 = action("acInsertItem1", QStringLiteral("помісячний план використання"),
                           QStringLiteral("Додати запис до помісячного плану використання"));
    acUpdateItem = action("acUpdateItem", QStringLiteral("Виправити"),
                          QStringLiteral("Перегляд та зміна значень полів річного/помісячного плану використання"));
    acDelete = action("acDelete", QStringLiteral("&Вилучити"), QStringLiteral("Вилучити"));
    acCheckPv = action("acCheckPv", QStringLiteral("Перевірка плану використання"),
                       QStringLiteral("Перевірка на відповідність показників річного та помісячного плану "
                                      "використання бюджетних коштів"));
    acSavePvdb = action("acSavePvdb", QStringLiteral("Записати дані в файл Dbf"),
                        QStringLiteral("Записати дані плану використання бюджетних коштів на змінний магнітний "
                                       "носій в форматі Dbf"));
    acPrintPlanVr = action("acPrintPlanVr", QStringLiteral("Зведений план використання "),
                           QStringLiteral("Друк зведеного плану використання бюджетних коштів"));
    acPrintPlanVm = action("acPrintPlanVm", QStringLiteral("Зведений помісячний план використання"),
                           QStringLiteral("Друк зведеного помісячного плану використання бюджетних коштів"));
    acPrintPlanVRI = action("acPrintPlanVRI", QStringLiteral("План використання "),
                            QStringLiteral("Друк плану використання бюджетних коштів"));
    acPrintPlanVMI = action("acPrintPlanVMI", QStringLiteral("Помісячний план використання "),
                            QStringLiteral("Друк помісячного плану використання бюджетних коштів"));
    acExit = action("acExit", QStringLiteral("Вихід"));

    // The short cuts belong to the window: Ctrl+V opens the monthly window wherever the focus is.
    for (QAction* a : {acInsertItem, acInsertItem1, acUpdateItem, acDelete, acPrintPlanVr})
        a->setShortcutContext(Qt::WindowShortcut);
    acInsertItem->setShortcut(QKeySequence(Qt::Key_Insert));
    acInsertItem1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    acUpdateItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acPrintPlanVr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Ctrl+Ins changes the row from the KEKV field too, where it would be the field's copy.
    WindowKeys::claim(this, {acInsertItem->shortcut(), acUpdateItem->shortcut()});

    // Ties an action to a method of this window; the guard keeps an exception from leaving the
    // slot, which Qt does not support.
    const auto route = [this](QAction* a, void (TfrmR_PlanV::*run)()) {
        connect(a, &QAction::triggered, this, [this, run] { ia::guarded([this, run] { (this->*run)(); }); });
    };
    route(acExec, &TfrmR_PlanV::acExecExecute);
    route(acInsertItem, &TfrmR_PlanV::acInsertItemExecute);
    route(acInsertItem1, &TfrmR_PlanV::acInsertItem1Execute);
    route(acUpdateItem, &TfrmR_PlanV::acUpdateItemExecute);
    route(acDelete, &TfrmR_PlanV::acDeleteExecute);
    route(acCheckPv, &TfrmR_PlanV::acCheckPvExecute);
    route(acSavePvdb, &TfrmR_PlanV::acSavePvdbExecute);
    route(acExit, &TfrmR_PlanV::acExitExecute);
    // The print commands are free functions, which route() cannot take, so they are connected here
    // behind the same guard.
    for (const auto& [a, run] : {std::pair{acPrintPlanVr, &plans::acPrintPlanVrExecute},
                                 std::pair{acPrintPlanVm, &plans::acPrintPlanVmExecute},
                                 std::pair{acPrintPlanVRI, &plans::acPrintPlanVRIExecute},
                                 std::pair{acPrintPlanVMI, &plans::acPrintPlanVMIExecute}})
        connect(a, &QAction::triggered, this, [run] { ia::guarded(run); });

    pmInsert = new QMenu(this);
    pmInsert->addAction(acInsertItem);
    pmInsert->addAction(acInsertItem1);
    tbInsert = est::menuButton("tbInsert", QStringLiteral("Додати запис "),
                               QStringLiteral("Додати запис до  річного/помісячного плану використання"), pmInsert);

    pmPrint = new QMenu(this);
    for (QAction* a : {acPrintPlanVr, acPrintPlanVm, acPrintPlanVRI, acPrintPlanVMI})
        pmPrint->addAction(a);
    tbPrint = est::menuButton(
        "tbPrint", QStringLiteral("Друк плану використання бюджетних коштів"),
        QStringLiteral("Друк зведеного річного та помісячного плану використання бюджетних коштів"), pmPrint);

    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(acExec);
    ToolBar1->addWidget(tbInsert)->setObjectName(QStringLiteral("tbInsertEntry"));
    ToolBar1->addAction(acUpdateItem);
    ToolBar1->addAction(acDelete);
    ToolBar1->addAction(acCheckPv);
    ToolBar1->addAction(acSavePvdb);
    ToolBar1->addWidget(tbPrint)->setObjectName(QStringLiteral("tbPrintEntry"));
    ToolBar1->addAction(acExit);
    // The actions in the menus and on the bar need the window to hold them for their short cuts.
    addActions({acInsertItem, acInsertItem1, acPrintPlanVr});

    // The set belongs to dm and outlives the window, so it is given the closed layout before the
    // grid is tied to it.
    dm->dxMemPvdb_gg.setFields(closedFields());

    QVector<GridColumn> cols;
    // The mark column reads KVK a second time and has a picture for the value 0 only, the same
    // value that makes acDeleteExecute leave a row alone. Sorting and filtering stay with the real
    // KVK column.
    GridColumn state = column(QStringLiteral("KVK"), QStringLiteral("*"), 24, GridColumn::StateImage);
    state.images.insert(0, formButtonImage(2));
    state.sortable = false;
    state.filterable = false;
    cols << state << code(kRecIdColumn, QStringLiteral("№ з/п"), 50)
         << column(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"), 80, GridColumn::Text)
         << code(QStringLiteral("SRK"), QStringLiteral("Рів.розп."), 50) << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45)
         << code(QStringLiteral("KPOL"), QStringLiteral("Код одерж.")) << code(QStringLiteral("UZL"), QStringLiteral("ГУТОРВ"), 50)
         << code(QStringLiteral("VZL"), QStringLiteral("УТОРВ"), 50) << code(QStringLiteral("KPK"), QStringLiteral("КПК"), 70)
         << code(QStringLiteral("KFK"), QStringLiteral("КФК")) << code(QStringLiteral("KEKVB"), QStringLiteral("KEKVB"), 50)
         << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50) << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50)
         << amount(QStringLiteral("SUTVG"), true) << amount(QStringLiteral("SUTVSG"), true)
         << amount(QStringLiteral("SUTVR"), true);
    for (int m = 1; m <= 12; ++m)
        cols << amount(QStringLiteral("SUTV%1").arg(m));
    cxGrid1DBTableView1 = new DataGrid;
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setMode(DataGrid::Mode::Pick);
    cxGrid1DBTableView1->setTable(&dm->dxMemPvdb_gg);
    cxGrid1DBTableView1->setColumns(cols);
    // The cells show what was typed: kopecks when the sums are kept in kopecks, as the footers do.
    est::followSums(*cxGrid1DBTableView1);
    cxGrid1DBTableView1->setStatusTip(QStringLiteral("Перегляд та формування плану використання бюджетних коштів"));

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));

    auto* top = new QHBoxLayout;
    top->addWidget(lbKekvb);
    top->addWidget(cxKekvbEdit);
    top->addWidget(lbNameKekvb, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    // The bar has a row of its own above the choice: beside it its commands would not fit a
    // laptop's width. It joins the window after the choice, which keeps the focus first.
    main->insertWidget(0, ToolBar1);
    main->addWidget(cxGrid1DBTableView1, 1);
    main->addWidget(sb);
    resize(1000, 600);

    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

QString TfrmR_PlanV::footerFormatOf(Currency sum) { return est::sumFooterFormat(sum); }

QString TfrmR_PlanV::cxKekvb() const { return cxKekvbEdit->text().trimmed(); }

// The list keeps the last subset asked for, so a command that depends on it has to choose its
// subset first, right before the use.
void TfrmR_PlanV::selKekv(const QString& subsetSql) { est::selectKekvSubset(subsetSql); }

void TfrmR_PlanV::showKekvbName() {
    // The name of the code in the field, or none: the list's current row is only where it was
    // last looked at.
    bool number = false;
    // An empty or non-numeric text clears the flag, so the label is emptied and code 0 is not
    // looked up.
    const qint64 code = cxKekvbEdit->text().trimmed().toLongLong(&number);
    lbNameKekvb->setText(number ? Tdm::nameInBook(dm->dxMemR_ZPK, QStringLiteral("Kekv"), code, QStringLiteral("Namek"))
                                : QString());
}

void TfrmR_PlanV::FormShow() { selKekv(dmsql::qrSelKEKVpv); }

// Puts the list on the typed code before the picker opens; an empty field goes to the picker as 0.
// A cancelled choice leaves the field as it was, apart from trimmed blanks.
void TfrmR_PlanV::cxKekvbButtonClick() {
    selKekv(dmsql::qrSelKEKVpv);
    const QString code = cxKekvbEdit->text().trimmed();
    cxKekvbEdit->setText(code);
    if (!code.isEmpty())
        dm->dxMemR_ZPK.locate(QStringLiteral("Kekv"), {code.toLongLong()});
    const PickResult picked = SelectKEKVn(code.isEmpty() ? QStringLiteral("0") : code);
    if (picked.Confirmed)
        cxKekvbEdit->setText(picked.Code);
    showKekvbName();
}

// Runs the field's check on demand and tells whether the code passed. A short cut or a click on
// the bar can start a command while the focus is still in the field, before the check would run by
// itself.
bool TfrmR_PlanV::cxKekvbExit() { return FocusCheck::of(cxKekvbEdit)->run(); }

void TfrmR_PlanV::closeSet() { dm->dxMemPvdb_gg.setFields(closedFields()); }

// The year table of the register as its writer stores it; an update leaves BUDGET and KVK of the
// stored record as they are.
est::YearTableRows TfrmR_PlanV::rows() {
    // Members are filled by position. The first column list is for new records, the second,
    // without BUDGET and KVK, for updates.
    est::YearTableRows out{dm->dxMemPvdb_gg,
                           yearTable(),
                           TfrmR_PlanV::columns(),
                           est::withoutBudgetAndKvk(TfrmR_PlanV::columns()),
                           kKeyGuard,
                           kNotFound,
                           TfrmR_PlanV::kInserted,
                           QStringLiteral("no current row of the plan of use to store")};
    out.table = yearTableName(today());
    // Takes the code of the last load, not the text of the field: after loading 2210 and typing
    // 2240, a reload shows 2210 again. The closure holds this window, so the description must not
    // outlive it.
    out.reload = [this] { loadSet(m_loadedKekvb); };
    return out;
}

// The rowid comes along as each row's identity, which the delete key sends back as paRec; the
// second column starts as 0 and is there to take the running number.
void TfrmR_PlanV::loadSet(qint64 kekvb) {
    MemTable& ws = dm->dxMemPvdb_gg;
    // The running number is written after the load: numbering in SQL costs as much again as the
    // load itself on a big table.
    Tdm::load(ws, dm->data(),
              QStringLiteral("SELECT rowid AS %1, 0 AS %2, *\nFROM %3\nWHERE Kekvb = :cxKekvb")
                  .arg(kRecNoColumn, kRecIdColumn, yearTable()),
              {{QStringLiteral("cxKekvb"), kekvb}});
    // With no rows found the set gets the template's layout, the same state as before the first
    // load.
    if (ws.rowCount() == 0)
        closeSet();
    else
        est::numberRows(ws);
    ws.first();
}

// Only an empty code is refused here; one that is not in the list is still looked for in the
// table.
void TfrmR_PlanV::acExecExecute() {
    const QString kekvb = cxKekvb();
    if (kekvb.isEmpty()) {
        ia::ui().message(kNoKekvb);
        return;
    }
    // Emptied before the load, so a load that fails does not leave the rows of the earlier code on
    // show.
    closeSet();
    ia::ui().showMessageWindow(QStringLiteral("Завантажуються дані річного та помісячного плану використання бюджетних коштів ..."));
    try {
        m_loadedKekvb = kekvb.toLongLong();
        loadSet(m_loadedKekvb);
        ia::ui().hideMessageWindow();
    } catch (...) {
        // The message window has to go on this path too, and before the failure is reported.
        // failedLoad runs inside the handler, where the exception is still current.
        ia::ui().hideMessageWindow();
        failedLoad(kBadFile);
    }
}

void TfrmR_PlanV::acInsertItemExecute() {
    // A row is stored under the field's code: the field must hold a code of the list first, or
    // the row would be invisible to every load.
    if (!cxKekvbExit())
        return;
    // After the check, not before: the check puts the list on qrSelKEKVpv and would undo this
    // choice.
    selKekv(dmsql::qrSelKekvAPv);
    // 1 tells acSaveDExecute to add a record, 0 to change the current one; it has to be set before
    // the window opens.
    settings().FormMode = 1;
    EditVPlanR(QString(), dm->dxMemPvdb_gg, 1);
}

void TfrmR_PlanV::acInsertItem1Execute() {
    if (!cxKekvbExit())
        return;
    // The monthly window needs the same order, check first, with its own subset of codes.
    selKekv(dmsql::qrSelKekvShPv);
    settings().FormMode = 1;
    EditVPlanm(QString(), dm->dxMemPvdb_gg, 1);
}

void TfrmR_PlanV::acUpdateItemExecute() {
    settings().FormMode = 0;
    MemTable& ws = dm->dxMemPvdb_gg;
    if (ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("SK")) < 0)
        return;
    const qint64 sk = intOf(ws.value(QStringLiteral("SK")));
    // SK picks the window: 10 is an annual row, 11 and 12 are monthly rows, and a row with another
    // value opens nothing.
    if (sk == 10) {
        selKekv(dmsql::qrSelKekvAPv);
        EditVPlanR(QString(), ws, 0);
    } else if (sk == 11 || sk == 12) {
        selKekv(dmsql::qrSelKekvShPv);
        EditVPlanm(QString(), ws, 0);
    }
}

// Takes the six codes of the key from its caller; their names below must be the ones kKeyGuard
// uses. A mode other than 0 and 1 stores nothing and says nothing.
void TfrmR_PlanV::acSaveDExecute(QObject* /*Sender*/, int Kpol, int Kpk, int Kfk, int Kekvb, int Kekv, int Sk,
                                 const RowImage& Read) {
    const int mode = settings().FormMode;
    if (mode != 0 && mode != 1)
        return;
    // The key itself may change on an edit (a fund moves a row from SK 11 to 12).
    est::storeCurrentRow(rows(), mode,
                         {{QStringLiteral("paKpol"), Kpol},
                          {QStringLiteral("paKpk"), Kpk},
                          {QStringLiteral("paKfk"), Kfk},
                          {QStringLiteral("paKekvb"), Kekvb},
                          {QStringLiteral("paKekv"), Kekv},
                          {QStringLiteral("paSk"), Sk}},
                         Read);
}

void TfrmR_PlanV::acDeleteExecute() {
    MemTable& ws = dm->dxMemPvdb_gg;
    if (ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("KVK")) < 0)
        return;
    // A row whose KVK is 0 or NULL is left alone without a message, before the question is asked.
    if (intOf(ws.value(QStringLiteral("KVK"))) == 0)
        return;
    if (!ia::ui().warningYesNo(kDeleteQuestion))
        return;
    const QVariant rec = ws.value(kRecNoColumn);
    // One programme code takes part in the key and the other is sent as 0: for МБ a row with KFK
    // 10116 goes out as paKpk 0 and paKfk 10116, while for other kinds KPK is sent and paKfk is 0.
    // The guard then matches a record whose other code is blank or 0.
    const bool mb = settings().BudgKind == u"МБ";
    const QVariantMap key{{QStringLiteral("paRec"), rec},
                          {QStringLiteral("paKpol"), intOf(ws.value(QStringLiteral("KPOL")))},
                          {QStringLiteral("paKekvb"), intOf(ws.value(QStringLiteral("KEKVB")))},
                          {QStringLiteral("paKekv"), intOf(ws.value(QStringLiteral("KEKV")))},
                          {QStringLiteral("paSk"), intOf(ws.value(QStringLiteral("SK")))},
                          {QStringLiteral("paKpk"), mb ? 0 : intOf(ws.value(QStringLiteral("KPK")))},
                          {QStringLiteral("paKfk"), mb ? intOf(ws.value(QStringLiteral("KFK"))) : 0}};
    est::deleteCurrentRow(rows(), key);
}

void TfrmR_PlanV::acCheckPvExecute() { plans::checkPlan(); }

void TfrmR_PlanV::acSavePvdbExecute() { plans::exportPlan(); }

// The set outlives the window, so it is closed before the dialog ends.
void TfrmR_PlanV::acExitExecute() {
    closeSet();
    reject();
}

// The list lives in dm, beyond this window, so the register's subset is replaced by qrSelKEKV on
// the way out.
void TfrmR_PlanV::FormClose() { selKekv(dmsql::qrSelKEKV); }
