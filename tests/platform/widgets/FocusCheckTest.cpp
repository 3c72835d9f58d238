#include "platform/widgets/FocusCheck.h"

#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Three fields and a Cancel button in one active window; `a` and `b` refuse anything but "ok".
class FocusCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit* e : {a, b, c})
            layout->addWidget(e);
        layout->addWidget(cancel);
        FocusCheck::attach(a, [this] { return a->text() == "ok" ? QString() : QStringLiteral("A?"); });
        FocusCheck::attach(b, [this] { return b->text() == "ok" ? QString() : QStringLiteral("B?"); });
        ASSERT_TRUE(activate(&window));
        a->setFocus(Qt::OtherFocusReason);
        settle();
        ui.errors.clear();
    }

    RecordingUi ui;
    QWidget window;
    QLineEdit* a = new QLineEdit(&window);
    QLineEdit* b = new QLineEdit(&window);
    QLineEdit* c = new QLineEdit(&window);
    QPushButton* cancel = new QPushButton("Закрити", &window);
};

TEST_F(FocusCheckTest, RefusalShowsItsTextOnceAndPutsTheFocusBack) {
    a->setText("bad");
    pressTab(a);
    settle();
    settle();
    EXPECT_EQ(ui.errors, QStringList{"A?"});
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(a->text(), "bad");
    EXPECT_EQ(a->selectedText(), "bad");  // ready to be typed over
}

TEST_F(FocusCheckTest, TwoRefusingFieldsDoNotSendTheFocusToEachOther) {
    // b would refuse too, but the focus only passed through it on its way back to a.
    pressTab(a);
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_EQ(ui.errors, QStringList{"A?"});
    EXPECT_TRUE(a->hasFocus());

    // The user tries again: one box again, still no loop.
    b->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(ui.errors, QStringList({"A?", "A?"}));
    EXPECT_TRUE(a->hasFocus());
}

TEST_F(FocusCheckTest, AcceptedValueLetsTheUserGo) {
    a->setText("ok");
    pressTab(a);
    settle();
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(b->hasFocus());
}

TEST_F(FocusCheckTest, ChecksWaitingForTheirTurnAreDroppedAfterARefusal) {
    // Focus moves a -> b -> c before either check had its turn: a refuses, b's check is stale.
    b->setFocus(Qt::TabFocusReason);
    c->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(ui.errors, QStringList{"A?"});
    EXPECT_TRUE(a->hasFocus());
}

TEST_F(FocusCheckTest, NoCheckOnTheWayToAnExemptButtonOrOutOfAClosingWindow) {
    FocusCheck::setExempt(cancel);
    cancel->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_TRUE(cancel->hasFocus());

    a->setFocus(Qt::OtherFocusReason);
    c->setFocus(Qt::MouseFocusReason);  // a click that closes the window before the check's turn
    window.hide();
    settle();
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(FocusCheckTest, HandlerMayRefuseTwiceAndSendTheFocusElsewhere) {
    FocusCheck::attach(c, [this](FocusCheck& check) {
        check.refuse("first");
        check.refuse("second", b);
    });
    a->setText("ok");
    c->setFocus(Qt::OtherFocusReason);
    settle();
    pressTab(c);
    settle();
    EXPECT_EQ(ui.errors, QStringList({"first", "second"}));
    EXPECT_TRUE(b->hasFocus());
    settle();
    EXPECT_EQ(ui.errors.size(), 2);  // b only received the focus back: no check of its own
}

TEST_F(FocusCheckTest, ExceptionFromTheCheckIsShownAndKeepsTheField) {
    FocusCheck::attach(c, [](FocusCheck&) { throw std::runtime_error("Помилка!"); });
    a->setText("ok");
    c->setFocus(Qt::OtherFocusReason);
    settle();
    pressTab(c);
    settle();
    EXPECT_EQ(ui.errors, QStringList{"Помилка!"});
    EXPECT_TRUE(c->hasFocus());
}

TEST(FocusCheck, SilentAbortKeepsTheFieldWithoutABox) {
    RecordingUi ui;
    QLineEdit field;
    FocusCheck::attach(&field, [](FocusCheck&) { throw ia::SilentAbort(); });
    EXPECT_FALSE(FocusCheck::of(&field)->run());
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST(FocusCheck, ChecksOfOneFieldRunInOrderUntilTheFirstRefusal) {
    RecordingUi ui;
    QLineEdit field;
    QStringList ran;
    FocusCheck::attach(&field, [&] { ran << "1"; return QString(); });
    FocusCheck::attach(&field, [&] { ran << "2"; return QStringLiteral("no"); });
    FocusCheck::attach(&field, [&] { ran << "3"; return QString(); });
    // Run directly, as a window's own code or a test does, on a window that is not shown.
    EXPECT_FALSE(FocusCheck::of(&field)->run());
    EXPECT_EQ(ran, QStringList({"1", "2"}));
    EXPECT_EQ(ui.errors, QStringList{"no"});
}

}  // namespace
