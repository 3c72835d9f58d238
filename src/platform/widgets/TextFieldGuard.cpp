#include "platform/widgets/TextFieldGuard.h"

#include "platform/text/Printable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

// Stands in front of the field's own validator (if any). A validator is the one place a line edit
// lets change what comes in before anyone hears of it: the field's signals, its check and the
// windows' handlers all see the blanked text only.
class Blanking : public QValidator {
public:
    explicit Blanking(QLineEdit* edit) : QValidator(edit), m_edit(edit) {
        // Putting the blanked text in clears the field's modified mark; the change is the user's
        // all the same, and windows that act only on a modified field must still hear of it.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (m_blanked) {
                m_blanked = false;
                m_edit->setModified(true);
            }
        });
    }

    void setInner(const QValidator* inner) { m_inner = inner; }

    State validate(QString& input, int& pos) const override {
        // The program's own text (put in by setText) clears the mark before it is validated and
        // passes as it is; typing, pasting and dropping set the mark.
        if (m_edit->isModified() && text::hasUnprintableCp1251(input)) {
            // The cursor stays after what came in, though a pair of QChars became one blank.
            input = text::blankUnprintableCp1251(input, false, &pos);
            m_blanked = true;
        }
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

    void fixup(QString& input) const override {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    QLineEdit* m_edit;
    QPointer<const QValidator> m_inner;
    mutable bool m_blanked = false;
};

}  // namespace

TextFieldGuard::TextFieldGuard(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("TextFieldGuard"));
}

void TextFieldGuard::install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<TextFieldGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new TextFieldGuard(app));
}

void TextFieldGuard::guard(QLineEdit* edit) {
    if (!edit)
        return;
    // A spin box's edit belongs to the spin box, whose validator takes digits only.
    if (qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
        return;
    const QValidator* current = edit->validator();
    if (dynamic_cast<const Blanking*>(current))
        return;
    // A validator the window set after the rule reached the field goes behind it.
    Blanking* blanking = nullptr;
    for (QObject* child : edit->children())
        if ((blanking = dynamic_cast<Blanking*>(child)))
            break;
    if (!blanking)
        blanking = new Blanking(edit);
    blanking->setInner(current);
    edit->setValidator(blanking);
}

bool TextFieldGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Whatever comes before the user can put text in a field: the keys, the input method, the
    // mouse (the middle button pastes, the right one opens the menu with "Paste"), a drop, the
    // focus, and the window being shown.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::Show:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
        guard(edit);
    else if (auto* combo = qobject_cast<QComboBox*>(watched))
        guard(combo->lineEdit());  // the combo box takes the keys and hands them to its edit
    return false;
}
