#pragma once
// Financial commitment entry window over dm->dxMemR_ZF; mode 1 adds, 0 edits the current row.
//
// A financial commitment draws on one legal commitment of the same payer account and KEKV: the
// window offers the account's legal commitments with what is left of them, checks the amount
// against that remainder, keeps the recipients book up to date with the creditor typed here and
// hands the row to the register's writer. Adding stays open for the next commitment; a stored edit
// closes the window.

#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDialog>
#include <QString>

class ButtonEdit;
class DateEdit;
class MoneyEdit;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

class TfrmCommitFin : public QDialog {
    Q_OBJECT
public:
    TfrmCommitFin(MemTable& dataSet, int mode, QWidget* parent = nullptr);
    ~TfrmCommitFin() override;

    // Fills the window for adding or from the current row of the data set.
    void prepare();

    // --- actions (window code and tests call them directly)
    // Checks, stores and hands the row to the register's writer. True when the row was stored.
    bool acSaveExecute();
    void acClearExecute();
    // The browser of the account's legal commitments with what is left of them.
    void SpeedButton1Click();
    // The buttons of the fields.
    void KEKVButtonClick();
    void nDocButtonClick();
    void bMFOButtonClick();
    void bAccountButtonClick();
    // Looks up the legal commitment of the account, KEKV and number and takes its NP into NPRZ.
    void SelURZB();

    // The window's own list of legal commitments, shown by the picker (never the register's
    // working set of legal commitments).
    MemTable dxMemR_ZU;

    // --- controls
    DateEdit* OperDate;
    QSpinBox* BaseNum;
    QLabel* aCode;
    QLabel* aName;
    QLabel* aAccount;
    QToolButton* SpeedButton1;
    QLabel* laBal;
    QLabel* aBal;
    QLabel* Np;
    DateEdit* BaseDate;
    QLabel* laKPK;
    QLabel* KPK;
    QLabel* laKFK;
    QLabel* KFK;
    ButtonEdit* KEKV;
    QLabel* Budget;
    QLabel* kvk;
    QLabel* Kpol;
    DateEdit* DateDoc;
    ButtonEdit* nDoc;
    DateEdit* DateDocF;
    QLineEdit* nDocF;
    MoneyEdit* Amount;
    MoneyEdit* cS1;
    ButtonEdit* bMFO;
    QLabel* bpMFO;
    ButtonEdit* bAccount;
    QLineEdit* bCode;
    QLineEdit* bName;
    QLabel* laNote;
    DateEdit* Note;
    DateEdit* Daterz;
    QLineEdit* NPRZ;  // hidden
    QPushButton* bSave;
    QPushButton* bCut;
    QPushButton* bCancel;
    QAction* acSave;
    QAction* acClear;
    QStatusBar* StatusBar1;

    int mode() const { return m_mode; }
    // The amount the exit check of Amount adds back to the remainder.
    Currency earlierAmount() const { return m_earlier; }

private:
    void build();
    void attachChecks();
    void prepareEdit();
    void prepareAdd();
    void loadRecipients(const QString& failureText);
    void setNoteHints(const QString& hint);
    // Sum of the legal commitment less the sums of its financial commitments.
    Currency legalRemainder();
    // The row of the recipients cache with this account and code, or -1.
    int findRecipient(const QString& account, const QString& code) const;
    void keepRecipient();
    bool refuse(const QString& text, QWidget* focus);
    void store();
    QString account() const;
    bool isEditing() const { return m_mode == 0; }

    MemTable& m_dataSet;
    int m_mode;
    Currency m_earlier;  // the window's earlier amount
    Currency m_own;      // S of the row under edit
    qint64 m_proposedNree = -1;  // the register number the window proposed (adding), else -1
};

void EditCommitFin(MemTable& DataSet, int Mode);
