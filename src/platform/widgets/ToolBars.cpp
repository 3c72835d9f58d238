#include "platform/widgets/ToolBars.h"

#include "platform/widgets/StatusHints.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

const char* const kExitProperty = "toolBarsExitCommand";

// Qt's overflow button of a bar (a tool button that a bar's layout makes for itself).
QToolButton* extensionOf(const QToolBar* bar) {
    return bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
}

// A command that the bar's layout put away for want of room.
bool putAway(const QToolBar* bar, QAction* action) {
    if (!action->isVisible() || action->isSeparator())
        return false;
    const QWidget* w = bar->widgetForAction(action);
    return w && w->isHidden();
}

QWidget* placedWidget(const QToolBar* bar, QAction* action) {
    auto* wa = qobject_cast<QWidgetAction*>(action);
    QWidget* w = bar->widgetForAction(action);
    return wa && wa->defaultWidget() && wa->defaultWidget() == w ? w : nullptr;
}

QString captionOf(const QToolBar* bar, QAction* action) {
    if (QWidget* w = placedWidget(bar, action)) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return StatusHints::withoutMnemonic(b->text());
        return w->objectName();
    }
    return StatusHints::withoutMnemonic(action->text());
}

// Escape in a window with nothing open in it runs its exit command.
class ExitOnEscape : public QObject {
public:
    ExitOnEscape(QWidget* window, QAction* exit) : QObject(window), m_exit(exit) {
        setObjectName(QStringLiteral("ExitOnEscape"));
        window->installEventFilter(this);
    }
    void setExit(QAction* exit) { m_exit = exit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !m_exit)
            return false;
        // An open menu or drop-down list takes its Escape before the window sees it; an editor
        // open in a grid's cell closes on it. What reaches the window here was left by them.
        if (QApplication::activePopupWidget())
            return false;
        if (m_exit->isEnabled())
            m_exit->trigger();
        return true;
    }

private:
    QPointer<QAction> m_exit;
};

}  // namespace

ToolBars::ToolBars(QToolBar* bar) : QObject(bar), m_bar(bar) {
    setObjectName(QStringLiteral("ToolBars"));
    bar->installEventFilter(this);
    watchOverflow();
}

QToolBar* ToolBars::make(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    adopt(bar);
    return bar;
}

void ToolBars::adopt(QToolBar* bar) {
    if (bar && !bar->findChild<ToolBars*>(QString(), Qt::FindDirectChildrenOnly))
        new ToolBars(bar);
}

void ToolBars::setDropDownMenu(QToolButton* button, QMenu* menu) {
    button->setMenu(menu);
    button->setPopupMode(menu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
}

void ToolBars::setExitCommand(QWidget* window, QAction* exit) {
    if (!window)
        return;
    window->setProperty(kExitProperty, true);
    if (auto* existing = window->findChild<ExitOnEscape*>(QStringLiteral("ExitOnEscape"), Qt::FindDirectChildrenOnly))
        existing->setExit(exit);
    else
        new ExitOnEscape(window, exit);
}

void ToolBars::watchOverflow() {
    QToolButton* extension = extensionOf(m_bar);
    QMenu* menu = extension ? extension->menu() : nullptr;
    if (!menu || menu == m_watched)
        return;
    m_watched = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillOverflow(menu); });
}

void ToolBars::fillOverflow(QMenu* menu) const {
    menu->clear();
    bool separate = false;
    for (QAction* a : m_bar->actions()) {
        if (a->isSeparator()) {
            separate = !menu->isEmpty();
            continue;
        }
        if (!putAway(m_bar, a))
            continue;
        if (separate)
            menu->addSeparator();
        separate = false;
        QWidget* w = placedWidget(m_bar, a);
        if (!w) {
            menu->addAction(a);
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(w);
        if (!button)
            continue;  // not a command
        if (QAction* own = button->defaultAction()) {
            menu->addAction(own);
            continue;
        }
        const QString caption = button->text();
        const bool clicks = !button->menu() || button->popupMode() != QToolButton::InstantPopup;
        if (clicks) {
            QAction* click = menu->addAction(button->icon(), caption);
            click->setToolTip(button->toolTip());
            click->setStatusTip(button->statusTip());
            click->setEnabled(button->isEnabled());
            QPointer<QToolButton> target = button;
            connect(click, &QAction::triggered, click, [target] {
                if (target)
                    target->click();
            });
        }
        if (QMenu* own = button->menu()) {
            own->setTitle(caption);
            own->setEnabled(button->isEnabled());
            menu->addMenu(own);
        }
    }
}

int ToolBars::wantedWidth(QToolBar* bar) {
    int width = bar->sizeHint().width();
    const int spacing = bar->layout() ? bar->layout()->spacing() : 0;
    for (QAction* a : bar->actions()) {
        if (a->isVisible() || a->isSeparator())
            continue;
        if (const QWidget* w = bar->widgetForAction(a))
            width += w->sizeHint().width() + spacing;
    }
    return width;
}

bool ToolBars::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_bar)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
        watchOverflow();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::Show) {
        QWidget* window = m_bar->window();
        if (qobject_cast<QDialog*>(window) && !window->property(kExitProperty).toBool()) {
            for (QAction* a : m_bar->actions()) {
                if (a->objectName() == u"acExit" || StatusHints::withoutMnemonic(a->text()) == u"Вихід") {
                    setExitCommand(window, a);
                    break;
                }
                // A book window's exit is a button of its own on the bar.
                auto* button = qobject_cast<QToolButton*>(placedWidget(m_bar, a));
                if (button && !button->defaultAction() &&
                    StatusHints::withoutMnemonic(button->text()) == u"Вихід") {
                    auto* click = new QAction(button->text(), button);
                    QPointer<QToolButton> target = button;
                    connect(click, &QAction::triggered, button, [target] {
                        if (target && target->isEnabled())
                            target->click();
                    });
                    setExitCommand(window, click);
                    break;
                }
            }
        }
    }
    return false;
}

QStringList ToolBars::overflowCaptions(QToolBar* bar) {
    QStringList captions;
    QToolButton* extension = extensionOf(bar);
    if (!extension || extension->isHidden() || !extension->menu())
        return captions;
    adopt(bar);
    auto* keeper = bar->findChild<ToolBars*>(QString(), Qt::FindDirectChildrenOnly);
    keeper->watchOverflow();
    keeper->fillOverflow(extension->menu());
    for (QAction* a : extension->menu()->actions())
        if (!a->isSeparator())
            captions << StatusHints::withoutMnemonic(a->text());
    return captions;
}

QStringList ToolBars::unreachable(QToolBar* bar) {
    QStringList missing;
    const QStringList overflow = overflowCaptions(bar);
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QWidget* w = bar->widgetForAction(a);
        if (w && !w->isHidden())
            continue;
        const QString caption = captionOf(bar, a);
        if (!overflow.contains(caption))
            missing << caption;
    }
    return missing;
}
