// A table whose header disagrees with its file, met by the table layer's own writers: every write of
// a DbfFile and every whole replacement (TableLock) holds the header against the file first, keeps
// the bytes a write would go over, and tells once, with no lock of the table held while it tells.

#include "DbfTestUtil.h"

#include "platform/dbf/HeldLocks.h"
#include "platform/dbf/SaveLock.h"
#include "platform/dbf/TableReplacement.h"
#include "platform/files/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using namespace dbftest;

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

constexpr int kHeaderLength = 32 + 5 * 32 + 1;
constexpr int kRecordLength = 51;

// What the teller was given, and whether the table was free of every lock when it was.
struct Told {
    QStringList texts;
    bool headerFree = true;
    bool saveLockFree = true;
    bool noLockHeld = true;  // of any table, by this run
};

// Whether another copy of the program could take the header lock of the table now.
bool headerLockFree(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 32;
    const bool free = ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    ::close(fd);
    return free;
}

class DbfDamagedTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath(QStringLiteral("T.dbf"));
        setDamageTeller([this](const QString& text) {
            m_told.texts << text;
            m_told.headerFree = m_told.headerFree && headerLockFree(m_path);
            m_told.saveLockFree = m_told.saveLockFree && !SaveLock::heldHere(m_path);
            m_told.noLockHeld = m_told.noLockHeld && !tableLocksHeldHere();
        });
    }
    void TearDown() override { setDamageTeller(nullptr); }

    // Three records, the third cut after five bytes; the header still counts three.
    QByteArray cutTable() {
        DbfFile::create(m_path, sampleLayout());
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            for (const char* name : {"a", "b", "c"})
                f.append({QString::fromLatin1(name), 1});
        }
        QByteArray b = readAll(m_path);
        b.truncate(kHeaderLength + 2 * kRecordLength + 5);
        writeAll(m_path, b);
        return b;
    }

    QTemporaryDir m_dir;
    QString m_path;
    Told m_told;
};

const char* const kCutText = "Таблицю %1 пошкоджено: заголовок каже 3 записи, у файлі 2 і ще 5 байтів поза цілими записами.";

// Each way of writing a table file meets the cut table first: it is told once, the file as found
// is beside it, and the write goes on.
TEST_F(DbfDamagedTest, EveryWriteOfATableFileTellsOnceAndKeepsWhatItGoesOver) {
    const struct {
        const char* label;
        std::function<void(DbfFile&)> write;
        QStringList names;  // live records afterwards
    } writes[] = {
        {"append", [](DbfFile& f) { f.append({QStringLiteral("d")}); }, {"a", "b", "d"}},
        {"writeRecord", [](DbfFile& f) { f.writeRecord(0, {QStringLiteral("z")}); }, {"z", "b"}},
        {"updateFields", [](DbfFile& f) { f.updateFields(1, {0}, {QStringLiteral("y")}); }, {"a", "y"}},
        {"setDeleted", [](DbfFile& f) { f.setDeleted(0, true); }, {"b"}},
        {"finish", [](DbfFile& f) { f.finish(); }, {"a", "b"}},
    };
    QStringList paths;
    QList<QStringList> expected;
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    for (const auto& w : writes) {
        SCOPED_TRACE(w.label);
        QTemporaryDir dir;
        const QString keep = m_path;
        m_path = dir.filePath(QStringLiteral("T.dbf"));
        m_told = {};
        const QByteArray damaged = cutTable();
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            EXPECT_EQ(f.recordCount(), 2);
            EXPECT_TRUE(m_told.texts.isEmpty()) << "opening tells nothing";
            w.write(f);
            ASSERT_EQ(m_told.texts.size(), 1);
            EXPECT_TRUE(m_told.texts.front().startsWith(QString::fromUtf8(kCutText).arg(m_path))) << m_told.texts.front();
            EXPECT_TRUE(m_told.texts.front().contains(m_path + QStringLiteral(".damaged"))) << m_told.texts.front();
            EXPECT_TRUE(m_told.headerFree) << "another copy of the program waited for the box";
            EXPECT_EQ(readAll(m_path + QStringLiteral(".damaged")), damaged);
            f.finish();
        }
        {
            DbfFile again(m_path, DbfFile::ReadWrite);  // the table is whole now
            again.append({QStringLiteral("e")});
        }
        EXPECT_EQ(m_told.texts.size(), 1);
        QStringList names;
        for (const QString& n : w.names)
            names << n;
        names << QStringLiteral("e");
        EXPECT_EQ(namesByDbfread(python, {m_path}).value(m_path), names);
        m_path = keep;
    }
}

// A whole replacement (compaction, clearing, an import's merge) is told of the cut table before it
// takes its locks; a replacement that did not happen leaves the same damage, which is not told
// again and not copied twice.
TEST_F(DbfDamagedTest, AReplacementTellsBeforeItsLocksAndOncePerFinding) {
    const QByteArray damaged = cutTable();
    {
        TableReplacement work(m_path, QStringLiteral("merge"));
        ASSERT_EQ(m_told.texts.size(), 1);
        EXPECT_TRUE(m_told.texts.front().startsWith(QString::fromUtf8(kCutText).arg(m_path))) << m_told.texts.front();
        EXPECT_TRUE(m_told.headerFree);
        EXPECT_TRUE(m_told.saveLockFree);
        EXPECT_EQ(readAll(m_path + QStringLiteral(".damaged")), damaged);
        // Its work copy of the table is the table's, told of already.
        work.copyTable();
        DbfFile copy(work.workPath(), DbfFile::ReadWrite);
        copy.append({QStringLiteral("d")});
        EXPECT_EQ(m_told.texts.size(), 1);
    }
    { const TableLock lock(m_path); }
    EXPECT_EQ(m_told.texts.size(), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"T.dbf", "T.dbf.damaged"}));

    // Another damaged file copied over the table is another finding.
    QByteArray other = damaged;
    setLe32(other, 4, 1002);
    writeAll(m_path + QStringLiteral(".new"), other);
    files::replaceFile(m_path + QStringLiteral(".new"), m_path);
    { const TableLock lock(m_path); }
    ASSERT_EQ(m_told.texts.size(), 2);
    EXPECT_TRUE(m_told.texts.back().contains(QStringLiteral("заголовок каже 1002 записи, у файлі 2"))) << m_told.texts.back();
    EXPECT_EQ(readAll(m_path + QStringLiteral(".damaged-2")), other);
}

// A box waits for a person, and another copy of the program would wait with it for any table lock
// this run holds: what a write finds while one is held (its own statement's run of changes, a
// save, a replacement, of this table or another) is told once the last one goes, once, and then
// with nothing locked.
TEST_F(DbfDamagedTest, WhatIsFoundUnderAnyTableLockIsToldOnceTheLastOneGoes) {
    const QString keep = m_path;
    const auto writeTable = [this] {
        DbfFile f(m_path, DbfFile::ReadWrite);
        f.updateFields(0, {0}, {QStringLiteral("z")});
    };
    const auto nothingYet = [this] { EXPECT_TRUE(m_told.texts.isEmpty()) << m_told.texts.join(u'\n').toStdString(); };
    QString other;
    const struct {
        const char* label;
        std::function<void()> run;
    } holders[] = {
        {"the table's own run of changes",
         [&] {
             DbfFile f(m_path, DbfFile::ReadWrite);
             f.holdLock();
             f.updateFields(0, {0}, {QStringLiteral("z")});
             f.setDeleted(1, true);
             nothingYet();
             f.releaseLock();
         }},
        {"the table's save lock",
         [&] {
             const SaveLock lock(QStringList{m_path});
             writeTable();
             nothingYet();
         }},
        {"another table's save lock",
         [&] {
             const SaveLock lock(QStringList{other});
             writeTable();
             nothingYet();
         }},
        {"another table's replacement",
         [&] {
             const TableLock lock(other);
             writeTable();
             nothingYet();
         }},
        {"another table's run of changes",
         [&] {
             DbfFile o(other, DbfFile::ReadWrite);
             o.holdLock();
             o.updateFields(0, {0}, {QStringLiteral("p")});
             writeTable();
             nothingYet();
             o.releaseLock();
         }},
        {"locks within locks",
         [&] {
             const SaveLock outer(QStringList{other});
             {
                 const TableLock inner(other);
                 writeTable();
             }
             nothingYet();
         }},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.label);
        QTemporaryDir dir;
        m_path = dir.filePath(QStringLiteral("T.dbf"));
        other = dir.filePath(QStringLiteral("O.dbf"));
        DbfFile::create(other, sampleLayout());
        DbfFile(other, DbfFile::ReadWrite).append({QStringLiteral("o")});
        m_told = {};
        cutTable();
        h.run();
        ASSERT_EQ(m_told.texts.size(), 1);
        EXPECT_TRUE(m_told.texts.front().startsWith(QString::fromUtf8(kCutText).arg(m_path))) << m_told.texts.front();
        EXPECT_TRUE(m_told.headerFree);
        EXPECT_TRUE(m_told.saveLockFree);
        EXPECT_TRUE(m_told.noLockHeld);
        EXPECT_FALSE(tableLocksHeldHere());
    }
    m_path = keep;

    // A table found cut short is told alike.
    m_told = {};
    {
        QTemporaryDir dir;
        other = dir.filePath(QStringLiteral("O.dbf"));
        DbfFile::create(other, sampleLayout());
        const QString cut = QStringLiteral("Таблицю %1 обірвано.").arg(other);
        {
            const TableLock lock(other);
            tellCutShortOnce(cut);
            nothingYet();
        }
        EXPECT_EQ(m_told.texts, QStringList{cut});
        EXPECT_TRUE(m_told.noLockHeld);
    }
}

// Only a header that counts records the file does not hold whole, or bytes after the whole records
// that no end byte closes off, is told of. Records appended after the count by a writer that was
// killed before it wrote the count are the table's: nothing of them is lost, nothing is told.
TEST_F(DbfDamagedTest, OnlyAHeaderThatDisagreesWithTheFileIsTold) {
    const struct {
        const char* label;
        std::function<void(QByteArray&)> change;
        const char* told;  // null: nothing
        bool copied;
    } cases[] = {
        {"with the end byte", [](QByteArray&) {}, nullptr, false},
        {"without the end byte", [](QByteArray& b) { b.chop(1); }, nullptr, false},
        {"bytes after the end byte", [](QByteArray& b) { b.append("left over"); }, nullptr, false},
        {"records after the count", [](QByteArray& b) { setLe32(b, 4, 1); }, nullptr, false},
        {"an empty table",
         [](QByteArray& b) {
             b.truncate(kHeaderLength);
             b.append('\x1A');
             setLe32(b, 4, 0);
         },
         nullptr, false},
        {"a count past the records", [](QByteArray& b) { setLe32(b, 4, 3); }, "заголовок каже 3 записи, у файлі 2.", false},
        {"an empty table that counts one",
         [](QByteArray& b) {
             b.truncate(kHeaderLength);
             setLe32(b, 4, 1);
         },
         "заголовок каже 1 запис, у файлі 0.", false},
        {"a record cut short after the count", [](QByteArray& b) { b.chop(1); b.append("  x"); },
         "заголовок каже 2 записи, у файлі 2 і ще 3 байти поза цілими записами.", true},
        {"a record that marks no record",
         [](QByteArray& b) {
             b[kHeaderLength + kRecordLength] = 'x';
             setLe32(b, 4, 1);
         },
         "заголовок каже 1 запис, у файлі 1 і ще 52 байти поза цілими записами.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        m_path = dir.filePath(QStringLiteral("T.dbf"));
        m_told = {};
        DbfFile::create(m_path, sampleLayout());
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            f.append({QStringLiteral("a")});
            f.append({QStringLiteral("b")});
        }
        QByteArray b = readAll(m_path);
        c.change(b);
        writeAll(m_path, b);
        {
            DbfFile f(m_path, DbfFile::ReadWrite);
            f.append({QStringLiteral("c")});
        }
        if (c.told) {
            ASSERT_EQ(m_told.texts.size(), 1);
            EXPECT_TRUE(m_told.texts.front().contains(QString::fromUtf8(c.told))) << m_told.texts.front();
        } else {
            EXPECT_TRUE(m_told.texts.isEmpty()) << m_told.texts.join(u'\n');
        }
        const QStringList files = c.copied ? QStringList{"T.dbf", "T.dbf.damaged"} : QStringList{"T.dbf"};
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);
    }
}

// Runs `job` in a process of its own, as another run of the program: what this one was told is
// not known there. Returns its exit status (0 when the job returned).
int inAnotherRun(const std::function<void()>& job) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            job();
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A damage kept once is kept once: runs that meet it again, checking it only or writing, find its
// copy and name it, and add no "-2", "-3" of the same bytes. A table damaged anew is kept anew.
TEST_F(DbfDamagedTest, OneDamageIsKeptOnceWhateverRunsMeetIt) {
    const QByteArray damaged = cutTable();
    const QString copy = m_path + QStringLiteral(".damaged");
    const auto check = [&] { const TableLock lock(m_path); };
    const auto write = [&] {
        DbfFile f(m_path, DbfFile::ReadWrite);
        f.checkBody();  // told, and then the run ends without writing
    };
    for (const auto& job : {std::function<void()>(check), std::function<void()>(check), std::function<void()>(write)})
        EXPECT_EQ(inAnotherRun([&] {
                      job();
                      if (m_told.texts.size() != 1 || !m_told.texts.front().contains(copy))
                          throw std::runtime_error("not told of the copy");
                  }),
                  0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"T.dbf", "T.dbf.damaged"}));
    EXPECT_EQ(readAll(copy), damaged);

    QByteArray again = damaged;
    again.chop(2);
    writeAll(m_path, again);
    EXPECT_EQ(inAnotherRun(check), 0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"T.dbf", "T.dbf.damaged", "T.dbf.damaged-2"}));
    EXPECT_EQ(readAll(copy + QStringLiteral("-2")), again);
}

// The copy of a table with a long tail of bytes of no record is made a block at a time: a run
// whose memory could not hold the file once still keeps it whole.
TEST_F(DbfDamagedTest, TheCopyOfALargeTableTakesLittleMemory) {
    QByteArray damaged = cutTable();
    constexpr qint64 kTail = qint64(96) << 20;
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        const QByteArray block(1 << 20, 'x');
        for (qint64 done = 0; done < kTail; done += block.size())
            ASSERT_EQ(f.write(block), block.size());
    }
    const int status = inAnotherRun([&] {
        // What the process has mapped now, and room for 48 MB more: half the file.
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            throw std::runtime_error("no /proc/self/statm");
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (qint64(48) << 20));
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            throw std::runtime_error("setrlimit");
        const TableLock lock(m_path);
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(m_told.texts.size(), 0);  // told in the other run
    const QString copy = m_path + QStringLiteral(".damaged");
    EXPECT_EQ(QFileInfo(copy).size(), damaged.size() + kTail);
    EXPECT_EQ(readAll(copy), readAll(m_path));
}

}  // namespace
