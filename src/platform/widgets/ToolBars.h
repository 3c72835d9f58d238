#pragma once
// The tool bar of every window. When the window is narrower than its commands, the overflow list
// "»" holds every command that did not fit. Qt's own list leaves out a button placed on the bar as
// a widget (the drop-downs of prints and checks, the buttons a book window adds), so the bar fills
// the list itself: a drop-down as a submenu, a plain button as an entry that clicks it. The window
// opens at least as wide as its commands (wantedWidth(), see screenfit::fit), as far as its screen
// allows, and Escape in it, with no editor, menu or list open, runs the bar's "Вихід" command, as a
// click on it would (the command may close the window with its own clean-up, which a plain reject
// would skip).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

class ToolBars : public QObject {
    Q_OBJECT
public:
    // A new tool bar with the rules above (named "ToolBar1" unless the window renames it).
    static QToolBar* make(QWidget* parent = nullptr);
    // The rules for a bar made elsewhere. Idempotent.
    static void adopt(QToolBar* bar);

    // Gives `button` the drop-down `menu`: a click anywhere on the button opens it, as on every
    // drop-down command of the program (a button that runs nothing by itself must not wait for a
    // click on its small arrow). A null `menu` makes it a plain button again.
    static void setDropDownMenu(QToolButton* button, QMenu* menu);

    // Escape in `window`, when nothing open takes it, triggers `exit`. A bar names its window's
    // exit command itself when it holds an action named "acExit" or captioned "Вихід".
    static void setExitCommand(QWidget* window, QAction* exit);

    // The overflow list of `bar` as it would open now (captions; a drop-down by its caption).
    static QStringList overflowCaptions(QToolBar* bar);
    // The captions of the commands of `bar` that a user cannot reach at the bar's present width:
    // neither shown on it nor listed under "»". Empty when every command can be reached.
    static QStringList unreachable(QToolBar* bar);
    // The width that shows every command of `bar` on it at once: those its window hides for now (a
    // tab's own commands, shown when the tab is) count as well.
    static int wantedWidth(QToolBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToolBars(QToolBar* bar);
    void watchOverflow();
    void fillOverflow(QMenu* menu) const;

    QToolBar* m_bar;
    QPointer<QMenu> m_watched;
};
