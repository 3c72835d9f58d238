#pragma once

#include <functional>
// The frame every book window shares, and the picker protocol.
//
// A book window shows one cache of the data module and never loads it. It opens in one of two
// modes: edit mode (the main window's menu of books shows the tool bar) or pick mode (a picker
// leaves the tool bar hidden and reads the cache's current row when the window was confirmed).
// The grid follows the cache's cursor and drives it, so a window opens on the cache's current row
// and leaves the cache on the row the user was on, after a confirmed pick and a cancel alike.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QVector>

#include "platform/widgets/DataGridColumn.h"

class DataGrid;
class MemTable;
class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

// What a picker gives back: whether the user confirmed a row, and the code to put in the field
// (the key of the cache's current row as text when confirmed, else the text the field had).
struct PickResult {
    bool Confirmed = false;
    QString Code;
};

class TBookFrame : public QDialog {
    Q_OBJECT
public:
    TBookFrame(MemTable& cache, const QString& caption, QWidget* parent = nullptr);
    ~TBookFrame() override;

    MemTable& cache() const { return m_cache; }

    // Edit mode: the main window's book command shows the tool bar.
    void showToolBar(bool shown);

    // Adds a tool button with an image of the shared set and a hint.
    QToolButton* addToolButton(const QString& name, int image, const QString& hint);
    // Adds a tool button that the tool bar never shows (a tool bar shows its buttons by their
    // actions, whatever the button itself was told).
    QToolButton* addHiddenToolButton(const QString& name, int image, const QString& hint);
    // Whether the tool bar shows the button when it is shown itself.
    bool isToolButtonShown(const QToolButton* button) const;

    // Widens the window (up to the screen's width) so that every column of the grid shows whole;
    // the book runners call it before the window opens.
    void fitToColumns();
    // The width the grid needs to show every column whole.
    int columnsWidth() const;
    // Makes every shown column at least as wide as its caption (and its "…" button).
    void widenColumnsToCaptions();
    // Adds an entry of the grid's popup menu; its shortcut works in the whole window.
    QAction* addMenuEntry(const QString& name, const QString& text, const QKeySequence& shortcut);
    // The two entries every editable book has: "Додати запис" (Ins) and "Вилучити запис" (Ctrl+Del).
    QAction* addInsertEntry(const QString& name);
    QAction* addDeleteEntry(const QString& name);
    // Runs the add and delete commands from their tool button and menu entry, and the help from
    // its button, each through the application's standard error box. A row the add command
    // appended starts on its first editable cell, with the keys in the grid.
    void wireEditCommands(QToolButton* addButton, QAction* addEntry, const std::function<void()>& add,
                          QToolButton* deleteButton, QAction* deleteEntry, const std::function<void()>& del,
                          QToolButton* helpButton, const std::function<void()>& help);

    // The book's code column as text on the cache's current row ("" without a row or value), at the
    // width the book's grid shows it.
    QString currentCode(const QString& field) const;

    // The controls.
    QToolBar* ToolBar1;
    DataGrid* cxGrid1;
    QMenu* PopupMenu1;
    QPushButton* BitBtn2;  // "OK"
    QPushButton* bCancel;  // "Закрити"
    QStatusBar* StatusBar1;

protected:
    // The grid confirms a row (Enter, or a double click where it confirms): Enter moves the focus
    // on and is swallowed, then the window closes with OK.
    void confirmRow();

private:
    MemTable& m_cache;
    QHash<const QToolButton*, QAction*> m_toolActions;
};

// Runs a command of a book window through the application's standard error box; a fault of the
// data layer shows the text a user reads (which file, what is wrong), never the statement.
bool bookGuarded(const std::function<void()>& handler);

// What a window shows of a grid: the width that shows every column whole; every shown column at
// least as wide as its caption (and its "…" button); the window widened (up to the screen's
// width) to show them all.
int gridColumnsWidth(const DataGrid* grid);
void widenColumnsToCaptions(DataGrid* grid);
void fitWindowToGrid(QWidget* window, DataGrid* grid);

// A grid column of a book window.
GridColumn bookColumn(const QString& field, const QString& caption, int width,
                      GridColumn::Kind kind = GridColumn::Text);

// The shared button images of the book windows: 0 add, 1 edit, 2 delete, 3 mark, 19 help, 21 pick.
QIcon formButtonImage(int index);

// Runs `window` as a picker over `cache`: shown modally; when closed with OK the key column
// `codeField` of the cache's current row as text, otherwise `current` unchanged. `current` is not
// looked for: the window opens on the row the cache stands on.
PickResult runPicker(TBookFrame& window, const QString& codeField, const QString& current);

// Runs a book window of the menu of books: its tool bar shown or hidden, modally.
void runBook(TBookFrame& window, bool toolBar);
