#pragma once
// The data module: the in-memory copies of the reference books (caches) that every window reads,
// the shared statements with which entry windows add recipients and payment purposes, the subsets
// of the economic classification, and the working sets that the registers fill.
//
// The two connections belong to the main window (ADOConnection1 on <folder>/NDI for the books,
// ADOConnection2 on the data folder); it hands them over with setConnections() after each folder
// change. Statements are kept as texts and run on whatever connection is current, so nothing here
// outlives a change of folder.
//
// A cache is loaded by one pattern everywhere: the statement is run, its columns become the
// cache's columns (a numeric column without decimals an integer column), its rows are copied, and
// the cache stands on its first row. A statement that fails leaves the cache as it was.

#include "platform/memdata/MemTable.h"
#include "platform/text/UserError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QHash>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sql {
class Connection;
}

// The statements of the data module, by the names the windows know them by.
namespace dmsql {
// Reference caches.
inline const QString qrSelUzl = QStringLiteral("SELECT * FROM Uzl WHERE Vzl = 0");
inline const QString qrSelVzl = QStringLiteral("SELECT * FROM Uzl WHERE Uzl = :paUzl");
inline const QString qrSelBNK = QStringLiteral("SELECT Mfo, Naz, Ncks FROM BNK");
inline const QString qrSelBudg = QStringLiteral("SELECT * FROM Budget");
inline const QString qrSelKFK = QStringLiteral("SELECT Kfk, Namek, Namep, Prim FROM Klvid");
// The programmes of one KVK: those whose seven digits begin with the KVK's three.
inline const QString qrSelKPK =
    QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid WHERE printf('%07d', Kpk) LIKE :paKpk");
inline const QString qrSelKpkMb = QStringLiteral("SELECT Kpk, Namek, Namep, Prim FROM PklvidMb");
inline const QString qrSelBnp = QStringLiteral("SELECT Nomg, Nom, Nap FROM Bnp");
inline const QString qrSelRSK = QStringLiteral("SELECT Sk, Nsk, Tag FROM Rsk");
inline const QString qrSelAccD = QStringLiteral("SELECT * FROM AccDistr");
inline const QString qrSelKVK_MB = QStringLiteral("SELECT Kvk, Namek, Namep FROM Kvk_mb");
inline const QString qrSelTPklvkmb = QStringLiteral("SELECT Ktpk, Kfk, Namek, Namep, Prim FROM TPklvkmb");
// The book windows' own statements (every row; the account books by the masks of VidB).
inline const QString qrBookAcc = QStringLiteral(
    "SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts WHERE Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA "
    "OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA OR Account LIKE :pa5NLSA OR Account LIKE :pa6NLSA");
inline const QString qrBookAccKr = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE Account LIKE :pa1NLSA "
    "OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA OR Account LIKE :pa5NLSA");
inline const QString qrBookOtr = QStringLiteral("SELECT Mfop, Scep, Kokpo, Polut, Tag FROM Otrim");
inline const QString qrBookFpo =
    QStringLiteral("SELECT rm, ips, kvk, kobl, kraj, ksel, kpol, Uzl, Vzl, srk, npo, npop, kokpo FROM Fpo");

// Shared statements of the entry windows and registers. A blank Tag counts as 0.
inline const QString qrInACC =
    QStringLiteral("INSERT INTO Accounts (SK, ACCOUNT, NAZ, KPK, TAG) VALUES (:SK, :ACCOUNT, :NAZ, :KPK, :TAG)");
inline const QString qrInOTR = QStringLiteral(
    "INSERT INTO Otrim (Mfop, Scep, Kokpo, Polut, Tag) VALUES (:Mfop, :Scep, :Kokpo, :Polut, :Tag)");
// A blank account or code reads back as NULL: the key texts are bound blank (never NULL) and
// matched with NULL and blank as one value.
inline const QString qrUpOTR = QStringLiteral(
    "UPDATE OTRIM SET POLUT = :POLUT WHERE MFOP = :MFOP AND IFNULL(SCEP, '') = :SCEP AND IFNULL(KOKPO, '') = :KOKPO");
inline const QString qrInBNP = QStringLiteral("INSERT INTO BNP (Nom, Nap, Nomg) VALUES (:Nom, :Nap, :Nomg)");
inline const QString qrBnpNom = QStringLiteral("SELECT MAX(Nom) AS Nom1 FROM Bnp");
inline const QString qrSelACC = QStringLiteral(
    "SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts WHERE Sk LIKE :paSk AND IFNULL(Tag, 0) <> 3 AND "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA "
    "OR Account LIKE :pa5NLSA OR Account LIKE :pa6NLSA)");
inline const QString qrSelOtr =
    QStringLiteral("SELECT Mfop, Scep, Kokpo, Polut, Tag FROM Otrim WHERE Mfop = :paMfop");
inline const QString qrSelAccKr = QStringLiteral(
    "SELECT Sk, Uzl, Vzl, Mfop, Account, Naz, Kpk, Kpol, Kokpo, Tag FROM AccDisKr WHERE "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA "
    "OR Account LIKE :pa5NLSA) AND Kpk = :paKpk AND Sk = :paSk");
// On the data folder's connection.
inline const QString qrSelFpo = QStringLiteral(
    "SELECT ips, kvk, kobl, kraj, ksel, kpol, Uzl, Vzl, srk, krk, npo, npop, kokpo FROM Fpo WHERE Uzl = :paUzl");

// The economic classification and its subsets, in code order. "and" binds before "or".
inline const QString qrSelKEKV = QStringLiteral("SELECT Kekv, Namek, Na, Prim FROM KLstt ORDER BY Kekv");
inline const QString qrSelKekvA = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE Kekv NOT IN (2110, 2270, 2280, 3120, 3130, 3140) "
    "AND CAST(Kekv AS INTEGER) / 1000 <> 4 AND MOD(Kekv, 100) <> 0 OR Kekv = 2800 OR Kekv = 9000 ORDER BY Kekv");
inline const QString qrSelKekvAPv = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE Kekv NOT IN (2110, 2270, 3120, 3130, 3140) "
    "AND MOD(Kekv, 100) <> 0 OR Kekv = 2800 OR Kekv = 9000 ORDER BY Kekv");
inline const QString qrSelKekvSh = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE Kekv IN (2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000) "
    "ORDER BY Kekv");
inline const QString qrSelKekvShPv = qrSelKekvSh;
inline const QString qrSelKekvCr = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE CAST(Kekv AS INTEGER) / 10 IN (400, 410, 411, 420, 421) "
    "ORDER BY Kekv");
inline const QString qrSelKekvCrP = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE CAST(Kekv AS INTEGER) / 10 IN (400, 410, 412, 420, 422) "
    "ORDER BY Kekv");
inline const QString qrSelKEKVpv = QStringLiteral(
    "SELECT Kekv, Namek, Na, Prim FROM KLstt WHERE Kekv IN (2281, 2282, 3210, 2610, 4113) ORDER BY Kekv");
}  // namespace dmsql

// The two lines of the message a failed load shows; the network book shows the first alone.
QString missingTableText(const QString& file, bool withFolderLine = true);
// Shows that message as a plain message box.
void showMissingTable(const QString& file, bool withFolderLine = true);

// A check against a reference book whose file could not be read (its last load failed, or it was
// never loaded): the user is told which book, never that the program failed.
class BookUnreadError : public std::runtime_error, public text::UserError {
public:
    explicit BookUnreadError(const QString& file);
    QString userMessage() const override { return m_text; }
    const QString& file() const { return m_file; }

private:
    QString m_file, m_text;
};
// "Не вдалося прочитати довідник Klstt.dbf." and, for a book of NDI, where to look for it.
QString bookUnreadText(const QString& file);
// The same with why on the line after it, when the failure `why` has words for the user (a damaged
// header, a file that is no table): for a book that is there but could not be read.
QString bookUnreadText(const QString& file, const std::exception& why);
// Tells the user that the book `file` of `connection`'s folder did not load (`why`): "not found"
// (missingTableText) when no such file is there, else bookUnreadText with why. The network book
// (Fpo.dbf, of the data folder) is told without the line that sends the user to NDI.
void tellBookNotLoaded(const sql::Connection& connection, const QString& file, const std::exception& why);

// The account masks of the expenditure accounts (six) and of the distribution-credit accounts
// (five) for a budget of kind `vidB`.
QStringList accountMasks(const QString& vidB);
QStringList accDisKrMasks(const QString& vidB);
// Why an account book read through `masks` for a budget of kind `vidB` refuses `account`: the book
// would store the row and then never show it, so that it could be neither seen nor deleted. Empty
// when the book shows it. The refusal names the beginnings the book shows.
QString accountOutOfBookText(const QString& vidB, const QStringList& masks, const QString& account);

// The regional department whose district departments go into dxMemR_Vzl, from cxObl: a code of
// one or two characters (after trimming) is taken as it stands, a longer one is padded on the left
// with "0" to four characters and cut to its first two ("605" -> "06", "" -> "00").
QString vzlRegion(const QString& cxObl);

// The books of the main window's menu, in its order.
enum class Book { Budg, KPK, Kfk, AccD, AccKr, Acc, Fpo, KEKVn, BNK, Bnp, OTRIM, RSK, Kvkmb, KpkMb, NDI };
inline constexpr int kBookCount = 15;
struct BookInfo {
    Book book;
    const char* window;     // the book window's class
    bool toolBar;           // the book can be edited
    bool openOnFailure;     // opened even when its preparation failed
};
const BookInfo& bookInfo(Book book);

class Tdm : public QObject {
    Q_OBJECT
public:
    // Becomes `dm` and runs DataModuleCreate.
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    // Reads the settings (the version panel is the main window's own business).
    void DataModuleCreate();

    // --- connections -----------------------------------------------------------------------
    // The main window's connections after a folder change (nullptr when disconnected). The book
    // folder's refuses tables cut short (sql::Connection::setRefusesCutTables): a book that lost
    // its last records is a book that could not be read.
    void setConnections(sql::Connection* ndi, sql::Connection* data);
    bool isConnected() const { return m_ndi && m_data; }
    // Throw std::runtime_error when not connected.
    sql::Connection& ndi() const;
    sql::Connection& data() const;
    // The connected data folder and its book folder (empty when not connected).
    QString dataDir() const;
    QString ndiDir() const;

    // --- loading -----------------------------------------------------------------------------
    // The load pattern: runs `sqlText` with `params` on `connection` and loads `target` from it.
    // Throws what the statement throws; the target is then unchanged.
    static void load(MemTable& target, sql::Connection& connection, const QString& sqlText,
                     const QVariantMap& params = {});
    // Runs a statement without results and returns the rows it touched.
    static qint64 execute(sql::Connection& connection, const QString& sqlText, const QVariantMap& params = {});

    // Steps 2 to 12 of the folder change, the connections being made. Each load runs in its own
    // guard: a failure shows its message, empties the cache (its columns stay, so no book of the
    // previous folder stays in use) and the next step runs.
    void LoadDataFolder();
    // A book file of NDI was replaced (a new edition put in): reloads the caches read from it, by
    // the same steps as the folder change, so the windows opened next know its rows. `file` is
    // the book's file name in any letter case, with or without ".dbf"; a file no cache is read
    // from reloads nothing. False when a load failed (its message was shown).
    bool reloadBook(const QString& file);
    // dxMemR_ZPP := the programmes of the current budget's KVK. False when the load failed (its
    // message was shown).
    bool LoadProgramClassifier(bool withMessageLine = true);
    // Reopens the departmental classification of local budgets / the typical programmes. False
    // when the load failed (its message was shown).
    bool reopenKvkMb(const QString& shownName = QStringLiteral("Kvk_mb.dbf"));
    bool reopenTPklvkmb();
    bool kvkMbFileExists() const;
    // The book preparation of the menu of books; false when it failed (its message was shown).
    // `budgetFieldText` positions the budget book.
    bool prepareBook(Book book, const QString& budgetFieldText = QString());
    // dxMemR_Vzl := the district departments of the region of cxObl.
    bool loadVzl();
    // The main window is closing: the budget statement and the typical programmes close.
    void closeQueries();

    // A book a window reads for itself (when it opens, or when its fund, account or kind changes)
    // is read as the folder change reads its books: `read` fills `cache` from `file` of
    // `connection`'s folder. When it fails the user is told (tellBookNotLoaded), the cache is
    // emptied (unless told otherwise) and marked unread, so that every check against it names the
    // book, and false is returned; the window goes on. Leaving quietly (ia::SilentAbort) passes.
    bool readBook(MemTable& cache, const sql::Connection& connection, const QString& file,
                  const std::function<void()>& read, bool emptyOnFailure = true);

    // --- checks against the books ----------------------------------------------------------
    // Every check of a code against a reference cache goes through these, so that a book whose
    // file could not be read is named as such rather than taken for a book without the code.
    // The file a reference cache is read from ("Klstt.dbf"); empty for a table that is none.
    QString bookFileOf(const MemTable& cache) const;
    // Throws BookUnreadError when the last load of `cache` failed, or when a book the folder change
    // reads lacks `column` (it was never read). Any other table passes.
    void requireBook(const MemTable& cache, const QString& column = QString()) const;
    // `code` looked up in `column` of the book cache, which then stands on its row; false for a
    // null code (whatever the book), a table without the column, or a code the book does not
    // hold. Throws BookUnreadError as requireBook.
    bool findInBook(MemTable& cache, const QString& column, const QVariant& code) const;
    // The text of a field's check of `code` against the book cache: empty when the book holds it,
    // `missing` when it does not, the unread-book text when the book could not be read.
    QString checkInBook(MemTable& cache, const QString& column, const QVariant& code, const QString& missing) const;
    // The name (`nameColumn`, through the screen's letter fix-ups) that the book cache gives `code`
    // in `column`; empty for a null code, a code the book does not hold or a table without the
    // columns. The cache's current row stays: it is where the user last looked, not the code.
    static QString nameInBook(const MemTable& cache, const QString& column, const QVariant& code,
                              const QString& nameColumn);

    // --- the current budget -----------------------------------------------------------------
    // A value of the budget cache's current row; null when there is none or no such column.
    QVariant budgetValue(const QString& column) const;
    QString budgetText(const QString& column) const;  // NULL -> ""
    // Positions the budget cache on the row of BUDG's (or the field text's) code and KVK; stays
    // where it is and returns false when the KVK part is not a whole number or no row matches.
    bool locateBudget(const QString& budgText);
    // Whenever the current budget is taken from the budget cache, a row that the table does not
    // hold (state 3 deleted, 50 new) gives way to the first stored row (blank state = stored), so
    // BUDG never names a deleted or unsaved budget. Without a stored row the cache stays. True when
    // the cache moved.
    bool leaveUnstoredBudget();
    // Code-KVK-name and code-KVK-kind-name of the current row (the KVK as a whole number).
    QString budgetThreeParts() const;
    QString budgetFourParts() const;

    // --- shared statements ------------------------------------------------------------------
    void InsertAccount(const QVariant& sk, const QString& account, const QString& naz, const QVariant& kpk,
                       const QVariant& tag);                              // qrInACC
    void InsertOtr(const QVariant& mfop, const QString& scep, const QString& kokpo, const QString& polut,
                   const QVariant& tag);                                  // qrInOTR
    // qrUpOTR; the account and the code as the table keeps them (trailing blanks dropped, a
    // blank one matching NULL). Returns the records changed.
    qint64 UpdateOtrName(const QString& polut, const QVariant& mfop, const QString& scep,
                         const QString& kokpo);
    void InsertBnp(const QVariant& nom, const QString& nap, const QVariant& nomg);  // qrInBNP
    qint64 MaxBnpNom();                                                   // qrBnpNom, NULL -> 0
    // dxMemR_ACC := the payer accounts of fund `sk` (masks by VidB unless given).
    void SelACC(const QString& paSk, const QStringList& masks = {});      // qrSelACC
    void SelOtr(const QVariant& mfop);                                     // qrSelOtr -> dxMemR_OTR
    void SelAccKr(const QStringList& masks, const QVariant& kpk, const QVariant& sk);  // qrSelAccKr -> dxMemAccKr
    void SelFpo(const QVariant& uzl);                                      // qrSelFpo -> dxMemR_FPO
    // dxMemR_ZPK := one subset of the economic classification (one of the dmsql::qrSelKekv* texts).
    void SelKekv(const QString& subsetSql);

    // --- reference caches --------------------------------------------------------------------
    MemTable dxMemR_ZPBudg;  // budgets; its current row is the current budget
    MemTable dxMemR_ZPB;     // banks
    MemTable dxMemR_ZPF;     // functional classification
    MemTable dxMemR_ZPP;     // programmes of the current budget's KVK
    MemTable dxMemR_ZppMb;   // programmes of local budgets
    MemTable dxMemR_ZPK;     // economic classification (or a subset of it)
    MemTable dxMemR_BNP;     // payment purposes
    MemTable dxMemR_SK;      // funds
    MemTable dxMemR_Uzl;     // main regional treasury departments
    MemTable dxMemR_Vzl;     // the departments of one region
    MemTable dxMemR_ACC;     // expenditure accounts
    MemTable dxMemR_OTR;     // recipients
    MemTable dxMemAccD;      // distribution-debit accounts
    MemTable dxMemAccKr;     // distribution-credit accounts
    MemTable dxMemR_FPO;     // network of spending units (data folder)
    MemTable dxMemKvkMB;     // departmental classification of local budgets

    // Statements kept open as data sets; "closed" is empty, without columns.
    MemTable qrSelKVK_MB;
    MemTable qrSelTPklvkmb;

    // --- working sets of the registers (their owners give them their columns) ----------------
    MemTable dxMemR_ZP, dxMemR_ZF, dxMemR_ZU;  // documents
    MemTable dxMemR_DR, dxMemR_OR;             // distributions and orders
    MemTable dxMemRvdb_gg, dxMemZvdb_gg, dxMemZminv_gg, dxMemDvdrv_gg, dxMemDvdmv_gg, dxMemNDov, dxMemPvdb_gg;
    MemTable dxMemR_DF;                        // receipt and financing codes

private:
    // A loading step and the book file it reads (its name without ".dbf"). The folder change runs
    // the steps marked so, in table order.
    struct BookStep {
        const char* file;
        bool (Tdm::*load)();
        bool folderChange;
    };
    static const std::vector<BookStep>& bookSteps();
    // The loading steps, one per book (the budget step also reads the programmes of the current
    // budget).
    bool loadUzl();
    bool loadBanks();
    bool loadBudgets();
    bool loadProgrammes();
    bool loadFunctions();
    bool loadLocalProgrammes();
    bool loadTypicalProgrammes();
    bool loadLocalDepartments();
    bool loadEconomicCodes();
    bool loadPurposes();
    bool loadFunds();
    // One guarded load of the folder change: readBook of the statement's rows.
    bool guardedLoad(MemTable& cache, sql::Connection& connection, const QString& sqlText, const QString& file,
                     bool emptyOnFailure, const QVariantMap& params = {});
    static bool isLocal(const QString& vidB);

    // The caches whose last load failed, with the file each is read from.
    QHash<const MemTable*, QString> m_unread;

    sql::Connection* m_ndi = nullptr;
    sql::Connection* m_data = nullptr;
};

// The program's data module (set while a Tdm exists).
extern Tdm* dm;
