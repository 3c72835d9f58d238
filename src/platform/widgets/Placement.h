#pragma once
// Where each window stood when it was last closed, kept for the next run in a settings file of the
// user's own (in the user's configuration folder), keyed by the window's objectName. The program's
// INI file is shared by every user of a data folder and is never written for this.

#include <QObject>
#include <QString>

class QWidget;

class Placement : public QObject {
    Q_OBJECT
public:
    // Puts `window` where it stood last time (if it has a name and a stored placement) and stores
    // its placement whenever it is hidden. False when nothing was stored, so the caller places the
    // window itself (centred, say).
    static bool keep(QWidget* window);

    // True when a stored placement was applied.
    static bool restore(QWidget* window);
    static void save(const QWidget* window);

    // The settings file (INI format, user scope).
    static QString fileName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Placement(QWidget* window);
};
