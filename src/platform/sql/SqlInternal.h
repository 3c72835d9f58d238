#pragma once
// Inside of the SQL layer: the connection's bookkeeping shared by Connection, Query and the "dbf"
// virtual-table module. Nothing outside src/platform/sql includes this.

#include "platform/dbf/DbfFile.h"
#include "platform/sql/Connection.h"
#include "platform/sql/CutShort.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sql::detail {

// An equality index of one column of one file: (hash of the normalised key, record) pairs sorted,
// so a lookup yields candidate records in record order. Candidates are checked against the record
// itself, so a hash collision never shows as a false row.
struct IndexEntry {
    quint64 hash;
    quint32 record;
    quint32 slot;  // of the record's bytes in ColumnIndex::covered
    bool operator<(const IndexEntry& o) const { return hash != o.hash ? hash < o.hash : record < o.record; }
};

struct ColumnIndex {
    std::vector<IndexEntry> entries;
    // The bytes of the few fields the building statement used, for every indexed record: a lookup
    // that needs no other field is answered from memory. A series of one-key statements would
    // otherwise read each hit with a system call of its own.
    quint64 coveredFields = 0;                    // bit i: field i
    std::vector<std::pair<int, int>> coveredSpans;  // (offset in the record, length)
    int coveredBytes = 0;                         // per record
    std::shared_ptr<const std::vector<char>> covered;
    dbf::FileIdentity identity;  // of the file it was built from
    quint64 generation = 0;      // FileState::generation at build time
    quint64 serial = 0;          // the statement that built it
    bool stable = false;         // usable by later statements while the identity stays (see lookUp)
    bool useless = false;        // keys too common to beat a scan
    qint64 count = 0;
};

// What one connection knows of one file, shared by every virtual table naming it.
struct DbfTable;

// Equality lookups into one column while the file stayed as it is: the second statement that
// looks (or the second look of one statement) pays for an index that later ones share.
struct LookupCount {
    dbf::FileIdentity identity;
    quint64 generation = 0;
    qint64 count = 0;       // records
    quint64 serial = 0;     // the last statement that looked
    int inStatement = 0;    // looks of that statement
    int statements = 0;     // statements that looked
};

struct FileState {
    quint64 generation = 0;  // bumped by every write of ours
    // Tables of this file holding appended records not yet on disk (see DbfTable::pending).
    std::vector<DbfTable*> pendingTables;
    std::unordered_map<quint64, ColumnIndex> indexes;  // by field key
    std::unordered_map<quint64, LookupCount> lookups;  // by field key
    // Appended records are numbered in the order statements gave them (from 1); a flush notes
    // where each run of them really went, so a statement can learn its records' positions.
    struct Flushed {
        quint64 firstAppend = 0;
        qint64 firstRecord = 0;  // 0-based
        qint64 count = 0;
    };
    quint64 nextAppend = 1;
    std::deque<Flushed> flushed;  // the latest runs
    // How far apart in time two writes must be for the file system to give the file another
    // modification time; -1 until asked.
    qint64 timeGranularityNs = -1;
};

// One virtual table: a name of a statement bound to a file of a catalogue.
struct DbfTable : sqlite3_vtab {
    Connection::Impl* conn = nullptr;
    QString schema;  // lower case: "temp", "main" or an attached prefix
    QString name;    // as the statement named it
    QString path;    // the file, as found on disk
    QVector<dbf::Field> fields;
    QByteArray signature;
    // A file the program did not make: read only when whole, in its own code page.
    bool strict = false;
    dbf::CodePage codePage = dbf::CodePage::Windows;
    dbf::FileIdentity checked;  // the file as requireWhole() last passed it
    dbf::FileIdentity identity;  // last seen by refreshTables(), or left by our own writer
    qint64 knownCount = 0;       // records at the last scan, for the planner
    std::shared_ptr<FileState> file;
    // The writer lives from the first write of a transaction to its end (one statement in
    // autocommit mode), never longer.
    std::unique_ptr<dbf::DbfFile> writer;
    dbf::FileIdentity writerIdentity;
    // The file the scans of the running statement read (device, inode): a record an UPDATE or a
    // DELETE names by number was found there, and is that record only in that file. `scannedMany`:
    // its scans read more than one file (the table was replaced between them).
    quint64 scanSerial = 0;  // Connection::Impl::statementSerial of those scans
    std::pair<quint64, quint64> scanned{0, 0};
    bool scannedMany = false;
    quint64 changedIn = 0;  // the statement that last changed a record of the file in place
    // Appended records wait here and go to disk in one write under one lock: at the end of the
    // statement that gave them (xSync in autocommit mode, finishStatement inside a transaction),
    // before this connection reads or changes the file again, and whenever a megabyte has
    // gathered. One lock and two system calls per row would otherwise cap every bulk fill at a
    // few tens of thousands of rows a second. A statement that fails drops them.
    QByteArray pending;
    qint64 pendingCount = 0;
    qint64 pendingBase = 0;  // the record count the first pending record follows
    quint64 pendingFirstAppend = 0;  // FileState::nextAppend of the first pending record
    void flushPending();     // throws dbf::DbfError; keeps the records when the write fails
    void dropPending() noexcept;  // the statement that gave them failed: they never happened
    // Ends the writer: what is pending is dropped (a statement that ended well has written it), the
    // file stamped and closed.
    void closeWriter() noexcept;
};

// Something holding prepared statements of a connection, told when the connection goes.
class StatementOwner {
public:
    virtual void connectionClosing() = 0;

protected:
    ~StatementOwner() = default;
};

void registerModule(sqlite3* db, Connection::Impl* conn);
// Two writes to a file of this folder's file system closer in time than this may leave it the same
// modification time: local Linux file systems keep the kernel's clock tick, FAT media and network
// shares are taken at two seconds.
qint64 timeGranularityNs(const QString& path);
// Indexes built by this process so far: lets tests tell a lookup by index from a scan.
quint64 indexBuildCount();
// Writes the pending appends of every table of the file (throws dbf::DbfError).
void flushPending(FileState& fs);
// A statement of the connection has run to its end: its appends go to disk and its writes stand.
// When an append cannot be written, the statement's writes are taken back (every table as it was
// before it) and the DbfError is thrown, so that the statement fails.
void finishStatement(Connection::Impl& conn);
// A statement failed: its held appends are dropped and what it wrote is taken back.
void abandonStatement(Connection::Impl& conn) noexcept;
// The 0-based record where append number `append` of the file went, writing pending appends first;
// -1 when it is not known (never written, or too long ago). Throws dbf::DbfError.
qint64 recordOfAppend(FileState& fs, quint64 append);
void registerFunctions(sqlite3* db);

// The Ukrainian text of a table file's fault for the user's box. `writing`: it came while the file
// was opened or used for writing.
QString userTextOf(const dbf::DbfError& e, bool writing);
// A file or folder as a message names it.
QString shownPath(const QString& path);

// "name" with inner quotes doubled.
QString quoteIdentifier(const QString& name);
// Rewrites bare name.dbf tokens into quoted names, leaving literals, comments, quoted names and
// parameters alone: SQLite would read QV.dbf as table dbf of schema QV.
QString quoteDbfNames(const QString& sqlText);

}  // namespace sql::detail

namespace sql {

struct Connection::Impl {
    sqlite3* db = nullptr;
    QString folder;
    Mode mode = ReadWrite;
    QHash<QString, QString> attached;                 // prefix (lower case) -> folder
    QSet<QString> readOnlyPrefixes;                   // lower case
    QHash<QString, Mode> chosenPrefixes;              // lower case -> Chosen or ChosenDos
    QString refusal;                                  // why the authorizer refused the statement
    QString refusalText;                              // the same in Ukrainian
    // The Ukrainian text of the fault a virtual table met in the statement being prepared or run,
    // and whether it was that a file could not be written.
    QString faultText;
    bool faultWrite = false;
    bool faultDamage = false;  // that a table file was found damaged
    // Tables cut short (dbf::DbfFile::cutShortText) refuse to be read rather than read short.
    bool refusesCut = false;
    // What the running statement read of tables cut short, told when it is done (cutShortText).
    QStringList cutShort;
    // The same as counts, for what is made of the statement's rows (Query::cutShortReads).
    CutShortReads cutReads;
    QHash<QString, detail::DbfTable*> tables;         // tableKey() -> live virtual table
    std::unordered_map<std::string, std::shared_ptr<detail::FileState>> files;
    QSet<detail::StatementOwner*> owners;
    QStringList* collecting = nullptr;                // tables touched by the statement being prepared
    quint64 statementSerial = 1;
    // Records the running statement found but could not change: the file it found them in was
    // replaced or removed before the change (see DbfModule's xUpdate). They are not counted as
    // changed.
    qint64 unwritten = 0;
    // The last record the running statement appended (FileState::nextAppend numbering).
    detail::FileState* lastAppendFile = nullptr;
    quint64 lastAppend = 0;

    static QString tableKey(const QString& schema, const QString& name);
    QString folderOf(const QString& schema) const;  // empty when the schema is not a catalogue
    Mode modeOf(const QString& schema) const;       // how the catalogue's files are read
    std::shared_ptr<detail::FileState> fileState(const QString& path);
    void noteTouched(const QString& schema, const QString& name);

    // Prepares the statement starting at `from` of an already rewritten text, making the virtual
    // tables it names and re-making those whose file changed its layout. *tail gets where the next
    // statement starts; *touched the tables the statement uses. Null for a text of no statement.
    sqlite3_stmt* prepare(const QString& text, qsizetype from, qsizetype* tail, QStringList* touched,
                          bool persistent, const QString& shownText);
    // Before a run of a prepared statement: notices files replaced or re-laid since the last look.
    // True when a virtual table was re-made, so the statement must be prepared again. `text`, the
    // statement, tells which names of attached folders it writes with their prefix only: those
    // never stand for a file of the data folder.
    bool refreshTables(const QStringList& touched, const QString& text = QString());
    void createTableFor(const QString& qualifiedName);  // throws SqlError naming the file
    void createVtab(const QString& schema, const QString& name, const QString& path);
    void dropVtab(const QString& schema, const QString& name);
    void execInternal(const QString& sqlText);
    // Throws SqlError with the technical message and statement; the user's text is `userText`, else
    // the fault a virtual table noted, else a general one naming the files of `touched` tables.
    [[noreturn]] void fail(const QString& message, const QString& shownText, const QStringList& touched = {},
                           const QString& userText = QString(), bool writeFailure = false,
                           bool damaged = false) const;
    void clearFault();
    QString generalText(const QStringList& touched, const QString& shownText) const;
    QString errorMessage() const;
};

}  // namespace sql
