/*
 * Exercises the budget book from both ends: its own window, which checks, stores, re-keys and
 * deletes rows, and the callers that take a budget from it. The window tests fill the Budget
 * table, load it into the module's memory table and drive a TfrmBudg over that same memory table,
 * then read the result back by SQL and the messages from ui. The main window tests put the book
 * and an INI file on disk first, then follow the current budget from the closed book into the
 * form's field, the settings and back to the INI. Dialogs don't wait for a user: a handler given
 * to ui.onModal acts inside them and returns their result.
 */
#include "RefFixture.h"

#include "app/EntryPoints.h"
#include "app/clMainForm.h"
#include "platform/ini/IniFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "refbooks/Register.h"
#include "refbooks/clBudg.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>

namespace {

// Values stand in the order of the SELECT in table(): Code, Name, Kvk, Kpol, Tag, NaVk, Vidb. The
// tests address these rows by index, so their order matters, and the nulls in the last row cover a
// budget stored without KPOL, Tag or NaVk.
const QList<QVariantList> kBudgets{
    {"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"},
    {"0910100000", "Обласний бюджет", 991, 11, 0, "Облфінуправління", "ПКВМБ"},
    {"0920100000", "Бюджет міста", 992, QVariant(), QVariant(), QVariant(), "ТКВМБ"},
};

class BudgTest : public RefBookTest {
protected:
    // Puts the rows in the table before loading them into memory, so both sides start equal. Loops
    // call it for each case to drop what the case before stored.
    void book(const QList<QVariantList>& rs) {
        fill("Budget", rs);
        load(budg(), dmsql::qrSelBudg);
    }
    MemTable& budg() { return module->dxMemR_ZPBudg; }
    QStringList table() { return rows("SELECT Code, Name, Kvk, Kpol, Tag, NaVk, Vidb FROM Budget"); }
    // Edits through the grid's cell editor, so the cell's checks run, and returns whether the text
    // was accepted. The row is made current first because the edit belongs to the current row.
    bool editCell(TfrmBudg& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        budg().setCurrentRow(row);
        EXPECT_TRUE(w.cxGrid1->cells().begin(row, col));
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        // A refused commit leaves the editor to be closed by hand; cancelling gives the next edit
        // a clean start.
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }
    // Writes the values straight into the memory table instead of the cells, so cell checks don't
    // step in and a wrong row can reach the row checks. It only posts the row in memory; storing
    // it takes a later BitBtn2Click or another acInsertItem4Click.
    void typeNewRow(TfrmBudg& w, const QString& code, const QString& name, int kvk, int kpol, const QString& navk,
                    const QString& vidb) {
        w.acInsertItem4Click();
        budg().setValue("Code", code);
        budg().setValue("Name", name);
        budg().setValue("Kvk", kvk);
        budg().setValue("Kpol", kpol);
        budg().setValue("NaVk", navk);
        budg().setValue("Vidb", vidb);
        budg().post();
    }
};

// Most refused cases leave later fields wrong too, so the message proves which check comes first:
// a blank name with KVK 0, KPOL 0 and no kind reports the name alone. Code 9900000000 with no NaVk
// gets as far as the check of the kind, so that budget needs no spending unit's name.
TEST_F(BudgTest, RowChecksInTheirOrder) {
    const struct {
        const char* currentVidB;
        QString code, name;
        int kvk, kpol;
        QString navk, vidb;
        const char* message;  // "" : stored
    } cases[] = {
        {"ДБ", "0", "Бюджет", 750, 1, "", "ДБ", "Не вказано код бюджету!"},
        {"ДБ", "", "Бюджет", 750, 1, "", "ДБ", "Не вказано код бюджету!"},
        {"ДБ", "990000000", "Бюджет", 750, 1, "", "ДБ", "Не повністю заданий код бюджету!"},
        {"ДБ", "990000000 ", "Бюджет", 750, 1, "", "ДБ", "Не повністю заданий код бюджету!"},
        {"ДБ", " 990000000", "Бюджет", 750, 1, "", "ДБ", "Не повністю заданий код бюджету!"},
        {"ДБ", "9900000000", "  ", 0, 0, "", "", "Не вказано назву бюджету!"},
        {"ДБ", "9900000000", "Бюджет", 0, 0, "", "", "Не вказано КВК!"},
        {"ДБ", "9900000000", "Бюджет", 750, 0, "", "", "Не вказано код за мережею (КПОЛ)!"},
        {"ТКВМБ", "0920100000", "Бюджет", 992, 5, " ", "", "Не вказано найменування розпорядника коштів (МБ)!"},
        {"ПКВМБ", "0920100000", "Бюджет", 992, 5, "", "", "Не вказано найменування розпорядника коштів (МБ)!"},
        {"ТКВМБ", "0920100000", "Бюджет", 992, 5, "Розпорядник", " ", "Не вказано вид бюджету (ДБ, ТКВМБ, ПКВМБ)!"},
        {"ДБ", "9900000000", "Бюджет", 750, 1, "", "", "Не вказано вид бюджету (ДБ, ТКВМБ, ПКВМБ)!"},
        // Under a state budget a local budget needs no spending unit's name.
        {"ДБ", "0920100000", "Новий бюджет і", 992, 5, "", "ТКВМБ", ""},
        {"ПКВМБ", "0920100000", "Новий бюджет і", 992, 5, "Управління і", "ТКВМБ", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code.toStdString() + " " + k.message);
        book({});
        settings().VidB = QString::fromUtf8(k.currentVidB);
        ui.clearShown();
        TfrmBudg w;
        typeNewRow(w, k.code, k.name, k.kvk, k.kpol, k.navk, k.vidb);
        w.BitBtn2Click();
        // Exactly one box either way: the first failed check ends the storing, and success is
        // announced once.
        ASSERT_EQ(ui.shown().size(), 1);
        if (*k.message) {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(k.message));
            EXPECT_TRUE(table().isEmpty());
            // State 50 marks a row not yet stored. A refusal keeps it, so the user can correct the
            // same row and try again.
            EXPECT_EQ(w.currentState(), 50);
        } else {
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8("Бюджет внесено в довідник !"));
            // The table gives back a Latin i where the Cyrillic letter was typed, so the expected
            // text differs from the input by that letter. Tag is stored as 0, not as the new row's
            // 50.
            EXPECT_EQ(table(), QStringList{QString("0920100000|Новий бюджет i|992|5|0|%1|ТКВМБ")
                                               .arg(k.navk.isEmpty() ? "" : "Управлiння i")});
            EXPECT_EQ(w.currentState(), 0);
        }
    }
}

TEST_F(BudgTest, AddReportsAFailedRowAndTheDuplicateKeyIsCodeKvkAndKpol) {
    settings().VidB = "ДБ";
    book(kBudgets);
    TfrmBudg w;
    typeNewRow(w, "990000000", "Бюджет", 750, 7501, "", "ДБ");
    w.acInsertItem4Click();  // not silent: the failed check is shown, no second new row
    EXPECT_EQ(ui.shown().last().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не повністю заданий код бюджету!"));
    // Three loaded rows and the one that failed, still waiting to be corrected.
    EXPECT_EQ(budg().rowCount(), 4);

    // Completing the code makes the key 9900000000, 750, 7501, which is the key of row 0.
    budg().setValue("Code", "9900000000");
    budg().post();
    w.acInsertItem4Click();
    EXPECT_EQ(ui.shown().last().kind, ia::BoxKind::Error);
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Бюджет раніше вже внесено в довідник !"));
    EXPECT_EQ(budg().currentRow(), 0);  // put on the row that holds the key
    EXPECT_EQ(table().size(), 3);

    // The same code and KVK with another KPOL is another budget.
    budg().setCurrentRow(3);
    budg().setValue("Kpol", 7502);
    budg().post();
    // One click does two things: it stores row 3, whose key is now free, and then opens row 4 as
    // the next new row, which is why state 50 is expected there.
    w.acInsertItem4Click();
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Бюджет внесено в довідник !"));
    EXPECT_EQ(table().size(), 4);
    EXPECT_EQ(table()[3], "9900000000|Бюджет|750|7502|0||ДБ");
    EXPECT_EQ(w.stateOf(4), 50);
}

// Each code is tried twice, as an edit of a stored row's cell and as a new row, because the two
// paths can answer differently: "0" is an incomplete code to the cell but a missing one to the row
// check.
TEST_F(BudgTest, CodeChecksSeeTheCodeAsTheTableKeepsIt) {
    settings().VidB = "ДБ";
    // Trailing blanks are dropped before the checks (the table drops them); a code longer than
    // the column is refused in the cell, never cut.
    const struct {
        QString code;
        const char* cellMessage;  // "" : accepted
        const char* rowMessage;
    } cases[] = {
        {"", "Не вказано код бюджету!", "Не вказано код бюджету!"},
        {"0", "Не повністю заданий код бюджету!", "Не вказано код бюджету!"},
        {"990000000", "Не повністю заданий код бюджету!", "Не повністю заданий код бюджету!"},
        {"990000000 ", "Не повністю заданий код бюджету!", "Не повністю заданий код бюджету!"},
        {"          ", "Не вказано код бюджету!", "Не вказано код бюджету!"},
        {"9900000001", "", ""},
        // Not taken by the data set either: a new row cannot hold it.
        {"99000000012", "Значення задовге: поле «Код бюджету» вміщує не більше 10 символів!",
         "Текст «99000000012» (11 символів) не вміщується в поле CODE (C 10)."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code.toStdString());
        book(kBudgets);
        ui.clearShown();
        TfrmBudg w;
        // An empty expected message means the commit must succeed; the negation turns its first
        // character into that flag.
        EXPECT_EQ(editCell(w, 0, "Code", k.code), !*k.cellMessage);
        if (*k.cellMessage) {
            EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(k.cellMessage)});
            EXPECT_EQ(table()[0], "9900000000|Державний бюджет|750|7501|0||ДБ");
        } else {
            EXPECT_EQ(budg().value(0, "Code").toString(), k.code.left(10));
            EXPECT_EQ(table()[0].section('|', 0, 0), k.code.left(10).trimmed());
        }

        // The code of 11 characters makes the memory table throw while the row is being filled.
        // The half-filled row is then cancelled, and the case ends without a storing step.
        try {
            typeNewRow(w, k.code, "Бюджет", 1, 1, "", "ДБ");
        } catch (const MemTableError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.rowMessage));
            budg().cancel();
            continue;
        }
        // Drops the messages of the cell edit, so that the first text below comes from storing the
        // new row.
        ui.clearShown();
        w.BitBtn2Click();
        // value(0) yields an empty string when no box was shown, so a missing message fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(ui.texts().value(0), *k.rowMessage ? QString::fromUtf8(k.rowMessage)
                                                     : QString::fromUtf8("Бюджет внесено в довідник !"));
    }
}

// One window and one book serve the whole test, so each accepted edit is the starting point of
// those after it, and the final table is the sum of them.
TEST_F(BudgTest, CellEditsOfStoredBudgets) {
    settings().VidB = "ДБ";
    book(kBudgets);
    TfrmBudg w;
    // A budget stored without a KPOL is found as KPOL 0.
    EXPECT_TRUE(editCell(w, 2, "Name", "Бюджет міста і"));
    EXPECT_FALSE(editCell(w, 1, "Kpol", "0"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано код за мережею (КПОЛ)!"));
    EXPECT_FALSE(editCell(w, 1, "Kvk", ""));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано КВК!"));
    // Five digits at most: more is refused, never cut.
    EXPECT_FALSE(editCell(w, 1, "Kpol", "1234567"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Число 1234567 не вміщується в поле «КПОЛ» (не більше 5 цифр)!"));
    EXPECT_TRUE(editCell(w, 1, "Kpol", "12345"));
    EXPECT_EQ(budg().value(1, "Kpol").toInt(), 12345);
    // Key columns re-key the row found by their old values, unless another stored budget has the key.
    EXPECT_TRUE(editCell(w, 1, "Kvk", "750"));
    EXPECT_TRUE(editCell(w, 1, "Code", "9900000000"));
    // Row 1 has become 9900000000, 750, 12345 by now, so KPOL 7501 would give it the key of row 0.
    // The next line tries the clash from the other side, moving row 0 to 12345; 7509 is free and
    // passes.
    EXPECT_FALSE(editCell(w, 1, "Kpol", "7501"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Бюджет раніше вже внесено в довідник !"));
    EXPECT_FALSE(editCell(w, 0, "Kpol", "12345"));
    EXPECT_TRUE(editCell(w, 0, "Kpol", "7509"));

    // The kind: only the drop-down's items.
    EXPECT_FALSE(editCell(w, 1, "Vidb", "МБ"));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано вид бюджету (ДБ, ТКВМБ, ПКВМБ)!"));
    EXPECT_FALSE(editCell(w, 1, "Vidb", ""));
    // The choice from the drop-down goes to the current row, so row 1 has to be current before it.
    budg().setCurrentRow(1);
    w.cxVidbChoose("ТКВМБ");
    // The spending unit's name is written under a state budget too, so the table keeps it.
    EXPECT_TRUE(editCell(w, 1, "NaVk", "Управління і"));
    EXPECT_TRUE(editCell(w, 0, "NaVk", ""));
    // The same empty name was accepted just above under a state budget; under a local one it is
    // refused for this local row, and the name stored before stays.
    settings().VidB = "ПКВМБ";
    EXPECT_FALSE(editCell(w, 1, "NaVk", " "));
    EXPECT_EQ(ui.shown().last().text, QString::fromUtf8("Не вказано найменування розпорядника коштів (МБ)!"));
    // The last row still has no KPOL, Tag or NaVk: renaming it found it as KPOL 0 but did not
    // write that 0 into the table.
    EXPECT_EQ(table(), (QStringList{"9900000000|Державний бюджет|750|7509|0||ДБ",
                                    "9900000000|Обласний бюджет|750|12345|0|Управлiння i|ТКВМБ",
                                    "0920100000|Бюджет мiста i|992||||ТКВМБ"}));

    // Delete by the whole key: the other budget with the same code stays.
    ui.answer(true);
    budg().setCurrentRow(1);
    w.acDeleteItem1Click();
    EXPECT_EQ(table().size(), 2);
    // The deleted row leaves the table but stays in memory as the current row with state 3, so
    // callers must not take the current row as stored without a look at its state.
    EXPECT_EQ(w.currentState(), 3);
}

// A Tag of 0 or null counts as stored, 3 and 50 don't. The search starts at the top, not at the
// current row: tags 0, 3, 50 with row 2 current give row 0. With 3, 3, 50 nothing is stored, so
// row 1 stays current.
TEST_F(BudgTest, AnUnstoredCurrentRowGivesWayToTheFirstStoredOne) {
    const struct {
        QList<QVariant> tags;
        int current, expected;
    } cases[] = {
        {{3, 0, 0}, 0, 1},   {{0, 3, 50}, 2, 0},        {{3, 50, QVariant()}, 1, 2},
        {{0, 0, 0}, 2, 2},   {{QVariant(), 0, 3}, 0, 0}, {{3, 3, 50}, 1, 1},
    };
    for (const auto& k : cases) {
        book(kBudgets);
        for (int r = 0; r < 3; ++r)
            budg().setValue(r, budg().field("Tag"), k.tags[r]);
        budg().setCurrentRow(k.current);
        // The return value tells whether the current row was moved, so it is false both for a
        // stored current row and for a book without one.
        EXPECT_EQ(module->leaveUnstoredBudget(), k.expected != k.current);
        EXPECT_EQ(budg().currentRow(), k.expected);
    }
}

TEST_F(BudgTest, SelectBudgGivesTheCodeOfAStoredBudget) {
    settings().VidB = "ДБ";
    book(kBudgets);
    budg().setCurrentRow(1);
    ui.onModal("frmBudg", [&](QDialog* d) {
        auto* w = static_cast<TfrmBudg*>(d);
        // The picker hides the toolbar that the book shows when opened for editing.
        EXPECT_FALSE(w->ToolBar1->isVisibleTo(w));
        EXPECT_EQ(budg().currentRow(), 1);  // opens on the current budget
        budg().setCurrentRow(2);
        return int(QDialog::Accepted);
    });
    PickResult r = SelectBudg("text");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "0920100000");

    // Confirmed on a new row: the first stored budget is taken instead.
    ui.onModal("frmBudg", [&](QDialog* d) {
        // Leaves a new row with state 50 current at the moment of confirming.
        static_cast<TfrmBudg*>(d)->acInsertItem4Click();
        return int(QDialog::Accepted);
    });
    r = SelectBudg("text");
    EXPECT_EQ(r.Code, "9900000000");
    EXPECT_EQ(budg().currentRow(), 0);

    // On cancel the caller gets its own text back, wherever the book's current row is.
    ui.onModal("frmBudg", [&](QDialog*) { return int(QDialog::Rejected); });
    r = SelectBudg("text");
    EXPECT_FALSE(r.Confirmed);
    EXPECT_EQ(r.Code, "text");
}

// The picker opens as the book opens for editing: wide enough for every column, and on the whole
// row of the current budget, not on one cell of it.
TEST_F(BudgTest, ThePickerShowsEveryColumnAndTheWholeCurrentRow) {
    settings().VidB = "ДБ";
    book(kBudgets);
    budg().setCurrentRow(1);
    int editWidth = 0;
    ui.onModal("frmBudg", [&](QDialog* d) {
        editWidth = d->width();
        return int(QDialog::Rejected);
    });
    // Opened for editing first, only to record the width the picker is compared with.
    ShowBudg(true);
    ui.onModal("frmBudg", [&](QDialog* d) {
        auto* w = static_cast<TfrmBudg*>(d);
        QShowEvent shown;  // the window about to show
        QApplication::sendEvent(w, &shown);
        EXPECT_EQ(w->width(), editWidth);  // the screen's width where the columns want more
        QItemSelectionModel* selection = w->cxGrid1->view()->selectionModel();
        EXPECT_TRUE(selection->isRowSelected(1, QModelIndex()));
        // As many selected cells as there are columns, with row 1 wholly selected, means that no
        // other row is selected.
        EXPECT_EQ(selection->selectedIndexes().size(), w->cxGrid1->columns().size());
        return int(QDialog::Rejected);
    });
    SelectBudg("text");
    // Without this, two windows that both stayed narrow would pass the comparison of widths.
    EXPECT_GT(editWidth, 640);
}

// The main window takes the current budget over from the book it closes.
class BudgMainTest : public MainWindowTest {
protected:
    // The book and the INI entry are written before the form is created and shown, so it starts
    // with the state budget as its current one.
    void SetUp() override {
        MainWindowTest::SetUp();
        fixture::fillBook(folder, "Budget", kBudgets);
        // The INI entry has the kind between KVK and name, while the form's field shows code, KVK
        // and name only; the expected strings below differ in the same way.
        IniFile(folder + "/QZ5Svr.INI").writeString("DBConnection", "BUDG", "9900000000-750-ДБ-Державний бюджет");
        registerRefbooks();
        form = std::make_unique<TfrmMainForm>();
        module = std::make_unique<Tdm>();
        form->FormShow();
    }
    // The fallback text tells a missing entry from an empty one.
    QString budg() const { return IniFile(folder + "/QZ5Svr.INI").readString("DBConnection", "BUDG", "(none)"); }
};

// The book closes with Rejected each time and its current budget is still taken over, so the
// handover doesn't depend on the dialog's result.
TEST_F(BudgMainTest, ClosingTheBookHandsOverItsCurrentStoredBudget) {
    TfrmMainForm& f = *form;
    ui.onModal("frmBudg", [&](QDialog* d) {
        EXPECT_TRUE(static_cast<TfrmBudg*>(d)->ToolBar1->isVisibleTo(d));
        module->dxMemR_ZPBudg.setCurrentRow(1);
        return int(QDialog::Rejected);
    });
    f.openBook(Book::Budg);
    EXPECT_EQ(f.cxBudget->text(), "0910100000-991-Обласний бюджет");
    EXPECT_EQ(settings().VidB, "ПКВМБ");

    // The budget deleted in the book is not taken: the first stored one is.
    ui.onModal("frmBudg", [&](QDialog* d) {
        // Deletes rows 1 and 0, each with its own confirming answer, and leaves the deleted row 0
        // current. Row 2 is the only stored budget left to take.
        module->dxMemR_ZPBudg.setCurrentRow(1);
        ui.answer(true);
        static_cast<TfrmBudg*>(d)->acDeleteItem1Click();
        module->dxMemR_ZPBudg.setCurrentRow(0);
        ui.answer(true);
        static_cast<TfrmBudg*>(d)->acDeleteItem1Click();
        return int(QDialog::Rejected);
    });
    f.openBook(Book::Budg);
    EXPECT_EQ(f.cxBudget->text(), "0920100000-992-Бюджет міста");
    EXPECT_EQ(settings().VidB, "ТКВМБ");

    // Nor a new row left current when the field is left or the program ends.
    module->dxMemR_ZPBudg.setCurrentRow(0);
    // Row 0 is current but deleted, so leaving the field must keep the budget of row 2.
    f.cxBudgetExit();
    EXPECT_EQ(settings().BUDG, "0920100000-992-Бюджет міста");
    // Appended straight to memory with Tag 50, as a row typed but never stored; closing the form
    // must not write it to the INI.
    module->dxMemR_ZPBudg.appendRow({"0930100000", "Новий", 993, 1, 50, QVariant(), "ТКВМБ"});
    module->dxMemR_ZPBudg.setCurrentRow(3);
    f.close();
    EXPECT_EQ(budg(), "0920100000-992-ТКВМБ-Бюджет міста");
}

TEST_F(BudgMainTest, WithoutAStoredBudgetTheDeletedOneStays) {
    // Cuts the book down to the one budget that is about to be deleted. With the other two still
    // there, the first of them would be taken instead.
    fixture::fillBook(folder, "Budget", {kBudgets[0]});
    ui.onModal("frmBudg", [&](QDialog* d) {
        ui.answer(true);
        static_cast<TfrmBudg*>(d)->acDeleteItem1Click();
        return int(QDialog::Rejected);
    });
    form->openBook(Book::Budg);
    // With no stored row to move to, the field keeps the budget it had, and closing the form
    // writes that one back with its kind.
    EXPECT_EQ(form->cxBudget->text(), "9900000000-750-Державний бюджет");
    form->close();
    EXPECT_EQ(budg(), "9900000000-750-ДБ-Державний бюджет");
}

}  // namespace
