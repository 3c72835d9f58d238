#include "platform/widgets/PlaceholderSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// The line a widget that takes the focus types into: a line field's own, an editable list's.
QLineEdit* lineOf(QObject* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    auto* edit = qobject_cast<QLineEdit*>(widget);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

}  // namespace

PlaceholderSelection::PlaceholderSelection(QWidget* window, const QString& placeholder)
    : QObject(window), m_placeholder(placeholder) {
    setObjectName(QStringLiteral("PlaceholderSelection"));
    // The focus comes to a field in many ways and to fields made after this; the rule watches
    // them on their way in, for this window only. The filter goes away with the window.
    qApp->installEventFilter(this);
}

PlaceholderSelection* PlaceholderSelection::install(QWidget* window, const QString& placeholder) {
    if (auto* existing = window->findChild<PlaceholderSelection*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->m_placeholder = placeholder;
        return existing;
    }
    return new PlaceholderSelection(window, placeholder);
}

bool PlaceholderSelection::holds(const QLineEdit* edit) const {
    return edit && !m_placeholder.isEmpty() && edit->text().trimmed() == m_placeholder;
}

bool PlaceholderSelection::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::FocusIn && type != QEvent::MouseButtonRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != parent())
        return false;

    if (type == QEvent::FocusIn) {
        QLineEdit* edit = lineOf(watched);
        if (!holds(edit))
            return false;
        // A press of the mouse puts the cursor where it was made once the focus has come: the
        // placeholder is selected when the button is let go, unless the user has dragged over
        // a part of it by then.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            m_clicked = edit;
        else
            edit->selectAll();
        return false;
    }

    if (!m_clicked)
        return false;
    QLineEdit* clicked = m_clicked;
    m_clicked.clear();
    if (watched == clicked && clicked->hasFocus() && !clicked->hasSelectedText() && holds(clicked))
        clicked->selectAll();
    return false;
}
