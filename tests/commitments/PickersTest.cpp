// The two commitment pickers: read-only pick-mode grids over the caller's list, confirmed by OK, a
// double click or Enter; a cancel gives no code.

#include "commitments/clDoc.h"
#include "commitments/clFinzb.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Amounts are given as text and parsed straight into Currency, so fractions such as -0.25 never
// pass through a double here.
QVariant m(const char* amount) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(amount))); }

// The browser's list of legal commitments: one row per number and KEKV with the remainders.
void fillLegal(MemTable& t) {
    // Sr feeds the commitment column, SOr the prepayment, Zs the remainder and Zso the prepayment
    // remainder. The window test relies on these pairings and on the exact amounts below.
    t.setFields({{"Kekv", MemField::Integer}, {"Datedocr", MemField::Date}, {"Ndoc", MemField::Text, 16},
                 {"Sr", MemField::Money, 17, 2}, {"SOr", MemField::Money, 17, 2}, {"Zs", MemField::Money, 17, 2},
                 {"Zso", MemField::Money, 17, 2}});
    t.appendRow({2210, QDate(2026, 3, 5), "Д-1", m("1000.00"), m("100.00"),
                 m("400.00"), m("0.00")});
    // The negative remainder checks both the minus sign in a cell and its effect on the footer
    // total.
    t.appendRow({2240, QDate(2026, 4, 1), "Д-2", m("2500.50"), m("0.00"),
                 m("-0.25"), m("0.00")});
    t.appendRow({2210, QDate(2026, 5, 9), "Д-3", m("1234.00"), m("0.00"),
                 m("1234.00"), m("0.00")});
}

// The payment-order chooser's list of financial commitments.
void fillFinancial(MemTable& t) {
    // The financial picker reads other field names than the legal one, NdocF being the source of
    // the returned code, so the two lists can't be swapped.
    t.setFields({{"DateDocr", MemField::Date}, {"NdocF", MemField::Text, 16}, {"Kekv", MemField::Integer},
                 {"Edrpoukr_", MemField::Text, 14}, {"Nlsk", MemField::Text, 14}, {"SOf_", MemField::Money, 17, 2},
                 {"Sf_", MemField::Money, 17, 2}, {"Zs", MemField::Money, 17, 2}});
    t.appendRow({QDate(2026, 2, 1), "Ф-10", 2210, "12345678", "35421000012345", m("0.00"),
                 m("300.00"), m("300.00")});
    t.appendRow({QDate(2026, 2, 3), "Ф-11", 2240, "87654321", "26001000054321", m("50.00"),
                 m("1500.00"), m("1200.10")});
}

// Searches by caption, so the tests don't depend on column positions. The first match wins; an
// unknown caption gives -1, which callers pass on unchecked to the grid.
int columnOf(const TBookFrame* w, const QString& caption) {
    const QVector<GridColumn>& columns = w->cxGrid1->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].caption == caption)
            return c;
    return -1;
}

QStringList captions(const TBookFrame* w) {
    QStringList out;
    for (const GridColumn& c : w->cxGrid1->columns())
        out << c.caption;
    return out;
}

// Ways a user confirms the row at shown row `row`, or leaves the window.
enum class Way { Ok, DoubleClick, Enter, Close, Escape };

// Runs inside the modal handler: it stands the grid on a row, leaves the window in the given way
// and returns the dialog's result as the outcome of the modal call. The window must be a
// TBookFrame, as the cast is unchecked.
int act(QDialog* d, Way way, int row) {
    auto* w = static_cast<TBookFrame*>(d);
    // The view has to be shown and its events processed before visualRect below can give the real
    // position of a cell.
    w->show();
    QApplication::processEvents();
    QTableView* view = w->cxGrid1->view();
    view->setFocus();
    // The row is chosen before any way of leaving, cancels included. On an empty list the model
    // has no such index, so no row becomes current.
    view->setCurrentIndex(view->model()->index(row, 1));
    switch (way) {
    case Way::Ok:
        w->BitBtn2->click();
        break;
    case Way::DoubleClick: {
        // visualRect answers in viewport coordinates, which is why the events go to the viewport
        // and the same widget does the mapping to global ones.
        const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
        // Qt's item view accepts a double click only on the cell that was pressed before it.
        // Without this press the double click would be handled as a mere press and confirm
        // nothing.
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &click);
        break;
    }
    case Way::Enter: {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter goes to the grid's view, where the focus is, while Escape below goes to the
        // window, since leaving by that key is the dialog's business.
        QApplication::sendEvent(view, &enter);
        break;
    }
    case Way::Close:
        w->bCancel->click();
        break;
    case Way::Escape: {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        break;
    }
    }
    return w->result();
}

// One picker as the shared test needs it. windowClass is the name under which the modal handler is
// registered, so it has to match the class of the window that select opens.
struct PickerKind {
    const char* name;
    const char* windowClass;
    std::function<void(MemTable&)> fill;
    std::function<PickResult(MemTable&, const QString&)> select;
    QString secondCode;  // the code of the list's second row
};

// A further picker joins the confirm-or-leave test by a row here; its fill must give at least two
// rows, with secondCode as the code of the second.
const PickerKind kKinds[] = {
    {"legal", "TfrmDoc", fillLegal, SelectDoc, "Д-2"},
    {"financial", "TfrmFinzb", fillFinancial, SelectFinzb, "Ф-11"},
};

struct WayCase {
    Way way;
    bool confirmed;
};

// Runs two pickers by five ways, ten windows in all, each with a fresh script and list so that no
// state carries over from one way to the next.
TEST(CommitmentPickers, EveryWayOfConfirmingOrLeaving) {
    const WayCase ways[] = {{Way::Ok, true}, {Way::DoubleClick, true}, {Way::Enter, true},
                            {Way::Close, false}, {Way::Escape, false}};
    for (const PickerKind& kind : kKinds) {
        for (const WayCase& c : ways) {
            // The way is traced as its enum number: 0 is Ok, 1 DoubleClick, 2 Enter, 3 Close and 4
            // Escape.
            SCOPED_TRACE(std::string(kind.name) + " way " + std::to_string(int(c.way)));
            ia::ScriptedInteraction ui;
            MemTable list;
            kind.fill(list);
            // The list starts on row 0 and act moves the grid to row 1, so the row check at the
            // end proves that the grid moves the caller's own list.
            list.first();
            // The handler has to be registered before select, which opens the window and returns
            // only after it is closed.
            ui.onModal(kind.windowClass, [&](QDialog* d) { return act(d, c.way, 1); });
            const PickResult r = kind.select(list, "35421000012345");
            EXPECT_EQ(r.Confirmed, c.confirmed);
            // Unlike the books' pickers, a cancel gives an empty code rather than the field's.
            EXPECT_EQ(r.Code, c.confirmed ? kind.secondCode : QString());
            // The list stays on the row the user was on, confirmed or not.
            EXPECT_EQ(list.currentRow(), 1);
            EXPECT_TRUE(ui.unscripted().isEmpty());
            EXPECT_TRUE(ui.shown().isEmpty());
        }
    }
}

TEST(CommitmentPickers, LegalWindowShowsTheListReadOnlyWithSums) {
    ia::ScriptedInteraction ui;
    MemTable list;
    fillLegal(list);
    // Starting on the last row tells an opening on the caller's row apart from one that falls back
    // to the first.
    list.setCurrentRow(2);
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        auto* w = static_cast<TfrmDoc*>(d);
        EXPECT_EQ(w->objectName(), "frmDoc");
        EXPECT_EQ(w->windowTitle(), "Юридичні зобов\"язання по рахунку 35421000012345");
        EXPECT_EQ(captions(w), (QStringList{"Дата док-та", "№ док-та", "КЕКВ", "Сума поп.оплати", "Зал.поп.опл.",
                                            "Сума зобов\"язання.", "Зал. зобов\"язання"}));
        // The window isn't shown in this handler, so isVisible would be false for any child.
        // isVisibleTo asks whether the toolbar would appear once the window did.
        EXPECT_FALSE(w->ToolBar1->isVisibleTo(w));
        DataGrid* g = w->cxGrid1;
        EXPECT_EQ(g->mode(), DataGrid::Mode::Pick);
        // It opens on the row the caller stood the list on.
        EXPECT_EQ(g->view()->currentIndex().row(), 2);
        EXPECT_EQ(g->cellText(0, 0), "05.03.2026");
        EXPECT_EQ(g->cellText(0, 1), "Д-1");
        EXPECT_EQ(g->cellText(0, 2), "2210");
        EXPECT_EQ(g->cellText(0, 3), "100.00");
        EXPECT_EQ(g->cellText(1, 5), "2 500.50");
        EXPECT_EQ(g->cellText(1, 6), "-0.25");
        // Sums only under the commitment and its remainder.
        EXPECT_EQ(g->footerText(columnOf(w, "Сума зобов\"язання.")), "4 734.50");
        EXPECT_EQ(g->footerText(columnOf(w, "Зал. зобов\"язання")), "1 633.75");
        // The first row does hold a prepayment of 100.00, so an empty footer means that the column
        // isn't summed, not that there was nothing to sum.
        EXPECT_EQ(g->footerText(columnOf(w, "Сума поп.оплати")), "");
        EXPECT_EQ(g->footerText(columnOf(w, "Зал.поп.опл.")), "");
        // Nothing can be edited.
        for (int c = 0; c < g->columns().size(); ++c)
            EXPECT_FALSE(g->view()->model()->index(0, c).flags() & Qt::ItemIsEditable) << c;
        // Besides the item flags, a direct request from code to edit a cell must be refused too.
        EXPECT_FALSE(g->editCell(0, 1));
        // OK is pressed without moving the row, so the code must be that of row 2, Д-3.
        w->BitBtn2->click();
        return w->result();
    });
    const PickResult r = SelectDoc(list, "35421000012345");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "Д-3");
}

TEST(CommitmentPickers, FinancialWindowShowsTheListReadOnlyWithSums) {
    ia::ScriptedInteraction ui;
    MemTable list;
    fillFinancial(list);
    list.first();
    ui.onModal("TfrmFinzb", [&](QDialog* d) {
        auto* w = static_cast<TfrmFinzb*>(d);
        EXPECT_EQ(w->objectName(), "frmFinzb");
        EXPECT_EQ(w->windowTitle(), "Фінансові зобов\"язання по рахунку 3542");
        EXPECT_EQ(captions(w), (QStringList{"Дата док-та", "№ документа", "КЕКВ", "ЄДРПОУ_К", "Рахунок",
                                            "Сума поп.оплати", "Сума фін.зобов.", "Залишок суми фін.зобов\"язань"}));
        DataGrid* g = w->cxGrid1;
        EXPECT_EQ(g->mode(), DataGrid::Mode::Pick);
        const int kekv = columnOf(w, "КЕКВ");
        // The role holds horizontal and vertical flags together; the mask leaves just the
        // horizontal part for the comparison.
        EXPECT_EQ(g->view()->model()->index(0, kekv).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                  int(Qt::AlignHCenter));
        EXPECT_EQ(g->cellText(1, 0), "03.02.2026");
        EXPECT_EQ(g->cellText(1, 3), "87654321");
        EXPECT_EQ(g->cellText(1, 4), "26001000054321");
        // Unlike the legal window, this one also sums the prepayment: 0.00 + 50.00. The other two
        // totals are 300.00 + 1500.00 and 300.00 + 1200.10.
        EXPECT_EQ(g->footerText(columnOf(w, "Сума поп.оплати")), "50.00");
        EXPECT_EQ(g->footerText(columnOf(w, "Сума фін.зобов.")), "1 800.00");
        EXPECT_EQ(g->footerText(columnOf(w, "Залишок суми фін.зобов\"язань")), "1 500.10");
        EXPECT_EQ(g->footerText(columnOf(w, "Рахунок")), "");
        for (int c = 0; c < g->columns().size(); ++c)
            EXPECT_FALSE(g->view()->model()->index(0, c).flags() & Qt::ItemIsEditable) << c;
        w->BitBtn2->click();
        return w->result();
    });
    const PickResult r = SelectFinzb(list, "3542");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "Ф-10");
}

TEST(CommitmentPickers, ColumnsTheListLacksStayEmpty) {
    // The number button's list: the legal commitment rows as stored, without date or remainders.
    ia::ScriptedInteraction ui;
    MemTable list;
    list.setFields({{"Ndoc", MemField::Text, 16}, {"Kekv", MemField::Integer}, {"Sr", MemField::Money, 17, 2},
                    {"SOr", MemField::Money, 17, 2}, {"EDRPOUK", MemField::Text, 14}});
    list.appendRow({"7/26", 2210, m("10.00"), m("1.00"), "12345678"});
    // The null SOr shows that an empty value in a column the list does have is drawn as an empty
    // cell too, not as 0.00.
    list.appendRow({"8/26", 2210, m("20.00"), QVariant(), "12345678"});
    // The list stands on 8/26 and the handler confirms row 0, so getting 7/26 proves that the
    // choice comes from the grid and not from the starting row.
    list.last();
    ui.onModal("TfrmDoc", [&](QDialog* d) {
        auto* w = static_cast<TfrmDoc*>(d);
        DataGrid* g = w->cxGrid1;
        for (const char* missing : {"Дата док-та", "Зал.поп.опл.", "Зал. зобов\"язання"}) {
            const int c = columnOf(w, QString::fromUtf8(missing));
            EXPECT_EQ(g->cellText(0, c), "") << missing;
            EXPECT_EQ(g->footerText(c), "") << missing;
        }
        EXPECT_EQ(g->cellText(1, columnOf(w, "Сума поп.оплати")), "");
        // Missing columns don't disturb the ones present: 10.00 + 20.00 is still summed.
        EXPECT_EQ(g->footerText(columnOf(w, "Сума зобов\"язання.")), "30.00");
        return act(d, Way::Enter, 0);
    });
    const PickResult r = SelectDoc(list, "35421000012345");
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "7/26");
}

TEST(CommitmentPickers, AnEmptyListConfirmsAnEmptyCode) {
    ia::ScriptedInteraction ui;
    MemTable list;
    fillFinancial(list);
    list.clear();
    // With no row to stand on, Enter leaves the dialog open and its result at the initial rejected
    // value, which act then returns.
    ui.onModal("TfrmFinzb", [&](QDialog* d) { return act(d, Way::Enter, 0); });
    // Enter on no row picks nothing; OK still closes confirmed, with no code to give.
    PickResult r = SelectFinzb(list, "1");
    EXPECT_FALSE(r.Confirmed);
    ui.onModal("TfrmFinzb", [&](QDialog* d) { return act(d, Way::Ok, 0); });
    r = SelectFinzb(list, "1");
    // Confirmed alone doesn't mean that a commitment was chosen; a caller has to look at Code as
    // well.
    EXPECT_TRUE(r.Confirmed);
    EXPECT_EQ(r.Code, "");
}

}  // namespace
