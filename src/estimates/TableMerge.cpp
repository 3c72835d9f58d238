#include "estimates/TableMerge.h"

#include "platform/dbf/TableReplacement.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"

#include <QDir>
#include <QFileInfo>

namespace est::files {

namespace {

MergeHook g_hook = nullptr;

void reached(MergeStage stage, int row = 0) {
    if (g_hook)
        g_hook(stage, row);
}

}  // namespace

void setMergeHookForTesting(MergeHook hook) { g_hook = hook; }

int mergeWhole(const QString& folder, const QString& tableFile, const QString& backupFile,
               const QStringList& columns, const QStringList& amounts, const MergeKey& key,
               const CheckedRows& rows, const MergeProgress& progress) {
    const int total = int(rows.rows.size());
    if (progress)
        progress(0, total);
    // From here to the rename no record can be appended to the table: it would go to the file
    // being replaced and be lost with it.
    dbf::TableReplacement work(QDir(folder).filePath(tableFile), QStringLiteral("merge"));
    const QString tableFolder = QFileInfo(work.tablePath()).path();
    const QString backup = ::files::resolve(QDir(folder).filePath(backupFile));
    // The backup is written only under this lock (here and by the compaction of the table), so a
    // half-made copy of it that is found now was left by a kill.
    dbf::removeStaleCopies(tableFolder, QFileInfo(backup).fileName());
    reached(MergeStage::Locked);

    int counted = 0;
    try {
        work.copyTable();
        reached(MergeStage::Copied);
        // A connection of the merge's own: its table of the work file goes with it, and every
        // writer is closed (the end byte and the count written) before the rename.
        sql::Connection connection(tableFolder);
        counted = mergeKeyedRows(connection, work.workName(), columns, amounts, key, rows, [&](int done, int all) {
            reached(MergeStage::Row, done);
            if (progress)
                progress(done, all);
        });
    } catch (const std::exception& e) {
        if (!text::isWriteFailure(e))
            throw;
        // A full disk under the hidden work copy is told as one under the table the user imports into.
        throw ::files::workFileError(e, work.workPath(), work.tablePath());
    }
    reached(MergeStage::Merged);

    // The backup is the way back from this import: a table that does not read never takes its
    // place, but is kept beside itself as found, and the user is told so as a damaged table is
    // told, once this thread holds no table lock.
    if (const QString kept = dbf::backUpBeforeReplacement(work.tablePath(), backup); !kept.isEmpty())
        dbf::tellCutShortOnce(kept);
    reached(MergeStage::BackedUp);

    work.commit();
    reached(MergeStage::Replaced);
    return counted;
}

}  // namespace est::files
