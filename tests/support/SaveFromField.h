#pragma once
// A save started from a field as the user starts it: the keys put into the field by a click on it
// or by Tab from the field before it, the checks that leaving a field runs given their turn, then
// F4 or a click on the window's save button (which leaves the keys where they are).

#include "support/KeyPress.h"
#include "support/MouseClick.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

namespace support {

enum class KeysBy { Click, Tab };
enum class SavedBy { F4, Button };

inline const char* describe(KeysBy keys) { return keys == KeysBy::Click ? "a click into it" : "Tab into it"; }
inline const char* describe(SavedBy saved) { return saved == SavedBy::F4 ? "F4" : "the save button"; }

// A save from one field of a window, the field named by its object name.
struct SaveFrom {
    QString field;
    KeysBy keys;
    SavedBy saved;
};

inline std::string describe(const SaveFrom& s) {
    return s.field.toStdString() + ", " + describe(s.keys) + ", " + describe(s.saved);
}

// Every way to save from these fields: those typed in reached by a click and by Tab, the read-only
// ones (which Tab passes by) by a click, each saved by F4 and by the button.
inline std::vector<SaveFrom> savesFrom(const QStringList& typedIn, const QStringList& readOnly) {
    std::vector<SaveFrom> out;
    for (SavedBy saved : {SavedBy::F4, SavedBy::Button}) {
        for (KeysBy keys : {KeysBy::Click, KeysBy::Tab})
            for (const QString& field : typedIn)
                out.push_back({field, keys, saved});
        for (const QString& field : readOnly)
            out.push_back({field, KeysBy::Click, saved});
    }
    return out;
}

// The field Tab comes to `field` from: the one before it in the window's tab order.
inline QWidget* tabbedFrom(QWidget* field) {
    for (QWidget* w = field->previousInFocusChain(); w && w != field; w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == field->window())
            return w;
    return nullptr;
}

// Puts the keys into `field` of the shown, active window; true when they got there.
inline bool keysInto(QWidget* field, KeysBy keys) {
    if (keys == KeysBy::Click) {
        clickAsUser(field);
    } else {
        QWidget* before = tabbedFrom(field);
        if (!before)
            return false;
        clickAsUser(before);
        QCoreApplication::processEvents();
        pressKey(Qt::Key_Tab);
    }
    // The check of the field the keys left has its turn, as it has before the user's next key.
    QCoreApplication::processEvents();
    return QApplication::focusWidget() == field;
}

// Saves the window the keys are in: F4, or a click on `button`.
inline void saveBy(SavedBy saved, QWidget* button) {
    if (saved == SavedBy::F4)
        pressKey(Qt::Key_F4);
    else
        clickAsUser(button);
    QCoreApplication::processEvents();
}

}  // namespace support
