#pragma once
// One dBase III/IV table file: header, field descriptors, records with the '*' deletion mark and
// the 0x1A end byte. The program's own tables are cp1251, whatever the language byte says; a file the
// program did not make is read strictly (requireWhole) and in the code page its byte 29 names.
//
// A DbfFile is opened for one job (one scan, one statement) and closed again: nothing here keeps a
// descriptor or a header alive beyond the object, so other programs may copy files over tables
// between two jobs.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include "platform/text/UserError.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace dbf {

class SaveLock;

// What went wrong, in the terms a user's message needs.
enum class Fault {
    Other,      // a fault of the program rather than of the file
    BadValue,   // a value the field cannot hold (too long, too many digits, not a number or a date)
    Missing,    // the file or its folder does not exist
    CannotRead,
    CannotWrite,
    NotATable,  // the file is not a dBase table at all
    Damaged,    // a dBase table whose header is broken
    Layout,     // the table's layout is not the one expected (changed meanwhile, a template that differs)
    Replaced,   // a record changed by number is not in the table: the file was replaced or removed meanwhile
};

// Every fault of a table file. what() and message() give the technical text for logs and tests
// ("<file>: <what>"); userMessage() the Ukrainian one for the user's box, naming the file and the
// fault in words.
class DbfError : public std::runtime_error, public text::UserError {
public:
    DbfError(const QString& file, const QString& what);  // Fault::Other, a general Ukrainian text
    DbfError(Fault fault, const QString& file, const QString& what, const QString& userText);
    const QString& file() const { return m_file; }
    const QString& what_() const { return m_what; }
    Fault fault() const { return m_fault; }
    QString message() const;  // "<file>: <what>"
    QString userMessage() const override;
    bool isWriteFailure() const override { return m_fault == Fault::CannotWrite; }

private:
    QString m_file;
    QString m_what;
    QString m_user;
    Fault m_fault = Fault::Other;
};

struct Field {
    QString name;       // as stored (upper case in practice); looked up without regard to case
    char type = 'C';    // 'C', 'N', 'F', 'D', 'L' (others, e.g. 'M', are read as raw text)
    int length = 0;     // bytes in the record
    int decimals = 0;
    int offset = 0;     // position in the record; the first field is at 1 (0 is the deletion mark)
};

struct Header {
    quint8 version = 3;
    int year = 0, month = 0, day = 0;  // date of last update as stored (year already + 1900)
    qint64 storedCount = 0;            // record count as the header says
    qint64 recordCount = 0;            // what the file really holds (see DbfFile::refresh)
    int headerLength = 0;
    int recordLength = 0;
    quint8 language = 0;               // byte 29: the code page of a file from outside (codePageOf)
    QVector<Field> fields;
};

// The code page of a table's text.
enum class CodePage { Windows, Dos };
// What byte 29 of a file from outside says of its text: 0x26 and 0x65 DOS (cp866); 0x57, 0xC9 and
// 0x03 Windows (cp1251). Any other byte, 0 above all, says nothing: `unsaid` is the reader's own
// choice for that kind of file.
CodePage codePageOf(quint8 language, CodePage unsaid);

// Parses and checks the header at the start of `bytes` (the first headerLength bytes of the file,
// or all of it) against the file's size. Throws DbfError on a short header, a field area past the
// end, a record length that does not match the fields, or garbage descriptors.
//
// Also on a header length that does not match where the records begin (Fault::Damaged, the
// Ukrainian text naming the file, where the header says the records begin and what was found).
// Where the stated length and the count give the file's size (the records end with the file, or
// with an end byte, and maybe a tail padded to a block after it), the header stands, whatever lies
// between the 0x0D that ends the descriptors and the records: writers leave nothing, NULs,
// blanks, a line feed, an end byte, a database's path there (Visual FoxPro always 263 bytes for
// it, which are never looked at). Only where they disagree is that area looked at: the counted
// records fit the file exactly from a deletion mark inside it (followed by blanks, or by bytes no
// writer pads with), with the file's end byte, or without it where records read as records from
// there and not from the stated length — a header length too high by a few bytes that fall on a
// record's first fields; or bytes no writer pads with stand there and records do not read as
// records from the stated length. Where, without the end byte, records read as records both from
// such an earlier start and from the stated length, and the bytes between are a record's rather
// than padding, the file leaves two starts possible, each giving other values: damage too. An
// empty table whose header counts bytes after the 0x0D (an end byte) is read empty: there is no
// record to read shifted. A field type outside those this program and the standard readers read
// (C N F D L M B G P I Y T O @ + and FoxPro's null flags 0), a binary type at another width than
// its readers read it in, a width of 0, decimals that leave no room in the width, a name that
// fills all 11 bytes with no zero byte (readers cut it differently), two fields of one name
// (letter case aside) and a record length that is not the fields' is a descriptor gone wrong
// (Fault::Damaged, the Ukrainian text naming the file, the field and what is wrong with it, one
// sentence for every command that meets it). A file cut short inside a record, whatever its padding, keeps
// its header (see DbfFile::cutShortText). A damaged table is neither read (every record would be
// read shifted, the first bytes of each taken for the one before) nor written (a write would go
// over the last record): opening it throws, so every reader and writer names it, and a whole
// replacement (TableLock) keeps no copy of it and tells nothing of it (see setDamageTeller).
Header parseHeader(const QByteArray& bytes, qint64 fileSize, const QString& fileName);

// The header of the file open on `fd`, read and judged as parseHeader judges it, with the file's
// size and, where the header length is in doubt, the records that follow it: every reader of the
// program that keeps a descriptor of its own (the exchange file writers) holds a header alike.
// Throws DbfError naming `fileName` (Fault::CannotRead when the file cannot be read).
Header readHeader(int fd, const QString& fileName);

// Identity of a file on disk, to notice that another program replaced or rewrote it.
struct FileIdentity {
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const QString& path);  // all zero when the file is missing

// How many times this process has taken a table's lock (the header lock of appends, changes in
// place and replacements): lets tests tell a statement that locks its table once from one that
// locks it for every record.
quint64 tableLocksTaken();

// ---- a table whose header disagrees with its file ------------------------------------------
// Reading tolerates it: the records the file holds whole are the table (see DbfFile::refresh).
// A write puts the header right (its count becomes the records there are) and may go over the
// bytes that follow them, so before the first write of a DbfFile to a file, and when a TableLock
// is taken (whatever replaces a table whole), the header is held against the file under the
// table's lock. When the header counts records the file does not hold whole (a file cut short, a
// count gone wrong), or bytes follow the last whole record that no end byte closes off (a record
// cut short, bytes of no record), the user is told, naming the file and what was found; those
// bytes are first kept, with the whole file as it was found, in a new file beside the table,
// "<table's file name>.damaged" ("QV.dbf.damaged", then "QV.dbf.damaged-2", ...): no table lookup
// takes it for a table, since it does not end in ".dbf". The copy is made a block at a time,
// whatever the file's size, and once for one damage: a file beside the table of those names that
// holds the same bytes already (kept by an earlier run, or by one that checked and never wrote) is
// the copy, and is named. Then the write goes on. Should the copy fail, the write is refused
// (DbfError, Fault::CannotWrite) and nothing is written.
//
// One finding is told once in a run: the same file (device and inode, reached by one path) with
// the same header count and size is not told again; another file copied over the table, or a table
// damaged anew, is. A write that puts the header right leaves nothing to tell. Records that follow
// the count (appended by a writer that was killed before it wrote the count) are the table's and
// no disagreement: nothing of them is lost.
//
// A header whose length does not match where the records begin, or whose field descriptors do not
// read (see parseHeader), is none of this:
// nothing a write does would put it right, and what the box says would not be true. A DbfFile does
// not open such a file, and one whose header became so after it was opened refuses its first write
// (DbfError, Fault::Damaged) with the file as it is; a TableLock neither tells of it nor keeps a
// copy, and whatever replaces the table whole either reads it (and is refused) or keeps it as a
// backup.
//
// The text is given to the teller set here; the program sets one that shows it in a warning box
// (ia::Interaction::warning). Without one it goes to the log. The teller is called only while this
// thread holds no table lock (of any table: a statement's run of changes, a save, a replacement);
// a text found while one is held is told once the last goes (see HeldLocks.h), so another copy of
// the program never waits for the user to read the box. It is then told in the words true after
// the write ("заголовок виправлено"), and in the place of a read's word of the same cut waiting
// with it (tellCutShortOnce); a finding told already in the user's action is not told again.
using DamageTeller = std::function<void(const QString& text)>;
void setDamageTeller(DamageTeller teller);

// ---- a table cut short -----------------------------------------------------------------------
// A file that ends before the records its header counts do, with no end byte after its whole
// records (a copy or a disk that stopped short, inside a record or after one), is read as the
// records it holds whole (see refresh), so what is missing would go unseen until a write puts the
// header right. A reader that must not show, print or export a part of a table as the whole of it
// says so with DbfFile::cutShortText(), or refuses the table with requireNotCut(). A count too
// high in a file that ends in its end byte after its whole records is told the same way: the
// records counted are not there, and no other reader opens it as it is.
//
// Tells `text` (a cutShortText()) through the teller of setDamageTeller, unless the same text was
// told by this function in this run, or a write's finding of the same cut was (see above); under a
// table lock, once the last is let go.
void tellCutShortOnce(const QString& text);

// Keeps the file at `path` as it stands in a file beside it, named as the copy above is named
// ("<name>.damaged", "<name>.damaged-2", ...; one that holds the same bytes already is that copy):
// for a table replaced whole while it does not read, whose bytes no backup may take the place of.
// Returns the copy's path; throws DbfError when it cannot be made (nothing is left behind then).
// For a caller that holds the table's lock.
QString keepDamagedCopy(const QString& path);

// Holds the lock that appends to the table at `path` take, until it is destroyed: while it is held
// no record can be added to that file. Whatever replaces a table by rename (compaction, clearing)
// holds it from the first read of the records through the rename; an append that waited for it
// then finds another file at the path and writes there, a change of a record in place that waited
// for it writes nothing and throws (see writeRecord). Waits for appends in progress; throws
// DbfError when the file cannot be opened. The lock is taken on the file found at the path once
// it is held, so a replacement made while this waited is the file locked. The lock belongs to this
// object's descriptor: an append to the same table by the same process waits for it like any other.
// The table's SaveLock is taken first and held as long: no save works on a table being replaced.
// Before either, the table is held against its header (see setDamageTeller): a replacement takes
// only the whole records along.
class TableLock {
public:
    // What the replacement under the lock does with the records: keeps the whole ones (a
    // compaction, a merge), so the header is held against the file first and a disagreement told;
    // or replaces the table whole (a clearing, a book installed), so nothing of the old file is
    // told, since nothing of it stays in the table.
    enum Replacement { KeepsRecords, Whole };
    explicit TableLock(const QString& path, Replacement replacement = KeepsRecords);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    const QString& path() const { return m_path; }

private:
    std::unique_ptr<SaveLock> m_saves;
    QString m_path;
    int m_fd = -1;
    int m_command = 0;
};

class DbfFile {
public:
    enum Mode { ReadOnly, ReadWrite };

    // Opens the file and reads its header. Throws DbfError (missing file, no access, broken header).
    DbfFile(const QString& path, Mode mode);
    ~DbfFile();  // finish() when something was written (errors swallowed), then close
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    DbfFile(DbfFile&& other) noexcept;
    DbfFile& operator=(DbfFile&& other) noexcept;

    // Writes a new empty table (version 3, today's date, no records, 0x0D, 0x1A), replacing any
    // file of that path: written beside it and renamed into place. Offsets are computed here.
    // Throws DbfError on an invalid layout (no fields, a bad name, type or length).
    static void create(const QString& path, const QVector<Field>& fields, quint8 language = 0x57);

    const QString& path() const { return m_path; }
    Mode mode() const { return m_mode; }
    const Header& header() const { return m_header; }
    const QVector<Field>& fields() const { return m_header.fields; }
    int fieldIndex(const QString& name) const;  // -1 when the table has no such field
    qint64 recordCount() const { return m_header.recordCount; }
    int recordLength() const { return m_header.recordLength; }
    int headerLength() const { return m_header.headerLength; }
    FileIdentity identity() const;  // of the open descriptor
    // The file open (device, inode), as the last refresh() found it: another file at the path is
    // another table, whatever its records hold.
    std::pair<quint64, quint64> fileKey() const { return m_fileKey; }

    // The layout as bytes (names, types, lengths, decimals of every field): equal signatures mean
    // statements prepared against one file fit the other.
    QByteArray signature() const;
    static QByteArray signatureOf(const QVector<Field>& fields);

    // --- reading ---------------------------------------------------------------------------
    // Reads up to `count` whole records from the 0-based `first` into dest (count * recordLength
    // bytes); returns how many were read (fewer at the end of the table).
    qint64 readRaw(qint64 first, qint64 count, char* dest) const;
    QByteArray readRecord(qint64 index) const;    // one raw record, deletion mark included
    bool isDeleted(qint64 index) const;
    QVariantList readValues(qint64 index) const;  // decode() of every field

    static bool isDeletedRecord(const char* record) { return record[0] == '*'; }
    // One field of a raw record:
    //   C       QString (cp1251; trailing blanks and NULs dropped, leading blanks kept); all blank -> null
    //   N, F    qint64 when the field has no decimals and the text is a whole number, else double;
    //           blank -> null
    //   D       QDate; blank, 00000000 or not a valid date -> null
    //   L       bool (T t Y y / F f N n); anything else -> null
    //   other   QString of the raw bytes, trailing blanks dropped
    static QVariant decode(const Field& f, const char* record);
    // The same with text in the given code page.
    static QVariant decode(const Field& f, const char* record, CodePage page);
    // Whether `v` goes into the numeric field `f` as it is: a value with more decimal places than the
    // field holds would be rounded by encode(). Non-numeric fields and values are not judged (true).
    static bool fitsDecimals(const Field& f, const QVariant& v);

    // --- a file the program did not make ---------------------------------------------------
    // Refuses a file that is not whole, before anything is read from it: one shorter than its
    // header length plus the counted records, one that holds further whole records after the
    // counted ones before its end byte, one whose live record holds an N/F, D or L value that is
    // neither blank nor readable as one. A missing end byte and bytes after it are tolerated. Throws
    // DbfError: Fault::Damaged for the count, Fault::BadValue for a value (what() names the record,
    // from 1, and the field). Reads the whole file; the program's own tables never need it.
    void requireWhole() const;
    // How the columns of a file from outside differ from those of the table it is to go into or
    // replace: `wanted` names every column, in any order and letter case, each of the same type,
    // width and decimals. Empty when they agree; else, for logs and tests, every column missing,
    // extra or of another type, width or decimals ("extra NOM C(10); SUTVG N(20.3), not N(17.2)").
    // An import or a book of another layout would be stored rounded, cut or in the wrong columns.
    static QString columnsDiffer(const QVector<Field>& file, const QVector<Field>& wanted);
    // The bytes of one field (f.length of them at dest) for a value: null -> blanks; QString, qint64,
    // int, double, Currency, QDate, bool as the field's type needs. Numbers are right-justified with
    // the field's decimals, rounded half away from zero; C text is cp1251, trailing blanks dropped,
    // padded on the right. A value that does not fit (too many digits or characters, text that is
    // not a number or a date) throws DbfError naming `fileName` and the field.
    static void encode(const Field& f, const QVariant& v, char* dest, const QString& fileName);

    // --- writing (ReadWrite only; DbfError otherwise) ---------------------------------------
    // A write whose bytes cannot all go to disk (no space, a quota, an I/O error) throws DbfError
    // (Fault::CannotWrite, naming the file and why) and leaves the table as it was before that
    // call: an append takes back what it wrote (the end byte, the count and the file's length as
    // they were), a change of a record puts the record's bytes back.
    //
    // Appends after the last record, never reusing a deleted slot. Under the table's lock the
    // count is read from the header, the records written and the new count written back, so two
    // programs appending to one file never tear the header. When the path names another file by
    // then (the table was replaced), that file is opened and written instead; a layout that
    // differs from the one this object opened throws.
    //
    // The records go in so that a reader that stops at the 0x1A end byte, and one that trusts the
    // count, see either none of them or all of them, never a part of one: first everything but the
    // first byte of the first new record (which keeps the old end byte) and the new end byte, then
    // that first byte, which is when the records become part of the table, then the count. Records
    // whose first byte replaced the end byte but whose count was never written (a writer killed
    // between the two) are part of the table: refresh() and the next append count them.
    // Returns the index of the first new record.
    qint64 append(const QVariantList& values);  // in field order; missing trailing values are blank
    qint64 appendRaw(const char* record);       // recordLength bytes
    // Appends `count` whole records (count * recordLength bytes) under one lock, with one write;
    // returns the index of the first.
    qint64 appendRaw(const char* records, qint64 count);
    // A change of a record in place (the three below) is made under the table's lock, and only
    // while the path still names the file this object opened. A record number names a record of
    // one file: when the table was replaced meanwhile (a compaction, a clearing, an emptying, all
    // under TableLock, which such a change waits for) or removed, the number names another record
    // of the new file or none, and the file open is out of the table. Then nothing is written and
    // DbfError (Fault::Replaced: "record not found", naming the file) is thrown; unlike an
    // append, a change is never carried over to the new file.
    void writeRecord(qint64 index, const QVariantList& values);
    // Rewrites only the named fields of one record, leaving the other bytes as they are. With no
    // field named nothing is written, but a file out of the table still throws as above.
    void updateFields(qint64 index, const QVector<int>& fieldIndexes, const QVariantList& values);
    void setDeleted(qint64 index, bool deleted);  // the header count is left alone
    // A run of changes under one take of the table's lock, for a statement that changes many
    // records: from holdLock() on, the first write takes the lock, and it stays taken until
    // releaseLock() or until the file closes. Each change of the run still checks that the path
    // names the file open, as above: a replacement by the program waits for the lock meanwhile, so
    // what a change of the run can find there is a file another program renamed over the table,
    // or none. Appends, undoWrites() and finish() of the run go under the lock held. No other copy
    // of the program appends to the table, changes it in place or replaces it while a run holds
    // it, so a run is kept to one statement, and what its first write finds (see setDamageTeller)
    // is told once the run lets go. Outside a run every write takes the lock for itself.
    void holdLock();
    void releaseLock() noexcept;
    // Ends a run of writes: the date of last update becomes today and 0x1A follows the last record.
    void finish();
    // Takes back a run of calls, for a statement that must leave the table as it was when one of
    // its writes fails. From beginUndo() on, every change of a record keeps the bytes it
    // overwrote and every append where its records went, until keepWrites() forgets them or
    // undoWrites() takes them back: the records' bytes are put back, newest first, and appended
    // records are cut off where nobody appended after them (the end byte, the count and the
    // length as before) or else marked deleted. What a replacement of the table took along cannot
    // be reached: a file out of the table is left as it is. Throws DbfError when a write of the
    // undo fails (the rest is still tried).
    void beginUndo();
    void keepWrites();
    void undoWrites();
    // Holds the header against the file before the first change of it, under the table's lock (see
    // setDamageTeller). Every write above calls it; a writer may call it first to be told before it
    // starts. Once per file this object writes.
    void checkBody();

    // Re-reads the header from the file, e.g. after another program appended. The record count is
    // the header's, clamped to the whole records the file holds and raised over whole records that
    // follow it, marked live or deleted, up to the end byte or the end of the file (appended, their
    // count not yet written).
    void refresh();

    // Whether the table is cut short (see tellCutShortOnce): the Ukrainian text naming the file, the
    // records the header counts, those the file holds whole and the bytes of the record cut; empty
    // for a table that is not. Only a table whose header counts more records than refresh() found
    // is looked at, and then under the table's lock, so an append in progress in another copy of
    // the program is not taken for a cut. Writes nothing.
    QString cutShortText() const;
    // The same finding as counts, for whoever makes a file or a print of the table's records and
    // must say what it lacks: none for a table that is not cut short.
    struct CutShort {
        qint64 stored = 0;  // records the header counts
        qint64 held = 0;    // records the file holds whole
        QString text;       // as cutShortText() gives it
    };
    std::optional<CutShort> cutShort() const;
    // Throws DbfError (Fault::Damaged, naming the file and what was found) for a table cut short.
    void requireNotCut() const;

    // For tests of crash safety: called after each write an append makes to the file, with its
    // number (1, 2, ...) within that append. A hook that ends the process there leaves the file as
    // a writer killed at that moment would. Null (the default) for none.
    using WriteHook = void (*)(int write);
    static void setWriteHookForTesting(WriteHook hook);

private:
    class WriteLock;  // the table's lock around one write, or the run's (holdLock)
    // Where the open file stands: the table's still, or out of it since another file was renamed
    // over it or the table was removed.
    enum class Standing { InTable, Replaced, Removed };
    void close() noexcept;
    bool replacedOnDisk() const;  // the path now names another file than the open one
    Standing standing() const;    // as refresh() last found the file open
    bool outOfTable() const { return standing() != Standing::InTable; }
    // Throws DbfError (Fault::Replaced) when the open file is out of the table (outOfTable): a
    // record changed by number would go to a file nobody reads. Called with the table's lock held.
    void requireInTable(qint64 index) const;
    void reopen();                // opens the file now at the path; its layout must be the same
    // Counts the records the file holds at `count` and after it (see refresh()); `size` is the
    // file's. Sets *endByte to the byte after them, or -1 at the end of the file.
    qint64 committedCount(qint64 count, qint64 size, int* endByte) const;
    qint64 appendLocked(const char* records, qint64 n);  // appendRaw() with the lock held
    // One whole write; `writes` counts the writes of an append for the test hook (null: not one).
    void writeBytes(const char* data, qint64 size, qint64 offset, int* writes);
    // Writes `data` over `before` (the bytes there now, as long): a failed write puts them back
    // and throws; with an undo running they are kept for undoWrites().
    void overwrite(const QByteArray& data, const QByteArray& before, qint64 offset, const QString& what);
    // Reads `size` bytes at `offset` of a record that must hold them.
    QByteArray readSpan(qint64 index, qint64 offset, qint64 size) const;
    // Puts back the byte at `end`, the count and the file's length after an append failed.
    void takeBackAppend(qint64 end, int endByte, const char* storedCount, qint64 size) noexcept;
    [[noreturn]] void fail(Fault fault, const QString& what, const QString& userText) const;
    [[noreturn]] void failErrno(Fault fault, int error, const QString& what) const;
    void requireWritable() const;
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void outOfRange(qint64 index) const;

    QString m_path;
    Mode m_mode = ReadOnly;
    int m_fd = -1;
    Header m_header;
    std::pair<quint64, quint64> m_fileKey{0, 0};
    bool m_dirty = false;
    // A run of writes under one take of the lock (holdLock): asked for, and the fcntl command
    // that took it while it is held (-1 when not).
    bool m_holdLock = false;
    int m_heldCommand = -1;
    // The file checkBody() held against its header last (device, inode), so a replacement that the
    // path names now is checked again.
    std::pair<quint64, quint64> m_checked{0, 0};
    // The undo of a run of calls (beginUndo), while one runs.
    struct Overwritten {
        qint64 offset;
        QByteArray bytes;
    };
    struct Appended {
        qint64 first;
        qint64 count;
    };
    bool m_undo = false;
    QVector<Overwritten> m_overwritten;
    QVector<Appended> m_appended;
};

}  // namespace dbf
