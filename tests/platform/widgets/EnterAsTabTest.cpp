/*
 * Tests that once EnterAsTab is installed on a window, Enter leaves a field as Tab would and
 * reaches neither the field's text nor the dialog's default button. The fixture supplies a dialog
 * with a line edit, a money field, a memo and a default OK button; tests needing other widgets
 * build their own window. Each test activates its window first, then focuses a widget, presses
 * Enter and looks at where the focus went. The exceptions are covered as well: memos, buttons,
 * grids with their cell editors, and a window without the install.
 */
#include "platform/widgets/EnterAsTab.h"

#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include "WidgetTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class EnterAsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(amount);
        layout->addWidget(memo);
        layout->addWidget(last);
        layout->addWidget(ok);
        // A QDialog clicks its default button on an Enter that its fields let through, so okClicks
        // counts the presses that escaped.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        EnterAsTab::install(&window);
        // A fatal failure in SetUp keeps the test body from running, so no focus expectation is
        // tried on an inactive window.
        ASSERT_TRUE(activate(&window));
    }

    // Declared before the window, so it is destroyed after it and outlives the fields whose
    // refusals it records.
    RecordingUi ui;
    QDialog window;
    // Qt's default Tab order is the order of creation, so the order of these members, not the
    // layout, decides where Enter goes next. The window owns them all.
    QLineEdit* first = new QLineEdit(&window);
    MoneyEdit* amount = new MoneyEdit(&window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QLineEdit* last = new QLineEdit(&window);
    QPushButton* ok = new QPushButton("OK", &window);
    int okClicks = 0;
};

TEST_F(EnterAsTabTest, EnterMovesToTheNextFieldAndIsNotTyped) {
    first->setFocus(Qt::OtherFocusReason);
    pressEnter(first);
    EXPECT_TRUE(amount->hasFocus());
    press(amount, Qt::Key_Enter, "\r", Qt::KeypadModifier);  // the keypad's Enter too
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(okClicks, 0);  // the dialog's default button never saw it
    // QDialog::Rejected is 0 too, so this rules out only an accept; the visible window rules out a
    // close.
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(EnterAsTabTest, MultiLineEditorsAndButtonsKeepTheirEnterUnlessToldOtherwise) {
    memo->setFocus(Qt::OtherFocusReason);
    pressEnter(memo);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "\n");

    EnterAsTab::setMovesFocus(memo, true);  // a purpose that must stay on one line
    pressEnter(memo);
    EXPECT_TRUE(last->hasFocus());
    // Still the one line break from the first Enter: the second moved the focus and added nothing.
    EXPECT_EQ(memo->toPlainText(), "\n");

    EnterAsTab::setMovesFocus(last, false);
    pressEnter(last);
    EXPECT_FALSE(memo->hasFocus());
    EXPECT_FALSE(first->hasFocus());

    EXPECT_FALSE(EnterAsTab::movesFocus(ok));
}

TEST(EnterAsTab, GridsAndTheirCellEditorsKeepTheirEnter) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new QTableWidget(2, 2, &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(after);
    // Item views parent their cell editors to the viewport, so this line edit sits where a real
    // one would.
    auto* cellEditor = new QLineEdit(grid->viewport());
    EnterAsTab::install(&window);
    ASSERT_TRUE(activate(&window));
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(cellEditor)}) {
        w->setFocus(Qt::OtherFocusReason);
        pressEnter(w);
        EXPECT_TRUE(w->hasFocus()) << w->metaObject()->className();
    }
}

TEST_F(EnterAsTabTest, EnterLeavesTheFieldLikeTabForItsCheckAndItsValue) {
    QList<Currency> values;
    QObject::connect(amount, &MoneyEdit::valueChanged, [&](Currency v) { values << v; });
    // An empty string lets the field go, any other text is the refusal. The check reads value(),
    // so 12.5 passes only if the typing is taken before the check runs; otherwise it would still
    // see 0.
    FocusCheck::attach(amount, [this] {
        return amount->value().isZero() ? QStringLiteral("Відсутня сума по КЕКВ!") : QString();
    });
    amount->setFocus(Qt::OtherFocusReason);
    amount->selectAll();
    type(amount, "0");
    pressEnter(amount);
    settle();
    EXPECT_EQ(ui.errors, QStringList{"Відсутня сума по КЕКВ!"});
    EXPECT_TRUE(amount->hasFocus());

    type(amount, "12.5");
    pressEnter(amount);
    settle();
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(memo->hasFocus());
    // One change only: the refused 0 equals the amount the field started with.
    EXPECT_EQ(values, QList<Currency>{Currency::parse("12.5")});
}

TEST(EnterAsTab, EnterLeavesARadioGroupAndACheckBoxLikeAnyField) {
    // A group in a box (auto-exclusive by parent) and a group held by a QButtonGroup side by side.
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QGroupBox(QStringLiteral("Фонд"), &window);
    auto* boxLayout = new QVBoxLayout(box);
    auto* general = new QRadioButton(QStringLiteral("загальний"), box);
    auto* special = new QRadioButton(QStringLiteral("спеціальний"), box);
    boxLayout->addWidget(general);
    boxLayout->addWidget(special);
    general->setChecked(true);
    auto* code = new QLineEdit(&window);
    auto* one = new QRadioButton(QStringLiteral("1"), &window);
    auto* two = new QRadioButton(QStringLiteral("2"), &window);
    auto* three = new QRadioButton(QStringLiteral("3"), &window);
    auto* kinds = new QButtonGroup(&window);
    // None of these starts checked, so Enter must also leave a group where nothing is chosen yet.
    for (QRadioButton* r : {one, two, three})
        kinds->addButton(r);
    auto* check = new QCheckBox(QStringLiteral("так"), &window);
    auto* last = new QLineEdit(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    layout->addWidget(box);
    for (QWidget* w : std::initializer_list<QWidget*>{code, one, two, three, check, last, ok})
        layout->addWidget(w);
    EnterAsTab::install(&window);
    ASSERT_TRUE(activate(&window));

    // Enter skips the rest of the group: from one the next widget is two, yet the focus must land
    // on check.
    const struct {
        QWidget* from;
        QWidget* to;
    } cases[] = {{general, code}, {special, code}, {one, check}, {two, check}, {three, check}, {check, last}};
    for (const auto& c : cases) {
        c.from->setFocus(Qt::OtherFocusReason);
        pressEnter(c.from);
        EXPECT_TRUE(c.to->hasFocus()) << c.from->objectName().toStdString()
                                      << qobject_cast<QAbstractButton*>(c.from)->text().toStdString();
    }
    // Special had the focus and an Enter too; had that checked it, general would have been
    // unchecked.
    EXPECT_TRUE(general->isChecked());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window.isVisible());
}

// With no install here, Enter would reach two only if an install made by another test acted beyond
// its own window.
TEST(EnterAsTab, OnlyTheWindowItWasInstalledOn) {
    QWidget other;
    auto* one = new QLineEdit(&other);
    auto* two = new QLineEdit(&other);
    new QVBoxLayout(&other);
    other.layout()->addWidget(one);
    other.layout()->addWidget(two);
    ASSERT_TRUE(activate(&other));
    one->setFocus(Qt::OtherFocusReason);
    pressEnter(one);
    EXPECT_TRUE(one->hasFocus());
}

}  // namespace
