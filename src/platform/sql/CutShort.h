#pragma once
// Tables read cut short, for whatever is made of what was read: a file, a print.

#include <QString>
#include <QVector>

namespace sql {

// A table that a statement read while it was cut short (see dbf::DbfFile::cutShort): its file, the
// records its header counts and those the file holds whole, which are all that was read of it.
struct CutShortRead {
    QString path;
    qint64 stored = 0;
    qint64 held = 0;
    bool operator==(const CutShortRead&) const = default;
};
using CutShortReads = QVector<CutShortRead>;

// Adds `read` to `reads` unless it is there already.
void addCutShort(CutShortReads& reads, const CutShortRead& read);

// What a file or a print is made of, while it lives on this thread: every table that a statement
// of any connection read cut short (one that reads such tables at all: not a folder of books, nor
// a chosen file, which are refused), and whatever add() brings in: the rows of a grid loaded before
// (MemTable::cutShortReads()). A maker that finds something says so with what it reports: a file
// or a print made from a table known to be cut short is never reported as made without a word.
// The user keeps the file of the whole records (the load only warned of the cut, and the first
// write puts the header right), and is told what it lacks and what puts it right.
class CutShortWatch {
public:
    CutShortWatch();
    ~CutShortWatch();
    CutShortWatch(const CutShortWatch&) = delete;
    CutShortWatch& operator=(const CutShortWatch&) = delete;

    void add(const CutShortReads& reads);
    const CutShortReads& reads() const { return m_reads; }
    bool isEmpty() const { return m_reads.isEmpty(); }

    enum class Made { File, Print };
    // The Ukrainian lines naming each table read cut short, its counts, that what was made of it
    // holds only its whole records and what puts it right; empty when nothing was read so.
    QString note(Made made = Made::File) const;
    // `message` (a file's "зформовано!") with note() on the lines after it.
    QString told(const QString& message) const;

    // A statement of this thread read `read` (the SQL layer tells), or what is being made takes
    // rows read so: every live watch takes it.
    static void noteRead(const CutShortRead& read);
    // The watch made last of those alive on this thread; null when none is.
    static const CutShortWatch* innermost();

private:
    CutShortReads m_reads;
};

}  // namespace sql
