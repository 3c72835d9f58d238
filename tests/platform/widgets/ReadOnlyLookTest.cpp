// What the user may not type into behaves as a read-only field: a value panel (a sunken label, a
// name panel) and a field made to only show its value take the keys on a click, out of the Tab
// order, and what is typed then changes nothing; a label that is no panel takes no focus.
#include "WidgetTestSupport.h"

#include "platform/widgets/Editors.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/ReadOnlyLook.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

// Qt's own entry for a mouse event from the window system (the one its test library takes).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

// A click in the middle of `w`, as the window system delivers it: the press gives the focus first.
void click(QWidget* w) {
    QWidget* window = w->window();
    const QPointF at = w->mapTo(window, QPointF(w->width() / 2.0, w->height() / 2.0));
    static int time = 0;
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        qt_handleMouseEvent(window->windowHandle(), at, window->mapToGlobal(at),
                            t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, t,
                            Qt::NoModifier, time += 10);
}

QLabel* framed(QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* l = new QLabel(QStringLiteral("Назва"));
    l->setFrameShape(shape);
    l->setFrameShadow(shadow);
    return l;
}

TEST(ReadOnlyLook, AClickOnAValuePanelTakesTheKeysAndTypingThenChangesNothing) {
    ReadOnlyLook::install();
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        bool takesKeys;
    } cases[] = {
        {"name panel", [] { return new NamePanel(nullptr, 120); }, true},
        {"sunken panel", [] { return framed(QFrame::Panel, QFrame::Sunken); }, true},
        {"sunken styled panel", [] { return framed(QFrame::StyledPanel, QFrame::Sunken); }, true},
        {"sunken box", [] { return framed(QFrame::Box, QFrame::Sunken); }, true},
        {"caption", [] { return new QLabel(QStringLiteral("Сума")); }, false},
        {"raised panel", [] { return framed(QFrame::Panel, QFrame::Raised); }, false},
        {"read-only field", [] {
             auto* e = new QLineEdit(QStringLiteral("820172"));
             e->setReadOnly(true);
             e->setFocusPolicy(Qt::NoFocus);
             return static_cast<QWidget*>(e);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog d;
        auto* layout = new QVBoxLayout(&d);
        auto* amount = new QLineEdit(QStringLiteral("100"));
        auto* next = new QLineEdit;
        QWidget* shown = c.make();
        layout->addWidget(amount);
        layout->addWidget(shown);
        layout->addWidget(next);
        ASSERT_TRUE(activate(&d));
        amount->setFocus();
        amount->setCursorPosition(0);
        click(shown);
        EXPECT_EQ(QApplication::focusWidget() == shown, c.takesKeys);
        if (c.takesKeys) {
            type(QApplication::focusWidget(), QStringLiteral("9"));
            EXPECT_EQ(amount->text(), "100");
            EXPECT_EQ(next->text(), "");
        }
        // Tab passes it by.
        amount->setFocus();
        pressTab(amount);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

// A field that shows a value the user may not change is made read-only, not disabled: a click on
// it takes the keys, its picker's button does nothing, and Tab passes it by.
TEST(ReadOnlyLook, AFieldMadeToShowOnlyItsValueTakesTheKeysOnAClick) {
    ReadOnlyLook::install();
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"date", [] {
             auto* e = new DateEdit;
             e->setDate(QDate(2026, 3, 10));
             e->setEnabled(false);
             return static_cast<QWidget*>(e);
         }},
        {"number", [] {
             auto* e = new QSpinBox;
             e->setRange(0, 999);
             e->setValue(7);
             return static_cast<QWidget*>(e);
         }},
        {"code", [] {
             auto* e = new ButtonEdit;
             e->setText(QStringLiteral("2240"));
             return static_cast<QWidget*>(e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog d;
        auto* layout = new QVBoxLayout(&d);
        auto* amount = new QLineEdit(QStringLiteral("100"));
        auto* next = new QLineEdit;
        QWidget* shown = c.make();
        ReadOnlyLook::showOnly(shown);
        layout->addWidget(amount);
        layout->addWidget(shown);
        layout->addWidget(next);
        ASSERT_TRUE(activate(&d));
        EXPECT_TRUE(shown->isEnabled());
        if (auto* edit = qobject_cast<ButtonEdit*>(shown))
            EXPECT_FALSE(edit->button()->isEnabled());
        const auto text = [shown] {
            if (auto* spin = qobject_cast<QSpinBox*>(shown))
                return spin->text();
            return qobject_cast<QLineEdit*>(shown)->text();
        };
        const QString before = text();
        amount->setFocus();
        amount->setCursorPosition(0);
        click(shown);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == shown || shown->isAncestorOf(focused));
        type(focused, QStringLiteral("9"));
        EXPECT_EQ(amount->text(), "100");
        EXPECT_EQ(text(), before);
        amount->setFocus();
        pressTab(amount);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

}  // namespace
