#include "platform/widgets/EntryButtons.h"

#include "platform/interaction/Interaction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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

bool entrySaveChecks(QWidget* window) {
    if (!window)
        return true;
    QWidget* focused = window->focusWidget();
    // The focus may sit on an editor's inner part (a line inside a composite field).
    for (QWidget* w = focused; w && w != window; w = w->parentWidget())
        if (FocusCheck* check = FocusCheck::of(w)) {
            if (!check->run())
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
