/*
 * Runs the window in which one order at a time is loaded from Order.dbf, edited, marked, written
 * to a dbf file and printed, and in which new orders get their number. The rows shown live in the
 * shared working table dm->dxMemR_OR, and readRecords() is refreshed after a load so that later
 * writes can be compared with what was read. m_shown names the order whose rows are in the grid,
 * m_fresh a number given out but not yet stored, and m_renumbered its replacement when another
 * copy took it. Loading, saving, changing the date and refusing a row depend on these three
 * agreeing.
 */
#include "distrib/clR_Order.h"

#include "distrib/DistribFile.h"
#include "distrib/OrderFile.h"
#include "distrib/OrderPrint.h"
#include "distrib/RegisterRows.h"
#include "distrib/clOrder.h"

#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/PlaceholderSelection.h"
#include "refbooks/clAccD.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBookFrame.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

const QString TfrmR_Order::kCaption = QStringLiteral("Розпорядження на здійснення видатків");
const QString TfrmR_Order::kNoObl = QStringLiteral("В налаштуванні не задано код ГУЗЛВ !");
const QString TfrmR_Order::kBadFile = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");
const QString TfrmR_Order::kDeleteQuestion = QStringLiteral("Ви бажаєте вилучити запис\r\n з бази розпоряджень ?");
const QString TfrmR_Order::kInserted = QStringLiteral("Запис внесено в базу розпоряджень !");
const QString TfrmR_Order::kNoNumber = QStringLiteral("Потрібно задати номер розпорядження !");
const QString TfrmR_Order::kNoAccount =
    QStringLiteral("Не вказано рахунок, з якого здійснюється розпорядження !");
const QString TfrmR_Order::kUnknownAccount =
    QStringLiteral("Рахунок не внесено в довідник рахунків для розпорядження!");
const QString TfrmR_Order::kRecordChanged = QStringLiteral(
    "Запис не знайдено в базі розпоряджень: його змінено або вилучено в іншій копії програми після "
    "завантаження. Розпорядження завантажено знову.");
// The three kRowsChanged texts differ in what has happened by the time the change is noticed: a
// date already written, a file not written, or nothing printed. staleText picks among them.
const QString TfrmR_Order::kRowsChangedWritten = QStringLiteral(
    "Розпорядження змінено в іншій копії програми після завантаження (його записи змінено, додано або "
    "вилучено). Нову дату внесено в записи, які містить база розпоряджень; розпорядження завантажено знову.");
const QString TfrmR_Order::kRowsChangedNoFile = QStringLiteral(
    "Розпорядження змінено в іншій копії програми після завантаження (його записи змінено, додано або "
    "вилучено). Файл не записано; розпорядження завантажено знову, відмітьте записи ще раз.");
const QString TfrmR_Order::kRowsChangedNoPrint = QStringLiteral(
    "Розпорядження змінено в іншій копії програми після завантаження (його записи змінено, додано або "
    "вилучено). Нічого не надруковано; розпорядження завантажено знову.");
const QString TfrmR_Order::kPrintFailed =
    QStringLiteral("Неможливо загрузити файл\r\n помилкова структура або невірні дані!");

namespace {

// Zorder.Dbf supplies the field structure of the working table, while Order.dbf holds the stored
// orders.
const QString kOrder = QStringLiteral("Order.dbf");
const QString kZorder = QStringLiteral("Zorder.Dbf");

// The credit accounts of the orders (ord::creditAccountMasks).
const QString kSelAccKrAll = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA");
// Both parameters are account prefixes with a trailing %, bound in FormShow.
const QString kSelAccD = QStringLiteral("SELECT * FROM AccDistr WHERE Account LIKE :pa1 OR Account LIKE :pa2");

// Turns the dbf file name into the name used inside SQL text. SaveSection and saveTables take
// kOrder itself, so the two forms must not be swapped.
QString table() { return sql::Connection::tableName(kOrder); }

bool tkvmb() { return settings().VidB == u"ТКВМБ"; }

// Null gives 0, and so does text that is not a number. A null KVKD therefore counts as 0 here,
// just as IFNULL(KVKD, 0) makes it in the date statement.
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

// The number as the statements compare it: without its leading blanks (a number stored
// right-aligned is the same order).
QString numberKey(const QString& text) {
    // For example "   12 " becomes "12". The statements compare LTRIM(NRGL) with a bound number,
    // so a number bound with its leading blanks would match no row.
    int i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i).trimmed();
}

// Fields of Zorder.Dbf plus two service columns: kRecNoColumn takes the rowid of the stored row
// and kRecIdColumn the running number shown in the grid. Passing this to setFields is how the
// window returns to an empty table that still has its columns.
QVector<MemField> emptyFields() { return distr::workingFields(kZorder, ord::kRecNoColumn, ord::kRecIdColumn); }

GridColumn column(const QString& field, const QString& caption, int width, GridColumn::Kind kind, bool readOnly = false) {
    return distr::gridColumn(field, caption, width, kind, readOnly);
}

// Failures pass through to cxAccountChange, which reports them.
void loadAccKr() {
    Tdm::load(dm->dxMemAccKr, dm->ndi(), kSelAccKrAll, ord::creditAccountMasks());
}

}  // namespace

// --- the commands -----------------------------------------------------------------------------

void ShowR_Order() {
    // Comes before the window is constructed: if it throws, no window has been registered and no
    // table touched.
    distr::RegisterWindow::requireObl(TfrmR_Order::kNoObl);
    TfrmR_Order frmR_Order;
    // Called by hand before the modal loop starts, so the number list and the account book are
    // filled when the dialog appears.
    frmR_Order.FormShow();
    ia::ui().runModal(&frmR_Order);
}

void ShowR_OrderHlp() {
    QDialog frmR_OrderHlp;
    frmR_OrderHlp.setObjectName(QStringLiteral("frmR_OrderHlp"));
    frmR_OrderHlp.setWindowTitle(QStringLiteral("Допомога"));
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral(
        "Кнопки реєстру розпоряджень:\n"
        "  Завантажити (F9) - завантажити розпорядження з номером, заданим в полі \"№\";\n"
        "  Новий (Ctrl+N) - створити нове розпорядження: номер пропонується наступним після останнього;\n"
        "  Додати (Insert) - додати запис до розпорядження;\n"
        "  Вилучити (Ctrl+Delete) - вилучити поточний запис з бази розпоряджень;\n"
        "  Відмітити (Ctrl+I), Відмітити всі (Ctrl+A), Зняти відмітку (Ctrl+Z) - відмітити записи для файлу;\n"
        "  Записати (Ctrl+S) - записати відмічені записи в файл dbf;\n"
        "  Друк (Ctrl+P) - друк файлу розпорядження.\n\n"
        "Порядок введення:\n"
        "  1. Натисніть \"Новий\" і виберіть рахунок, з якого здійснюється розпорядження.\n"
        "  2. Вкажіть орган Державної казначейської служби та дату розпорядження.\n"
        "  3. Додайте записи кнопкою \"Додати\".\n"
        "  4. Відмітьте записи і запишіть їх у файл кнопкою \"Записати\".\n"));
    auto* close = new QPushButton(QStringLiteral("Закрити"));
    close->setObjectName(QStringLiteral("bClose"));
    QObject::connect(close, &QPushButton::clicked, &frmR_OrderHlp, &QDialog::accept);
    // The text box and the button were created without a parent. Adding them to this layout makes
    // the dialog their parent, so they are destroyed with it when the function returns.
    auto* lay = new QVBoxLayout(&frmR_OrderHlp);
    lay->addWidget(memo);
    lay->addWidget(close, 0, Qt::AlignRight);
    frmR_OrderHlp.resize(600, 400);
    ia::ui().runModal(&frmR_OrderHlp);
}

// --- the window -------------------------------------------------------------------------------

TfrmR_Order::TfrmR_Order(QWidget* parent) : distr::RegisterWindow(parent, ord::kRecNoColumn, ord::kRecIdColumn) {
    // The widgets must exist before the window is registered, because code that gets it through
    // ord::orderRegister() may ask for its fields at once.
    build();
    ord::setOrderRegister(this);
}

TfrmR_Order::~TfrmR_Order() {
    // Clears the registration only if it still points here, so a window registered later is not
    // unregistered by the end of an earlier one.
    if (ord::orderRegister() == this)
        ord::setOrderRegister(nullptr);
}

void TfrmR_Order::build() {
    setObjectName(QStringLiteral("frmR_Order"));
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    acNew = makeAction("acNew", QStringLiteral("Новий"), QStringLiteral("Створити нове розпорядження"));
    acLoad = makeAction("acLoad", QStringLiteral("Завантажити"));
    acInsert = makeAction("acInsert", QStringLiteral("Додати"), QStringLiteral("Додати запис до розпорядження"));
    acDelete = makeAction("acDelete", QStringLiteral("Вилучити"));
    acEnabled = makeAction("acEnabled", QStringLiteral("Відмітити"), QStringLiteral("Відмітити запис"));
    acEnableAll = makeAction("acEnableAll", QStringLiteral("Відмітити всі записи "),
                         QStringLiteral("Відмітити всі записи в розпорядженні"));
    acRecallAll = makeAction("acRecallAll", QStringLiteral("Зняти відмітку"),
                         QStringLiteral("Зняти відмітку з записів в розпорядженні"));
    acSaveVdd = makeAction("acSaveVdd", QStringLiteral("Записати"), QStringLiteral("Записати відмічені записи в файл dbf"));
    acPrintDistr = makeAction("acPrintDistr", QStringLiteral("Друк"), QStringLiteral("Друк розпорядження"));
    acHelp = makeAction("acHelp", QStringLiteral("Допомога"));
    acExit = makeAction("acExit", QStringLiteral("Вихід"));

    setShortcuts();
    routeShared();
    route(acLoad, [this] { acExecExecute(); });
    route(acSaveVdd, [this] { acSaveVddExecute(); });
    route(acHelp, [] { ShowR_OrderHlp(); });

    // "Новий" disables the tool bar's load button alone; F9 and the grid menu's item stay.
    btLoad = new QToolButton;
    btLoad->setObjectName(QStringLiteral("btLoad"));
    btLoad->setText(acLoad->text());
    btLoad->setToolTip(acLoad->toolTip());
    // The handlers can throw, and Qt does not support exceptions leaving a slot, hence ia::guarded
    // around each handler connected directly here.
    connect(btLoad, &QToolButton::clicked, this, [this] { ia::guarded([this] { acExecExecute(); }); });

    makeToolBar();
    ToolBar1->addWidget(btLoad);
    for (QAction* a : {acInsert, acDelete, acEnabled, acEnableAll, acRecallAll, acSaveVdd, acPrintDistr, acHelp, acExit})
        ToolBar1->addAction(a);
    // These two actions are not placed on the tool bar by the loop above. A Qt shortcut works only
    // while its action belongs to a widget, so the window itself takes them.
    addAction(acNew);
    addAction(acLoad);

    buildGridMenu();

    // Header.
    QToolButton* btNew = makeNewButton();
    makeAccountEdit();
    connect(cxAccountEdit, &ButtonEdit::buttonClicked, this, [this] {
        ia::guarded([this] {
            // setText from code does not raise editingFinished, so a picked account has to call
            // cxAccountChange itself. A cancelled choice, or the account already in the field,
            // changes nothing and reloads nothing.
            const PickResult r = SelectAccD(cxAccountEdit->text());
            if (r.Confirmed && r.Code != cxAccountEdit->text()) {
                cxAccountEdit->setText(r.Code);
                cxAccountChange();
            }
        });
    });
    connect(cxAccountEdit, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field is merely left, so the modified flag decides
        // whether there is anything to do. It is cleared before the handler runs: a message box
        // opened there takes the focus away and could otherwise start the handler a second time.
        if (cxAccountEdit->isModified()) {
            cxAccountEdit->setModified(false);
            ia::guarded([this] { cxAccountChange(); });
        }
    });
    cxTerEdit = new QLineEdit;
    cxTerEdit->setObjectName(QStringLiteral("cxTer"));
    cxTerEdit->setToolTip(QStringLiteral("(область, місто, район)"));
    // The territory never given reads "<невизначено>": typing replaces it.
    PlaceholderSelection::install(this, kUndefined);
    // Stays closed until acNewExecute opens it for a new order.
    cxTerEdit->setEnabled(false);
    connect(cxTerEdit, &QLineEdit::editingFinished, this, [this] { ia::guarded([this] { cxTerExit(); }); });
    makeDateEdit();
    cxNrglEdit = new QComboBox;
    cxNrglEdit->setObjectName(QStringLiteral("cxNrgl"));
    cxNrglEdit->setEditable(true);
    // activated is raised by the user's choice and not by setEditText or clear, so filling the
    // list from code does not touch the date.
    connect(cxNrglEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ia::guarded([this, index] { cxNrglClick(index); }); });
    makeBudgetEdit();

    auto* header = new QHBoxLayout;
    header->addWidget(btNew);
    auto* form1 = new QFormLayout;
    form1->addRow(QStringLiteral("з рахунку"), cxAccountEdit);
    form1->addRow(QStringLiteral("Державним варнейством у"), cxTerEdit);
    auto* form2 = new QFormLayout;
    form2->addRow(QStringLiteral("№"), cxNrglEdit);
    form2->addRow(QStringLiteral("від"), cxDaglEdit);
    form2->addRow(QStringLiteral("Код бюджету"), cxBudgetEdit);
    header->addLayout(form1, 2);
    header->addLayout(form2, 1);

    // The working table gets its columns before the grid is attached to it.
    dm->dxMemR_OR.setFields(emptyFields());
    cxGrid1 = new DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTable(&dm->dxMemR_OR);
    cxGrid1->setMode(DataGrid::Mode::Edit);
    QVector<GridColumn> cols;
    // The running number is read-only because distr::numberRows assigns it after a load; it is not
    // data of the order.
    cols << distr::stateColumn() << column(ord::kRecIdColumn, QStringLiteral("№ з/п"), 50, GridColumn::Integer, true)
         << column(QStringLiteral("KPOL"), QStringLiteral("КПОЛ"), 60, GridColumn::Integer)
         << column(QStringLiteral("KOKPO"), QStringLiteral("Код за ЕДРПОУ"), 90, GridColumn::Text)
         << column(QStringLiteral("POLUT"), QStringLiteral("Назва ГРК"), 200, GridColumn::Text)
         << column(QStringLiteral("KVK"), QStringLiteral("КВК"), 40, GridColumn::Integer)
         << column(QStringLiteral("MFO"), QStringLiteral("МФО"), 60, GridColumn::Integer)
         << column(QStringLiteral("NAZB"), QStringLiteral("Назва банку"), 160, GridColumn::Text)
         << column(QStringLiteral("NLSK"), QStringLiteral("№ рахунку"), 110, GridColumn::Text)
         << column(QStringLiteral("KFK"), QStringLiteral("КФК"), 60, GridColumn::Integer)
         // The programme code has no rule of its own: a change would be neither checked nor stored.
         << column(QStringLiteral("KPK"), QStringLiteral("КПК"), 70, GridColumn::Integer, true)
         << column(QStringLiteral("KEKV"), QStringLiteral("КЕКВ"), 50, GridColumn::Integer)
         << distr::transferColumn(QStringLiteral("S0"))
         << column(QStringLiteral("NAZ"), QStringLiteral("Примітка"), 200, GridColumn::Text);
    // MFO and NLSK are the two columns for which cellPicker offers a choice.
    setCellRules(cols, {QStringLiteral("MFO"), QStringLiteral("NLSK")});
    placeAll(header);
}

MemTable& TfrmR_Order::rows() const { return dm->dxMemR_OR; }

// --- OrderContext -----------------------------------------------------------------------------

QString TfrmR_Order::cxNrgl() const { return cxNrglEdit->currentText(); }
QString TfrmR_Order::cxAccount() const { return cxAccountEdit->text(); }
QString TfrmR_Order::cxDagl() const { return cxDaglEdit->text(); }
QString TfrmR_Order::cxBudget() const { return cxBudgetEdit->text(); }

// --- opening and closing ----------------------------------------------------------------------

void TfrmR_Order::fillNumbers() {
    // DISTINCT works on the pair of number and date. The date travels as the item's data, which
    // lets cxNrglClick show it without another query.
    sql::Query q(dm->data(), QStringLiteral("SELECT DISTINCT NRGL, DAGL FROM %1").arg(table()));
    q.exec();
    // Filling an empty combo box makes its first item current and so changes the edit text. Both
    // callers set the text they want after this method, not before it.
    const QSignalBlocker block(cxNrglEdit);
    cxNrglEdit->clear();
    for (int r = 0; r < q.rowCount(); ++r)
        cxNrglEdit->addItem(numberKey(q.value(r, 0).toString()), q.value(r, 1));
}

void TfrmR_Order::FormShow() {
    dm->dxMemR_OR.setFields(emptyFields());
    readRecords().takeAll(dm->dxMemR_OR);
    // A failure to read the numbers is reported and the window still opens with an empty grid.
    try {
        fillNumbers();
        cxNrglEdit->setEditText(QString());
        // The highest rowid stands for the order stored last. Its number and date are proposed in
        // the header, but its rows stay unloaded and m_shown is not set until the load command.
        sql::Query last(dm->data(), QStringLiteral("SELECT NRGL, DAGL FROM %1 ORDER BY rowid DESC LIMIT 1").arg(table()));
        last.exec();
        if (last.rowCount() > 0) {
            cxNrglEdit->setEditText(numberKey(last.value(0, 0).toString()));
            cxDaglEdit->setDate(last.value(0, 1).toDate());
            // m_date is the date cxDaglExit compares with. Moving it along with the field keeps a
            // date filled in by code from being written back as if the user had changed it.
            m_date = cxDaglEdit->date();
        }
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, kBadFile));
    }
    dm->readBook(dm->dxMemAccD, dm->ndi(), QStringLiteral("AccDistr.dbf"), [] {
        Tdm::load(dm->dxMemAccD, dm->ndi(), kSelAccD,
                  {{QStringLiteral("pa1"), QStringLiteral("3142%")}, {QStringLiteral("pa2"), QStringLiteral("3152%")}});
    });
}

void TfrmR_Order::acExitExecute() {
    // These tables belong to dm and outlive the window, so they are emptied before it closes.
    dm->dxMemAccD.clear();
    dm->dxMemR_OR.setFields(emptyFields());
    dm->dxMemAccKr.clear();
    cxNrglEdit->clear();
    reject();
}

// --- number, load, new ------------------------------------------------------------------------

void TfrmR_Order::cxNrglClick(int index) {
    const QString num = cxNrglEdit->itemText(index).trimmed();
    const int at = cxNrglEdit->findText(num);
    if (at < 0)
        return;
    cxDaglEdit->setDate(cxNrglEdit->itemData(at).toDate());
    // Keeps the date of the chosen number from looking like an edit when the date field is left.
    m_date = cxDaglEdit->date();
}

void TfrmR_Order::acExecExecute() {
    const QString num = cxNrglEdit->currentText().trimmed();
    if (num.isEmpty()) {
        ia::ui().message(kNoNumber);
        return;
    }
    MemTable& ws = dm->dxMemR_OR;
    try {
        loadRows(num);
    } catch (const std::exception& e) {
        // loadRows may fail after it has begun to refill the table. Rows, read records and m_shown
        // are reset together, so no later command takes a partial load for an order.
        ws.setFields(emptyFields());
        readRecords().takeAll(ws);
        m_shown.clear();
        ia::ui().message(sql::loadFailureText(e, kBadFile));
        return;
    }
    // An unknown number leaves an empty grid and the header as it was. m_fresh is kept too, so a
    // new order without rows still counts as new.
    if (ws.rowCount() == 0)
        return;
    // A stored order: its rows may be added to by any copy.
    if (num == m_fresh)
        m_fresh.clear();
    {
        const QSignalBlocker block(cxAccountEdit);
        cxAccountEdit->setText(ws.text(QStringLiteral("NLSA")));
    }
    cxTerEdit->setText(settings().NameTer);
    cxBudgetEdit->setText(ws.text(QStringLiteral("BUDGET")));
    cxDaglEdit->setDate(ws.date(QStringLiteral("DAGL")));
    // The account's row in the book gives the dialog the fund.
    if (dm->dxMemAccD.fieldIndex(QStringLiteral("ACCOUNT")) >= 0)
        dm->dxMemAccD.locate(QStringLiteral("ACCOUNT"), {cxAccountEdit->text()});
}

// Shared by the load command and reload. It expects a number without leading blanks and lets
// failures through to the caller.
void TfrmR_Order::loadRows(const QString& num) {
    MemTable& ws = dm->dxMemR_OR;
    ws.setFields(emptyFields());
    Tdm::load(ws, dm->data(),
              QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3 WHERE LTRIM(NRGL) = :n")
                  .arg(ord::kRecNoColumn, ord::kRecIdColumn, table()),
              {{QStringLiteral("n"), num}});
    // With no rows found the structure is set again, so the grid keeps its columns; otherwise the
    // 0 selected as the running number is replaced by real numbering.
    if (ws.rowCount() == 0)
        ws.setFields(emptyFields());
    else
        distr::numberRows(ws, ord::kRecIdColumn);
    readRecords().takeAll(ws);
    // Set last, once the rows and the read records both belong to num. If the load throws, the old
    // number is still here and the caller decides what becomes of it.
    m_shown = num;
}

QString TfrmR_Order::recordTable() const { return table(); }
QStringList TfrmR_Order::saveTables() const { return {kOrder}; }
QString TfrmR_Order::recordChangedText() const { return kRecordChanged; }

void TfrmR_Order::reload() {
    // The order whose rows are shown (the field may have been typed over since).
    MemTable& ws = dm->dxMemR_OR;
    // With order 12 loaded and 15 typed over it, this reloads 12. The number field is used only
    // when nothing is recorded as shown and the table is empty; if the table has rows, the first
    // row's NRGL names the order.
    const QString num = !m_shown.isEmpty() ? m_shown
                        : ws.isEmpty()     ? cxNrgl()
                                           : ws.value(0, QStringLiteral("NRGL")).toString();
    loadRows(numberKey(num));
}

qint64 TfrmR_Order::storedRowCount() const {
    // A new order has no row of this window: rows of its number are another copy's order.
    if (m_shown.isEmpty() || m_shown == m_fresh)
        return 0;
    // Uses the same condition as loadRows, including rows whose KVKD is not 0, so the count can be
    // set against the rows loaded. A row added by another copy makes it larger.
    sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LTRIM(NRGL) = :n").arg(table()));
    q.bind(QStringLiteral("n"), m_shown);
    q.exec();
    return intOf(q.value(0, 0));
}

QString TfrmR_Order::staleText(StaleAt at) const {
    // There is no default branch, which lets a compiler warn when a new StaleAt value has no text.
    // The empty string after the switch serves a value outside the enumeration.
    switch (at) {
    case StaleAt::Written: return kRowsChangedWritten;
    case StaleAt::File: return kRowsChangedNoFile;
    case StaleAt::Print: return kRowsChangedNoPrint;
    }
    return {};
}

QString TfrmR_Order::nextNumber() const {
    // Numbering continues from the row inserted last, not from the highest number. An empty table
    // starts at "1".
    sql::Query last(dm->data(), QStringLiteral("SELECT NRGL FROM %1 ORDER BY rowid DESC LIMIT 1").arg(table()));
    last.exec();
    if (last.rowCount() == 0)
        return QStringLiteral("1");
    const QString text = last.value(0, 0).toString().trimmed();
    bool ok = false;
    qint64 n = text.toLongLong(&ok);
    // An empty or non-numeric last number cannot be continued, so it stops here and no number is
    // made up.
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' не є цілим числом").arg(text).toStdString());
    // The number after the last order, unless an order already carries it: a new order must never
    // merge into a stored one.
    sql::Query all(dm->data(), QStringLiteral("SELECT DISTINCT LTRIM(NRGL) FROM %1").arg(table()));
    all.exec();
    QSet<QString> stored;
    for (int r = 0; r < all.rowCount(); ++r)
        stored.insert(all.value(r, 0).toString().trimmed());
    // Adds one before the first test. If the last number is 7 and the stored ones are 7, 8 and 9,
    // then 8 and 9 are passed over and 10 is returned.
    do
        ++n;
    while (stored.contains(QString::number(n)));
    return QString::number(n);
}

void TfrmR_Order::acNewExecute() {
    cxAccountEdit->setEnabled(true);
    cxAccountEdit->setFocus();
    cxTerEdit->setEnabled(true);
    cxDaglEdit->setEnabled(true);
    cxBudgetEdit->setText(budgCode(settings().BUDG));
    cxTerEdit->setText(settings().NameTer);
    // A new order is being entered; the button stays disabled, as this window has no code that
    // enables it again.
    btLoad->setEnabled(false);
    cxDaglEdit->setDate(today());
    // The section ends as soon as the number is read, and nothing is stored yet, so the number is
    // not reserved. Another copy may still use it first, which is why rowRefusal looks again when
    // the first row is stored.
    QString num;
    {
        // Read while no other copy is storing a row: a number it is just storing counts.
        const SaveSection section(dm->data(), {kOrder});
        num = nextNumber();
    }
    cxNrglEdit->setEditText(num);
    // m_fresh equal to m_shown marks the order as not stored yet. In that state storedRowCount
    // returns 0 without a query and cxDaglExit changes the date in memory alone.
    m_fresh = num;
    m_shown = num;
    m_date = cxDaglEdit->date();
    dm->dxMemR_OR.setFields(emptyFields());
    readRecords().takeAll(dm->dxMemR_OR);
}

QString TfrmR_Order::takenElsewhereText(const QString& taken, const QString& next) {
    return QStringLiteral("Запис не внесено: розпорядження №%1 уже внесено в базу розпоряджень в іншій копії програми. "
                          "Новому розпорядженню дано №%2.\r\nЗакрийте вікно введення й додайте запис знову.")
        .arg(taken, next);
}

// Decides whether a row may be stored under num; an empty result means yes. It refuses a row
// entered for an order the window no longer shows, and the first row of a new order whose number
// has been taken meanwhile.
QString TfrmR_Order::rowRefusal(const QString& num) {
    const QString shown = numberKey(cxNrgl());
    if (num != shown)
        return QStringLiteral("Запис до розпорядження №%1 не внесено: реєстр показує розпорядження №%2.\r\n"
                              "Закрийте вікно введення й додайте запис знову.")
            .arg(num, shown);
    // Once the first row is stored, m_fresh is empty and the count below is skipped. Without that,
    // this window's own rows would count as another copy's order.
    if (m_fresh.isEmpty() || num != m_fresh)
        return {};
    sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LTRIM(NRGL) = :n").arg(table()));
    q.bind(QStringLiteral("n"), num);
    q.exec();
    if (intOf(q.value(0, 0)) == 0)
        return {};
    // Another copy stored an order of this number after "Новий" gave it here.
    m_renumbered = nextNumber();
    // The header still carries the old number at this point. The second callback in acSaveDExecute
    // moves the window to m_renumbered.
    return takenElsewhereText(num, m_renumbered);
}

// --- header fields ----------------------------------------------------------------------------

void TfrmR_Order::cxAccountChange() {
    MemTable& acc = dm->dxMemAccD;
    const QString account = cxAccountEdit->text();
    // The column test comes first because the book may not have been loaded, and locate would then
    // have no ACCOUNT column to search.
    if (acc.fieldIndex(QStringLiteral("ACCOUNT")) < 0 || !acc.locate(QStringLiteral("ACCOUNT"), {account})) {
        ErrorMessage(kUnknownAccount);
        cxAccountEdit->setFocus();
    }
    try {
        // A failure here is only reported, so the book read below is still attempted.
        loadAccKr();
    } catch (const std::exception&) {
        ia::ui().message(kBadFile);
    }
    // CheckField looks up the KVK typed in the grid in this table.
    dm->readBook(dm->dxMemKvkMB, dm->ndi(), QStringLiteral("Kvk_MB.dbf"),
                 [] { Tdm::load(dm->dxMemKvkMB, dm->ndi(), dmsql::qrSelKVK_MB); });
}

void TfrmR_Order::cxDaglExit() {
    const QDate d = cxDaglEdit->date();
    // Leaving the field without a change writes nothing.
    if (d == m_date)
        return;
    const QString num = cxNrglEdit->currentText().trimmed();
    // With no number in the field and no new order pending both strings are empty, so this branch
    // is taken as well and no statement runs.
    if (num == m_fresh) {
        // A new order has no row of this window yet; rows another copy has stored under its number
        // since "Новий" gave it here are that copy's order (the first row here will be refused).
        distr::setInAllRows(dm->dxMemR_OR, QStringLiteral("DAGL"), d);
        m_date = d;
        return;
    }
    // Rows with a nonzero KVKD keep their date; a null KVKD counts as 0. cellEdited applies the
    // same test before it stores a cell.
    const QString update =
        QStringLiteral("UPDATE %1 SET DAGL = :d WHERE LTRIM(NRGL) = :n AND IFNULL(KVKD, 0) = 0").arg(table());
    const QVariantMap params{{QStringLiteral("d"), d}, {QStringLiteral("n"), num}};
    if (num != m_shown) {
        // The number field names an order whose rows are not shown (none loaded yet, or another
        // number typed over the one loaded): its rows take the date, the rows shown keep theirs.
        const SaveSection section(dm->data(), {kOrder});
        Tdm::execute(dm->data(), update, params);
        m_date = d;
        return;
    }
    // The first function writes to the table, the second brings memory in line. m_date moves only
    // after the statement has succeeded, so after a failure the new date still counts as a change
    // and leaving the field again repeats the attempt.
    writeEveryRow(
        [&] {
            Tdm::execute(dm->data(), update, params);
            m_date = d;
            return true;
        },
        [&] {
            // The read records and the shown rows take the date together. If just one of them did,
            // this window's own change would look like a difference between them.
            readRecords().setInAll(QStringLiteral("DAGL"), d);
            distr::setInAllRows(dm->dxMemR_OR, QStringLiteral("DAGL"), d);
        });
}

void TfrmR_Order::cxTerExit() {
    // The setting changes in memory before it is written, so the new name stays in use for this
    // session even when writing fails and the error is shown.
    settings().NameTer = cxTerEdit->text();
    QString error;
    if (!WriteNameTer(&error))
        ia::ui().appError(error);
}

// --- rows -------------------------------------------------------------------------------------

void TfrmR_Order::acInsertExecute() {
    // Thrown outside the try block, so this message reaches the caller, unlike anything that
    // escapes EditOrder.
    if (cxAccountEdit->text().trimmed().isEmpty())
        throw std::runtime_error(QString(kNoAccount).toStdString());
    settings().FormMode = 1;
    try {
        EditOrder(1);
    } catch (const std::exception&) {
        // The dialog shows its own failures; what escapes it here is not reported again.
    }
}

void TfrmR_Order::acSaveDExecute(QObject* /*Sender*/) {
    const MemTable& ws = dm->dxMemR_OR;
    // The base class does the storing; this call supplies the columns, the values that differ from
    // the row, the texts and three callbacks: refuse the row, take over a replacement number, and
    // note that a new order is now stored.
    storeCurrentRow(
        ord::orderColumns(),
        [&ws](sql::Query& q) {
            // The conversion applies to the bound values alone; the row in memory keeps its text
            // as entered.
            for (const char* c : {"NOB", "POLUT", "NAZB", "NAZ", "FN", "PON", "FB", "POB", "NAMER"})
                q.bind(QString::fromLatin1(c), UkrIToLatin(ws.value(QString::fromLatin1(c)).toString()));
            if (tkvmb())
                q.bind(QStringLiteral("KPK"), QVariant());
            // 0 is the value that keeps a row open to cell edits and to a change of the order's
            // date.
            q.bind(QStringLiteral("KVKD"), 0);
        },
        "no order row to store", kInserted,
        {[this, &ws] { return rowRefusal(numberKey(ws.value(QStringLiteral("NRGL")).toString())); },
         [this] {
             if (m_renumbered.isEmpty())
                 return;
             // Say 12 was taken and 13 found: the field, m_fresh and m_shown all become 13, while
             // the row in the entry dialog still carries 12. rowRefusal then turns that row away
             // because its number differs from the field, so it has to be entered again. The list
             // is refilled first because filling changes the edit text.
             fillNumbers();
             cxNrglEdit->setEditText(m_renumbered);
             m_fresh = m_renumbered;
             m_shown = m_renumbered;
             m_renumbered.clear();
         },
         [this, &ws] {
             // The order now exists in the table, so its later rows must pass without the check
             // for a taken number.
             if (numberKey(ws.value(QStringLiteral("NRGL")).toString()) == m_fresh)
                 m_fresh.clear();
         }});
}

void TfrmR_Order::acDeleteExecute() { deleteCurrentRow(kDeleteQuestion, false); }

// --- exchange file, print ---------------------------------------------------------------------

void TfrmR_Order::acSaveVddExecute() {
    // The file takes the marked rows as shown: only while they are what Order.dbf holds.
    if (requireShownAsStored(StaleAt::File))
        ord::acSaveOrderFile(*this);
}

void TfrmR_Order::acPrintDistrExecute() {
    if (requireShownAsStored(StaleAt::Print))
        distr::runPrint(PrintOrderPr, kPrintFailed);
}

// --- grid editing -----------------------------------------------------------------------------

void TfrmR_Order::CheckField(const QString& fieldName, const QVariant& value) {
    const QString field = fieldName.toUpper();
    const qint64 n = intOf(value);
    QStringList faults;
    // The shared rules go first, and a column they handle does not reach the branches below. A
    // column known to neither adds no fault. Faults are collected and handed over together at the
    // end.
    if (checkCommonField(field, value, faults)) {
        // checked as in the distribution register
    } else if (field == u"KVK") {
        codeFault(faults, n, dm->dxMemKvkMB, QStringLiteral("KVK"), "Відсутній КВК!", "Введений КВК відсутній в довіднику!");
    } else if (field == u"KPK" && settings().VidB == u"ПКВМБ") {
        codeFault(faults, n, dm->dxMemR_ZppMb, QStringLiteral("KPK"), "Відсутній КПК!", "Введений КПК відсутній в довіднику!");
    }
    throwFaults(faults);
}

void TfrmR_Order::UpdateField(const QString& fieldName, const QVariant& value) {
    // The column's name comes from this register's own list, never from what was typed.
    const QString field = fieldName.toUpper();
    if (!ord::orderColumns().contains(field))
        throw std::runtime_error("not a column of the order table");
    writeCell(field, value);
}

void TfrmR_Order::cellEdited(const QString& fieldName, QVariant& value) {
    MemTable& ws = dm->dxMemR_OR;
    const QString field = fieldName.toUpper();
    // Empty entries first, as each column's rule says.
    replaceEmptyEntry(field, value, {QStringLiteral("KPOL"), QStringLiteral("KFK"), QStringLiteral("KEKV")},
                      {QStringLiteral("S0")});
    // An MFO of one digit counts as not given: 7 becomes 0, while 12 is kept for the check below.
    // value is a reference, so the caller sees the replacement too.
    if (field == u"MFO" && QString::number(intOf(value)).size() <= 1)
        value = 0;
    // Such a row is closed to editing: the method ends before anything is checked or stored.
    if (intOf(ws.value(QStringLiteral("KVKD"))) != 0)
        return;
    // Runs before the write, so a refused value never gets as far as the table.
    CheckField(field, value);
    writeCurrentRecord([&] { editCommonCell(field, value, true); });
}

void TfrmR_Order::cellPicker(const QString& fieldName) {
    MemTable& ws = dm->dxMemR_OR;
    const QString field = fieldName.toUpper();
    // The picker needs a current row, and it leaves alone the rows that cellEdited does not store.
    if (ws.currentRow() < 0 || intOf(ws.value(QStringLiteral("KVKD"))) != 0)
        return;
    // An account belongs to a bank, so with no MFO in the row there is nothing to choose from yet.
    if (field == u"NLSK" && intOf(ws.value(QStringLiteral("MFO"))) == 0)
        return;
    try {
        if (field == u"MFO") {
            pickBank();
        } else if (field == u"NLSK") {
            // The credit accounts alone, as the entry dialog offers them.
            const QString account = pick(SelectAccKr, ws.text(QStringLiteral("NLSK")));
            // The row takes the account before it is checked and stored. If either step throws,
            // the catch block puts the row back.
            distr::setRowValues(ws, {{QStringLiteral("NLSK"), account}});
            CheckField(field, account);
            writeCurrentRecord([&] { UpdateField(QStringLiteral("NLSK"), account); });
        }
    } catch (...) {
        // A choice that was refused or not stored leaves the row as the table holds it.
        restoreCurrentRow();
        // Passed on after the row is restored, so the caller still learns why the choice was not
        // kept.
        throw;
    }
}
