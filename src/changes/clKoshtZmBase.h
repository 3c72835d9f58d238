#pragma once
// What the change window of the annual estimate and the change window of the monthly plan share:
// the head (register number, certificate number and date, KVK and budget), the programme,
// department, spending-unit and economic-code fields with their pickers and the checks made on
// leaving them, the running totals of the certificate, the check of the whole row and the save
// through the open register's writer.
//
// Both windows write one row of the register's working set of changes. A window that adds stays
// open for the next row of the certificate; one that edits closes once the row is stored. The
// mode alone says which register the window serves: 1 / 0 the Ministry's, 11 / 12 the main
// spending unit's (its writer is found by chg::changesWriter).
//
// A save first runs the checks of the certificate number and the date as leaving them would: F4
// moves no focus, so without them a number too long for its column or an empty date could reach
// the table. The derived sums are worked out again by the save from their parts for the same
// reason.

#include "changes/ChangesContext.h"
#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class ButtonEdit;
class DateEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;

class TfrmKoshtZmBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmKoshtZmBase() override;

    // Fills the window for its mode: a new row (add modes) or the set's current row (edit modes).
    // Throws at the first step that fails: a window that could not read its defaults or show the
    // stored row is never opened (a save would overwrite the row with blanks).
    void prepare();

    // The checks made on leaving the fields: the text of the refusal, or empty when the field may
    // be left. The certificate number's check also reads the totals again.
    QString cxNdovExit();
    QString DatExit();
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

    // The faults of the row in the order they are reported, and the check showing them in one box.
    QStringList rowFaults();
    bool validateRow();

    // The save (button or F4): the checks of the number and the date, the check of the row, the
    // row posted into the working set and stored by the register's writer. True when stored. A
    // failed store is shown in the standard error box and the window stays open with its fields.
    bool acSaveExecute();
    // Empties the economic code and the amounts and reads the totals again.
    void acClearExecute();

    int mode() const { return m_mode; }
    bool adding() const { return m_add; }
    // The kind of schedule of the register (1, 2 or 3) and the row kind shown.
    int kind() const { return m_kind; }
    int sk() const;

    QLabel *cxkvk, *Panel8, *cxSk, *cxBudget, *Panel2, *Panel3, *cxNob, *Panel4;
    QLabel *laKpk, *laKfk;
    QSpinBox* BaseNum;
    QLineEdit* cxNdov;
    DateEdit* Dat;
    ButtonEdit *cxKpk, *cxKfk, *cxUzl, *cxKpol, *cxKekv;
    QLineEdit* cxSrk;
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QStatusBar* StatusBar1;

    static const QString kNoNumber;
    static const QString kBadFile;

protected:
    TfrmKoshtZmBase(MemTable& set, int mode, QWidget* parent);

    // One running total of the certificate: the stored sum of a column over the rows of one KVK,
    // certificate number and row kind, shown with the amount being typed.
    struct Total {
        QString column;
        MoneyEdit* field = nullptr;
        bool ran = false;  // read since the window opened
        Currency sum;      // the stored sum last read
        Currency old;      // the edited row's amount as it was loaded
    };
    static Total makeTotal(const QString& column, MoneyEdit* field);
    // Reads every total for a KVK, number and row kind and shows them with the typed amounts.
    void readTotals(const QVariant& kvk, const QString& nom, int sk);
    // Shows a total that was read: the stored sum with the amount typed (less the loaded one).
    void showTotal(Total& total, Currency typed);

    // The change table of the register's kind for today's year.
    QString changeTableName() const;
    // The captions end by the register.
    bool mainUnit() const { return m_mode == 11 || m_mode == 12; }

    // Layout helpers for the windows.
    void buildCommon();
    // The head rows (budget, row kind, numbers and date) into `g` from `row`; returns the next row.
    int addHeadRows(QGridLayout* g, int row, QWidget* besideDate);
    int addCodeRows(QGridLayout* g, int row, int nameSpan);
    void layOut(QWidget* body, QWidget* totals);
    static QLabel* panel(const char* name, int minWidth = 60);
    MoneyEdit* moneyEdit(const char* name, bool editable);
    ButtonEdit* programmeField() const;
    static QVariant budgetKvk();
    static QVariant number(const QString& text);

    // --- what each window does its own way
    virtual QString captionOfSk(int sk) const = 0;
    virtual int newRowSk() const = 0;
    virtual QString newCaption() const = 0;
    // After the fill of a stored row's head and codes: the totals and the amount fields.
    virtual void fillRest(const MemTable& row) = 0;
    virtual QString duplicateTail() const = 0;
    // Works out the derived sums and writes every amount column of the row.
    virtual void writeAmounts(MemTable& row) = 0;
    virtual void clearAmounts() = 0;
    virtual std::vector<Total*> totals() = 0;
    // The amount a total adds to its stored sum.
    virtual Currency typedAmount(const Total& total) const = 0;

    MemTable& m_set;
    chg::ChangesWriter* m_writer;
    int m_mode;
    bool m_add;
    int m_kind;
    bool m_tkvmb;
    QHBoxLayout* m_buttonRow = nullptr;
    // The edited row's key as it was loaded.
    QVariant m_oldKpol, m_oldKpk, m_oldKfk, m_oldKekv, m_oldNom;

private:
    void prefill();
    void fillFromRow();
    void store();
    bool keyChanged() const;
    QString checkProgramme(ButtonEdit* field);
    bool loadNetwork(const QString& uzl);
    void takeSingleUnit(bool emptyWhenSeveral);
};
