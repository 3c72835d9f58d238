#pragma once
// A click as the window system delivers it: the press first gives the focus to the widget under
// the mouse that takes it on a click (or to none), then the widget gets the press and the
// release. Sending a QMouseEvent alone would skip the focus.

#include <QPointF>
#include <QWidget>
#include <QWindow>

// Qt's own entry for a mouse event from the window system (the one its test library takes).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace support {

// Clicks the middle of `w`, a widget of a shown window.
inline void clickAsUser(QWidget* w) {
    QWidget* window = w->window();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    const QPointF at = w->mapTo(window, QPointF(w->width() / 2.0, w->height() / 2.0));
    const QPointF global = window->mapToGlobal(at);
    static int time = 0;
    qt_handleMouseEvent(handle, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                        time += 10);
    qt_handleMouseEvent(handle, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        time += 10);
}

}  // namespace support
