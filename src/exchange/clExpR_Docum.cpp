/*
 * Loads the commitments and payment orders of one date and account into three in-memory sets, lets
 * the user mark rows, and writes the marked rows of the open page to a DBF file that is then
 * copied to a chosen folder. The column tables drive the export: they name the columns of the
 * INSERT, tell which source columns must exist and pick how a value is converted. OP is the shared
 * row state: 0 can be marked, 4 is marked, and a write turns 4 back into 0. The sets belong to dm,
 * so the window clears them when it opens and when it closes, and a write needs a load first.
 */
#include "exchange/clExpR_Docum.h"

#include "data/CodeDisplay.h"
#include "data/ExportTarget.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "exchange/clExpR_ZPHlp.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clAcc.h"
#include "refbooks/clBookFrame.h"
#include "schema/Templates.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace xexp {

// --- statements ----------------------------------------------------------------------------------
//
// A blank OP counts as 0, so the loads skip only the rows that are really deleted.

QString selectCommitments(const QString& table) {
    // The table name cannot be a bound parameter, so it goes through tableName, while date and
    // account are bound. Without IFNULL a row with a null OP would be lost, because NULL <> 3 is
    // not true in SQL.
    return QStringLiteral("SELECT * FROM\n") + sql::Connection::tableName(table) +
           QStringLiteral("\nWHERE DATER = :stDA AND RRAX = :aAccount AND IFNULL(OP, 0) <> 3");
}

// Orders keep their date and account in DA and NLSA where the commitments use DATER and RRAX. The
// parameter names are the same in both statements, so loadDocuments can pass one map to all three
// loads.
const QString qrSelR_ZP =
    QStringLiteral("SELECT * FROM QV WHERE DA = :stDA AND NLSA = :aAccount AND IFNULL(OP, 0) <> 3");

// reloadAccounts fills pa1NLSA to pa6NLSA by position from its list of masks, so a change in the
// number of masks needs a change here too.
const QString qrSelACC = QStringLiteral(
    "SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts WHERE IFNULL(Tag, 0) <> 3 AND "
    "(Account LIKE :pa1NLSA OR Account LIKE :pa2NLSA OR Account LIKE :pa3NLSA OR Account LIKE :pa4NLSA "
    "OR Account LIKE :pa5NLSA OR Account LIKE :pa6NLSA)");

namespace {

// How a column of an exchange file gets its value from the working set's row.
enum class Rule {
    Zero,       // always 0
    Integer,    // the row's value; empty is 0
    Money,      // the row's value
    Date,       // the row's value; empty stays blank
    Text,       // the row's text unchanged
    Latin,      // the row's text with the Latin "I"
    Code,       // a commitment's programme or functional code: by the budget's kind
    CommitNo,   // an order's commitment number: only for a fund other than 0 outside transfers
};

// One entry describes one column. The name serves as the field of the working set, as the column
// of the exchange file and as the parameter of the INSERT, so it must be spelled alike in all
// three.
struct Column {
    const char* name;
    Rule rule;
};

using R = Rule;

// The columns of each kind, in the order of its table.
const Column kLegal[] = {
    {"OP", R::Zero},         {"NP", R::Integer},      {"DATER", R::Date},    {"EDRPOUR", R::Text},
    {"RRAX", R::Text},       {"KVK", R::Integer},     {"KPK", R::Code},      {"KPOL", R::Integer},
    {"S", R::Money},         {"KFK", R::Code},        {"KEKV", R::Integer},  {"SO", R::Money},
    {"DATEDOC", R::Date},    {"NDOC", R::Text},       {"NOTE", R::Latin},    {"SK", R::Integer},
    {"NAMER", R::Latin},     {"DATEPOCH", R::Date},   {"DATETERM", R::Date}, {"BUDGET", R::Text},
    {"NREE", R::Integer},    {"EDRPOUK", R::Text},    {"POLUT", R::Latin}};

const Column kFinancial[] = {
    {"OP", R::Zero},         {"NP", R::Integer},      {"DATER", R::Date},    {"EDRPOUR", R::Text},
    {"RRAX", R::Text},       {"KVK", R::Integer},     {"KPK", R::Code},      {"KPOL", R::Integer},
    {"S", R::Money},         {"KFK", R::Code},        {"KEKV", R::Integer},  {"SO", R::Money},
    {"NAZB", R::Text},       {"MFOK", R::Integer},    {"NLSK", R::Text},     {"DATEDOC", R::Date},
    {"NDOC", R::Text},       {"DATEDOCF", R::Date},   {"NDOCF", R::Text},    {"NOTE", R::Date},
    {"EDRPOUK", R::Text},    {"POLUT", R::Latin},     {"SK", R::Integer},    {"NAMER", R::Latin},
    {"DATERZ", R::Date},     {"NPRZ", R::Integer},    {"BUDGET", R::Text},   {"NREE", R::Integer}};

// KPK and KFK are plain integers here and not Code as in the two commitment tables, so an order
// writes both whatever the budget's kind is.
const Column kOrders[] = {
    {"OP", R::Zero},         {"ND", R::Text},         {"DA", R::Date},       {"MFOP", R::Integer},
    {"NLSA", R::Text},       {"KOKPOR", R::Text},     {"RRAX", R::Text},     {"KVK", R::Integer},
    {"KPK", R::Integer},     {"KPOL", R::Integer},    {"S", R::Money},       {"KFK", R::Integer},
    {"KEKV", R::Integer},    {"S1", R::Money},        {"KEKV1", R::Integer}, {"S2", R::Money},
    {"KEKV2", R::Integer},   {"S3", R::Money},        {"KEKV3", R::Integer}, {"S4", R::Money},
    {"NAZB", R::Text},       {"MFO", R::Integer},     {"NLSK", R::Text},     {"KOKPO", R::Text},
    {"POLUT", R::Latin},     {"NAZ", R::Latin},       {"VZK", R::Integer},   {"SK", R::Integer},
    {"NAMER", R::Latin},     {"DATERZ", R::Date},     {"NREE", R::Integer},  {"PRM1", R::Latin},
    {"NDOC", R::CommitNo},   {"DATEDOC", R::Date},    {"NDOCU", R::CommitNo}, {"DATEDOCU", R::Date},
    {"NPD", R::Text},        {"KV", R::Zero}};

// A view of one of the static tables above; it owns nothing and can be copied freely.
struct Kind {
    const Column* columns;
    int count;
};

// The last return serves the orders, so a page added to the enumeration without its own case would
// silently get the order columns. ofPage, pageSet and grid() are built the same way and need the
// same care.
Kind kindOf(Page page) {
    switch (page) {
    case Page::Legal: return {kLegal, int(std::size(kLegal))};
    case Page::Financial: return {kFinancial, int(std::size(kFinancial))};
    case Page::Orders: break;
    }
    return {kOrders, int(std::size(kOrders))};
}

// Null has to be kept apart, because toString() of a null value gives an empty string and a
// missing text would become a given one. Any other value, a number included, becomes its text.
QVariant textValue(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString()); }

// Which codes of a commitment the budget's kind writes: the state budget the programme, the
// local budgets by programme both, by type the functional code alone.
bool writesCode(const QString& column, const QString& vidB) {
    if (column == u"KPK")
        return vidB == u"ДБ" || vidB == u"ПКВМБ";
    // Any column other than KPK is judged as KFK, which holds because the column tables give the
    // Code rule to those two alone. A kind outside the three texts writes neither code, and both
    // columns are then null.
    return vidB == u"ПКВМБ" || vidB == u"ТКВМБ";
}

// The values of one row, the working set's columns looked up once per write.
class RowValues {
public:
    // The set is kept by reference and its column indexes are taken here, so this object must not
    // outlive the set or be used after the set's columns change.
    RowValues(Page page, const MemTable& set, const QString& vidB) : m_kind(kindOf(page)), m_set(set) {
        for (int i = 0; i < m_kind.count; ++i) {
            const Column& c = m_kind.columns[i];
            const QString name = QString::fromLatin1(c.name);
            m_names << name;
            // OP and KV are written as 0 whatever the set holds, so the set need not have them.
            m_cols << (c.rule == Rule::Zero ? set.fieldIndex(name) : set.field(name));
            // Settled once for the whole write, so value() compares no texts per row and all
            // records of one file follow the same budget kind.
            m_writeCode << (c.rule == Rule::Code && writesCode(name, vidB));
        }
        // CommitNo occurs in the order columns alone and is the one rule that looks at other
        // fields of the row. On the commitment pages both indexes stay -1 and are not read.
        if (page == Page::Orders) {
            m_sk = set.field(QStringLiteral("SK"));
            m_vzk = set.field(QStringLiteral("VZK"));
        }
    }

    int count() const { return m_kind.count; }
    const QString& name(int i) const { return m_names[i]; }

    // Converts one cell by its column's rule. The row is given by index, so a caller can walk the
    // set without moving its current row.
    QVariant value(int i, int row) const {
        const Column& c = m_kind.columns[i];
        switch (c.rule) {
        case Rule::Zero: return qint64(0);
        case Rule::Integer: return integer(row, m_cols[i]);
        case Rule::Money:
        case Rule::Date: return m_set.value(row, m_cols[i]);
        case Rule::Text: return textValue(m_set.value(row, m_cols[i]));
        case Rule::Latin: {
            const QVariant v = m_set.value(row, m_cols[i]);
            return v.isNull() ? QVariant() : QVariant(UkrIToLatin(v.toString()));
        }
        // A code that the budget's kind does not use becomes null and not 0. Under "ДБ" a row with
        // KFK 100 gives a null KFK, while an empty KPK gives 0.
        case Rule::Code: return m_writeCode[i] ? integer(row, m_cols[i]) : QVariant();
        case Rule::CommitNo: {
            // With SK 1 and VZK 1 the number is written; with SK 0, or with VZK 5, it is null. An
            // empty SK counts as 0 and so writes no number. DATEDOC and DATEDOCU follow the Date
            // rule and do not depend on this test.
            const bool withCommitment = integer(row, m_sk).toLongLong() != 0 && integer(row, m_vzk).toLongLong() != 5;
            return withCommitment ? textValue(m_set.value(row, m_cols[i])) : QVariant();
        }
        }
        return {};
    }

private:
    // Only null is replaced. Any other value passes on with the type it has in the set and is not
    // converted to a whole number.
    QVariant integer(int row, int col) const {
        const QVariant v = m_set.value(row, col);
        return v.isNull() ? QVariant(qint64(0)) : v;
    }

    Kind m_kind;
    const MemTable& m_set;
    // m_names, m_cols and m_writeCode run parallel to m_kind.columns: index i means the same
    // column in all four, so the constructor must append to each of them for every column.
    QStringList m_names;
    QVector<int> m_cols;
    QVector<bool> m_writeCode;
    int m_sk = -1, m_vzk = -1;
};

// The state of a row; blank counts as 0.
qint64 opOf(const MemTable& t, int op, int row) {
    const QVariant v = t.value(row, op);
    return v.isNull() ? 0 : v.toLongLong();
}

// The texts are decoded as UTF-8 because Ukrainian messages pass through here as well as file
// names; a Latin-1 conversion would garble them.
QString ofPage(Page page, const char* legal, const char* financial, const char* orders) {
    switch (page) {
    case Page::Legal: return QString::fromUtf8(legal);
    case Page::Financial: return QString::fromUtf8(financial);
    case Page::Orders: break;
    }
    return QString::fromUtf8(orders);
}

// QDir::filePath returns an absolute name unchanged instead of joining it, so callers have to pass
// bare file names.
QString inFolder(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

QString tableName(Page page) { return ofPage(page, "URZB.dbf", "FINZB.dbf", "QV.dbf"); }

// The columns of its table a page reads, the state and the date of the load included.
QStringList sourceColumns(Page page) {
    // OP and the date lead the list because the load's WHERE clause needs them. OP would otherwise
    // be missed, since its Zero rule leaves it out of the loop below.
    QStringList out{QStringLiteral("OP"), page == Page::Orders ? QStringLiteral("DA") : QStringLiteral("DATER")};
    const Kind k = kindOf(page);
    // Zero columns are skipped because their value does not come from the table: an orders table
    // without KV still passes.
    for (int i = 0; i < k.count; ++i)
        if (k.columns[i].rule != Rule::Zero)
            out << QString::fromLatin1(k.columns[i].name);
    if (page == Page::Orders)
        out << QStringLiteral("SK") << QStringLiteral("VZK");
    // For the orders the list holds DA, SK and VZK twice at this point, for the commitments DATER;
    // one check of each is enough.
    out.removeDuplicates();
    return out;
}

// A table that lacks a column the page reads or writes would load rows that cannot be written:
// it is named with the column before anything is loaded from it. The header is judged as the
// table is opened, so a table that does not read is named too. One that is not there is left to
// the load.
void requirePageColumns(Page page) {
    const QString path = files::resolve(inFolder(dm->dataDir(), tableName(page)));
    if (!files::exists(path))
        return;
    // The table is opened for reading only, and this local object is gone before loadDocuments
    // runs its SELECT on the same file.
    const dbf::DbfFile table(path, dbf::DbfFile::ReadOnly);
    // The first absent column ends the check. acExecExecute recognises Fault::Layout and shows the
    // Ukrainian text under its general message.
    for (const QString& column : sourceColumns(page))
        if (table.fieldIndex(column) < 0)
            throw dbf::DbfError(dbf::Fault::Layout, path, QStringLiteral("no field %1 to export").arg(column),
                                QStringLiteral("У таблиці %1 немає поля %2, тож її документи не завантажено.")
                                    .arg(QDir::toNativeSeparators(path), column));
}

// Copies the page's template to `path` (the working file's work name). The file helpers speak
// English for the logs; the user reads which file could not be read or made.
void copyTemplate(Page page, const QString& path, const QString& workingPath) {
    const QString templ = inFolder(dm->dataDir(), templateName(page));
    if (!files::exists(templ))
        throw ExportError(QStringLiteral("Неможливо відкрити файл %1").arg(QDir::toNativeSeparators(templ)));
    // A template that does not read whole, or lacks a column of its table, is named, and nothing
    // is made of it.
    schema::requireTemplateFor(templ, tableName(page));
    try {
        files::copyFile(templ, path);
    } catch (const files::FileError& e) {
        if (e.isWriteFailure())
            throw;  // its text says why (a full disk); the work file's name becomes the working file's
        // Names the working file, because the user has never seen the temporary name in `path`.
        throw ExportError(QStringLiteral("Неможливо створити файл %1").arg(QDir::toNativeSeparators(workingPath)));
    }
}

// The working file into the account's folder inside the folder the user chose.
QString copyToMedium(const QString& workingPath, const QString& chosen, const QString& account) {
    // The target is checked before CheckDirectory is called, so a target refused by an exception
    // leaves no new folder behind. Exceptions other than FileError pass through to writeMarked,
    // which shows them.
    const QString dest = accountTarget(chosen, account);
    checkExportTarget(dest);
    CheckDirectory(QFileInfo(dest).path(), true);
    try {
        files::copyFile(workingPath, dest);
        // Reads the copy back before success is reported; a file that arrived incomplete on the
        // medium would otherwise count as handed over.
        dbf::requireReadsWhole(files::resolve(dest));
    } catch (const files::FileError& e) {
        if (e.isWriteFailure())
            throw;  // its text names the file on the medium and says why (a full disk)
        throw ExportError(QStringLiteral("Неможливо записати файл %1").arg(QDir::toNativeSeparators(dest)));
    }
    return dest;
}

}  // namespace

// Each parameter is its column's name with a colon, as in "(OP, NP, ...) VALUES (:OP, :NP, ...)".
// writeMarked binds by RowValues::name, which comes from the same column table, so names and
// parameters cannot drift apart.
QString insertStatement(Page page, const QString& workingFile) {
    const QStringList& columns = exchangeColumns(page);
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO\n") + sql::Connection::fileTableName(workingFile) + QStringLiteral("\n(") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// The lists are built once, on first use, and live until the program ends, so the returned
// reference stays valid.
const QStringList& exchangeColumns(Page page) {
    static const auto names = [](Page p) {
        QStringList out;
        const Kind k = kindOf(p);
        for (int i = 0; i < k.count; ++i)
            out << QString::fromLatin1(k.columns[i].name);
        return out;
    };
    static const QStringList legal = names(Page::Legal), financial = names(Page::Financial),
                             orders = names(Page::Orders);
    return page == Page::Legal ? legal : page == Page::Financial ? financial : orders;
}

QString templateName(Page page) { return ofPage(page, "Zurzb1.Dbf", "Zfinzb.Dbf", "Zplat.Dbf"); }

// The sixth to eighth digits of the account name a commitment file: 12345678901234 gives
// "f678u.dbf" for legal and "f678f.dbf" for financial commitments. Accounts that share these
// digits share the file name, and orders use one name for all accounts. An account of five digits
// or fewer adds nothing, which gives "fu.dbf".
QString workingFileName(Page page, const QString& account) {
    if (page == Page::Orders)
        return QStringLiteral("fplat.dbf");
    return QStringLiteral("f") + account.trimmed().mid(5, 3) + (page == Page::Legal ? u'u' : u'f') +
           QStringLiteral(".dbf");
}

// 42 becomes "00042" and null becomes "00000". A text longer than five characters is kept whole,
// because rightJustified does not cut by default.
QString kpol5(const QVariant& kpol) {
    QString text = kpol.isNull() ? QString() : kpol.toString().trimmed();
    return text.rightJustified(5, QLatin1Char('0'));
}

// For legal commitments and a KPOL of 42 the name starts with "Fu00042", followed by two digits
// for the day, two for the month and four for the year. An invalid date formats as an empty text,
// so the name then has no date part.
QString offeredName(Page page, const QVariant& kpol, const QDate& date) {
    return ofPage(page, "Fu", "Ff", "Fp") + kpol5(kpol) + date.toString(QStringLiteral("ddMMyyyy")) +
           QStringLiteral(".dbf");
}

// Compares with '0' to '9' instead of using QChar::isDigit, which would also accept the digits of
// other scripts. The length is not checked; an empty or blank text is refused.
bool isAccountText(const QString& account) {
    const QString a = account.trimmed();
    return !a.isEmpty() && std::all_of(a.cbegin(), a.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Gives one record as a map of column names to values. The columns are looked up again on every
// call, which is why writeMarked keeps a RowValues of its own for its loop.
QVariantMap exchangeValues(Page page, const MemTable& set, int row, const QString& vidB) {
    const RowValues values(page, set, vidB);
    QVariantMap out;
    for (int i = 0; i < values.count(); ++i)
        out.insert(values.name(i), values.value(i, row));
    return out;
}

QString needLoadText(Page page) {
    return ofPage(page, "Потрібно завантажити юридичні зобов\"язання !",
                  "Потрібно завантажити фінансові зобов\"язання !", "Потрібно завантажити платіжні доручення !");
}

QString noMarksText(Page page) {
    return ofPage(page, "Відсутні відмічені юридичні зобов\"язання !", "Відсутні відмічені фінансові зобов\"язання !",
                  "Відсутні відмічені платіжні доручення !");
}

QString writtenText(Page page) {
    return ofPage(page, "Файл юридичних зобов\"язань %1 зформовано!", "Файл фінансових зобов\"язань %1 зформовано!",
                  "Файл платіжних доручень %1 зформовано!");
}

QString pageCaption(Page page) {
    return ofPage(page, "Юридичні зобов\"язання", "Фінансові зобов\"язання", "Платіжні доручення");
}

const QString SaveCaption = QStringLiteral("Зберегти документи в файлі DBF");
const QString NeedChoice = QStringLiteral("Потрібно задати параметри відбору!");
const QString LoadFailed = QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура");

// what() carries the text as UTF-8, while m_message keeps the QString so that no conversion back
// is needed.
ExportError::ExportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// Returns the set itself and not a copy, so marks, loads and clears made through it change the
// data the grids show. dm must exist.
MemTable& pageSet(Page page) {
    switch (page) {
    case Page::Legal: return dm->dxMemR_ZU;
    case Page::Financial: return dm->dxMemR_ZF;
    case Page::Orders: break;
    }
    return dm->dxMemR_ZP;
}

// Each page is checked and then loaded, one after the other. An exception at the financial step
// therefore comes after the legal set was filled and before the orders are touched, and the caller
// has to refresh the columns of all three grids.
void loadDocuments(const QDate& date, const QString& account) {
    // An invalid date is bound as null. A comparison with NULL is not true in SQL, so the loads
    // then find no rows.
    const QVariantMap params = {{QStringLiteral("stDA"), date.isValid() ? QVariant(date) : QVariant()},
                                {QStringLiteral("aAccount"), account.trimmed()}};
    requirePageColumns(Page::Legal);
    Tdm::load(dm->dxMemR_ZU, dm->data(), selectCommitments(QStringLiteral("URZB.dbf")), params);
    dm->dxMemR_ZU.first();
    requirePageColumns(Page::Financial);
    Tdm::load(dm->dxMemR_ZF, dm->data(), selectCommitments(QStringLiteral("FINZB.dbf")), params);
    dm->dxMemR_ZF.first();
    requirePageColumns(Page::Orders);
    Tdm::load(dm->dxMemR_ZP, dm->data(), qrSelR_ZP, params);
    dm->dxMemR_ZP.first();
}

// Only 0 and 4 change places. A row with another state, such as 1 or 2, keeps it and so cannot be
// picked for export. A null state counts as 0: it becomes 4, and 0 when it is unmarked again.
void toggleMark(MemTable& set) {
    const int op = set.fieldIndex(QStringLiteral("OP"));
    const int row = set.currentRow();
    if (op < 0 || row < 0)
        return;
    const qint64 state = opOf(set, op, row);
    if (state == 0)
        set.setValue(row, op, 4);
    else if (state == 4)
        set.setValue(row, op, 0);
}

// A set without an OP column is left alone, its current row included.
void markAll(MemTable& set, bool mark) {
    const int op = set.fieldIndex(QStringLiteral("OP"));
    if (op < 0)
        return;
    {
        // The inner block ends the freeze before first() moves the current row below.
        MemTable::FreezeGuard freeze(set);
        // Only rows in the opposite state are touched. With the states 0, 4 and 2, marking gives
        // 4, 4 and 2, and unmarking that result gives 0, 0 and 2.
        const qint64 from = mark ? 0 : 4;
        for (int r = 0; r < set.rowCount(); ++r)
            if (opOf(set, op, r) == from)
                set.setValue(r, op, mark ? 4 : 0);
    }
    set.first();
}

// Works in two stages: the marked rows go into a working file in the data folder, and that file is
// then copied to the place the user picks. The result is the path of the copy, or an empty text
// whenever no copy was completed; the reason has been shown by then, except when the user cancels
// the dialog.
QString writeMarked(Page page, const QString& accountText) {
    MemTable& t = pageSet(page);
    if (t.isEmpty()) {
        ia::ui().message(needLoadText(page));
        return {};
    }
    const int op = t.field(QStringLiteral("OP"));
    // The first marked row serves twice: its date goes into the offered file name, and the write
    // loop starts from it.
    int first = -1;
    for (int r = 0; r < t.rowCount() && first < 0; ++r)
        if (opOf(t, op, r) == 4)
            first = r;
    if (first < 0) {
        ia::ui().message(noMarksText(page));
        return {};
    }
    // The account names the working file and the folder on the medium: a text that is not a plain
    // number could reach outside them.
    const QString account = accountText.trimmed();
    if (!isAccountText(account)) {
        ia::ui().appError(QStringLiteral("Рахунок \"%1\" має складатися лише з цифр: файл не сформовано").arg(account));
        return {};
    }

    const QString working = workingFileName(page, account);
    const QString workingPath = inFolder(dm->dataDir(), working);
    // The load selected the rows by this same date field, so one row can speak for the whole file.
    const QDate date = t.value(first, page == Page::Orders ? QStringLiteral("DA") : QStringLiteral("DATER")).toDate();
    // Declared outside the try block so that the handler can mark again exactly the rows that were
    // reset.
    QVector<int> written;
    try {
        // The guard ends with the try block, so the handler's setValue and first() already work on
        // an unfrozen set.
        MemTable::FreezeGuard freeze(t);
        // The rows go into a work file beside the working file, which takes its place only when
        // every row is in: a failure leaves the earlier export's file as it was, or none.
        files::writeWhole(workingPath, [&](const QString& work) {
            // Must come before the INSERT: the copied template gives the work file its structure,
            // and the statement below names that file as its table.
            copyTemplate(page, work, workingPath);
            sql::Query insert(dm->data(), insertStatement(page, QFileInfo(work).fileName()));
            const RowValues values(page, t, settings().VidB);
            for (int r = first; r < t.rowCount(); ++r) {
                if (opOf(t, op, r) != 4)
                    continue;
                // Resetting OP before the values are read does not change the record, since the
                // Zero rule writes 0 anyway. The row enters `written` before exec(), so a row
                // whose insert fails gets its mark back as well.
                t.setValue(r, op, 0);
                written << r;
                // Every column is bound anew for each row, null values too, so nothing of the
                // preceding record can remain in the statement.
                for (int i = 0; i < values.count(); ++i)
                    insert.bind(values.name(i), values.value(i, r));
                insert.exec();
            }
            // Handed over only when it reads back whole.
            dbf::requireReadsWhole(work);
        });
    } catch (const std::exception& e) {
        // Nothing is handed over, so nothing may look exported.
        for (int r : written)
            t.setValue(r, op, 4);
        t.first();
        ia::ui().message(text::userMessageOf(e));
        return {};
    }
    t.first();

    // Asked only once the working file is complete, so a failed write never leads the user through
    // the dialog. An empty answer means it was cancelled: the working file stays in the data
    // folder and no copy is made.
    const QString chosen =
        ia::ui().saveFileName(SaveCaption, QStringLiteral("a:\\"), QString(), offeredName(page, dm->budgetValue(QStringLiteral("Kpol")), date));
    if (chosen.isEmpty())
        return {};
    QString dest;
    try {
        dest = copyToMedium(workingPath, chosen, account);
    } catch (const std::exception& e) {
        ia::ui().appError(text::userMessageOf(e));
        return {};
    }
    // Rows loaded from a table cut short make a file without its missing records: it says so.
    sql::CutShortWatch cut;
    cut.add(t.cutShortReads());
    ia::ui().message(cut.told(writtenText(page).arg(QDir::toNativeSeparators(dest))));
    return dest;
}

}  // namespace xexp

using namespace xexp;

namespace {

// Makes a read-only column. money() and state() build on it, so nothing is typed into these grids
// and a row's state changes only through the commands.
GridColumn col(const QString& field, const QString& caption, int width, GridColumn::Kind kind = GridColumn::Text) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.readOnly = true;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(c.field);
    return c;
}
GridColumn money(const QString& field, const QString& caption, bool footer = false) {
    GridColumn c = col(field, caption, 100, GridColumn::Money);
    c.format = DataGrid::kopecksFormat();
    c.footerSum = footer;
    c.footerFormat = DataGrid::kopecksFormat();
    return c;
}
// A deleted row shows the delete command's image, a marked row the mark command's.
GridColumn state() {
    // The images are keyed by the OP value and 0 has none. The image for 4 is the same one
    // acEnable carries as its icon, so the two have to be changed together.
    GridColumn c = col(QStringLiteral("OP"), QString(), 24, GridColumn::StateImage);
    c.images.insert(2, formButtonImage(0));
    c.images.insert(1, formButtonImage(1));
    c.images.insert(3, formButtonImage(2));
    c.images.insert(4, formButtonImage(3));
    c.sortable = false;
    c.filterable = false;
    return c;
}

using K = GridColumn;

// The two groups stay apart because applyColumns puts a band over each and needs to know where the
// first one ends.
struct PageColumns {
    QString band;
    QVector<GridColumn> document;  // under the document's band (after the state column)
    QVector<GridColumn> budget;    // under "За рахунок бюджетних призначень"
};

QVector<GridColumn> commitmentBudget() {
    return {col("KEKV", "КЕКВ", 50, K::Integer), col("KVK", "КВК", 40, K::Integer), col("KPK", "КПК", 60, K::Integer),
            col("KFK", "КФК", 60, K::Integer), col("KPOL", "КПОЛ", 60, K::Integer)};
}

// These lists decide only what the grid shows. The columns of the written file come from kLegal,
// kFinancial and kOrders, so a change here does not alter the export.
PageColumns pageColumns(Page page) {
    switch (page) {
    case Page::Legal:
        return {QStringLiteral("Юридичне зобов\"язання"),
                {col("DATER", "Дата реєстру", 80, K::Date), col("NREE", "№ реєстру", 60, K::Integer),
                 col("NP", "№ з/п", 50, K::Integer), col("NDOC", "№ док-та", 100),
                 col("DATEDOC", "Дата док-та", 80, K::Date), money("S", "Сума", true),
                 money("SO", "Сума передоплати"), col("DATEPOCH", "Дата початку", 80, K::Date),
                 col("DATETERM", "Термін дії", 80, K::Date), col("NOTE", "Інші суттєві умови", 150)},
                commitmentBudget()};
    case Page::Financial:
        return {QStringLiteral("Фінансове зобов\"язання"),
                {col("DATER", "Дата реєстру", 80, K::Date), col("NREE", "№ реєстру", 60, K::Integer),
                 col("NP", "№ з/п", 50, K::Integer), col("DATEDOC", "Дата док-та", 80, K::Date),
                 col("NDOC", "№ док-та", 100), col("DATEDOCF", "Дата док.фінзобов.", 80, K::Date),
                 col("NDOCF", "№ док.фінзобов.", 100), money("S", "Сума", true), money("SO", "Сума передоплати"),
                 col("EDRPOUK", "ЄДРПОУ_К", 90), col("POLUT", "Одержувач", 200), col("MFOK", "МФО_К", 60),
                 col("NAZB", "Назва банку", 150), col("NLSK", "Рахунок_К", 110),
                 col("DATERZ", "Дата прийняття", 80, K::Date), col("NPRZ", "№ з/п у реєстрі", 60, K::Integer)},
                commitmentBudget()};
    case Page::Orders: break;
    }
    // The captions of the economic codes run one ahead of the field names, while those of the sums
    // match them: KEKV is shown as "КЕКВ 1" and belongs with S1, KEKV1 as "КЕКВ 2" with S2, and so
    // on up to KEKV3 with S4.
    return {QStringLiteral("Платіжне доручення"),
            {col("ND", "№ док-та", 80), col("DA", "Дата док-та", 80, K::Date),
             col("DATERZ", "Дата введення", 80, K::Date), money("S", "Сума по документу", true),
             col("KOKPO", "ЄДРПОУ_К", 90), col("POLUT", "Одержувач", 200), col("MFO", "МФО_К", 60),
             col("NAZB", "Назва банку", 150), col("NLSK", "Рахунок_К", 110), col("NAZ", "Призначення платежу", 250)},
            {col("KVK", "КВК", 40, K::Integer), col("KPK", "КПК", 60, K::Integer), col("KFK", "КФК", 60, K::Integer),
             col("KPOL", "КПОЛ", 60, K::Integer), col("KEKV", "КЕКВ 1", 50, K::Integer), money("S1", "Сума 1"),
             col("KEKV1", "КЕКВ 2", 50, K::Integer), money("S2", "Сума 2"), col("KEKV2", "КЕКВ 3", 50, K::Integer),
             money("S3", "Сума 3"), col("KEKV3", "КЕКВ 4", 50, K::Integer), money("S4", "Сума 4")}};
}

const QString kBudgetBand = QStringLiteral("За рахунок бюджетних призначень");

// The order here is the order of the tabs. activePage() turns a tab index into a page through it,
// and the constructor assigns dxDBGrid1, vg and dxDBGrid2 by position, so grid() is right only
// while it stays legal, financial, orders.
constexpr Page kPages[] = {Page::Legal, Page::Financial, Page::Orders};

}  // namespace

// Builds the controls and empties the sets but loads nothing; the date and the account book come
// from FormShow. The actions are made first because the toolbar and the popup menu are filled with
// them.
TfrmExpR_Docum::TfrmExpR_Docum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExpR_Docum"));
    setWindowTitle(QStringLiteral("Експорт документів"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    // The keys belong to the window. Ctrl+A and Ctrl+Z keep their editing meaning (select all,
    // undo) while a text field has the focus: the field claims its standard keys before the
    // window's shortcuts see them. Everywhere else in the window they run their actions.
    auto action = [this](const QString& name, const QString& text, const QString& hint, const QKeySequence& key,
                         void (TfrmExpR_Docum::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // A null handler leaves the action unconnected. acExit is made that way, since it connects
        // a slot of its own below.
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { ia::guarded([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    acExec = action("acExec", "Завантажити", "Завантажити", QKeySequence(Qt::Key_F9), &TfrmExpR_Docum::acExecExecute);
    acEnable = action("acEnable", "&Відмітити", "Відмітити запис", QKeySequence(Qt::CTRL | Qt::Key_I),
                      &TfrmExpR_Docum::acEnableExecute);
    acEnableAll = action("acEnableAll", "Відмітити всі записи ", "Відмітити всі записи в реєстрі",
                         QKeySequence(Qt::CTRL | Qt::Key_A), &TfrmExpR_Docum::acEnableAllExecute);
    acRecallAll = action("acRecallAll", "Зняти відмітку з записів ", "Зняти відмітку з записів в реєстрі",
                         QKeySequence(Qt::CTRL | Qt::Key_Z), &TfrmExpR_Docum::acRecallAllExecute);
    acSaveFplat = action("acSaveFplat", "Записати відмічені документи в файл на ГМД",
                         "Записати відмічені документи в файл на ГМД", QKeySequence(Qt::CTRL | Qt::Key_S),
                         &TfrmExpR_Docum::acSaveFplatExecute);
    ToolButton28 = action("ToolButton28", "Допомога", "Допомога", {}, &TfrmExpR_Docum::ToolButton9Click);
    acExit = action("acExit", "Вихід", "Вихід", {}, nullptr);
    // reject() ends in done(), which calls FormDestroy again; that second call returns at once
    // because m_closed is already set.
    connect(acExit, &QAction::triggered, this, [this] {
        FormDestroy();
        reject();
    });
    acEnable->setIcon(formButtonImage(3));
    ToolButton28->setIcon(formButtonImage(19));

    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addActions({acExec, acEnable, acEnableAll, acRecallAll, acSaveFplat, ToolButton28, acExit});
    layout->addWidget(ToolBar1);

    auto* choice = new QHBoxLayout;
    stDa = new DateEdit(this);
    stDa->setObjectName(QStringLiteral("stDa"));
    aAccount = new ButtonEdit(this);
    aAccount->setObjectName(QStringLiteral("aAccount"));
    aAccount->setDigitsMask(14);
    choice->addWidget(new QLabel(QStringLiteral("Дата"), this));
    choice->addWidget(stDa);
    choice->addWidget(new QLabel(QStringLiteral("Рахунок"), this));
    choice->addWidget(aAccount);
    choice->addStretch();
    layout->addLayout(choice);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(acExec);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acEnable, acEnableAll, acRecallAll});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acSaveFplat);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(PageControl1->mapToGlobal(p)); });
    const char* const gridNames[] = {"dxDBGrid1", "vg", "dxDBGrid2"};
    const char* const sheetNames[] = {"TabSheet1", "TabSheet2", "TabSheet3"};
    DataGrid* grids[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* g = new DataGrid(PageControl1);
        g->setObjectName(QString::fromLatin1(gridNames[i]));
        g->setProperty("sheet", QString::fromLatin1(sheetNames[i]));
        g->setMoneyFormat(DataGrid::kopecksFormat());
        // The grid is given the address of dm's set, so the set has to outlive the window.
        g->setTable(&pageSet(kPages[i]));
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& p) { PopupMenu1->popup(g->mapToGlobal(p)); });
        // The marks are the row state, not the grid's own marks.
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { ia::guarded([&] { acEnableExecute(); }); });
        PageControl1->addTab(g, pageCaption(kPages[i]));
        grids[i] = g;
    }
    dxDBGrid1 = grids[0];
    vg = grids[1];
    dxDBGrid2 = grids[2];
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);
    StatusHints::attach(this, StatusBar1);

    connect(aAccount, &ButtonEdit::buttonClicked, this, [this] { ia::guarded([&] { accountPick(); }); });
    EnterAsTab::install(this);

    // Nothing of an earlier window stays in the working sets: a write asks for a load first.
    for (Page p : kPages)
        pageSet(p).clear();
    applyColumns();
    resize(1000, 600);
}

// Covers a window that is destroyed without having been closed; after a normal close the call does
// nothing.
TfrmExpR_Docum::~TfrmExpR_Docum() { FormDestroy(); }

// currentIndex() is -1 for a tab widget without a page, so the index is held within 0 to 2 before
// it reaches the array.
Page TfrmExpR_Docum::activePage() const { return kPages[qBound(0, PageControl1->currentIndex(), 2)]; }

DataGrid* TfrmExpR_Docum::grid(Page page) const {
    switch (page) {
    case Page::Legal: return dxDBGrid1;
    case Page::Financial: return vg;
    case Page::Orders: break;
    }
    return dxDBGrid2;
}

// The columns the set holds, each band over what is left of its own.
void TfrmExpR_Docum::applyColumns() {
    // Run again after each load, because the columns a set holds can differ from those it held
    // before. A field the set lacks gets no grid column.
    for (Page p : kPages) {
        DataGrid* g = grid(p);
        const MemTable& t = pageSet(p);
        const PageColumns pc = pageColumns(p);
        QVector<GridColumn> cols;
        if (t.fieldIndex(QStringLiteral("OP")) >= 0)
            cols << state();
        for (const GridColumn& c : pc.document)
            if (t.fieldIndex(c.field) >= 0)
                cols << c;
        // The state column counts towards the document's band. On a legal page with all fields
        // present that makes 1 + 10 = 11 columns, so the budget band starts at index 11 and spans
        // the remaining 5.
        const int documentCount = int(cols.size());
        for (const GridColumn& c : pc.budget)
            if (t.fieldIndex(c.field) >= 0)
                cols << c;
        g->setColumns(cols);
        QVector<GridBand> bands;
        if (documentCount > 0)
            bands << GridBand{pc.band, 0, documentCount};
        if (cols.size() > documentCount)
            bands << GridBand{kBudgetBand, documentCount, int(cols.size()) - documentCount};
        g->setBands(bands);
    }
}

bool TfrmExpR_Docum::reloadAccounts() {
    const QStringList masks = accountMasks(settings().VidB);
    QVariantMap params;
    // The masks count from 0 and the parameters from 1: masks[0] goes to pa1NLSA.
    for (int i = 0; i < masks.size(); ++i)
        params.insert(QStringLiteral("pa%1NLSA").arg(i + 1), masks[i]);
    return dm->readBook(dm->dxMemR_ACC, dm->ndi(), QStringLiteral("Accounts.dbf"),
                        [&] { Tdm::load(dm->dxMemR_ACC, dm->ndi(), qrSelACC, params); });
}

// Qt does not call this by itself: ShowExpR_Docum has to run it after construction and before the
// window is shown, or the date and the accounts are not set.
void TfrmExpR_Docum::FormShow() {
    PageControl1->setCurrentIndex(0);
    stDa->setDate(today());
    reloadAccounts();
}

void TfrmExpR_Docum::acExecExecute() {
    const QString account = aAccount->text().trimmed();
    // Only an empty account is stopped here. Other texts may go on, since the statements take the
    // account as a bound parameter; the check for digits comes in writeMarked, where it becomes
    // part of a path.
    if (account.isEmpty()) {
        ia::ui().message(NeedChoice);
        return;
    }
    // DbfError has its own handler, placed first, because only it carries the fault that tells a
    // missing column from other failures.
    try {
        loadDocuments(stDa->date(), account);
    } catch (const dbf::DbfError& e) {
        // A table without a column the export needs is named, as a damaged one is.
        ia::ui().message(e.fault() == dbf::Fault::Layout ? LoadFailed + QStringLiteral("\r\n") + e.userMessage()
                                                          : sql::loadFailureText(e, LoadFailed));
    } catch (const std::exception& e) {
        ia::ui().message(sql::loadFailureText(e, LoadFailed));
    }
    // Runs after a failed load too, since some sets may have been filled before the exception and
    // their grids must match them.
    applyColumns();
}

void TfrmExpR_Docum::acEnableExecute() {
    try {
        toggleMark(pageSet(activePage()));
    } catch (const std::exception&) {
        // A mark that cannot be set changes nothing worth a message.
    }
}

void TfrmExpR_Docum::acEnableAllExecute() {
    try {
        markAll(pageSet(activePage()), true);
    } catch (const std::exception&) {
    }
}

void TfrmExpR_Docum::acRecallAllExecute() {
    try {
        markAll(pageSet(activePage()), false);
    } catch (const std::exception&) {
    }
}

// Writes the open page alone; marks on the other two pages stay as they are.
void TfrmExpR_Docum::acSaveFplatExecute() { writeMarked(activePage(), aAccount->text()); }

void TfrmExpR_Docum::ToolButton9Click() { ShowExpR_ZPHlp(); }

void TfrmExpR_Docum::accountPick() {
    // The present text is handed to the picker, and the field changes only when a choice is
    // confirmed.
    const PickResult r = SelectAcc(aAccount->text());
    if (r.Confirmed)
        aAccount->setText(r.Code.trimmed());
}

void TfrmExpR_Docum::FormDestroy() {
    // Called from the exit action, closeEvent, done and the destructor, in varying combinations;
    // m_closed lets only the first call clear the sets. That matters because they are shared and
    // may have been filled again by the time a later call comes. Without dm there is nothing to
    // clear.
    if (m_closed || !dm)
        return;
    m_closed = true;
    for (Page p : kPages) {
        // Each set has its own try block, so a failure in one does not keep the others from being
        // cleared. Nothing may escape from here, as the destructor calls this and an exception
        // leaving a destructor ends the program.
        try {
            pageSet(p).clear();
        } catch (const std::exception&) {
        }
    }
}

// The sets are cleared before the base class handles the event; QDialog then rejects a visible
// dialog, which leads to done() and a second, idle FormDestroy.
void TfrmExpR_Docum::closeEvent(QCloseEvent* event) {
    FormDestroy();
    QDialog::closeEvent(event);
}

// Accepting and rejecting a QDialog both end here, so this also covers the Escape key, which sends
// no close event.
void TfrmExpR_Docum::done(int r) {
    FormDestroy();
    QDialog::done(r);
}

// The window lives on the stack for the length of the modal run, so its destructor has run by the
// time the guarded block ends.
void ShowExpR_Docum() {
    ia::guarded([] {
        TfrmExpR_Docum frmExpR_Docum;
        frmExpR_Docum.FormShow();
        ia::ui().runModal(&frmExpR_Docum);
    });
}
