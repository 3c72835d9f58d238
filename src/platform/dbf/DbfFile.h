#pragma once
// One dBase III/IV table file: header, field descriptors, records with the '*' deletion mark and
// the 0x1A end byte. Text is always cp1251 here, whatever the language byte says.
//
// A DbfFile is opened for one job (one scan, one statement) and closed again: nothing here keeps a
// descriptor or a header alive beyond the object, so other programs may copy files over tables
// between two jobs.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <stdexcept>

namespace dbf {

// Every fault of a table file: the message names the file and what is wrong with it.
class DbfError : public std::runtime_error {
public:
    DbfError(const QString& file, const QString& what);
    const QString& file() const { return m_file; }
    const QString& what_() const { return m_what; }
    QString message() const;  // "<file>: <what>"

private:
    QString m_file;
    QString m_what;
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
    qint64 recordCount = 0;            // clamped to what the file really holds
    int headerLength = 0;
    int recordLength = 0;
    quint8 language = 0;               // byte 29, kept but never used to choose the decoding
    QVector<Field> fields;
};

// Parses and checks the header at the start of `bytes` (the first headerLength bytes of the file,
// or all of it) against the file's size. Throws DbfError on a short header, a field area past the
// end, a record length that does not match the fields, or garbage descriptors.
Header parseHeader(const QByteArray& bytes, qint64 fileSize, const QString& fileName);

// Identity of a file on disk, to notice that another program replaced or rewrote it.
struct FileIdentity {
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const QString& path);  // all zero when the file is missing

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
    // The bytes of one field (f.length of them at dest) for a value: null -> blanks; QString, qint64,
    // int, double, Currency, QDate, bool as the field's type needs. Numbers are right-justified with
    // the field's decimals, rounded half away from zero; C text is cp1251, trailing blanks dropped,
    // padded on the right. A value that does not fit (too many digits or characters, text that is
    // not a number or a date) throws DbfError naming `fileName` and the field.
    static void encode(const Field& f, const QVariant& v, char* dest, const QString& fileName);

    // --- writing (ReadWrite only; DbfError otherwise) ---------------------------------------
    // Appends after the last record, never reusing a deleted slot. Under an advisory lock the
    // count is read from the header, the record written and the new count written back, so two
    // programs appending to one file never tear the header. Returns the new record's index.
    qint64 append(const QVariantList& values);  // in field order; missing trailing values are blank
    qint64 appendRaw(const char* record);       // recordLength bytes
    // Appends `count` whole records (count * recordLength bytes) under one lock, with one write;
    // returns the index of the first.
    qint64 appendRaw(const char* records, qint64 count);
    void writeRecord(qint64 index, const QVariantList& values);
    // Rewrites only the named fields of one record, leaving the other bytes as they are.
    void updateFields(qint64 index, const QVector<int>& fieldIndexes, const QVariantList& values);
    void setDeleted(qint64 index, bool deleted);  // the header count is left alone
    // Ends a run of writes: the date of last update becomes today and 0x1A follows the last record.
    void finish();
    // Re-reads the header (record count) from the file, e.g. after another program appended.
    void refresh();

private:
    void close() noexcept;
    void requireWritable() const;
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    Mode m_mode = ReadOnly;
    int m_fd = -1;
    Header m_header;
    bool m_dirty = false;
};

}  // namespace dbf
