/*
 * Reads the reference books into in-memory tables shared by the windows, and answers from them
 * whether a code exists and what it is called. Guarded reads go from guardedLoad through readBook
 * to load; a failure is told to the user and noted in m_unread, and requireBook later refuses to
 * answer from that table. Connections must be set before anything is read. LoadDataFolder then
 * runs the steps of bookSteps in order, and the budget step sets the current budget and VidB that
 * later steps depend on. The insert and update methods write straight to the database and leave
 * the in-memory tables as they are.
 */
#include "data/clDm.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Query.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

Tdm* dm = nullptr;

namespace {

const QString kLocalKinds[] = {QStringLiteral("ПКВМБ"), QStringLiteral("ТКВМБ")};

void bindAll(sql::Query& q, const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
}

// Parameters are numbered from 1 by position: masks[0] is bound as pa1NLSA and masks[5] as
// pa6NLSA. The order and length of a mask list therefore have to suit the statement it is used
// with.
QVariantMap maskParams(const QStringList& masks) {
    QVariantMap p;
    for (int i = 0; i < masks.size(); ++i)
        p.insert(QStringLiteral("pa%1NLSA").arg(i + 1), masks[i]);
    return p;
}

// A parameter that the statement compares with an integer column: the number when the text is one,
// else the text itself, which matches no row.
QVariant integerParam(const QString& text) {
    bool ok = false;
    // Blanks around the number are dropped first, so " 07" is bound as the number 7, while an
    // empty text stays a text.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

// Drops the rows, keeps the columns; a cache never loaded stays without either.
void emptyCache(MemTable& cache) {
    // A pending edit is given up before the rows go, so that clear() works on a table in the
    // Browse state.
    if (cache.state() != MemTable::State::Browse)
        cache.cancel();
    cache.clear();
}

}  // namespace

QString missingTableText(const QString& file, bool withFolderLine) {
    QString text = QStringLiteral("Файл %1 не знайдено!").arg(file);
    if (withFolderLine)
        text += QStringLiteral("\r\nПеревірте його існування в папці ...\\NDI");
    return text;
}

void showMissingTable(const QString& file, bool withFolderLine) {
    ia::ui().message(missingTableText(file, withFolderLine));
}

QString bookUnreadText(const QString& file) {
    QString text = QStringLiteral("Не вдалося прочитати довідник %1.").arg(file);
    // Fpo.dbf is read from the data folder, not from NDI, so the advice to look in NDI is left out
    // for it.
    if (file.compare(QStringLiteral("Fpo.dbf"), Qt::CaseInsensitive) != 0)
        text += QStringLiteral("\r\nПеревірте цей файл у папці ...\\NDI");
    return text;
}

QString bookUnreadText(const QString& file, const std::exception& why) {
    QString text = QStringLiteral("Не вдалося прочитати довідник %1.").arg(file);
    // The reason when a layer below has words for it (the file and what is wrong with it).
    if (const QString reason = sql::failureReason(why); !reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    if (file.compare(QStringLiteral("Fpo.dbf"), Qt::CaseInsensitive) != 0)
        text += QStringLiteral("\r\nПеревірте цей файл у папці ...\\NDI");
    return text;
}

// "Not found" is said of a book that is not there; one that is there but does not read is named
// as unread, with why (a damaged header, a disk that would not give the bytes).
void tellBookNotLoaded(const sql::Connection& connection, const QString& file, const std::exception& why) {
    if (files::findTableFile(connection.folder(), file).isEmpty())
        showMissingTable(file, file.compare(QStringLiteral("Fpo.dbf"), Qt::CaseInsensitive) != 0);
    else
        ia::ui().message(bookUnreadText(file, why));
}

// The text for the user is made without a cause: this is thrown when a table is asked for an
// answer, possibly long after the read failed, and m_unread keeps only the file name.
BookUnreadError::BookUnreadError(const QString& file)
    : std::runtime_error("reference book could not be read: " + file.toStdString()),
      m_file(file),
      m_text(bookUnreadText(file)) {}

// The second "44%" keeps the state list at six entries like the local one, so pa1NLSA to pa6NLSA
// are bound for either kind. A kind other than "ДБ", an empty one included, gets the local list.
QStringList accountMasks(const QString& vidB) {
    if (vidB == u"ДБ")
        return {"351%", "352%", "37%", "31%", "44%", "44%"};
    return {"353%", "354%", "37%", "31%", "44%", "32%"};
}

QStringList accDisKrMasks(const QString& vidB) {
    if (vidB == u"ДБ")
        return {"351%", "352%", "907%", "31%", "32%"};
    return {"353%", "354%", "907%", "31%", "32%"};
}

// Returns an empty text when the account begins with one of the masks, so a result that is not
// empty is itself the warning. Each mask is taken as a prefix once its "%" is removed.
QString accountOutOfBookText(const QString& vidB, const QStringList& masks, const QString& account) {
    QStringList starts;
    for (const QString& m : masks) {
        const QString start = QString(m).remove(u'%');
        if (account.startsWith(start))
            return {};
        if (!starts.contains(start))
            starts << start;
    }
    // The last prefix is split off to be joined with "або". The local list of accountMasks reads
    // "353, 354, 37, 31, 44 або 32"; in the state list the repeated 44 was already dropped above,
    // giving "351, 352, 37, 31 або 44".
    const QString last = starts.isEmpty() ? QString() : starts.takeLast();
    const QString list = starts.isEmpty() ? last : starts.join(QStringLiteral(", ")) + QStringLiteral(" або ") + last;
    const QString kind = vidB.trimmed().isEmpty() ? QString() : QStringLiteral(" для бюджету виду «%1»").arg(vidB.trimmed());
    // The arguments are given in one arg() call, which replaces them in a single pass, so a "%2"
    // inside the account text would not be taken for a placeholder.
    return QStringLiteral("Рахунок %1 не буде видно в довіднику!\nДовідник%2 показує рахунки, що починаються з %3.")
        .arg(account, kind, list);
}

// A code of one or two characters is already the region. Otherwise it is padded on the left to
// four and the first two characters are taken: "2601" gives "26", "501" becomes "0501" and gives
// "05", and an empty code gives "00".
QString vzlRegion(const QString& cxObl) {
    const int trimmed = int(cxObl.trimmed().size());
    if (trimmed == 1 || trimmed == 2)
        return cxObl;
    return cxObl.rightJustified(4, QLatin1Char('0')).left(2);
}

// The row is picked by the number of the enum value, not by searching for it, so the rows must
// stand in the order of Book. A new book has to be put in the same place in both.
const BookInfo& bookInfo(Book book) {
    static const BookInfo books[kBookCount] = {
        {Book::Budg, "TfrmBudg", true, true},      {Book::KPK, "TfrmKPK", true, false},
        {Book::Kfk, "TfrmKfk", true, true},        {Book::AccD, "TfrmAccD", true, false},
        {Book::AccKr, "TfrmAccKr", true, false},   {Book::Acc, "TfrmAcc", true, false},
        {Book::Fpo, "TfrmFpo", false, false},      {Book::KEKVn, "TfrmKEKVn", true, true},
        {Book::BNK, "TfrmBNK", true, false},       {Book::Bnp, "TfrmBnp", true, false},
        {Book::OTRIM, "TfrmOTRIM", true, false},   {Book::RSK, "TfrmRSK", true, false},
        {Book::Kvkmb, "TfrmKvkmb", true, true},    {Book::KpkMb, "TfrmKpkMb", true, false},
        {Book::NDI, "TfrmNDI", false, true},
    };
    return books[int(book)];
}

// ---------------------------------------------------------------------------------------------

Tdm::Tdm(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dm"));
    dm = this;
    DataModuleCreate();
}

Tdm::~Tdm() {
    // The pointer is cleared only while it still names this object; if a newer Tdm has taken it
    // over, that one stays reachable through dm.
    if (dm == this)
        dm = nullptr;
}

void Tdm::DataModuleCreate() { LoadSettings(); }

// Only the pointers are kept and the destructor does not delete them, so the connections must live
// as long as they are used here. Passing null disconnects: ndi() and data() then throw. Tables
// already filled keep their rows until they are read again.
void Tdm::setConnections(sql::Connection* ndi, sql::Connection* data) {
    // A book cut short would answer a check of a code it lost as a book without the code: it is a
    // book that could not be read.
    if (ndi)
        ndi->setRefusesCutTables(true);
    m_ndi = ndi;
    m_data = data;
}

sql::Connection& Tdm::ndi() const {
    if (!m_ndi)
        throw std::runtime_error("Немає з'єднання з папкою довідників NDI");
    return *m_ndi;
}

sql::Connection& Tdm::data() const {
    if (!m_data)
        throw std::runtime_error("Немає з'єднання з папкою бази даних");
    return *m_data;
}

QString Tdm::dataDir() const { return m_data ? QDir::toNativeSeparators(m_data->folder()) : QString(); }
QString Tdm::ndiDir() const { return m_ndi ? QDir::toNativeSeparators(m_ndi->folder()) : QString(); }

void Tdm::load(MemTable& target, sql::Connection& connection, const QString& sqlText, const QVariantMap& params) {
    sql::Query q(connection, sqlText);
    bindAll(q, params);
    // The rows go straight from the statement into the table; a pending edit is dropped with the
    // old rows, and a failing statement leaves the table as it was.
    target.load(q);
    // The mark is removed here as well as in readBook, because SelACC, SelOtr, SelKekv and the
    // like call load directly and their success must also make the table answerable again.
    if (dm)
        dm->m_unread.remove(&target);
}

// Errors go to the caller without a message or an unread mark. The result is the number of rows
// changed, by which UpdateOtrName tells its caller whether a row matched.
qint64 Tdm::execute(sql::Connection& connection, const QString& sqlText, const QVariantMap& params) {
    sql::Query q(connection, sqlText);
    bindAll(q, params);
    q.exec();
    return q.rowsAffected();
}

// The connection is already resolved when this is called, so the exception of ndi() or data() for
// a folder that is not connected reaches the caller and is not reported as an unreadable book.
bool Tdm::guardedLoad(MemTable& cache, sql::Connection& connection, const QString& sqlText, const QString& file,
                      bool emptyOnFailure, const QVariantMap& params) {
    return readBook(cache, connection, file, [&] { load(cache, connection, sqlText, params); }, emptyOnFailure);
}

// Returns false once the user has been told. With emptyOnFailure false the old rows stay in the
// table for display, but the mark in m_unread makes requireBook, and so findInBook, refuse them
// until a later read succeeds.
bool Tdm::readBook(MemTable& cache, const sql::Connection& connection, const QString& file,
                   const std::function<void()>& read, bool emptyOnFailure) {
    try {
        read();
        m_unread.remove(&cache);
        return true;
    } catch (const ia::SilentAbort&) {
        // An abort passes on before the general handler, so it shows no message, marks no book as
        // unread and leaves the rows alone.
        throw;
    } catch (const std::exception& e) {
        // The rows of an earlier read (another fund, another folder) must not answer for this one.
        if (emptyOnFailure)
            emptyCache(cache);
        m_unread.insert(&cache, file);
        tellBookNotLoaded(connection, file, e);
        return false;
    }
}

bool Tdm::isLocal(const QString& vidB) { return vidB == kLocalKinds[0] || vidB == kLocalKinds[1]; }

// The order matters: "Budget" has to come before "TPklvkmb" and "Kvk_mb", whose loaders look at
// the VidB that loadBudgets has just set. Moved ahead of it, they would open or close their tables
// by the previous budget's kind.
const std::vector<Tdm::BookStep>& Tdm::bookSteps() {
    // The programmes of the state budget follow the current budget: the folder change reads them
    // in the budget step, and they are read on their own only when their book is replaced.
    static const std::vector<BookStep> steps{
        {"Uzl", &Tdm::loadUzl, true},
        {"Bnk", &Tdm::loadBanks, true},
        {"Budget", &Tdm::loadBudgets, true},
        {"Pklvid", &Tdm::loadProgrammes, false},
        {"Klvid", &Tdm::loadFunctions, true},
        {"PklvidMB", &Tdm::loadLocalProgrammes, true},
        {"TPklvkmb", &Tdm::loadTypicalProgrammes, true},
        {"Kvk_mb", &Tdm::loadLocalDepartments, true},
        {"Klstt", &Tdm::loadEconomicCodes, true},
        {"Bnp", &Tdm::loadPurposes, true},
        {"Rsk", &Tdm::loadFunds, true},
    };
    return steps;
}

void Tdm::LoadDataFolder() {
    ndi();  // throws when not connected, before any cache is touched
    // The result of a step is not looked at, so one unreadable book does not keep the remaining
    // ones from being read; each failure has already been told by readBook.
    for (const BookStep& step : bookSteps())
        if (step.folderChange)
            (this->*step.load)();
}

// Takes a path or a bare name, with or without the extension and in any case: "KLSTT.DBF" is cut
// to "KLSTT" and matches the step "Klstt". A book that is not among the steps reads nothing and
// gives true.
bool Tdm::reloadBook(const QString& file) {
    ndi();  // throws when not connected
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        name.chop(4);
    bool ok = true;
    for (const BookStep& step : bookSteps())
        if (name.compare(QLatin1String(step.file), Qt::CaseInsensitive) == 0)
            ok = (this->*step.load)() && ok;
    return ok;
}

bool Tdm::loadUzl() { return guardedLoad(dxMemR_Uzl, ndi(), dmsql::qrSelUzl, QStringLiteral("Uzl.dbf"), true); }

bool Tdm::loadBanks() { return guardedLoad(dxMemR_ZPB, ndi(), dmsql::qrSelBNK, QStringLiteral("Bnk.dbf"), true); }

bool Tdm::loadBudgets() {
    Settings& s = settings();
    if (!guardedLoad(dxMemR_ZPBudg, ndi(), dmsql::qrSelBudg, QStringLiteral("Budget.dbf"), true))
        return false;
    // An empty book is not a failure; BUDG, VidB and the programmes then stay as they were.
    if (dxMemR_ZPBudg.isEmpty())
        return true;
    // A budget known from the settings is looked up and BUDG is left as it is. Only an undefined
    // one is replaced, by the row that is current after the read. What follows works from the
    // current row, not from the text of BUDG.
    if (s.BUDG != kUndefined)
        locateBudget(s.BUDG);
    else
        setBudgChosen(budgetThreeParts());
    // This must follow the positioning above, since the programmes are chosen by the Kvk of the
    // current budget row. VidB is set even when the programmes could not be read.
    const bool ok = LoadProgramClassifier();
    s.VidB = budgetText(QStringLiteral("Vidb"));
    return ok;
}

bool Tdm::loadProgrammes() {
    // Without a budget there is no KVK to choose the programmes by.
    return dxMemR_ZPBudg.isEmpty() || LoadProgramClassifier(false);
}

bool Tdm::loadFunctions() { return guardedLoad(dxMemR_ZPF, ndi(), dmsql::qrSelKFK, QStringLiteral("Klvid.dbf"), true); }

bool Tdm::loadLocalProgrammes() {
    return guardedLoad(dxMemR_ZppMb, ndi(), dmsql::qrSelKpkMb, QStringLiteral("PklvidMB.dbf"), true);
}

// Not reopened means closed: the rows of another folder or budget must not answer for this one.
bool Tdm::loadTypicalProgrammes() {
    if (isLocal(settings().VidB))
        return reopenTPklvkmb();
    // Without columns fieldIndex finds nothing, so findInBook and nameInBook answer "not found"
    // for this table and raise no error about an unread book.
    qrSelTPklvkmb.setFields({});
    return true;
}

bool Tdm::loadLocalDepartments() {
    // The file is looked for first, so a folder without Kvk_mb.dbf closes the table quietly, with
    // no message to the user.
    if (isLocal(settings().VidB) && kvkMbFileExists())
        return reopenKvkMb();
    qrSelKVK_MB.setFields({});
    return true;
}

bool Tdm::loadEconomicCodes() {
    return guardedLoad(dxMemR_ZPK, ndi(), dmsql::qrSelKEKV, QStringLiteral("Klstt.dbf"), true);
}

bool Tdm::loadPurposes() { return guardedLoad(dxMemR_BNP, ndi(), dmsql::qrSelBnp, QStringLiteral("Bnp.dbf"), true); }

bool Tdm::loadFunds() { return guardedLoad(dxMemR_SK, ndi(), dmsql::qrSelRSK, QStringLiteral("Rsk.dbf"), true); }

bool Tdm::LoadProgramClassifier(bool withMessageLine) {
    if (withMessageLine)
        AddMessageLine(QStringLiteral("Завантаження довідників ..."));
    // The pattern is the Kvk of the current budget row, brought to the width of a state KVK,
    // followed by "%". The budget row must therefore be in place before the call.
    QVariantMap params{
        {QStringLiteral("paKpk"), CodeAtWidth(budgetText(QStringLiteral("Kvk")), kStateKvkWidth) + QLatin1Char('%')}};
    return guardedLoad(dxMemR_ZPP, ndi(), dmsql::qrSelKPK, QStringLiteral("Pklvid.dbf"), false, params);
}

// The statement decides which table is read; shownName serves the messages, the search for the
// file after a failure and the entry in m_unread.
bool Tdm::reopenKvkMb(const QString& shownName) {
    return guardedLoad(qrSelKVK_MB, ndi(), dmsql::qrSelKVK_MB, shownName, true);
}

bool Tdm::reopenTPklvkmb() {
    return guardedLoad(qrSelTPklvkmb, ndi(), dmsql::qrSelTPklvkmb, QStringLiteral("TPklvkmb.dbf"), true);
}

// Gives false when no folder is connected, where ndi() would throw.
bool Tdm::kvkMbFileExists() const {
    return m_ndi && files::exists(m_ndi->folder() + QStringLiteral("/Kvk_mb.dbf"));
}

// Reads the same file as loadUzl but into its own table, limited to one region. A cxObl of "501"
// becomes "05" in vzlRegion and is bound as the number 5 by integerParam.
bool Tdm::loadVzl() {
    return guardedLoad(dxMemR_Vzl, ndi(), dmsql::qrSelVzl, QStringLiteral("Uzl.dbf"), false,
                       {{QStringLiteral("paUzl"), integerParam(vzlRegion(settings().cxObl))}});
}

// Reads what a book's window needs, and gives false when a required table could not be read. Reads
// here pass false for emptyOnFailure, so a failed refresh leaves the earlier rows in the table,
// marked as unread.
bool Tdm::prepareBook(Book book, const QString& budgetFieldText) {
    const QString& riv = settings().cxRiv;
    // At these two levels the books AccKr and Fpo also need the region's rows from loadVzl, and do
    // not count as ready without them.
    const bool districts = riv == u"2" || riv == u"3";
    switch (book) {
    case Book::Budg: {
        const bool ok = guardedLoad(dxMemR_ZPBudg, ndi(), dmsql::qrSelBudg, QStringLiteral("Budget.dbf"), false);
        // The book is placed on the budget named in the caller's field; when it is not found, the
        // result is still that of the read.
        if (ok && !dxMemR_ZPBudg.isEmpty())
            locateBudget(budgetFieldText);
        return ok;
    }
    case Book::KPK:
        return LoadProgramClassifier(false);
    case Book::AccD:
        return guardedLoad(dxMemAccD, ndi(), dmsql::qrSelAccD, QStringLiteral("AccDistr.dbf"), false);
    case Book::AccKr:
        // A failure here is told to the user but does not stop the book; only the tables read
        // below decide the result.
        guardedLoad(dxMemR_Uzl, ndi(), dmsql::qrSelUzl, QStringLiteral("Uzl.dbf"), false);
        if (districts && !loadVzl())
            return false;
        return guardedLoad(dxMemAccKr, ndi(), dmsql::qrBookAccKr, QStringLiteral("AccDisKr.dbf"), false,
                           maskParams(accDisKrMasks(settings().VidB)));
    case Book::Acc:
        return guardedLoad(dxMemR_ACC, ndi(), dmsql::qrBookAcc, QStringLiteral("Accounts.dbf"), false,
                           maskParams(accountMasks(settings().VidB)));
    case Book::Fpo:
        if (!guardedLoad(dxMemR_FPO, data(), dmsql::qrBookFpo, QStringLiteral("Fpo.dbf"), false))
            return false;
        return !districts || loadVzl();
    case Book::BNK:
        return guardedLoad(dxMemR_ZPB, ndi(), dmsql::qrSelBNK, QStringLiteral("Bnk.dbf"), false);
    case Book::Bnp:
        return guardedLoad(dxMemR_BNP, ndi(), dmsql::qrSelBnp, QStringLiteral("Bnp.dbf"), false);
    case Book::OTRIM:
        return guardedLoad(dxMemR_OTR, ndi(), dmsql::qrBookOtr, QStringLiteral("Otrim.dbf"), false);
    case Book::RSK:
        return guardedLoad(dxMemR_SK, ndi(), dmsql::qrSelRSK, QStringLiteral("Rsk.dbf"), false);
    case Book::Kvkmb:
        // The book reads the departmental classification through the shared data set, which is
        // read afresh with it.
        return guardedLoad(dxMemKvkMB, ndi(), dmsql::qrSelKVK_MB, QStringLiteral("Kvk_MB.dbf"), false) &&
               guardedLoad(qrSelKVK_MB, ndi(), dmsql::qrSelKVK_MB, QStringLiteral("Kvk_MB.dbf"), false);
    case Book::KpkMb:
        return guardedLoad(dxMemR_ZppMb, ndi(), dmsql::qrSelKpkMb, QStringLiteral("PklvidMB.dbf"), false);
    case Book::Kfk:
    case Book::KEKVn:
    case Book::NDI:
        return true;
    }
    return true;
}

QString Tdm::bookFileOf(const MemTable& cache) const {
    // The name noted at the failed read comes first, because it is the one the user was shown; the
    // list below serves tables with no such note.
    const auto it = m_unread.constFind(&cache);
    if (it != m_unread.cend())
        return *it;
    const std::pair<const MemTable*, const char*> books[] = {
        {&dxMemR_ZPBudg, "Budget.dbf"}, {&dxMemR_ZPB, "Bnk.dbf"},         {&dxMemR_ZPF, "Klvid.dbf"},
        {&dxMemR_ZPP, "Pklvid.dbf"},    {&dxMemR_ZppMb, "PklvidMB.dbf"},  {&dxMemR_ZPK, "Klstt.dbf"},
        {&dxMemR_BNP, "Bnp.dbf"},       {&dxMemR_SK, "Rsk.dbf"},          {&dxMemR_Uzl, "Uzl.dbf"},
        {&dxMemR_Vzl, "Uzl.dbf"},       {&dxMemR_ACC, "Accounts.dbf"},    {&dxMemR_OTR, "Otrim.dbf"},
        {&dxMemAccD, "AccDistr.dbf"},   {&dxMemAccKr, "AccDisKr.dbf"},    {&dxMemR_FPO, "Fpo.dbf"},
        {&dxMemKvkMB, "Kvk_mb.dbf"},    {&qrSelKVK_MB, "Kvk_mb.dbf"},     {&qrSelTPklvkmb, "TPklvkmb.dbf"},
    };
    // Tables are recognised by address, so only the members of this Tdm are known; a copy of one,
    // or another table, gives an empty name.
    for (const auto& [table, file] : books)
        if (table == &cache)
            return QString::fromLatin1(file);
    return {};
}

// Throws when the table cannot be trusted to say that a code is absent: its last read failed, or
// it is a folder book lacking the asked column. With an empty column name only the first is
// checked.
void Tdm::requireBook(const MemTable& cache, const QString& column) const {
    const auto it = m_unread.constFind(&cache);
    if (it != m_unread.cend())
        throw BookUnreadError(*it);
    if (column.isEmpty() || cache.fieldIndex(column) >= 0)
        return;
    // The books of the folder change have their columns once a folder is connected, unless their
    // file could not be read; the others are filled when a window needs them, and one not yet
    // filled simply holds nothing.
    const MemTable* const folderBooks[] = {&dxMemR_Uzl, &dxMemR_ZPB, &dxMemR_ZPBudg, &dxMemR_ZPP, &dxMemR_ZPF,
                                           &dxMemR_ZppMb, &dxMemR_ZPK, &dxMemR_BNP, &dxMemR_SK};
    for (const MemTable* book : folderBooks)
        if (book == &cache)
            throw BookUnreadError(bookFileOf(cache));
}

bool Tdm::findInBook(MemTable& cache, const QString& column, const QVariant& code) const {
    // A null code is simply not found, and this is decided before the book is checked, so an empty
    // field raises no error about an unread book.
    if (code.isNull())
        return false;
    requireBook(cache, column);
    return cache.fieldIndex(column) >= 0 && cache.locate(column, {code});
}

// An empty result means the code was found. Otherwise it is the caller's text for a missing code,
// or, when the book could not be read, the text that says so, so a correct code is not reported as
// wrong because of a bad file.
QString Tdm::checkInBook(MemTable& cache, const QString& column, const QVariant& code, const QString& missing) const {
    try {
        return findInBook(cache, column, code) ? QString() : missing;
    } catch (const BookUnreadError& e) {
        return e.userMessage();
    }
}

// Uses findRow on a const table, so the current row stays where it is, unlike the locate in
// findInBook. It does not look at m_unread: a name comes from whatever rows the table holds, and
// is empty when there is no match.
QString Tdm::nameInBook(const MemTable& cache, const QString& column, const QVariant& code, const QString& nameColumn) {
    if (code.isNull() || cache.fieldIndex(column) < 0 || cache.fieldIndex(nameColumn) < 0)
        return QString();
    const int row = cache.findRow(column, {code});
    return row >= 0 ? FixUkrLetters(cache.value(row, nameColumn).toString()) : QString();
}

void Tdm::closeQueries() { qrSelTPklvkmb.setFields({}); }

// A missing column and a missing current row both give an invalid value, which budgetText turns
// into an empty text.
QVariant Tdm::budgetValue(const QString& column) const {
    const int col = dxMemR_ZPBudg.fieldIndex(column);
    if (col < 0 || dxMemR_ZPBudg.currentRow() < 0)
        return QVariant();
    return dxMemR_ZPBudg.value(col);
}

QString Tdm::budgetText(const QString& column) const {
    const QVariant v = budgetValue(column);
    return v.isValid() ? v.toString() : QString();
}

// Only the first two parts are used, so the three-part and four-part forms work alike:
// "0100000000-12-Назва" looks for Code "0100000000" and Kvk 12 as a number. When the second part
// is not a whole number nothing is searched and the current row does not move.
bool Tdm::locateBudget(const QString& budgText) {
    const std::optional<qint64> kvk = budgKvk(budgText);
    if (!kvk)
        return false;
    try {
        return dxMemR_ZPBudg.locate(QStringLiteral("Code;Kvk"), {budgCode(budgText), *kvk});
    } catch (const MemTableError&) {
        return false;  // a budget book without these columns has no such row
    }
}

// Moves off a current row whose Tag is 3 or 50 to the first row whose Tag is null or 0. Gives true
// only when it moved; with another Tag, or with no such row to go to, the current row stays and
// the result is false.
bool Tdm::leaveUnstoredBudget() {
    MemTable& c = dxMemR_ZPBudg;
    const int tag = c.fieldIndex(QStringLiteral("Tag"));
    if (tag < 0 || c.currentRow() < 0)
        return false;
    // An edit in progress is posted first, so that Tag is read from the finished row and the
    // current row can then change.
    if (c.state() != MemTable::State::Browse)
        c.post();
    auto stored = [&](int row) {
        const QVariant v = c.value(row, tag);
        return v.isNull() || v.toInt() == 0;
    };
    const int current = c.currentRow();
    const int state = stored(current) ? 0 : c.value(current, tag).toInt();
    if (state != 3 && state != 50)
        return false;
    for (int row = 0; row < c.rowCount(); ++row) {
        if (stored(row)) {
            c.setCurrentRow(row);
            return true;
        }
    }
    return false;
}

namespace {
QString wholeNumber(const QVariant& v) {
    // A missing KVK is written as "0", which keeps the second part of the budget text a number
    // that budgKvk can read back. A numeric 12.0 is written as "12", and a text that is no number
    // stays as it is.
    if (!v.isValid())
        return QStringLiteral("0");
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString();
}
}  // namespace

// Built from the current row of the budget book, so the caller must have placed it first, as
// loadBudgets does.
QString Tdm::budgetThreeParts() const {
    return budgThreeParts(budgetText(QStringLiteral("Code")), wholeNumber(budgetValue(QStringLiteral("Kvk"))),
                          budgetText(QStringLiteral("Name")));
}

QString Tdm::budgetFourParts() const {
    return budgFourParts(budgetText(QStringLiteral("Code")), wholeNumber(budgetValue(QStringLiteral("Kvk"))),
                         budgetText(QStringLiteral("Vidb")), budgetText(QStringLiteral("Name")));
}

// ---------------------------------------------------------------------------------------------
// Shared statements

void Tdm::InsertAccount(const QVariant& sk, const QString& account, const QString& naz, const QVariant& kpk,
                        const QVariant& tag) {
    // Only the table in the folder gets the new account; dxMemR_ACC shows it after the next SelACC
    // or prepareBook. No check for an existing account is made here.
    execute(ndi(), dmsql::qrInACC,
            {{"SK", sk}, {"ACCOUNT", account}, {"NAZ", naz}, {"KPK", kpk}, {"TAG", tag}});
}

void Tdm::InsertOtr(const QVariant& mfop, const QString& scep, const QString& kokpo, const QString& polut,
                    const QVariant& tag) {
    execute(ndi(), dmsql::qrInOTR, {{"Mfop", mfop}, {"Scep", scep}, {"Kokpo", kokpo}, {"Polut", polut}, {"Tag", tag}});
}

namespace {
// A text key as the table keeps it (trailing blanks dropped), bound blank rather than NULL.
QString keyText(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    // The literal is empty but not null: a null text would be bound as NULL, and in SQL a
    // comparison with NULL matches no row.
    return end == 0 ? QStringLiteral("") : text.left(end);
}
}  // namespace

// The row is found by MFOP, SCEP and KOKPO together, and only the two text keys are trimmed; the
// name is stored as given. A result of 0 means that no row had these keys.
qint64 Tdm::UpdateOtrName(const QString& polut, const QVariant& mfop, const QString& scep, const QString& kokpo) {
    return execute(ndi(), dmsql::qrUpOTR,
                   {{"POLUT", polut}, {"MFOP", mfop}, {"SCEP", keyText(scep)}, {"KOKPO", keyText(kokpo)}});
}

void Tdm::InsertBnp(const QVariant& nom, const QString& nap, const QVariant& nomg) {
    execute(ndi(), dmsql::qrInBNP, {{"Nom", nom}, {"Nap", nap}, {"Nomg", nomg}});
}

qint64 Tdm::MaxBnpNom() {
    sql::Query q(ndi(), dmsql::qrBnpNom);
    q.exec();
    // No row and a NULL both come out as 0, so a caller that adds one starts an empty book at 1.
    return q.rowCount() > 0 ? VarNvl(q.value(0, 0), 0).toLongLong() : 0;
}

// An empty list of masks stands for those of the current VidB. Like the other Sel methods it calls
// load directly, so a failure reaches the caller as an exception and the earlier rows remain.
void Tdm::SelACC(const QString& paSk, const QStringList& masks) {
    QVariantMap p = maskParams(masks.isEmpty() ? accountMasks(settings().VidB) : masks);
    p.insert(QStringLiteral("paSk"), paSk);
    load(dxMemR_ACC, ndi(), dmsql::qrSelACC, p);
}

void Tdm::SelOtr(const QVariant& mfop) { load(dxMemR_OTR, ndi(), dmsql::qrSelOtr, {{"paMfop", mfop}}); }

void Tdm::SelAccKr(const QStringList& masks, const QVariant& kpk, const QVariant& sk) {
    QVariantMap p = maskParams(masks);
    p.insert(QStringLiteral("paKpk"), kpk);
    p.insert(QStringLiteral("paSk"), sk);
    load(dxMemAccKr, ndi(), dmsql::qrSelAccKr, p);
}

void Tdm::SelFpo(const QVariant& uzl) { load(dxMemR_FPO, data(), dmsql::qrSelFpo, {{"paUzl", uzl}}); }

// The subset replaces the whole content of dxMemR_ZPK, so later checks of economic codes see only
// these rows until loadEconomicCodes reads the full book again.
void Tdm::SelKekv(const QString& subsetSql) {
    try {
        load(dxMemR_ZPK, ndi(), subsetSql);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        // After a failure the rows of the previous selection are still in the table; the mark
        // makes requireBook refuse them, while the exception itself goes on to the caller, who has
        // to tell the user.
        m_unread.insert(&dxMemR_ZPK, QStringLiteral("Klstt.dbf"));
        throw;
    }
}
