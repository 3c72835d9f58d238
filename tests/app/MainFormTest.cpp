/*
 * Drives the main window through its handlers, signals and public fields and checks what the user
 * sees, what goes into settings() and what is written to QZ5Svr.INI. A test fills table files
 * first and then creates the window and its Tdm, because the first showing is what loads the data
 * folder. Boxes and choosers go to the scripted `ui`: answers are queued before the act, and the
 * recorded texts are read after it. Windows the commands would open are replaced through
 * entryPoints() by lambdas that count calls or hand back a pick. The status bar tests measure real
 * geometry, and the last test compares two help files without any window.
 */
#include "app/clMainForm.h"

#include "app/clGuideHlp.h"

#include "platform/ini/IniFile.h"
#include "support/MainWindowFixture.h"
#include "platform/sql/Connection.h"
#include "platform/text/UserError.h"
#include "platform/widgets/Editors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using WindowCall = ia::ScriptedInteraction::WindowCall;

// The tests address these rows by position, so their order matters: row 0 is the state budget and
// the others are local ones. The first three columns and the second give the field's text as
// code-number-name, as in 9900000000-750-Державний бюджет. The last column becomes VidB when the
// budget is taken over.
const QList<QVariantList> kBudgets{
    {"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"},
    {"0910100000", "Обласний бюджет", 991, 0, 0, "Облфінуправління", "ПКВМБ"},
    {"0920100000", "Бюджет міста Івано-Франківськ", 992, QVariant(), 0, QVariant(), "ТКВМБ"},
    {"0930100000", "Бюджет міста Калуш", 993, 1, 0, QVariant(), "ТКВМБ"},
};

// Adds shortcuts to the fixture of the main window; `folder`, `dir`, `ui`, `form`, `module` and
// start() come from the base class.
class MainFormTest : public MainWindowTest {
protected:
    // Has an effect on a window when called before its first showing, since that is when the saved
    // budget is read.
    void writeBudg(const QString& budg) { IniFile(folder + "/QZ5Svr.INI").writeString("DBConnection", "BUDG", budg); }
    // The default "(none)" lets a test tell a key that was not written from one written with an
    // empty value.
    QString ini(const QString& key) const {
        return IniFile(folder + "/QZ5Svr.INI").readString("DBConnection", key, "(none)");
    }

    // Dereferences `module`, so it may be called once start() or the test itself has created the
    // module.
    Tdm& m() { return *module; }
};

// Three starts: an empty budget book, a filled book with no saved budget, and a filled book with a
// saved one. Without a saved budget the first row is taken and BUDG becomes its text; a saved BUDG
// is kept exactly, kind included.
TEST_F(MainFormTest, StartUpShowsTheBudgetAndTheVersion) {
    const struct {
        bool filled;
        QString budg;
        QString field, hint, panel, budgAfter;
    } cases[] = {
        {false, "", "Заповніть довідник бюджетів", "Бюджет", "", "<невизначено>"},
        {true, "", "9900000000-750-Державний бюджет", "9900000000-750-Державний бюджет", "Державний бюджет",
         "9900000000-750-Державний бюджет"},
        {true, "0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ", "0920100000-992-Бюджет міста Івано-Франківськ",
         "0920100000-992-Бюджет міста Івано-Франківськ", "ТКВМБ-Бюджет міста Івано-Франківськ",
         "0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ"},
    };
    // The panel shows what follows the second dash of BUDG: 9900000000-750-Державний бюджет gives
    // Державний бюджет, while 0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ keeps the ТКВМБ
    // in front of the name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        fixture::fillBook(folder, "Budget", c.filled ? kBudgets : QList<QVariantList>());
        // The previous round's close wrote its own BUDG here, which would otherwise decide the
        // budget of this round.
        QFile::remove(folder + "/QZ5Svr.INI");
        if (!c.budg.isEmpty())
            writeBudg(c.budg);
        ui.clearShown();
        form = std::make_unique<TfrmMainForm>();
        module = std::make_unique<Tdm>();
        // The list of window calls is cut at this length below, so that just the calls of this
        // showing are judged.
        const int calls = int(ui.windowCalls().size());
        form->show();  // the first showing loads the data folder
        QApplication::processEvents();

        EXPECT_EQ(form->cxBudget->text(), c.field);
        EXPECT_EQ(form->cxBudget->toolTip(), c.hint);
        EXPECT_EQ(form->sbPanel1->text(), c.panel);
        EXPECT_EQ(form->sbPanel2->text(), "v." + programVersion());
        EXPECT_EQ(form->edDir->text(), QDir::toNativeSeparators(folder));
        EXPECT_EQ(m().dataDir(), QDir::toNativeSeparators(folder));
        EXPECT_EQ(settings().BUDG, c.budgAfter);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('|').toStdString();
        // The loading message must be the first call and its hiding the last; what comes between
        // is left open.
        const QList<WindowCall> made = ui.windowCalls().mid(calls);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(made.first(), (WindowCall{"showMessageWindow", "Завантаження модулів програми ..."}));
        EXPECT_EQ(made.last().call, "hideMessageWindow");
        form->close();
        // The window goes before the next round replaces the module it was working with.
        form.reset();
    }
    EXPECT_EQ(programVersion(), "0.1.0");
}

// A refused folder must leave four things as they were: the field's text, the module's folder, the
// connection and the loaded book. The same window then has to accept a proper folder, which shows
// that the refusals left nothing half changed.
TEST_F(MainFormTest, AFolderThatCannotBeConnectedLeavesEverythingAsItWas) {
    fixture::fillBook(folder, "Budget", kBudgets);
    TfrmMainForm& f = start();
    const QString good = f.edDir->text();
    // Four rows are the mark of the first folder: the count is checked again after each refusal,
    // and it drops to one when another folder is really loaded.
    ASSERT_EQ(m().dxMemR_ZPBudg.rowCount(), 4);

    const QString noNdi = dir.filePath("nondi");
    // This folder exists but has no NDI subfolder, so it gets past the check that the first bad
    // path fails.
    QDir().mkpath(noNdi);
    for (const QString& bad : {dir.filePath("missing"), noNdi}) {
        SCOPED_TRACE(bad.toStdString());
        ui.clearShown();
        f.edDir->setText(QDir::toNativeSeparators(bad));  // typing alone changes nothing
        EXPECT_EQ(m().dataDir(), good);
        // The signal is emitted by hand because setText does not emit editingFinished; that gap is
        // what lets the line above prove that typing alone does nothing.
        Q_EMIT f.edDir->editingFinished();  // Enter or leaving the field
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        // One condition serves both rounds: the first path holds the word "missing", and the
        // second is recognised by the capital NDI, which its own name "nondi" does not contain.
        EXPECT_TRUE(ui.shown()[0].text.contains("missing") || ui.shown()[0].text.contains("NDI"))
            << ui.shown()[0].text.toStdString();
        EXPECT_EQ(f.edDir->text(), good);
        EXPECT_EQ(m().dataDir(), good);
        // The books' connection must point at the NDI of the good folder, not at the one that was
        // tried.
        EXPECT_EQ(f.ADOConnection1->folder(), QDir(folder).filePath("NDI"));
        EXPECT_EQ(m().dxMemR_ZPBudg.rowCount(), 4);
    }

    // A folder that can be connected is loaded, and the field shows its budget.
    const QString other = dir.filePath("other");
    fixture::makeDataFolder(other);
    // A single row, so the count of 1 can come from nothing but this book.
    fixture::fillBook(other, "Budget", {kBudgets[2]});
    ui.clearShown();
    f.edDir->setText(QDir::toNativeSeparators(other));
    Q_EMIT f.edDir->editingFinished();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(m().dataDir(), QDir::toNativeSeparators(other));
    EXPECT_EQ(m().dxMemR_ZPBudg.rowCount(), 1);
    EXPECT_EQ(f.cxBudget->text(), "0920100000-992-Бюджет міста Івано-Франківськ");
}

// Checks the exact wording for the two refusals: the data folder itself is named when it is
// absent, and its NDI subfolder when the folder is there without one.
TEST_F(MainFormTest, AFolderThatCannotBeConnectedIsToldInWords) {
    TfrmMainForm& f = start();
    const QString missing = dir.filePath("missing");
    const QString noNdi = dir.filePath("nondi");
    QDir().mkpath(noNdi);
    const struct {
        QString folder;
        QString message;
    } cases[] = {
        {missing, "Папку бази даних " + missing + " не знайдено!"},
        {noNdi, "Папку довідників " + noNdi + "/NDI не знайдено!"},
    };
    for (const auto& c : cases) {
        ui.clearShown();
        f.edDir->setText(c.folder);
        Q_EMIT f.edDir->editingFinished();
        // The whole list is compared, so a second box after the first would fail the test too.
        EXPECT_EQ(ui.texts(), QStringList({c.message}));
    }
}

// The folder button must lead to the same loading as a path entered in the field: folder, book and
// shown budget all change.
TEST_F(MainFormTest, TheFolderChooserChangesTheFolder) {
    TfrmMainForm& f = start();
    const QString other = dir.filePath("chosen");
    fixture::makeDataFolder(other);
    fixture::fillBook(other, "Budget", {kBudgets[1]});
    // Queued before the button is pressed, because the chooser is answered from the script while
    // the handler runs.
    ui.giveFileName(other);
    Q_EMIT f.edDir->buttonClicked();
    EXPECT_EQ(m().dataDir(), QDir::toNativeSeparators(other));
    EXPECT_EQ(m().dxMemR_ZPBudg.rowCount(), 1);
    EXPECT_EQ(f.cxBudget->text(), "0910100000-991-Обласний бюджет");
}

// A book changed on disk (copied in by hand) is read again when the user confirms the same folder:
// Enter in the folder field, or the same folder chosen with its button. Only passing through the
// field, or a chooser cancelled, reads nothing again.
TEST_F(MainFormTest, ConfirmingTheSameFolderReadsItsBooksAgain) {
    // The Bnk book is left as the fixture made it, without rows; its row count is what later tells
    // a reading from no reading.
    fixture::fillBook(folder, "Budget", {kBudgets[0]});
    form = std::make_unique<TfrmMainForm>();
    module = std::make_unique<Tdm>();
    TfrmMainForm& f = *form;
    f.show();
    f.activateWindow();
    // Keyboard focus takes effect in an active window, and activation arrives through the event
    // loop. The wait is bounded at 100 rounds, so a platform that does not activate windows cannot
    // hang the test.
    for (int i = 0; i < 100 && !f.isActiveWindow(); ++i)
        QApplication::processEvents();
    const QString shown = f.edDir->text();
    ASSERT_EQ(m().dxMemR_ZPB.rowCount(), 0);

    // Each case is an act and whether it must read the books again. The bare signal stands for
    // leaving the field, while Enter is sent as a real key press, since the window has to tell the
    // two apart.
    const struct {
        const char* what;
        std::function<void()> act;
        bool reads;
    } cases[] = {
        {"the field left", [&] { Q_EMIT f.edDir->editingFinished(); }, false},
        {"Enter in the field",
         [&] {
             // Focus first, then the events it causes, so that the key arrives at a field that
             // already has it.
             f.edDir->setFocus();
             QApplication::processEvents();
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(f.edDir, &enter);
         },
         true},
        {"the chooser cancelled", [&] { ui.giveFileName(""), Q_EMIT f.edDir->buttonClicked(); }, false},
        {"the same folder chosen", [&] { ui.giveFileName(folder), Q_EMIT f.edDir->buttonClicked(); }, true},
    };
    // Grows by one per case, so each case writes a book of a new size: 1, 2, 3 and 4 rows. The
    // loaded count must then be 0, 2, 2 and 4, since the first and the third act read nothing.
    int banks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the act: where nothing is read, the loaded book must keep this count
        // although the file on disk has changed.
        const int before = int(m().dxMemR_ZPB.rowCount());
        QList<QVariantList> rows;
        for (int i = 0; i <= banks; ++i)
            rows << QVariantList{300001 + i, "Банк", "1"};
        ++banks;
        fixture::fillBook(folder, "Bnk", rows);
        ui.clearShown();
        c.act();
        EXPECT_EQ(m().dxMemR_ZPB.rowCount(), c.reads ? banks : before);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('|').toStdString();
        // Reading again must disturb neither the folder shown nor the budget shown, and it must
        // not raise a box.
        EXPECT_EQ(f.edDir->text(), shown);
        EXPECT_EQ(f.cxBudget->text(), "9900000000-750-Державний бюджет");
    }
    f.close();
}

// The fourth column decides. With 0, 1 or an empty value the question comes and the answer
// decides; with 12345 the documents window opens at once. Row 0 is tried with both answers, so
// that Yes and No are seen on the same budget.
TEST_F(MainFormTest, TheSpendingUnitQuestionComesForKpolZeroOneOrEmpty) {
    fixture::fillBook(folder, "Budget", {{"1", "A", 1, 0, 0, QVariant(), "ДБ"},
                                         {"2", "B", 1, 1, 0, QVariant(), "ДБ"},
                                         {"3", "C", 1, QVariant(), 0, QVariant(), "ДБ"},
                                         {"4", "D", 1, 12345, 0, QVariant(), "ДБ"}});
    TfrmMainForm& f = start();
    int opened = 0;
    entryPoints().ShowR_Docum = [&] { ++opened; };
    const struct {
        int row;
        bool asked;
        bool yes;
        int opens;
    } cases[] = {{0, true, true, 1}, {0, true, false, 0}, {1, true, true, 1}, {2, true, false, 0}, {3, false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        m().dxMemR_ZPBudg.setCurrentRow(c.row);
        ui.clearShown();
        opened = 0;
        // An answer is queued just where a question is expected; for row 3 there would be nobody
        // to use it.
        if (c.asked)
            ui.answer(c.yes);
        f.btDocumClick();
        EXPECT_EQ(opened, c.opens);
        if (c.asked) {
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Warning);
            EXPECT_EQ(ui.shown()[0].text, TfrmMainForm::spendingUnitQuestion());
        } else {
            EXPECT_TRUE(ui.shown().isEmpty());
        }
    }
    // The text is pinned at its two ends; the middle may change without touching this test.
    EXPECT_TRUE(TfrmMainForm::spendingUnitQuestion().startsWith(
        "В меню \"Довідники->Бюджети\" перевірте та при необхідності виправте значеннея коду розпорядника(КПОЛ)\r\n"
        "відповідно до Єдиного реєстру"));
    EXPECT_TRUE(TfrmMainForm::spendingUnitQuestion().endsWith("!\r\n\r\nПродовжити роботу в меню Платіжні документи ?"));
}

// Of the four kinds tried, ДБ and the empty one are refused and ПКВМБ and ТКВМБ open the window,
// which makes two openings and two refusals.
TEST_F(MainFormTest, OrdersAreForLocalBudgetsOnly) {
    TfrmMainForm& f = start();
    int opened = 0;
    entryPoints().ShowR_Order = [&] { ++opened; };
    for (const QString& vidB : QStringList{"ДБ", "", "ПКВМБ", "ТКВМБ"}) {
        // Set directly, without touching the budget book: the command goes by the kind held in the
        // settings at the moment of the click.
        settings().VidB = vidB;
        f.btOrderClick();
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(ui.texts(), QStringList({"Меню \"Розпорядження\" працює тільки для місцевих бюджетів!",
                                       "Меню \"Розпорядження\" працює тільки для місцевих бюджетів!"}));
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
}

// Level 1 gives the fourth entry another caption and hides the fifth. A level of <невизначено>
// behaves like level 2.
TEST_F(MainFormTest, TheMenuOfBooksFollowsTheNetworkLevel) {
    TfrmMainForm& f = start();
    ASSERT_EQ(f.books.size(), kBookCount);
    const struct {
        QString riv;
        QString entry4;
        bool entry5;
    } cases[] = {{"1", "Рахунки відкритих асигн.", false},
                 {"2", "Рахунки (розподіл-дебет)", true},
                 {"<невизначено>", "Рахунки (розподіл-дебет)", true}};
    for (const auto& c : cases) {
        settings().cxRiv = c.riv;
        f.adjustBooksMenu();
        // The list counts from zero, so index 3 is the fourth entry and index 4 the fifth.
        EXPECT_EQ(f.books[3]->text(), c.entry4);
        EXPECT_EQ(f.books[4]->isVisible(), c.entry5);
    }
    // Other tests take actions out of these lists by position, so a new entry in the middle would
    // shift the commands they run.
    EXPECT_EQ(f.kosht.size(), 9);
    EXPECT_EQ(f.service.size(), 4);
}

// The settings are written in both rounds, which SumK shows; BUDG is left out when the budget book
// is empty, so an empty book does not overwrite a saved budget with nothing.
TEST_F(MainFormTest, ClosingWritesTheBudgetOnlyWhenTheBookHasOne) {
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        // Without the file left by the previous round, "(none)" can be trusted to mean that this
        // close did not write the key.
        QFile::remove(folder + "/QZ5Svr.INI");
        fixture::fillBook(folder, "Budget", filled ? kBudgets : QList<QVariantList>());
        TfrmMainForm& f = start();
        settings().SumK = "коп.";
        if (filled)
            m().dxMemR_ZPBudg.setCurrentRow(1);
        f.close();
        EXPECT_EQ(ini("SumK"), "коп.");
        // The saved form carries the kind between number and name, 0910100000-991-ПКВМБ-Обласний
        // бюджет, whereas the field shows the same row without it.
        EXPECT_EQ(ini("BUDG"), filled ? "0910100000-991-ПКВМБ-Обласний бюджет" : "(none)");
        EXPECT_FALSE(m().isConnected());
        // close() drops the connections but not the window object, which is why `f` can still be
        // asked.
        EXPECT_EQ(f.ADOConnection1, nullptr);
    }
}

// Follows a new budget through its three steps: the pick changes the field and BUDG, leaving the
// field changes VidB and BudgKind and loads the dependent books, and the next activation changes
// the panel.
TEST_F(MainFormTest, AChosenBudgetIsTakenOverAndReachesThePanelOnTheNextActivation) {
    fixture::fillBook(folder, "Budget", kBudgets);
    // One row in each book, so the counts checked further down show whether that book was loaded
    // for the chosen budget.
    fixture::fillBook(folder, "TPklvkmb", {{"1010", 111, "Т", "Т", ""}});
    fixture::fillBook(folder, "Pklvid", {{7501010, 111, "A", "A", ""}});
    writeBudg("9900000000-750-ДБ-Державний бюджет");
    TfrmMainForm& f = start();
    EXPECT_EQ(f.sbPanel1->text(), "ДБ-Державний бюджет");

    QString given;
    entryPoints().SelectBudg = [&](const QString& current) {
        given = current;
        m().dxMemR_ZPBudg.setCurrentRow(2);
        return MainEntryPoints::Pick{true, "0920100000"};
    };
    f.cxBudgetPropertiesButtonClick();
    // The picker is given the text shown in the field, without the kind that the saved BUDG has.
    EXPECT_EQ(given, "9900000000-750-Державний бюджет");
    EXPECT_EQ(f.cxBudget->text(), "0920100000-992-Бюджет міста Івано-Франківськ");
    EXPECT_EQ(f.cxBudget->toolTip(), "0920100000-992-Бюджет міста Івано-Франківськ");
    // BUDG now has the field's form, with no kind in it; that is why the panel will later show the
    // bare name.
    EXPECT_EQ(settings().BUDG, "0920100000-992-Бюджет міста Івано-Франківськ");
    EXPECT_EQ(BudgName(), "Бюджет міста Івано-Франківськ");
    EXPECT_EQ(f.sbPanel1->text(), "ДБ-Державний бюджет");  // until the next activation
    EXPECT_EQ(settings().VidB, "ДБ");                      // until the field is left

    // Called directly in place of a real loss of focus. From here the kind of the current row is
    // in force: ТКВМБ becomes VidB and МБ becomes BudgKind.
    f.cxBudgetExit();
    EXPECT_EQ(settings().VidB, "ТКВМБ");
    EXPECT_EQ(settings().BudgKind, "МБ");
    EXPECT_EQ(m().qrSelTPklvkmb.rowCount(), 1);
    f.FormActivate();
    // The text after the second dash of the new BUDG is just the name, so the ТКВМБ seen after a
    // start with a saved kind is absent here.
    EXPECT_EQ(f.sbPanel1->text(), "Бюджет міста Івано-Франківськ");

    // A cancelled pick shows what the picker gave back and takes nothing over.
    entryPoints().SelectBudg = [&](const QString& current) { return MainEntryPoints::Pick{false, current}; };
    // A piece of a code, so that the field after the cancelled pick can be told from the full text
    // of the budget in force.
    f.cxBudget->setText("0920");
    f.cxBudgetPropertiesButtonClick();
    EXPECT_EQ(f.cxBudget->text(), "0920");
    EXPECT_EQ(settings().BUDG, "0920100000-992-Бюджет міста Івано-Франківськ");

    // Back to the state budget: its programmes are loaded when the field is left.
    m().dxMemR_ZPBudg.setCurrentRow(0);
    // Emptied first, so that the one row found below must have been loaded by leaving the field.
    m().dxMemR_ZPP.clear();
    f.cxBudgetExit();
    EXPECT_EQ(settings().BudgKind, "ДБ");
    EXPECT_EQ(m().dxMemR_ZPP.rowCount(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
}

// A click on a command does not have to pass through the field's exit handler, so a pick made with
// the button must be complete by the time the command asks for the kind. The test goes to a local
// budget and back to catch a change that works in one direction.
TEST_F(MainFormTest, ABudgetChosenWithTheButtonIsInForceForTheNextCommand) {
    fixture::fillBook(folder, "Budget", kBudgets);
    fixture::fillBook(folder, "TPklvkmb", {{"1010", 111, "Т", "Т", ""}});
    writeBudg("9900000000-750-ДБ-Державний бюджет");
    TfrmMainForm& f = start();
    int opened = 0;
    entryPoints().ShowR_Order = [&] { ++opened; };
    const QString refusal = "Меню \"Розпорядження\" працює тільки для місцевих бюджетів!";

    // A command with no budget chosen takes nothing over.
    f.btOrder->click();
    EXPECT_EQ(ui.texts(), QStringList({refusal}));
    // BUDG still has its kind in the middle. Had the click taken the field's text over, it would
    // read 9900000000-750-Державний бюджет.
    EXPECT_EQ(settings().BUDG, "9900000000-750-ДБ-Державний бюджет");

    // Captured by reference in the picker below, so changing this variable changes what the next
    // pick returns.
    int row = 2;  // a local budget
    entryPoints().SelectBudg = [&](const QString&) {
        m().dxMemR_ZPBudg.setCurrentRow(row);
        return MainEntryPoints::Pick{true, m().budgetText("Code")};
    };
    ui.clearShown();
    Q_EMIT f.cxBudget->buttonClicked();  // the field's button, and the field is not left
    // With the cursor at the start, a text longer than the field shows its code rather than its
    // tail.
    EXPECT_EQ(f.cxBudget->cursorPosition(), 0);
    f.btOrder->click();
    // The opening proves the new kind was in force at the click; with the old ДБ the command would
    // have shown the refusal.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('|').toStdString();
    EXPECT_EQ(settings().VidB, "ТКВМБ");
    EXPECT_EQ(settings().BudgKind, "МБ");

    row = 0;  // and back to the state budget
    Q_EMIT f.cxBudget->buttonClicked();
    f.btOrder->click();
    // Still 1: the second click was refused, because the state budget was back in force by then.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui.texts(), QStringList({refusal}));
    EXPECT_EQ(settings().VidB, "ДБ");
}

// Uses a long name to check that the field starts at its code while the hint carries the whole
// text and the panel is wide enough for its own.
TEST_F(MainFormTest, TheBudgetFieldShowsTheCodeAndItsHintAndThePanelTheWholeText) {
    const QString name = "Бюджет Великомостівської сільської територіальної громади";
    fixture::fillBook(folder, "Budget", {{"1310100000", name, 993, 1, 0, QVariant(), "ТКВМБ"}});
    writeBudg("1310100000-993-ТКВМБ-" + name);
    form = std::make_unique<TfrmMainForm>();
    module = std::make_unique<Tdm>();
    form->show();
    QApplication::processEvents();
    const QString whole = "1310100000-993-" + name;
    EXPECT_EQ(form->cxBudget->text(), whole);
    EXPECT_EQ(form->cxBudget->cursorPosition(), 0);
    EXPECT_EQ(form->cxBudget->toolTip(), whole);
    EXPECT_EQ(form->sbPanel1->text(), "ТКВМБ-" + name);
    // The panel must be at least as wide as its text drawn in its own font, or the end of the name
    // would be cut.
    EXPECT_GE(form->sbPanel1->width(), form->sbPanel1->fontMetrics().horizontalAdvance(form->sbPanel1->text()));
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join('|').toStdString();
    form->close();
}

// The status bar gives the budget and the version each its own room, on the test platform's screen
// (narrower than the users' 1366): the budget's text never runs over the version, the window stays
// on the screen, and the version shows whole whatever the budget or a hint says.
TEST_F(MainFormTest, TheStatusBarGivesTheBudgetAndTheVersionEachItsRoom) {
    // A wide letter repeated, so the text is about as demanding as a name of this length can be in
    // a proportional font.
    const QString longest = QString(63, QChar(u'Ш'));  // a name as wide as the book holds
    const QString hint = QStringLiteral("Довгий опис команди, що показується в рядку стану, ").repeated(4);
    for (const QString& name : {QStringLiteral("Бюджет міста Калуш"), longest}) {
        SCOPED_TRACE(name.toStdString());
        fixture::fillBook(folder, "Budget", {{"1310100000", name, 993, 1, 0, QVariant(), "ТКВМБ"}});
        writeBudg("1310100000-993-ТКВМБ-" + name);
        form = std::make_unique<TfrmMainForm>();
        module = std::make_unique<Tdm>();
        form->show();
        QApplication::processEvents();
        const int screen = form->screen()->availableGeometry().width();
        // Reads the geometry anew at each call, so the same checks serve before and after the
        // panel's text changes.
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            const QRect budget = form->sbPanel1->geometry(), version = form->sbPanel2->geometry();
            EXPECT_LE(form->frameGeometry().width(), screen);
            // QRect::right() is the last column inside the rectangle: a panel at 0 with a width of
            // 100 ends at 99, so the next one may begin at 100. Strictly less therefore means no
            // shared column.
            EXPECT_LT(budget.right(), version.left());
            EXPECT_GE(version.width(), form->sbPanel2->fontMetrics().horizontalAdvance(form->sbPanel2->text()));
            EXPECT_LE(version.right(), form->sbPanel2->parentWidget()->width());
        };
        check("shown");
        form->sbPanel1->setText(hint);
        // Lets the layout settle after the new text; without it the old geometry would be
        // measured.
        QApplication::processEvents();
        check("hint");
        form->close();
    }
}

// There is no row to take a budget from, so leaving the field must keep both the saved text and
// the kind, instead of replacing them with the request to fill the book.
TEST_F(MainFormTest, LeavingTheFieldWithAnEmptyBudgetBookKeepsBudg) {
    writeBudg("9900000000-750-ДБ-Державний бюджет");
    TfrmMainForm& f = start();
    f.cxBudgetExit();
    EXPECT_EQ(settings().BUDG, "9900000000-750-ДБ-Державний бюджет");
    EXPECT_EQ(settings().VidB, "ДБ");
}

// Shows the two rules for a book whose preparation fails: the network book then stays closed, the
// Kvkmb book opens all the same, and both name the absent file. The budget book gets a further
// check, because the window takes its current row over after it closes.
TEST_F(MainFormTest, BooksOpenAfterTheirPreparationByTheFailureRule) {
    fixture::fillBook(folder, "Budget", kBudgets);
    TfrmMainForm& f = start();
    QList<bool> opened;
    for (int i = 0; i < kBookCount; ++i)
        entryPoints().books[i] = [&opened](bool toolBar) { opened << toolBar; };

    f.openBook(Book::Fpo);
    EXPECT_EQ(opened, QList<bool>({false}));  // the network book has no tool bar
    QFile::remove(folder + "/Fpo.dbf");
    QFile::remove(folder + "/NDI/Kvk_mb.dbf");
    opened.clear();
    f.openBook(Book::Fpo);    // not opened when its preparation failed
    f.openBook(Book::Kvkmb);  // opened all the same
    // One entry for two calls: just the second book opened, and with its tool bar.
    EXPECT_EQ(opened, QList<bool>({true}));
    EXPECT_EQ(ui.texts(), QStringList({"Файл Fpo.dbf не знайдено!",
                                       "Файл Kvk_MB.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"}));

    // The budget book: whatever row it is left on becomes the field's budget, even after an error.
    entryPoints().books[int(Book::Budg)] = [this](bool) {
        m().dxMemR_ZPBudg.setCurrentRow(0);
        throw std::runtime_error("book failed");
    };
    // Set to the opposite kind beforehand, so that ДБ afterwards must come from the row the book
    // was left on.
    settings().VidB = "ТКВМБ";
    m().dxMemR_ZPP.clear();
    ui.clearShown();
    // The exception has to pass through openBook for the guard to turn it into a box, yet the
    // field and the kind are updated on the way out.
    ia::guarded([&] { f.openBook(Book::Budg); });
    EXPECT_EQ(f.cxBudget->text(), "9900000000-750-Державний бюджет");
    EXPECT_EQ(settings().VidB, "ДБ");
    EXPECT_EQ(settings().BudgKind, "ДБ");
    // A text of no words for the user (an English one) is not shown as it stands.
    EXPECT_EQ(ui.texts(), QStringList({text::internalFaultText()}));

    // Emptied in the book: the field asks for it to be filled.
    entryPoints().books[int(Book::Budg)] = [this](bool) { m().dxMemR_ZPBudg.clear(); };
    // No row is left to take over, so the field falls back to the same request that a start with
    // an empty book shows.
    f.openBook(Book::Budg);
    EXPECT_EQ(f.cxBudget->text(), "Заповніть довідник бюджетів");
}

// With no window installed in the entry points, a command has to return quietly instead of calling
// an empty function.
TEST_F(MainFormTest, CommandsWithoutTheirWindowDoNothing) {
    TfrmMainForm& f = start();
    f.btDocumClick();
    f.openBook(Book::Budg);
    f.cxBudgetPropertiesButtonClick();
    // Just the first five of `kosht` are triggered along with all of `service` and `books`; the
    // compaction and the archive of the year tables sit further down in `kosht`.
    for (QAction* a : f.kosht.mid(0, 5) + f.service + f.books)
        a->trigger();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

// An absent help file is reported with its path and nothing is launched; once the file exists, it
// is handed to the desktop.
TEST_F(MainFormTest, TheHelpIsOpenedFromTheProgramFolder) {
    TfrmMainForm& f = start();
    f.openHelp();
    const QString path = QDir::toNativeSeparators(folder + "/help.html");
    EXPECT_EQ(ui.texts(), QStringList({"Не знайдено файл довідки " + path}));
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Error);
    EXPECT_TRUE(ui.openedWithShell().isEmpty());

    // An empty file is enough, since the window checks that it exists and leaves the reading to
    // whatever opens it.
    QFile help(folder + "/help.html");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    ui.clearShown();
    f.openHelp();
    EXPECT_EQ(ui.openedWithShell(), QStringList({folder + "/help.html"}));
}

// A desktop without a launcher (no xdg-open): the guide opens in a window of the program's own,
// where its links within the guide are followed and the others go to the desktop.
TEST_F(MainFormTest, TheHelpOpensInAWindowOfItsOwnWhereTheDesktopCannotOpenIt) {
    // Replaces the launcher alone and records what it was asked to open. The other requests are
    // passed on, so boxes and modal windows still reach `ui`.
    struct NoLauncher : ia::ForwardingInteraction {
        QStringList asked;
        bool openWithShell(const QString& path) override {
            asked << path;
            return false;
        }
    };
    TfrmMainForm& f = start();
    QFile help(folder + "/help.html");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><head><meta charset=\"utf-8\"><title>Довідка</title></head><body>"
               "<h2>Перші кроки</h2><p>Див. <a href=\"#db\">«База даних»</a> або "
               "<a href=\"https://example.org/guide\">сайт</a>.</p>"
               "<h2><a name=\"db\"></a>База даних</h2><p>Папка бази.</p></body></html>");
    help.close();
    // Declaring the object is what puts it in charge; there is no separate call to install it. It
    // therefore has to stand before openHelp().
    NoLauncher desktop;
    // Set inside the modal handler. Without this flag the test would pass with none of the
    // handler's checks made, should the window not open.
    bool shown = false;
    // Registered beforehand, because openHelp() does not return until the guide window is closed;
    // the checks run while it is open.
    ui.onModal("frmGuideHlp", [&](QDialog* d) {
        shown = true;
        auto* w = static_cast<TfrmGuideHlp*>(d);
        EXPECT_EQ(w->windowTitle(), "Довідка");
        EXPECT_TRUE(w->Memo1->toPlainText().contains("Перші кроки"));
        EXPECT_EQ(w->Memo1->source(), QUrl::fromLocalFile(folder + "/help.html"));
        EXPECT_LE(w->width(), 1350);
        EXPECT_LE(w->height(), 702);
        // A place in the guide is shown in the window; a web address goes to the desktop.
        w->followLink(QUrl("#db"));
        // A link with nothing but a fragment is resolved against the page shown: the file stays
        // help.html and the place becomes db.
        EXPECT_EQ(w->Memo1->source().fileName(), "help.html");
        EXPECT_EQ(w->Memo1->source().fragment(), "db");
        EXPECT_TRUE(w->Memo1->toPlainText().contains("Перші кроки"));
        w->followLink(QUrl("https://example.org/guide"));
        // The launcher refuses this address too, so the user gets a box with the link instead of
        // silence.
        EXPECT_EQ(desktop.asked.last(), "https://example.org/guide");
        EXPECT_EQ(ui.texts(), QStringList{"Не вдалося відкрити посилання https://example.org/guide"});
        // Esc closes it.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the text browser, not to the window, since that is where the key lands while
        // someone reads.
        QApplication::sendEvent(w->Memo1, &esc);
        EXPECT_EQ(w->result(), int(QDialog::Rejected));
        return w->result();
    });
    f.openHelp();
    EXPECT_TRUE(shown);
    // The desktop was asked for the guide first; the window of the program's own is the second
    // choice.
    EXPECT_EQ(desktop.asked.first(), folder + "/help.html");
    EXPECT_EQ(ui.texts(), QStringList{"Не вдалося відкрити посилання https://example.org/guide"});
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

// Needs no window, hence a plain TEST. It compares the bytes of the help in the source tree with
// those beside the program, so a stale copy from an earlier build fails here.
TEST(HelpGuide, IsBuiltBesideTheProgram) {
    QFile source(QStringLiteral(MIR_SOURCE_DIR) + "/resources/help/help.html");
    QFile built(QStringLiteral(MIR_PROGRAM_DIR) + "/help.html");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), source.readAll());
}

}  // namespace
