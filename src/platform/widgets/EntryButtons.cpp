#include "platform/widgets/EntryButtons.h"

#include "platform/widgets/FocusCheck.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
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
