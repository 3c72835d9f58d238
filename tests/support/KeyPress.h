#pragma once
// Keys as the window system delivers them: a window's shortcuts are tried first, unless the
// focused widget claims the key for itself (a line edit's Ctrl+Ins is its "Copy"); only then does
// the focused widget get the key. Sending a QKeyEvent alone would skip the shortcuts.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Qt's own step before a key press (the one its test library takes).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

// Shows `window` and makes it the active one, as the user's window is: its shortcuts only work then.
inline bool showActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    return QApplication::activeWindow() == window;
}

// Presses `key` in the focused widget of the active window.
inline void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    if (qt_sendShortcutOverrideEvent(focused, 0, key, modifiers, QString(), false, 1))
        return;  // a shortcut took it
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focused, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focused, &up);
}

// Types `text` in the focused widget of the active window, a key for each character.
inline void typeText(const QString& text) {
    for (const QChar c : text) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return;
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
        if (qt_sendShortcutOverrideEvent(focused, 0, key, Qt::NoModifier, QString(c), false, 1))
            continue;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused, &up);
    }
}
