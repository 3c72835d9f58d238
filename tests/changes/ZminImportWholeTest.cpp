// The import of changes writes the change table whole or not at all, and replaces the backup of
// the import before only when it has something to merge: what a cancelled picker, a file without
// rows or a kill at each moment leaves, and the progress window over a long merge.

#include "ChangesFixture.h"

#include "changes/Register.h"
#include "changes/ZminFiles.h"
#include "changes/ZminFilesWork.h"
#include "changes/clNDov.h"
#include "estimates/ImportProgress.h"
#include "estimates/TableMerge.h"
#include "platform/files/FileOps.h"
#include "support/FailingWrites.h"
#include "support/KillAtMoment.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

#include <sys/wait.h>

namespace {

using chg_test::Row;
using est::files::MergeStage;

const QString kTable = QStringLiteral("Zminv_26.dbf");
const QString kBak = QStringLiteral("Zminv_26.bak");
const QString kScratch = QStringLiteral("ZminTmp.Dbf");
const QString kFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kDone = QStringLiteral("Дані з магнітного носія дописано в БД змін кошторису !");

using tablefile::bytesOf;
using tablefile::fileRows;
using tablefile::hiddenFiles;

class ZminImportWholeTest : public chg_test::ChangesTest {
protected:
    void SetUp() override {
        ChangesTest::SetUp();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        registerChanges();
        changes({change(1, "1", 2111, 10, 100), change(2, "1", 2120, 10, 50)});
        oldTable = bytesOf(path(kTable));
        // The backup and the scratch table of an import before.
        changes({change(9, "9", 2111, 10, 9)}, kBak);
        changes({change(9, "9", 2111, 10, 9)}, kScratch);
        oldBackup = bytesOf(path(kBak));
        oldScratch = bytesOf(path(kScratch));
    }
    void TearDown() override {
        est::files::setMergeHookForTesting(nullptr);
        dbf::DbfFile::setWriteHookForTesting(nullptr);
        reg.reset();
        ChangesTest::TearDown();
    }

    QString chosen() const { return medium + QStringLiteral("/Zminv_26.dbf"); }
    void writeFile(const QList<Row>& rows) { makeTableAt(chosen(), QStringLiteral("Zmin.Dbf"), rows); }
    TfrmR_KoshtZm& open() {
        reg = std::make_unique<TfrmR_KoshtZm>(chg::ministryProfile());
        reg->cxNrgl->setCurrentIndex(0);
        reg->acExecExecute();
        ui.clearShown();
        return *reg;
    }
    void importFile(const QString& file) {
        ui.giveFileName(file);
        reg->acImport->trigger();
    }

    QString medium;
    QByteArray oldTable, oldBackup, oldScratch;
    std::unique_ptr<TfrmR_KoshtZm> reg;
};

// The backup is the way back from the last whole import: an import that stops before it has rows
// to merge, whatever stops it, leaves it, the change table and the scratch table as they were.
TEST_F(ZminImportWholeTest, BackupIsReplacedOnlyByAnImportWithRowsToMerge) {
    const QString garbage = medium + QStringLiteral("/garbage/Zminv_26.dbf");
    QDir().mkpath(QFileInfo(garbage).path());
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is no table at all\n").repeated(40));
    }
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList texts;
    } cases[] = {
        {"the file dialog cancelled", [&] { importFile(QString()); }, {}},
        {"a file that is no table", [&] { importFile(garbage); }, {kFailed + "\rФайл " + garbage + " не є таблицею dBase."}},
        {"a file without rows",
         [&] {
             writeFile({});
             importFile(chosen());
         },
         {}},
        {"the marking picker closed",
         [&] {
             writeFile({change(1, "1", 2111, 10, 1)});
             mark({"1"}, false);
             importFile(chosen());
         },
         {}},
        {"nothing marked",
         [&] {
             writeFile({change(1, "1", 2111, 10, 1)});
             mark({});
             importFile(chosen());
         },
         {"Відсутні відмічені довідки для запису на магнітний носій !"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(ui.texts(), c.texts);
        EXPECT_EQ(bytesOf(path(kTable)), oldTable);
        EXPECT_EQ(bytesOf(path(kBak)), oldBackup);
        EXPECT_EQ(bytesOf(path(kScratch)), oldScratch);
        EXPECT_TRUE(hiddenFiles(folder).isEmpty());
        EXPECT_TRUE(ui.scriptDone());
        ui.clearShown();
    }

    // A marked certificate that has no rows in the file: the scratch table is made (empty), as the
    // import reads it, and the medium is said to hold nothing; the backup stays.
    writeFile({change(1, "9", 2111, 10, 1)});
    markAbsentCertificate();
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані на магнітному носії відсутні !"});
    EXPECT_EQ(bytesOf(path(kTable)), oldTable);
    EXPECT_EQ(bytesOf(path(kBak)), oldBackup);
    EXPECT_TRUE(fileRows(path(kScratch)).isEmpty());

    // Rows to merge: now the backup takes the table as it was.
    ui.clearShown();
    writeFile({change(1, "1", 2111, 10, 1)});
    mark({"1"});
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(bytesOf(path(kBak)), oldTable);
    EXPECT_TRUE(hiddenFiles(folder).isEmpty());
}

// An import on a disk that fills up, at each write it makes (the scratch table, the work copy of
// the change table, each merged row, the backup): the user reads that the disk is full and which
// file, not that the file is bad. The change table and its backup are byte for byte as they were;
// the scratch table is the old one, or the new one whole once its own fill was done.
TEST_F(ZminImportWholeTest, AnImportOnAFullDiskSaysSoAndLeavesTheTablesAsTheyWere) {
    writeFile({change(1, "1", 2111, 10, 111), change(2, "1", 2120, 10, 55)});
    open();
    const QStringList oldScratchRows = fileRows(path(kScratch));
    QList<QStringList> scratchRows;
    int nth = 1;
    int refused = 0;
    for (;; ++nth) {
        SCOPED_TRACE(nth);
        ui.clearShown();
        mark({"1"});
        bool struck = false;
        {
            const failtest::FailingWrite failing(nth, ENOSPC, 50);
            importFile(chosen());
            struck = failing.struck();
        }
        if (!struck)
            break;
        if (ui.texts() != QStringList{kDone}) {
            ++refused;
            ASSERT_EQ(ui.shown().size(), 1);
            const QString text = ui.shown().front().text;
            EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
            EXPECT_TRUE(text.contains(folder + u'/')) << text.toStdString();
            EXPECT_TRUE(text.endsWith("на диску немає вільного місця. Звільніть місце на диску й повторіть дію."))
                << text.toStdString();
            EXPECT_EQ(bytesOf(path(kTable)), oldTable);
            EXPECT_EQ(bytesOf(path(kBak)), oldBackup);
            EXPECT_TRUE(hiddenFiles(folder).isEmpty());
            scratchRows << fileRows(path(kScratch));
        }
        // Only the stamp of a table's date failed when the import says it is done, which is no
        // data. Either way the tables go back for the next round.
        for (const auto& [name, bytes] : {std::pair{kTable, oldTable}, {kBak, oldBackup}, {kScratch, oldScratch}}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
    }
    EXPECT_GT(refused, 5);
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    const QStringList newScratchRows = fileRows(path(kScratch));
    EXPECT_NE(newScratchRows, oldScratchRows);
    for (const QStringList& rows : scratchRows)
        EXPECT_TRUE(rows == oldScratchRows || rows == newScratchRows) << rows.join(';').toStdString();
}

// A child process runs the import's writes (the scratch table, then the merge) and dies at a
// moment of them. The scratch table is the old or the new one whole, and so is the change table;
// a kill between the two leaves the new scratch table beside the old change table, which is
// what a user who stops before the merge would have too.
TEST_F(ZminImportWholeTest, KillAtEachMomentLeavesEachTableOldOrWholeNew) {
    const QList<Row> file{change(1, "1", 2111, 10, 111), change(3, "1", 2111, 10, 3), change(4, "1", 2111, 10, 4),
                          change(2, "1", 2120, 10, 55)};
    writeFile(file);
    const est::files::CheckedRows rows = chg::files::readChangeFile(medium, kTable, path(kTable));
    // The tables of a whole import, made in a folder of their own.
    const QString other = dir.filePath(QStringLiteral("reference"));
    QDir().mkpath(other);
    for (const QString& name : {kTable, QStringLiteral("Zmin.Dbf")})
        ::files::copyFile(path(name), other + u'/' + name);
    chg::files::fillScratch(other, kScratch, rows);
    chg::files::mergeChanges(other, kTable, kBak, rows);
    const QStringList newTable = fileRows(other + u'/' + kTable);
    const QStringList newScratch = fileRows(other + u'/' + kScratch);
    ASSERT_EQ(newTable.size(), 4);
    ASSERT_EQ(newScratch.size(), 4);

    struct Case {
        const char* name;
        MergeStage stage;
        int row;
        int write;  // > 0: the write of an append at which to die instead
        bool newScratch, newTable, newBackup;
    } cases[] = {
        {"scratch table made, the change table's lock taken", MergeStage::Locked, 0, 0, true, false, false},
        {"table copied", MergeStage::Copied, 0, 0, true, false, false},
        {"second row merged", MergeStage::Row, 2, 0, true, false, false},
        {"every row merged", MergeStage::Merged, 0, 0, true, false, false},
        {"backup written", MergeStage::BackedUp, 0, 0, true, false, true},
        {"renamed into place", MergeStage::Replaced, 0, 0, true, true, true},
        // The rows go to the scratch table in one append at the end of its transaction, which writes
        // three times (the records but their first byte, that byte, the count): the second write
        // is in its middle.
        {"inside the scratch table's append", MergeStage::Locked, 0, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : {std::pair{kTable, oldTable}, {kBak, oldBackup}, {kScratch, oldScratch}}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const pid_t child = killtest::forkDyingAt(c.stage, c.row, c.write, [&] {
            chg::files::fillScratch(folder, kScratch, rows);
            chg::files::mergeChanges(folder, kTable, kBak, rows);
        });
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (c.newScratch) {
            EXPECT_EQ(fileRows(path(kScratch)), newScratch);
        } else {
            EXPECT_EQ(bytesOf(path(kScratch)), oldScratch);
        }
        if (c.newTable) {
            EXPECT_EQ(fileRows(path(kTable)), newTable);
        } else {
            EXPECT_EQ(bytesOf(path(kTable)), oldTable);
        }
        EXPECT_EQ(bytesOf(path(kBak)), c.newBackup ? oldTable : oldBackup);
    }
    // What the last kill left beside the scratch table goes with the next import, which runs whole.
    EXPECT_EQ(hiddenFiles(folder).size(), 1);
    for (const auto& [name, bytes] : {std::pair{kTable, oldTable}, {kBak, oldBackup}}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    chg::files::fillScratch(folder, kScratch, rows);
    EXPECT_EQ(chg::files::mergeChanges(folder, kTable, kBak, rows), 4);
    EXPECT_EQ(fileRows(path(kTable)), newTable);
    EXPECT_EQ(fileRows(path(kScratch)), newScratch);
    EXPECT_TRUE(hiddenFiles(folder).isEmpty()) << hiddenFiles(folder).join(u' ').toStdString();
}

// A certificate of many rows merges under the progress window, titled as the import's button.
TEST_F(ZminImportWholeTest, LongMergeShowsTheProgressWindow) {
    QList<Row> file;
    for (int i = 0; i < est::ImportProgress::kFromRows; ++i)
        file << change(1000 + i % 500, "5", 2000 + i / 500, 10, i);
    writeFile(file);
    open();
    const qsizetype start = ui.windowCalls().size();
    mark({"5"});
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    const auto calls = ui.windowCalls().mid(start);
    ASSERT_EQ(calls.size(), 102);
    EXPECT_EQ(calls.front().call, "showProgress");
    EXPECT_EQ(calls.front().text, chg::ministryProfile().importHint);
    EXPECT_EQ(calls[50].text, "Оброблено рядків: 5000 з 10000");
    EXPECT_EQ(calls.back().call, "hideProgress");
    EXPECT_EQ(fileRows(path(kTable)).size(), 2 + est::ImportProgress::kFromRows);
}

}  // namespace
