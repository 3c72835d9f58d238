// A new row of a book edited in its grid starts on the row's first cell the user may type in, as
// the guide's "Фонди" says: wherever the cursor stood before (the name of the row stored just now),
// the code typed next goes into the code. Walked with the books' own add commands on the program's
// windows, and for "Фонди" with the keys a user presses.
#include "ProgramFixture.h"

#include "platform/memdata/MemTable.h"
#include "support/KeyPress.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

using BookNewRowTest = ProgramTest;

// The add button of a book window: the tool button whose hint begins with "Додати".
QToolButton* addButton(QWidget* window) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->toolTip().startsWith(QStringLiteral("Додати")))
            return b;
    return nullptr;
}

// Every book of the menu that is edited in its grid, and the column its new row starts on.
TEST_F(BookNewRowTest, ANewRowOfEveryGridBookStartsOnItsFirstEditableCell) {
    startProgram();
    ui.clearShown();
    const struct {
        Book book;
        const char* window;
        const char* first;  // the field of the first cell the user types in
    } books[] = {
        {Book::Budg, "TfrmBudg", "Code"},        {Book::AccD, "TfrmAccD", "Account"},
        {Book::AccKr, "TfrmAccKr", "Uzl"},       {Book::Acc, "TfrmAcc", "Account"},
        {Book::Bnp, "TfrmBnp", "Nap"},           {Book::OTRIM, "TfrmOTRIM", "Mfop"},
        {Book::RSK, "frmRSK", "Sk"},
    };
    for (const auto& b : books) {
        SCOPED_TRACE(b.window);
        bool opened = false;
        ui.onModal(QString::fromLatin1(b.window), [&](QDialog* d) {
            opened = true;
            auto* w = static_cast<TGridBook*>(d);
            MemTable& cache = w->cache();
            DataGrid* grid = w->cxGrid1;
            // A stored row the cursor stands on, away from the first cell: in its last column (the
            // row a user has just typed to its end), or before the first cell where that is last.
            cache.append();
            cache.post();
            const int first = grid->columnOf(QString::fromLatin1(b.first));
            const int last = first == grid->columns().size() - 1 ? first - 1 : grid->columns().size() - 1;
            grid->view()->setCurrentIndex(grid->view()->model()->index(grid->shownRowOf(cache.currentRow()), last));
            EXPECT_EQ(grid->currentColumn(), last);
            QToolButton* add = addButton(w);
            EXPECT_NE(add, nullptr);
            if (!add)
                return int(QDialog::Rejected);
            add->click();
            EXPECT_EQ(cache.rowCount(), 2);
            EXPECT_EQ(cache.currentRow(), 1);
            EXPECT_EQ(grid->currentColumn(), first);
            // And again from a new row left in another column.
            cache.last();
            grid->view()->setCurrentIndex(grid->view()->model()->index(grid->shownRowOf(cache.currentRow()), last));
            ui.clearShown();
            add->click();  // the new row is refused as it stands, or stored: either way the cursor
            if (cache.rowCount() == 3)  // is on the first cell of a new row when there is one
                EXPECT_EQ(grid->currentColumn(), first);
            ui.clearShown();
            // The blank rows are dropped again, so the cache holds what the table holds.
            while (cache.rowCount() > 0) {
                cache.last();
                cache.removeCurrent();
            }
            return int(QDialog::Rejected);
        });
        form->books[int(b.book)]->trigger();
        EXPECT_TRUE(opened);
        ui.clearShown();
    }
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Фонди" by the keys: Ins, the code, Enter, the name; Ins stores the fund and starts
// the next row on its code; OK stores the second.
TEST_F(BookNewRowTest, TheFundsAreTypedRowAfterRowFromTheirCodes) {
    startProgram();
    ui.clearShown();
    ui.onModal("frmRSK", [&](QDialog* d) {
        auto* w = static_cast<TGridBook*>(d);
        EXPECT_TRUE(showActive(w));
        w->cxGrid1->setFocus();
        pressKey(Qt::Key_Insert);
        EXPECT_EQ(w->cxGrid1->currentColumn(), w->cxGrid1->columnOf("Sk"));
        typeText("1");
        pressKey(Qt::Key_Return);
        typeText("Загальний фонд");
        pressKey(Qt::Key_Insert);
        EXPECT_EQ(shownSinceLast(), "Фонд внесено в довідник !");
        EXPECT_EQ(w->cxGrid1->currentColumn(), w->cxGrid1->columnOf("Sk"));
        typeText("2");
        pressKey(Qt::Key_Return);
        typeText("Спеціальний фонд");
        w->BitBtn2->click();
        EXPECT_EQ(shownSinceLast(), "Фонд внесено в довідник !");
        w->hide();
        return int(QDialog::Rejected);
    });
    form->books[int(Book::RSK)]->trigger();
    sql::Connection books(folder + "/NDI");
    EXPECT_EQ(rows(books, "SELECT SK, NSK FROM Rsk ORDER BY SK"), "1|Загальний фонд\n2|Спеціальний фонд");
    EXPECT_EQ(ui.unscripted(), QStringList());
}

}  // namespace
