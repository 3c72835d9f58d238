// A table replaced whole by a work file renamed into place under its lock: the work file's name,
// what commit and a failure leave, the leftovers of a kill, the lock an append waits for, and the
// copy of a table into a fresh work file.

#include "DbfTestUtil.h"

#include "platform/dbf/TableReplacement.h"

#include "support/FailingWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using namespace dbftest;

namespace {

class TableReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath("Zvdb_26.dbf");
        DbfFile::create(table, sampleLayout());
        DbfFile f(table, DbfFile::ReadWrite);
        f.append({QString("old"), 1});
        f.finish();
        old = readAll(table);
    }
    QStringList hidden() const {
        return QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QStringList names(const DbfFile& f) const {
        QStringList out;
        for (qint64 i = 0; i < f.recordCount(); ++i)
            out << f.readValues(i).value(0).toString();
        return out;
    }

    QTemporaryDir dir;
    QString table;
    QByteArray old;
};

TEST_F(TableReplacementTest, CommitPutsTheWholeWorkFileInPlace) {
    {
        TableReplacement work(dir.filePath("ZVDB_26.DBF"), "merge");  // found without regard to case
        EXPECT_EQ(work.tablePath(), table);
        // Hidden, beside the table, not a .dbf: no picker lists it.
        EXPECT_TRUE(work.workName().startsWith(".Zvdb_26.dbf.merge."));
        EXPECT_TRUE(work.workName().endsWith(".tmp"));
        EXPECT_EQ(QFileInfo(work.workPath()).path(), dir.path());
        work.copyTable();
        EXPECT_EQ(readAll(work.workPath()), old);
        DbfFile(work.workPath(), DbfFile::ReadWrite).append({QString("new"), 2});
        EXPECT_EQ(readAll(table), old);  // nothing seen before the rename
        work.commit();
    }
    EXPECT_EQ(names(DbfFile(table, DbfFile::ReadOnly)), QStringList({"old", "new"}));
    EXPECT_TRUE(hidden().isEmpty());
    // Only the spelling on disk exists.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Zvdb_26.dbf"});
}

TEST_F(TableReplacementTest, WithoutCommitTheTableStaysAndTheWorkFileGoes) {
    try {
        TableReplacement work(table, "merge");
        work.copyTable();
        DbfFile(work.workPath(), DbfFile::ReadWrite).append({QString("new"), 2});
        throw std::runtime_error("a failure after some writes");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readAll(table), old);
    EXPECT_TRUE(hidden().isEmpty());
}

TEST_F(TableReplacementTest, MissingTableIsRefusedBeforeAnythingIsMade) {
    EXPECT_THROW(TableReplacement(dir.filePath("none.dbf"), "merge"), DbfError);
    EXPECT_TRUE(hidden().isEmpty());
}

TEST_F(TableReplacementTest, LeftoversOfTheTableGoOthersStay) {
    // Work files of this table of any purpose go; a copy over the table (files::copyFile's, which
    // no lock guards), other tables' work files and names of another pattern stay.
    const QStringList stale{".Zvdb_26.dbf.merge.123-0.tmp", ".zvdb_26.DBF.MERGE.9999999-12.tmp",
                            ".Zvdb_26.dbf.other.123-0.tmp"};
    const QStringList kept{".Zvdb_26.dbf.123-0.tmp", ".Zkdb_26.dbf.merge.1-1.tmp", ".Zvdb_26.dbf.merge.x-1.tmp",
                           "Zvdb_26.dbf.merge.1-1.tmp", ".Zvdb_26.dbf.me-rge.1-1.tmp"};
    for (const QString& n : stale + kept)
        writeAll(dir.filePath(n), "x");
    {
        TableReplacement work(table, "merge");
        for (const QString& n : stale)
            EXPECT_FALSE(QFile::exists(dir.filePath(n))) << n.toStdString();
        for (const QString& n : kept)
            EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
    }
    // A compaction, under the same lock, removes them too.
    writeAll(dir.filePath(stale.front()), "x");
    EXPECT_EQ(TableReplacement::removeLeftovers(table), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(stale.front())));
}

TEST_F(TableReplacementTest, StaleCopiesOfEndedProcessesOnly) {
    // This process runs; a child that has been waited for does not.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QString mine = QString(".ZminTmp.Dbf.%1-0.tmp").arg(::getpid());
    const QString ended = QString(".ZminTmp.Dbf.%1-3.tmp").arg(child);
    writeAll(dir.filePath(mine), "x");
    writeAll(dir.filePath(ended), "x");
    EXPECT_EQ(removeStaleCopies(dir.path(), "ZminTmp.Dbf", true), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(mine)));
    EXPECT_FALSE(QFile::exists(dir.filePath(ended)));
    EXPECT_EQ(removeStaleCopies(dir.path(), "zmintmp.dbf"), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(mine)));
}

// An append that comes while the table is being replaced waits for the lock and then writes into
// the new file: its record is never lost with the old one.
TEST_F(TableReplacementTest, AppendWaitsAndGoesIntoTheNewTable) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = 0;
    {
        TableReplacement work(table, "merge");
        work.copyTable();
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            try {
                DbfFile f(table, DbfFile::ReadWrite);
                (void)::write(ready[1], "r", 1);
                f.append({QString("appended"), 3});
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the child has the old file open
        DbfFile(work.workPath(), DbfFile::ReadWrite).append({QString("new"), 2});
        work.commit();
    }
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names(DbfFile(table, DbfFile::ReadOnly)), QStringList({"old", "new", "appended"}));
}

// The changes of a record in place, each by the record's number: none of them may reach a table
// that replaced the file they opened.
struct InPlaceChange {
    const char* label;
    std::function<void(DbfFile&)> change;
};
const InPlaceChange kInPlaceChanges[] = {
    {"writeRecord", [](DbfFile& f) { f.writeRecord(0, {QString("changed"), 9}); }},
    {"updateFields", [](DbfFile& f) { f.updateFields(0, {0, 1}, {QString("changed"), 9}); }},
    {"updateFields of nothing", [](DbfFile& f) { f.updateFields(0, {}, {}); }},
    {"setDeleted", [](DbfFile& f) { f.setDeleted(0, true); }},
};

// A change in place that comes while the table is being replaced waits for the lock, like an
// append, and then finds the file it opened out of the table: it writes nothing, to neither file,
// and says the record was not found. The record number it had names another record of the new
// table ("new"), which stays as it is.
TEST_F(TableReplacementTest, AChangeInPlaceThatWaitedWritesNothingAndSaysTheRecordIsGone) {
    for (const InPlaceChange& c : kInPlaceChanges) {
        SCOPED_TRACE(c.label);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = 0;
        QByteArray replaced;
        {
            TableReplacement work(table, "empty");
            DbfFile::create(work.workPath(), sampleLayout());
            {
                DbfFile f(work.workPath(), DbfFile::ReadWrite);
                f.append({QString("new"), 2});
            }
            replaced = readAll(work.workPath());
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                int status = 3;
                try {
                    DbfFile f(table, DbfFile::ReadWrite);
                    (void)!::write(ready[1], "r", 1);
                    c.change(f);
                    status = 1;  // written
                } catch (const DbfError& e) {
                    status = e.fault() == Fault::Replaced && e.file() == table &&
                                     e.userMessage().startsWith("Запису 1 у таблиці " + table + " не знайдено")
                                 ? 0
                                 : 2;
                } catch (...) {
                }
                ::_exit(status);
            }
            ::close(ready[1]);
            char r = 0;
            ASSERT_EQ(::read(ready[0], &r, 1), 1);  // the child has the old file open
            ::usleep(200 * 1000);                     // and is, most likely, waiting for the lock
            work.commit();
        }
        ::close(ready[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: another fault";
        EXPECT_EQ(readAll(table), replaced);
        // The next test case starts from a table of "old" again.
        writeAll(table, old);
    }
}

// A change in place that waits while the table's lock is held by whatever removes the table (a
// clearing that gives way, another program) finds no file at the path: it writes nothing, and
// says the table was removed, not replaced.
TEST_F(TableReplacementTest, AChangeInPlaceThatWaitedWhileTheTableWasRemovedSaysItWasRemoved) {
    for (const InPlaceChange& c : kInPlaceChanges) {
        SCOPED_TRACE(c.label);
        writeAll(table, old);
        int ready[2], report[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = 0;
        {
            const TableLock lock(table);
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                ::close(report[0]);
                QByteArray said = "written";
                try {
                    DbfFile f(table, DbfFile::ReadWrite);
                    (void)!::write(ready[1], "r", 1);
                    c.change(f);
                } catch (const DbfError& e) {
                    said = (e.fault() == Fault::Replaced ? QByteArray() : QByteArray("another fault: ")) +
                           e.userMessage().toUtf8();
                } catch (...) {
                    said = "another exception";
                }
                (void)!::write(report[1], said.constData(), size_t(said.size()));
                ::_exit(0);
            }
            ::close(ready[1]);
            ::close(report[1]);
            char r = 0;
            ASSERT_EQ(::read(ready[0], &r, 1), 1);  // the child has the table open
            ::usleep(200 * 1000);                     // and is, most likely, waiting for the lock
            ASSERT_TRUE(QFile::remove(table));
        }
        ::close(ready[0]);
        QByteArray said;
        char buf[512];
        for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;)
            said.append(buf, n);
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(QString::fromUtf8(said),
                  "Запису 1 у таблиці " + table + " не знайдено: файл таблиці тим часом вилучено. Нічого не записано.");
        EXPECT_FALSE(QFile::exists(table));
    }
}

// The same without waiting: the table was replaced, or removed, between the opening and the
// change. A change of the table that stayed goes in as ever.
TEST_F(TableReplacementTest, AChangeInPlaceOfAFileOutOfTheTableWritesNothing) {
    for (const bool removed : {false, true}) {
        for (const InPlaceChange& c : kInPlaceChanges) {
            SCOPED_TRACE(std::string(c.label) + (removed ? ", table removed" : ", table replaced"));
            writeAll(table, old);
            DbfFile f(table, DbfFile::ReadWrite);
            f.beginUndo();
            QByteArray after;
            if (removed) {
                ASSERT_TRUE(QFile::remove(table));
            } else {
                TableReplacement work(table, "empty");
                work.copyTable();
                {
                    DbfFile w(work.workPath(), DbfFile::ReadWrite);
                    w.writeRecord(0, {QString("new"), 2});
                }
                after = readAll(work.workPath());
                work.commit();
            }
            try {
                c.change(f);
                ADD_FAILURE() << "written";
            } catch (const DbfError& e) {
                EXPECT_EQ(e.fault(), Fault::Replaced);
                EXPECT_EQ(e.file(), table);
                // The user reads which of the two befell the table.
                const QString said = e.userMessage();
                EXPECT_TRUE(said.startsWith("Запису 1 у таблиці " + table + " не знайдено")) << said.toStdString();
                EXPECT_EQ(said.contains("файл таблиці тим часом вилучено"), removed) << said.toStdString();
                EXPECT_EQ(said.contains("замінено новою"), !removed) << said.toStdString();
            }
            f.undoWrites();  // nothing to take back, and nothing taken back from the new table
            f.finish();      // nor stamped
            if (removed)
                EXPECT_FALSE(QFile::exists(table));
            else
                EXPECT_EQ(readAll(table), after);
        }
    }
    writeAll(table, old);
    DbfFile f(table, DbfFile::ReadWrite);
    for (const InPlaceChange& c : kInPlaceChanges)
        EXPECT_NO_THROW(c.change(f)) << c.label;
}

TEST_F(TableReplacementTest, CopyKeepsTheBytesAndThePermissions) {
    ASSERT_TRUE(QFile::setPermissions(table, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString copy = dir.filePath(".copy.tmp");
    copyToNewFile(table, copy);
    EXPECT_EQ(readAll(copy), old);
    EXPECT_EQ(QFile::permissions(copy), QFile::permissions(table));
    // The name must be fresh: an existing file is never written over.
    EXPECT_THROW(copyToNewFile(table, copy), DbfError);
    EXPECT_THROW(copyToNewFile(dir.filePath("none.dbf"), dir.filePath(".other.tmp")), DbfError);
}

// A table emptied from its template: the template's bytes go in place, the table keeps its own
// permissions (a template supplied read-only does not make the table so), and nothing is left.
TEST_F(TableReplacementTest, CopyFromATemplateKeepsTheTablesPermissions) {
    const QString templ = dir.filePath("Zvdb.dbf");
    DbfFile::create(templ, sampleLayout());
    ASSERT_TRUE(QFile::setPermissions(templ, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(table, own));
    const QFile::Permissions before = QFile::permissions(table);
    ASSERT_NE(before, QFile::permissions(templ));
    {
        TableReplacement work(table, "empty");
        work.copyFrom(templ);
        work.commit();
    }
    EXPECT_EQ(readAll(table), readAll(templ));
    EXPECT_EQ(QFile::permissions(table), before);
    EXPECT_EQ(hidden(), QStringList());
}

// A copy into a work file, and a new table, that the disk cannot take: the fault is one of writing,
// says which file and why, and leaves nothing half-made behind.
TEST_F(TableReplacementTest, CopiesTheDiskCannotTakeSayWhy) {
    const QString noSpace = ": на диску немає вільного місця. Звільніть місце на диску й повторіть дію.";
    {
        TableReplacement work(table, "merge");
        {
            const failtest::FailingWrite failing(1, ENOSPC, 10);
            try {
                work.copyTable();
                ADD_FAILURE() << "no failure";
            } catch (const DbfError& e) {
                EXPECT_EQ(e.fault(), Fault::CannotWrite);
                EXPECT_EQ(e.userMessage(), "Не вдається записати копію файлу " + table + noSpace);
            }
        }
    }
    EXPECT_EQ(hidden(), QStringList());
    EXPECT_EQ(readAll(table), old);
    const QString made = dir.filePath("Zorder.dbf");
    {
        const failtest::FailingWrite failing(1, ENOSPC);
        try {
            DbfFile::create(made, sampleLayout());
            ADD_FAILURE() << "no failure";
        } catch (const DbfError& e) {
            EXPECT_TRUE(e.isWriteFailure());
            EXPECT_EQ(e.userMessage(), "Не вдається створити файл " + made + noSpace);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(hidden(), QStringList());
}

}  // namespace
