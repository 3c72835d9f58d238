#include "platform/widgets/FocusCheck.h"

#include "platform/interaction/Interaction.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// Set while a check shows its boxes and sends the focus back: the focus changes that causes are
// not the user leaving a field.
bool g_busy = false;
// Bumped by every refusal. A check queued before it belongs to a focus move that was undone.
quint64 g_epoch = 0;

const char* const kExemptProperty = "focusCheckExempt";

struct BusyScope {
    BusyScope() { g_busy = true; }
    ~BusyScope() { g_busy = false; }
};

// The reasons a user (or the program on the user's behalf) moves on to another field. Losing the
// focus to another window, a pop-up or the menu bar is not leaving the field.
bool isLeaving(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

}  // namespace

FocusCheck::FocusCheck(QWidget* field) : QObject(field) {
    setObjectName(QStringLiteral("FocusCheck"));
    field->installEventFilter(this);
}

FocusCheck* FocusCheck::of(QWidget* field) {
    return field ? field->findChild<FocusCheck*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

FocusCheck* FocusCheck::attach(QWidget* field, Handler handler) {
    FocusCheck* check = of(field);
    if (!check)
        check = new FocusCheck(field);
    check->m_handlers.push_back(std::move(handler));
    return check;
}

FocusCheck* FocusCheck::attach(QWidget* field, Validator validator) {
    return attach(field, Handler([validator = std::move(validator)](FocusCheck& check) {
                      const QString text = validator();
                      if (!text.isEmpty())
                          check.refuse(text);
                  }));
}

void FocusCheck::setExempt(QWidget* widget, bool exempt) {
    if (widget)
        widget->setProperty(kExemptProperty, exempt);
}

bool FocusCheck::isExempt(const QWidget* widget) {
    return widget && widget->property(kExemptProperty).toBool();
}

QWidget* FocusCheck::field() const { return qobject_cast<QWidget*>(parent()); }

void FocusCheck::refuse(const QString& text, QWidget* focusTo) {
    m_refused = true;
    if (focusTo)
        m_focusTo = focusTo;
    ia::ui().errorMessage(text);
}

bool FocusCheck::run() {
    // A check started from inside another one's handler would stack a second box on the first.
    if (g_busy)
        return true;
    BusyScope busy;
    m_refused = false;
    m_focusTo = nullptr;
    // By index: a handler may attach further checks to this field.
    for (size_t i = 0; i < m_handlers.size() && !m_refused; ++i) {
        const Handler handler = m_handlers[i];
        if (!ia::guarded([&] { handler(*this); }))
            m_refused = true;
    }
    if (!m_refused)
        return true;
    ++g_epoch;
    QWidget* to = m_focusTo ? m_focusTo.data() : field();
    if (to) {
        to->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(to))
            edit->selectAll();
    }
    return false;
}

bool FocusCheck::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == parent() && !g_busy &&
        isLeaving(static_cast<QFocusEvent*>(event)->reason())) {
        // The focus is still moving: the widget it goes to is known, but it has not had its focus-in
        // yet. Checking now would fight that move, so the check waits for its turn.
        const QPointer<QWidget> next = QApplication::focusWidget();
        const quint64 epoch = g_epoch;
        QMetaObject::invokeMethod(
            this, [this, epoch, next] { runLater(epoch, next); }, Qt::QueuedConnection);
    }
    return false;
}

void FocusCheck::runLater(quint64 epoch, QPointer<QWidget> next) {
    QWidget* f = field();
    if (epoch != g_epoch || g_busy || !f)
        return;
    // The window closed (Cancel, Escape) or the field was put away in the meantime.
    if (!f->isVisible() || !f->isEnabled() || !f->window()->isVisible())
        return;
    if (f->hasFocus() || isExempt(next))
        return;
    try {
        run();
    } catch (const std::exception&) {
        // Only what guarded() lets through gets here: a test's script that fell short, which the
        // scripted interaction has recorded. It must not unwind through the event loop.
    }
}
