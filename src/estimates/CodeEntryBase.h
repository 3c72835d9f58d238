#pragma once
// What the entry dialogs of the estimates and of the plans of use share: the head (KVK and budget),
// the programme, department, spending-unit and economic code fields with the checks made on
// leaving them, the network of a department, the fill of a new or of an edited row, and the save
// of one row of the working set the dialog writes through the register's writer.
//
// A dialog that adds (mode 1) stays open for the next row; one that edits (mode 0) closes once the
// row is stored. The derived dialogs keep their running totals, their check of the whole row and
// their amounts; they fill in what differs through the hooks below.

#include "data/StoredRow.h"
#include "platform/widgets/EntryButtons.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <stdexcept>

class ButtonEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace est {

// A fill of an edited row that cannot be completed: its text is the user's.
class EntryFillError : public std::runtime_error {
public:
    explicit EntryFillError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The name shown beside a KVK: when `byProgramme`, that of the state programme whose code is the
// KVK followed by four zeros (empty when there is none); otherwise the current budget's NaVk, or
// when that is empty the name of the KVK in the local KVK book.
QString kvkNameOf(bool byProgramme, const QVariant& kvk);

// An amount edit of an entry dialog, formatted by SumK; `editable` ones take kopecks under "коп.".
MoneyEdit* amountEdit(const char* name, bool editable);

// What the entry dialogs of the estimates, the plans and the changes build and look up alike.
// A sunken panel that shows a name.
QLabel* namePanel(const char* name, int minWidth = 60);
// A code field with its picker button, taking `digits` digits.
ButtonEdit* codeField(const char* name, int digits);
// A code field's text as a number (NULL when not a number).
QVariant codeNumber(const QString& text);
// Stands `book` on the row whose `column` holds `code`; false when the code is NULL, the book has
// no such column or no row holds it.
bool locateCode(MemTable& book, const QString& column, const QVariant& code);
// The name (Namek) of a book's current row as the screens show it; empty without one.
QString bookName(const MemTable& book);

}  // namespace est

class TfrmCodeEntryBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmCodeEntryBase() override;

    // Fills the dialog for its mode: a new row (1) or the current row of the working set (0); any
    // other mode leaves it empty. The fill of a new row goes on past a failing total (the error is
    // shown); the fill of an existing row throws at the first step that fails, so that a dialog
    // which could not show the stored row is never opened over it.
    virtual void prepare();
    // Prepares the dialog and runs it modally; a dialog whose row cannot be shown whole is not
    // opened (the failure shown): a save would overwrite the row with blanks.
    void prepareAndRun();

    // The checks of the code fields, as leaving them runs them: the text of the refusal, or empty
    // when the field may be left.
    QString cxKpkExit();
    QString cxKfkExit();
    QString cxUzlExit();
    QString cxKpolExit();
    QString cxKekvExit();
    // The picker buttons.
    virtual void cxKpkButtonClick() = 0;
    virtual void cxKfkButtonClick() = 0;
    virtual void cxUzlButtonClick() = 0;
    virtual void cxKpolButtonClick() = 0;
    virtual void cxKekvButtonClick() = 0;

    // Checks the whole row; the faults in one error box. True when there is none.
    virtual bool validateRow() = 0;

    // The save: check, post into the working set, store through the register's writer. True when
    // stored. A failed store is shown in the standard error box and the dialog stays open with its
    // fields.
    bool acSaveExecute();
    // Empties the economic code and the amounts and brings the totals up to date.
    virtual void acClearExecute() = 0;

    int mode() const { return m_mode; }
    // Whether the dialog adds rows (and stays open for the next) or edits the current one.
    virtual bool adding() const { return m_mode == 1; }
    virtual bool editing() const { return m_mode == 0; }

    // The controls.
    QLabel *cxkvk, *Panel8, *cxBudget, *Panel2, *Panel3, *cxNob, *Panel4;
    QLabel *laKpk, *laKfk;
    ButtonEdit *cxKpk, *cxKfk, *cxUzl, *cxKpol, *cxKekv;
    QLineEdit* cxSrk;
    QPushButton *bSave, *bCut, *bCancel;
    QHBoxLayout* buttonRow = nullptr;  // the three buttons, placed by layOut
    QAction *acSave, *acClear;
    QStatusBar* StatusBar1;

    // The message of a network that cannot be loaded.
    static const QString kBadFile;

    // How a kind of dialog differs in what the base builds and stores.
    struct Options {
        bool byKfk = false;          // the functional code stands for the programme
        QString headTitle;           // the title of the head's group
        bool guardedPickers = false;  // a failing picker is shown, not passed on
        bool zeroForNoVzl = false;    // a network row without a department sub-code stores 0
        bool networkMustLoad = false;  // a new row's network that cannot be read keeps the dialog closed
    };

protected:
    TfrmCodeEntryBase(MemTable& data, int mode, const Options& options, QWidget* parent);

    // Lays the window out: the head, `body`, the totals group, the buttons and the status bar.
    void layOut(QWidget* body, QWidget* totals);
    // Lays the rows of the programme, department, spending unit and economic codes into `g` from
    // `row`, the name panels spanning `nameSpan` columns; returns the row after them.
    int addCodeRows(QGridLayout* g, int row, int nameSpan);
    // A labelled name panel.
    static QLabel* panel(const char* name, int minWidth = 60);
    // An amount edit, formatted by SumK; `editable` ones take kopecks under "коп.".
    static MoneyEdit* moneyEdit(const char* name, bool editable);
    // The field of the programme code of the budget kind.
    ButtonEdit* programmeField() const;
    // The group of the six totals of the two funds, the general fund's on the first line: by KVK,
    // by programme code (its labels made into `laKpkG` and `laKpkS`) and by spending unit.
    QGroupBox* fundTotalsBox(MoneyEdit* kvkG, MoneyEdit* kvkS, MoneyEdit* kpkG, MoneyEdit* kpkS, MoneyEdit* kpolG,
                             MoneyEdit* kpolS, QLabel*& laKpkG, QLabel*& laKpkS) const;
    // The book of the programme codes of the budget kind.
    MemTable& programmeBook() const;

    // The current budget's KVK.
    static QVariant budgetKvk();
    // The code fields' texts as numbers (NULL when not a number).
    static QVariant number(const QString& text);
    static QString withoutBlanks(const QString& text);
    // Whether a code field's number differs from the one loaded.
    static bool keyDiffers(const QVariant& field, const QVariant& old);

    // Loads the network rows of a department into dm->dxMemR_FPO; on failure shows the message of
    // a bad file and returns false.
    bool loadNetwork(const QString& uzl);
    // One spending unit in the department: level and code from it, else both emptied.
    void takeSingleUnit(bool emptyWhenSeveral);

    // The fill of a new row: the head, the KVK and budget, the department of a region or district,
    // then the totals.
    void prefill();
    // The fill of the edited row: every code of the row looked up in its book.
    virtual void fillFromRow();

    // The codes a save looks up again in their books (the shared first steps of every entry
    // window's save): the programme, the department, the spending unit (its SRK and the network
    // row the stored VZL comes from) and the economic code, each with its field's own message.
    virtual std::vector<CodeRecheck> codeRechecks();

    // --- what each dialog does its own way
    // The year table the dialog's rows are stored in, and the columns a closed working set takes.
    virtual QString entryTable() const = 0;
    virtual QString entryColumns() const { return QStringLiteral("*"); }
    // The checks a save runs before anything else; false stops it.
    virtual bool checkBeforeSave() { return true; }
    // The book of the programme codes (KPK) when the programme code is not the functional one.
    virtual MemTable& kpkBook() const;
    // The name beside a KVK.
    virtual QString kvkName(const QVariant& kvk) const = 0;
    // The head fields of the dialog's own, before the KVK: of a new row and of an edited one.
    virtual void prefillHead() = 0;
    virtual void fillHead(const MemTable& row) = 0;
    // The totals run when a code field was left.
    virtual void programmeLeft() = 0;
    virtual void unitLeft() = 0;
    // After the prefill of a new row: the totals it runs.
    virtual void prefillTotals(bool singleUnit) = 0;
    // After the fill of an existing row: the totals, the old amounts, the amount fields.
    virtual void fillRest(const MemTable& row) = 0;
    // Editing: whether the key in the fields differs from the edited row's.
    virtual bool keyChanged() const;
    // Works out the derived sums and writes the amount columns of the row.
    virtual void writeAmounts(MemTable& row) = 0;

    // The key of the row an edit replaces, as the writer is told it, and the row as the dialog
    // read it: the writer stores the edit only into a record that still holds it.
    struct StoredKey {
        int kpol = 0, kpk = 0, kfk = 0, kekvb = 0, kekv = 0, sk = 0;
        int nr = 0;
        QString nom;
        RowImage read;
    };
    // Throws when the register the writer belongs to is not open.
    virtual void checkWriter() const = 0;
    // The key columns the dialog stores besides the common ones (before KEKV), and those it reads.
    virtual QVariant rowSk() const = 0;
    virtual void writeOwnKey(MemTable& row);
    virtual void readOwnKey(const MemTable& row, StoredKey& key) const;
    // Hands the posted row to the register's writer, which takes it back and throws when it could
    // not store it.
    virtual void passToWriter(const StoredKey& old) = 0;

    MemTable& m_data;
    int m_mode;
    const bool m_byKfk;
    // The edited row's key as it was loaded.
    QVariant m_oldKpol, m_oldKpk, m_oldKfk, m_oldKekv, m_oldSk;
    // The edited row as the dialog read it when it was filled: another copy may change, remove or
    // renumber its record while the dialog is open, and a failed save may load the working set
    // again under it, so this, not the row the set stands on at the save, is what the save names.
    RowImage m_read;

private:
    void buildCommon();
    void store();
    // The code field's check: the cleaned text written back, the book looked up.
    QString checkProgramme(ButtonEdit* field);

    Options m_options;
};
