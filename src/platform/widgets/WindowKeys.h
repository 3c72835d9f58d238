#pragma once
// The key of a window's command reaches the command from every field of the window. A line edit
// claims some keys for itself before any shortcut sees them: Ctrl+Ins is its "Copy" (and a date or
// spin box hands the key to its edit), so a register's Ctrl+Ins would do nothing while the focus
// stands in its account field. For the keys a window names here the field gives way; when no
// enabled command of the window has the key, the field still gets it and does its own part.
// An editor open in a grid's cell keeps its keys.

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

class WindowKeys : public QObject {
    Q_OBJECT
public:
    // The keys go to the commands of `window` from every one of its fields (the object that
    // watches belongs to the window). Calling it again adds keys.
    static void claim(QWidget* window, const QList<QKeySequence>& keys);
    // The keys `window` has claimed.
    static QList<QKeySequence> claimed(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowKeys(QWidget* window);
    QList<QKeySequence> m_keys;
};
