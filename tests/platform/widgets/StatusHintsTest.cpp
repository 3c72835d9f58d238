/*
 * Checks which hint a status bar or a label shows as the mouse moves over a window's widgets.
 * StatusHints::attach() ties the window to the place that shows the text; the helpers then send
 * Enter and Leave events to single widgets. The tests can read the text straight after, since
 * sendEvent() returns only once the event is handled, and the windows need not be shown.
 */
#include "platform/widgets/StatusHints.h"

#include "WidgetTestSupport.h"

#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void enter(QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

TEST(StatusHints, BarShowsTheHintOfTheControlUnderTheMouse) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QGroupBox(&window);
    group->setToolTip("Одержувач");
    auto* inner = new QVBoxLayout(group);
    auto* withStatus = new QLineEdit(group);
    withStatus->setStatusTip("Рахунок одержувача");
    withStatus->setToolTip("Рахунок");
    auto* withTip = new QLineEdit(group);
    withTip->setToolTip("Сума по КЕКВ1");
    auto* bare = new QLineEdit(group);
    inner->addWidget(withStatus);
    inner->addWidget(withTip);
    inner->addWidget(bare);
    auto* plain = new QLineEdit(&window);
    auto* bar = new QStatusBar(&window);
    layout->addWidget(group);
    layout->addWidget(plain);
    layout->addWidget(bar);
    StatusHints::attach(&window, bar);

    // The steps share one bar, so their order matters: each starts from the message the one before
    // left. Leaving withStatus falls back to the group's tool tip though the group gets no Enter
    // of its own, and entering plain, where neither it nor the window has a hint, must clear
    // "Одержувач".
    const struct {
        QWidget* widget;
        bool entering;
        QString shown;
    } steps[] = {
        {withStatus, true, "Рахунок одержувача"},  // the status tip before the tool tip
        {withStatus, false, "Одержувач"},          // back over the group
        {withTip, true, "Сума по КЕКВ1"},
        {withTip, false, "Одержувач"},
        {bare, true, "Одержувач"},                 // no hint of its own: the group's
        {plain, true, ""},
        {&window, false, ""},
    };
    for (const auto& s : steps) {
        s.entering ? enter(s.widget) : leave(s.widget);
        EXPECT_EQ(bar->currentMessage(), s.shown) << s.shown.toStdString();
    }
}

TEST(StatusHints, HintsShowNoMnemonicMarks) {
    const struct {
        // A single & marks a mnemonic and is dropped, while a doubled one stands for a literal &
        // and leaves one.
        QString caption, hint;
    } cases[] = {{"&Вилучити", "Вилучити"}, {"Додати", "Додати"}, {"Друк && вихід", "Друк & вихід"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StatusHints::withoutMnemonic(c.caption), c.hint) << c.caption.toStdString();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QLineEdit(&window);
    button->setStatusTip("&Вилучити");
    auto* bar = new QStatusBar(&window);
    layout->addWidget(button);
    layout->addWidget(bar);
    StatusHints::attach(&window, bar);
    enter(button);
    EXPECT_EQ(bar->currentMessage(), "Вилучити");
}

TEST(StatusHints, LabelPanelAndOtherWindowsLeftAlone) {
    QWidget window, other;
    auto* label = new QLabel(&window);
    auto* field = new QLineEdit(&window);
    field->setToolTip("Бюджет");
    auto* foreign = new QLineEdit(&other);
    foreign->setToolTip("чуже");
    StatusHints::attach(&window, label);
    enter(field);
    EXPECT_EQ(label->text(), "Бюджет");
    // The label still holds the hint of field, so the check after this fails if a widget of the
    // other window either replaces the text or clears it.
    enter(foreign);
    EXPECT_EQ(label->text(), "Бюджет");
}

}  // namespace
