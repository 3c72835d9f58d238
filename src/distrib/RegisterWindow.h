#pragma once
// What the distribution and the orders registers share as windows: the commands with their keys
// and the grid's menu, the header's account, date and budget fields, the grid whose cells are
// checked against the books and written one at a time, and the rules of the cells both registers
// carry (the recipient, its bank and account, the codes and the note). Each register keeps its rows
// in its own working set of dm and its records in its own table.

#include "distrib/RegisterRows.h"
#include "platform/widgets/DataGridColumn.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class ButtonEdit;
class DataGrid;
class DateEdit;
class MemTable;
class QAction;
class QLayout;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
struct PickResult;
namespace sql {
class Query;
}

namespace distr {

class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    ~RegisterWindow() override;

    // Refuses (throws `refusal`) while the settings name no treasury department.
    static void requireObl(const QString& refusal);

    // --- the commands
    virtual void acNewExecute() = 0;
    virtual void acInsertExecute() = 0;
    virtual void acDeleteExecute() = 0;
    virtual void acPrintDistrExecute() = 0;
    virtual void acExitExecute() = 0;
    virtual void cxDaglExit() = 0;
    // The marks of the rows bound for the exchange file: the current row, all rows, none.
    void acEnabledExecute();
    void acEnableAllExecute();
    void acRecallAllExecute();

    // --- grid editing: one cell at a time, checked against the books and written at once
    // Checks `value` as the new content of `field` of the current row; throws "Запис №…" with
    // the faults found.
    virtual void CheckField(const QString& field, const QVariant& value) = 0;
    // Sets one column of the current row's record, as part of the write writeCurrentRecord runs.
    // Throws when the statement failed.
    virtual void UpdateField(const QString& field, const QVariant& value) = 0;
    // The rule of an edited cell of the grid: replaces an empty entry, checks, writes, updates the
    // working set's row. Throws on a refusal; after a failed write the row shows its stored values.
    virtual void cellEdited(const QString& field, QVariant& value) = 0;
    // The "…" button of a cell: the picker's choice goes into the current row, is checked and written.
    virtual void cellPicker(const QString& field) = 0;

    ButtonEdit* cxAccountEdit;
    DateEdit* cxDaglEdit;
    QLineEdit* cxBudgetEdit;
    QToolBar* ToolBar1;
    QAction *acNew, *acLoad, *acInsert, *acDelete, *acEnabled, *acEnableAll, *acRecallAll, *acSaveVdd, *acPrintDistr,
        *acHelp, *acExit;
    QMenu* pmGrid;
    DataGrid* cxGrid1;
    QStatusBar* sb;

protected:
    // `recNoColumn`, `recIdColumn`: the working set's columns of each row's record number and of
    // the running number "№ з/п".
    RegisterWindow(QWidget* parent, const QString& recNoColumn, const QString& recIdColumn);

    // The register's working set in dm.
    virtual MemTable& rows() const = 0;

    // --- building
    // A command of the window; its hint (the text when none) is the tool tip and the status tip.
    QAction* makeAction(const char* name, const QString& text, const QString& hint = QString());
    // The keys of the shared commands.
    void setShortcuts();
    // Runs `run` when `a` is triggered, a failure shown in the application's error box.
    void route(QAction* a, std::function<void()> run);
    // Routes the shared commands but "Завантажити", "Записати" and "Допомога".
    void routeShared();
    // The grid's context menu with the shared commands.
    void buildGridMenu();
    // The tool bar, empty, its buttons showing their texts.
    void makeToolBar();
    // The header's button of "Новий", the account (its signals left to the register), the date
    // (leaving it runs cxDaglExit) and the budget code.
    QToolButton* makeNewButton();
    void makeAccountEdit();
    void makeDateEdit();
    void makeBudgetEdit();
    // Gives every editable column of `cols` the rule of an edited cell and, for the fields in
    // `pickers`, the "…" button; sets the columns into the grid; rows deleted (3) or marked (4)
    // are not edited, a double click marks a row, the right button opens the grid's menu.
    void setCellRules(QVector<GridColumn>& cols, const QStringList& pickers);
    // Places the tool bar, `header`, the grid and the status bar; Enter moves on.
    void placeAll(QLayout* header);

    // --- the rows' records
    // What a store must know of the other copies of the program that work on the same folder.
    struct StoreGuard {
        // Run under the save lock of the register's tables (saveTables) before the write, from the tables as they are now: a text when the
        // row may not be stored (it was meant for a state another copy has changed meanwhile).
        std::function<QString()> refusal;
        // After a refusal, the row gone from the working set, still under the lock: the window
        // shows what the tables hold now.
        std::function<void()> refused;
        // After the write, still under the lock.
        std::function<void()> stored;
    };
    // Stores the current row (posted first) as a new record of the register's table: each of
    // `columns` bound from the row, then `bindMore` binds what the register stores otherwise. The
    // check of `guard` and the write run under the save lock of the register's tables. The row takes
    // the record number, the state 0 and its running number, and the register keeps what the record
    // holds as what it read; `inserted` is shown once the lock is let go. A row never stored leaves
    // the working set (a refusal is thrown as its text); `noRow` is the failure when there is no
    // current row.
    void storeCurrentRow(const QStringList& columns,
                         const std::function<void(sql::Query&)>& bindMore, const char* noRow, const QString& inserted,
                         const StoreGuard& guard);
    // Deletes the current row's record after a yes to `question`, as writeCurrentRecord writes: first
    // the state 3, then the delete. A row deleted or marked is left alone. The row shows the state 3
    // (`markByEdit`: through an edit of the current row that is posted, else straight into the row)
    // once its record has it; a failure is shown.
    void deleteCurrentRow(const QString& question, bool markByEdit);

    // --- what the register read, and the writes that depend on it
    // The table of the rows' records, as statements name it.
    virtual QString recordTable() const = 0;
    // The tables whose save lock every write of the register holds.
    virtual QStringList saveTables() const = 0;
    // Run under that lock before every write: false when the tables no longer hold what the
    // register shows, since another copy of the program has changed them meanwhile; the register
    // then shows what they hold now, with what happened, and nothing is written.
    virtual bool stillShown() { return true; }
    // Shows what the tables hold now (a load again), after a record was found no longer to hold
    // what the register read; run under the save lock.
    virtual void reload() = 0;
    // What the user is told then.
    virtual QString recordChangedText() const = 0;
    // What the register read of each row's record, taken at every load.
    ReadRecords& readRecords() { return m_read; }
    // Runs `write` (the writes of one record, through UpdateField) on the current row's record
    // under the save lock, when the register still shows what the tables hold and the record still
    // holds what the register read of it. Otherwise nothing is written, the register shows what the
    // tables hold now and the refusal is thrown (ia::SilentAbort when it was told already). After a
    // write that failed the row shows what its record holds.
    void writeCurrentRecord(const std::function<void()>& write);
    // The record count the register's table holds now of what the register shows (the rows a load
    // would read). Run under the save lock, once stillShown has passed.
    virtual qint64 storedRowCount() const = 0;
    // Whether the rows shown are what the tables hold now: every row read from a record (or written
    // by the register) finds its record still holding it, and the table holds no other record of
    // what is shown (one another copy added). Run under the save lock, once stillShown has passed.
    bool shownAsStored();
    // Where the register tells the user that the rows it showed were not what the tables held.
    enum class StaleAt {
        Written,     // a change of every row was written into the rows the tables hold
        File,        // the exchange file was not written
        Print,       // nothing was printed
    };
    virtual QString staleText(StaleAt at) const = 0;
    // A change of every row of what is shown (its number, its date, its signers), under the save
    // lock, when the register still shows what the tables hold (stillShown): `write` runs the
    // statement against the rows the tables hold and returns false when it wrote nothing. When the
    // rows shown were what the tables held, `inPlace` puts the change into them; otherwise the
    // register shows the tables as they now are (showTablesAgain) and says so. Returns whether
    // `write` wrote.
    bool writeEveryRow(const std::function<bool()>& write, const std::function<void()>& inPlace);
    // Before the exchange file and the print, which take the rows as shown: true when they are what
    // the tables hold; otherwise the register shows the tables again, says so (staleText(at)) and
    // returns false, and nothing is to be written or printed.
    bool requireShownAsStored(StaleAt at);
    // Shows what the tables hold now (reload) and stands on the row that holds what the current row
    // was read holding (a row a compaction moved), else where the cursor stood, in the column it
    // stood in, the grid scrolled sideways as it was. Run under the save lock.
    void showTablesAgain();

    // --- grid editing
    // Finds `value` in column `field` of `book` and makes that row current; false when the book has
    // no such column or row.
    static bool found(MemTable& book, const QString& field, const QVariant& value);
    // The unit works in a network (levels 2 and 3).
    static bool network();
    // The check of a code `n` looked up in `book`: "missing" for 0, "unknown" when not found.
    static void codeFault(QStringList& faults, qint64 n, MemTable& book, const QString& bookField, const char* missing,
                          const char* unknown);
    // The checks of the cells both registers carry; false when `field` is not one of them.
    bool checkCommonField(const QString& field, const QVariant& value, QStringList& faults);
    // Throws the faults of the current row under its running number; nothing when there are none.
    void throwFaults(const QStringList& faults) const;
    // Writes `value` into column `field` of the record writeCurrentRecord is writing.
    void writeCell(const QString& field, const QVariant& value);
    // An empty entry of a cell, as each column's rule says: the codes of `keep` keep the row's
    // value, the amounts of `amounts` become 0, the account a blank.
    void replaceEmptyEntry(const QString& field, QVariant& value, const QStringList& keep,
                           const QStringList& amounts) const;
    // Writes the cells both registers carry and the rest as they are. `latinName` (the orders): the
    // recipient's name taken with its code is stored as the windows read it, in Latin "i"; without
    // it (the distributions) in the letters of the book.
    void editCommonCell(const QString& field, const QVariant& value, bool latinName);
    // The picker's choice, or `current` when it was cancelled.
    static QString pick(PickResult (*select)(const QString&), const QString& current);
    // The bank picked for the current row: its code and name into the row, checked and written.
    void pickBank();

    // Gives the current row what its record holds (after a failure within writeCurrentRecord,
    // or a value put into the row and then refused).
    void restoreCurrentRow();

private:
    QString m_recNoColumn;
    QString m_recIdColumn;
    ReadRecords m_read;
    // The image of the record writeCurrentRecord is writing (null outside it).
    RowImage* m_writing = nullptr;
};

}  // namespace distr
