#include "platform/widgets/Placement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace {

// <user config>/<application>/placement.ini
QSettings store() {
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty())
        application = QStringLiteral("mirvolka");
    return QSettings(QSettings::IniFormat, QSettings::UserScope, application, QStringLiteral("placement"));
}

QString keyOf(const QWidget* window) {
    return window->objectName() + QStringLiteral("/geometry");
}

}  // namespace

Placement::Placement(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("Placement"));
    window->installEventFilter(this);
}

bool Placement::keep(QWidget* window) {
    if (window->findChild<Placement*>(QString(), Qt::FindDirectChildrenOnly))
        return false;  // kept already: it stands where it was put since
    new Placement(window);
    return restore(window);
}

QString Placement::fileName() { return store().fileName(); }

bool Placement::restore(QWidget* window) {
    if (!window || window->objectName().isEmpty())
        return false;
    const QByteArray geometry = store().value(keyOf(window)).toByteArray();
    // restoreGeometry() also brings back onto the screen a window stored on a monitor that is gone.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void Placement::save(const QWidget* window) {
    if (!window || window->objectName().isEmpty())
        return;
    QSettings settings = store();
    settings.setValue(keyOf(window), window->saveGeometry());
}

bool Placement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == parent())
        save(static_cast<QWidget*>(watched));
    return false;
}
