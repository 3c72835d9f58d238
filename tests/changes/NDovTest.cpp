// The certificate pickers: one certificate for a report, marks for an exchange file.

#include "changes/clNDov.h"
#include "data/Settings.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the two certificate pickers without a user: a handler given to ui.onModal() receives the
// dialog, moves the current row, presses something and returns the result. SelectNDov() answers
// with the number of the current row, while SelectNDovW() leaves its answer in the Op column of
// the set it was given. Both report whether the user confirmed through settings().DialogConfirmed,
// which is shared state and is therefore reset around the tests.
class NDovTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        certificates.setFields({{"Nr", MemField::Integer, 0, 0},
                                {"Nom", MemField::Text, 10, 0},
                                {"Dat", MemField::Date, 0, 0},
                                {"Sk", MemField::Integer, 0, 0}});
        certificates.appendRow({7, "12", QDate(2026, 3, 1), 10});
        certificates.appendRow({7, "15", QDate(2026, 3, 9), 10});
        certificates.first();
        marks.setFields({{"Op", MemField::Integer, 0, 0},
                         {"NR", MemField::Integer, 0, 0},
                         {"NOM", MemField::Text, 10, 0},
                         {"DAT", MemField::Date, 0, 0}});
        // The rows cover the three states a mark can start from: 0 in rows 0 to 2, empty in row 3,
        // and another value, 7, in row 4.
        for (int i = 0; i < 5; ++i)
            marks.appendRow({i == 4 ? QVariant(7) : i == 3 ? QVariant() : QVariant(0), 7, QString::number(i), QDate(2026, 3, 1)});
        marks.first();
    }
    void TearDown() override { resetSettings(); }

    // The key goes to the inner view, which is the widget that would have the keyboard focus, and
    // not to the grid around it.
    static void pressEnter(DataGrid* grid) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(grid->view(), &press);
    }
    QStringList marked() const {
        QStringList out;
        for (int r = 0; r < marks.rowCount(); ++r)
            out << marks.value(r, QStringLiteral("Op")).toString();
        return out;
    }

    ia::ScriptedInteraction ui;
    MemTable certificates, marks;
};

TEST_F(NDovTest, OneCertificateIsChosenByOkDoubleClickOrEnterAndNoneOnClose) {
    struct Case {
        const char* how;
        std::function<void(TfrmNDov*)> act;
        bool confirmed;
        const char* number;
    } cases[] = {
        {"OK", [](TfrmNDov* w) { w->BitBtn2->click(); }, true, "15"},
        {"double click", [](TfrmNDov* w) { Q_EMIT w->cxGrid1->picked(1); }, true, "15"},
        {"Enter", [](TfrmNDov* w) { pressEnter(w->cxGrid1); }, true, "15"},
        {"Закрити", [](TfrmNDov* w) { w->bCancel->click(); }, false, ""},
        {"Esc", [](TfrmNDov* w) { w->reject(); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The flag starts as the opposite of the expected outcome, so a picker that did not write
        // it would be caught in either direction.
        settings().DialogConfirmed = !c.confirmed;
        ui.onModal(QStringLiteral("frmNDov"), [&](QDialog* d) {
            auto* w = static_cast<TfrmNDov*>(d);
            EXPECT_EQ(w->windowTitle(), "Перелік довідок");
            // In the cases that close without a choice the flag was true before the call, so the
            // picker has to clear it before the dialog appears.
            EXPECT_FALSE(settings().DialogConfirmed);
            // The second row is chosen because the set opens on the first: an answer of 12 would
            // mean that the move was ignored.
            certificates.setCurrentRow(1);
            c.act(w);
            return w->result();
        });
        EXPECT_EQ(SelectNDov(certificates), QString::fromUtf8(c.number));
        EXPECT_EQ(settings().DialogConfirmed, c.confirmed);
        EXPECT_EQ(certificates.currentRow(), 1);
    }
}

TEST_F(NDovTest, MarksTurnOverAndOnlyOkConfirmsThem) {
    struct Case {
        const char* how;
        std::function<void(TfrmNdovW*)> close;
        bool confirmed;
    } cases[] = {
        {"OK", [](TfrmNdovW* w) { w->BitBtn2->click(); }, true},
        {"Enter", [](TfrmNdovW* w) { pressEnter(w->cxGrid1); }, true},
        {"Вихід", [](TfrmNdovW* w) { w->tbExit->click(); }, false},
        {"Закрити", [](TfrmNdovW* w) { w->bCancel->click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The marks of one case would carry over to the next, so the sets are built again. The
        // five values expected below rely on the old rows being dropped.
        SetUp();
        ui.onModal(QStringLiteral("frmNdovW"), [&](QDialog* d) {
            auto* w = static_cast<TfrmNdovW*>(d);
            // Row 0 twice (back to unmarked), rows 1 and 2 by the button, row 3 (empty) by a
            // double click, row 4 (another value) stays.
            for (int row : {0, 0, 1, 2, 4}) {
                marks.setCurrentRow(row);
                w->tbSelect->click();
            }
            marks.setCurrentRow(3);
            Q_EMIT w->cxGrid1->rowDoubleClicked(3);
            c.close(w);
            return w->result();
        });
        SelectNDovW(marks);
        // The marks are the same however the window was closed. They are not rolled back on
        // cancel, so a caller has to look at the flag before using them.
        EXPECT_EQ(marked(), (QStringList{"0", "4", "4", "4", "7"}));
        EXPECT_EQ(settings().DialogConfirmed, c.confirmed);
    }
}

// With no rows there is no current row to mark, and the command has to return without adding one
// or showing a message.
TEST_F(NDovTest, TogglingAnEmptySetDoesNothing) {
    marks.clear();
    TfrmNdovW w(marks);
    w.acSelectExecute();
    EXPECT_EQ(marks.rowCount(), 0);
    EXPECT_TRUE(ui.shown().isEmpty());
}

}  // namespace
