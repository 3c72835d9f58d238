#pragma once
// A table replaced whole: the new file is written beside the table and renamed into place while
// the table's lock is held, so whoever looks at the table, this program killed at any moment
// included, finds the old file or the whole new one, never a part of either.
//
// The work file is named ".<table's name>.<purpose>.<process>-<n>.tmp": hidden and not ending in
// ".dbf", so no file dialog, picker or register lists it. Work files of a table are written only
// while the table's lock is held, so one that is found while it is held was left by a writer that
// was killed (here or on another computer that works on the folder) and is removed.

#include "platform/dbf/DbfFile.h"

#include <QString>

namespace dbf {

class TableReplacement {
public:
    // Takes the lock of the table at `tablePath` (waiting for appends in progress), removes the
    // stale work files of the table (removeLeftovers), and names a fresh work file for `purpose` (a
    // plain word of letters: "merge") beside the table. Throws DbfError when the table cannot be
    // opened or may not be written.
    TableReplacement(const QString& tablePath, const QString& purpose);

    // Removes the work files of replacements of the table at `tablePath`, whatever their purpose
    // and process: for a caller that holds the table's lock (a compaction), as every replacement
    // does, they are leftovers. Returns how many went.
    static int removeLeftovers(const QString& tablePath);
    // Removes the work file unless it was put in place; then the lock goes.
    ~TableReplacement();
    TableReplacement(const TableReplacement&) = delete;
    TableReplacement& operator=(const TableReplacement&) = delete;

    // The table as it stands on disk.
    const QString& tablePath() const { return m_table; }
    const QString& workPath() const { return m_work; }
    QString workName() const;

    // Copies the table's bytes as they stand into the work file (the work file is made here).
    // Throws DbfError, naming the work file, when it cannot be written.
    void copyTable();
    // Copies the bytes of `source` (an empty template of the table's layout, say) into the work
    // file, which takes the permissions of the table: a table emptied stays as writable as it was.
    // Throws DbfError, naming the file, when it cannot be read or written, and naming the template
    // (see requireSoundTemplate) when it does not read whole; the copy must read back.
    void copyFrom(const QString& source);
    // Renames the work file onto the table. Throws DbfError when the rename fails (the work file
    // is then gone and the table is as it was).
    void commit();

private:
    QString m_table;
    TableLock m_lock;
    QString m_work;
    bool m_committed = false;
};

// Removes the hidden copies named after `name` (".<name>.<process>-<n>.tmp", the names
// files::tempPathBeside gives, any letter case) in `folder`: for a caller that holds the lock
// under which every such copy is written, any one found is a leftover. With `endedOnly` only the
// copies whose process no longer runs on this computer go (for copies written without a lock; a
// process of another computer that works on the folder cannot be told apart). Returns how many
// went.
int removeStaleCopies(const QString& folder, const QString& name, bool endedOnly = false);

// Copies the bytes of `from` into the new file `to`, written where it lies: for a work file whose
// fresh name nobody else uses (files::tempPathBeside), so no second work file is needed. The new
// file gets the permissions of `from`. Throws DbfError naming the file that could not be read or
// written; a part written is left to the caller.
void copyToNewFile(const QString& from, const QString& to);

}  // namespace dbf
