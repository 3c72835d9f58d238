/*
 * Stores, numbers, deletes and reads for print the documents of three working sets, kept in the
 * tables URZB, FINZB and QV. The state OP of the current row decides what a save does: 1 updates
 * its record, 2 inserts a new one, other values write nothing. An edit needs rememberEdit before
 * the row changes, because the save compares the record with that image under the save lock. A
 * record that no longer matches goes to refuse, which loads the set again and throws
 * StaleDocument. Row numbers taken earlier are void after that. Deletes check the whole group
 * before the first statement runs.
 */
#include "documents/DocumWriters.h"

#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/Words.h"

#include <QVariantMap>

namespace docs {

// --- statements ----------------------------------------------------------------------------------
//
// Texts of blank-able key columns are matched with IFNULL(x, ''), because a blank field reads back
// as NULL. A document the register changes, deletes or prints is its record (:paRec), checked
// beforehand to hold what the register read; a record in state 3 is one being deleted.

namespace docsql {
namespace {
// Matches nothing when the record is missing or already in state 3, so a count of 1 from run()
// shows that the write took place. IFNULL is needed because a blank OP would make the comparison
// NULL and leave the record out. It stands above the statements that append it, since the
// constants of one file are initialised from top to bottom.
const QString kRecord = QStringLiteral("rowid = :paRec AND IFNULL(OP, 0) <> 3");
}  // namespace

// Each parameter needs a value of the same name from orderValues(t, true), so a column added here
// has to be added there too.
const QString qrInR_ZP = QStringLiteral(
    "INSERT INTO QV (OP, ND, DA, MFOP, NLSA, KOKPOR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, S1, KEKV1, S2, KEKV2, "
    "S3, KEKV3, S4, NAZB, MFO, NLSK, KOKPO, POLUT, NAZ, VZK, SK, NAMER, DATERZ, NREE, PRM1, NDOC, DATEDOC, NDOCU, "
    "DATEDOCU) VALUES (:OP, :ND, :DA, :MFOP, :NLSA, :KOKPOR, :RRAX, :KVK, :KPK, :KPOL, :S, :KFK, :KEKV, :S1, "
    ":KEKV1, :S2, :KEKV2, :S3, :KEKV3, :S4, :NAZB, :MFO, :NLSK, :KOKPO, :POLUT, :NAZ, :VZK, :SK, :NAMER, "
    ":DATERZ, :NREE, :PRM1, :NDOC, :DATEDOC, :NDOCU, :DATEDOCU)");
// OP, NLSA and NREE are left out: an edit keeps the payer account the order was created with.
// orderValues supplies these three only for an insert.
const QString qrUpR_ZP = QStringLiteral(
    "UPDATE QV SET ND = :ND, DA = :DA, VZK = :VZK, MFOP = :MFOP, KOKPOR = :KOKPOR, NAMER = :NAMER, S = :S, "
    "SK = :SK, RRAX = :RRAX, KVK = :KVK, KPK = :KPK, KPOL = :KPOL, KFK = :KFK, KEKV = :KEKV, S1 = :S1, "
    "KEKV1 = :KEKV1, S2 = :S2, KEKV2 = :KEKV2, S3 = :S3, KEKV3 = :KEKV3, S4 = :S4, NAZB = :NAZB, MFO = :MFO, "
    "NLSK = :NLSK, KOKPO = :KOKPO, POLUT = :POLUT, NAZ = :NAZ, DATERZ = :DATERZ, PRM1 = :PRM1, NDOC = :NDOC, "
    "DATEDOC = :DATEDOC, NDOCU = :NDOCU, DATEDOCU = :DATEDOCU WHERE ") + kRecord;
// There is no state test here: qrUpOp runs first and puts the record in state 3, which kRecord
// would then exclude.
const QString qrDelR_ZP = QStringLiteral("DELETE FROM QV WHERE rowid = :paRec");
// The first of the two steps of a delete. Once it has run, isLive no longer counts the record as
// live.
const QString qrUpOp = QStringLiteral("UPDATE QV SET OP = 3 WHERE ") + kRecord;

const QString qrInR_ZU = QStringLiteral(
    "INSERT INTO URZB (OP, NP, DATER, EDRPOUR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, SO, DATEDOC, NDOC, NOTE, SK, "
    "NAMER, DATEPOCH, DATETERM, BUDGET, NREE) VALUES (:OP, :NP, :DATER, :EDRPOUR, :RRAX, :KVK, :KPK, :KPOL, :S, "
    ":KFK, :KEKV, :SO, :DATEDOC, :NDOC, :NOTE, :SK, :NAMER, :DATEPOCH, :DATETERM, :BUDGET, :NREE)");
// NP, RRAX and NREE are not written, so an edited commitment keeps the number it was given, even
// when its DATER changes.
const QString qrUpR_ZU = QStringLiteral(
    "UPDATE URZB SET EDRPOUR = :EDRPOUR, NAMER = :NAMER, S = :S, SK = :SK, KVK = :KVK, KPK = :KPK, KPOL = :KPOL, "
    "KFK = :KFK, KEKV = :KEKV, SO = :SO, DATEDOC = :DATEDOC, NDOC = :NDOC, NOTE = :NOTE, DATETERM = :DATETERM, "
    "DATEPOCH = :DATEPOCH, BUDGET = :BUDGET, DATER = :DATER WHERE ") + kRecord;
const QString qrDelR_ZU = QStringLiteral("DELETE FROM URZB WHERE rowid = :paRec");
const QString qrUpOpU = QStringLiteral("UPDATE URZB SET OP = 3 WHERE ") + kRecord;
// Numbers run separately for each combination of register date, account and NREE. With no matching
// record MAX still returns one row, holding NULL.
const QString qrUrzbNp = QStringLiteral(
    "SELECT MAX(NP) AS NP1 FROM URZB WHERE DATER = :paDATER AND IFNULL(RRAX, '') = :paRRAX AND NREE = :paNREE "
    "AND IFNULL(OP, 0) <> 3");

const QString qrInR_ZF = QStringLiteral(
    "INSERT INTO FINZB (OP, NP, DATER, EDRPOUR, RRAX, KVK, KPK, KPOL, S, KFK, KEKV, SO, NAZB, MFOK, NLSK, DATEDOC, "
    "NDOC, DATEDOCF, NDOCF, NOTE, EDRPOUK, POLUT, SK, NAMER, DATERZ, NPRZ, BUDGET, NREE) VALUES (:OP, :NP, "
    ":DATER, :EDRPOUR, :RRAX, :KVK, :KPK, :KPOL, :S, :KFK, :KEKV, :SO, :NAZB, :MFOK, :NLSK, :DATEDOC, :NDOC, "
    ":DATEDOCF, :NDOCF, :NOTE, :EDRPOUK, :POLUT, :SK, :NAMER, :DATERZ, :NPRZ, :BUDGET, :NREE)");
const QString qrUpR_ZF = QStringLiteral(
    "UPDATE FINZB SET EDRPOUR = :EDRPOUR, NAMER = :NAMER, S = :S, SK = :SK, KVK = :KVK, KPK = :KPK, "
    "KPOL = :KPOL, KFK = :KFK, KEKV = :KEKV, SO = :SO, NAZB = :NAZB, MFOK = :MFOK, DATEDOC = :DATEDOC, "
    "NDOC = :NDOC, NOTE = :NOTE, NLSK = :NLSK, EDRPOUK = :EDRPOUK, POLUT = :POLUT, NPRZ = :NPRZ, "
    "DATERZ = :DATERZ, BUDGET = :BUDGET, DATEDOCF = :DATEDOCF, NDOCF = :NDOCF, DATER = :DATER WHERE ") + kRecord;
const QString qrDelR_ZF = QStringLiteral("DELETE FROM FINZB WHERE rowid = :paRec");
const QString qrUpOpF = QStringLiteral("UPDATE FINZB SET OP = 3 WHERE ") + kRecord;
const QString qrFinzbNp = QStringLiteral(
    "SELECT MAX(NP) AS NP1 FROM FINZB WHERE DATER = :paDATER AND IFNULL(RRAX, '') = :paRRAX AND NREE = :paNREE "
    "AND IFNULL(OP, 0) <> 3");

// The state condition stays in the print's statement, so a record in state 3 gives an empty result
// and not a printed order.
const QString qrSelR_ZP1 = QStringLiteral("SELECT * FROM QV WHERE ") + kRecord;

// ND is compared as text, so the maximum is the largest number only while numbers are
// right-aligned: a blank sorts before a digit, which puts a padded 9 below a padded 10, while a
// bare 9 would come out above a bare 10. Kinds 2, 5 and 6 share one sequence per account, with no
// limit by date.
const QString qrMaxNdBudget =
    QStringLiteral("SELECT MAX(ND) AS ND1 FROM QV WHERE IFNULL(NLSA, '') = :paNLSA AND VZK IN (6, 2, 5)");
// Kind 7 has its own sequence, so on one account it may use numbers that the other kinds use as
// well.
const QString qrMaxNdCash = QStringLiteral("SELECT MAX(ND) AS ND1 FROM QV WHERE IFNULL(NLSA, '') = :paNLSA AND VZK = 7");
// The table name is pasted into the text because SQL does not take a table name as a bound
// parameter. registerSelect passes fixed names only.
QString commitmentSelect(const QString& table) {
    return QStringLiteral("SELECT * FROM\n") + table +
           QStringLiteral("\nWHERE DATER BETWEEN :stDa AND :FinDA AND RRAX = :acc AND SK = :fund");
}
const QString qrSelR_ZP =
    QStringLiteral("SELECT * FROM QV WHERE DA BETWEEN :stDa AND :FinDA AND NLSA = :acc AND SK = :fund");
// Adds the record number by replacing the text "SELECT *" of the base statement. The base
// statements must keep exactly that wording, with one blank: otherwise nothing is replaced, rows
// load without a record number, and whatNow has to find their records by value.
QString registerSelect(DocTab tab) {
    const QString all = QStringLiteral("SELECT rowid AS %1, *").arg(kRecNoColumn);
    switch (tab) {
    case DocTab::Legal: return QString(commitmentSelect(QStringLiteral("URZB"))).replace(QStringLiteral("SELECT *"), all);
    case DocTab::Financial:
        return QString(commitmentSelect(QStringLiteral("FINZB"))).replace(QStringLiteral("SELECT *"), all);
    case DocTab::Orders: break;
    }
    return QString(qrSelR_ZP).replace(QStringLiteral("SELECT *"), all);
}
}  // namespace docsql

namespace docstr {
const QString AddedOrder = QStringLiteral("Додано документ за №%1 від %2.");
const QString AddedCommitment = QStringLiteral("Додано запис за №%1 від %2.");
// A question consists of AskMarked or AskOne, a line break and the ending for the tab.
const QString AskMarked = QStringLiteral("Ви бажаєте вилучити відмічені записи");
const QString AskOne = QStringLiteral("Ви бажаєте вилучити запис");
const QString OfLegal = QStringLiteral(" з бази юридичних зобов\"язань?");
const QString OfFinancial = QStringLiteral(" з бази фінансових зобов\"язань?");
const QString OfOrders = QStringLiteral(" з бази платіжних документів?");
const QString ProgressHeader = QStringLiteral("вилучення відмічених документів з бази...");
const QString StepLegal = QStringLiteral("вилучення зобо\"язання №  ");
const QString StepOrder = QStringLiteral("вилучення платіжного документа № ");
const QString CascadeFirst = QStringLiteral("Фінзобо\"язання № ");
const QString CascadeAfter = QStringLiteral(" вилучено з бази фінансових зобов\"язань.");
const QString CascadeQuestion =
    QStringLiteral("Ви бажаєте одночасно вилучити платіжні доручення, які відповідають вилученому фінзобов\"язанню?");
const QString OrderNotFound =
    QStringLiteral("Платіжний документ №%1 від %2 не знайдено в базі: зміни не збережено");
const QString CommitmentNotFound = QStringLiteral("Зобов\"язання №%1 від %2 не знайдено в базі: зміни не збережено");
const QString BadOrderNo = QStringLiteral("'%1' не є цілим числом");
// In this and the following refusals %1 takes the result of documentName, which already includes
// the number and the date.
const QString ChangedNotSaved = QStringLiteral(
    "%1 змінено або вилучено в іншій копії програми після завантаження: зміни не збережено. "
    "Документи завантажено знову.");
const QString GoneNotSaved = QStringLiteral(
    "%1 вилучено в іншій копії програми після завантаження: зміни не збережено. Документи завантажено знову.");
const QString ChangedNotDeleted = QStringLiteral(
    "%1 змінено або вилучено в іншій копії програми після завантаження. Нічого не вилучено, документи "
    "завантажено знову.");
const QString AlreadyDeleted =
    QStringLiteral("%1 уже вилучено в іншій копії програми. Нічого не вилучено, документи завантажено знову.");
const QString ChangedNotPrinted = QStringLiteral(
    "%1 змінено або вилучено в іншій копії програми після завантаження. Нічого не надруковано, документи "
    "завантажено знову.");
const QString GoneNotPrinted = QStringLiteral(
    "%1 вилучено в іншій копії програми після завантаження. Нічого не надруковано, документи завантажено знову.");
const QString CascadeRefused = QStringLiteral(
    "%1 змінено або вилучено в іншій копії програми після завантаження. Платіжні доручення фінзобов\"язання "
    "не вилучено, документи завантажено знову.");
const QString NamedOrder = QStringLiteral("Платіжний документ №%1 від %2");
const QString NamedLegal = QStringLiteral("Юридичне зобов\"язання №%1 від %2");
const QString NamedFinancial = QStringLiteral("Фінансове зобов\"язання №%1 від %2");
}  // namespace docstr

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

sql::Connection& data() { return dm->data(); }

// Callers that change or delete one record test the result for exactly 1, so the count must be
// passed on unchanged.
qint64 run(const QString& sqlText, const QVariantMap& params) { return Tdm::execute(data(), sqlText, params); }

// An invalid date is bound as NULL, so an empty date field is stored blank.
QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant moneyParam(const MemTable& t, const QString& name) { return QVariant::fromValue(t.money(name)); }
QString trimmed(const MemTable& t, const QString& name) { return t.text(name).trimmed(); }

// The key of a commitment with the register date `dater`.
QVariantMap commitKey(const MemTable& t, const QDate& dater) {
    QVariantMap p;
    p.insert(QStringLiteral("paNREE"), t.integer(QStringLiteral("NREE")));
    p.insert(QStringLiteral("paNP"), t.integer(QStringLiteral("NP")));
    p.insert(QStringLiteral("paRRAX"), trimmed(t, QStringLiteral("RRAX")));
    // A NULL here equals no DATER in SQL, so without a register date the search for the last
    // number finds nothing.
    p.insert(QStringLiteral("paDATER"), dateParam(dater));
    return p;
}

// Statement values taken from the current row of a working set, each by the rule of its column.
struct RowParams {
    // Held by reference: each call reads whichever row is current at that moment, so the cursor
    // must not move while the values are collected.
    const MemTable& t;
    QVariantMap p;
    // The parameter gets the column's own name, which lets the savers bind the whole map in one
    // loop.
    void text(const char* name) { p.insert(QString::fromLatin1(name), t.text(QString::fromLatin1(name))); }
    void latin(const char* name) { p.insert(QString::fromLatin1(name), UkrIToLatin(t.text(QString::fromLatin1(name)))); }
    void integer(const char* name) { p.insert(QString::fromLatin1(name), t.integer(QString::fromLatin1(name))); }
    void money(const char* name) { p.insert(QString::fromLatin1(name), moneyParam(t, QString::fromLatin1(name))); }
    void date(const char* name) { p.insert(QString::fromLatin1(name), dateParam(t.date(QString::fromLatin1(name)))); }
};

// The values of an order row as its INSERT (insert) or UPDATE writes them.
QVariantMap orderValues(const MemTable& t, bool insert) {
    // p is another name for the map inside r, so the calls on r and the direct inserts below fill
    // the same result.
    RowParams r{t, {}};
    QVariantMap& p = r.p;

    r.text("ND");
    r.date("DA");
    for (const char* n : {"MFOP", "KVK", "KPK", "KPOL", "KFK", "KEKV", "KEKV1", "KEKV2", "KEKV3", "MFO", "VZK", "SK"})
        r.integer(n);
    for (const char* n : {"KOKPOR", "RRAX", "NLSK", "KOKPO", "PRM1"})
        r.text(n);
    for (const char* n : {"S", "S1", "S2", "S3", "S4"})
        r.money(n);
    for (const char* n : {"POLUT", "NAMER", "NAZ"})
        r.latin(n);
    // The bank's name is converted only when the order is new.
    if (insert)
        r.latin("NAZB");
    else
        r.text("NAZB");
    r.date("DATERZ");
    r.date("DATEDOC");
    r.date("DATEDOCU");
    // Commitment numbers go with orders of a fund other than 0 that are not inter-budget transfers.
    const bool withCommitment =
        t.integer(QStringLiteral("SK")) != 0 && t.integer(QStringLiteral("VZK")) != 5;
    // Stored as the commitments store their numbers, so that the remainders and the cascade delete
    // find the order by the commitment's number.
    p.insert(QStringLiteral("NDOC"), withCommitment ? UkrIToLatin(t.text(QStringLiteral("NDOC"))) : QString());
    // For example, SK 1 with VZK 2 stores both commitment numbers, while SK 1 with VZK 5, or SK 0
    // with whatever kind, stores them empty. The dates DATEDOC and DATEDOCU are written in either
    // case.
    p.insert(QStringLiteral("NDOCU"), withCommitment ? UkrIToLatin(t.text(QStringLiteral("NDOCU"))) : QString());
    // The row itself shows state 2 at this point, but the record starts with 0: "new" is a state
    // of the window and is not stored.
    if (insert) {
        p.insert(QStringLiteral("OP"), 0);
        p.insert(QStringLiteral("NLSA"), t.text(QStringLiteral("NLSA")));
        p.insert(QStringLiteral("NREE"), 0);
    }
    return p;
}

// The programme and functional codes of a commitment by the kind of the current budget.
void putCodes(QVariantMap& p, const MemTable& t) {
    // ДБ stores KPK alone, ТКВМБ stores KFK alone, ПКВМБ stores both, and another kind stores
    // neither. The code that does not apply is bound as NULL, so an update also clears a value
    // stored earlier.
    const QString vidB = settings().VidB;
    const bool kpk = vidB == QStringLiteral("ДБ") || vidB == QStringLiteral("ПКВМБ");
    const bool kfk = vidB == QStringLiteral("ПКВМБ") || vidB == QStringLiteral("ТКВМБ");
    p.insert(QStringLiteral("KPK"), kpk ? QVariant(t.integer(QStringLiteral("KPK"))) : QVariant());
    p.insert(QStringLiteral("KFK"), kfk ? QVariant(t.integer(QStringLiteral("KFK"))) : QVariant());
}

// Collects the columns both commitment tables share, then those of the given tab. OP, NP, RRAX and
// NREE are missing on purpose: the UPDATE texts have no parameters for them, and saveCommitment
// adds them for an insert.
QVariantMap commitValues(const MemTable& t, DocTab tab, bool insert) {
    RowParams r{t, {}};
    QVariantMap& p = r.p;

    r.text("EDRPOUR");
    r.latin("NAMER");
    r.money("S");
    r.money("SO");
    for (const char* n : {"SK", "KVK", "KPOL", "KEKV"})
        r.integer(n);
    putCodes(p, t);
    r.date("DATEDOC");
    r.text("BUDGET");
    r.date("DATER");
    // NOTE is text in a legal commitment and a date in a financial one, so it cannot be bound with
    // the shared columns above.
    if (tab == DocTab::Legal) {
        r.latin("NDOC");
        r.latin("NOTE");
        r.date("DATETERM");
        r.date("DATEPOCH");
    } else {
        // The legal commitment's number, stored as the legal commitments store it.
        r.latin("NDOC");
        r.date("NOTE");  // the repayment date
        // The bank's name is converted only when the commitment is new.
        if (insert)
            r.latin("NAZB");
        else
            r.text("NAZB");
        r.integer("MFOK");
        r.text("NLSK");
        r.text("EDRPOUK");
        r.latin("POLUT");
        r.integer("NPRZ");
        r.date("DATERZ");
        r.date("DATEDOCF");
        r.latin("NDOCF");
    }
    return p;
}

// The state of a row; blank counts as 0.
qint64 opOf(const MemTable& t, int row) {
    // Takes the row as an argument, so a whole set can be scanned for states without moving its
    // cursor.
    const QVariant v = t.value(row, QStringLiteral("OP"));
    return v.isNull() ? 0 : v.toLongLong();
}

// Acts on the current row, so a caller working through several rows has to move the cursor first.
void setOp(MemTable& t, qint64 op) {
    t.setValue(QStringLiteral("OP"), op);
    t.post();
}

}  // namespace

// The text is kept twice: as UTF-8 for what(), and as the QString it came in.
DocumError::DocumError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}


// For example, 42 becomes eight blanks followed by 42. A number with more than ten digits is kept
// whole, not cut.
QString padDocNo(qint64 number) { return QString::number(number).rightJustified(10, QLatin1Char(' ')); }

// Returns the shared set in dm, not a copy, so changes made through it are seen by the whole
// register.
MemTable& TDocumWriters::set(DocTab tab) {
    switch (tab) {
    case DocTab::Legal:
        return dm->dxMemR_ZU;
    case DocTab::Financial:
        return dm->dxMemR_ZF;
    case DocTab::Orders:
        break;
    }
    return dm->dxMemR_ZP;
}

namespace {

// The table of a tab, as statements name it.
QString tableOf(DocTab tab) {
    // The same name goes into the statements and into SaveSection, which keeps the lock on the
    // table that is really written.
    switch (tab) {
    case DocTab::Legal: return QStringLiteral("URZB");
    case DocTab::Financial: return QStringLiteral("FINZB");
    case DocTab::Orders: break;
    }
    return QStringLiteral("QV");
}

// How the user's texts name the document an image was read from.
QString documentName(DocTab tab, const RowImage& read) {
    // The values come from the image, not from the row shown: if the user has edited the number,
    // the message still names the document by the number it was read with.
    const auto text = [&](const char* column) { return read.value(QString::fromLatin1(column)).toString().trimmed(); };
    const auto date = [&](const char* column) { return text::shortDate(read.value(QString::fromLatin1(column)).toDate()); };
    switch (tab) {
    case DocTab::Legal: return docstr::NamedLegal.arg(text("NDOC"), date("DATEDOC"));
    case DocTab::Financial: return docstr::NamedFinancial.arg(text("NDOCF"), date("DATEDOCF"));
    case DocTab::Orders: break;
    }
    return docstr::NamedOrder.arg(text("ND"), date("DA"));
}

// Whether record `rec` of `table` is there, not deleted and not in state 3 (a delete under way).
bool isLive(const QString& table, const QVariant& rec) {
    // A missing record is not live, while a blank OP is. This is the same rule as in kRecord, so a
    // record accepted here can also be matched by the updates.
    sql::Query q(data(), QStringLiteral("SELECT OP FROM %1 WHERE rowid = :paRec").arg(table));
    q.bind(QStringLiteral("paRec"), rec);
    q.exec();
    if (q.rowCount() != 1)
        return false;
    const QVariant op = q.value(0, 0);
    return op.isNull() || op.toLongLong() != 3;
}

// What has become of the document read as `read`, seen under the save lock of its table.
enum class Now { Holds, Changed, Gone };

// `read` without a record number (a row loaded without one) is the first live record holding its
// values, and then takes its number.
Now whatNow(const QString& table, RowImage& read) {
    // A live record under the number read settles the question at once. If its values differ the
    // answer is Changed, even when some other record now holds the values read.
    if (read.isStored() && isLive(table, read.rec))
        return recordHolds(data(), table, read) ? Now::Holds : Now::Changed;
    // Reached when there is no record number, or no live record under it. Suppose the values read
    // now stand only in record 9: a row read from record 12, which is gone, gives Changed, while a
    // row loaded without a number gives Holds and takes 9 as its record.
    for (qint64 r : recordsHolding(data(), table, read)) {
        if (!isLive(table, r))
            continue;
        if (read.isStored())
            return Now::Changed;  // moved by a compaction: a record number read is not followed
        read.rec = r;
        return Now::Holds;
    }
    // No live record holds the values. With a record number the document counts as gone; without
    // one a deletion cannot be told from a change, so the answer is the more general Changed.
    return read.isStored() ? Now::Gone : Now::Changed;
}

}  // namespace

// The keys must equal the parameter names in the register statements. An empty FundDigit selects
// fund 0.
QVariantMap TDocumWriters::choiceNow() const {
    return {{QStringLiteral("stDa"), stDa},
            {QStringLiteral("FinDA"), FinDA},
            {QStringLiteral("acc"), Account},
            {QStringLiteral("fund"), (FundDigit.isEmpty() ? QStringLiteral("0") : FundDigit).toInt()}};
}

// When LoadedWith is filled, its values are used and not the present choices, so a reload need not
// follow choices altered in the meantime. The cursor ends on the first row; refuse then looks for
// the former one.
void TDocumWriters::loadSet(DocTab tab) {
    MemTable& t = set(tab);
    Tdm::load(t, data(), docsql::registerSelect(tab), LoadedWith.isEmpty() ? choiceNow() : LoadedWith);
    t.first();
}

// The image is built from the working set, not from the table, so for an edit it has to be taken
// before the row is changed.
RowImage TDocumWriters::rowAsRead(DocTab tab, int row) {
    // The state is the window's own: a mark (4) never reaches the table.
    return RowImage::of(set(tab), row, kRecNoColumn, {QStringLiteral("OP")});
}

// What was remembered for this tab is dropped first. With no current row the image therefore stays
// empty, and a later updateRead throws and writes nothing.
void TDocumWriters::rememberEdit(DocTab tab) {
    MemTable& t = set(tab);
    Remembered& r = m_remembered[int(tab)];
    r = {};
    if (t.currentRow() < 0)
        return;
    r.row = t.currentRow();
    // The plain values cover each column, state and record number included, and serve to put the
    // row back. The image taken below serves the comparison with the table.
    for (int c = 0; c < t.fieldCount(); ++c)
        r.values << t.value(r.row, c);
    r.read = rowAsRead(tab, r.row);
    if (tab == DocTab::Orders) {
        OldDocNo = t.text(QStringLiteral("ND"));
        OldDocDate = t.date(QStringLiteral("DA"));
    }
}

// A failed update: the row gets back what the edit operation remembered, else at least the state
// it had before.
void TDocumWriters::restoreEdited(DocTab tab, int previousOp) {
    // The remembered values fit only the row they were taken from, so both the row number and the
    // number of columns must agree. Otherwise one document's values would land in the row of
    // another.
    MemTable& t = set(tab);
    const Remembered& r = m_remembered[int(tab)];
    if (r.row == t.currentRow() && r.values.size() == t.fieldCount()) {
        for (int c = 0; c < t.fieldCount(); ++c)
            t.setValue(c, r.values[c]);
        t.post();
    } else {
        setOp(t, previousOp);
    }
}

// Reads the stored record back into the row, because the writers may have stored something other
// than what was shown, such as text passed through UkrIToLatin or commitment numbers left empty.
// Without this the next check would compare values the table does not hold. If the record cannot
// be found, the row stays as it is.
void TDocumWriters::takeRecord(DocTab tab, int row, const QVariant& rec) {
    MemTable& t = set(tab);
    sql::Query q(data(), QStringLiteral("SELECT * FROM %1 WHERE rowid = :paRec").arg(tableOf(tab)));
    q.bind(QStringLiteral("paRec"), rec);
    q.exec();
    if (q.rowCount() != 1)
        return;
    MemTable::FreezeGuard freeze(t);
    // Noted here and set again at the end, so that the caller's current row is the same
    // afterwards.
    const int current = t.currentRow();
    for (int c = 0; c < q.columnCount(); ++c) {
        const int f = t.fieldIndex(q.column(c).name);
        if (f >= 0)
            t.setValue(row, f, q.value(0, c));
    }
    // The record number is not among the columns selected above, so it is written separately. This
    // is how a newly inserted row gets its number; without it later checks would have to search by
    // value.
    const int recCol = t.fieldIndex(kRecNoColumn);
    if (recCol >= 0)
        t.setValue(row, recCol, rec);
    if (current >= 0)
        t.setCurrentRow(current);
}

// Does not return: it ends in a throw, which is why the switch cases that call it need no break.
// The image is used to find the document again in the reloaded set, with its former position as an
// aid.
void TDocumWriters::refuse(DocTab tab, const RowImage& read, int at, const QString& text) {
    MemTable& t = set(tab);
    // An edit still open is dropped before the rows under it are replaced.
    if (t.state() != MemTable::State::Browse)
        t.cancel();
    try {
        loadSet(tab);
        standOnRowHolding(t, kRecNoColumn, data(), tableOf(tab), read, at);
    } catch (const std::exception&) {
        // What the table holds could not be read: the refusal is what the user learns here.
    }
    // The marks of the set loaded again are gone; the legal and order tabs count theirs.
    int marked = 0;
    // Both sets are counted although only one was loaded again, because marks in the other one are
    // still there.
    for (MemTable* counted : {&dm->dxMemR_ZU, &dm->dxMemR_ZP})
        for (int r = 0; r < counted->rowCount(); ++r)
            marked += opOf(*counted, r) == 4 ? 1 : 0;
    MarkedCount = marked;
    throw StaleDocument(text);
}

// Writes an edited row in four steps: take the image left by rememberEdit, compare it with the
// table, update by record number, then refresh both row and image. params is a copy because the
// record number is added to it.
void TDocumWriters::updateRead(DocTab tab, QVariantMap params) {
    MemTable& t = set(tab);
    const Remembered& remembered = m_remembered[int(tab)];
    // An image taken from another row counts as none. A copy is used because whatNow may fill in
    // its record number.
    RowImage read = remembered.row == t.currentRow() ? remembered.read : RowImage();
    if (read.fields.isEmpty()) {
        // No edit operation read this row.
        if (tab == DocTab::Orders)
            throw DocumError(docstr::OrderNotFound.arg(OldDocNo.trimmed(), text::shortDate(OldDocDate)));
        throw DocumError(docstr::CommitmentNotFound.arg(QString::number(t.integer(QStringLiteral("NP"))),
                                                        text::shortDate(t.date(QStringLiteral("DATER")))));
    }
    const int at = t.currentRow();
    const QString table = tableOf(tab);
    // The lock covers the comparison and the update together; between two separate locks another
    // copy of the program could change the record unnoticed.
    const SaveSection section(data(), {table});
    switch (whatNow(table, read)) {
    case Now::Holds: break;
    case Now::Changed: refuse(tab, read, at, docstr::ChangedNotSaved.arg(documentName(tab, read)));
    case Now::Gone: refuse(tab, read, at, docstr::GoneNotSaved.arg(documentName(tab, read)));
    }
    params.insert(QStringLiteral("paRec"), read.rec);
    const QString& statement = tab == DocTab::Legal       ? docsql::qrUpR_ZU
                               : tab == DocTab::Financial ? docsql::qrUpR_ZF
                                                          : docsql::qrUpR_ZP;
    // Each of the three statements repeats the state condition, so a count of 0 means that the
    // edit reached no record. It is refused like a change found by the comparison.
    if (run(statement, params) != 1)
        refuse(tab, read, at, docstr::ChangedNotSaved.arg(documentName(tab, read)));
    setOp(t, 0);
    takeRecord(tab, t.currentRow(), read.rec);
    // The image now follows the stored record. With the old one, another save of this row without
    // a new rememberEdit would be refused as changed elsewhere.
    m_remembered[int(tab)].read = rowAsRead(tab, t.currentRow());
}

void TDocumWriters::acSavePExecute() {
    MemTable& t = dm->dxMemR_ZP;
    if (t.currentRow() < 0)
        return;
    // An open edit is posted first, so that the state and the values read below are final.
    if (t.state() != MemTable::State::Browse)
        t.post();
    qint64 op = opOf(t, t.currentRow());
    if (op == 1) {
        try {
            updateRead(DocTab::Orders, orderValues(t, false));
        } catch (const StaleDocument&) {
            // refuse has already loaded the set again, so the old row number may belong to another
            // document. Restoring the remembered values here would overwrite it.
            throw;
        } catch (...) {
            restoreEdited(DocTab::Orders, 0);
            throw;
        }
        op = 0;
    }
    if (op == 2) {
        // Stays negative until the INSERT has succeeded. The handler below uses it to tell a row
        // that was never stored from a stored one whose refresh failed.
        qint64 rec = -1;
        try {
            const SaveSection section(data(), {QStringLiteral("QV")});
            sql::Query q(data(), docsql::qrInR_ZP);
            const QVariantMap values = orderValues(t, true);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.bind(it.key(), it.value());
            q.exec();
            rec = q.lastInsertRecord();
            setOp(t, 0);
            takeRecord(DocTab::Orders, t.currentRow(), rec);
        } catch (...) {
            // Only a row without a record is taken out of the set. One that was inserted stays,
            // because the table has it.
            if (rec < 0)
                t.removeCurrent();
            throw;
        }
        // The lock ended with the try block, so other copies of the program do not wait while this
        // message is open.
        ia::ui().information(docstr::AddedOrder.arg(trimmed(t, QStringLiteral("ND")),
                                                     text::shortDate(t.date(QStringLiteral("DA")))));
    }
}

void TDocumWriters::acSaveUExecute(const QDate& oldDater) { saveCommitment(DocTab::Legal, oldDater); }
void TDocumWriters::acSaveFExecute(const QDate& oldDater) { saveCommitment(DocTab::Financial, oldDater); }

// The register date the row had before the edit is what the edit operation read with the rest of
// the row: the record is found by all of it.
void TDocumWriters::saveCommitment(DocTab tab, const QDate& /*oldDater*/) {
    MemTable& t = set(tab);
    if (t.currentRow() < 0)
        return;
    // Posted before the state is read, for the same reason as in acSavePExecute.
    if (t.state() != MemTable::State::Browse)
        t.post();
    const bool legal = tab == DocTab::Legal;
    qint64 op = opOf(t, t.currentRow());
    if (op == 1) {
        try {
            updateRead(tab, commitValues(t, tab, false));
        } catch (const StaleDocument&) {
            // The set is fresh after a refusal, so nothing is restored, unlike in the handler
            // below.
            throw;
        } catch (...) {
            restoreEdited(tab, 0);
            throw;
        }
        op = 0;
    }
    if (op == 2) {
        qint64 np = 0;
        qint64 rec = -1;
        try {
            // The next free number and the row that takes it under one save lock: another copy of
            // the program numbering a commitment of the same register waits for this one's row.
            const SaveSection section(data(), {tableOf(tab)});
            sql::Query q(data(), legal ? docsql::qrUrzbNp : docsql::qrFinzbNp);
            const QVariantMap key = commitKey(t, t.date(QStringLiteral("DATER")));
            q.bind(QStringLiteral("paDATER"), key.value(QStringLiteral("paDATER")));
            q.bind(QStringLiteral("paRRAX"), key.value(QStringLiteral("paRRAX")));
            q.bind(QStringLiteral("paNREE"), key.value(QStringLiteral("paNREE")));
            q.exec();
            // Stored numbers 1, 2 and 5 give 6: gaps are not filled. NULL from MAX reads as 0, so
            // the first commitment of a register gets 1.
            np = (q.rowCount() > 0 ? q.value(0, 0).toLongLong() : 0) + 1;
            QVariantMap p = commitValues(t, tab, true);
            p.insert(QStringLiteral("OP"), 0);
            p.insert(QStringLiteral("NP"), np);
            p.insert(QStringLiteral("RRAX"), t.text(QStringLiteral("RRAX")));
            p.insert(QStringLiteral("NREE"), t.integer(QStringLiteral("NREE")));
            sql::Query insert(data(), legal ? docsql::qrInR_ZU : docsql::qrInR_ZF);
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                insert.bind(it.key(), it.value());
            insert.exec();
            rec = insert.lastInsertRecord();
            // The row receives its number only after the INSERT has succeeded; until then np
            // exists in this function alone.
            t.setValue(QStringLiteral("NP"), np);
            setOp(t, 0);
            takeRecord(tab, t.currentRow(), rec);
        } catch (...) {
            // Without a record the new row is removed, so the set does not show a commitment the
            // table lacks.
            if (rec < 0)
                t.removeCurrent();
            throw;
        }
        ia::ui().information(docstr::AddedCommitment.arg(QString::number(np),
                                                         text::shortDate(t.date(QStringLiteral("DATER")))));
    }
}

QString TDocumWriters::proposeDocNo(int vzk) {
    // Only kind 7 is numbered apart; each other value of vzk continues the sequence shared by
    // kinds 2, 5 and 6.
    sql::Query q(data(), vzk == 7 ? docsql::qrMaxNdCash : docsql::qrMaxNdBudget);
    q.bind(QStringLiteral("paNLSA"), Account.trimmed());
    q.exec();
    // Used as it stands when the account has no orders of these kinds yet. Otherwise a stored
    // maximum of 41 leads to 42, padded to ten characters.
    qint64 next = 1;
    const QVariant max = q.rowCount() > 0 ? q.value(0, 0) : QVariant();
    if (!max.isNull()) {
        bool ok = false;
        const qint64 n = max.toString().trimmed().toLongLong(&ok);
        // A maximum such as 12a cannot be counted on from. The throw comes before NewDocNo is
        // assigned, so the earlier proposal remains.
        if (!ok)
            throw DocumError(docstr::BadOrderNo.arg(max.toString().trimmed()));
        next = n + 1;
    }
    // This is a proposal and reserves nothing: a second call gives the same number again if no
    // order has been stored in between.
    NewDocNo = padDocNo(next);
    return NewDocNo;
}

bool TDocumWriters::openPrintOrder(MemTable& target) {
    const MemTable& t = dm->dxMemR_ZP;
    const int at = t.currentRow();
    // A row this copy has deleted has nothing to print.
    if (at < 0 || opOf(t, at) == 3)
        return false;
    // Not const, because whatNow may supply the record number that the load below binds.
    RowImage read = rowAsRead(DocTab::Orders, at);
    const QString table = tableOf(DocTab::Orders);
    // Checked and read under one lock: the order printed is the record holding what the row shows.
    const SaveSection section(data(), {table});
    switch (whatNow(table, read)) {
    case Now::Holds: break;
    case Now::Changed:
        refuse(DocTab::Orders, read, at, docstr::ChangedNotPrinted.arg(documentName(DocTab::Orders, read)));
    case Now::Gone: refuse(DocTab::Orders, read, at, docstr::GoneNotPrinted.arg(documentName(DocTab::Orders, read)));
    }
    Tdm::load(target, data(), docsql::qrSelR_ZP1, {{QStringLiteral("paRec"), read.rec}});
    // Read under the save lock, which tells nothing of a table cut short: the register's rows
    // were read from it, and so is the order its print says so of.
    target.addCutShortReads(t.cutShortReads());
    return !target.isEmpty();
}

// --- delete --------------------------------------------------------------------------------------

void TDocumWriters::deleteRead(DocTab tab, const QVector<int>& rows, QVector<RowImage> reads, bool progress) {
    // rows and reads run in parallel: reads[i] is the image of row rows[i], so both need the same
    // length and order. reads is a copy because missing record numbers may be filled in during the
    // check.
    MemTable& t = set(tab);
    const QString table = tableOf(tab);
    const SaveSection section(data(), {table});
    // Every record first: a group is deleted whole or not at all.
    for (int i = 0; i < rows.size(); ++i) {
        RowImage& read = reads[i];
        switch (whatNow(table, read)) {
        case Now::Holds: break;
        case Now::Changed: refuse(tab, read, rows[i], docstr::ChangedNotDeleted.arg(documentName(tab, read)));
        case Now::Gone: refuse(tab, read, rows[i], docstr::AlreadyDeleted.arg(documentName(tab, read)));
        }
    }
    const bool legal = tab == DocTab::Legal;
    const QString& mark = legal ? docsql::qrUpOpU : tab == DocTab::Financial ? docsql::qrUpOpF : docsql::qrUpOp;
    const QString& remove = legal ? docsql::qrDelR_ZU : tab == DocTab::Financial ? docsql::qrDelR_ZF : docsql::qrDelR_ZP;
    for (int i = 0; i < rows.size(); ++i) {
        // setOp and the progress texts both work on the current row, so the cursor has to move
        // before either is used.
        t.setCurrentRow(rows[i]);
        // deleteRows asks for progress only for legal commitments and orders, so the else branch
        // can read the columns of an order.
        if (progress) {
            if (legal)
                StepProgress(docstr::StepLegal + trimmed(t, QStringLiteral("NDOC")) + QStringLiteral(" від ") +
                             text::shortDate(t.date(QStringLiteral("DATEDOC"))));
            else
                StepProgress(docstr::StepOrder + trimmed(t, QStringLiteral("ND")) + QStringLiteral(" від ") +
                             text::shortDate(t.date(QStringLiteral("DA"))));
        }
        const QVariantMap rec{{QStringLiteral("paRec"), reads[i].rec}};
        // Checked above under the same lock: a count other than one is a fault of the table.
        if (run(mark, rec) != 1)
            throw DocumError(docstr::ChangedNotDeleted.arg(documentName(tab, reads[i])));
        // Set between the two statements, so that the row agrees with its record if the DELETE
        // fails. After a success the row stays in the set with state 3, and later deletes, prints
        // and cascades pass over it.
        setOp(t, 3);
        if (run(remove, rec) != 1)
            throw DocumError(docstr::ChangedNotDeleted.arg(documentName(tab, reads[i])));
    }
}

// Works on the current row of the financial set, which must be a commitment that has just been
// deleted. Its values can still be read because deleteRead leaves the row in place. If the user
// answers No, the orders stay as they are.
void TDocumWriters::cascade() {
    MemTable& f = dm->dxMemR_ZF;
    const QString ndocf = trimmed(f, QStringLiteral("NDOCF"));
    const QDate datedocf = f.date(QStringLiteral("DATEDOCF"));
    if (!ia::ui().warningYesNo(docstr::CascadeFirst + ndocf + QStringLiteral(" від ") + text::shortDate(datedocf) +
                               docstr::CascadeAfter + kLineBreak + docstr::CascadeQuestion))
        return;
    const QString rrax = trimmed(f, QStringLiteral("RRAX"));
    const QString nlsk = trimmed(f, QStringLiteral("NLSK"));
    const qint64 kekv = f.integer(QStringLiteral("KEKV"));

    // The orders of this commitment (slot 1 only) the register shows and has not deleted: only
    // those, each while its record holds what the register read, and all or none.
    MemTable& p = dm->dxMemR_ZP;
    QVector<int> loaded;
    QVector<RowImage> reads;
    for (int r = 0; r < p.rowCount(); ++r) {
        // A blank KEKV counts as 0 here. An order belongs to the commitment when its NLSA equals
        // the commitment's RRAX and NLSK, KEKV, number and date agree as well; sums are not
        // compared.
        const QVariant kv = p.value(r, QStringLiteral("KEKV"));
        if (opOf(p, r) != 3 && p.value(r, QStringLiteral("NLSA")).toString().trimmed() == rrax &&
            p.value(r, QStringLiteral("NLSK")).toString().trimmed() == nlsk &&
            (kv.isNull() ? 0 : kv.toLongLong()) == kekv &&
            p.value(r, QStringLiteral("NDOC")).toString().trimmed() == ndocf &&
            p.value(r, QStringLiteral("DATEDOC")).toDate() == datedocf) {
            loaded << r;
            reads << rowAsRead(DocTab::Orders, r);
        }
    }
    // With no matching order the method ends before it takes the lock.
    if (loaded.isEmpty())
        return;
    MemTable::FreezeGuard freeze(p);
    const int current = p.currentRow();
    try {
        const QString table = tableOf(DocTab::Orders);
        const SaveSection section(data(), {table});
        // All images are compared before the first order is deleted. A refusal reloads the order
        // set and voids the row numbers in loaded, but its throw leaves the method before they are
        // used again.
        for (int i = 0; i < loaded.size(); ++i)
            if (whatNow(table, reads[i]) != Now::Holds)
                refuse(DocTab::Orders, reads[i], current,
                       docstr::CascadeRefused.arg(documentName(DocTab::Orders, reads[i])));
        for (int i = 0; i < loaded.size(); ++i) {
            const QVariantMap rec{{QStringLiteral("paRec"), reads[i].rec}};
            if (run(docsql::qrUpOp, rec) != 1)
                throw DocumError(docstr::CascadeRefused.arg(documentName(DocTab::Orders, reads[i])));
            // Written by row number, unlike setOp, so the cursor need not visit the row.
            p.setValue(loaded[i], p.field(QStringLiteral("OP")), qint64(3));
            if (run(docsql::qrDelR_ZP, rec) != 1)
                throw DocumError(docstr::CascadeRefused.arg(documentName(DocTab::Orders, reads[i])));
        }
    } catch (const StaleDocument&) {
        throw;
    } catch (...) {
        // Here the set was not loaded again, so the row number noted above still fits, and the
        // cursor can go back before the error travels on.
        if (current >= 0 && current < p.rowCount())
            p.setCurrentRow(current);
        throw;
    }
    if (current >= 0)
        p.setCurrentRow(current);
}

// Marks take precedence: as soon as one row is in state 4, the marked rows are deleted and the
// current row is spared unless it is marked too. The question is asked before any lock is taken.
void TDocumWriters::deleteRows(DocTab tab) {
    MemTable& t = set(tab);
    QVector<int> marked;
    for (int r = 0; r < t.rowCount(); ++r)
        if (opOf(t, r) == 4)
            marked << r;

    const QString& second = tab == DocTab::Legal ? docstr::OfLegal
                            : tab == DocTab::Financial ? docstr::OfFinancial
                                                       : docstr::OfOrders;
    if (marked.isEmpty()) {
        // The current row alone.
        const int row = t.currentRow();
        // A row already deleted in this window stays visible in state 3; there is nothing left to
        // ask about.
        if (opOf(t, row) == 3)
            return;
        if (!ia::ui().warningYesNo(docstr::AskOne + kLineBreak + second))
            return;
        deleteRead(tab, {row}, {rowAsRead(tab, row)}, false);
        // Reached only if the delete did not throw, so orders are offered only after the
        // commitment has left the table.
        if (tab == DocTab::Financial)
            cascade();
        return;
    }

    if (!ia::ui().warningYesNo(docstr::AskMarked + kLineBreak + second))
        return;
    // Filled in the order of marked, because deleteRead pairs the two lists by position.
    QVector<RowImage> reads;
    for (int r : marked)
        reads << rowAsRead(tab, r);
    if (tab == DocTab::Financial) {
        // No progress here, and each deleted commitment offers its orders.
        deleteRead(tab, marked, reads, false);
        // cascade reads the current row, so each commitment is made current in turn. It may reload
        // the order set but not this one, so the row numbers in marked remain valid.
        for (int r : marked) {
            t.setCurrentRow(r);
            cascade();
        }
        return;
    }

    // Hides the progress display on each way out of the method, exceptions included.
    struct ProgressGuard {
        ~ProgressGuard() { HideProgress(); }
    };
    ShowProgress(0, MarkedCount, 1, docstr::ProgressHeader);
    ProgressGuard hide;
    try {
        // The freeze ends with this block, before the handler counts the marks or the cursor is
        // moved below.
        MemTable::FreezeGuard freeze(t);
        deleteRead(tab, marked, reads, true);
    } catch (const StaleDocument&) {
        // refuse has already counted the marks of the reloaded set, so MarkedCount is left as it
        // is.
        throw;
    } catch (...) {
        // The rows still marked stay counted.
        int still = 0;
        // Rows whose record was put in state 3 no longer count. With five marked rows and a
        // failure in the first statement for the third one, two rows are in state 3 and three stay
        // counted.
        for (int r = 0; r < t.rowCount(); ++r)
            still += opOf(t, r) == 4 ? 1 : 0;
        MarkedCount = still;
        throw;
    }
    MarkedCount = 0;
    // The list cannot be empty here, since that case returned earlier.
    t.setCurrentRow(marked.last());
}

// Deletes on the tab in ActiveTab and turns errors into a message. A refusal thrown deeper down
// also ends here, after the set has been loaded again, so the user reads the text over fresh rows.
void TDocumWriters::acDeleteExecute() {
    MemTable& t = set(ActiveTab);
    if (t.currentRow() < 0)
        return;
    try {
        deleteRows(ActiveTab);
    } catch (const ia::SilentAbort&) {
        // Passed on without a message of its own; this handler has to stay ahead of the general
        // one.
        throw;
    } catch (const std::exception& e) {
        // An edit left open by the failure is cancelled first, so the set is back in browse state
        // when the message appears.
        if (t.state() != MemTable::State::Browse)
            t.cancel();
        ia::ui().appError(text::userMessageOf(e));
    }
}

}  // namespace docs
