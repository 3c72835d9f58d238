// The import of the estimates register writes the year table whole or not at all: the rows go into
// a work copy that replaces the table by one rename under its lock. What a kill at each moment
// leaves, what a failure leaves, the leftovers of a kill, a row appended meanwhile, and the
// progress window over a long merge.

#include "app/Maintenance.h"
#include "estimates/ImportProgress.h"
#include "estimates/KoshtFiles.h"
#include "estimates/KoshtFilesWork.h"
#include "estimates/TableMerge.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "refbooks/RefFixture.h"
#include "support/RegisterDayFixture.h"
#include "support/FailingWrites.h"
#include "support/KillAtMoment.h"
#include "support/TableFiles.h"
#include "support/TwoCopies.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Row = QVariantMap;
using est::files::MergeStage;

const QString kYear = QStringLiteral("Zvdb_26.dbf");
const QString kBak = QStringLiteral("Zvdb_26.bak");
const QString kFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
const QString kDone = QStringLiteral("Дані з магнітного носія дописано в БД кошторису !");

QVector<dbf::Field> yearFields() { return schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields; }

QVariantList yearRow(const Row& values) {
    QVariantList row;
    for (const dbf::Field& f : yearFields())
        row << values.value(f.name);
    return row;
}

Row row(int kpol, int kekv, int sk, double sutvg) {
    return {{"BUDGET", "1000000000"}, {"SRK", 3}, {"KVK", 123},   {"KPOL", kpol}, {"UZL", 26},     {"VZL", 1},
            {"KPK", 1234567},         {"KFK", 0}, {"KEKV", kekv}, {"SK", sk},     {"SUTVG", sutvg}};
}

void writeTable(const QString& path, const QList<Row>& rows) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    dbf::DbfFile::create(path, yearFields());
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    for (const Row& r : rows)
        file.append(yearRow(r));
}

// `count` rows of new keys in one write: a file large enough for the progress window.
void writeLargeTable(const QString& path, int count) {
    dbf::DbfFile::create(path, yearFields());
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    const int length = file.recordLength();
    QByteArray records(qsizetype(length) * count, ' ');
    for (int i = 0; i < count; ++i) {
        const QVariantList values = yearRow(row(1000 + i % 500, 2000 + i / 500, 10, i + 0.5));
        for (int f = 0; f < file.fields().size(); ++f)
            dbf::DbfFile::encode(file.fields()[f], values[f], records.data() + qsizetype(i) * length + file.fields()[f].offset,
                                 path);
    }
    file.appendRaw(records.constData(), count);
}

// Every record of a table file, a deleted one marked.
QStringList fileRows(const QString& path) { return tablefile::fileRows(path, true); }

using tablefile::bytesOf;
using tablefile::hiddenFiles;

// Every file of a folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> folderState(const QString& folder) {
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, bytesOf(dir.filePath(name)));
    return out;
}

// The moment a failing merge fails at: a stage (a row's number with MergeStage::Row).
MergeStage g_stage = MergeStage::Locked;
int g_row = 0;

// A hook that makes the merge fail at a stage, as a full disk or a lost medium would.
void failAtStage(MergeStage stage, int row) {
    if (stage == g_stage && (stage != MergeStage::Row || row == g_row))
        throw std::runtime_error("the merge fails here");
}

class ImportWholeTest : public RegisterDayTest {
protected:
    void SetUp() override {
        RegisterDayTest::SetUp();
        stateBudgetSummary();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        // Two stored rows; the file updates both and adds two.
        writeTable(path(kYear), {row(1, 2111, 10, 100), row(1, 2120, 10, 50)});
        writeTable(chosen(), {row(1, 2111, 10, 111), row(2, 2111, 10, 7), row(3, 2111, 10, 8), row(1, 2120, 10, 55)});
        oldBytes = bytesOf(path(kYear));
        oldRows = fileRows(path(kYear));
    }
    void TearDown() override {
        est::files::setMergeHookForTesting(nullptr);
        dbf::DbfFile::setWriteHookForTesting(nullptr);
        reg.reset();
        RegisterDayTest::TearDown();
    }

    QString chosen() const { return medium + QStringLiteral("/Zvdb_26.dbf"); }
    est::files::CheckedRows fileOfRows() const {
        return est::files::readCheckedFile(medium, QStringLiteral("Zvdb_26.dbf"), path(kYear));
    }
    // The year table after a whole import, merged in a folder of its own.
    QStringList mergedRows() {
        const QString other = dir.filePath(QStringLiteral("reference"));
        QDir().mkpath(other);
        ::files::copyFile(path(kYear), other + u'/' + kYear);
        est::files::mergeRows(other, kYear, kBak, fileOfRows());
        return fileRows(other + u'/' + kYear);
    }
    void openRegister() {
        reg = std::make_unique<TfrmR_Kosht>();
        reg->cxNrgl->setCurrentIndex(0);
        ui.clearShown();
    }

    QString medium;
    QByteArray oldBytes;
    QStringList oldRows;
    std::unique_ptr<TfrmR_Kosht> reg;
};

// A child process runs the merge and dies at a moment of it; the year table is then the old file
// byte for byte, or (once the rename is done) holds every row of the file. The work file a kill
// leaves is hidden, and the next import removes it.
TEST_F(ImportWholeTest, KillAtEachMomentLeavesTheOldTableOrTheWholeNewOne) {
    const QStringList merged = mergedRows();
    ASSERT_EQ(merged.size(), 4);
    ASSERT_NE(merged, oldRows);
    const est::files::CheckedRows rows = fileOfRows();
    const QRegularExpression workName(QStringLiteral("^\\.Zvdb_26\\.dbf\\.merge\\.[0-9]+-[0-9]+\\.tmp$"));
    struct Case {
        const char* name;
        MergeStage stage;
        int row;     // with MergeStage::Row
        int write;   // > 0: the write of an append at which to die instead
        bool whole;  // the new table is in place
        bool backup;  // the backup holds the old table
        bool work;    // a work file is left
    } cases[] = {
        {"lock taken", MergeStage::Locked, 0, 0, false, false, false},
        {"table copied", MergeStage::Copied, 0, 0, false, false, true},
        {"first row (an update) merged", MergeStage::Row, 1, 0, false, false, true},
        {"second row (an append) merged", MergeStage::Row, 2, 0, false, false, true},
        // The new rows go to the file in one append at the end of the merge's transaction, which
        // writes three times (the records but their first byte, that byte, the count): the
        // second write is in its middle, the records written but not yet part of the file.
        {"inside the append of the new rows", MergeStage::Row, 0, 2, false, false, true},
        {"backup written", MergeStage::BackedUp, 0, 0, false, true, true},
        {"renamed into place", MergeStage::Replaced, 0, 0, true, true, false},
        {"every row merged", MergeStage::Merged, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(kBak));
        const pid_t child =
            killtest::forkDyingAt(c.stage, c.row, c.write, [&] { est::files::mergeRows(folder, kYear, kBak, rows); });
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (c.whole) {
            EXPECT_EQ(fileRows(path(kYear)), merged);
        } else {
            EXPECT_EQ(bytesOf(path(kYear)), oldBytes);
        }
        EXPECT_EQ(QFile::exists(path(kBak)), c.backup);
        if (c.backup) {
            EXPECT_EQ(bytesOf(path(kBak)), oldBytes);
        }
        // Each run removed what the run before left, under the lock, before it began its own.
        const QStringList hidden = hiddenFiles(folder);
        EXPECT_EQ(hidden.filter(workName).size(), c.work ? 1 : 0) << hidden.join(u' ').toStdString();
        EXPECT_EQ(hidden.size(), c.work ? 1 : 0) << hidden.join(u' ').toStdString();
        // The next kill starts from the old table again.
        ::files::copyFile(dir.filePath(QStringLiteral("reference/") + kBak), path(kYear));
        ASSERT_EQ(bytesOf(path(kYear)), oldBytes);
    }
    // The next import in full: the leftover of the last kill goes, the table takes every row.
    ASSERT_EQ(hiddenFiles(folder).size(), 1);
    EXPECT_EQ(est::files::mergeRows(folder, kYear, kBak, rows), 4);
    EXPECT_EQ(fileRows(path(kYear)), merged);
    EXPECT_EQ(bytesOf(path(kBak)), oldBytes);
    EXPECT_TRUE(hiddenFiles(folder).isEmpty()) << hiddenFiles(folder).join(u' ').toStdString();
}

// A merge that fails at any moment, through the register's command: the import's own failure
// text, the year table byte for byte as it was, no work file, and nothing else changed but, past
// the backup's moment, the backup (which then holds that same table).
TEST_F(ImportWholeTest, FailedMergeLeavesTheTableAsItWasAndNoWorkFile) {
    openRegister();
    // A backup of an import before, which only a whole import may replace.
    writeTable(path(kBak), {row(9, 2111, 10, 9)});
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool backupWritten;
    } cases[] = {
        {"after the copy of the table",
         [] { g_stage = MergeStage::Copied; },
         false},
        {"at the second row", [] { g_stage = MergeStage::Row, g_row = 2; }, false},
        {"after the last row", [] { g_stage = MergeStage::Merged; }, false},
        {"after the backup", [] { g_stage = MergeStage::BackedUp; }, true},
    };
    est::files::setMergeHookForTesting(failAtStage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        QMap<QString, QByteArray> before = folderState(folder);
        ui.giveFileName(chosen());
        est::acAddllAllExecute(*reg);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        EXPECT_EQ(ui.shown().front().text, kFailed);
        QMap<QString, QByteArray> after = folderState(folder);
        EXPECT_EQ(after.value(kYear), oldBytes);
        if (c.backupWritten) {
            EXPECT_EQ(after.value(kBak), oldBytes);
            after.remove(kBak);
            before.remove(kBak);
        }
        EXPECT_EQ(after.keys(), before.keys());
        EXPECT_TRUE(after == before);
        ui.clearShown();
    }
    est::files::setMergeHookForTesting(nullptr);

    // A failure of the files themselves: the backup cannot be written where a folder of its name
    // stands.
    QFile::remove(path(kBak));
    QDir().mkpath(path(kBak));
    const QMap<QString, QByteArray> before = folderState(folder);
    ui.giveFileName(chosen());
    est::acAddllAllExecute(*reg);
    // The import's words, and which file could not be made.
    EXPECT_EQ(ui.texts(), QStringList{kFailed + "\rНе вдається створити файл " + path(kBak) + "."});
    EXPECT_TRUE(folderState(folder) == before);
    QDir(path(kBak)).removeRecursively();

    // And the import runs whole once nothing is in its way.
    ui.clearShown();
    ui.giveFileName(chosen());
    est::acAddllAllExecute(*reg);
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(fileRows(path(kYear)).size(), 4);
    EXPECT_EQ(bytesOf(path(kBak)), oldBytes);
    EXPECT_TRUE(hiddenFiles(folder).isEmpty());
}

// An import on a disk that fills up, at each write it makes (the work copy, each merged row, the
// backup): the user reads that the disk is full and which file, not that the file is bad, and the
// data folder is byte for byte as it was, with no work file left to fill the disk further.
TEST_F(ImportWholeTest, AnImportOnAFullDiskSaysSoAndLeavesTheFolderAsItWas) {
    openRegister();
    writeTable(path(kBak), {row(9, 2111, 10, 9)});
    const QMap<QString, QByteArray> before = folderState(folder);
    int nth = 1;
    for (;; ++nth) {
        SCOPED_TRACE(nth);
        ui.clearShown();
        ui.giveFileName(chosen());
        bool struck = false;
        {
            const failtest::FailingWrite failing(nth, ENOSPC, 100);
            est::acAddllAllExecute(*reg);
            struck = failing.struck();
        }
        if (!struck)
            break;
        ASSERT_EQ(ui.shown().size(), 1);
        if (ui.texts() == QStringList{kDone}) {
            // The stamp of the work file's date failed, which is no data: the import is whole.
            EXPECT_EQ(fileRows(path(kYear)).size(), 4);
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                QFile f(path(it.key()));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(it.value());
            }
            continue;
        }
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        const QString text = ui.shown().front().text;
        EXPECT_TRUE(text.contains(path(kYear)) || text.contains(path(kBak))) << text.toStdString();
        EXPECT_TRUE(text.endsWith("на диску немає вільного місця. Звільніть місце на диску й повторіть дію."))
            << text.toStdString();
        EXPECT_TRUE(folderState(folder) == before);
    }
    EXPECT_GT(nth, 6);  // the copy, the rows, the backup
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(fileRows(path(kYear)).size(), 4);
}

// The backup is the way back from the last whole import: an import that stops before it has rows
// to merge leaves it, and the whole data folder, as they were.
TEST_F(ImportWholeTest, BackupIsReplacedOnlyByAnImportWithRowsToMerge) {
    openRegister();
    writeTable(path(kBak), {row(9, 2111, 10, 9)});
    const QString empty = medium + QStringLiteral("/empty/Zvdb_26.dbf");
    writeTable(empty, {});
    const QString garbage = medium + QStringLiteral("/garbage/Zvdb_26.dbf");
    QDir().mkpath(QFileInfo(garbage).path());
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is no table at all\n").repeated(40));
    }
    struct Case {
        const char* name;
        QString file;
        QStringList texts;
    } cases[] = {
        {"the file dialog cancelled", QString(), {}},
        {"a file without rows", empty, {"Дані на магнітному носії відсутні !"}},
        {"a file that is no table", garbage, {kFailed + "\rФайл " + garbage + " не є таблицею dBase."}},
    };
    const QMap<QString, QByteArray> before = folderState(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.giveFileName(c.file);
        est::acAddllAllExecute(*reg);
        EXPECT_EQ(ui.texts(), c.texts);
        EXPECT_TRUE(folderState(folder) == before);
        ui.clearShown();
    }
    ui.giveFileName(chosen());
    est::acAddllAllExecute(*reg);
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(bytesOf(path(kBak)), oldBytes);
}

// What killed imports left beside the table goes with the next import of that table, while it
// holds the table's lock: work copies of any process and half-made copies of the backup. Copies
// of other files stay.
TEST_F(ImportWholeTest, LeftoversOfAKilledImportGoWithTheNext) {
    const QStringList stale{QStringLiteral(".Zvdb_26.dbf.merge.999999-0.tmp"),
                            QStringLiteral(".ZVDB_26.DBF.merge.1-7.tmp"), QStringLiteral(".Zvdb_26.bak.999999-2.tmp")};
    const QStringList kept{QStringLiteral(".Zkdb_26.dbf.merge.999999-0.tmp"), QStringLiteral(".Zvdb_26.dbf.999999-0.tmp"),
                           QStringLiteral("Zvdb_26.dbf.merge.999999-0.tmp")};
    for (const QString& name : stale + kept) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldBytes.left(100));  // a copy cut short by the kill
    }
    EXPECT_EQ(est::files::mergeRows(folder, kYear, kBak, fileOfRows()), 4);
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
}

// The lock is held from the copy to the rename: a row another program appends meanwhile waits and
// then goes into the new table, never into the file that is being replaced.
TEST_F(ImportWholeTest, RowAppendedDuringTheMergeGoesIntoTheNewTable) {
    const QStringList merged = mergedRows();
    static QString s_table;
    static pid_t s_appender = 0;
    s_table = path(kYear);
    s_appender = 0;
    est::files::setMergeHookForTesting([](MergeStage stage, int) {
        if (stage != MergeStage::Copied)
            return;
        s_appender = ::fork();
        if (s_appender == 0) {
            try {
                dbf::DbfFile table(s_table, dbf::DbfFile::ReadWrite);
                table.append(yearRow(row(77, 2111, 10, 77)));
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
    });
    EXPECT_EQ(est::files::mergeRows(folder, kYear, kBak, fileOfRows()), 4);
    est::files::setMergeHookForTesting(nullptr);
    ASSERT_GT(s_appender, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(s_appender, &status, 0), s_appender);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList rows = fileRows(path(kYear));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.mid(0, 4), merged);
    EXPECT_TRUE(rows[4].contains(QStringLiteral("|77|"))) << rows[4].toStdString();
}

// Copy B compacts the year table (a deleted record before the stored rows, so the compaction
// renumbers them) at the moment copy A merges an import into it, in either order: the one that
// comes second waits for the other, and the merge finds its rows by their keys in the table as it
// then is. Every row of the file is merged into the stored row of its key, nothing else changes,
// and no deleted record is left.
TEST_F(ImportWholeTest, AMergeAndAnotherCopysCompactionAtOnceLoseNothing) {
    const est::files::CheckedRows rows = fileOfRows();
    const std::function<QStringList()> merge = [&] {
        est::files::mergeRows(folder, kYear, kBak, rows);
        return QStringList();
    };
    const std::function<QStringList()> compact = [&] {
        CompressYearTables(*data);
        return QStringList();
    };
    for (const bool mergeFirst : {true, false}) {
        SCOPED_TRACE(mergeFirst ? "merge first" : "compaction first");
        writeTable(path(kYear), {row(9, 2111, 10, 1), row(1, 2111, 10, 100), row(1, 2120, 10, 50)});
        {
            dbf::DbfFile f(path(kYear), dbf::DbfFile::ReadWrite);
            f.setDeleted(0, true);
        }
        const twocopies::AtOnce at = mergeFirst ? twocopies::saveAtOnce(merge, compact) : twocopies::saveAtOnce(compact, merge);
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.status, 0) << at.first.shown.join(u'\n').toStdString();
        EXPECT_EQ(at.second.status, 0) << at.second.shown.join(u'\n').toStdString();
        const QStringList stored = fileRows(path(kYear));
        EXPECT_EQ(stored.size(), 4);
        EXPECT_EQ(stored, tablefile::fileRows(path(kYear), true)) << "a deleted record is left";
        EXPECT_EQ(textRows(*data, "SELECT KPOL, KEKV, SUTVG FROM Zvdb_26 ORDER BY KPOL, KEKV"),
                  (QStringList{"1|2111|111", "1|2120|55", "2|2111|7", "3|2111|8"}));
    }
}

// A file of many rows merges under the progress window, which moves in hundredths and is hidden
// at the end; a small file shows none.
TEST_F(ImportWholeTest, LongMergeShowsTheProgressWindow) {
    openRegister();
    const qsizetype start = ui.windowCalls().size();
    ui.giveFileName(chosen());
    est::acAddllAllExecute(*reg);
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    EXPECT_EQ(ui.windowCalls().size(), start);

    writeLargeTable(chosen(), est::ImportProgress::kFromRows);
    ui.clearShown();
    ui.giveFileName(chosen());
    est::acAddllAllExecute(*reg);
    EXPECT_EQ(ui.texts(), QStringList{kDone});
    const auto calls = ui.windowCalls().mid(start);
    ASSERT_EQ(calls.size(), 102);
    EXPECT_EQ(calls.front().call, "showProgress");
    EXPECT_EQ(calls.front().text, est::kImportProgress);
    EXPECT_EQ(calls[1].call, "stepProgress");
    EXPECT_EQ(calls[1].text, "Оброблено рядків: 100 з 10000");
    EXPECT_EQ(calls[100].text, "Оброблено рядків: 10000 з 10000");
    EXPECT_EQ(calls.back().call, "hideProgress");
    EXPECT_EQ(ui.progress().position, 100);
    EXPECT_FALSE(ui.progress().visible);
    EXPECT_EQ(fileRows(path(kYear)).size(), 4 + est::ImportProgress::kFromRows);
}

}  // namespace
