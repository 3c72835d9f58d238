/*
 * Turns a template, a table of rows and a list of named parameters into a filled workbook. The
 * setters collect the input; Execute then opens or reuses the workbook, picks the sheet, gets rows
 * by the template's own query if the caller gave none, deletes the metadata rows, writes the
 * records and fills parameters, page texts and names. The steps share Sheet, Workbook, DataSet,
 * Options and OwnFlags, and their order matters because deleting and inserting rows moves cells
 * that later steps find by name. Finish follows each Execute, even a failed one, and KeepFlags
 * decides what outlives it, so several sheets of one workbook need kfWorkbook until the last run.
 */
#include "xlreport/XlRpt.h"

#include "data/CutShortNote.h"
#include "data/CodeDisplay.h"

#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/UserError.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <vector>

// reserved() picks an entry by its ReservedName value, so both lists keep the same order: rnDelete
// is 5 and entry 5, counted from 0, is "Meta_Delete". A new name goes into the same place in both.
const QStringList ExcelReservedNames = {
    QStringLiteral("Data"),         QStringLiteral("Date"),         QStringLiteral("^PageSetup_CenterHeader"),
    QStringLiteral("^PageSetup_CenterFooter"), QStringLiteral("Meta_Query"), QStringLiteral("Meta_Delete"),
    QStringLiteral("Meta_ConnStr"), QStringLiteral("Meta_Col1Mis"), QStringLiteral("Meta_AutoNum"),
    QStringLiteral("NN")};

namespace {

enum ReservedName { rnData, rnDate, rnCenterHeader, rnCenterFooter, rnQuery, rnDelete, rnConnStr, rnCol1Mis, rnAutoNum, rnFields };

const QString& reserved(ReservedName n) { return ExcelReservedNames[n]; }

// Writing a text into more cells than this would be a template's mistake, not a report.
constexpr qint64 kMaxParameterCells = 1000000;

// The text the warning manager shows the user: the Ukrainian one where the error has it.
QString errorText() {
    // Rethrows the exception being handled to learn its type, so errorText works only inside a
    // catch block; with no exception being handled, "throw;" ends the program.
    try {
        throw;
    } catch (const std::exception& e) {
        if (dynamic_cast<const text::UserError*>(&e))
            qDebug().noquote() << QStringLiteral("XlRpt: ") + QString::fromUtf8(e.what());  // the technical text, for the log
        return text::userMessageOf(e);
    } catch (...) {
        return QStringLiteral("Невідома помилка");
    }
}

// A static inside a function is built on first use, so the override is ready whenever it is asked
// for. Empty means no override.
QString& reportsFolderOverride() {
    static QString folder;
    return folder;
}

// A text that is a number with the blanks of a fixed-width field around it, as the window shows
// it: the number alone. Any other text stays as it is.
QVariant paddedNumberText(const QString& text) {
    const QString number = text.trimmed();
    // Equal sizes mean nothing was trimmed. A text of blanks alone also stays as it is, which
    // keeps the single blank that fill puts into a column without a field.
    if (number.isEmpty() || number.size() == text.size())
        return text;
    // Only the digits 0 to 9 count: "   12" becomes "12", while " -3" and " 1.5" keep their
    // blanks. The result is still a text.
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return text;
    return number;
}

}  // namespace

// Read anew on each call, so SetReportsFolder takes effect with the next workbook written. The
// folder itself is made by releaseWorkbook.
QString ReportsFolder() {
    if (!reportsFolderOverride().isEmpty())
        return reportsFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Звіти");
}

void SetReportsFolder(const QString& folder) { reportsFolderOverride() = folder; }

// The row that two ranges share lets each fill-down start from the last row the one before it
// produced. One record or none gives an empty list, as there is nothing below the first row to
// fill.
QVector<QPair<int, int>> FillDownRanges(int firstRow, int records) {
    QVector<QPair<int, int>> out;
    const int last = firstRow + records - 1;
    for (int start = firstRow; start < last;) {
        // For firstRow 10 and 3000 records, last is 3009 and the ranges are (10, 2009) and (2009,
        // 3009). The loop condition keeps start below last, so end is past start and the loop
        // moves on.
        const int end = std::min(start + 1999, last);
        out.append({start, end});
        start = end;
    }
    return out;
}

// 9000 records give (0, 4000), (4000, 4000) and (8000, 1000); no records give no chunk. The first
// number counts records from 0, and fill adds the sheet row to it.
QVector<QPair<int, int>> WriteChunks(int records) {
    QVector<QPair<int, int>> out;
    for (int k = 0; k < records; k += 4000)
        out.append({k, std::min(4000, records - k)});
    return out;
}

// ---- the template's own query -------------------------------------------------------------------

TQueryInjectionList::TQueryInjectionList() {
    // Entries must be upper-case, because Find looks for them in an upper-cased copy of the query.
    // Their order decides which word is reported when a query holds several: with DROP and USE
    // both present, Find meets USE first.
    for (const char* k : {"ALTER", "DELETE", "DENY", "CREATE", "GRANT", "DROP", "GO", "RESTORE", "RETURN", "ROLLBACK",
                          "REVOKE", "SET", "SETUSER", "SHUTDOWN", "UPDATE", "TRUNCATE", "UPDATETEXT", "USE", "UPDATE"})
        append(QString::fromLatin1(k));
}

QString TQueryInjectionList::Find(const QString& query) const {
    // The query is searched as plain text, quoted texts and comments included, and "_" is a
    // boundary too, so a column called LAST_SET is refused for SET.
    static const QString kDelimiters = QStringLiteral(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    const QString upper = query.toUpper();
    for (qsizetype i = size() - 1; i >= 0; --i)
        if (FindWord(at(i), upper, kDelimiters, kDelimiters))
            return at(i);
    return {};
}

// Judges the shape of the statement: it passes over leading blanks and comments, takes the first
// word, then looks for the statement's end. "SELECT 1;" passes, "SELECT 1; SELECT 2" gives ";",
// and a query that opens with WITH is refused by that word.
QString TemplateQueryRefusal(const QString& query) {
    const qsizetype n = query.size();
    auto skipBlanksAndComments = [&](qsizetype i) {
        // Blanks and comments may alternate, so this repeats until neither is next. A comment that
        // is never closed runs to the end of the query and yields n.
        for (;;) {
            while (i < n && query[i].isSpace())
                ++i;
            if (query.mid(i, 2) == u"--") {
                const qsizetype end = query.indexOf(u'\n', i);
                i = end < 0 ? n : end + 1;
            } else if (query.mid(i, 2) == u"/*") {
                const qsizetype end = query.indexOf(QStringLiteral("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else {
                return i;
            }
        }
    };
    qsizetype i = skipBlanksAndComments(0);
    qsizetype w = i;
    while (w < n && (query[w].isLetterOrNumber() || query[w] == u'_'))
        ++w;
    // A query that begins with a symbol gives that one character, so the notice can name it:
    // "(SELECT 1)" gives "(".
    const QString first = w > i ? query.mid(i, w - i) : query.mid(i, 1);
    if (first.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
        return first;
    // The end of the statement: the first ";" outside texts, quoted names and comments.
    for (qsizetype k = w; k < n; ++k) {
        const QChar c = query[k];
        // Quoted stretches are skipped whole, so the ";" in SELECT 'a;b' does not end the
        // statement. A doubled quote needs no case of its own: in 'it''s' one stretch closes and
        // the next opens at once.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = query.indexOf(close, k + 1);
            // k stops on the closing character and the loop's ++k steps past it. A quote left open
            // sets k to n, which ends the scan.
            k = end < 0 ? n : end;
        } else if (query.mid(k, 2) == u"--") {
            const qsizetype end = query.indexOf(u'\n', k);
            k = end < 0 ? n : end;
        } else if (query.mid(k, 2) == u"/*") {
            const qsizetype end = query.indexOf(QStringLiteral("*/"), k + 2);
            k = end < 0 ? n : end + 1;
        } else if (c == u';') {
            // Only blanks may follow the ";". Even a comment there counts as a second statement.
            return query.mid(k + 1).trimmed().isEmpty() ? QString() : QStringLiteral(";");
        }
    }
    return {};
}

namespace {

// Only reading is allowed: the query may not attach or detach databases, change settings, open
// transactions or write. The tables of the folder are made on demand as virtual tables, which
// writes their entries into the temporary schema; that alone is let through.
int readOnlyGuard(void*, int action, const char* a, const char*, const char*, const char*) {
    // SQLite asks this while it compiles a statement. SQLITE_DENY makes the compilation fail with
    // an error, so a refused query does not run at all.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_VTABLE:
        return SQLITE_OK;
    // For these two actions a is the name of the table to be written; without a name the write is
    // refused as well.
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        return a && (std::strcmp(a, "sqlite_master") == 0 || std::strcmp(a, "sqlite_temp_master") == 0) ? SQLITE_OK
                                                                                                          : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

}  // namespace

void RunTemplateQuery(const QString& folder, const QString& query, MemTable& table) {
    // A connection of our own: its authorizer replaces the one that notes the tables a statement
    // touches, which only matters for tables that change under a long-lived connection.
    sql::Connection connection(folder, sql::Connection::ReadOnly);
    // The authorizer is asked when a statement is compiled, so it has to be in place before the
    // query below is made.
    sqlite3_set_authorizer(connection.handle(), readOnlyGuard, nullptr);
    sql::Query q(connection, query);
    table.load(q);
}

// ---- TExcelReport --------------------------------------------------------------------------------

TExcelReport::TExcelReport(IWarnMgrNtfPtr notifier) : Notifier(std::move(notifier)) {}

std::unique_ptr<TExcelReport> TExcelReport::Create(QWidget* owner) {
    auto notifier = std::make_shared<TWarnManagerNotif>(owner);
    notifier->Caption = QStringLiteral("Звіт у форматі Microsoft Excel");
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<TExcelReport>(new TExcelReport(notifier));
}

std::unique_ptr<TExcelReport> TExcelReport::CreateWithNotifier(IWarnMgrNtfPtr notifier) {
    if (!notifier)
        notifier = std::make_shared<TWarnManagerNotif>(nullptr);
    return std::unique_ptr<TExcelReport>(new TExcelReport(std::move(notifier)));
}

TExcelReport::~TExcelReport() {
    // With no flags left, this Finish releases everything, so a workbook kept until now is written
    // and opened here. An exception must not leave a destructor, so whatever Finish raises is
    // dropped.
    KeepFlags = 0;
    try {
        Finish(true);
    } catch (...) {
    }
}

void TExcelReport::SetTemplate(const QString& fileName) {
    // A filled workbook that is let go is written out, never dropped unseen.
    if (!Workbook.isEmpty() || !Sheet.isEmpty()) {
        // releaseWorkbook works from Workbook alone, so a sheet set without its workbook leads to
        // it through its parent.
        if (Workbook.isEmpty())
            Workbook = Sheet.parent();
        try {
            releaseWorkbook();
        } catch (const ia::SilentAbort&) {
        } catch (...) {
            const QString text = errorText();
            try {
                Notify(0, 12, wmnrAbortExit, QStringLiteral("Закриття Excel"), text);
            } catch (...) {
            }
        }
    }
    // The file is not opened yet: the next Execute does that, and only when both Sheet and
    // Workbook are empty.
    TemplateFile = fileName;
    Sheet = {};
    Workbook = {};
}

// Forgets the current data set too, the caller's as well as the engine's, so a caller who gives
// both calls SetDataSet afterwards. With ConnectionString cleared, templateQuery may read it from
// the template again.
void TExcelReport::SetConnection(sql::Connection* connection) {
    Connection = connection;
    OwnFlags &= ~ofConnection;
    if (OwnFlags & ofDataSet)
        m_ownDataSet.reset();
    DataSet = nullptr;
    OwnFlags &= ~ofDataSet;
    m_queryPending = false;
    ConnectionString.clear();
}

// The caller still owns dataSet and keeps it alive until it is let go here or in Finish. QueryText
// is cleared, so after a null data set the next Execute turns to the template's Meta_Query.
void TExcelReport::SetDataSet(MemTable* dataSet) {
    // Handing back the engine's own table must not destroy it. From then on it counts as the
    // caller's, so executeSteps freezes it and puts it back on its first record.
    if ((OwnFlags & ofDataSet) && dataSet != m_ownDataSet.get())
        m_ownDataSet.reset();
    DataSet = dataSet;
    OwnFlags &= ~ofDataSet;
    m_queryPending = false;
    QueryText.clear();
}

// Names match whatever their case, and a repeated name replaces the values while the first
// spelling stays. "Data" is ignored, because fillParameters runs after fill and would write its
// text over the records.
void TExcelReport::SetParam(const QString& name, const QVariantList& values) {
    if (name.compare(reserved(rnData), Qt::CaseInsensitive) == 0)
        return;
    for (TExcelParam& p : Params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
            p.Values = TOpenArrayProxy(values);
            return;
        }
    Params.append(TExcelParam{name, TOpenArrayProxy(values)});
}

// The index counts from 1. Only the sheet is dropped, so the next Execute looks for this index in
// the workbook already open.
void TExcelReport::SetSheetIndex(int index) {
    SheetIndex = index;
    Sheet = {};
}

// The steps here do not look at the result, so only an exception raised by the notifier can stop a
// run.
bool TExcelReport::Notify(int type, int code, WarnMgrNtf_Rez_E flags, const QString& operation, const QString& message) {
    if (!Notifier)
        return false;
    return Notifier->Notify(nullptr, type, flags, operation, message, 0, code);
}

// Gives "book!sheet" as the place named in notices, "book!" while no sheet is chosen, and an empty
// text before there is a workbook.
QString TExcelReport::operation() const {
    const XlObject book = Workbook.isEmpty() ? Sheet.parent() : Workbook;
    if (book.isEmpty())
        return {};
    return book.bookName() + u'!' + (Sheet.isSheet() ? Sheet.sheetName() : QString());
}

// Nothing escapes, not even an exception raised by the notice itself. Finish runs after a failure
// too, so a partly filled workbook is still written unless KeepFlags holds it back.
void TExcelReport::Execute() {
    try {
        executeSteps();
    } catch (const ia::SilentAbort&) {
    } catch (...) {
        const QString text = errorText();
        try {
            Notify(0, 2, wmnrAbortExit, operation(), text);
        } catch (...) {
        }
    }
    try {
        Finish(false);
    } catch (...) {
    }
}

void TExcelReport::executeSteps() {
    // 1. The workbook.
    if (Sheet.isEmpty() && Workbook.isEmpty()) {
        // An application kept from an earlier run is used again without a new start; Finish undoes
        // the fast mode before letting it go.
        if (!ExcelApp) {
            StartExcel(ExcelApp, StartMode);
            OwnFlags |= ofExcel;
            ExcelFastMode(ExcelApp);
        }
        bool useTemplate = !TemplateFile.isEmpty();
        // A missing template is reported and a blank workbook takes its place, so the rows still
        // come out.
        if (useTemplate && !QFileInfo(TemplateFile).isFile()) {
            Notify(1, 0, {}, QString(), QStringLiteral("Файл шаблону не знайдено\r\n") + TemplateFile);
            useTemplate = false;
        }
        auto book = std::make_shared<XlBook>();
        book->Book = useTemplate ? wb::Workbook::open(TemplateFile) : wb::Workbook::blank(QStringLiteral("Аркуш1"));
        // The name comes from the template's path even if that file was missing: "forms/bill.xlsx"
        // gives "bill", and releaseWorkbook adds a number to it, as in bill1.xlsx.
        book->Name = TemplateFile.isEmpty() ? QStringLiteral("Книга") : QFileInfo(TemplateFile).completeBaseName();
        Workbook = XlObject::ofWorkbook(book);
    }
    // 2. The sheet.
    if (Sheet.isEmpty()) {
        const XlObject book = Workbook;
        Sheet = book.sheet(SheetIndex - 1);
        if (Sheet.isEmpty()) {
            Notify(0, 1, {}, book.bookName() + u'!' + QString::number(SheetIndex),
                   QStringLiteral("У книзі немає аркуша %1 (аркушів у ній: %2)").arg(SheetIndex).arg(book.book().sheetCount()));
            // A book without even a first sheet ends the run. For a higher index one sheet is
            // added, however large the gap.
            if (SheetIndex == 1)
                return;
            QString name;
            // Starts at the sheet count plus one and passes over names already taken: with 2
            // sheets, one of them "Аркуш3", the new one is "Аркуш4". The test for an empty name
            // forces the first pass.
            for (int n = book.book().sheetCount() + 1; name.isEmpty() || book.book().sheetIndex(name) >= 0; ++n)
                name = QStringLiteral("Аркуш%1").arg(n);
            Sheet = book.sheet(book.book().addSheet(name));
        }
    }
    // 3.
    if (Workbook.isEmpty())
        Workbook = Sheet.parent();
    // 4. Without a data set, the template's own query.
    if (!DataSet)
        templateQuery();
    // 5. Metadata rows.
    readMetadata();
    // 6. A data set the engine made is opened here.
    bool openedHere = false;
    if (m_queryPending) {
        openedHere = true;
        openOwnDataSet();
    }
    // 7, 8. The rows.
    if (DataSet)
        cutnote::takeRows(*DataSet);  // loaded from a table cut short: the workbook says so
    // Without records or fields the Data block and the NN name stay as the template has them,
    // while parameters, page texts and workbook names are still filled.
    if (DataSet && DataSet->rowCount() >= 1 && DataSet->fieldCount() >= 1) {
        // A table the engine made in an earlier run and kept by kfDataSet has no query pending,
        // yet it is no caller's table and needs no freezing.
        if (OwnFlags & ofDataSet)
            openedHere = true;
        // The caller's data set: its views stay still during the fill (8.8), and afterwards, also
        // after an error, it stands on its first record with its views live again (8.9).
        struct Restore {
            MemTable* table;
            bool active;
            ~Restore() {
                if (!active)
                    return;
                // Moving before the thaw means the views wake up already on the first record.
                table->first();
                table->thaw();
            }
        } restore{DataSet, !openedHere};
        if (!openedHere)
            DataSet->freeze();
        try {
            fill();
        } catch (const ia::SilentAbort&) {
            throw;
        } catch (...) {
            // If the notifier returns instead of raising, the run goes on with the parameters
            // below, whatever part of the rows was written.
            const QString text = errorText();
            Notify(0, 9, wmnrContinueAbort, operation(), text);
        }
    }
    // 9-11.
    fillParameters();
    fillPageTexts();
    fillWorkbookNames();
}

// Decides whether the template's own query may run. A QueryText already set wins over Meta_Query.
// A failed check reports and goes on, so one run can tell of both a refused query and a missing
// connection.
void TExcelReport::templateQuery() {
    const QString op = operation();
    QString query = QueryText;
    bool found = !query.isEmpty();
    if (!found && GetNameValue(query, reserved(rnQuery), Sheet, gnvDelete | gnvTrim | gnvSameSheet)) {
        found = true;
        QueryText = query;
        OwnFlags |= ofQueryText;
    }
    bool usable = found && !query.isEmpty();
    if (found && query.isEmpty())
        Notify(0, 5, {}, op, reserved(rnQuery) + QStringLiteral(" is empty. File = \r\n") + TemplateFile);
    if (usable) {
        const QString keyword = Keywords.Find(query);
        // Beyond the keyword list, only a single SELECT may run.
        const QString word = keyword.isEmpty() ? TemplateQueryRefusal(query) : keyword;
        if (!word.isEmpty()) {
            Notify(1, 11, {}, op, QStringLiteral("Неприпустимий оператор: ") + word + QStringLiteral("\r\n. File = \r\n") + TemplateFile);
            usable = false;
        }
    }
    if (!Connection) {
        // The template's connection string is read (and its name removed) but never used: a
        // template must not choose where the program connects.
        QString cs;
        if (ConnectionString.isEmpty() && GetNameValue(cs, reserved(rnConnStr), Sheet, gnvDelete | gnvTrim | gnvSameSheet)) {
            ConnectionString = cs;
            OwnFlags |= ofConnectionString;
        }
        Notify(0, 3, {}, op, QStringLiteral("Connection information don't set. (") + reserved(rnConnStr) + u')');
        usable = false;
    }
    if (!found)
        Notify(0, 5, {}, op, reserved(rnQuery) + QStringLiteral(" not found. File = \r\n") + TemplateFile);
    if (usable) {
        // The table is still empty here. m_queryPending tells executeSteps to load it through
        // openOwnDataSet once readMetadata is done.
        m_ownDataSet = std::make_unique<MemTable>();
        DataSet = m_ownDataSet.get();
        OwnFlags |= ofDataSet;
        m_queryPending = true;
    }
}

void TExcelReport::openOwnDataSet() {
    // Cleared first, so a query that fails is not tried again by a later Execute.
    m_queryPending = false;
    try {
        RunTemplateQuery(Connection->folder(), QueryText, *m_ownDataSet);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (...) {
        const QString text = errorText();
        Notify(0, 7, wmnrContinueAbort, operation(), text);
    }
}

void TExcelReport::readMetadata() {
    try {
        int item = -1;
        XlRange rows;
        // Without Meta_Delete nothing is read and Options stays as it was, so Meta_Col1Mis and
        // Meta_AutoNum count only together with it.
        if (!NameRange(reserved(rnDelete), item, Sheet, rows))
            return;
        // Both flags start from off and are set only if their name is in the sheet, so settings
        // from an earlier sheet do not carry over.
        Options &= quint8(~(optCol1Mis | optAutoNum));
        if (DeleteExcelName(reserved(rnCol1Mis), Sheet))
            Options |= optCol1Mis;
        if (DeleteExcelName(reserved(rnAutoNum), Sheet))
            Options |= optAutoNum;
        // The rows beneath move up, which is why fill looks up Data only after this step.
        Sheet.book().deleteRows(Sheet.sheetIndex(), rows.Area.row1, rows.Area.rows());
        DeleteExcelName(reserved(rnDelete), Sheet);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (...) {
        const QString text = errorText();
        Notify(1, 6, {}, operation(), text);
    }
}

void TExcelReport::fill() {
    wb::Workbook& book = Sheet.book();
    const int s = Sheet.sheetIndex();
    const int records = DataSet->rowCount();
    const int fields = DataSet->fieldCount();

    // 8.1 - 8.4: where the rows go, and room for them.
    int item = -1;
    XlRange data;
    int row = 1, column = 1;
    if (NameRange(reserved(rnData), item, Sheet, data)) {
        row = data.Area.row1;
        column = data.Area.col1;
        const int block = data.Area.rows();
        // below and right lie one past the used range: for A1:F10 they are 11 and 7.
        const wb::Area used = book.usedRange(s);
        const int below = used.row1 + used.rows();
        const int right = used.col1 + used.columns();
        // Room is made only if the used range reaches the end of the block. With Data in row 5, a
        // block of one row, below at 11 and 100 records, 99 rows go in at row 6, and what stood
        // there moves to row 105.
        if (records > block && below >= row + block) {
            try {
                book.insertRows(s, row + block, records - block);
            } catch (const wb::WorkbookError& e) {
                // A failed insert is only logged, and the records then go over the rows already
                // there.
                qDebug().noquote() << QStringLiteral("XlRpt: making room: ") + e.message();
            }
        }
        // Fills whole rows from column 1 on, not just the block, so that cells beside it are
        // carried down as well. When the block already has enough rows, nothing is filled down and
        // the template's rows keep their own content.
        if (records > block)
            for (const auto& [first, last] : FillDownRanges(row, records))
                book.fillDown(s, wb::Area{first, 1, last, right});
        // The name now spans the records: Data at B5 with 100 records of 4 fields becomes B5:E104.
        // The last column is held to the sheet's limit.
        book.setNameFormula(item, book.areaFormula(s, wb::Area{row, column, row + records - 1,
                                                               std::min(column + fields - 1, wb::kMaxColumns)}));
    } else {
        // Without a Data name the records go under what the sheet already holds: used rows 1 to 3
        // put the first record in row 4.
        const wb::Area used = book.usedRange(s);
        row = used.row1 + used.rows();
        column = 1;
    }

    // 8.5, 8.6: the columns written, by the field list or in the data set's order.
    QVector<int> columns;
    QString list;
    if (GetNameValue(list, reserved(rnFields), Sheet, gnvDelete | gnvTrim | gnvSameSheet)) {
        // "CODE/NIL/SUM" gives CODE, a column of blanks and SUM. An empty or unknown entry is
        // reported but keeps its place as -1, so the columns after it do not shift.
        const QStringList entries = list.split(u'/');
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString entry = entries[i].trimmed();
            if (entry.isEmpty()) {
                Notify(1, 9, {}, QString(), QStringLiteral("Список полів NN: поле #%1 пусте").arg(i + 1));
                columns << -1;
            } else if (entry.compare(QLatin1String("NIL"), Qt::CaseInsensitive) == 0) {
                columns << -1;
            } else {
                const int f = DataSet->fieldIndex(entry);
                if (f < 0)
                    Notify(1, 9, {}, QString(), QStringLiteral("Список полів NN: поле відсутнє:") + entry);
                columns << f;
            }
        }
    } else {
        for (int f = 0; f < fields; ++f)
            columns << f;
    }
    // The start column does not change, so the second field moves into the first place. With
    // fields A, B, C and numbering on as well, a row gets the number, B and C.
    if ((Options & optCol1Mis) && !columns.isEmpty())
        columns.removeFirst();

    // 8.7: numbering.
    if (Options & optAutoNum) {
        // Only the first record's cell is written, and only after the fill-down; done earlier, the
        // 1 itself would be copied into the rows below. Those rows keep what came down from the
        // template's row, such as a formula adding one to the cell above.
        book.setCellValue(s, row, column, 1);
        ++column;
    }

    // 8.8: the records, in chunks. The programme and functional codes go as texts at their book's
    // width ("0611010"), as the windows show them: a number would lose the leading zero; a code
    // of 0 is no code given and stays empty. A number kept as text with the table's padding
    // ("         1", a document's number) goes without its blanks.
    DataSet->first();
    const int width = int(columns.size());
    // Leaving out the first column can empty a list of one entry; then there is nothing to write.
    if (width == 0)
        return;
    QVector<int> codeWidths;
    for (int f : columns)
        codeWidths << (f < 0 ? 0 : codeWidthOf(DataSet->fields()[f].name));
    const QVariant blankColumn(QStringLiteral(" "));
    std::vector<QVariant> chunk;
    for (const auto& [first, count] : WriteChunks(records)) {
        // The buffer holds the chunk row by row: with width 3, record 2 and column 1, both from 0,
        // are element 7. The products are taken in size_t so that they are not bound to the range
        // of int.
        chunk.assign(size_t(count) * size_t(width), QVariant());
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < width; ++c) {
                QVariant v = columns[c] < 0 ? blankColumn : DataSet->value(first + r, columns[c]);
                if (codeWidths[c] > 0 && !v.isNull()) {
                    v = text::codeText(v, codeWidths[c]);
                    if (v.toString() == u"0")
                        v = QVariant();
                } else if (v.typeId() == QMetaType::QString) {
                    v = paddedNumberText(v.toString());
                }
                chunk[size_t(r) * size_t(width) + size_t(c)] = v;
            }
        // first counts over the whole table, so with row 5 the second chunk begins in row 4005.
        book.setValues(s, row + first, column, count, width, chunk.data());
    }
}

// Runs after fill, so each name is resolved to where its cells lie once the rows are in. A
// parameter without a matching name is passed over silently, and one that fails is reported
// without stopping the next.
void TExcelReport::fillParameters() {
    for (const TExcelParam& p : Params) {
        // Names that begin with "^" stand for page texts, which fillPageTexts handles.
        if (p.Name.isEmpty() || p.Name.startsWith(u'^'))
            continue;
        try {
            int item = -1;
            if (!FindExcelName(p.Name, Sheet, item, 0))
                continue;
            wb::Workbook& book = Sheet.book();
            const auto area = book.resolveArea(book.names()[item].formula);
            if (!area)
                throw wb::WorkbookError(wb::WorkbookError::Fault::Misuse, TemplateFile,
                                        QStringLiteral("%1 does not refer to cells").arg(NameRefersTo(Sheet, item)),
                                        QStringLiteral("назва не вказує на клітинки аркуша (%1)").arg(NameRefersTo(Sheet, item)));
            const wb::Area& a = area->area;
            // Multiplied in 64 bits, because a whole sheet of 1,048,576 rows by 16,384 columns
            // does not fit an int. Even one full column is over the limit.
            if (qint64(a.rows()) * a.columns() > kMaxParameterCells)
                throw wb::WorkbookError(wb::WorkbookError::Fault::Misuse, TemplateFile,
                                        QStringLiteral("%1 covers too many cells").arg(NameRefersTo(Sheet, item)),
                                        QStringLiteral("назва охоплює забагато клітинок (%1)").arg(NameRefersTo(Sheet, item)));
            // The top left cell's text is the format, and the result replaces the text of every
            // cell in the area. The format is then gone from the sheet, so a sheet kept for
            // another run offers the finished text instead.
            const QString text = FormatProxy(p.Values, book.cellText(area->sheet, a.row1, a.col1));
            const std::vector<QVariant> values(size_t(a.rows()) * size_t(a.columns()), QVariant(text));
            book.setValues(area->sheet, a.row1, a.col1, a.rows(), a.columns(), values.data());
        } catch (const ia::SilentAbort&) {
            throw;
        } catch (...) {
            const QString text = errorText();
            Notify(1, 10, {}, operation(), QStringLiteral("Назва:") + p.Name + QStringLiteral(" : ") + text);
        }
    }
}

// The sheet's present header or footer serves as the format, as a cell's text does in
// fillParameters. Without a matching parameter it stays untouched, and a failure in the header
// does not stop the footer.
void TExcelReport::fillPageTexts() {
    for (const ReservedName which : {rnCenterHeader, rnCenterFooter}) {
        for (const TExcelParam& p : Params) {
            if (p.Name.compare(reserved(which), Qt::CaseInsensitive) != 0)
                continue;
            try {
                wb::Workbook& book = Sheet.book();
                const int s = Sheet.sheetIndex();
                if (which == rnCenterHeader)
                    book.setCenterHeader(s, FormatProxy(p.Values, book.centerHeader(s)));
                else
                    book.setCenterFooter(s, FormatProxy(p.Values, book.centerFooter(s)));
            } catch (const ia::SilentAbort&) {
                throw;
            } catch (...) {
                const QString text = errorText();
                Notify(1, 10, {}, operation(), QStringLiteral("Назва: ") + p.Name + QStringLiteral(" : ") + text);
            }
        }
    }
}

void TExcelReport::fillWorkbookNames() {
    // Always text constants, whatever the text begins with.
    auto put = [&](const QString& name, const QString& text) {
        // Quotes are doubled as a formula needs them: say "hi" becomes ="say ""hi""".
        SetExcelName(name, QStringLiteral("=\"") + wb::escapeText(text).replace(u'"', QStringLiteral("\"\"")) + u'"', Workbook, 2);
    };
    put(QStringLiteral("PRINTER"), QStringLiteral("Звіт сформовано бібліотекою XlRpt"));
    put(QStringLiteral("PRINT_DATE"), DateTimeToText(QDateTime::currentDateTime()));
    put(QStringLiteral("REP_CREATOR"), CurrentUserName());
    // ExcelApp can be empty when the caller supplied the workbook or sheet, because executeSteps
    // then starts no application.
    put(QStringLiteral("EXCEL_VER"), ExcelApp ? ExcelApp->Version : QString::fromLatin1(kExcelVersion));
}

namespace {

// Writes `book` to `path` whole or not at all, and says why when it cannot: the workbook is put
// together in the system's temporary folder and its bytes written to the reports folder as every
// file of the program is written, so that a full disk or a folder without permission is told in
// the words the tables use.
void writeReport(wb::Workbook& book, const QString& path) {
    QByteArray bytes;
    {
        // Removed with its content at the end of this block, once the bytes are in memory. The
        // file below is declared later, so it is closed before the folder goes.
        QTemporaryDir scratch;
        const QString made = scratch.isValid() ? scratch.filePath(QStringLiteral("report.xlsx")) : QString();
        try {
            // Caught by the handler just below, so a missing temporary folder is told in the same
            // words as a failed save.
            if (made.isEmpty())
                throw wb::WorkbookError(wb::WorkbookError::Fault::CannotWrite, path, QStringLiteral("no temporary folder"));
            book.save(made);
        } catch (const wb::WorkbookError& e) {
            throw wb::WorkbookError(wb::WorkbookError::Fault::CannotWrite, path,
                                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), e.message()),
                                    QStringLiteral("Файл %1 не записано: у тимчасовій папці %2 немає місця або доступу.")
                                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QDir::tempPath())));
        }
        QFile file(made);
        if (!file.open(QIODevice::ReadOnly))
            throw wb::WorkbookError(wb::WorkbookError::Fault::CannotWrite, path,
                                    QStringLiteral("%1: cannot read %2 back").arg(QDir::toNativeSeparators(path), made));
        bytes = file.readAll();
    }
    const QString work = files::writeBeside(path, bytes);
    if (work.isEmpty()) {
        // Taken at once, before another call can change errno.
        const int error = errno;
        throw wb::WorkbookError(wb::WorkbookError::Fault::CannotWrite, path,
                                QStringLiteral("%1: cannot be written (%2)")
                                    .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))),
                                files::cannotWriteText(path, error));
    }
    files::replaceFile(work, path);
}

}  // namespace

void TExcelReport::releaseWorkbook() {
    // The members are emptied before anything can fail, so a workbook that cannot be written is
    // reported once and not tried again by a later Finish or the destructor.
    const std::shared_ptr<XlBook> book = Workbook.handle();
    Workbook = {};
    Sheet = {};
    if (!book)
        return;
    const QString folder = ReportsFolder();
    if (!QDir().mkpath(folder))
        throw wb::WorkbookError(wb::WorkbookError::Fault::CannotWrite, folder,
                                QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder)),
                                QStringLiteral("Теку %1 неможливо створити, тому звіт не записано.").arg(QDir::toNativeSeparators(folder)));
    QString path;
    // Takes the first free number and so leaves earlier reports alone: with bill1.xlsx and
    // bill2.xlsx in the folder, the next is bill3.xlsx.
    for (int n = 1;; ++n) {
        path = QDir(folder).filePath(book->Name + QString::number(n) + QStringLiteral(".xlsx"));
        if (!QFileInfo::exists(path))
            break;
    }
    writeReport(*book->Book, path);
    // A workbook filled from a table cut short says so before the desktop shows it.
    cutnote::tellPrint();
    // The workbook is written whether or not the desktop can show it: say where it lies.
    if (!ia::ui().openWithShell(path))
        ia::ui().appError(QStringLiteral("Звіт записано у файл %1, але відкрити його не вдалося").arg(QDir::toNativeSeparators(path)));
}

// Without KeepFlags this clears the data set, connection, workbook, query and parameters, so the
// caller sets them again before the next Execute. TemplateFile, SheetIndex and Options stay.
void TExcelReport::Finish(bool silent) {
    // Calls errorText, so it may be used only inside a catch block.
    auto report = [&](const QString& op) {
        const QString text = errorText();
        Notify(0, 12, wmnrAbortExit, op, text);
    };
    // 1, 2: the data set and the connection.
    if (!(KeepFlags & kfDataSet)) {
        try {
            if (OwnFlags & ofDataSet)
                m_ownDataSet.reset();
        } catch (...) {
            report(QStringLiteral("Завершення"));
        }
        DataSet = nullptr;
        OwnFlags &= ~ofDataSet;
        m_queryPending = false;
    }
    if (!(KeepFlags & kfConnection)) {
        Connection = nullptr;
        OwnFlags &= ~ofConnection;
    }
    // 3: the sheet, the workbook (written and handed to the desktop) and the application.
    if (!(KeepFlags & kfSheet)) {
        // The levels are nested: a kept sheet keeps the workbook and the application, and a kept
        // workbook keeps the application.
        Sheet = {};
        if (!(KeepFlags & kfWorkbook)) {
            if (!Workbook.isEmpty()) {
                try {
                    releaseWorkbook();
                } catch (const ia::SilentAbort&) {
                } catch (...) {
                    report(QStringLiteral("Закриття Excel"));
                }
            }
            if (!(KeepFlags & kfExcel) && ExcelApp) {
                // A failure to restore the settings is reported, and the application is let go all
                // the same.
                try {
                    if (!(KeepFlags & kfExcelSettings))
                        ExcelRestoreMode(ExcelApp);
                } catch (...) {
                    report(QStringLiteral("Закриття Excel"));
                }
                OwnFlags &= ~ofExcel;
                ExcelApp.reset();
            }
        }
    }
    // 4, 5.
    if (!(KeepFlags & kfConnectionString)) {
        ConnectionString.clear();
        OwnFlags &= ~ofConnectionString;
    }
    if (!(KeepFlags & kfQueryText)) {
        QueryText.clear();
        OwnFlags &= ~ofQueryText;
    }
    // Parameters are dropped after each run unless kfParams is set, so values for one sheet do not
    // reach the next by accident.
    if (!(KeepFlags & kfParams))
        Params.clear();
    // 6.
    if (!silent && !(KeepFlags & kfNoMessageList) && Notifier)
        Notifier->Finish();
}
