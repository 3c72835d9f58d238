#pragma once
// What the annual and the monthly entry windows of the plan of use share: the head (KVK, budget,
// the appropriation-level code KEKVB the register hands over), the programme, department,
// recipient and indicator code fields with their pickers and the checks made on leaving them, the
// running sums over the year table, the check of the whole row before a save, and the save itself
// through the register's writer.
//
// Both windows write one row of the working set the register passes (dm->dxMemPvdb_gg). A window
// that adds stays open for the next row; one that edits closes once the row is stored. The save
// works the derived sums out again from their parts, whatever the screen showed last: F4 moves no
// focus, so a sum recomputed on leaving a field may still be stale then.
//
// A running sum shows 0 until its query has run: a sum that never read the table would otherwise
// show a typed amount as if it were the whole. The monthly window reads a programme or recipient
// sum on the first change of the year's sum when its code is there.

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
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace plans {

// A fill of an edited row that cannot be completed: its text is the user's.
class VPlanFillError : public std::runtime_error {
public:
    explicit VPlanFillError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace plans

class TfrmVPlanBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmVPlanBase() override;

    // The year table of the plan of use for today's year: "Pvdb_26.dbf".
    static QString yearTable();

    // Fills the window for its mode: a new row (1) or the current row of the working set (0). The
    // fill of a new row goes on past a failing sum (the error is shown); the fill of an existing
    // row throws at the first step that fails, so that a window which could not show the stored
    // row is never opened over it.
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
    // stored. A failed store is shown in the standard error box and the window stays open.
    bool acSaveExecute();
    // Empties the indicator code and the amounts and reads the running sums again.
    void acClearExecute();

    int mode() const { return m_mode; }
    // The row kind of the window: 10 annual, 11 or 12 monthly.
    virtual int sk() const = 0;

    // The controls.
    QLabel *cxkvk, *Panel8, *cxBudget, *Panel2, *Panel3, *cxNob, *Panel4;
    QLabel *laKpk, *laKfk;
    QLineEdit* cxKekvb;
    ButtonEdit *cxKpk, *cxKfk, *cxUzl, *cxKpol, *cxKekv;
    QLineEdit* cxSrk;
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QStatusBar* StatusBar1;

    // The message of a network that cannot be loaded.
    static const QString kBadFile;

protected:
    TfrmVPlanBase(MemTable& data, int mode, QWidget* parent);

    // One running sum: the stored sum of an amount column over the rows of one KVK, programme
    // code or recipient and one row kind.
    struct Total {
        enum By { Kvk, Programme, Unit };
        QString column;  // SUTVG, SUTVSG or SUTVR
        By by = Kvk;
        MoneyEdit* field = nullptr;
        bool ran = false;   // its query ran for what the window shows now
        bool held = false;  // shows 0 until its code field is left, even where it could be read
        Currency sum;      // the sum it last gave
    };
    static Total makeTotal(const QString& column, Total::By by, MoneyEdit* field);

    // Lays the window out: the head, `body`, the sums' group, the buttons and the status bar.
    void layOut(QWidget* body, QWidget* totals);
    // Lays the rows of the programme, department, recipient and indicator codes into `g` from
    // `row`, the name panels spanning `nameSpan` columns; returns the row after them.
    int addCodeRows(QGridLayout* g, int row, int nameSpan);
    static QLabel* panel(const char* name, int minWidth = 60);
    // An amount edit, formatted by SumK; `editable` ones take kopecks under "коп.".
    static MoneyEdit* moneyEdit(const char* name, bool editable);
    // The field of the programme code of the budget kind (KPK under "ДБ", KFK under "МБ").
    ButtonEdit* programmeField() const;

    // Runs a sum for the KVK (the budget's when adding, the row's when editing) and the row kind
    // and shows what it read.
    void runTotal(Total& total, int sk);
    // Shows a sum that follows an amount: what was read plus `delta`, or 0 when nothing was read.
    static void showTotal(const Total& total, Currency delta);
    // Forgets what a sum read: it shows 0 until its code field is left again.
    static void dropTotal(Total& total);
    // Whether the code field a sum is read for holds a code.
    bool totalReady(const Total& total) const;
    // The KVK of the window.
    QVariant windowKvk() const;
    static QVariant number(const QString& text);
    static QString withoutBlanks(const QString& text);

    // Loads the network rows of a department into dm->dxMemR_FPO; on failure shows the message of
    // a bad file and returns false.
    bool loadNetwork(const QString& uzl);

    // --- what each window does its own way
    // The sums read when the programme or recipient field was left.
    virtual void programmeLeft() = 0;
    virtual void unitLeft() = 0;
    // After the prefill of a new row: the sums it reads.
    virtual void prefillTotals(bool singleUnit) = 0;
    // After the fill of an existing row: the row kind, the sums, the old amounts, the amounts.
    virtual void fillRest(const MemTable& row) = 0;
    // The end of the duplicate fault.
    virtual QString duplicateTail() const = 0;
    // Editing: whether the key in the fields differs from the edited row's.
    virtual bool keyChanged() const;
    // Works out the derived sums and writes the amount columns of the row.
    virtual void writeAmounts(MemTable& row) = 0;
    virtual void clearAmounts() = 0;
    virtual std::vector<Total*> totals() = 0;

    MemTable& m_data;
    int m_mode;
    bool m_mb;  // "МБ": the functional code stands for the programme
    // The edited row's key as it was loaded.
    QVariant m_oldKpol, m_oldKpk, m_oldKfk, m_oldKekvb, m_oldKekv, m_oldSk;

private:
    void buildCommon();
    void prefill();
    void fillFromRow();
    void store();
    QString checkProgramme(ButtonEdit* field);
    void takeSingleUnit(bool emptyWhenSeveral);
    QHBoxLayout* m_buttonRow = nullptr;
};
