#pragma once
// The buttons and commands every entry window has: "Зберегти" with F4, "Очистити" with the
// window's own key (if any) and "Закрити". They are made under the names
// the windows and their tests use (bSave, bCut, bCancel, acSave, acClear); the buttons join the
// window when it places `row` in its layout; the commands are added to the window, so their keys work from any field; no button takes Enter as the default; the close
// button rejects the window and is exempt from the fields' exit checks. The window connects its
// save and clear handlers itself, as each guards them in its own way.

#include <QKeySequence>
#include <QString>

class QAction;
class QDialog;
class QHBoxLayout;
class QPushButton;

struct EntryButtons {
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QHBoxLayout* row;  // a stretch, then the three buttons: for the window to place
};

EntryButtons makeEntryButtons(QDialog* window, const QString& saveText, const QKeySequence& clearKey = {});
