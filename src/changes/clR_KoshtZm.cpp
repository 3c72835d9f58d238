/*
 * Runs the register of changes: it creates the year's tables, loads the chosen certificates into
 * the data module's shared sets, shows them in grids and writes rows back. Choosing a kind makes
 * missing tables, refills the certificate list and closes the sets; the load command then fills
 * them. The entry windows work on the same sets and save through this window, which registers
 * itself as the writer of its profile's modes. The table for a load, save or delete is named
 * afresh from the kind and today's date. Writes and deletes identify the record by its number and
 * check its old key as well.
 */
#include "changes/clR_KoshtZm.h"

#include "app/Maintenance.h"
#include "estimates/RegisterParts.h"
#include "estimates/YearTableRows.h"
#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "platform/widgets/WindowKeys.h"
#include "refbooks/clBookFrame.h"
#include "schema/Schema.h"
#include "xlreport/Comm.h"
#include "xlreport/WarnMgrStd.h"
#include "xlreport/XlRpt.h"
#include "schema/Templates.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using chg::kRecIdColumn;
using chg::kRecNoColumn;

// This text is both the first entry of the certificate list and the value filterPattern looks for,
// so one constant keeps the two in step.
const QString TfrmR_KoshtZm::kAllCertificates = QStringLiteral("ВСІ довідки");
const QString TfrmR_KoshtZm::kNoKind = QStringLiteral("Потрібно задати параметри відбору!");
const QString TfrmR_KoshtZm::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString TfrmR_KoshtZm::kOpenHint = QStringLiteral("Перегляд змін річного кошторису та помісячного плану");
const QString TfrmR_KoshtZm::kCertHint =
    QStringLiteral("Перегляд та введення довідок Мінфіну про зміни річного розпису та помісячного плану");

namespace {

const QString kKlstt = QStringLiteral("Klstt.dbf");
const QString kDvdTmp = QStringLiteral("DvdTmp.Dbf");
// A write or delete whose record no longer holds the row shown: another copy changed, removed or
// renumbered it since the load. The register then shows the table as it is.
const QString kNotFound =
    QStringLiteral("Запис не знайдено в базі змін: його змінено або вилучено після завантаження. "
                   "Нічого не записано; показано те, що є в базі зараз.");

const QString& changeTemplate() {
    static const QString t = QStringLiteral("Zmin.Dbf");
    return t;
}

// The name must be a table of the schema, as the result of the lookup is used directly. The
// columns keep the schema's order, on which the insert lists and the grid's amount columns depend.
QStringList columnsOf(const QString& templ) {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(templ)->fields)
        out << f.name;
    return out;
}
// The 38 columns of a change row, 11 of an annual and 22 of a monthly certificate, in insert order.
const QStringList& changeColumns() {
    static const QStringList c = columnsOf(changeTemplate());
    return c;
}
const QStringList& annualColumns() {
    static const QStringList c = columnsOf(QStringLiteral("Zdvdr.Dbf"));
    return c;
}
const QStringList& monthlyColumns() {
    static const QStringList c = columnsOf(QStringLiteral("Zdvdm.Dbf"));
    return c;
}
// The 36 columns the update sets: all but BUDGET and KVK.
const QStringList& updateColumns() {
    static const QStringList c = est::withoutBudgetAndKvk(changeColumns());
    return c;
}

// A blank code reads back as NULL; the keys treat it as 0 (and a blank number as ""), as the
// entry windows do.
const QString kChangeKey = QStringLiteral(
    "IFNULL(KPOL, 0) = :paKpol AND IFNULL(KPK, 0) = :paKpk AND IFNULL(KFK, 0) = :paKfk AND "
    "IFNULL(KEKV, 0) = :paKekv AND IFNULL(SK, 0) = :paSk AND IFNULL(NR, 0) = :paNr AND IFNULL(NOM, '') = :paNom");
// A certificate row is recognised by fewer fields than a change: its number is in NMIN, and
// recipient and register number take no part. The parameter names must match those acDeleteExecute
// puts into its key.
const QString kCertKey = QStringLiteral(
    "IFNULL(KPK, 0) = :paKpk AND IFNULL(KFK, 0) = :paKfk AND IFNULL(KEKV, 0) = :paKekv AND "
    "IFNULL(SK, 0) = :paSk AND IFNULL(NMIN, '') = :paNom");

// The rows of `table` as the writers store them into it (`columns` inserted, the change columns
// updated, guarded by the change key).
est::YearTableRows rowsOf(MemTable& set, const QString& table, const QStringList& columns) {
    // The members are filled by position. The change key is only the starting guard: deleting a
    // certificate replaces it with kCertKey.
    est::YearTableRows rows{set, QString(), columns, updateColumns(), kChangeKey, kNotFound, QString(),
                            QStringLiteral("Немає запису для збереження.")};
    rows.table = table;
    rows.noTable = QStringLiteral("Не вибрано вид розпису.");
    return rows;
}

// Mirrors the IFNULL(..., 0) of the keys: a row loaded with an empty KEKV sends 0 and is found,
// whereas comparing with NULL in SQL would match nothing.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Loads the rows of `table` whose certificate number matches `pattern`, with their record numbers
// and the running number the grid shows (written after the load: numbering in SQL costs as much
// again as the load itself on a big table).
void loadSet(MemTable& target, const QString& table, const QString& nomColumn, const QString& pattern) {
    // Table and column names cannot be bound as parameters and are put into the text, while the
    // pattern, which the user may have typed, is bound. The rowid is loaded with each row because
    // the later delete names its record by it.
    const QString sqlText = QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3 WHERE %4 LIKE :paNom")
                                .arg(kRecNoColumn, kRecIdColumn, sql::Connection::tableName(table), nomColumn);
    Tdm::load(target, dm->data(), sqlText, {{QStringLiteral("paNom"), pattern}});
    if (target.rowCount() == 0) {
        // No value to type the computed columns by: they are whole numbers.
        QVector<MemField> fields = target.fields();
        for (MemField& f : fields)
            if (f.name == kRecNoColumn || f.name == kRecIdColumn)
                f.type = MemField::Integer;
        target.setFields(fields);
        return;
    }
    MemTable::FreezeGuard frozen(target);
    const int col = target.field(kRecIdColumn);
    // The placeholder 0 from the query becomes the running number, so rows 0, 1 and 2 show 1, 2
    // and 3.
    for (int r = 0, n = target.rowCount(); r < n; ++r)
        target.setValue(r, col, r + 1);
    // Filling the numbers is done by row index; this then sets the current row, on which the edit
    // and delete commands act.
    target.first();
}

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    return est::readOnlyColumn(field, caption, width, kind);
}
GridColumn code(const QString& field, const QString& caption, int width = 60) {
    return column(field, caption, width, GridColumn::Integer);
}
GridColumn text(const QString& field, const QString& caption, int width = 80) {
    return column(field, caption, width, GridColumn::Text);
}
GridColumn date(const QString& field, const QString& caption) { return column(field, caption, 80, GridColumn::Date); }
// A narrow indicator drawn from KVK, which also has an ordinary column of its own; sorting and
// filtering are therefore left to that one.
GridColumn stateColumn() {
    GridColumn state = column(QStringLiteral("KVK"), QStringLiteral("*"), 24, GridColumn::StateImage);
    state.images.insert(0, formButtonImage(2));
    state.sortable = false;
    state.filterable = false;
    return state;
}
// A certificate amount: thousands of hryvnias with three decimals.
GridColumn thousands(const QString& field, bool sum) {
    // The part after the semicolon formats negative amounts, which changes often are: -12.5
    // appears as -12.500.
    static const QString mask = QStringLiteral(",0.000;-,0.000");
    GridColumn c = column(field, field, 100, GridColumn::Money);
    c.format = mask;
    c.footerSum = sum;
    if (sum)
        c.footerFormat = mask;
    return c;
}

// Both kinds of certificate share the head columns. The annual one adds two amounts with footer
// sums; the monthly one adds the year with a sum and the twelve months without.
QVector<GridColumn> certificateColumns(bool annual) {
    QVector<GridColumn> out;
    out << stateColumn() << code(kRecIdColumn, QStringLiteral("№ з/п"), 50) << text(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"))
        << date(QStringLiteral("DATVV"), QStringLiteral("Дата вводу")) << text(QStringLiteral("NMIN"), QStringLiteral("№ дов."))
        << date(QStringLiteral("DTSP"), QStringLiteral("Дата дов.")) << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45)
        << code(QStringLiteral("KPK"), annual ? QStringLiteral("KPK") : QStringLiteral("КПК"), 70)
        << code(QStringLiteral("KFK"), QStringLiteral("КФК")) << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50)
        << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50);
    if (annual) {
        out << thousands(QStringLiteral("SUTVG"), true) << thousands(QStringLiteral("SUTVSG"), true);
    } else {
        out << thousands(QStringLiteral("SUTVR"), true);
        for (int i = 1; i <= 12; ++i)
            out << thousands(QStringLiteral("SUTV%1").arg(i), false);
    }
    return out;
}

QVector<GridColumn> changeGridColumns() {
    QVector<GridColumn> out;
    out << stateColumn() << code(kRecIdColumn, QStringLiteral("№ з/п"), 50) << text(QStringLiteral("BUDGET"), QStringLiteral("Бюджет"))
        << code(QStringLiteral("SRK"), QStringLiteral("Рів.розп."), 50) << code(QStringLiteral("NR"), QStringLiteral("№ реєс."), 50)
        << text(QStringLiteral("NOM"), QStringLiteral("№ довідки")) << date(QStringLiteral("DAT"), QStringLiteral("Дата дов."))
        << code(QStringLiteral("KVK"), QStringLiteral("КВК"), 45) << code(QStringLiteral("KPOL"), QStringLiteral("Код одерж."))
        << code(QStringLiteral("UZL"), QStringLiteral("ГУТОРВ"), 50) << code(QStringLiteral("VZL"), QStringLiteral("УТОРВ"), 50)
        << code(QStringLiteral("KPK"), QStringLiteral("КПК"), 70) << code(QStringLiteral("KFK"), QStringLiteral("КФК"))
        << code(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50) << code(QStringLiteral("SK"), QStringLiteral("Вид розп."), 50);
    // Only these amounts get a footer sum; the months and the parts of the special fund are shown
    // without one.
    const QStringList footed{QStringLiteral("SUTVG"), QStringLiteral("SUTVSG"), QStringLiteral("SUTVS"),
                             QStringLiteral("SUTVD"), QStringLiteral("SUTVI"), QStringLiteral("SUTVR")};
    // Every column of the template from SUTVG on is taken as an amount, so a column appended to
    // the template appears in the grid as money without a change here.
    const int firstAmount = changeColumns().indexOf(QStringLiteral("SUTVG"));
    for (const QString& a : changeColumns().mid(firstAmount)) {
        GridColumn c = column(a, a, 90, GridColumn::Money);
        c.footerSum = footed.contains(a);
        out << c;
    }
    return out;
}

}  // namespace

// --- the commands -------------------------------------------------------------------------------

void ShowChangesRegister(const chg::RegisterProfile& profile) {
    TfrmR_KoshtZm window(profile);
    ShowChangesRegister(window);
}

void ShowChangesRegister(TfrmR_KoshtZm& window) {
    // A table of the register could not be made (told already): it stays closed.
    if (!window.yearTablesMade()) {
        window.FormClose();
        return;
    }
    // FormClose must run on failure too, because it replaces the economic-code subset that this
    // window loaded into a shared book.
    try {
        ia::ui().runModal(&window);
    } catch (...) {
        window.FormClose();
        throw;
    }
    window.FormClose();
}

void ShowR_KoshtZm() { ShowChangesRegister(chg::ministryProfile()); }

// --- the window -------------------------------------------------------------------------------

TfrmR_KoshtZm::TfrmR_KoshtZm(const chg::RegisterProfile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    build();
    // The entry windows find their register through changesWriter(mode), so it has to be
    // registered before any of them can open.
    chg::setChangesWriter(m_profile, this);
    // Opening counts as choosing kind 1: its tables are made at once. A failed template copy is
    // shown here; the command then leaves the window closed.
    ia::guarded([this] { cxNrglChange(); });
    // Connected only after the direct call, so the tables are prepared once during construction
    // and from then on at each change of kind.
    connect(cxNrgl, &QComboBox::currentIndexChanged, this, [this] { ia::guarded([this] { cxNrglChange(); }); });
}

TfrmR_KoshtZm::~TfrmR_KoshtZm() {
    // The entry is cleared only while it still points here; if another window has since registered
    // for the same modes, its registration survives.
    if (chg::changesWriter(m_profile.addMode) == this)
        chg::setChangesWriter(m_profile, nullptr);
}

void TfrmR_KoshtZm::build() {
    setObjectName(m_profile.objectName);
    setWindowTitle(m_profile.caption);
    setSizeGripEnabled(true);

    lbKind = new QLabel(QStringLiteral("Вид розпису"));
    cxNrgl = new QComboBox;
    cxNrgl->setObjectName(QStringLiteral("cxNrgl"));
    // Only the three kinds: any other text would name tables that do not exist.
    cxNrgl->setEditable(false);
    cxNrgl->addItems(chg::kindTexts());
    cxNrgl->setCurrentIndex(0);
    lbChoose = new QLabel(m_profile.chooseKind);
    lbNom = new QLabel(QStringLiteral("№ дов."));
    cxNom = new QComboBox;
    cxNom->setObjectName(QStringLiteral("cxNom"));
    cxNom->setEditable(true);
    cxNom->setInsertPolicy(QComboBox::NoInsert);
    cxNom->setMinimumWidth(120);

    // Without a hint the caption serves as tooltip, and the status tip stays empty.
    auto action = [this](const char* name, const QString& caption, const QString& hint = QString()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        return a;
    };
    acExec = action("acExec", QStringLiteral("Завантажити"), QStringLiteral("Завантажити"));
    acInsert = action("acInsert", QStringLiteral("Додати"),
                      QStringLiteral("Додати запис до довідки про зміни річного розпису асигнувань/помісячного "
                                     "розпису асигнувань"));
    acInsertKosht = action("acInsertKosht", QStringLiteral("зміни річного кошторису"));
    acInsertPlan = action("acInsertPlan", QStringLiteral("зміни помісячного плану"));
    acUpdate = action("acUpdate", QStringLiteral("Змінити"),
                      QStringLiteral("Перегляд та зміна значень полів змін річного кошторису або помісячного плану "));
    acDelete = action("acDelete", QStringLiteral("Вилучити"), QStringLiteral("Вилучити"));
    acCheck = action("acCheck", QStringLiteral("Перевірка"),
                     QStringLiteral("Протокол відхилень сум змін річного кошторису та помісячного плану від "
                                    "відповідних сум довідок Мінфіну"));
    acImport = action("acImport", QStringLiteral("Дозапис"), m_profile.importHint);
    acExport = action("acExport", QStringLiteral("Запис"),
                      QStringLiteral("Записати дані змін кошторису та помісячного плану в файл Dbf"));
    acIndividual = action("acIndividual", QStringLiteral("Індивідуальні"),
                          QStringLiteral("Формування індивідуальних змін кошторису та помісячного плану із зведених"));
    acPrintKoshtZm = action("acPrintKoshtZm", QStringLiteral("Зміни річного кошторису"), m_profile.printHints[0]);
    acPrintPlanZm = action("acPrintPlanZm", QStringLiteral("Зміни помісячного плану"), m_profile.printHints[1]);
    acPrintDovKoshtI =
        action("acPrintDovKoshtI", QStringLiteral("Довідка про зміни кошторису"), m_profile.printHints[2]);
    acPrintDovPlanI =
        action("acPrintDovPlanI", QStringLiteral("Довідка про зміни плану асигнувань ЗФ"), m_profile.printHints[3]);
    Excel_Export = action("Excel_Export", QStringLiteral("Excel"), QStringLiteral("Записати документи в таблицю Excel"));
    acHelp = action("acHelp", QStringLiteral("Допомога"));
    acExit = action("acExit", QStringLiteral("Вихід"), QStringLiteral("Вихід"));

    // These shortcuts stay on the actions only until the loop further down moves them to shortcuts
    // owned by the window.
    acInsertKosht->setShortcut(QKeySequence(Qt::Key_Insert));
    acInsertPlan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    acUpdate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acPrintKoshtZm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    // Every action runs through the standard error box: a failure is shown, never swallowed.
    const auto run = [this](QAction* a, void (TfrmR_KoshtZm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { ia::guarded([this, handler] { (this->*handler)(); }); });
    };
    run(acExec, &TfrmR_KoshtZm::acExecExecute);
    run(acInsert, &TfrmR_KoshtZm::acInsertExecute);
    run(acInsertKosht, &TfrmR_KoshtZm::acInsertKoshtExecute);
    run(acInsertPlan, &TfrmR_KoshtZm::acInsertPlanExecute);
    run(acUpdate, &TfrmR_KoshtZm::acUpdateExecute);
    run(acDelete, &TfrmR_KoshtZm::acDeleteExecute);
    run(Excel_Export, &TfrmR_KoshtZm::Excel_ExportExecute);
    run(acExit, &TfrmR_KoshtZm::acExitExecute);
    connect(acHelp, &QAction::triggered, this, [this] {
        ia::guarded([this] {
            if (m_profile.help)
                m_profile.help();
        });
    });
    // The commands built elsewhere, through their table.
    const auto route = [this](QAction* a, std::function<void(chg::ChangesWriter&)> chg::ChangeCommands::*entry) {
        // The entry is looked up at each trigger and not when the window is built, so a command
        // registered later is still reached. An unset entry does nothing.
        connect(a, &QAction::triggered, this, [this, entry] {
            ia::guarded([this, entry] {
                if (const auto& command = chg::changeCommands().*entry)
                    command(*this);
            });
        });
    };
    route(acCheck, &chg::ChangeCommands::acCheck);
    route(acImport, &chg::ChangeCommands::acImport);
    route(acExport, &chg::ChangeCommands::acExport);
    route(acIndividual, &chg::ChangeCommands::acIndividual);
    route(acPrintKoshtZm, &chg::ChangeCommands::acPrintKoshtZm);
    route(acPrintPlanZm, &chg::ChangeCommands::acPrintPlanZm);
    route(acPrintDovKoshtI, &chg::ChangeCommands::acPrintDovKoshtI);
    route(acPrintDovPlanI, &chg::ChangeCommands::acPrintDovPlanI);

    pmInsert = new QMenu(this);
    pmInsert->setObjectName(QStringLiteral("pmInsert"));
    pmInsert->addAction(acInsertKosht);
    pmInsert->addAction(acInsertPlan);
    tbInsert = new QToolButton;
    tbInsert->setObjectName(QStringLiteral("tbInsert"));
    tbInsert->setDefaultAction(acInsert);
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    pmPrint->addActions({acPrintKoshtZm, acPrintPlanZm, acPrintDovKoshtI, acPrintDovPlanI});
    // The menu's items are shown or hidden as it opens, so a change of the schedule setting takes
    // effect without rebuilding the window.
    connect(pmPrint, &QMenu::aboutToShow, this, [this] { printMenuAboutToShow(); });
    tbPrint = new QToolButton;
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    tbPrint->setText(QStringLiteral("Друк"));
    tbPrint->setToolTip(QStringLiteral("Друк змін зведеного річного кошторису та помісячного плану"));
    tbPrint->setStatusTip(tbPrint->toolTip());
    ToolBars::setDropDownMenu(tbPrint, pmPrint);

    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(acExec);
    // A widget in a tool bar is represented by an action that addWidget returns. The name goes on
    // that action, because hiding the entry works through it; tabChanged finds the print button by
    // such a name.
    ToolBar1->addWidget(tbInsert)->setObjectName(QStringLiteral("tbInsertEntry"));
    ToolBar1->addAction(acUpdate);
    ToolBar1->addAction(acDelete);
    // The check compares changes with certificates, so a register that keeps none does not offer
    // it.
    if (m_profile.keepsCertificates())
        ToolBar1->addAction(acCheck);
    ToolBar1->addAction(acImport);
    ToolBar1->addAction(acExport);
    ToolBar1->addAction(acIndividual);
    ToolBar1->addWidget(tbPrint)->setObjectName(QStringLiteral("tbPrintEntry"));
    ToolBar1->addAction(Excel_Export);
    ToolBar1->addAction(acHelp);
    ToolBar1->addAction(acExit);

    // The keys work whichever tab is shown, while a hidden action takes no shortcut, so the window
    // holds shortcuts of its own. Ctrl+V and Ctrl+Ins would otherwise be the clipboard's.
    for (QAction* a : {acInsertKosht, acInsertPlan, acUpdate, acDelete, acPrintKoshtZm}) {
        // Triggering the action keeps the key and the button on one path, with the same guard
        // around the handler.
        auto* s = new QShortcut(a->shortcut(), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, a, &QAction::trigger);
        // The action gives its key up, since two owners of one key in a window make it ambiguous
        // and Qt then activates neither. The sequence was already copied into the new shortcut
        // above.
        a->setShortcut(QKeySequence());
    }
    // Ctrl+Ins changes the row from the certificate's number too, where it would be the field's copy.
    WindowKeys::claim(this, {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Insert)});

    cxGrid1 = new QTabWidget;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // A register without certificates has a single grid: no tabs, a caption over it instead.
    cxGrid1->setTabBarAutoHide(true);
    lbCaption = new QLabel;
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbCaption->setVisible(!m_profile.keepsCertificates());
    // Null pointers mark a register without certificates, and the tab index helpers and
    // cxNrglChange test them.
    gridAnnual = gridMonthly = nullptr;
    // The grids only display the data module's sets, which other windows share; they do not own
    // them.
    const auto makeGrid = [this](const char* name, MemTable& set, const QVector<GridColumn>& columns) {
        auto* g = new DataGrid;
        g->setObjectName(QString::fromLatin1(name));
        g->setMode(DataGrid::Mode::Pick);
        g->setTable(&set);
        g->setColumns(columns);
        cxGrid1->addTab(g, QString());
        return g;
    };
    // The sets get their field lists before the grids are bound to them, so each grid finds its
    // columns although nothing has been loaded.
    closeSets();
    if (m_profile.keepsCertificates()) {
        gridAnnual = makeGrid("gridAnnual", dm->dxMemDvdrv_gg, certificateColumns(true));
        gridMonthly = makeGrid("gridMonthly", dm->dxMemDvdmv_gg, certificateColumns(false));
    }
    gridChanges = makeGrid("gridChanges", dm->dxMemZminv_gg, changeGridColumns());
    est::followSums(*gridChanges);
    cxGrid1->setCurrentIndex(0);
    connect(cxGrid1, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));

    auto* top = new QHBoxLayout;
    top->addWidget(lbKind);
    top->addWidget(cxNrgl);
    top->addWidget(lbChoose);
    top->addWidget(lbNom);
    top->addWidget(cxNom);
    top->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    // The bar has a row of its own above the choice: beside it its commands would not fit a
    // laptop's width. It joins the window after the choice, which keeps the focus first.
    main->insertWidget(0, ToolBar1);
    main->addWidget(lbCaption);
    main->addWidget(cxGrid1, 1);
    main->addWidget(sb);
    resize(1100, 620);

    // The handler is called by hand for the first tab, since setting the index it already had
    // reports no change. The opening hint is set afterwards because this call writes the status
    // tip too.
    tabChanged(0);
    // The opening hint, until the first change of tab.
    cxGrid1->setStatusTip(m_profile.keepsCertificates() ? kOpenHint : m_profile.changesHint);
    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

// A missing grid gives -1, which no open tab has, so comparing the current tab with it is simply
// false in a register without certificates.
int TfrmR_KoshtZm::annualTabIndex() const { return gridAnnual ? cxGrid1->indexOf(gridAnnual) : -1; }
int TfrmR_KoshtZm::monthlyTabIndex() const { return gridMonthly ? cxGrid1->indexOf(gridMonthly) : -1; }
int TfrmR_KoshtZm::changesTabIndex() const { return cxGrid1->indexOf(gridChanges); }

void TfrmR_KoshtZm::tabChanged(int index) {
    // In a register without certificates the changes grid is the sole tab, so the change commands
    // stay visible throughout.
    const bool changes = index == changesTabIndex();
    // The loop goes over the actions actually on the bar, so a check command that was left off is
    // not touched.
    for (QAction* a : ToolBar1->actions())
        if (a == acUpdate || a == acCheck || a == acImport || a == acExport || a == Excel_Export ||
            a->objectName() == u"tbPrintEntry")
            a->setVisible(changes);
    // On the changes tab the Add button offers the change entries; elsewhere it adds a certificate row.
    ToolBars::setDropDownMenu(tbInsert, changes ? pmInsert : nullptr);
    cxGrid1->setStatusTip(changes ? m_profile.changesHint : kCertHint);
}

void TfrmR_KoshtZm::printMenuAboutToShow() {
    const bool individual = settings().Vrosp == u"інд.";
    acPrintDovKoshtI->setVisible(individual);
    acPrintDovPlanI->setVisible(individual);
}

// In a LIKE pattern, _ asks for one character and % for any further ones, so choosing all
// certificates loads every row with a non-empty number. Any other text is used as the pattern
// itself: 12 finds only number 12, while 12% also finds 125.
QString TfrmR_KoshtZm::filterPattern(const QString& filterText) {
    const QString t = filterText.trimmed();
    return t == kAllCertificates ? QStringLiteral("_%") : t;
}

// Just the first character of the text is read, so the entries of kindTexts must begin with their
// digit. Anything else gives 0, which cxNrglChange ignores.
int TfrmR_KoshtZm::kind() const {
    const QString t = cxNrgl->currentText();
    if (t.isEmpty())
        return 0;
    const QChar k = t.at(0);
    return k == u'1' ? 1 : k == u'2' ? 2 : k == u'3' ? 3 : 0;
}

QString TfrmR_KoshtZm::kindText() const { return cxNrgl->currentText(); }

// The economic-code book is shared, so the subset chosen here stays in force until the next call.
// Commands that need another subset must call this before opening their window.
void TfrmR_KoshtZm::selKekv(const QString& subsetSql) {
    dm->readBook(dm->dxMemR_ZPK, dm->ndi(), kKlstt, [&] { dm->SelKekv(subsetSql); });
}

// Gives each set the fields of its template, so code that asks for a column still finds it while
// nothing is loaded. The certificate sets are touched only by a register that keeps certificates.
void TfrmR_KoshtZm::closeSets() {
    dm->dxMemZminv_gg.setFields(est::closedFieldsOf(changeTemplate(), true));
    if (m_profile.keepsCertificates()) {
        dm->dxMemDvdrv_gg.setFields(est::closedFieldsOf(QStringLiteral("Zdvdr.Dbf"), true));
        dm->dxMemDvdmv_gg.setFields(est::closedFieldsOf(QStringLiteral("Zdvdm.Dbf"), true));
    }
}

void TfrmR_KoshtZm::cxNrglChange() {
    // Lowered first and raised only after the last copy, so a failure in between leaves it false
    // and ShowChangesRegister does not open the window.
    m_yearTablesMade = false;
    const int k = kind();
    if (k < 1 || k > 3)
        return;
    const QString folder = dm->dataDir();
    const QDate now = today();
    const auto makeFrom = [&](const QString& templ, const QString& target) {
        // An empty target name means the profile has no such table, and an existing file is left
        // alone, so data already entered for the year is never replaced by a blank template.
        if (!target.isEmpty() && !files::exists(folder + u'/' + target))
            schema::copyTemplateFor(folder + u'/' + templ, folder + u'/' + target);
    };
    if (gridAnnual) {
        // The caption lists are indexed from 0 and the kinds from 1; the range check above keeps k
        // - 1 between 0 and 2.
        cxGrid1->setTabText(annualTabIndex(), m_profile.annualTab[k - 1]);
        cxGrid1->setTabText(monthlyTabIndex(), m_profile.monthlyTab[k - 1]);
    }
    cxGrid1->setTabText(changesTabIndex(), m_profile.changesTab[k - 1]);
    lbCaption->setText(m_profile.changesTab[k - 1]);
    makeFrom(changeTemplate(), chg::changeTable(m_profile, k, now));
    makeFrom(QStringLiteral("Zdvdr.Dbf"), chg::annualTable(m_profile, k, now));
    makeFrom(QStringLiteral("Zdvdm.Dbf"), chg::monthlyTable(m_profile, k, now));
    // The table of other receipts is made only for kind 1 under the individual schedule.
    if (k == 1 && settings().Vrosp == u"інд.")
        makeFrom(QStringLiteral("Zzminf.Dbf"), chg::otherTable(m_profile, now));
    // Raised before the code book and the certificate list are read, so a failure there is shown
    // but does not count as a missing table.
    m_yearTablesMade = true;
    // Kinds 2 and 3 have one subset each, loaded here. Kind 1 uses different ones for annual and
    // monthly entry, so the commands load them just before opening a window.
    if (k == 2)
        selKekv(dmsql::qrSelKekvCr);
    else if (k == 3)
        selKekv(dmsql::qrSelKekvCrP);
    fillFilter();
    // Rows of the previous kind must not remain in the sets: the writers name their table from the
    // kind now chosen and would look for the old rows in the wrong one.
    closeSets();
}

void TfrmR_KoshtZm::fillFilter() {
    const int k = kind();
    const QDate now = today();
    QStringList numbers;
    if (m_profile.keepsCertificates()) {
        // The distinct certificates of the kind's three tables, gathered in the scratch list.
        const QString folder = dm->dataDir();
        // The scratch table is copied from its template before each fill, so numbers gathered for
        // another kind do not stay in the list.
        schema::copyTemplateFor(folder + u'/' + QStringLiteral("ZDvd.Dbf"), folder + u'/' + kDvdTmp);
        const QString tmp = sql::Connection::tableName(kDvdTmp);
        // Certificates hold number and date as NMIN and DTSP, changes as NOM and DAT; the
        // placeholders bring both under the names of the scratch table.
        const QString fill = QStringLiteral("INSERT INTO %1 (NOM, DAT) SELECT DISTINCT %2 AS NOM, %3 AS DAT FROM %4");
        Tdm::execute(dm->data(), fill.arg(tmp, QStringLiteral("NMIN"), QStringLiteral("DTSP"),
                                          sql::Connection::tableName(chg::annualTable(m_profile, k, now))));
        Tdm::execute(dm->data(), fill.arg(tmp, QStringLiteral("NMIN"), QStringLiteral("DTSP"),
                                          sql::Connection::tableName(chg::monthlyTable(m_profile, k, now))));
        Tdm::execute(dm->data(), fill.arg(tmp, QStringLiteral("NOM"), QStringLiteral("DAT"),
                                          sql::Connection::tableName(chg::changeTable(m_profile, k, now))));
        // The inserts remove duplicates only within one table and per date. A certificate found in
        // all three tables may have three rows here, and this second DISTINCT over the number
        // alone turns them into one entry.
        sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT NOM FROM %1").arg(tmp));
        q.exec();
        for (int r = 0; r < q.rowCount(); ++r)
            if (!q.value(r, 0).isNull())
                numbers << q.value(r, 0).toString();
    } else {
        // With a single table to read, its distinct numbers can be taken directly, without the
        // scratch list.
        sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT NOM FROM %1")
                                     .arg(sql::Connection::tableName(chg::changeTable(m_profile, k, now))));
        q.exec();
        for (int r = 0; r < q.rowCount(); ++r)
            if (!q.value(r, 0).isNull())
                numbers << q.value(r, 0).toString();
    }
    cxNom->clear();
    cxNom->addItem(kAllCertificates);
    cxNom->addItems(numbers);
    // The list always returns to all certificates, as a number chosen under the previous kind may
    // not exist under this one.
    cxNom->setCurrentIndex(0);
}

void TfrmR_KoshtZm::acExecExecute() {
    if (cxNrgl->currentText().isEmpty()) {
        ia::ui().message(kNoKind);
        return;
    }
    const QString pattern = filterPattern(cxNom->currentText());
    const int k = kind();
    const QDate now = today();
    // Records whether the message window was really opened, so the handler hides it only then;
    // closeSets can already fail before it.
    bool windowShown = false;
    try {
        closeSets();
        ia::ui().showMessageWindow(m_profile.loading);
        windowShown = true;
        if (m_profile.keepsCertificates()) {
            loadSet(dm->dxMemDvdrv_gg, chg::annualTable(m_profile, k, now), QStringLiteral("NMIN"), pattern);
            loadSet(dm->dxMemDvdmv_gg, chg::monthlyTable(m_profile, k, now), QStringLiteral("NMIN"), pattern);
        }
        loadSet(dm->dxMemZminv_gg, chg::changeTable(m_profile, k, now), QStringLiteral("NOM"), pattern);
        // Kept only once all loads have succeeded. Reloads after a write use this pattern and not
        // the text now in the box, so a number typed but not yet loaded does not change which rows
        // are shown.
        m_loadedPattern = pattern;
        ia::ui().hideMessageWindow();
    } catch (...) {
        if (windowShown)
            ia::ui().hideMessageWindow();
        // The sets stay closed: no half of a load is shown as the whole.
        try {
            // A second failure while closing is ignored here, so that the user is told of the
            // failed load itself.
            closeSets();
        } catch (...) {
        }
        failedLoad(kBadFile);
    }
}

// --- the entry windows ---------------------------------------------------------------------------

void TfrmR_KoshtZm::acInsertExecute() {
    const int tab = cxGrid1->currentIndex();
    if (tab == changesTabIndex())
        return;  // its menu offers the change entries
    // Certificates are added under the same add mode as changes.
    settings().FormMode = m_profile.addMode;
    if (tab == annualTabIndex()) {
        // For kinds 2 and 3 the right subset is already loaded by cxNrglChange; only kind 1 has to
        // switch between the annual and the monthly one.
        if (kind() == 1)
            selKekv(dmsql::qrSelKekvA);
        // The entry windows are reached through a table of functions, and an unset entry opens
        // nothing.
        if (chg::changeEntryWindows().EditDovKoshtZmf)
            chg::changeEntryWindows().EditDovKoshtZmf(dm->dxMemDvdrv_gg, m_profile.addMode);
    } else if (tab == monthlyTabIndex()) {
        if (kind() == 1)
            selKekv(dmsql::qrSelKekvSh);
        if (chg::changeEntryWindows().EditDovplanZmf)
            chg::changeEntryWindows().EditDovplanZmf(dm->dxMemDvdmv_gg, m_profile.addMode);
    }
}

void TfrmR_KoshtZm::acInsertKoshtExecute() {
    // The previous command may have left the monthly subset loaded, so the annual one is asked for
    // each time.
    if (kind() == 1)
        selKekv(dmsql::qrSelKekvA);
    settings().FormMode = m_profile.addMode;
    if (chg::changeEntryWindows().EditKoshtZmf)
        chg::changeEntryWindows().EditKoshtZmf(dm->dxMemZminv_gg, m_profile.addMode);
}

void TfrmR_KoshtZm::acInsertPlanExecute() {
    settings().FormMode = m_profile.addMode;
    if (kind() == 1)
        selKekv(dmsql::qrSelKekvSh);
    if (chg::changeEntryWindows().EditPlanZmf)
        chg::changeEntryWindows().EditPlanZmf(dm->dxMemZminv_gg, m_profile.addMode);
}

void TfrmR_KoshtZm::acUpdateExecute() {
    settings().FormMode = m_profile.editMode;
    MemTable& ws = dm->dxMemZminv_gg;
    // With no current row or no SK column the value becomes 0, which matches neither branch below,
    // and no window opens.
    const qint64 s = ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("SK")) < 0 ? 0 : ws.integer(QStringLiteral("SK"));
    // The row kind alone decides which window can edit the row: these three are what the annual
    // window writes, and the six below are what TfrmPlanZmf::skOf can return. A row kind added
    // there must be added here, or its rows could not be opened.
    if (s == 10 || s == 20 || s == 21) {
        if (s == 10)
            selKekv(dmsql::qrSelKekvA);
        if (chg::changeEntryWindows().EditKoshtZmf)
            chg::changeEntryWindows().EditKoshtZmf(ws, m_profile.editMode);
    } else if (s == 11 || s == 12 || s == 22 || s == 23 || s == 24 || s == 25) {
        if (s == 11 || s == 12)
            selKekv(dmsql::qrSelKekvSh);
        if (chg::changeEntryWindows().EditPlanZmf)
            chg::changeEntryWindows().EditPlanZmf(ws, m_profile.editMode);
    }
}

// --- the writers -------------------------------------------------------------------------------

void TfrmR_KoshtZm::acSaveDExecute(QObject* /*Sender*/, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk,
                                   int OldNr, const QString& OldNom, const RowImage& Read) {
    const int mode = settings().FormMode;
    // The mode is the one left in FormMode when the entry window was opened. One that belongs to
    // neither of this profile's modes writes nothing.
    const bool add = m_profile.isAdd(mode);
    if (!add && !m_profile.isEdit(mode))
        return;
    const QString table = chg::changeTable(m_profile, kind(), today());
    est::YearTableRows rows = rowsOf(dm->dxMemZminv_gg, table, changeColumns());
    rows.inserted = m_profile.changeInserted;
    // The lambda holds a copy of the table name, so the reload reads the very table the row was
    // written to.
    rows.reload = [this, table] { loadSet(dm->dxMemZminv_gg, table, QStringLiteral("NOM"), m_loadedPattern); };
    // An edit names the record the row came from; its key before the edit is the guard.
    est::storeCurrentRow(rows, add ? 1 : 0,
                         {{QStringLiteral("paKpol"), OldKpol},
                          {QStringLiteral("paKpk"), OldKpk},
                          {QStringLiteral("paKfk"), OldKfk},
                          {QStringLiteral("paKekv"), OldKekv},
                          {QStringLiteral("paSk"), OldSk},
                          {QStringLiteral("paNr"), OldNr},
                          {QStringLiteral("paNom"), OldNom.trimmed()}},
                         Read);
}

void TfrmR_KoshtZm::insertCertificate(MemTable& set, const QString& table) {
    // The address of the set tells the two certificates apart, and any set other than the annual
    // one is given the monthly columns.
    est::YearTableRows rows = rowsOf(set, table, &set == &dm->dxMemDvdrv_gg ? annualColumns() : monthlyColumns());
    rows.inserted = m_profile.certInserted;
    // Certificates are only ever added through this path, so there is no earlier key to guard and
    // the map stays empty.
    est::storeCurrentRow(rows, 1, {});
}

void TfrmR_KoshtZm::acSaveDRExecute(QObject* /*Sender*/) {
    insertCertificate(dm->dxMemDvdrv_gg, chg::annualTable(m_profile, kind(), today()));
}

void TfrmR_KoshtZm::acSaveDMExecute(QObject* /*Sender*/) {
    insertCertificate(dm->dxMemDvdmv_gg, chg::monthlyTable(m_profile, kind(), today()));
}

// --- the delete -------------------------------------------------------------------------------

void TfrmR_KoshtZm::acDeleteExecute() {
    const int tab = cxGrid1->currentIndex();
    const bool annual = tab == annualTabIndex(), monthly = tab == monthlyTabIndex();
    // The set, the question, the table and the key are all chosen from the same two flags. They
    // have to agree, or the record number of one table would be used in another.
    MemTable& ws = annual ? dm->dxMemDvdrv_gg : monthly ? dm->dxMemDvdmv_gg : dm->dxMemZminv_gg;
    if (ws.currentRow() < 0 || ws.fieldIndex(QStringLiteral("KVK")) < 0)
        return;
    // A row with an empty or zero KVK is treated as no record, and nothing is asked or deleted.
    if (ws.integer(QStringLiteral("KVK")) == 0)
        return;
    if (!ia::ui().warningYesNo(annual    ? m_profile.deleteAnnual
                               : monthly ? m_profile.deleteMonthly
                                         : m_profile.deleteChange))
        return;
    const int k = kind();
    const QDate now = today();
    const QString table = annual    ? chg::annualTable(m_profile, k, now)
                          : monthly ? chg::monthlyTable(m_profile, k, now)
                                    : chg::changeTable(m_profile, k, now);
    const bool certificate = annual || monthly;
    // The record number finds the row and the key values confirm it is still the same one. A
    // number that now belongs to another record fails the guard instead of deleting that record.
    const QVariant rec = ws.value(kRecNoColumn);
    // The key as the row was loaded (a certificate's number is NMIN, a change's NOM with KPOL and NR).
    QVariantMap key{{QStringLiteral("paRec"), rec},
                    {QStringLiteral("paKpk"), intOf(ws.value(QStringLiteral("KPK")))},
                    {QStringLiteral("paKfk"), intOf(ws.value(QStringLiteral("KFK")))},
                    {QStringLiteral("paKekv"), intOf(ws.value(QStringLiteral("KEKV")))},
                    {QStringLiteral("paSk"), intOf(ws.value(QStringLiteral("SK")))},
                    {QStringLiteral("paNom"), textOf(ws.value(certificate ? QStringLiteral("NMIN") : QStringLiteral("NOM")))}};
    if (!certificate) {
        // Recipient and register number occur only in the change key, so they are added only for a
        // change.
        key.insert(QStringLiteral("paKpol"), intOf(ws.value(QStringLiteral("KPOL"))));
        key.insert(QStringLiteral("paNr"), intOf(ws.value(QStringLiteral("NR"))));
    }
    // Deleting inserts nothing, so the list of insert columns is empty.
    est::YearTableRows rows = rowsOf(ws, table, QStringList());
    rows.keyGuard = certificate ? kCertKey : kChangeKey;
    const QString nomColumn = certificate ? QStringLiteral("NMIN") : QStringLiteral("NOM");
    // The set is captured by reference because it belongs to the data module and the reload must
    // refill that very set; the two names are local and are copied.
    rows.reload = [this, &ws, table, nomColumn] { loadSet(ws, table, nomColumn, m_loadedPattern); };
    est::deleteCurrentRow(rows, key);
}

// --- Excel, exit, close ------------------------------------------------------------------------

void TfrmR_KoshtZm::Excel_ExportExecute() {
    auto notifier = std::make_shared<TWarnManagerNotif>(this);
    notifier->Caption = QStringLiteral("Звіт на одному листі");
    std::unique_ptr<TExcelReport> report = TExcelReport::CreateWithNotifier(notifier);
    // Finish writes and opens the workbook whatever happened before it; what escapes the steps
    // before goes on to the action's guard and its error box.
    const auto finish = [&] {
        // The flags set for the fill are cleared before the report is finished, on the failing
        // path as well.
        report->KeepFlags = 0;
        report->Finish(false);
    };
    try {
        report->SetTemplate(programFolder() + QStringLiteral("/Zmin.xltx"));
        report->SetConnection(&dm->data());
        // The report takes the changes set as loaded, so it contains just the certificates the
        // user filtered for.
        report->SetDataSet(&dm->dxMemZminv_gg);
        report->SetParam(QStringLiteral("Date"), {DateInWords(today())});
        report->KeepFlags = 266;
        report->SetSheetIndex(1);
        report->Execute();  // every problem of the fill goes to the warning manager
    } catch (...) {
        // The workbook is finished before the exception goes on, so the user gets both the report
        // as far as it came and the error.
        finish();
        throw;
    }
    finish();
}

void TfrmR_KoshtZm::acExitExecute() {
    // The shared sets are closed before the dialog ends. The code book is dealt with separately by
    // FormClose, which ShowChangesRegister calls once the modal run returns.
    closeSets();
    reject();
}

// Loads the book with qrSelKEKV, so the subset picked for the last entry does not outlive the
// window. ShowChangesRegister calls it on each way out, including when the window was never shown.
void TfrmR_KoshtZm::FormClose() { selKekv(dmsql::qrSelKEKV); }
