/*
 * Runs the Fpo book's window through SelectFpo and ShowFpo over three rows that the fixture writes
 * to the table and then loads into the module's memory table. A callback registered with
 * ui.onModal before each call plays the user, and the value it returns stands for the dialog's
 * result. The tests then compare the returned code and the row on which the shared network is
 * left.
 */
#include "RefFixture.h"

#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clFpo.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>

namespace {

class FpoTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        // RM, IPS, KVK, KOBL, KRAJ, KSEL, KPOL, UZL, VZL, SRK, KRK, NPO, NPOP, KOKPO, DOK
        fill("Fpo", {{1, 0, 750, 9, 1, 1, 7501, 9, 1, 1, 0, "Управління", "Повна назва", "12345678", ""},
                     {2, 3, 750, 9, 1, 1, 7502, 9, 2, 2, 0, "Вилучений", "", "", ""},
                     {3, QVariant(), 750, 9, 1, 1, QVariant(), 9, 2, 2, 0, "Без коду", "", "", ""}});
        // Comes after fill, since the load is what brings the rows just written into memory.
        Tdm::load(network(), *data, dmsql::qrBookFpo);
    }
    MemTable& network() { return module->dxMemR_FPO; }
};

TEST_F(FpoTest, SelectFpoGivesKpolOrZeroAndLeavesTheNetworkOnTheRow) {
    // Row 2 has a null KPOL, so its code is "0". Row 1 has 7502, but a rejected choice hands back
    // the caller's "given".
    const struct {
        int row;
        int result;
        const char* code;
    } cases[] = {{0, QDialog::Accepted, "7501"}, {2, QDialog::Accepted, "0"}, {1, QDialog::Rejected, "given"}};
    for (const auto& k : cases) {
        // Back to the first row, so that a position left by the previous case cannot satisfy the
        // last check.
        network().setCurrentRow(0);
        ui.onModal("frmFpo", [&](QDialog* d) {
            auto* w = static_cast<TfrmFpo*>(d);
            EXPECT_EQ(w->cxGrid1->mode(), DataGrid::Mode::Pick);
            EXPECT_EQ(w->cxGrid1->cellText(2, w->cxGrid1->columnOf("NomZp")), "3");
            w->cache().setCurrentRow(k.row);
            if (k.result == QDialog::Accepted)
                Q_EMIT w->cxGrid1->picked(k.row);  // Enter
            return w->result();
        });
        const PickResult r = SelectFpo("given");
        EXPECT_EQ(r.Confirmed, k.result == QDialog::Accepted);
        EXPECT_EQ(r.Code, k.code);
        // Holds for the rejected case too: the network stays on row 1 though no code was taken.
        EXPECT_EQ(network().currentRow(), k.row);
    }
}

TEST_F(FpoTest, ADoubleClickChoosesNothingWhileEnterAndOkDo) {
    ui.onModal("frmFpo", [&](QDialog* d) {
        auto* w = static_cast<TfrmFpo*>(d);
        // The view needs its layout before visualRect can give the point to click.
        w->show();
        QApplication::processEvents();
        QTableView* view = w->cxGrid1->view();
        const QPoint at = view->visualRect(view->model()->index(1, 3)).center();
        QMouseEvent click(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &click);
        EXPECT_TRUE(w->isVisible());
        EXPECT_NE(w->result(), int(QDialog::Accepted));

        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        EXPECT_EQ(w->result(), int(QDialog::Accepted));
        return w->result();
    });
    // 7501 is the KPOL of the first row, while the double click went to row 1 of the view's model.
    EXPECT_EQ(SelectFpo("").Code, "7501");

    ui.onModal("frmFpo", [&](QDialog* d) {
        auto* w = static_cast<TfrmFpo*>(d);
        // isVisibleTo is used because the window itself has not been shown here.
        EXPECT_FALSE(w->ToolBar1->isVisibleTo(w));
        EXPECT_TRUE(w->PopupMenu1->actions().isEmpty());
        w->BitBtn2Click();
        return w->result();
    });
    ShowFpo(true);
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

}  // namespace
