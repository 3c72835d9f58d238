// The register window: its choice of period, fund and account, the load into the three tabs, the
// kind rules of its menus, the marks, and the own steps of the actions that open entry windows.

#include "DocFixture.h"

#include "app/EntryPoints.h"
#include "documents/Register.h"
#include "documents/clR_Docum.h"
#include "platform/text/Currency.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/HeldLocks.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace {

const QString kAcc = QStringLiteral("35412345678901");
using docs::KindEvent;
using docs::OrderKinds;
using docs::PeriodKind;

// The state is a QVariant so that a test can store a null one as well as a number. SK 1 is the
// fund the window opens with.
QVariantMap order(int nd, const QDate& da, int vzk = 6, QVariant op = 0, const QString& acc = kAcc) {
    return {{"OP", op}, {"ND", docs::padDocNo(nd)}, {"DA", da}, {"NLSA", acc}, {"VZK", vzk}, {"SK", 1},
            {"KEKV", 2240}, {"S", QVariant::fromValue(Currency::fromWhole(nd))}};
}
// The fields are common to both commitment tables, so URZB and FINZB are both filled with it. The
// amount is 100 times the number: numbers 1 and 3 add up to 400.
QVariantMap commitment(int np, const QDate& dater, QVariant op = 0) {
    return {{"OP", op}, {"NP", np}, {"DATER", dater}, {"RRAX", kAcc}, {"KEKV", 2240}, {"SK", 1}, {"NREE", 1},
            {"S", QVariant::fromValue(Currency::fromWhole(100 * np))}};
}

// Gives the tests a register over a fixed day, two funds and one account. The window is made by
// open() or loaded() and not in SetUp, so that a test can first store its rows and set the
// commands that stand in for the entry windows.
class RegisterTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // The window takes its first period from today's date, so the day is fixed; the expected
        // periods and the title of the report depend on it.
        setToday(QDate(2026, 4, 10));
        // The commands are one object shared by the tests. It is emptied before and after each, or
        // a command could be called that refers to the local variables of a finished test.
        docs::registerCommands() = docs::RegisterCommands();
        fill("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}, {{"SK", 2}, {"NSK", "Спеціальний"}, {"TAG", 0}}});
        fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", kAcc}, {"NAZ", "Рахунок"}, {"TAG", 0}}});
    }
    void TearDown() override {
        // The window goes first, while the data module and the working sets it shows still exist.
        // The null date below then takes the fixed day back.
        window.reset();
        docs::registerCommands() = docs::RegisterCommands();
        setToday(QDate());
        DocTest::TearDown();
    }
    TfrmR_Docum& open() {
        window = std::make_unique<TfrmR_Docum>();
        // FormShow is called directly, so its steps run without the widget being shown. Tests that
        // need real focus or clicks show the window themselves.
        window->FormShow();
        return *window;
    }
    // Opens the register and loads April 2026 of the account.
    TfrmR_Docum& loaded() {
        TfrmR_Docum& w = open();
        // Choosing the month takes the one of the fixed day, so the load covers 1 to 30 April. The
        // fund is left as FormShow chose it, 1.
        w.cbPeriod->setCurrentIndex(int(PeriodKind::Month));
        w.aAccount->setText(kAcc);
        w.acExecExecute();
        return w;
    }
    std::unique_ptr<TfrmR_Docum> window;
};

TEST_F(RegisterTest, OpeningShowsTheDayTheFirstFundAndItsAccounts) {
    TfrmR_Docum& w = open();
    EXPECT_EQ(w.cbPeriod->currentIndex(), 0);
    EXPECT_EQ(w.cbSK->text(), "1-Загальний");
    EXPECT_EQ(w.stDa, QDate(2026, 4, 10));
    EXPECT_EQ(w.FinDA, QDate(2026, 4, 10));
    EXPECT_EQ(column(dm->dxMemR_ACC, "Account"), QStringList{kAcc});
    EXPECT_EQ(docs::documRegister(), &w);
    EXPECT_EQ(w.cxGrid1->count(), 3);
    EXPECT_EQ(w.cxGrid1->tabText(1), "Фінансові зобов\"язання");
    EXPECT_TRUE(ui.shown().isEmpty());
    // The register is reached from outside through documRegister(), so the pointer must be cleared
    // when the window goes.
    window.reset();
    EXPECT_EQ(docs::documRegister(), nullptr);
}

TEST_F(RegisterTest, LoadReadsThePeriodOfTheAccountWithDeletedLeftovers) {
    // Number 2 lies in May and falls out; number 3 is on the last day and is kept, though its
    // state is 3. Among the orders, 9 belongs to another account and 10 is one day too early,
    // while 8 is loaded with its null state.
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2)), commitment(2, QDate(2026, 5, 2)), commitment(3, QDate(2026, 4, 30), 3)});
    fill("FINZB.dbf", {commitment(1, QDate(2026, 4, 2))});
    fill("QV.dbf", {order(7, QDate(2026, 4, 1)), order(8, QDate(2026, 4, 2), 6, QVariant()),
                    order(9, QDate(2026, 4, 3), 6, 0, "35410000000000"), order(10, QDate(2026, 3, 31))});
    TfrmR_Docum& w = loaded();
    EXPECT_EQ(w.stDa, QDate(2026, 4, 1));
    EXPECT_EQ(w.FinDA, QDate(2026, 4, 30));
    EXPECT_EQ(ui.messageLines(), (QStringList{"Завантажуються юридичні зобов\"язання ...",
                                              "Завантажуються фінансові зобов\"язання ...",
                                              "Завантажуються платіжні документи ..."}));
    EXPECT_FALSE(ui.messageWindowVisible());
    EXPECT_EQ(column(dm->dxMemR_ZU, "NP"), (QStringList{"1", "3"}));
    EXPECT_EQ(column(dm->dxMemR_ZF, "NP"), QStringList{"1"});
    EXPECT_EQ(column(dm->dxMemR_ZP, "ND"), (QStringList{docs::padDocNo(7), docs::padDocNo(8)}));
    // 100 + 300: the row in state 3 is part of the footer sum.
    EXPECT_EQ(w.gridZU->footerText(w.gridZU->columnOf("S")), "400.00");
    EXPECT_EQ(w.gridZP->columns().front().kind, GridColumn::StateImage);
    EXPECT_EQ(w.MarkedCount, 0);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RegisterTest, LoadRefusesAMissingChoiceAndReportsABrokenTable) {
    TfrmR_Docum& w = open();
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Потрібно задати параметри відбору!"});
    ui.clearShown();

    // The file is still there but no longer has a table header, so this is the message for a
    // broken structure and not the one for a missing file.
    QFile qv(folder + "/QV.dbf");
    ASSERT_TRUE(qv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    qv.write("not a table");
    qv.close();
    w.aAccount->setText(kAcc);
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
    // The window with the loading messages must also go when the load breaks off.
    EXPECT_FALSE(ui.messageWindowVisible());
}

// The register loaded; each of its three tables is then found cut inside its last record. A click
// on «Завантажити» reloads them and says so of each table once the reload's locks are let go
// (never while one is held), and shows the rows each holds whole.
TEST_F(RegisterTest, AReloadThatFindsItsTablesCutSaysSoOfEachAfterTheLocks) {
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2)), commitment(2, QDate(2026, 4, 3))});
    fill("FINZB.dbf", {commitment(1, QDate(2026, 4, 2)), commitment(2, QDate(2026, 4, 3))});
    fill("QV.dbf", {order(7, QDate(2026, 4, 1)), order(8, QDate(2026, 4, 2))});
    // Static so that the lambda can use it without a capture. The initialiser runs once per
    // process, so the assignment below resets the flag when the test is repeated.
    static bool toldUnderLock = false;
    toldUnderLock = false;
    // Passes each report on to the scripted messages and notes whether a table lock was held
    // during one of the calls; once true, the flag stays true.
    dbf::setDamageTeller([](const QString& text) {
        toldUnderLock = toldUnderLock || dbf::tableLocksHeldHere();
        ia::ui().warning(text);
    });
    TfrmR_Docum& w = loaded();
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 2);
    ASSERT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
    QStringList cut;
    for (const char* table : {"URZB.dbf", "FINZB.dbf", "QV.dbf"}) {
        const QString path = folder + u'/' + QString::fromLatin1(table);
        // Leaves one whole record and 5 bytes of the second while the header still says 2. The
        // expected message quotes these three figures.
        ASSERT_TRUE(tablefile::cutTable(path, 1, 5)) << table;
        cut << QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 2 записи, у файлі 1 і ще 5 байтів поза цілими записами.")
                   .arg(QDir::toNativeSeparators(path));
    }
    ASSERT_TRUE(showActive(&w));
    support::clickAsUser(w.ToolBar1->widgetForAction(w.acExec));
    // Taken back before the checks below, because a failing ASSERT returns from the test at once.
    dbf::setDamageTeller(nullptr);
    EXPECT_FALSE(toldUnderLock);
    const QStringList texts = ui.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(u'\n').toStdString();
    // Each table must be named once, in whatever order the messages came. The beginning is
    // compared, as a message may go on after the damage report.
    for (const QString& found : cut)
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(found); }), 1)
            << found.toStdString() << "\n" << texts.join(u'\n').toStdString();
    EXPECT_EQ(column(dm->dxMemR_ZU, "NP"), QStringList{"1"});
    EXPECT_EQ(column(dm->dxMemR_ZF, "NP"), QStringList{"1"});
    EXPECT_EQ(column(dm->dxMemR_ZP, "ND"), QStringList{docs::padDocNo(7)});
}

TEST_F(RegisterTest, MissingFundBookIsReported) {
    // Both spellings are removed, as on a case-sensitive file system they are two files. The
    // results are not checked, since one of them need not exist.
    QFile::remove(folder + "/NDI/Rsk.dbf");
    QFile::remove(folder + "/NDI/RSK.DBF");
    open();
    ASSERT_FALSE(ui.texts().isEmpty());
    EXPECT_TRUE(ui.texts().front().startsWith("Файл Rsk.dbf не знайдено!")) << ui.texts().front().toStdString();
}

TEST_F(RegisterTest, FundExitShowsTheFundClearsTheAccountAndReloadsItsAccounts) {
    TfrmR_Docum& w = open();
    w.aAccount->setText(kAcc);
    // Setting the fund is enough to clear the account, before the field is left. The name behind
    // the digit and the new list of accounts come with cbSKExit().
    w.cbSK->setText("2");
    EXPECT_EQ(w.aAccount->text(), "");
    w.cbSKExit();
    EXPECT_EQ(w.cbSK->text(), "2-Спеціальний");
    EXPECT_TRUE(dm->dxMemR_ACC.isEmpty());
    w.cbSK->setText("");
    w.cbSKExit();
    EXPECT_EQ(w.cbSK->text(), "0");  // no such fund: left as it is

    QFile::remove(folder + "/NDI/Accounts.dbf");
    w.cbSK->setText("1");
    w.cbSKExit();
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().front().startsWith("Файл Accounts.dbf не знайдено!")) << ui.texts().front().toStdString();
}

TEST_F(RegisterTest, PeriodRules) {
    const QDate d(2026, 4, 10);
    struct Case {
        PeriodKind kind;
        int selection;
        QDate from, to;
    };
    // Selections count from 0: month 1 is February, quarter 3 the last one, and year 3 is 2005 + 3
    // = 2008. Day and free period give the day itself.
    const Case cases[] = {
        {PeriodKind::Day, 0, d, d},
        {PeriodKind::Month, 1, QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {PeriodKind::Quarter, 3, QDate(2026, 10, 1), QDate(2026, 12, 31)},
        {PeriodKind::Year, 3, QDate(2008, 1, 1), QDate(2008, 12, 31)},
        {PeriodKind::Free, 0, d, d},
    };
    for (const Case& c : cases) {
        const auto [from, to] = docs::periodBounds(c.kind, c.selection, d);
        EXPECT_EQ(from, c.from) << int(c.kind);
        EXPECT_EQ(to, c.to) << int(c.kind);
    }
    // The list runs from 2005 to the year of the given day. New years are added at the end, so an
    // index keeps its year, and index 3 can be used for 2008 below.
    EXPECT_EQ(docs::periodYears(d).front(), "2005");
    EXPECT_EQ(docs::periodYears(d).back(), "2026");

    // The window selects the current month, quarter and year.
    TfrmR_Docum& w = open();
    const std::tuple<int, QString, QDate, QDate> shown[] = {
        {1, "Квітень", QDate(2026, 4, 1), QDate(2026, 4, 30)},
        {2, "ІІ квартал", QDate(2026, 4, 1), QDate(2026, 6, 30)},
        {3, "2026", QDate(2026, 1, 1), QDate(2026, 12, 31)}};
    for (const auto& [index, text, from, to] : shown) {
        w.cbPeriod->setCurrentIndex(index);
        EXPECT_EQ(w.cbSel->currentText(), text);
        EXPECT_EQ(w.stDa, from);
        EXPECT_EQ(w.FinDA, to);
    }
    w.cbSel->setCurrentIndex(3);  // 2008
    w.cbSelChange();
    EXPECT_EQ(w.stDa, QDate(2008, 1, 1));
}

TEST_F(RegisterTest, KindOfferRules) {
    struct Case {
        KindEvent event;
        QString fund, account;
        OrderKinds kinds;  // expenditure, other, cash, transfers
    };
    // The first two cases differ in the event alone: entering the tab offers other orders, a
    // change of account offers transfers. The fifth shows that the account counts too: under fund
    // 0, 35410000000000 gives other orders again on the same event. On a change of fund the
    // account is empty and the fund decides.
    const Case cases[] = {
        {KindEvent::EnterOrders, "0", "35450000000000", {false, true, false, false}},
        {KindEvent::AccountChanged, "0", "35450000000000", {false, false, false, true}},
        {KindEvent::EnterOrders, "1", "35460000000000", {false, false, false, true}},
        {KindEvent::AccountChanged, "1", "35250000000000", {false, false, false, true}},
        {KindEvent::AccountChanged, "0", "35410000000000", {false, true, false, false}},
        {KindEvent::EnterOrders, "1", "35410000000000", {true, false, true, true}},
        {KindEvent::AccountChanged, "1", "35320000000000", {true, false, true, true}},
        {KindEvent::EnterOrders, "1", "35110000000000", {true, false, true, false}},
        {KindEvent::FundChanged, "0", "", {false, true, false, false}},
        {KindEvent::FundChanged, "2", "", {true, false, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docs::orderKinds(c.event, c.fund, c.account), c.kinds)
            << int(c.event) << " " << c.fund.toStdString() << " " << c.account.toStdString();

    // The window shows them in its pop-up menu on the order tab.
    TfrmR_Docum& w = open();
    // Fund 1 with this account is the eighth case above, applied when the order tab is entered:
    // expenditure (6) and cash (7) are offered, other (2) and transfers (5) are hidden.
    w.aAccount->setText("35110000000000");
    w.cxGrid1->setCurrentIndex(2);
    EXPECT_TRUE(w.miKind6->isVisible());
    EXPECT_FALSE(w.miKind2->isVisible());
    EXPECT_TRUE(w.miKind7->isVisible());
    EXPECT_FALSE(w.miKind5->isVisible());
    EXPECT_TRUE(w.miPrint->isVisible());
    EXPECT_FALSE(w.miInsertUF->isVisible());
}

TEST_F(RegisterTest, MarksToggleStatesAndCountOutsideTheFinancialTab) {
    // Three starting states: 0, null and 1. Null counts as unmarked and can be marked; state 1 is
    // passed over by the single mark, the mark-all and the recall, so row 3 keeps it to the end.
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2)), commitment(2, QDate(2026, 4, 2), QVariant()),
                      commitment(3, QDate(2026, 4, 2), 1)});
    fill("FINZB.dbf", {commitment(1, QDate(2026, 4, 2))});
    TfrmR_Docum& w = loaded();
    MemTable& zu = dm->dxMemR_ZU;
    for (int r = 0; r < 3; ++r) {
        zu.setCurrentRow(r);
        w.acEnableExecute();
    }
    EXPECT_EQ(column(zu, "OP"), (QStringList{"4", "4", "1"}));
    EXPECT_EQ(w.MarkedCount, 2);
    zu.setCurrentRow(0);
    w.acEnableExecute();
    EXPECT_EQ(column(zu, "OP"), (QStringList{"0", "4", "1"}));
    EXPECT_EQ(w.MarkedCount, 1);
    w.acEnableAllExecute();
    EXPECT_EQ(column(zu, "OP"), (QStringList{"4", "4", "1"}));
    EXPECT_EQ(w.MarkedCount, 3);  // the number of rows, as the mark-all always counted
    w.acRecallAllExecute();
    // The row that began with a null state ends at 0: taking the mark off does not bring the null
    // back.
    EXPECT_EQ(column(zu, "OP"), (QStringList{"0", "0", "1"}));
    EXPECT_EQ(w.MarkedCount, 0);

    // The mark is set on this tab as well but the count stays at 0, so here the count does not
    // tell whether rows are marked.
    w.cxGrid1->setCurrentIndex(1);
    w.acEnableExecute();
    EXPECT_EQ(column(dm->dxMemR_ZF, "OP"), QStringList{"4"});
    EXPECT_EQ(w.MarkedCount, 0);
}

TEST_F(RegisterTest, EditOpensTheEntryOfTheRowOnlyInStatesThatAllowIt) {
    // One row per rule: a legal commitment in state 2 is refused and one in state 1 opens. Order 7
    // is in state 3 and refused, order 8 is marked and opens, and order 9 is in state 0 but of
    // kind 9, for which no window opens.
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2), 2), commitment(2, QDate(2026, 4, 2), 1)});
    fill("QV.dbf", {order(7, QDate(2026, 4, 1), 6, 3), order(8, QDate(2026, 4, 2), 2, 4), order(9, QDate(2026, 4, 3), 9)});
    QStringList calls;
    // Makes a command that notes the table, current row, mode and FormMode at the time of the
    // call. The name is captured by value because the returned lambda outlives this call, while
    // calls is shared by reference.
    auto entry = [&](const QString& name) {
        return [&calls, name](MemTable& t, int mode) {
            calls << QStringLiteral("%1 %2 row %3 mode %4 FormMode %5")
                         .arg(name).arg(&t == &dm->dxMemR_ZP ? "ZP" : "ZU").arg(t.currentRow()).arg(mode)
                         .arg(settings().FormMode);
        };
    };
    auto& c = docs::registerCommands();
    c.EditCommitUr = entry("Ur");
    c.EditPayOrder = entry("Pay");
    c.EditPayOther = entry("Other");
    TfrmR_Docum& w = loaded();

    for (int r : {0, 1}) {
        dm->dxMemR_ZU.setCurrentRow(r);
        w.acUpdateExecute();
    }
    w.cxGrid1->setCurrentIndex(2);
    for (int r : {0, 1, 2}) {
        dm->dxMemR_ZP.setCurrentRow(r);
        w.acUpdateExecute();
    }
    // Order 8 is of kind 2, so it goes to EditPayOther and not to EditPayOrder. Mode 0 stands for
    // an edit; the tests that add documents expect 1.
    EXPECT_EQ(calls, (QStringList{"Ur ZU row 1 mode 0 FormMode 0", "Other ZP row 1 mode 0 FormMode 0"}));
    // Order 9 was tried after order 8 and has not overwritten the remembered number and date: they
    // still belong to the order that was opened last.
    EXPECT_EQ(w.OldDocNo, docs::padDocNo(8));
    EXPECT_EQ(w.OldDocDate, QDate(2026, 4, 2));
}

TEST_F(RegisterTest, NewOrderProposesItsNumberOrStopsOnABadOne) {
    // The register is opened but not loaded, so the proposal has to come from the stored table: 41
    // of last year gives 42 for kind 6, and 3 gives 4 for kind 7.
    fill("QV.dbf", {order(41, QDate(2025, 12, 1)), order(3, QDate(2026, 4, 1), 7)});
    QStringList calls;
    docs::registerCommands().EditPayOrder = [&](MemTable&, int mode) {
        calls << QStringLiteral("Pay %1 %2 %3").arg(mode).arg(docs::documRegister()->NewDocNo).arg(settings().FormMode);
    };
    TfrmR_Docum& w = open();
    w.insertOrder(6);
    EXPECT_EQ(ui.texts(), QStringList{"Не вказано рахунок платника!"});
    EXPECT_TRUE(calls.isEmpty());

    w.aAccount->setText(kAcc);
    w.insertOrder(6);
    w.insertOrder(7);  // no entry window yet: nothing more happens
    // NewDocNo is read inside the command, so the number must be proposed before the entry window
    // opens.
    EXPECT_EQ(calls, QStringList{"Pay 1 " + docs::padDocNo(42) + " 1"});
    EXPECT_EQ(w.NewDocNo, docs::padDocNo(4));

    // The second number ends in a letter and cannot be counted on from. The entry window is then
    // not opened, so the list of calls stays at one.
    fill("QV.dbf", {order(41, QDate(2025, 12, 1)), {{"ND", "12А"}, {"NLSA", kAcc}, {"VZK", 6}}});
    ui.clearShown();
    w.acInsertItem->trigger();  // through the action: its error reaches the error box
    EXPECT_EQ(calls.size(), 1);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
}

// The keys that add a document work wherever the focus stands in the window: in the account field
// right after a pick (where a line edit would take Ctrl+Ins as its copy), in the fund, the date,
// the period and the grid.
TEST_F(RegisterTest, TheAddKeysWorkFromEveryFieldOfTheWindow) {
    QStringList calls;
    auto& c = docs::registerCommands();
    c.EditCommitUr = [&](MemTable&, int mode) { calls << QStringLiteral("legal %1").arg(mode); };
    c.EditPayOrder = [&](MemTable&, int mode) { calls << QStringLiteral("expenditure %1").arg(mode); };
    TfrmR_Docum& w = open();
    ASSERT_TRUE(showActive(&w));
    // The account dialog is accepted without a choice. The account book has a single row, and that
    // one lands in the field.
    ui.onModal("TfrmAcc", [](QDialog*) { return int(QDialog::Accepted); });
    w.accountPick();
    ASSERT_EQ(w.aAccount->text(), kAcc);
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* opens;
    } keys[] = {{Qt::ControlModifier, "legal 1"}, {Qt::NoModifier, "expenditure 1"}, {Qt::KeypadModifier, "expenditure 1"}};
    for (QWidget* field : std::initializer_list<QWidget*>{w.aAccount, w.cbSK, w.stDaEdit, w.cbPeriod, w.gridZU->view()}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + k.opens);
            field->setFocus();
            // A field that refuses the focus would leave the key with the one before it, and the
            // check would say nothing about this field.
            ASSERT_EQ(QApplication::focusWidget(), field);
            calls.clear();
            pressKey(Qt::Key_Insert, k.modifiers);
            EXPECT_EQ(calls, QStringList{k.opens});
        }
    }
    // Five fields times three keys make fifteen presses, and none of them changed the account that
    // was picked.
    EXPECT_EQ(w.aAccount->text(), kAcc);
    EXPECT_TRUE(ui.shown().isEmpty());
    w.hide();
}

TEST_F(RegisterTest, PrintFindsTheStoredOrderOfTheRowsYearAndDeleteWorksOnTheActiveTab) {
    // Both orders have number 7. The load takes April 2026, so the current row is this year's, and
    // the print must pick that one of the two stored.
    fill("QV.dbf", {order(7, QDate(2025, 4, 1)), order(7, QDate(2026, 4, 1))});
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2))});
    QStringList printed;
    docs::registerCommands().PrintPayOrder = [&](MemTable& o) {
        printed << QStringLiteral("%1 %2").arg(o.rowCount()).arg(o.date("DA").toString(Qt::ISODate));
    };
    TfrmR_Docum& w = loaded();
    w.cxGrid1->setCurrentIndex(2);
    w.acPrintPd->trigger();
    EXPECT_EQ(printed, QStringList{"1 2026-04-01"});

    // The same delete action now works on the legal tab: the row goes from the table and stays in
    // the set with state 3.
    w.cxGrid1->setCurrentIndex(0);
    ui.answer(true);
    w.acDelete->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Ви бажаєте вилучити запис\r\n з бази юридичних зобов\"язань?"});
    EXPECT_EQ(column(dm->dxMemR_ZU, "OP"), QStringList{"3"});
    EXPECT_EQ(rows("SELECT NP FROM URZB"), QStringList());
}

TEST_F(RegisterTest, RemaindersNeedAnAccountAndTakeTheDay) {
    QList<int> kinds;
    docs::registerCommands().ShowR_ZalDoc = [&](int kind) { kinds << kind; };
    TfrmR_Docum& w = open();
    w.acZalExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Для перегляду залишків зобов\"язань/фінзобов\"язань потрібно задати рахунок!"});
    w.aAccount->setText(kAcc);
    // The period is a single day, so the new start date moves the end date along, as the last
    // check shows. The kind passed on follows the tab: 1 on the first, 2 on the orders.
    w.stDaEdit->setDate(QDate(2026, 3, 5));
    w.acZalExecute();
    w.cxGrid1->setCurrentIndex(2);
    w.acZalExecute();
    EXPECT_EQ(kinds, (QList<int>{1, 2}));
    EXPECT_EQ(w.FinDA, QDate(2026, 3, 5));
}

TEST_F(RegisterTest, HelpOfEachTabAndTheMainWindowsEntry) {
    QStringList opened;
    for (const char* name : {"frmR_ZUHlp", "frmR_ZFHlp", "frmR_ZPHlp"})
        ui.onModal(name, [&](QDialog* d) {
            opened << d->objectName() + " " + d->windowTitle();
            return int(QDialog::Rejected);
        });
    TfrmR_Docum& w = open();
    for (int tab : {0, 1, 2}) {
        w.cxGrid1->setCurrentIndex(tab);
        w.acHelpExecute();
    }
    EXPECT_EQ(opened, (QStringList{"frmR_ZUHlp Допомога", "frmR_ZFHlp Допомога", "frmR_ZPHlp Допомога"}));

    // Emptied first, so that the entry found afterwards comes from registerDocuments(), and
    // emptied again because the object is shared with the other tests.
    entryPoints() = MainEntryPoints();
    registerDocuments();
    EXPECT_TRUE(bool(entryPoints().ShowR_Docum));
    entryPoints() = MainEntryPoints();
}

}  // namespace

// The report of the three working sets, read back from the written workbook.
#include "platform/workbook/Workbook.h"
#include "support/StoredValues.h"
#include "xlreport/XlRpt.h"

namespace {

class RegisterReportTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // The workbooks go to a folder of the test, and the templates come from the build. Both
        // settings outlive the test object, so TearDown clears them.
        SetReportsFolder(dir.filePath("Звіти"));
        setProgramFolder(QStringLiteral(MIR_BUILT_TEMPLATES));
    }
    void TearDown() override {
        SetReportsFolder(QString());
        setProgramFolder(QString());
        RegisterTest::TearDown();
    }
};

TEST_F(RegisterReportTest, ThreeSheetsByTheirFieldLists) {
    fill("URZB.dbf", {commitment(1, QDate(2026, 4, 2)), commitment(2, QDate(2026, 4, 3), 3)});
    fill("FINZB.dbf", {commitment(5, QDate(2026, 4, 2))});
    fill("QV.dbf", {order(7, QDate(2026, 4, 1))});
    TfrmR_Docum& w = loaded();
    w.Excel_Export_3();
    ASSERT_EQ(ui.openedWithShell().size(), 1);
    EXPECT_TRUE(ui.openedWithShell().front().endsWith("/Звіти/Urzb1.xlsx"));
    auto book = wb::Workbook::open(ui.openedWithShell().front());
    ASSERT_TRUE(book);
    ASSERT_EQ(book->sheetCount(), 3);
    EXPECT_EQ(book->sheetName(2), "Платіжні доручення");
    // Legal: OP, NREE, NP, DATER ... S in column 8; the deleted row is written too.
    EXPECT_EQ(book->cellText(0, 3, 3), "1");
    // Row 1 is the title and row 2 the captions, so records start in row 3 and this is the second
    // one.
    EXPECT_EQ(book->cellText(0, 4, 1), "3");
    EXPECT_EQ(book->cellValue(0, 4, 8).toDouble(), 200.0);
    // The title has today's date, 10 April, and not the end of the loaded period, 30 April.
    EXPECT_EQ(book->cellText(0, 1, 1), "Юридичні зобов'язання станом на " + DateInWords(QDate(2026, 4, 10)));
    EXPECT_EQ(book->cellText(1, 3, 3), "5");
    EXPECT_EQ(book->cellText(2, 3, 2), "7");  // the number as the register shows it, not its padding
    EXPECT_EQ(book->cellValue(2, 3, 4).toDouble(), 7.0);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
}

// The "Разом" rows of the three sheets as a program that shows stored values without computing
// reads them: the sums of the amounts written.
TEST_F(RegisterReportTest, TotalsReadRightWithoutRecalculation) {
    auto amount = [](QVariantMap row, const char* s) {
        row["S"] = QVariant::fromValue(Currency::parse(QString::fromLatin1(s)));
        return row;
    };
    fill("URZB.dbf", {amount(commitment(1, QDate(2026, 4, 2)), "120000"), amount(commitment(2, QDate(2026, 4, 3)), "36000"),
                      amount(commitment(3, QDate(2026, 4, 3)), "7777.77")});
    fill("FINZB.dbf", {amount(commitment(5, QDate(2026, 4, 2)), "500.05")});
    fill("QV.dbf", {order(7, QDate(2026, 4, 1)), amount(order(8, QDate(2026, 4, 1)), "0.01")});
    TfrmR_Docum& w = loaded();
    w.Excel_Export_3();
    ASSERT_EQ(ui.openedWithShell().size(), 1);
    const QString made = ui.openedWithShell().front();
    EXPECT_EQ(stored::wrongTotals(made), QStringList());
    const auto sheets = stored::read(made);
    // The total stands in the row of the record count plus 4: three records fill rows 3 to 5 and
    // put it in row 7, two in row 6, one in row 5. The first is 120000 + 36000 + 7777.77 =
    // 163777.77.
    const struct {
        const char* sheet;
        const char* cell;
        const char* total;
    } cases[] = {
        {"Юридичні зобов'язання", "H7", "163777.77"},
        {"Фінансові зобов'язання", "J5", "500.05"},  // one record: the block is not widened
        {"Платіжні доручення", "D6", "7.01"},
    };
    for (const auto& c : cases) {
        // The whole map is compared, so a formula in another cell of the sheet fails the test as
        // well as a wrong sum.
        const std::map<QString, QString> totals = stored::formulaValues(sheets.at(QString::fromUtf8(c.sheet)));
        EXPECT_EQ(totals, (std::map<QString, QString>{{QString::fromLatin1(c.cell), QString::fromLatin1(c.total)}})) << c.sheet;
    }
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('\n').toStdString();
}

TEST_F(RegisterReportTest, AMissingTemplateReachesTheWarningManager) {
    setProgramFolder(dir.filePath("nowhere"));
    TfrmR_Docum& w = loaded();
    for (int sheet = 0; sheet < 3; ++sheet)
        ui.answerButton(0);  // go on with the next sheet
    w.Excel_Export_3();
    // One warning per sheet: the export goes on after each. That unscripted() is empty shows that
    // no question came without an answer ready.
    ASSERT_EQ(ui.texts().size(), 3);
    EXPECT_TRUE(ui.texts().front().startsWith("Файл шаблону не знайдено"));
    EXPECT_TRUE(ui.texts().front().endsWith(dir.filePath("nowhere") + "/Urzb.xltx"));
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

}  // namespace

namespace {

// A value of the working set as the workbook's cell shows it: dates as dates, amounts and codes as
// numbers, texts trimmed.
bool sameCell(const QVariant& cell, const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate) {
        // A date may come back as a date or as a bare day number. Days are counted from 30
        // December 1899, so 2 April 2026 is 46114.
        if (cell.metaType().id() == QMetaType::QDate || cell.metaType().id() == QMetaType::QDateTime)
            return cell.toDate() == value.toDate();
        return qRound(cell.toDouble()) == QDate(1899, 12, 30).daysTo(value.toDate());
    }
    // The exact type is asked for too, since a plain number might also convert to Currency and
    // would then be compared with a tolerance.
    if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
        return qFuzzyCompare(cell.toDouble(), value.value<Currency>().toDouble());
    bool numeric = false;
    // Codes held as text, such as 17171717, may stand in the workbook as numbers. They are
    // compared as numbers if the cell is one and as trimmed text otherwise.
    const double number = value.toString().trimmed().toDouble(&numeric);
    if (numeric && cell.metaType().id() == QMetaType::Double)
        return cell.toDouble() == number;
    return cell.toString().trimmed() == value.toString().trimmed();
}

// Every caption of the three sheets stands over the field the register names it by: each field gets
// a value no other field has, and the column under the caption must hold it.
TEST_F(RegisterReportTest, EveryCaptionStandsOverItsOwnField) {
    // The insert() below overwrites keys that commitment() has set, such as KEKV and S, and adds
    // the rest. The values run on from field to field (11, 12, 13 March, Д-14, 15, 16), so one
    // found under a wrong caption shows where it came from.
    QVariantMap legal = commitment(11, QDate(2026, 4, 2), 4);
    legal.insert({{"NREE", 12}, {"KEKV", 2210}, {"DATEDOC", QDate(2026, 3, 13)}, {"NDOC", "Д-14"},
                  {"S", QVariant::fromValue(Currency::fromWhole(15))}, {"SO", QVariant::fromValue(Currency::fromWhole(16))},
                  {"EDRPOUK", "17171717"}, {"POLUT", "Одержувач юр."}, {"DATEPOCH", QDate(2026, 3, 18)},
                  {"DATETERM", QDate(2026, 12, 19)}, {"NOTE", "Умови двадцять"}});
    QVariantMap fin = commitment(21, QDate(2026, 4, 3), 4);
    fin.insert({{"NREE", 22}, {"KEKV", 2230}, {"DATEDOC", QDate(2026, 3, 23)}, {"NDOC", "Д-24"},
                {"DATEDOCF", QDate(2026, 3, 25)}, {"NDOCF", "Ф-26"}, {"S", QVariant::fromValue(Currency::fromWhole(27))},
                {"SO", QVariant::fromValue(Currency::fromWhole(28))}, {"NOTE", QDate(2026, 5, 29)},
                {"EDRPOUK", "30303030"}, {"POLUT", "Одержувач фін."}, {"NAZB", "Банк тридцять два"},
                {"MFOK", 333333}, {"NLSK", "34343434343434"}});
    QVariantMap pay = order(41, QDate(2026, 4, 4), 6, 4);
    pay.insert({{"S", QVariant::fromValue(Currency::fromWhole(43))}, {"KOKPO", "44444444"},
                {"POLUT", "Одержувач ПД"}, {"MFO", 464646}, {"NAZB", "Банк сорок сім"}, {"NLSK", "48484848484848"},
                {"NAZ", "Призначення сорок дев'ять"}, {"KEKV", 2250}, {"NDOC", "Д-51"}, {"DATEDOC", QDate(2026, 3, 22)}});
    fill("URZB.dbf", {legal});
    fill("FINZB.dbf", {fin});
    fill("QV.dbf", {pay});
    TfrmR_Docum& w = loaded();
    w.Excel_Export_3();
    ASSERT_EQ(ui.openedWithShell().size(), 1);
    auto book = wb::Workbook::open(ui.openedWithShell().front());
    ASSERT_TRUE(book);

    using Captions = QList<QPair<QString, QString>>;
    const Captions legalCaptions{{"Стан", "OP"}, {"№ реєстру", "NREE"}, {"№ з/п", "NP"}, {"Дата реєстру", "DATER"},
                                 {"КЕКВ", "KEKV"}, {"Дата док-та", "DATEDOC"}, {"№ док-та", "NDOC"}, {"Сума", "S"},
                                 {"Сума передоплати", "SO"}, {"ЄДРПОУ_К", "EDRPOUK"}, {"Одержувач", "POLUT"},
                                 {"Дата початку", "DATEPOCH"}, {"Термін дії", "DATETERM"},
                                 {"Інші суттєві умови", "NOTE"}};
    // NOTE is a date here and stands under «Дата погашення», while the legal sheet has it as text.
    // The pairs are looked up by caption, so their order need not be that of the columns.
    const Captions finCaptions{{"Стан", "OP"}, {"№ реєстру", "NREE"}, {"№ з/п", "NP"}, {"Дата реєстру", "DATER"},
                               {"КЕКВ", "KEKV"}, {"Дата док-та", "DATEDOC"}, {"№ док-та", "NDOC"},
                               {"Дата док.фінзобов.", "DATEDOCF"}, {"№ док.фінзобов.", "NDOCF"}, {"Сума", "S"},
                               {"Сума передоплати", "SO"}, {"Дата погашення", "NOTE"}, {"ЄДРПОУ_К", "EDRPOUK"},
                               {"Одержувач", "POLUT"}, {"Назва банку", "NAZB"}, {"МФО_К", "MFOK"},
                               {"Рахунок_К", "NLSK"}};
    const Captions payCaptions{{"Стан", "OP"}, {"№ док-та", "ND"}, {"Дата док-та", "DA"},
                               {"Сума по документу", "S"}, {"ЄДРПОУ_К", "KOKPO"}, {"Одержувач", "POLUT"},
                               {"МФО_К", "MFO"}, {"Назва банку", "NAZB"}, {"Рахунок_К", "NLSK"},
                               {"Призначення платежу", "NAZ"}, {"КЕКВ", "KEKV"}, {"№ док.", "NDOC"},
                               {"Дата док.", "DATEDOC"}};
    const QVariantMap* rows[] = {&legal, &fin, &pay};
    const Captions* captions[] = {&legalCaptions, &finCaptions, &payCaptions};
    for (int sheet = 0; sheet < 3; ++sheet) {
        QStringList seen;
        // 30 columns are more than the longest list (17) needs, so an extra caption to the right
        // of the expected ones is found as well.
        for (int col = 1; col <= 30; ++col) {
            const QString caption = book->cellText(sheet, 2, col).trimmed();
            if (caption.isEmpty())
                continue;
            const auto it = std::find_if(captions[sheet]->cbegin(), captions[sheet]->cend(),
                                         [&](const auto& c) { return c.first == caption; });
            // Has to stop the test: the iterator is dereferenced below and must not be the end.
            ASSERT_NE(it, captions[sheet]->cend()) << "sheet " << sheet + 1 << ": caption \"" << caption.toStdString()
                                                   << "\" names no field of its sheet";
            seen << caption;
            // One record was stored per table, so row 3 holds all the values to compare.
            const QVariant expected = rows[sheet]->value(it->second);
            EXPECT_TRUE(sameCell(book->cellValue(sheet, 3, col), expected))
                << "sheet " << sheet + 1 << ", \"" << caption.toStdString() << "\" (column " << col << ") holds "
                << book->cellValue(sheet, 3, col).toString().toStdString() << ", not " << it->second.toStdString()
                << " = " << expected.toString().toStdString();
        }
        // The loop checks the captions that are there; the count finds one that is missing.
        EXPECT_EQ(seen.size(), captions[sheet]->size()) << "sheet " << sheet + 1 << ": " << seen.join(", ").toStdString();
    }
}

}  // namespace
