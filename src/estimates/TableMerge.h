#pragma once
// An import's write into a table of the data folder, whole or not at all. The rows are merged into
// a work copy of the table beside it and the copy is renamed onto the table, all under the table's
// lock (dbf::TableReplacement), so a failure, or the program killed at any moment, leaves the
// table as it was or with every row of the file, never a part of them. The imports of estimates
// and of changes write their tables this way; the progress window over a long merge is in
// ImportProgress.

#include "estimates/KoshtFilesWork.h"

#include <QString>
#include <QStringList>

namespace est::files {

// Merges `rows` into the table `tableFile` of `folder` as mergeKeyedRows does, but whole:
//  1. the table's lock is taken, and the work copies and backup copies a killed import left are
//     removed;
//  2. the table is copied to a hidden work file beside it;
//  3. the rows are merged into the work file (on a connection of its own, closed afterwards);
//  4. the table as it still is is copied to `backupFile` of `folder` (the way back from a whole
//     import; it replaces the backup of the import before only now, when this one is whole);
//  5. the work file is renamed onto the table.
// `progress` hears of the start (0 rows done) and of every row. Returns the rows counted. Throws
// what the files and statements throw; the table is then as it was and the work file gone.
int mergeWhole(const QString& folder, const QString& tableFile, const QString& backupFile,
               const QStringList& columns, const QStringList& amounts, const MergeKey& key,
               const CheckedRows& rows, const MergeProgress& progress = {});

// The moments of mergeWhole, for tests of what a kill leaves: each step's end, and every merged
// row (with its number, counted from 1).
enum class MergeStage {
    Locked,    // the lock held, leftovers removed, nothing written yet
    Copied,    // the work file holds the table as it was
    Row,       // one more row merged into the work file
    Merged,    // every row merged, the work file closed
    BackedUp,  // the backup holds the table as it was
    Replaced,  // the work file is the table; the lock still held
};
// Called at each moment; a hook that ends the process leaves the files as a kill there would, and
// one that throws makes the merge fail there. Null (the default) for none.
using MergeHook = void (*)(MergeStage stage, int row);
void setMergeHookForTesting(MergeHook hook);

}  // namespace est::files
