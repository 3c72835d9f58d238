/*
 * Runs the register window of payment documents: the user chooses a period, a fund and an account,
 * loads three working sets into grid tabs, and adds, edits, marks, deletes, prints or exports
 * their rows. The form's fields are copied by syncChoice into the values that the inherited loads
 * and writers read, so handlers call it before they act. The grids are bound to working sets owned
 * by the data module, which the window empties when it closes. Edit forms, printing and the
 * balance window are reached through registerCommands(), whose entries are tested before a call.
 * The free functions at the top hold the rules for order kinds and period dates and touch no
 * widgets.
 */
#include "documents/clR_Docum.h"

#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/clR_DocumHlp.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/ToolBars.h"
#include "platform/widgets/WindowKeys.h"
#include "refbooks/clAcc.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clRSK.h"
#include "xlreport/XlRpt.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace docs {

// The one table through which the register reaches the edit forms, the print and the balance
// window. It is created at the first call and lives until the program ends, so pointers to its
// entries, as insertOrder takes them, stay valid.
RegisterCommands& registerCommands() {
    static RegisterCommands commands;
    return commands;
}

// Decides which kinds of payment order the menus offer, from the fund digit and the first four
// characters of the account. The four flags stand in the order expenditure, other clients, cash,
// transfers. The event matters because it settles whether the fund or the account is tested first.
OrderKinds orderKinds(KindEvent event, const QString& fund, const QString& account) {
    const QString a = account.left(4);
    const bool zero = fund == QLatin1String("0");
    const bool transferAccount = a == QLatin1String("3545") || a == QLatin1String("3546") || a == QLatin1String("3525");
    static const QStringList kAllThree = {"3541", "3542", "3543", "3544", "3531", "3532"};
    const OrderKinds onlyOther{false, true, false, false};
    const OrderKinds onlyTransfers{false, false, false, true};
    const OrderKinds expenditureCash{true, false, true, false};
    // For fund "0" with an account starting 3545 the answer depends on the event: entering the
    // orders tab gives only the other-clients kind, because the fund is tested first, while a
    // change of account gives only transfers. Swapping the tests in one branch changes what the
    // user is offered.
    switch (event) {
    case KindEvent::EnterOrders:
        if (zero)
            return onlyOther;
        if (transferAccount)
            return onlyTransfers;
        break;
    case KindEvent::AccountChanged:
        if (transferAccount)
            return onlyTransfers;
        if (zero)
            return onlyOther;
        break;
    case KindEvent::FundChanged:
        // The account takes no part here, since fundEdited has just cleared it and passes an empty
        // one.
        return zero ? onlyOther : expenditureCash;
    }
    // Reached when neither the fund nor the transfer accounts decided. An account starting 3541
    // gets expenditure, cash and transfers; one starting 3521, or a number still shorter than four
    // digits, gets expenditure and cash.
    if (kAllThree.contains(a))
        return {true, false, true, true};
    return expenditureCash;
}

// Entry i of the list is the year 2005 + i, and periodBounds turns an index back into a year with
// the same base, so the two must change together. The qMax keeps 2005 in the list even when the
// clock stands earlier, so the list is not empty.
QStringList periodYears(const QDate& today) {
    QStringList years;
    for (int y = 2005; y <= qMax(2005, today.year()); ++y)
        years << QString::number(y);
    return years;
}

// Turns the zero-based index of the selection list into the first and last date of the period,
// both included. Months and quarters are taken in the year of `today`; a day and a free period
// both start out as today to today.
std::pair<QDate, QDate> periodBounds(PeriodKind kind, int selection, const QDate& today) {
    const int y = today.year();
    switch (kind) {
    case PeriodKind::Month: {
        // The index is clamped before it becomes a month, so -1 (nothing selected) gives January
        // and no invalid date can arise. Index 1 gives the first to the last day of February, leap
        // years included.
        const QDate first(y, qBound(0, selection, 11) + 1, 1);
        return {FirstDayOfMonth(first), LastDayOfMonth(first)};
    }
    case PeriodKind::Quarter: {
        const int q = qBound(0, selection, 3) + 1;
        return {FirstDayOfQuarter(y, q), LastDayOfQuarter(y, q)};
    }
    case PeriodKind::Year: {
        // With nothing selected the current year is used; otherwise index 3 means 2005 + 3 = 2008.
        const int year = selection < 0 ? y : 2005 + selection;
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    }
    case PeriodKind::Day:
    case PeriodKind::Free: break;
    }
    return {today, today};
}

namespace {

const QStringList kMonths = {"Січень", "Лютий",    "Березень", "Квітень",  "Травень",  "Червень",
                             "Липень", "Серпень",  "Вересень", "Жовтень",  "Листопад", "Грудень"};
const QStringList kQuarters = {"I квартал", "ІІ квартал", "ІІІ квартал", "ІV квартал"};

// Builds a read-only grid column; documents are changed through the edit forms, not in the grid.
// Integer columns also get the code width that belongs to their field name.
GridColumn col(const QString& field, const QString& caption, int width, GridColumn::Kind kind = GridColumn::Text) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.readOnly = true;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(c.field);
    return c;
}
// A money column shows its values and its footer total in the same kopecks format, so a total
// reads like the amounts above it.
GridColumn money(const QString& field, const QString& caption) {
    GridColumn c = col(field, caption, 100, GridColumn::Money);
    c.format = DataGrid::kopecksFormat();
    c.footerSum = true;
    c.footerFormat = DataGrid::kopecksFormat();
    return c;
}
// The narrow first column of the three grids draws the row state as a picture: 3 (deleted) and 4
// (marked) have an image, other states have none. Sorting and filtering are switched off for it.
GridColumn state() {
    GridColumn c = col(QStringLiteral("OP"), QString(), 24, GridColumn::StateImage);
    c.images.insert(3, formButtonImage(2));
    c.images.insert(4, formButtonImage(3));
    c.sortable = false;
    c.filterable = false;
    return c;
}

QVector<GridColumn> legalColumns() {
    using K = GridColumn;
    return {state(),
            col("NREE", "№ реєстру", 60, K::Integer),
            col("NP", "№ з/п", 50, K::Integer),
            col("DATER", "Дата реєстру", 80, K::Date),
            col("KEKV", "КЕКВ", 50, K::Integer),
            col("DATEDOC", "Дата док-та", 80, K::Date),
            col("NDOC", "№ док-та", 100),
            money("S", "Сума"),
            money("SO", "Сума передоплати"),
            col("EDRPOUK", "ЄДРПОУ_К", 90),
            col("POLUT", "Одержувач", 200),
            col("DATEPOCH", "Дата початку", 80, K::Date),
            col("DATETERM", "Термін дії", 80, K::Date),
            col("NOTE", "Інші суттєві умови", 150),
            col("BUDGET", "Бюджет", 90),
            col("KVK", "КВК", 40, K::Integer),
            col("KPK", "КПК", 60, K::Integer),
            col("KFK", "КФК", 60, K::Integer),
            col("KPOL", "КПОЛ", 100)};
}
QVector<GridColumn> financialColumns() {
    using K = GridColumn;
    return {state(),
            col("NREE", "№ реєстру", 60, K::Integer),
            col("NP", "№ з/п", 50, K::Integer),
            col("DATER", "Дата реєстру", 80, K::Date),
            col("KEKV", "КЕКВ", 50, K::Integer),
            col("DATEDOC", "Дата док-та", 80, K::Date),
            col("NDOC", "№ док-та", 100),
            col("DATEDOCF", "Дата док.фінзобов.", 80, K::Date),
            col("NDOCF", "№ док.фінзобов.", 100),
            money("S", "Сума"),
            money("SO", "Сума передоплати"),
            col("NOTE", "Дата погашення", 100),
            col("DATERZ", "Дата прийняття", 80, K::Date),
            col("EDRPOUK", "ЄДРПОУ_К", 90),
            col("POLUT", "Одержувач", 200),
            col("NAZB", "Назва банку", 150),
            col("MFOK", "МФО_К", 60),
            col("NLSK", "Рахунок_К", 110),
            col("NPRZ", "№ з/п у реєстрі", 60, K::Integer),
            col("BUDGET", "Бюджет", 90),
            col("KVK", "КВК", 40, K::Integer),
            col("KPK", "КПК", 60, K::Integer),
            col("KFK", "КФК", 60, K::Integer),
            col("KPOL", "КПОЛ", 100)};
}
QVector<GridColumn> orderColumns() {
    using K = GridColumn;
    return {state(),
            col("ND", "№ док-та", 80),
            col("DA", "Дата док-та", 80, K::Date),
            col("DATERZ", "Дата введення", 80, K::Date),
            money("S", "Сума по документу"),
            col("KOKPO", "ЄДРПОУ_К", 90),
            col("POLUT", "Одержувач", 200),
            col("MFO", "МФО_К", 60),
            col("NAZB", "Назва банку", 150),
            col("NLSK", "Рахунок_К", 110),
            col("NAZ", "Призначення платежу", 250),
            col("DATEDOC", "Дата док.", 80, K::Date),
            col("NDOC", "№ док.", 100),
            col("DATEDOCU", "Дата док.зобов.", 80, K::Date),
            col("NDOCU", "№ док.зобов. ", 100),
            col("KVK", "КВК", 40, K::Integer),
            col("KPK", "КПК", 60, K::Integer),
            col("KFK", "КФК", 60, K::Integer),
            col("KPOL", "КПОЛ", 100),
            col("KEKV", "КЕКВ", 50, K::Integer),
            money("S1", "Сума 1"),
            col("KEKV1", "КЕКВ 2", 50, K::Integer),
            money("S2", "Сума 2"),
            col("KEKV2", "КЕКВ 3", 50, K::Integer),
            money("S3", "Сума 3"),
            col("KEKV3", "КЕКВ 4", 50, K::Integer),
            money("S4", "Сума 4"),
            col("KOKPOR", "ЕДРПОУ_А", 90),
            col("MFOP", "МФО_A", 60)};
}

// A blank state counts as 0.
int stateOf(const MemTable& t, int row) { return int(t.value(row, QStringLiteral("OP")).toLongLong()); }

}  // namespace
}  // namespace docs

using namespace docs;

// Builds the window in an order that matters: actions first, then the tool bar and menus that show
// them, and the signal connections last, so that filling the widgets does not run handlers that
// need parts not yet made.
TfrmR_Docum::TfrmR_Docum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmR_Docum"));
    setWindowTitle(QStringLiteral("Платіжні документи"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    // Makes a window action and adds it to the window itself, so that its key works even when no
    // visible menu holds it. A null handler leaves the action unconnected here, and the caller
    // then connects it on its own.
    auto action = [this](const QString& name, const QString& text, const QKeySequence& key,
                         void (TfrmR_Docum::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { ia::guarded([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    acExec = action("acExec", "Завантажити", {}, &TfrmR_Docum::acExecExecute);
    acInsertItemUF = action("acInsertItemUF", "Додати запис до реєстру ", QKeySequence(Qt::CTRL | Qt::Key_Insert),
                            &TfrmR_Docum::acInsertItemUFExecute);
    acInsertItem = action("acInsertItem", "за видатками", QKeySequence(Qt::Key_Insert), nullptr);
    acInsertItem2 = action("acInsertItem2", "за рахунками інших клієнтів", QKeySequence(Qt::CTRL | Qt::Key_V), nullptr);
    acInsertItem1 = action("acInsertItem1", "за виплатою готівки", QKeySequence(Qt::CTRL | Qt::Key_W), nullptr);
    acInsertItem3 = action("acInsertItem3", "міжбюдж.трансферти, поверн.фінанс.", QKeySequence(Qt::CTRL | Qt::Key_H),
                           nullptr);
    acInsertItem3->setToolTip(QStringLiteral("за міжбюджетними трансфертами"));
    // The four kinds share one handler; their actions were made without one.
    for (auto [a, vzk] : {std::pair{acInsertItem, 6}, {acInsertItem2, 2}, {acInsertItem1, 7}, {acInsertItem3, 5}}) {
        connect(a, &QAction::triggered, this, [this, vzk] { ia::guarded([&] { insertOrder(vzk); }); });
    }
    // The keys that add a document work from every field: in the account field Ctrl+Ins is no copy.
    WindowKeys::claim(this, {acInsertItemUF->shortcut(), acInsertItem->shortcut()});
    acUpdate = action("acUpdate", "&Змінити", QKeySequence(Qt::CTRL | Qt::Key_Return), &TfrmR_Docum::acUpdateExecute);
    acEnable = action("acEnable", "&Відмітити", {}, &TfrmR_Docum::acEnableExecute);
    acEnableAll = action("acEnableAll", "Відмітити всі записи ", {}, &TfrmR_Docum::acEnableAllExecute);
    acRecallAll = action("acRecallAll", "Зняти відмітку з записів ", {}, &TfrmR_Docum::acRecallAllExecute);
    acDelete = action("acDelete", "&Вилучити", QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr);
    // The delete is inherited and knows nothing of the tab widget, so the tab it works on is
    // handed over through ActiveTab just before the call.
    connect(acDelete, &QAction::triggered, this, [this] {
        ActiveTab = activeTab();
        ia::guarded([&] { acDeleteExecute(); });
    });
    acPrintPd = action("acPrintPd", "Друк ПД", QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmR_Docum::acPrintPdExecute);
    Excel_Export = action("Excel_Export_3", "Excel", {}, &TfrmR_Docum::Excel_Export_3);
    Excel_Export->setToolTip(QStringLiteral("Записати документи в таблицю Excel"));
    acZal = action("acZal", "Залишки", {}, &TfrmR_Docum::acZalExecute);
    acZal->setToolTip(QStringLiteral("Залишки зобов\"язань/фінансових зобов\"язань"));
    acHelp = action("acHelp", "Допомога", {}, &TfrmR_Docum::acHelpExecute);
    acExit = action("acExit", "Вихід", {}, nullptr);
    // Leaving through reject ends in done(), which empties the working sets.
    connect(acExit, &QAction::triggered, this, &QDialog::reject);

    // --- tool bar
    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(acExec);
    btAdd = new QToolButton(this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btAdd->setIcon(formButtonImage(0));
    btAdd->setText(QStringLiteral("Додати"));
    btAdd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pmAdd = new QMenu(this);
    // A click adds a commitment straight away. On the orders tab it does nothing by itself,
    // because an order needs a kind, which is picked from the drop-down menu that tabChanged
    // attaches.
    connect(btAdd, &QToolButton::clicked, this, [this] {
        if (activeTab() != DocTab::Orders)
            acInsertItemUF->trigger();
    });
    ToolBar1->addWidget(btAdd);
    acUpdate->setIcon(formButtonImage(1));
    acEnable->setIcon(formButtonImage(3));
    acDelete->setIcon(formButtonImage(2));
    acHelp->setIcon(formButtonImage(19));
    // The tool bar's print button is a copy of the action: hiding it off the order tab must not take
    // the action's key away.
    tbPrint = new QAction(acPrintPd->text(), this);
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    connect(tbPrint, &QAction::triggered, acPrintPd, &QAction::trigger);
    ToolBar1->addActions({acUpdate, acEnable, acEnableAll, acRecallAll, acDelete, tbPrint, Excel_Export, acZal, acHelp, acExit});
    layout->addWidget(ToolBar1);

    // --- the choice
    auto* choice = new QHBoxLayout;
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems({"День", "Місяць", "Квартал", "Рік", "Довільний"});
    lbSel = new QLabel(QStringLiteral("на"), this);
    cbSel = new QComboBox(this);
    cbSel->setObjectName(QStringLiteral("cbSel"));
    lbSD = new QLabel(QStringLiteral("з"), this);
    stDaEdit = new DateEdit(this);
    stDaEdit->setObjectName(QStringLiteral("stDa"));
    lbFD = new QLabel(QStringLiteral("по"), this);
    FinDAEdit = new DateEdit(this);
    FinDAEdit->setObjectName(QStringLiteral("FinDA"));
    cbSK = new ButtonEdit(this);
    cbSK->setObjectName(QStringLiteral("cbSK"));
    cbSK->setDigitsMask(1);
    aAccount = new ButtonEdit(this);
    aAccount->setObjectName(QStringLiteral("aAccount"));
    aAccount->setDigitsMask(14);
    lbAccountHint = new QLabel(QStringLiteral("Увага! Виберіть РАХУНОК."), this);
    choice->addWidget(new QLabel(QStringLiteral("Період"), this));
    choice->addWidget(cbPeriod);
    choice->addWidget(lbSel);
    choice->addWidget(cbSel);
    choice->addWidget(lbSD);
    choice->addWidget(stDaEdit);
    choice->addWidget(lbFD);
    choice->addWidget(FinDAEdit);
    choice->addWidget(new QLabel(QStringLiteral("Фонд"), this));
    choice->addWidget(cbSK);
    choice->addWidget(new QLabel(QStringLiteral("Рахунок"), this));
    choice->addWidget(aAccount);
    choice->addWidget(lbAccountHint);
    choice->addStretch();
    layout->addLayout(choice);

    // --- the grid's tabs
    cxGrid1 = new QTabWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Creates a grid over a working set of the data module and adds it as the next tab. The calls
    // below must keep the order legal, financial, orders, because activeTab() converts the tab
    // index directly into a DocTab.
    auto makeGrid = [this](const QString& name, MemTable& set, const QString& caption) {
        auto* g = new DataGrid(cxGrid1);
        g->setObjectName(name);
        g->setMoneyFormat(DataGrid::kopecksFormat());
        g->setTable(&set);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // pmGrid is created only after the grids; the lambda reads the member when the user asks
        // for the menu, by which time it exists.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            pmGrid->popup(g->mapToGlobal(p));
        });
        // A double click marks through the row state, not the grid's own marks.
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { ia::guarded([&] { acEnableExecute(); }); });
        cxGrid1->addTab(g, caption);
        return g;
    };
    gridZU = makeGrid(QStringLiteral("gridZU"), dm->dxMemR_ZU, QStringLiteral("Юридичні зобов\"язання"));
    gridZF = makeGrid(QStringLiteral("gridZF"), dm->dxMemR_ZF, QStringLiteral("Фінансові зобов\"язання"));
    gridZP = makeGrid(QStringLiteral("gridZP"), dm->dxMemR_ZP, QStringLiteral("Платіжні доручення"));
    layout->addWidget(cxGrid1, 1);

    // --- the pop-up menu: its own items, shown by tab and kind rules
    pmGrid = new QMenu(this);
    // Makes a menu item that stands in for a window action: it copies the text and the key and
    // passes a click on. Being an object of its own, it can be hidden by tab or kind while the
    // window's action and its key go on working.
    auto item = [this](QAction* source) {
        QAction* a = pmGrid->addAction(source->text());
        a->setShortcut(source->shortcut());
        a->setShortcutVisibleInContextMenu(true);
        a->setShortcutContext(Qt::WidgetShortcut);  // the keys belong to the window's actions
        connect(a, &QAction::triggered, source, &QAction::trigger);
        return a;
    };
    miInsertUF = item(acInsertItemUF);
    miKind6 = item(acInsertItem);
    miKind2 = item(acInsertItem2);
    miKind7 = item(acInsertItem1);
    miKind5 = item(acInsertItem3);
    miUpdate = item(acUpdate);
    miDelete = item(acDelete);
    miPrint = item(acPrintPd);
    // Must come after the items above, because applyKinds sets the visibility of the four kind
    // items through their pointers.
    applyKinds({});

    // The period box got its entries before this connection, so the first currentIndexChanged went
    // unheard; FormShow makes up for it by calling cbPeriodChange itself.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, [this] { cbPeriodChange(); });
    // The signal activated comes only from a choice by the user. cbPeriodChange can therefore
    // clear and refill this list without cbSelChange running on half-filled contents.
    connect(cbSel, &QComboBox::activated, this, [this] { cbSelChange(); });
    connect(stDaEdit, &DateEdit::dateChanged, this, [this] { syncChoice(); });
    connect(FinDAEdit, &DateEdit::dateChanged, this, [this] { syncChoice(); });
    connect(cbSK, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([&] { fundPick(); }); });
    connect(aAccount, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([&] { accountPick(); }); });
    connect(cbSK, &QLineEdit::editingFinished, this, [this] { ia::guarded([&] { cbSKExit(); }); });
    // The fund field has two handlers: fundEdited runs at each change of the text, also one made
    // by the program, while cbSKExit above runs when the user finishes the entry and completes the
    // digit with the fund's name.
    connect(cbSK, &QLineEdit::textChanged, this, [this] { fundEdited(); });
    connect(aAccount, &QLineEdit::textChanged, this, [this] { accountEdited(); });
    // Connected only now because adding the first tab already changes the current index, and
    // tabChanged needs the menu items.
    connect(cxGrid1, &QTabWidget::currentChanged, this, [this] { tabChanged(); });

    EnterAsTab::install(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cbPeriod, stDaEdit, FinDAEdit, cbSel, aAccount, cbSK})
        EnterAsTab::setMovesFocus(w, true);

    // The working sets get their columns (and lose what an earlier register left) at once.
    try {
        for (DocTab tab : {DocTab::Legal, DocTab::Financial, DocTab::Orders})
            Tdm::load(set(tab), dm->data(), docsql::registerSelect(tab),
                      {{"stDa", today()}, {"FinDA", today()}, {"acc", QStringLiteral("\x01")}, {"fund", -1}});
    } catch (const std::exception&) {
        // A damaged table shows its message at the load.
    }
    applyColumns();
    MarkedCount = 0;
    // Makes this window the one the rest of the program finds as the open register.
    setDocumRegister(this);
    resize(1000, 600);
}

// Empties the sets unless closing already did so. The global pointer is reset only while it still
// names this window, so a register opened later keeps its own registration.
TfrmR_Docum::~TfrmR_Docum() {
    closeSets();
    if (documRegister() == this)
        setDocumRegister(nullptr);
}

// Gives each grid its columns, leaving out those whose field its working set does not have. It
// depends on what is loaded, which is why it runs in the constructor and again after
// acExecExecute.
void TfrmR_Docum::applyColumns() {
    const std::pair<DataGrid*, QVector<GridColumn>> grids[] = {
        {gridZU, legalColumns()}, {gridZF, financialColumns()}, {gridZP, orderColumns()}};
    for (const auto& [grid, all] : grids) {
        QVector<GridColumn> cols;
        for (const GridColumn& c : all)
            if (grid->table()->fieldIndex(c.field) >= 0)
                cols << c;
        grid->setColumns(cols);
    }
}

// An index of -1, which a tab widget reports when it has no current tab, becomes 0, the legal
// commitments.
DocTab TfrmR_Docum::activeTab() const { return DocTab(qBound(0, cxGrid1->currentIndex(), 2)); }

// The field shows the digit and the name together, as in "1-name", and only the first character
// identifies the fund. An empty field gives an empty string.
QString TfrmR_Docum::fundDigit() const { return cbSK->text().left(1); }

// Copies the fields into the inherited members that the loads, the writers and the edit forms work
// from. Those members are only as fresh as the last call, so code that sets a field and then
// relies on its value has to come through here.
void TfrmR_Docum::syncChoice() {
    Account = aAccount->text().trimmed();
    FundDigit = fundDigit();
    Period = PeriodKind(qBound(0, cbPeriod->currentIndex(), 4));
    stDa = stDaEdit->date();
    FinDA = FinDAEdit->date();
}

// Sets both ends of the period. Between the two setDate calls the members can briefly hold the new
// start with the old end; the closing syncChoice makes the pair consistent, whether or not the
// date fields signalled a change.
void TfrmR_Docum::SetPeriod(const QDate& from, const QDate& to) {
    stDaEdit->setDate(from);
    FinDAEdit->setDate(to);
    syncChoice();
}

// Brings the window to its starting state and must be called before it is shown, as ShowR_Docum
// does. The steps depend on each other: the fund is filled in before reloadAccounts, which selects
// accounts by its digit.
void TfrmR_Docum::FormShow() {
    // While this is set, fundEdited and accountEdited still copy the choice but neither clear the
    // account nor rebuild the order kinds, so filling the fields here does not count as an edit by
    // the user.
    m_opening = true;
    // Setting the index that is already current sends no signal, so in that case the handler is
    // called directly; otherwise the dates and the visible fields would not be prepared.
    if (cbPeriod->currentIndex() != 0)
        cbPeriod->setCurrentIndex(0);
    else
        cbPeriodChange();
    // When the fund book can be read, its first row becomes the default choice, shown as digit and
    // name; an empty book leaves the field alone.
    if (dm->readBook(dm->dxMemR_SK, dm->ndi(), QStringLiteral("Rsk.dbf"),
                     [] { Tdm::load(dm->dxMemR_SK, dm->ndi(), dmsql::qrSelRSK); })) {
        dm->dxMemR_SK.first();
        if (!dm->dxMemR_SK.isEmpty())
            cbSK->setText(dm->dxMemR_SK.text("Sk").trimmed() + "-" + dm->dxMemR_SK.text("Nsk").trimmed());
    }
    cxGrid1->setCurrentIndex(0);
    // Called explicitly because the tab is usually 0 already, and then setCurrentIndex sends no
    // signal.
    tabChanged();
    // Until a fund or an account is chosen the add button's menu offers no kind (the keys still work).
    for (QAction* a : pmAdd->actions())
        a->setEnabled(false);
    cbPeriod->setFocus();
    reloadAccounts();
    m_opening = false;
    syncChoice();
}

// Shows only the fields that the chosen kind of period needs, fills the selection list and
// preselects the entry holding today's date. The period is set here as well, because selecting an
// entry by code does not run cbSelChange.
void TfrmR_Docum::cbPeriodChange() {
    const auto kind = PeriodKind(qBound(0, cbPeriod->currentIndex(), 4));
    const QDate d = today();
    lbSel->show();
    cbSel->show();
    for (QWidget* w : std::initializer_list<QWidget*>{lbSD, stDaEdit, lbFD, FinDAEdit})
        w->hide();
    // Emptied first so that the count test below tells apart the kinds with a list (month,
    // quarter, year) from those without one.
    cbSel->clear();
    int selection = 0;
    switch (kind) {
    case PeriodKind::Day:
        lbSel->hide();
        cbSel->hide();
        stDaEdit->show();
        break;
    case PeriodKind::Month:
        cbSel->addItems(kMonths);
        selection = d.month() - 1;
        break;
    case PeriodKind::Quarter:
        cbSel->addItems(kQuarters);
        // Integer division gives the zero-based quarter: October is (10 - 1) / 3 = 3, the fourth
        // entry, and March is (3 - 1) / 3 = 0, the first.
        selection = (d.month() - 1) / 3;
        break;
    case PeriodKind::Year:
        cbSel->addItems(periodYears(d));
        // The last entry of periodYears is the current year.
        selection = cbSel->count() - 1;
        break;
    case PeriodKind::Free:
        lbSel->hide();
        cbSel->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{lbSD, stDaEdit, lbFD, FinDAEdit})
            w->show();
        break;
    }
    if (cbSel->count() > 0)
        cbSel->setCurrentIndex(selection);
    const auto [from, to] = periodBounds(kind, selection, d);
    SetPeriod(from, to);
}

void TfrmR_Docum::cbSelChange() {
    const auto kind = PeriodKind(qBound(0, cbPeriod->currentIndex(), 4));
    if (kind == PeriodKind::Day || kind == PeriodKind::Free)
        return;
    const auto [from, to] = periodBounds(kind, cbSel->currentIndex(), today());
    SetPeriod(from, to);
}

// Loads the three working sets for the current choice, which must include an account. The
// inherited loadSet takes its parameters from LoadedWith, so that member has to be filled before
// the first load.
void TfrmR_Docum::acExecExecute() {
    syncChoice();
    if (cbPeriod->currentIndex() < 0 || Account.isEmpty()) {
        ia::ui().message(QStringLiteral("Потрібно задати параметри відбору!"));
        return;
    }
    // For a single day the end date field is hidden and may hold an older value, so it takes the
    // start date; the syncChoice after it carries the new end into FinDA.
    if (Period == PeriodKind::Day)
        FinDAEdit->setDate(stDaEdit->date());
    syncChoice();
    // The choice the sets are loaded with stays theirs: a write refused later loads its set again
    // with it, whatever the fields show by then.
    LoadedWith = choiceNow();
    try {
        ShowMessageWindow(QStringLiteral("Завантажуються юридичні зобов\"язання ..."));
        loadSet(DocTab::Legal);
        AddMessageLine(QStringLiteral("Завантажуються фінансові зобов\"язання ..."));
        loadSet(DocTab::Financial);
        AddMessageLine(QStringLiteral("Завантажуються платіжні документи ..."));
        loadSet(DocTab::Orders);
        HideMessageWindow();
        MarkedCount = 0;
    } catch (const std::exception& e) {
        // The progress window is taken down on this path too, before the message appears. Sets
        // loaded before the failure keep their new rows.
        HideMessageWindow();
        // A table found damaged is named, with what was found; else the words say it all.
        ia::ui().message(sql::loadFailureText(e, QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура")));
    }
    applyColumns();
}

// Opens the edit form for a new commitment on the active tab. FormMode and the second argument of
// the entry both tell the form what is wanted: 1 for a new document, 0 for a change to an existing
// one.
void TfrmR_Docum::acInsertItemUFExecute() {
    syncChoice();
    if (Account.isEmpty()) {
        ia::ui().errorMessage(QStringLiteral("Не вказано рахунок платника!"));
        return;
    }
    settings().FormMode = 1;
    const RegisterCommands& c = registerCommands();
    switch (activeTab()) {
    case DocTab::Legal:
        if (c.EditCommitUr)
            c.EditCommitUr(dm->dxMemR_ZU, 1);
        break;
    case DocTab::Financial:
        if (c.EditCommitFin)
            c.EditCommitFin(dm->dxMemR_ZF, 1);
        break;
    // A new order needs a kind, so it goes through insertOrder instead.
    case DocTab::Orders: break;
    }
}

// Opens the edit form for a new payment order of kind `vzk`: 6 expenditure, 2 accounts of other
// clients, 7 cash, 5 transfers. These are the values the constructor binds to the four actions,
// and acUpdateExecute reads the same codes back from the row's VZK.
void TfrmR_Docum::insertOrder(int vzk) {
    syncChoice();
    if (Account.isEmpty()) {
        ia::ui().errorMessage(QStringLiteral("Не вказано рахунок платника!"));
        return;
    }
    settings().FormMode = 1;
    proposeDocNo(vzk);  // a stored number that is not whole stops here with its error
    const RegisterCommands& c = registerCommands();
    // Takes a pointer to the entry so that nothing is copied. The last branch catches whatever is
    // not 6, 2 or 7, so a further kind would need its own branch before it.
    const RegisterCommands::Entry* entry = vzk == 6   ? &c.EditPayOrder
                                           : vzk == 2 ? &c.EditPayOther
                                           : vzk == 7 ? &c.EditPayCash
                                                      : &c.EditPaySubv;
    if (*entry)
        (*entry)(dm->dxMemR_ZP, 1);
}

// Opens the current row in the form that suits it. Without a current row, or with a state that may
// not be edited, it returns without opening anything.
void TfrmR_Docum::acUpdateExecute() {
    syncChoice();
    settings().FormMode = 1;
    const RegisterCommands& c = registerCommands();
    const DocTab tab = activeTab();
    MemTable& t = set(tab);
    if (t.currentRow() < 0)
        return;
    const int op = stateOf(t, t.currentRow());
    if (tab != DocTab::Orders) {
        // A commitment can be edited only when stored (0) or already edited (1); new, deleted and
        // marked rows are left alone.
        if (op != 0 && op != 1)
            return;
        settings().FormMode = 0;
        // Has to run before the form opens: it keeps the row as it was read, which the writer
        // later compares with the stored record and puts back when the store fails.
        rememberEdit(tab);
        const RegisterCommands::Entry& entry = tab == DocTab::Legal ? c.EditCommitUr : c.EditCommitFin;
        if (entry)
            entry(t, 0);
        return;
    }
    // Orders are less strict than commitments: only a deleted row is refused, so a marked order
    // can still be edited.
    if (op == 3)
        return;
    const int vzk = int(t.value(t.currentRow(), QStringLiteral("VZK")).toLongLong());
    // Unlike in insertOrder, the kind comes from stored data, so an unknown or blank VZK (blank
    // counts as 0) gives a null pointer and no form opens.
    const RegisterCommands::Entry* entry = vzk == 6   ? &c.EditPayOrder
                                           : vzk == 2 ? &c.EditPayOther
                                           : vzk == 7 ? &c.EditPayCash
                                           : vzk == 5 ? &c.EditPaySubv
                                                      : nullptr;
    if (!entry)
        return;
    settings().FormMode = 0;
    rememberEdit(tab);  // also OldDocNo and OldDocDate
    if (*entry)
        (*entry)(t, 0);
}

// Toggles the mark on the current row: state 0 becomes 4 and 4 becomes 0. Rows in states 1, 2 and
// 3 stay as they are, because overwriting their state would lose the pending change or the
// deletion it records.
void TfrmR_Docum::acEnableExecute() {
    const DocTab tab = activeTab();
    MemTable& t = set(tab);
    if (t.isEmpty() || t.currentRow() < 0)
        return;
    MemTable::FreezeGuard freeze(t);
    const int row = t.currentRow();
    const int op = stateOf(t, row);
    // Marks on financial commitments are left out of MarkedCount; the legal and order tabs share
    // the one counter. With a count of 2, marking an order gives 3 and marking a financial
    // commitment leaves 2.
    const int counted = tab == DocTab::Financial ? 0 : 1;
    if (op == 0) {
        t.setValue(row, t.field(QStringLiteral("OP")), 4);
        MarkedCount += counted;
    } else if (op == 4) {
        t.setValue(row, t.field(QStringLiteral("OP")), 0);
        MarkedCount -= counted;
    }
}

void TfrmR_Docum::acEnableAllExecute() { markAll(true); }

void TfrmR_Docum::acRecallAllExecute() { markAll(false); }

// Marks every stored row of the active tab (state 0 -> 4), or takes every mark back (4 -> 0).
void TfrmR_Docum::markAll(bool mark) {
    const DocTab tab = activeTab();
    MemTable& t = set(tab);
    if (t.isEmpty())
        return;
    {
        // The guard lives only in this block, so the freeze ends before first() moves the current
        // row below.
        MemTable::FreezeGuard freeze(t);
        const int op = t.field(QStringLiteral("OP"));
        // Only rows in the expected starting state are switched, so edited, new and deleted rows
        // keep their state.
        const int from = mark ? 0 : 4;
        for (int r = 0; r < t.rowCount(); ++r)
            if (stateOf(t, r) == from)
                t.setValue(r, op, mark ? 4 : 0);
        if (tab != DocTab::Financial)
            MarkedCount = mark ? t.rowCount() : 0;
    }
    t.first();
}

void TfrmR_Docum::acPrintPdExecute() {
    if (dm->dxMemR_ZP.isEmpty())
        return;
    // The print works on a table of its own, filled by openPrintOrder from the stored record, so
    // the register's working set is not disturbed. A false result ends the command without
    // printing.
    MemTable order;
    if (openPrintOrder(order) && registerCommands().PrintPayOrder)
        registerCommands().PrintPayOrder(order);
}

void TfrmR_Docum::Excel_Export_3() {
    // The caption names two sheets, as it always did, although the report has three.
    auto notifier = std::make_shared<TWarnManagerNotif>(this);
    notifier->Caption = QStringLiteral("Звіт на двох листах");
    std::unique_ptr<TExcelReport> report = TExcelReport::CreateWithNotifier(notifier);
    report->SetTemplate(programFolder() + QStringLiteral("/Urzb.xltx"));
    report->SetConnection(&dm->data());
    report->SetParam(QStringLiteral("Date"), {DateInWords(today())});
    report->KeepFlags = 266;
    // The position decides the sheet: legal commitments go to sheet 1, financial ones to sheet 2
    // and orders to sheet 3, so the order must match the template.
    MemTable* const sets[] = {&dm->dxMemR_ZU, &dm->dxMemR_ZF, &dm->dxMemR_ZP};
    for (int i = 0; i < 3; ++i) {
        report->SetSheetIndex(i + 1);
        report->SetDataSet(sets[i]);
        report->Execute();  // every problem goes to the warning manager
    }
    // The flags cover the three Execute calls and are put back to 0 before Finish completes the
    // workbook.
    report->KeepFlags = 0;
    report->Finish(false);  // writes the workbook and opens it
}

// Opens the balances for the chosen account and period; as in the load, a single day first gets
// its end date from the start date.
void TfrmR_Docum::acZalExecute() {
    syncChoice();
    if (Period == PeriodKind::Day) {
        FinDAEdit->setDate(stDaEdit->date());
        syncChoice();
    }
    if (Account.isEmpty()) {
        ia::ui().message(QStringLiteral("Для перегляду залишків зобов\"язань/фінзобов\"язань потрібно задати рахунок!"));
        return;
    }
    // The legal tab asks for view 1; the financial and the orders tabs both ask for view 2.
    if (registerCommands().ShowR_ZalDoc)
        registerCommands().ShowR_ZalDoc(activeTab() == DocTab::Legal ? 1 : 2);
}

void TfrmR_Docum::acHelpExecute() {
    switch (activeTab()) {
    case DocTab::Legal: ShowR_ZUHlp(); break;
    case DocTab::Financial: ShowR_ZFHlp(); break;
    case DocTab::Orders: ShowR_ZPHlp(); break;
    }
}

// Completes the fund field when the entry is finished: an empty field becomes "0", and a digit
// found in the fund book gets its name appended. An unknown digit leaves the text as typed and the
// account list as it was.
void TfrmR_Docum::cbSKExit() {
    if (cbSK->text().trimmed().isEmpty())
        cbSK->setText(QStringLiteral("0"));
    const QString digit = fundDigit();
    MemTable& funds = dm->dxMemR_SK;
    // A fund set that was not loaded may have no columns, and then there is nothing to look up.
    const int sk = funds.fieldIndex(QStringLiteral("Sk"));
    if (sk < 0)
        return;
    for (int r = 0; r < funds.rowCount(); ++r) {
        if (funds.value(r, sk).toString().trimmed() == digit) {
            const QString shown = digit + "-" + funds.value(r, QStringLiteral("Nsk")).toString().trimmed();
            // Writing the text runs fundEdited, which clears the account. Without this test,
            // merely passing through the field would wipe an account already chosen.
            if (cbSK->text() != shown)
                cbSK->setText(shown);
            reloadAccounts();
            return;
        }
    }
}

// Fills the account book for the fund digit now in the field, so it has to run after the fund text
// is in its final form.
void TfrmR_Docum::reloadAccounts() {
    dm->readBook(dm->dxMemR_ACC, dm->ndi(), QStringLiteral("Accounts.dbf"),
                 [this] { dm->SelACC(fundDigit(), accountMasks(settings().VidB)); });
}

// Setting the text by code does not send editingFinished, so cbSKExit is called here to add the
// name and load the fund's accounts.
void TfrmR_Docum::fundPick() {
    const PickResult r = SelectRSK(cbSK->text());
    if (r.Confirmed) {
        cbSK->setText(r.Code);
        cbSKExit();
    }
}

void TfrmR_Docum::accountPick() {
    const PickResult r = SelectAcc(aAccount->text());
    if (r.Confirmed)
        aAccount->setText(r.Code.trimmed());
}

// Accounts are selected by fund, so a new fund drops the chosen account. Clearing it runs
// accountEdited first; applying the kinds for the fund afterwards makes the fund's rule the one
// that stands.
void TfrmR_Docum::fundEdited() {
    syncChoice();
    if (m_opening)
        return;
    aAccount->clear();
    applyKinds(orderKinds(KindEvent::FundChanged, fundDigit(), QString()));
}

// Runs at each change of the text, so the offered kinds follow the typing: "354" still gives
// expenditure and cash, and "3545" switches to transfers only.
void TfrmR_Docum::accountEdited() {
    syncChoice();
    if (m_opening)
        return;
    applyKinds(orderKinds(KindEvent::AccountChanged, fundDigit(), aAccount->text()));
}

// Puts the four flags into both menus: the grid's pop-up hides a kind that does not apply, while
// the add button's menu lists it greyed out.
void TfrmR_Docum::applyKinds(const OrderKinds& k) {
    const std::pair<bool, std::pair<QAction*, QAction*>> items[] = {{k.expenditure, {miKind6, acInsertItem}},
                                                                   {k.other, {miKind2, acInsertItem2}},
                                                                   {k.cash, {miKind7, acInsertItem1}},
                                                                   {k.transfers, {miKind5, acInsertItem3}}};
    // The keys stay with the window's actions whatever the menus offer: only the menu's copy of an
    // action is disabled, so each kind gets its own entry in the add button's menu.
    pmAdd->clear();
    for (const auto& [on, pair] : items) {
        pair.first->setVisible(on);
        QAction* entry = pmAdd->addAction(pair.second->text());
        entry->setEnabled(on);
        connect(entry, &QAction::triggered, pair.second, &QAction::trigger);
    }
}

// Fits the buttons and the pop-up menu to the active tab. Only menu items and the tool bar's print
// copy are hidden here, so the window's keys keep working on the three tabs.
void TfrmR_Docum::tabChanged() {
    const bool orders = activeTab() == DocTab::Orders;
    ActiveTab = activeTab();
    ToolBars::setDropDownMenu(btAdd, orders ? pmAdd : nullptr);
    tbPrint->setVisible(orders);
    miInsertUF->setVisible(!orders);
    miUpdate->setVisible(!orders);
    miDelete->setVisible(!orders);
    miPrint->setVisible(orders);
    if (orders) {
        // The kinds are worked out again on entry, with the fund tested before the account.
        applyKinds(orderKinds(KindEvent::EnterOrders, fundDigit(), aAccount->text()));
    } else {
        for (QAction* a : {miKind6, miKind2, miKind7, miKind5})
            a->setVisible(false);
    }
}

// Empties the working sets when the window goes away. It can be reached from closeEvent, done and
// the destructor in turn, so the flag makes the calls after the first return at once.
void TfrmR_Docum::closeSets() {
    if (m_closed)
        return;
    m_closed = true;
    LastPurpose.clear();
    for (MemTable* t : {&dm->dxMemR_ZU, &dm->dxMemR_ZF, &dm->dxMemR_ZP}) {
        // An exception is swallowed for its own set only: the other sets still get cleared, and
        // nothing escapes when the destructor is the caller.
        try {
            t->clear();
        } catch (const std::exception&) {
        }
    }
}

void TfrmR_Docum::closeEvent(QCloseEvent* event) {
    closeSets();
    QDialog::closeEvent(event);
}

// The Exit action and the Escape key both arrive here through reject, without a close event having
// been handled first.
void TfrmR_Docum::done(int r) {
    closeSets();
    QDialog::done(r);
}

// The window lives on the stack for one modal run; returning destroys it, which also withdraws it
// as the open register.
void ShowR_Docum() {
    TfrmR_Docum frmR_Docum;
    frmR_Docum.FormShow();
    ia::ui().runModal(&frmR_Docum);
}
