#pragma once
// What the payment-order windows ask of the tables and of their own values, without widgets: the
// number lookup of the save, the remainders of a financial commitment, the commitment lookups, the
// commitment chooser's list, the purpose builders, the economic codes a purpose lacks, the budget
// codes and the fund code an order is stored with, and the row an order puts into the working set.
// The four windows (expenditure 6, transfer 5, cash 7, other clients 2) share all of it; where
// the kinds differ the functions take the kind.
//
// Statements run on the data folder's connection (dm->data()). Every reader that skips deleted
// rows writes IFNULL(OP, 0) <> 3, since a blank OP reads as NULL and counts as 0.

#include "platform/text/Currency.h"
#include "platform/text/UserError.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <stdexcept>

class MemTable;
namespace sql {
class Connection;
}

namespace orders {

// --- kinds ---------------------------------------------------------------------------------------

// The kinds of payment order (VZK of QV.dbf) that have an entry window.
enum class OrderKind {
    Other = 2,        // from other clients' accounts: one typed total, no codes, no commitment
    Transfer = 5,     // inter-budget transfer: one slot, no commitment
    Expenditure = 6,  // four slots, a financial commitment unless slot 1 is 0, 2620 or 3220
    Cash = 7,         // cash withdrawal to the treasury body: four slots, a commitment always
};
inline int vzkOf(OrderKind kind) { return int(kind); }

// --- errors --------------------------------------------------------------------------------------

// A fault of these functions: what() is the technical text (with the statement's or the file's
// fault), userMessage() the Ukrainian text for the box.
class PayDataError : public std::runtime_error, public text::UserError {
public:
    PayDataError(const QString& technical, const QString& userText);
    QString userMessage() const override { return m_userText; }

private:
    QString m_userText;
};

// --- statements ----------------------------------------------------------------------------------

namespace paysql {
// The orders of an account holding a number in a span of dates, of any kind and state:
// :paNd (right-aligned to 10), :paNlsa, :paDa_n, :paDa_k.
extern const QString qrNdQv;
// SUM(S) AS S1 of the financial commitment of an account, KEKV, number and recipient account:
// :paRrax, :paKekv, :paNdoc, :paNlsk.
extern const QString qrFinS;
// SUM(S1..S4) AS S11..S41 of the orders of an account naming a commitment and a recipient account,
// where the slot's code is :paKekv: :paRrax, :paKekv, :paNdoc, :paNlsk.
extern const QString qrQvS1, qrQvS2, qrQvS3, qrQvS4;
// The legal commitment (DATEDOC, NDOC, NDOCF) of a financial commitment: :paRrax, :paKekv,
// :paNdocF, :paNlsk.
extern const QString qrFin_nDoc;
// The chosen commitment's row (DATEDOC, NDOC, MFOK, NAZB, POLUT, KPK, KVK, KPOL, KFK): :paRrax,
// :paKekv, :paNdocF, :paDateDocF, :paNlsk.
extern const QString qrSelFin;
}  // namespace paysql

// --- texts ---------------------------------------------------------------------------------------

namespace paystr {
extern const QString NumberTaken;       // "Документ за №%1, рахунок %2 раніше введено в базу документів!"
extern const QString RemainderHead;     // "УВАГА! Залишок коштiв фінзобов"язання док.№%1 складає:"
extern const QString RemainderLine;     // "    КЕКВ %1:  %2 грн."
extern const QString KekvQuestionHead;  // "В призначенні платежу помилкове або відсутнє значення КЕКВ: "
extern const QString KekvQuestionTail;  // "Ви бажаєте виправити його?"
extern const QString NeedAccount;       // the chooser without a payer account
extern const QString NoCommitments;     // "Відсутні фінансові зобов"язання по рахунку " + account
}  // namespace paystr

// "\r\n": the line break inside a message.
inline const QString kLineBreak = QStringLiteral("\r\n");

// --- the number lookup -----------------------------------------------------------------------------

// Whether the save looks the number up: always for a new order; for an edit when the number is not
// the trimmed `oldDocNo` or the date moved out of the calendar year of `oldDocDate`.
bool numberLookupNeeded(bool isNew, qint64 number, const QString& oldDocNo, const QDate& date,
                        const QDate& oldDocDate);
// qrNdQv: whether a stored order of `account` (any kind, any state) holds `number` in the calendar
// year of `date`. Throws sql::SqlError when the statement fails.
bool orderNumberTaken(sql::Connection& data, qint64 number, const QString& account, const QDate& date);
// NumberTaken with the number and the account.
QString numberTakenMessage(qint64 number, const QString& account);

// --- the financial commitment an order pays ------------------------------------------------------

// The commitment named by a window: the payer account (RRAX of FINZB, NLSA of QV), the commitment
// number (`nDoc`: NDOCF of FINZB, NDOC of QV, trimmed here) and the recipient account (NLSK).
struct CommitRef {
    QString account;
    QString nDoc;
    QString recipientAccount;
};

// The number of a KEKV text ("2210" -> 2210, blanks around allowed). Throws PayDataError with the
// conversion message for the user when the text is not a whole number (empty included).
qint64 kekvNumber(const QString& kekv);

// What is left of the commitment for one economic code: SUM(S) of its FINZB rows (qrFinS) minus
// what the account's stored orders paid against it in each of the four slots (qrQvS1..4); null sums
// count as 0. The order under edit is among the stored ones. Throws PayDataError for a KEKV that is
// not a number, sql::SqlError when a statement fails.
Currency GetCommitFinRemainder(sql::Connection& data, const CommitRef& ref, const QString& kekv);

// The remainder test is run only for the funds 1, 2, 3 and 7.
bool fundHasRemainderTest(qint64 sk);

// One slot of a window: its code text as typed, its amount and the amount the order held in it when
// it was opened for edit (0 for a new order).
struct Slot {
    QString kekv;
    Currency amount;
    Currency loaded;
};
using Slots = std::array<Slot, 4>;

// The slots the remainder test looks at, in slot order (0-based). Expenditure: slot 1 unless its
// trimmed code is 0, 2620 or 3220, slots 2..4 when their trimmed code is neither empty nor "0".
// Cash: slot 1 always, slots 2..4 when their code text is not empty. Transfer and other clients:
// none.
QVector<int> remainderSlots(OrderKind kind, const Slots& slots);
// A slot fails when remainder + loaded - amount + 0.01 is not above 0.
bool slotExceedsRemainder(Currency remainder, Currency loaded, Currency amount);

struct Shortfall {
    int slot = 0;  // 0-based
    QString kekv;  // the slot's code text
    Currency remainder;
};
// The remainder test of the save (the fund already known to need it): the failing slots in slot
// order, empty when every slot fits. Throws as GetCommitFinRemainder.
QVector<Shortfall> checkRemainders(sql::Connection& data, OrderKind kind, const CommitRef& ref,
                                   const Slots& slots);
// The error box's text: RemainderHead with " " + nDoc, a line break and one RemainderLine per
// failing slot (remainder "0.00" with a point), joined by line breaks.
QString remainderMessage(const QString& nDoc, const QVector<Shortfall>& shortfalls);

// --- economic codes in the purpose ---------------------------------------------------------------

// The code texts (trimmed) that the purpose lacks, in slot order. Expenditure: slot 1 unless "0",
// slots 2..4 in use (not empty, not "0"). Transfer: slot 1 always. Cash: slot 1 always, slots
// 2..4 when not empty. Other clients: none. An empty code never occurs in a purpose.
QStringList kekvMissingFromPurpose(OrderKind kind, const std::array<QString, 4>& kekv, const QString& purpose);
// The Yes/No question: KekvQuestionHead, per code a line break and "     <code> ", a line break and
// KekvQuestionTail.
QString kekvQuestion(const QStringList& missing);

// --- the legal commitment of a financial commitment -----------------------------------------------

struct LegalCommitment {
    QString number;  // NDOC of the FINZB row ("" for a blank one)
    QDate date;      // its DATEDOC (null for a blank one)
    QDate finDate;   // the financial commitment's own date (DATEDOCF) of the row taken
    QList<QDate> finDates;  // the dates of the commitments the number names, in the order the rows come
};
// qrFin_nDoc, the exit of `nDoc` and the save's second look: the first not deleted FINZB row of
// (account, KEKV1, nDoc, recipient account), or when `finDate` is given and the number names a
// commitment of that date, the first row of that one. Nothing when there is none, also for an empty
// or non-numeric KEKV1 or an empty nDoc. Throws sql::SqlError when the statement fails.
std::optional<LegalCommitment> findFinCommitment(sql::Connection& data, const CommitRef& ref,
                                                 const QString& kekv1, const QDate& finDate = {});

// The values the chooser's pick takes from the chosen commitment's first FINZB row (qrSelFin); an
// empty column gives an empty text, numbers as their digits.
struct CommitmentDetails {
    LegalCommitment legal;
    QString mfo;  // MFOK
    QString bankName;  // NAZB
    QString recipientName;  // POLUT
    QString kpk, kvk, kpol, kfk;
};
// qrSelFin for the chooser's current row (its KEKV, NDOCF, DATEDOCR and NLSK). Nothing when the
// table holds no such row. Throws sql::SqlError when the statement fails.
std::optional<CommitmentDetails> commitmentDetails(sql::Connection& data, const QString& account,
                                                   const MemTable& chooserList);

// --- the commitment chooser's list ---------------------------------------------------------------

// The scratch table of the chooser and its template, in the data folder.
inline const QString kChooserScratch = QStringLiteral("FinzbTmp.Dbf");
inline const QString kChooserTemplate = QStringLiteral("ZfinzbP1.Dbf");

// The cash window lists only the commitments to the treasury body: recipient code and bank as
// given and a recipient account that begins with "12".
struct ChooserFilter {
    QString code;  // EDRPOUK of FINZB, KOKPO of QV
    QString mfo;   // MFOK of FINZB, MFO of QV
};

// Builds the list of the account's financial commitments into `list` (owned by the window): copies
// the template over the scratch table, fills it from FINZB (the commitments) and from QV (the four
// slots of the account's orders that name a commitment: NDOC neither null nor empty), then groups
// it by KEKV, DATEDOCR, NDOCF, NLSK into the columns KEKV, DATEDOCR, NDOCF, NLSK, EDRPOUKR_, SF_,
// SOF_, ZS (commitment less paid), ordered by DATEDOCR. `cash` narrows every source to the treasury
// body. An empty list is no error. Any failure throws PayDataError (the window shows its kind's load
// message instead) and leaves `list` as it was.
void loadCommitmentChooser(sql::Connection& data, const QString& account, MemTable& list,
                           const std::optional<ChooserFilter>& cash = std::nullopt);
// Stands the list on the row of (KEKV1, nDoc, recipient account) when there is one (an edited
// order); true when found.
bool locateChooserRow(MemTable& list, const QString& kekv1, const QString& nDoc, const QString& recipientAccount);
// The plain message of a chooser that could not be built, by kind (two lines).
QString chooserLoadMessage(OrderKind kind);
// NoCommitments with the account.
QString noCommitmentsMessage(const QString& account);

// --- purposes ------------------------------------------------------------------------------------

// What the builders read from a window.
struct PurposeInput {
    QString vidB;                   // settings().VidB
    QString kpk, kfk;               // the panels' texts
    std::array<QString, 4> kekv;    // slot codes as they stand (the transfer's in [0])
    std::array<Currency, 4> amounts;  // slot amounts (the transfer's total in [0])
    Currency total;                 // Amount (expenditure, cash, other clients)
    QString payerName;              // aName
    QString purpose;                // Notes as it stands
};

// KPK padded with "0" to 7 (under "ТКВМБ", KFK padded to 6): the programme part of a head.
QString programmePart(const QString& vidB, const QString& kpk, const QString& kfk);
// An amount of a built purpose: "0.00" with a comma, no grouping.
QString purposeAmount(Currency amount);
// The VAT share of a total: total / 6 rounded to kopecks.
Currency vatOf(Currency total);

// The purpose after the kind's sbCreate1: expenditure, transfer and cash put their coded head with
// VAT in front of the purpose; other clients append "За " and the trimmed payer name.
QString sbCreate1Purpose(OrderKind kind, const PurposeInput& in);
// The purpose after the kind's sbCreate2: expenditure, transfer and cash put their head without VAT
// in front; other clients append ",ПДВ-" + total / 6 ("0.00", a point) + "грн.".
QString sbCreate2Purpose(OrderKind kind, const PurposeInput& in);
// The expenditure window's sbCreate (paying into the budget): the text that replaces the purpose.
QString sbCreatePurpose(const PurposeInput& in);

// --- codes and fund of the row written -----------------------------------------------------------

// Kfk of the programme cache's row (dm->dxMemR_ZPP) of that KPK; nothing when none.
std::optional<QString> kfkOfProgramme(const MemTable& programmes, const QString& kpk);
// Kfk of the typical programme (dm->qrSelTPklvkmb) whose Ktpk is digits 4..7 of KPK at its seven;
// nothing when none.
std::optional<QString> kfkOfTypical(const MemTable& typical, const QString& kpk);

// The classification codes the save writes; a code without a value is not set (empty in a new row,
// kept in an edited one).
struct ClassCodes {
    std::optional<QString> kvk, kpk, kfk;
};
// By VidB, from the window's KPK, KFK and kvk panels. Expenditure and cash: "ДБ" KVK = head of KPK,
// KFK from the programmes; "ПКВМБ" KVK = kvk, KFK from the typical programmes; "ТКВМБ" KVK = kvk,
// KFK = KFK, no KPK. Transfer: KVK = kvk under every VidB (with a KPK or KFK as for the others).
// Other clients and an unknown VidB: none.
ClassCodes classCodes(OrderKind kind, const QString& vidB, const QString& kpk, const QString& kfk,
                      const QString& kvk, const MemTable& programmes, const MemTable& typical);

// The fund code an order is stored with: that of its own payer account. Positions the accounts cache
// (dm->dxMemR_ACC) on `account`; when the cache lacks it, the register's fund digit (0 when that is
// not a number).
qint64 orderFund(MemTable& accounts, const QString& account, const QString& fundDigit);
// The fund (Sk) of `account` in the accounts book itself, whatever fund the register's cache holds;
// none when the book has no such account or no number in its Sk.
std::optional<qint64> bookFund(sql::Connection& ndi, const QString& account);

// --- the row written -----------------------------------------------------------------------------

// The window's values at the save, as the row mapping reads them.
struct OrderValues {
    OrderKind kind = OrderKind::Expenditure;
    bool isNew = true;
    qint64 number = 0;       // cxBaseNum
    QDate date;              // BaseDate
    QDate operDate;          // OperDate
    QString payerMfo, payerAccount, payerCode, payerName;  // aMfo, aAccount, aCode, aName
    qint64 sk = 0;           // orderFund()
    Currency total;          // Amount (the transfer stores its slot 1 instead)
    QString kpol;            // Kpol
    ClassCodes codes;        // classCodes()
    Slots slots;             // codes and amounts (loaded amounts not used)
    QString bankName, mfo, recipientAccount, recipientCode, recipientName;  // bpMFO, bMFO, ...
    QDate commitDate;        // DateDoc
    QString nDoc;            // nDoc
    LegalCommitment legal;   // the window's LegalDocNo / LegalDocDate
    QString purpose;         // Notes
    QString passport;        // Dop (expenditure, other clients) or bGorod (cash)
};

// Sets the columns of the working set's current row (already appended or put into editing by the
// caller, who posts it) as the kind writes them: OP 2 new / 1 edited, ND right-aligned to 10, and
// the kind's columns; a column the kind does not set keeps what the row holds. Throws MemTableError
// when a value does not fit its column.
void fillOrderRow(MemTable& zp, const OrderValues& v);

}  // namespace orders
