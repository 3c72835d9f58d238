#include "platform/widgets/ReadOnlyLook.h"

#include "platform/widgets/Editors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

namespace {

const char* const kSavedBase = "readOnlyLookBase";          // the field's own base brushes, while read-only
const char* const kClickFocus = "readOnlyLookClickFocus";  // the rule gave it the focus on a click

bool readOnly(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->isReadOnly();
    if (const auto* memo = qobject_cast<const MemoEdit*>(w))
        return memo->isReadOnly();
    return false;
}

const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive};

}  // namespace

ReadOnlyLook::ReadOnlyLook(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ReadOnlyLook")); }

void ReadOnlyLook::install() {
    if (!qApp || qApp->findChild<ReadOnlyLook*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ReadOnlyLook(qApp));
}

bool ReadOnlyLook::isField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const MemoEdit*>(widget);
}

bool ReadOnlyLook::isValuePanel(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && label->frameShape() != QFrame::NoFrame && label->frameShape() != QFrame::HLine &&
           label->frameShape() != QFrame::VLine && label->frameShadow() == QFrame::Sunken;
}

void ReadOnlyLook::showOnly(QWidget* field) {
    if (!field)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setReadOnly(true);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->setReadOnly(true);
    else if (auto* memo = qobject_cast<MemoEdit*>(field))
        memo->setReadOnly(true);
    if (auto* edit = qobject_cast<ButtonEdit*>(field))
        edit->button()->setEnabled(false);
    field->setEnabled(true);
    field->setFocusPolicy(Qt::NoFocus);
    apply(field);
}

void ReadOnlyLook::apply(QWidget* w) {
    if (w && isValuePanel(w)) {
        // A label takes no keys: focused, it passes them to its window, which has no use for a digit.
        if (w->focusPolicy() == Qt::NoFocus) {
            w->setFocusPolicy(Qt::ClickFocus);
            w->setProperty(kClickFocus, true);
        }
        return;
    }
    if (!w || !isField(w))
        return;
    const bool ro = readOnly(w);
    const bool looks = w->property(kSavedBase).isValid();
    if (ro && !looks) {
        QPalette p = w->palette();
        QVariantList saved;
        for (const QPalette::ColorGroup g : kGroups) {
            saved << QVariant::fromValue(p.brush(g, QPalette::Base));
            p.setBrush(g, QPalette::Base, p.brush(g, QPalette::Window));
        }
        w->setProperty(kSavedBase, saved);
        w->setPalette(p);
    } else if (!ro && looks) {
        QPalette p = w->palette();
        const QVariantList saved = w->property(kSavedBase).toList();
        for (int i = 0; i < saved.size(); ++i)
            p.setBrush(kGroups[i], QPalette::Base, saved[i].value<QBrush>());
        w->setProperty(kSavedBase, QVariant());
        w->setPalette(p);
    }
    // The line inside a spin box takes its focus through the box.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
        return;
    if (ro && w->focusPolicy() == Qt::NoFocus) {
        w->setFocusPolicy(Qt::ClickFocus);
        w->setProperty(kClickFocus, true);
    } else if (!ro && w->property(kClickFocus).toBool()) {
        w->setFocusPolicy(Qt::NoFocus);
        w->setProperty(kClickFocus, QVariant());
    }
}

bool ReadOnlyLook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::ReadOnlyChange || type == QEvent::Polish) && watched->isWidgetType())
        apply(static_cast<QWidget*>(watched));
    return false;
}
