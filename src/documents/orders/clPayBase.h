#pragma once
// The one window behind the four payment-order entry windows: expenditure (kind 6), inter-budget
// transfer (5), cash withdrawal (7) and the order on other clients' accounts (2). They share the
// header, the payer, the recipient with its book upkeep, the purpose with its book, the save's
// frame and the hand-over to the register's writer; what tells them apart (slots, commitment,
// passport, the checks' order and texts, what Clear empties) is the data of PayKind, so a rule
// changed here changes for every kind that has it.
//
// The window works on the register's working set dm->dxMemR_ZP and reaches the open register only
// through docs::documRegister(). Every field's exit check is a FocusCheck, so a test runs it with
// FocusCheck::of(field)->run() on a window that is built but never shown.

#include "documents/orders/PayOrderData.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class ButtonEdit;
class DateEdit;
class FocusCheck;
class MemTable;
class MemoEdit;
class MoneyEdit;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orders {

// The differences of the four windows.
struct PayKind {
    OrderKind kind = OrderKind::Expenditure;
    QString objectName;  // the window's class name: TfrmPayOrder, ...
    QString caption;
    int slots = 4;                  // KEKV slots with amounts: 4, 1 (transfer) or 0 (other clients)
    bool typedAmount = false;       // the total is typed (other clients), else the slots' sum / cS1
    bool totalPanel = true;         // the slots' total shows in the Amount panel (not the transfer)
    bool commitment = false;        // nDoc, DateDoc, the chooser, the legal commitment, the remainder
    bool commitmentAlways = false;  // nDoc required for every KEKV1 (cash), else unless 0/2620/3220
    bool treasury = false;          // the recipient is the treasury body of the settings
    bool passport = false;          // Dop, opened by the recipient code "0000000000"
    bool hiddenPrm1 = false;        // bGorod carries the stored PRM1 through an edit (cash)
    bool kekv1ZeroFree = false;     // KEKV1 "0" passes its exit unchecked (expenditure)
    bool kekvDuplicates = true;     // the slots' duplicate check (not in the transfer window)
    QString badKekv;                // the KEKV exit's book message
    bool accountCheckToMfo = true;  // save check 4 puts the focus on bMFO, else on bAccount
    bool checksKpk = false;         // "Не вказано код програмної класифікації!" under ДБ / ПКВМБ
    bool checksKfk = false;         // "Не вказано код функціональної класифікації!" under ТКВМБ
    bool amountBeforeNumber = false;
    QString amountMessage;
    bool refusesEmptyKekv1 = false;  // the transfer's save refuses an empty KEKV1 after the amount
    QString recipientLoadError;      // the opening's plain message when the recipients cannot load
    bool emptyRecipientsOnNew = true;  // no bank at opening: the recipients cache is emptied
    bool movesCachesOnEdit = false;    // the pickers' caches put on the order's codes
    bool firstRowsOnNew = false;       // the pickers' caches put on their first rows first
    bool codes = true;                 // KPK / KFK / kvk / Kpol panels
    bool budgetBuilder = false;        // sbCreate: the purpose for paying into the budget
};

const PayKind& expenditureKind();
const PayKind& transferKind();
const PayKind& cashKind();
const PayKind& otherKind();

}  // namespace orders

class TfrmPayBase : public QDialog {
    Q_OBJECT
public:
    TfrmPayBase(const orders::PayKind& kind, QWidget* parent = nullptr);
    ~TfrmPayBase() override;

    const orders::PayKind& kind() const { return m_kind; }
    orders::OrderKind orderKind() const { return m_kind.kind; }

    // Fills the window from the working set (mode 0: its current row) or for a new order (1).
    void open(MemTable& set, int mode);
    int mode() const { return m_mode; }

    // --- what the window does; tests call these on a window that is not shown
    void FormActivate();  // the payer panels and the date of entry from the settings and today
    void acSaveExecute();
    void acClearExecute();
    void SpeedButton1Click();  // the commitment chooser
    void bMFOButtonClick();
    void bAccountButtonClick();
    void KEKVButtonClick(int slot);  // 0..3
    void sbAddClick();
    void sbOpenClick();
    void sbSaveClick();
    void sbCreate1Click();
    void sbCreate2Click();
    void sbCreateClick();

    // The legal commitment the save writes into NDOCU / DATEDOCU, and the (nDoc, KEKV1, bAccount,
    // DateDoc) of the financial commitment it belongs to. A new window starts without one.
    QString LegalDocNo;
    QDate LegalDocDate;
    struct LegalKey {
        QString nDoc, kekv1, account;
        QDate finDate;
        bool operator==(const LegalKey&) const = default;
    };
    std::optional<LegalKey> legalKey;

    // --- the controls
    QSpinBox* cxBaseNum;
    DateEdit* BaseDate;
    DateEdit* OperDate;
    QLineEdit *aMfo, *apMFO, *aAccount, *aCode, *aName;
    ButtonEdit* bMFO;
    QLineEdit* bpMFO;
    ButtonEdit* bAccount;
    QLineEdit *bCode, *bName;
    QLineEdit* bGorod;  // hidden: PRM1 of an edited cash order
    MemoEdit* Notes;
    QToolButton *sbAdd, *sbCreate1, *sbCreate2, *sbCreate, *sbOpen, *sbSave;
    QLabel *KPK, *KFK, *kvk, *Kpol;
    QLabel *lbKPK, *lbKFK;
    std::array<ButtonEdit*, 4> KEKV{};
    std::array<MoneyEdit*, 4> cS{};
    QLabel* Amount;         // the slots' total (expenditure, cash)
    MoneyEdit* AmountEdit;  // the typed total (other clients)
    QLineEdit* nDoc;
    DateEdit* DateDoc;
    QToolButton* SpeedButton1;
    QLineEdit* Dop;
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;

    // Per slot: the amount the order held when it was opened (0 for a new one).
    std::array<Currency, 4> loaded{};
    Currency remainder;  // the remainder last computed

    // The chooser's list (the window's own, not the data module's).
    std::unique_ptr<MemTable> dxMemR_ZFP;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void attachChecks();
    void fillFromRow(MemTable& set);
    void fillNew();
    void moveCachesToRow(MemTable& set);
    void loadRecipients(const QString& failureText);

    // Field exits; each refuses through the check.
    void bMFOExit(FocusCheck& check);
    void bAccountExit(FocusCheck& check);
    void bCodeExit(FocusCheck& check);
    void bNameExit(FocusCheck& check);
    void NotesExit(FocusCheck& check);
    void KEKVExit(FocusCheck& check, int slot);
    void cSExit(FocusCheck& check, int slot);
    void nDocExit(FocusCheck& check);
    void DopExit(FocusCheck& check);

    // The recipient row of (account, code) in the recipients cache (the code left out when
    // `withCode` is false), or -1.
    int recipientRow(const QString& account, const QString& code, bool withCode = true) const;
    bool kekvInBook(const QString& code) const;
    // Adds the recipient to the book and its cache; a failing statement takes the cache row back
    // and throws.
    void addRecipient(const QString& account, const QString& code, const QString& name);
    // Looks the financial commitment of the window's (nDoc, KEKV1, bAccount) up and keeps its legal
    // commitment. A number of one commitment dates the order by it. A number of several names the
    // one a pick (or the order as opened) settled, with its date: else nothing is kept and the
    // number is unsettled.
    enum class Named { None, One, Unsettled };
    Named lookUpLegal();
    LegalKey currentLegalKey() const;

    Currency total() const;
    void setTotal(Currency value);
    orders::Slots slotValues() const;
    orders::PurposeInput purposeInput() const;
    orders::CommitRef commitRef() const;
    static QString purposeLengthText(int length);

    // The fund the order is stored and its remainder tested with. An edit keeps the fund of its own
    // payer account as the accounts book has it (the stored fund when the book has lost the
    // account), never the fund the register happens to show; a new order takes its account's fund
    // from the register's cache.
    qint64 orderSk() const;

    // The save's steps; false ends the save.
    bool checks(bool numberTaken);
    bool remainderTest();
    bool kekvInPurpose();
    orders::OrderValues orderValues() const;

    const orders::PayKind& m_kind;
    int m_mode = 1;
    MemTable* m_set = nullptr;
    qint64 m_rowSk = 0;  // SK of the edited row as it was opened
};

// Fills the window of the kind for the working set, runs it modally and frees it (the caller's).
void runPayWindow(TfrmPayBase& window, MemTable& set, int mode);
