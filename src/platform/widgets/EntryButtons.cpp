#include "platform/widgets/EntryButtons.h"

#include "platform/interaction/Interaction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <utility>
#include <vector>

EntryButtons makeEntryButtons(QDialog* window, const QString& saveText, const QKeySequence& clearKey) {
    // The buttons join the window with the layout that places them, so they come after its fields
    // in the focus chain wherever the window builds them.
    const auto button = [](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto action = [window](const QString& text, const char* name, const QKeySequence& key) {
        auto* a = new QAction(text, window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        window->addAction(a);
        return a;
    };
    EntryButtons e;
    e.bSave = button(saveText, "bSave");
    // A click on the save keeps the focus in the field it was made from, so that the save can
    // run that field's exit check first (entrySaveChecks), as F4 does.
    e.bSave->setFocusPolicy(Qt::TabFocus);
    e.bCut = button(QStringLiteral("Очистити"), "bCut");
    e.bCancel = button(QStringLiteral("Закрити"), "bCancel");
    FocusCheck::setExempt(e.bCancel);
    QObject::connect(e.bCancel, &QPushButton::clicked, window, &QDialog::reject);
    e.acSave = action(saveText, "acSave", QKeySequence(Qt::Key_F4));
    e.acClear = action(QStringLiteral("Очистити"), "acClear", clearKey);
    e.row = new QHBoxLayout;
    e.row->addStretch();
    e.row->addWidget(e.bSave);
    e.row->addWidget(e.bCut);
    e.row->addWidget(e.bCancel);
    return e;
}

namespace {

// Stands in for the current interaction while a field's check runs: everything goes on to it, and
// what asked the user something (a question, a chooser or any other window run modally, a file
// dialog, a preview) is counted. Error and plain message boxes are not: they ask nothing, and a
// check that shows one and lets the field go would otherwise stop every save started from it.
class AskCounter : public ia::ForwardingInteraction {
public:
    int asks() const { return m_asks; }

    bool warningYesNo(const QString& text) override {
        ++m_asks;
        return inner().warningYesNo(text);
    }
    bool confirmYesNo(const QString& text) override {
        ++m_asks;
        return inner().confirmYesNo(text);
    }
    int threeButtons(const QString& caption, const QString& text, ia::Icon icon, const QStringList& buttons,
                     const QStringList& hints) override {
        ++m_asks;
        return inner().threeButtons(caption, text, icon, buttons, hints);
    }
    QString openFileName(const QString& caption, const QString& startDir, const QString& filter) override {
        ++m_asks;
        return inner().openFileName(caption, startDir, filter);
    }
    QString saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                         const QString& suggestedName) override {
        ++m_asks;
        return inner().saveFileName(caption, startDir, filter, suggestedName);
    }
    QString folderName(const QString& caption, const QString& startDir) override {
        ++m_asks;
        return inner().folderName(caption, startDir);
    }
    int runModal(QDialog* dialog) override {
        ++m_asks;
        return inner().runModal(dialog);
    }
    void showPreview(const report::Document& doc, int zoomPercent) override {
        ++m_asks;
        inner().showPreview(doc, zoomPercent);
    }

private:
    int m_asks = 0;
};

// What a field that takes input shows, as the save would take it; false for a widget that takes
// none (a label, a read-only panel, a button) or that a field around it stands for.
bool fieldValue(const QWidget* w, QString& value) {
    if (const auto* money = qobject_cast<const MoneyEdit*>(w)) {
        if (money->isReadOnly())
            return false;
        value = money->isNull() ? QString() : money->value().toString(4);
        return true;
    }
    if (const auto* date = qobject_cast<const DateEdit*>(w)) {
        if (date->isReadOnly())
            return false;
        value = date->isEmpty() ? QString()
                : date->date().isValid() ? date->date().toString(Qt::ISODate)
                                         : date->text();
        return true;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        // The line inside a spin box or a combo box is that field's own.
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<const QComboBox*>(w->parentWidget()))
            return false;
        value = line->text();
        return true;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        if (spin->isReadOnly())
            return false;
        value = spin->text();
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        value = QString::number(combo->currentIndex()) + u'|' + combo->currentText();
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (!button->isCheckable())
            return false;
        value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        if (plain->isReadOnly())
            return false;
        value = plain->toPlainText();
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        if (rich->isReadOnly())
            return false;
        value = rich->toPlainText();
        return true;
    }
    return false;
}

// The values of the window's input fields except `checked` (whose own check may tidy its text),
// in the window's order. Windows of their own (a calendar's pop-up, a picker) are not the window's.
std::vector<std::pair<const QWidget*, QString>> fieldValues(QWidget* window, const QWidget* checked) {
    std::vector<std::pair<const QWidget*, QString>> out;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (w->window() != window || (checked && (w == checked || checked->isAncestorOf(w))))
            continue;
        QString value;
        if (fieldValue(w, value))
            out.emplace_back(w, std::move(value));
    }
    return out;
}

}  // namespace

bool entrySaveChecks(QWidget* window) {
    if (!window)
        return true;
    QWidget* focused = window->focusWidget();
    // The focus may sit on an editor's inner part (a line inside a composite field).
    for (QWidget* w = focused; w && w != window; w = w->parentWidget())
        if (FocusCheck* check = FocusCheck::of(w)) {
            const auto before = fieldValues(window, check->field());
            int asks = 0;
            {
                AskCounter counter;
                if (!check->run())
                    return false;
                asks = counter.asks();
            }
            // The check filled in or changed other fields, or asked the user something: what
            // the save would store is not what the user saw when pressing it. The window stays
            // as the check left it, to be looked at; the next save takes it.
            if (asks > 0 || fieldValues(window, check->field()) != before)
                return false;
            break;
        }
    // An amount refused in a field that was not left (a separator typed under whole hryvnias).
    return MoneyEdit::acceptAll(window);
}

bool recheckCodes(const std::vector<CodeRecheck>& codes) {
    for (const CodeRecheck& code : codes) {
        QString refusal;
        if (!ia::guarded([&] { refusal = code.check(); }))
            return false;
        if (refusal.isEmpty())
            continue;
        ia::ui().errorMessage(refusal);
        if (code.field) {
            code.field->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(code.field))
                edit->selectAll();
        }
        return false;
    }
    return true;
}
