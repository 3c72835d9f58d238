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
#include <QLabel>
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

const char* const kStoredProperty = "entryStoredDisplay";

// What a field shows, as the save would take it; false for a widget the save does not take (a
// caption, a name panel, a button) or that a field around it stands for. Fields that take input
// count, and so do read-only editors (a code or name filled in from a book, a unit's level): the
// save stores what they show. Panels, labels and read-only amounts (running totals) count only
// when the window has marked them as stored (markStoredDisplay).
bool fieldValue(const QWidget* w, QString& value) {
    const QVariant mark = w->property(kStoredProperty);
    const bool marked = mark.isValid() && mark.toBool();
    if (mark.isValid() && !marked)
        return false;
    if (const auto* money = qobject_cast<const MoneyEdit*>(w)) {
        if (money->isReadOnly() && !marked)
            return false;
        value = money->isNull() ? QString() : money->value().toString(4);
        return true;
    }
    if (const auto* date = qobject_cast<const DateEdit*>(w)) {
        value = date->isEmpty() ? QString()
                : date->date().isValid() ? date->date().toString(Qt::ISODate)
                                         : date->text();
        return true;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        // The line inside a spin box or a combo box is that field's own.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget()))
            return false;
        value = line->text();
        return true;
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!marked)
            return false;
        value = label->text();
        return true;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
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
    if (const auto* memo = qobject_cast<const MemoEdit*>(w)) {
        value = memo->text();
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        value = plain->toPlainText();
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        value = rich->toPlainText();
        return true;
    }
    return false;
}

// The values of the window's fields that the save stores and the user can see, except `checked`
// (whose own check may tidy its text), in the window's order. Windows of their own (a calendar's
// pop-up, a picker) are not the window's. A field the window keeps hidden (a number a look-up
// fills in for the save, which looks it up again itself; a code of another kind of budget) is left
// out: a stop for it would show the user nothing to look at, only a save that did not happen.
std::vector<std::pair<const QWidget*, QString>> fieldValues(QWidget* window, const QWidget* checked) {
    std::vector<std::pair<const QWidget*, QString>> out;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (w->window() != window || (checked && (w == checked || checked->isAncestorOf(w))))
            continue;
        // Hidden itself or in a hidden group; a window not shown yet (tests) counts as shown.
        if (!w->isVisibleTo(window))
            continue;
        QString value;
        if (fieldValue(w, value))
            out.emplace_back(w, std::move(value));
    }
    return out;
}

// Runs one check the save makes of `field` (the check returns false when it refused, having said
// so). True when the save may go on: the check let the field go, asked the user nothing and left
// every other field the save stores as it was. Otherwise what the save would store is not what
// the user saw when pressing it: the window stays as the check left it, to be looked at, and the
// next save takes it as it then stands.
bool checkKeepsWindow(QWidget* window, const QWidget* field, const std::function<bool()>& check) {
    if (!window)
        return check();
    const auto before = fieldValues(window, field);
    int asks = 0;
    {
        AskCounter counter;
        if (!check())
            return false;
        asks = counter.asks();
    }
    return asks == 0 && fieldValues(window, field) == before;
}

}  // namespace

void markStoredDisplay(QWidget* display, bool stored) {
    if (display)
        display->setProperty(kStoredProperty, stored);
}

void markStoredDisplay(std::initializer_list<QWidget*> displays) {
    for (QWidget* w : displays)
        markStoredDisplay(w);
}

bool entrySaveChecks(QWidget* window) {
    if (!window)
        return true;
    QWidget* focused = window->focusWidget();
    // The focus may sit on an editor's inner part (a line inside a composite field).
    for (QWidget* w = focused; w && w != window; w = w->parentWidget())
        if (FocusCheck* check = FocusCheck::of(w)) {
            if (!checkKeepsWindow(window, check->field(), [check] { return check->run(); }))
                return false;
            break;
        }
    // An amount refused in a field that was not left (a separator typed under whole hryvnias).
    return MoneyEdit::acceptAll(window);
}

bool recheckCodes(const std::vector<CodeRecheck>& codes) {
    // A look-up that fills in or changes what the window shows, or asks anything, stops the save
    // as the focused field's check does. The later codes are still looked up, so that the window
    // shows at once everything the books now give, and the next save takes it as it then stands.
    bool keeps = true;
    for (const CodeRecheck& code : codes) {
        QString refusal;
        QWidget* window = code.field ? code.field->window() : nullptr;
        bool failed = false;
        const bool kept = checkKeepsWindow(window, code.field, [&] {
            failed = !ia::guarded([&] { refusal = code.check(); });
            return !failed;
        });
        if (failed)
            return false;
        if (!refusal.isEmpty()) {
            ia::ui().errorMessage(refusal);
            if (code.field) {
                code.field->setFocus(Qt::OtherFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(code.field))
                    edit->selectAll();
            }
            return false;
        }
        keeps = keeps && kept;
    }
    return keeps;
}
