#pragma once
// What the annual estimate dialog and the monthly plan dialog share: the head (KVK and budget), the
// department, spending-unit, programme and economic code fields with their pickers and the checks
// made on leaving them, the running totals over the year table of the register's kind, the check
// of the whole row before a save, and the save itself through the register's writer.
//
// Both dialogs write one row of dm->dxMemZvdb_gg. A dialog that adds stays open for the next row;
// one that edits closes once the row is stored. The derived sums are worked out again by the save
// from their parts, whatever the screen showed last: a save by F4 moves no focus, so the sums
// recomputed on leaving a field may still be stale then.

#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>
#include <vector>

class ButtonEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace est {

// A fill of an edited row that cannot be completed: its text is the user's.
class KoshtFillError : public std::runtime_error {
public:
    explicit KoshtFillError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The year table of a kind of schedule for today's year: "Zvdb_26.dbf", "Zkdb_26.dbf", "Zpdb_26.dbf".
QString koshtYearTable(int kind);

// The name shown beside a KVK: under "ДБ" that of the state programme whose code is the KVK
// followed by four zeros (empty when there is none); under the other kinds of budget the current
// budget's NaVk, or when that is empty the name of the KVK in the local KVK book.
QString koshtKvkName(const QVariant& kvk);

}  // namespace est

class TfrmKoshtBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmKoshtBase() override;

    // Fills the dialog for its mode: a new row (1) or the current row of the working set (0); any
    // other mode leaves it empty. The fill of a new row goes on past a failing total (the error is
    // shown); the fill of an existing row throws at the first step that fails, so that a dialog
    // which could not show the stored row is never opened over it.
    void prepare();

    // The checks of the code fields, as leaving them runs them: the text of the refusal, or empty
    // when the field may be left.
    QString cxKpkExit();
    QString cxKfkExit();
    QString cxUzlExit();
    QString cxKpolExit();
    QString cxKekvExit();
    // The picker buttons.
    void cxKpkButtonClick();
    void cxKfkButtonClick();
    void cxUzlButtonClick();
    void cxKpolButtonClick();
    void cxKekvButtonClick();

    // Checks the whole row; the faults in one error box. True when there is none.
    bool validateRow();
    // The faults of the row, in the order they are reported.
    QStringList rowFaults();

    // The save: check, post into the working set, store through the register's writer. True when
    // stored. A failed store is shown in the standard error box and the dialog stays open with its
    // fields.
    bool acSaveExecute();
    // Empties the economic code and the amounts and brings the totals up to date.
    void acClearExecute();

    int mode() const { return m_mode; }
    // The kind of schedule of the register (1, 2 or 3).
    int kind() const { return m_kind; }
    // The row kind shown.
    int sk() const;

    // The controls.
    QLabel *cxkvk, *Panel8, *cxSk, *cxBudget, *Panel2, *Panel3, *cxNob, *Panel4;
    QLabel *laKpk, *laKfk;
    ButtonEdit *cxKpk, *cxKfk, *cxUzl, *cxKpol, *cxKekv;
    QLineEdit* cxSrk;
    QPushButton *bSave, *bCut, *bCancel;
    QHBoxLayout* buttonRow = nullptr;  // the three buttons, placed by layOut
    QAction *acSave, *acClear;
    QStatusBar* StatusBar1;

    // The message of a network that cannot be loaded.
    static const QString kBadFile;

protected:
    TfrmKoshtBase(int mode, QWidget* parent);

    // One running total: the stored sum of an amount column over the rows of one KVK, programme
    // code or spending unit and one row kind.
    struct Total {
        enum By { Kvk, Programme, Unit };
        QString column;  // SUTVG, SUTVSG or SUTVR
        By by = Kvk;
        MoneyEdit* field = nullptr;
        bool ran = false;     // its query ran since the dialog opened
        QVariantMap params;   // the parameters it last ran with
        Currency sum;         // the sum it last gave
    };
    static Total makeTotal(const QString& column, Total::By by, MoneyEdit* field);

    // Builds the common controls; each dialog lays them out with its own.
    void buildCommon();
    // Lays the window out: the head, `body`, the totals group, the buttons and the status bar.
    void layOut(QWidget* body, QWidget* totals);
    // Lays the rows of the programme, department, spending unit and economic codes into `g` from
    // `row`, the name panels spanning `nameSpan` columns; returns the row after them.
    int addCodeRows(QGridLayout* g, int row, int nameSpan);
    // A labelled name panel.
    static QLabel* panel(const char* name, int minWidth = 60);
    // The amount edit of the dialog, formatted by SumK; `editable` ones take kopecks under "коп.".
    MoneyEdit* moneyEdit(const char* name, bool editable);
    // The field of the programme code of the budget kind.
    ButtonEdit* programmeField() const;

    // Runs a total with these parameters and shows its stored sum.
    void runTotal(Total& total, const QVariantMap& params);
    // Runs it when it has not run and its code field holds a code; false when it did not run.
    bool runIfNotRun(Total& total);
    // The parameters of a total for the current fields.
    QVariantMap kvkParams(const QVariant& kvk, int sk) const;
    QVariantMap programmeParams(int sk) const;
    QVariantMap unitParams(const QVariant& kvk, int sk) const;
    // The current budget's KVK.
    static QVariant budgetKvk();
    // The code fields' texts as numbers (NULL when not a number).
    static QVariant number(const QString& text);

    // Loads the network rows of a department into dm->dxMemR_FPO; on failure shows the message of
    // a bad file and returns false.
    bool loadNetwork(const QString& uzl);
    // One spending unit in the department: level and code from it, else both emptied.
    void takeSingleUnit(bool emptyWhenSeveral);

    // --- what each dialog does its own way
    virtual QString captionOfSk(int sk) const = 0;
    // The row kind of a new row for the register's kind.
    virtual int newRowSk() const = 0;
    virtual QString newCaption() const = 0;
    // The totals run when a code field was left.
    virtual void programmeLeft() = 0;
    virtual void unitLeft() = 0;
    // After the prefill of a new row: the totals it runs.
    virtual void prefillTotals(bool singleUnit) = 0;
    // After the fill of an existing row: the totals with the row's kind, the old amounts, the
    // amount fields.
    virtual void fillRest(const MemTable& row) = 0;
    // The end of the duplicate fault.
    virtual QString duplicateTail() const = 0;
    // Editing: whether the key in the fields differs from the edited row's.
    virtual bool keyChanged() const;
    // Works out the derived sums and writes the amount columns of the row.
    virtual void writeAmounts(MemTable& row) = 0;
    // Empties the amounts.
    virtual void clearAmounts() = 0;
    // Every total of the dialog.
    virtual std::vector<Total*> totals() = 0;

    int m_mode;
    int m_kind;
    bool m_tkvmb;
    // The edited row's key as it was loaded.
    QVariant m_oldKpol, m_oldKpk, m_oldKfk, m_oldKekv, m_oldSk;

private:
    void prefill();
    void fillFromRow();
    void store();
    // The code field's check: the cleaned text written back, the book looked up.
    QString checkProgramme(ButtonEdit* field);
};
