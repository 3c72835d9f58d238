// The keys of the registers that add and change rows (Ins, Ctrl+Ins), held against every field of
// their windows: no field takes such a key for itself (a line edit's Ctrl+Ins is its "Copy"), so the
// key reaches the register's command wherever the focus stands.
#include "ProgramFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace {

using RegisterKeysTest = ProgramTest;

const QList<QKeySequence> kAddKeys = {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Insert)};

// The window's commands among kAddKeys, by the actions and the shortcuts of its own.
QList<QKeySequence> addKeysOf(const QWidget* window) {
    QList<QKeySequence> keys;
    const auto take = [&keys](const QKeySequence& k) {
        if (kAddKeys.contains(k) && !keys.contains(k))
            keys << k;
    };
    for (const QAction* a : window->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            take(k);
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        take(s->key());
    return keys;
}

// "field key" for every field of `window` that takes one of `keys` for itself.
QStringList fieldsTakingKeys(QWidget* window, const QList<QKeySequence>& keys) {
    QStringList out;
    for (QWidget* field : window->findChildren<QWidget*>()) {
        if (field->focusPolicy() == Qt::NoFocus)
            continue;
        bool inGrid = false;  // an editor of a grid's cell keeps its keys
        for (QWidget* w = field->parentWidget(); w && w != window; w = w->parentWidget())
            inGrid = inGrid || qobject_cast<QAbstractItemView*>(w);
        if (inGrid)
            continue;
        for (const QKeySequence& k : keys) {
            QKeyEvent e(QEvent::ShortcutOverride, k[0].key(), k[0].keyboardModifiers());
            e.ignore();
            QApplication::sendEvent(field, &e);
            if (e.isAccepted())
                out << QStringLiteral("%1 %2").arg(field->objectName().isEmpty()
                                                        ? QString::fromLatin1(field->metaObject()->className())
                                                        : field->objectName(),
                                                    k.toString());
        }
    }
    return out;
}

TEST_F(RegisterKeysTest, NoFieldOfARegisterTakesItsAddAndChangeKeys) {
    startProgram();
    TfrmMainForm& f = *form;
    // The registers as the main window opens them; the distributions and the orders want the
    // treasury body's code and a local budget.
    settings().cxObl = QStringLiteral("0901");
    const struct {
        const char* window;
        std::function<void()> open;
    } registers[] = {
        {"frmR_Docum", [&] { ui.answer(true); f.btDocum->click(); }},
        {"frmR_Kosht", [&] { f.kosht[0]->trigger(); }},
        {"frmR_KoshtZm", [&] { f.kosht[1]->trigger(); }},
        {"frmR_KoshtZmGl", [&] { f.kosht[2]->trigger(); }},
        {"frmR_PlanV", [&] { f.kosht[4]->trigger(); }},
        {"frmR_Distrib", [&] { f.btDistrib->click(); }},
        {"frmR_Order", [&] { settings().VidB = QStringLiteral("ПКВМБ"); f.btOrder->click(); }},
    };
    for (const auto& r : registers) {
        SCOPED_TRACE(r.window);
        QString opened;
        QStringList taken;
        ui.onModal([&](QDialog* d) {
            opened = d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName();
            const QList<QKeySequence> keys = addKeysOf(d);
            EXPECT_FALSE(keys.isEmpty());
            taken = fieldsTakingKeys(d, keys);
            return int(QDialog::Rejected);
        });
        r.open();
        EXPECT_EQ(opened.toStdString(), r.window) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(taken.join(u'|').toStdString(), "");
        ui.clearShown();
    }
    EXPECT_TRUE(ui.scriptDone());
}

}  // namespace
