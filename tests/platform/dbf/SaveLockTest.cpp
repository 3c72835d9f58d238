// The save lock between processes: another copy waits for it and then reads what the holder
// wrote, the holder's own appends go on under it, it nests within one thread, and a table is not
// replaced under a save nor saved to half replaced.

#include "DbfTestUtil.h"

#include "platform/dbf/SaveLock.h"
#include "platform/files/FileOps.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using namespace dbftest;

namespace {

// A child process that tells its parent, by one byte on a pipe, when it comes to wait for a save
// lock ('W'), and then what it found once it held it (its report), and ends.
int g_toParent = -1;
void tellWaiting(SaveLock::Moment moment) {
    if (moment == SaveLock::Moment::Waiting) {
        const char w = 'W';
        (void)!::write(g_toParent, &w, 1);
    }
}

struct Child {
    pid_t pid = -1;
    int from = -1;
};

Child startChild(const std::function<QByteArray()>& work) {
    int up[2];
    if (::pipe(up) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        g_toParent = up[1];
        SaveLock::setHookForTesting(tellWaiting);
        QByteArray report;
        int status = 0;
        try {
            report = work();
        } catch (const std::exception& e) {
            report = QByteArray("exception: ") + e.what();
            status = 2;
        }
        (void)!::write(up[1], report.constData(), size_t(report.size()));
        ::_exit(status);
    }
    ::close(up[1]);
    return {pid, up[0]};
}

// The next byte of the child ('W' when it waits), or 0 when it ended without one.
char nextByte(const Child& c) {
    pollfd p{c.from, POLLIN, 0};
    char b = 0;
    if (::poll(&p, 1, 60000) == 1 && ::read(c.from, &b, 1) == 1)
        return b;
    return 0;
}

// The rest of what the child wrote, once it ended; its exit status in *status.
QByteArray finish(const Child& c, int* status = nullptr) {
    QByteArray out;
    char buffer[256];
    for (;;) {
        pollfd p{c.from, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1)
            break;
        const ssize_t n = ::read(c.from, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(c.from);
    int s = 0;
    ::waitpid(c.pid, &s, 0);
    if (status)
        *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

class SaveLockTest : public ::testing::Test {
protected:
    QString table(const QString& name) {
        const QString p = m_dir.filePath(name);
        DbfFile::create(p, {field("ND", 'N', 6)});
        return p;
    }
    static qint64 countOf(const QString& path) { return DbfFile(path, DbfFile::ReadOnly).recordCount(); }

    QTemporaryDir m_dir;
};

}  // namespace

// What a save of the other copy sees once it gets the lock is what the holder wrote under it: the
// holder's own appends were not held up by its lock.
TEST_F(SaveLockTest, AnotherCopyWaitsAndThenReadsWhatTheHolderWrote) {
    const QString qv = table("QV.dbf");
    std::optional<SaveLock> held;
    held.emplace(QStringList{qv});
    const Child other = startChild([&] {
        const SaveLock lock(QStringList{qv});
        return QByteArray::number(countOf(qv));
    });
    ASSERT_EQ(nextByte(other), 'W');
    DbfFile(qv, DbfFile::ReadWrite).append({3});
    held.reset();
    int status = -1;
    EXPECT_EQ(finish(other, &status), "1");
    EXPECT_EQ(status, 0);
}

// A writer that locks its table inside a window's lock of the same table only counts: the table
// stays locked until the outer lock goes, and nothing waits on itself.
TEST_F(SaveLockTest, ALockNestsWithinAThreadAndHoldsUntilTheOuterOneGoes) {
    const QString urzb = table("URZB.dbf");
    std::optional<SaveLock> outer;
    outer.emplace(m_dir.path(), QStringList{QStringLiteral("urzb")});
    {
        const SaveLock inner(QStringList{urzb});
        EXPECT_TRUE(SaveLock::heldHere(urzb));
    }
    EXPECT_TRUE(SaveLock::heldHere(urzb));
    const Child other = startChild([&] {
        const SaveLock lock(QStringList{urzb});
        return QByteArray("held");
    });
    EXPECT_EQ(nextByte(other), 'W');
    outer.reset();
    EXPECT_FALSE(SaveLock::heldHere(urzb));
    EXPECT_EQ(finish(other), "held");
}

// A table being replaced (TableLock) keeps saves out until it is in place, and the save then locks
// the new file; a replacement waits for a save in progress.
TEST_F(SaveLockTest, AReplacementAndASaveWaitForEachOther) {
    const QString qv = table("QV.dbf");
    const QString replacement = table("QvNew.dbf");
    DbfFile(replacement, DbfFile::ReadWrite).append({7});
    {
        std::optional<TableLock> replacing;
        replacing.emplace(qv);
        const Child saver = startChild([&] {
            const SaveLock lock(QStringList{qv});
            return QByteArray::number(countOf(qv)) + (SaveLock::heldHere(qv) ? " on the new file" : " elsewhere");
        });
        ASSERT_EQ(nextByte(saver), 'W');
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(qv).constData()), 0);
        replacing.reset();
        EXPECT_EQ(finish(saver), "1 on the new file");
    }
    {
        std::optional<SaveLock> saving;
        saving.emplace(QStringList{qv});
        const Child compaction = startChild([&] {
            const TableLock lock(qv);
            return QByteArray("replaced");
        });
        EXPECT_EQ(nextByte(compaction), 'W');
        saving.reset();
        EXPECT_EQ(finish(compaction), "replaced");
    }
}

// Tables are named as statements name them; one that is not there is left to the statement.
TEST_F(SaveLockTest, TablesAreFoundAsStatementsFindThem) {
    table("FINZB.dbf");
    table("Zvdb_26.DBF");
    const QString folder = m_dir.path();
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {{"FINZB", "FINZB.dbf"}, {"finzb.dbf", "FINZB.dbf"}, {"zvdb_26", "Zvdb_26.DBF"},
                 {"Zvdb_26.dbf", "Zvdb_26.DBF"}, {"QV", ""}, {"../FINZB", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString want = *c.file ? QDir(folder).filePath(QString::fromLatin1(c.file)) : QString();
        EXPECT_EQ(files::findTableFile(folder, QString::fromLatin1(c.name)), want);
    }
    const SaveLock lock(folder, {QStringLiteral("QV"), QStringLiteral("finzb")});
    EXPECT_TRUE(SaveLock::heldHere(QDir(folder).filePath("FINZB.dbf")));
}
