#include "platform/widgets/EnterAsTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace {

const char* const kMovesProperty = "enterMovesFocus";

// Moves the focus on the way Tab does. The field's own handling of Tab is skipped (a memo told to
// move on would type a tab instead), so the move starts at its container, which still gets to do
// its part, such as scrolling the next field into view.
struct FocusMover : QWidget {
    static void next(QWidget* from) {
        QWidget* container = from->isWindow() ? from : from->parentWidget();
        auto move = &FocusMover::focusNextPrevChild;  // a QWidget member, reached through its heir
        (container->*move)(true);
    }
};

// Radio buttons of one group: those of its QButtonGroup, else the auto-exclusive ones of its parent.
bool sameGroup(const QWidget* a, const QAbstractButton* b) {
    const auto* r = qobject_cast<const QRadioButton*>(a);
    if (!r || !b || r == b)
        return r == b && r;
    if (r->group() || b->group())
        return r->group() == b->group();
    return r->autoExclusive() && b->autoExclusive() && r->parentWidget() == b->parentWidget();
}

// A radio group is one field: Enter leaves the whole group, not only the button that has the focus.
void moveOn(QWidget* widget) {
    const auto* radio = qobject_cast<const QRadioButton*>(widget);
    FocusMover::next(widget);
    if (!radio)
        return;
    QWidget* first = QApplication::focusWidget();
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* now = QApplication::focusWidget();
        if (!now || !sameGroup(now, radio))
            return;
        FocusMover::next(now);
        if (QApplication::focusWidget() == first || QApplication::focusWidget() == now)
            return;  // the group is all there is to move to
    }
}

}  // namespace

EnterAsTab::EnterAsTab(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("EnterAsTab"));
    // Key events go to the focused field before any parent sees them, and a dialog would turn an
    // Enter the field ignores into a click of its default button; so the key is caught on its way
    // in. The filter goes away with the window.
    qApp->installEventFilter(this);
}

EnterAsTab* EnterAsTab::install(QWidget* window) {
    if (auto* existing = window->findChild<EnterAsTab*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterAsTab(window);
}

void EnterAsTab::setMovesFocus(QWidget* widget, bool moves) {
    if (widget)
        widget->setProperty(kMovesProperty, moves);
}

bool EnterAsTab::movesFocus(const QWidget* widget) {
    if (!widget)
        return false;
    const QVariant set = widget->property(kMovesProperty);
    if (set.isValid())
        return set.toBool();
    // Radio buttons and check boxes are fields: Enter does nothing of their own there.
    if (qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget))
        return true;
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget))
        return false;
    // A grid, and the editor open in one of its cells, handle Enter themselves.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return false;
    return true;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only on its way to the focused widget: an Enter that a grid ignored travels on to the
    // grid's parents and must not move the focus from there.
    if (widget != QApplication::focusWidget() || widget->window() != parent() || !movesFocus(widget))
        return false;
    moveOn(widget);
    return true;
}
