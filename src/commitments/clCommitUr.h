#pragma once
// Legal commitment entry window over the register's working set dm->dxMemR_ZU; mode 1 adds, 0 edits the current row.
//
// The window takes the payer account and the period from the open register and hands every stored
// row to the register's writer. A window that adds stays open for the next commitment; one that
// edits closes once the row is stored. The checks run when a field is left and again, in their own
// order, when the row is saved (the button or F4).

#include <QDate>
#include <QDialog>
#include <QString>

class ButtonEdit;
class DateEdit;
class MemTable;
class MoneyEdit;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;

void EditCommitUr(MemTable& DataSet, int Mode);

class TfrmCommitUr : public QDialog {
    Q_OBJECT
public:
    // mode: 1 adds, 0 edits the current row of `dataSet`.
    TfrmCommitUr(MemTable& dataSet, int mode, QWidget* parent = nullptr);
    ~TfrmCommitUr() override;

    // Fills the window from the register (adding) or from the current row (editing). Throws when a
    // statement of the add mode fails; an error while filling for an edit is passed over.
    void prepare();

    // The save: the checks in order, then the row into the working set and the register's writer.
    // True when the row was stored. A failed store shows the standard error box and keeps the
    // window open with its fields.
    bool acSaveExecute();
    // Empties the number, the note and the amounts for the next commitment.
    void acClearExecute();

    // The texts of the exit and save checks (empty: the value passes).
    QString KEKVExit();
    QString nDocExit();
    QString AmountExit() const;
    QString cS1Exit() const;

    // The remainder of the edited legal commitment as the window shows it.
    QString balanceText() const;

    int mode() const { return m_mode; }

    DateEdit* OperDate;
    QSpinBox* BaseNum;
    QLabel *aCode, *aName, *aAccount, *Np, *Budget, *kvk, *Kpol, *KPK, *KFK;
    QLabel *laKPK, *laKFK;
    QLabel *aBal, *laBal;
    DateEdit* BaseDate;
    ButtonEdit* KEKV;
    DateEdit* DateDoc;
    QLineEdit* nDoc;
    DateEdit *DatePoch, *DateTerm;
    MoneyEdit *Amount, *cS1;
    QLineEdit* Note;
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QStatusBar* sb;

    static const QString kCaption;
    // The two-line message of a statement that failed on a table of another layout.
    static const QString kBadFile;

private:
    void build();
    void attachChecks();
    void prepareEdit();
    void prepareAdd();
    void pickKekv();
    void showBalance();
    // Stands the programme cache of the budget kind on `code` (nothing found: its first row).
    static void locateProgramme(const QVariant& code);
    // The fund code of the stored row: from the accounts cache on the payer account, else the
    // register's fund.
    QVariant fundOf(const QString& account) const;
    bool isDuplicate();
    void store();

    MemTable& m_set;
    int m_mode;
    // The edited row's key values as the window opened, for the duplicate test.
    QDate m_oldDater, m_oldDateDoc;
    QString m_oldKekv, m_oldNdoc;
    // The register number the window proposed (adding); -1 when it proposed none.
    qint64 m_proposedNree = -1;
};
