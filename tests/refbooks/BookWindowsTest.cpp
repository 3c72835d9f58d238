// The book windows as they open: the add dialogs' focus, the tool bars and captions, and windows
// wide enough for their columns.

#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clAcc.h"
#include "refbooks/clAccD.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBNK.h"
#include "refbooks/clBnp.h"
#include "refbooks/clBudg.h"
#include "refbooks/clFpo.h"
#include "refbooks/clItemsAddBnk.h"
#include "refbooks/clItemsAddKfk.h"
#include "refbooks/clItemsAddKpk.h"
#include "refbooks/clItemsAddKpkMb.h"
#include "refbooks/clItemsAddKvkMb.h"
#include "refbooks/clItemsAddkekv.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clKvkmb.h"
#include "refbooks/clOTRIM.h"
#include "refbooks/clRSK.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

using BookTest = RefBookTest;

// Each dialog is run modally on a cache that holds no rows. The handler notes where the focus is
// and rejects the dialog, so the check needs neither book data nor a stored record.
TEST_F(BookTest, AddDialogsOpenWithTheFocusInTheirFirstField) {
    const struct {
        const char* dialog;
        std::function<void(MemTable&, int)> run;
        // The object name findChild looks for. The match is case-sensitive, so "kfk" and "Kpk"
        // must be spelled exactly as the dialogs name their fields.
        const char* firstField;
    } cases[] = {
        {"frmItemsAddKfk", EditItemsAddKfk, "kfk"},       {"frmItemsAddKpk", EditItemsAddKpk, "Kpk"},
        {"frmItemsAddkekv", EditItemsAddkekv, "kekv"},    {"frmItemsAddKvkMb", EditItemsAddKvkMb, "kvk"},
        {"frmItemsAddKpkMb", EditItemsAddKpkMb, "cxVv"},  {"frmItemsAddBnk", EditItemsAddBnk, "Mfo"},
    };
    MemTable cache;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dialog);
        // Stays empty if the handler is never called, and the comparison after the run then fails
        // instead of passing unnoticed.
        QString focused;
        // Registered before the run, because the dialog's focus can only be looked at while its
        // modal loop is up.
        ui.onModal(k.dialog, [&](QDialog* d) {
            QWidget* w = d->focusWidget();
            QWidget* first = d->findChild<QWidget*>(k.firstField);
            // A field may be built of several widgets, so focus on a child of it counts as well.
            // Otherwise the name of the widget that has the focus, or "nothing", goes into the
            // failure message.
            focused = first && w && (w == first || first->isAncestorOf(w)) ? QString(k.firstField)
                      : w                                                  ? w->objectName()
                                                                           : QString("nothing");
            return int(QDialog::Rejected);
        });
        k.run(cache, 1);
        EXPECT_EQ(focused, QString(k.firstField));
    }
}

// The buttons a tool bar shows once the book command shows it, by name.
QStringList shownButtons(TBookFrame& w) {
    // Both calls come before the buttons are read: isVisible() is true only when the button, its
    // bar and the window are all shown.
    w.showToolBar(true);
    w.show();
    QStringList names;
    for (QToolButton* b : w.ToolBar1->findChildren<QToolButton*>())
        if (b->objectName().startsWith("ToolButton") && b->isVisible()) {
            // The window's own answer must agree with what Qt really shows, as other tests here
            // rely on isToolButtonShown() without showing the window.
            EXPECT_TRUE(w.isToolButtonShown(b)) << b->objectName().toStdString();
            names << b->objectName();
        }
    // Sorted as text, so the expected lists are in name order and not in the order of the bar; a
    // "ToolButton10" would come before "ToolButton2".
    names.sort();
    w.hide();
    return names;
}

TEST_F(BookTest, ToolBarsShowOnlyTheirCommands) {
    {
        TfrmAcc w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton3", "ToolButton5", "ToolButton6"}));
        // These buttons exist as members but stay off the bar. Two of the tips are checked below,
        // and they are set even on these unshown buttons.
        for (QToolButton* hidden : {w.ToolButton1, w.ToolButton2, w.ToolButton4, w.ToolButton7})
            EXPECT_FALSE(w.isToolButtonShown(hidden));
        EXPECT_EQ(w.ToolButton1->toolTip(), QString::fromUtf8("Вибір"));
        EXPECT_EQ(w.ToolButton4->toolTip(), QString::fromUtf8("Змінити"));
    }
    {
        TfrmOTRIM w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton3", "ToolButton5", "ToolButton6"}));
    }
    {
        TfrmAccD w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton3", "ToolButton5", "ToolButton6"}));
    }
    {
        TfrmAccKr w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton3", "ToolButton5", "ToolButton6"}));
    }
    {
        TfrmBudg w;  // Add, Delete and help only
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton2", "ToolButton4", "ToolButton5"}));
        QStringList all;
        for (QToolButton* b : w.ToolBar1->findChildren<QToolButton*>())
            if (b->objectName().startsWith("ToolButton"))
                all << b->objectName();
        // Counts the buttons that exist, visible or not: this bar has no hidden spares, unlike the
        // accounts window above.
        EXPECT_EQ(all.size(), 3);
    }
    {
        TfrmBnp w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton4", "ToolButton6", "ToolButton7"}));
        // Not in the list of shown buttons either, so it is both off the bar and disabled.
        EXPECT_FALSE(w.ToolButton9->isEnabled());
        EXPECT_EQ(w.ToolButton4->toolTip(), QString::fromUtf8("Додати запис (Ins)"));
        EXPECT_EQ(w.ToolButton6->toolTip(), QString::fromUtf8("Вилучити запис (Ctrl+Del)"));
    }
    {
        TfrmRSK w;
        EXPECT_EQ(shownButtons(w), (QStringList{"ToolButton2", "ToolButton4", "ToolButton5"}));
    }
}

TEST_F(BookTest, ColumnsOfRecipientsAndPurposes) {
    TfrmOTRIM recipients;
    const GridColumn polut = recipients.cxGrid1->columns()[recipients.cxGrid1->columnOf("Polut")];
    EXPECT_EQ(polut.caption, QString::fromUtf8("Назва одержувача"));

    TfrmBnp purposes;
    const GridColumn nom = purposes.cxGrid1->columns()[purposes.cxGrid1->columnOf("Nom")];
    EXPECT_EQ(nom.caption, QString::fromUtf8("Номер"));
    EXPECT_TRUE(nom.readOnly);
    EXPECT_FALSE(nom.filterable);
    EXPECT_FALSE(nom.sortable);
    const GridColumn nap = purposes.cxGrid1->columns()[purposes.cxGrid1->columnOf("Nap")];
    EXPECT_FALSE(nap.sortable);
}

// The new row repeats the number and, but for trailing spaces, the text of the stored one. OK must
// still store it and give only its success message.
TEST_F(BookTest, PurposesAreStoredByOkWithoutADuplicateTest) {
    // Another window stored number 5 meanwhile; this window's new row carries it too.
    fixture::fillBook(folder, "Bnp", {{5, "Оплата", 0}});
    load(module->dxMemR_BNP, dmsql::qrSelBnp);
    MemTable& bnp = module->dxMemR_BNP;
    TfrmBnp w;
    w.acInsertItem4Click();
    bnp.setValue("Nom", 5);
    // The two trailing spaces are there to be trimmed: the table and the cache must both end up
    // with the bare word.
    bnp.setValue("Nap", "Оплата  ");
    bnp.post();
    // Drops earlier messages, so the exact comparison below sees only what OK tells.
    ui.clearShown();
    w.BitBtn2Click();
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Призначення платежу внесено в довідник!")});
    // Two equal rows show that nothing was refused or overwritten. The test never sets Nomg in the
    // new row, yet it is stored as 0.
    EXPECT_EQ(rows("SELECT Nom, Nap, Nomg FROM Bnp"), (QStringList{"5|Оплата|0", "5|Оплата|0"}));
    // Row 1 is the inserted one, after the loaded row 0. The cache is asked too because a dbf text
    // column is padded with spaces, so the table alone could not prove the trimming.
    EXPECT_EQ(bnp.value(1, "Nap").toString(), QString::fromUtf8("Оплата"));
}

// Every book window as the books menu opens it.
struct BookWindow {
    // Used only to label failures; the tests that walk this list register their handler without a
    // window name.
    const char* window;
    std::function<void()> open;
};
// Shared by the tool button test and the width test below; a book window missing from this list is
// covered by neither.
const BookWindow kBookWindows[] = {
    {"frmAcc", [] { ShowAcc(true); }},         {"frmAccD", [] { ShowAccD(true); }},
    {"frmAccKr", [] { ShowAccKr(true); }},     {"frmOTRIM", [] { ShowOTRIM(true); }},
    {"frmBnp", [] { ShowBnpBook(true); }},     {"frmRSK", [] { ShowRSK(true); }},
    {"frmBudg", [] { ShowBudg(true); }},       {"frmBNK", [] { ShowBNK(true); }},
    {"frmFpo", [] { ShowFpo(true); }},         {"frmKfk", [] { ShowKfk(true); }},
    {"frmKPK", [] { ShowKPK(true); }},         {"frmKpkMb", [] { ShowKpkMb(true); }},
    {"frmKEKVn", [] { ShowKEKVn(true); }},     {"frmKvkmb", [] { ShowKvkmb(true); }},
};

// A tool bar button that shows only its picture says what it does to a screen reader (its
// accessible name) and to the mouse (its tool tip).
TEST_F(BookTest, EveryToolButtonThatShowsOnlyItsPictureHasANameAndATip) {
    settings().cxRiv = "2";
    QStringList nameless;
    // Counts the buttons really examined, so that filters which skip everything cannot let the
    // test pass.
    int buttons = 0;
    for (const auto& k : kBookWindows) {
        SCOPED_TRACE(k.window);
        ui.onModal([&](QDialog* d) {
            auto* book = qobject_cast<TBookFrame*>(d);
            EXPECT_NE(book, nullptr);
            // Qt's own buttons, those with a text, those without a picture and those the book
            // keeps off its bar are skipped. If the cast gave null, the last condition is passed
            // over and not dereferenced.
            for (QToolButton* b : d->findChildren<QToolButton*>()) {
                // (The original's spare buttons the bar never shows are left out.)
                if (b->objectName().startsWith("qt_") || !b->text().isEmpty() || b->icon().isNull() ||
                    (book && !book->isToolButtonShown(b)))
                    continue;
                ++buttons;
                // One missing string is enough to be listed. The failures are gathered over all
                // the windows and reported together at the end.
                if (b->accessibleName().isEmpty() || b->toolTip().isEmpty())
                    nameless << QStringLiteral("%1/%2: \"%3\" \"%4\"")
                                    .arg(k.window, b->objectName(), b->accessibleName(), b->toolTip());
            }
            return int(QDialog::Rejected);
        });
        k.open();
    }
    EXPECT_GT(buttons, 0);
    EXPECT_TRUE(nameless.isEmpty()) << nameless.join('\n').toStdString();
    // The name is the tip without the key in brackets.
    TfrmBnp w;
    EXPECT_EQ(w.ToolButton4->accessibleName(), QString::fromUtf8("Додати запис"));
    EXPECT_EQ(w.ToolButton4->toolTip(), QString::fromUtf8("Додати запис (Ins)"));
    EXPECT_EQ(w.ToolButton7->accessibleName(), QString::fromUtf8("Допомога"));
}

TEST_F(BookTest, BookWindowsOpenWideEnoughForTheirColumns) {
    settings().cxRiv = "2";
    const auto& cases = kBookWindows;
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.window);
        // The checks live inside the handler, so without this flag a window that never opened
        // would pass.
        bool ran = false;
        ui.onModal([&](QDialog* d) {
            ran = true;
            auto* w = qobject_cast<TBookFrame*>(d);
            EXPECT_NE(w, nullptr);
            // EXPECT_NE does not stop the handler, and an ASSERT cannot be used in a lambda that
            // returns a value, so null is turned away by hand.
            if (!w)
                return int(QDialog::Rejected);
            QTableView* view = w->cxGrid1->view();
            // Captions are measured in the header's font, which may differ from that of the cells.
            const QFontMetrics fm(view->horizontalHeader()->font());
            const QVector<GridColumn> columns = w->cxGrid1->columns();
            for (int c = 0; c < columns.size(); ++c) {
                if (view->isColumnHidden(c))
                    continue;
                // A column without a caption is measured by its field name.
                const QString caption = columns[c].caption.isEmpty() ? columns[c].field : columns[c].caption;
                EXPECT_GT(view->columnWidth(c), fm.horizontalAdvance(caption)) << caption.toStdString();
            }
            const QMargins m = w->layout()->contentsMargins();
            // The window must hold its columns and margins, but only up to the screen's width.
            // With a 1280 screen, columns of 700 and margins of 9 and 9 ask for at least 718;
            // columns of 1500 ask for 1280, not 1518.
            EXPECT_GE(w->width(), std::min(screenWidth, w->columnsWidth() + m.left() + m.right()));
            // With the line above, too many columns on a 1280 screen mean a width of exactly 1280.
            // On a screen narrower than 640 the window may still be up to 640 wide.
            EXPECT_LE(w->width(), std::max(screenWidth, 640));
            return int(QDialog::Rejected);
        });
        k.open();
        EXPECT_TRUE(ran);
    }
}

}  // namespace
