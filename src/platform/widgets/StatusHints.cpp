#include "platform/widgets/StatusHints.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

StatusHints::StatusHints(QWidget* window, std::function<void(const QString&)> show)
    : QObject(window), m_show(std::move(show)) {
    setObjectName(QStringLiteral("StatusHints"));
    // Enter and Leave go to each widget alone and never travel to the window, so they are watched
    // application-wide and sorted by window. The filter goes away with the window.
    qApp->installEventFilter(this);
}

StatusHints* StatusHints::attach(QWidget* window, QStatusBar* bar) {
    QPointer<QStatusBar> target = bar;
    return new StatusHints(window, [target](const QString& text) {
        if (!target)
            return;
        if (text.isEmpty())
            target->clearMessage();
        else
            target->showMessage(text);
    });
}

StatusHints* StatusHints::attach(QWidget* window, QLabel* label) {
    QPointer<QLabel> target = label;
    return new StatusHints(window, [target](const QString& text) {
        if (target)
            target->setText(text);
    });
}

QString StatusHints::withoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

QString StatusHints::hintOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!w->statusTip().isEmpty())
            return withoutMnemonic(w->statusTip());
        if (!w->toolTip().isEmpty())
            return withoutMnemonic(w->toolTip());
    }
    return {};
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Enter && type != QEvent::Leave) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != parent())
        return false;
    if (type == QEvent::Enter) {
        m_show(hintOf(widget));
    } else {
        // Leaving a control puts the mouse back over the widget that holds it (leaving the window
        // itself, over nothing of it).
        m_show(widget->isWindow() ? QString() : hintOf(widget->parentWidget()));
    }
    return false;
}
