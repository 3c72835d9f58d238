#include "platform/widgets/WindowKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

WindowKeys::WindowKeys(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("WindowKeys"));
    // A field answers the question "is this key yours?" before the window's shortcuts are looked
    // at, so the answer is given on its way in. The filter goes away with the window.
    qApp->installEventFilter(this);
}

void WindowKeys::claim(QWidget* window, const QList<QKeySequence>& keys) {
    auto* watcher = window->findChild<WindowKeys*>(QString(), Qt::FindDirectChildrenOnly);
    if (!watcher)
        watcher = new WindowKeys(window);
    for (const QKeySequence& k : keys)
        if (!k.isEmpty() && !watcher->m_keys.contains(k))
            watcher->m_keys << k;
}

QList<QKeySequence> WindowKeys::claimed(const QWidget* window) {
    const auto* watcher = window->findChild<WindowKeys*>(QString(), Qt::FindDirectChildrenOnly);
    return watcher ? watcher->m_keys : QList<QKeySequence>();
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == parent() || widget->window() != parent())
        return false;
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return false;  // the editor of a grid's cell
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Ins is the same key (the shortcuts take it without its keypad flag as well).
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    if (!m_keys.contains(pressed))
        return false;
    // Not the field's: the window's shortcuts are tried next.
    event->ignore();
    return true;
}
