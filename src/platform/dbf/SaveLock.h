#pragma once
// The lock a save holds on the tables it checks and writes, so that two copies of the program on
// one data folder never both pass a check that the other's write would have failed: a number
// unique per account and date, a commitment's remainder, the next free number, a duplicate key.
// The check and the write run while it is held; another copy that saves to one of those tables
// waits here until it goes, and then reads what this one wrote.
//
// It is an advisory lock on a byte range of each table file far from the header, so it neither
// keeps appends out (the holder's own statements write the tables as usual) nor is kept out by
// them. TableLock takes it first too: a table is not replaced (compaction, clearing, an import's
// merge) while a save works on it, nor saved to while it is being replaced.
//
// Within one thread it nests: a save lock of a table the thread already holds only counts, so a
// writer that locks its table itself may run inside a window's lock of the same table. Different
// threads, and different processes, exclude each other.
//
// The tables are locked in one fixed order (by file name, then path), so two saves that lock
// several tables never wait for each other crosswise. A path that names no file is skipped: the
// statement that names it reports it in its own words.

#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace dbf {

class SaveLock {
public:
    // Locks the table files at `tablePaths` (spelled in any letter case), waiting as long as
    // another copy of the program holds one of them. Throws DbfError when a file cannot be opened
    // or locked; nothing stays locked then.
    explicit SaveLock(const QStringList& tablePaths);
    // The same for tables named as statements name them: files of `folder`, found without regard to
    // letter case, with or without ".dbf".
    SaveLock(const QString& folder, const QStringList& tableNames);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Whether this thread holds the save lock of the table at `path`.
    static bool heldHere(const QString& path);

    // For tests of two copies saving at once: called when a lock is found held by another copy and
    // this one is about to wait for it (Waiting), and once every table of a lock that was not held
    // before is held (Held). A hook that blocks there holds the other copy up at a known moment.
    enum class Moment { Waiting, Held };
    using Hook = void (*)(Moment moment);
    static void setHookForTesting(Hook hook);

private:
    void lockAll(QStringList paths);

    // The files (device, inode) this object counts in the thread's locks, in the order taken.
    QVector<std::pair<quint64, quint64>> m_files;
};

}  // namespace dbf
