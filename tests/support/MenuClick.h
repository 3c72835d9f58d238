#pragma once
// What a user's click in the middle of a button opens: the menu that pops up (closed again at once),
// or nullptr when none does.

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace support {

inline QMenu* menuOpenedByClick(QAbstractButton* button) {
    QPointer<QMenu> opened;
    // Runs inside the menu's own event loop when one opens; else at the processEvents below.
    QTimer::singleShot(0, [&opened] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = menu;
            menu->close();
        }
    });
    // Left of the middle: away from the small arrow of a button that has one.
    const QPointF at(button->width() / 4.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    QApplication::processEvents();
    return opened.data();
}

}  // namespace support
