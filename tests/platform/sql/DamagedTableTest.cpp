// A live table whose header disagrees with its file: read as the records the file holds whole, and
// at the first write of a statement (whichever: INSERT, UPDATE or DELETE) the user is told once,
// in a warning box naming the file and both counts, with the bytes the write goes over kept in a
// copy beside the table; the write goes on, and the table is a plain dBase file afterwards.

#include "platform/dbf/DbfFile.h"
#include "platform/dbf/DbfTestUtil.h"
#include "platform/dbf/HeldLocks.h"
#include "platform/dbf/SaveLock.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>
#include <ostream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

using dbftest::field;
using dbftest::readAll;
using dbftest::setLe32;
using dbftest::writeAll;

const QVector<dbf::Field> kLayout = {field("NAME", 'C', 20), field("CNT", 'N', 6)};
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 20 + 6;
constexpr int kRecords = 17;

struct Damage {
    const char* label;
    std::function<void(QByteArray&)> change;
    qint64 held;         // records read
    const char* told;    // what the box says of the counts; null when it must say nothing
    bool cut;            // bytes after the whole records that a write goes over
    bool cutShort;       // the file holds fewer records than counted: named on reading
};

const Damage kDamages[] = {
    {"count +1000", [](QByteArray& b) { setLe32(b, 4, kRecords + 1000); }, kRecords,
     "заголовок каже 1017 записів, у файлі 17.", false, true},
    {"count 2^31", [](QByteArray& b) { setLe32(b, 4, 0x80000000u); }, kRecords,
     "заголовок каже 2147483648 записів, у файлі 17.", false, true},
    {"count 0xFFFFFFFF", [](QByteArray& b) { setLe32(b, 4, 0xFFFFFFFFu); }, kRecords,
     "заголовок каже 4294967295 записів, у файлі 17.", false, true},
    {"count +5 without the end byte",
     [](QByteArray& b) {
         setLe32(b, 4, kRecords + 5);
         b.chop(1);
     },
     kRecords, "заголовок каже 22 записи, у файлі 17.", false, true},
    {"cut at 2.5 records", [](QByteArray& b) { b.truncate(kHeaderLength + 2 * kRecordLength + kRecordLength / 2); }, 2,
     "заголовок каже 17 записів, у файлі 2 і ще 13 байтів поза цілими записами.", true, true},
    {"healthy, with the end byte", [](QByteArray&) {}, kRecords, nullptr, false, false},
    {"healthy, without the end byte", [](QByteArray& b) { b.chop(1); }, kRecords, nullptr, false, false},
};

// The first write of each kind a statement can make.
struct FirstWrite {
    const char* label;
    const char* statement;
};
const FirstWrite kFirstWrites[] = {
    {"INSERT", "INSERT INTO T (NAME, CNT) VALUES ('new', 99)"},
    {"UPDATE", "UPDATE T SET CNT = 50 WHERE NAME = 'r0'"},
    {"DELETE", "DELETE FROM T WHERE NAME = 'r1'"},
};

QStringList names(sql::Connection& c) {
    sql::Query q(c, QStringLiteral("SELECT NAME FROM T"));
    q.exec();
    QStringList out;
    for (const QVariantList& r : q.rows())
        out << r.front().toString();
    return out;
}

void exec(sql::Connection& c, const char* text) { sql::Query(c, QString::fromUtf8(text)).exec(); }

class DamagedTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbf::setDamageTeller([](const QString& text) { ia::ui().warning(text); });
    }
    void TearDown() override { dbf::setDamageTeller(nullptr); }
};

TEST_F(DamagedTableTest, IsReadWholeAndToldOnceBeforeItsFirstWriteWhichGoesOn) {
    const QString python = dbftest::pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    QList<QTemporaryDir*> dirs;
    QStringList tables;
    QList<QStringList> expected;
    for (const Damage& d : kDamages) {
        for (const FirstWrite& w : kFirstWrites) {
            SCOPED_TRACE(std::string(d.label) + ", first " + w.label);
            auto* dir = new QTemporaryDir;
            dirs << dir;
            const QString path = dir->filePath(QStringLiteral("T.dbf"));
            dbf::DbfFile::create(path, kLayout);
            {
                dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
                for (int i = 0; i < kRecords; ++i)
                    f.append({QStringLiteral("r%1").arg(i), i});
            }
            QByteArray damaged = readAll(path);
            d.change(damaged);
            writeAll(path, damaged);

            ia::ScriptedInteraction ui;
            sql::Connection c(dir->path());
            QStringList rows;
            for (int i = 0; i < d.held; ++i)
                rows << QStringLiteral("r%1").arg(i);
            EXPECT_EQ(names(c), rows);
            // A file that holds fewer records than counted is named once on reading, when the
            // statement is done; any other disagreement waits for the first write.
            qsizetype onReading = 0;
            if (d.cutShort) {
                ASSERT_EQ(ui.shown().size(), 1);
                const auto& box = ui.shown().front();
                EXPECT_EQ(box.kind, ia::BoxKind::WarningNote);
                EXPECT_TRUE(box.text.startsWith(QStringLiteral("Таблицю %1 пошкоджено: ").arg(path) +
                                                QString::fromUtf8(d.told)))
                    << box.text;
                EXPECT_TRUE(box.text.contains(QStringLiteral("решти записів немає"))) << box.text;
                onReading = 1;
                EXPECT_EQ(names(c), rows);
            }
            EXPECT_EQ(ui.shown().size(), onReading) << "reading names a table cut short, and once";
            EXPECT_EQ(readAll(path), damaged) << "reading writes nothing";

            exec(c, w.statement);
            if (d.told) {
                ASSERT_EQ(ui.shown().size(), onReading + 1);
                const auto& box = ui.shown().back();
                EXPECT_EQ(box.kind, ia::BoxKind::WarningNote);
                EXPECT_EQ(box.caption, QStringLiteral("Warning"));
                EXPECT_TRUE(box.text.contains(QStringLiteral("Таблицю %1 пошкоджено").arg(path))) << box.text;
                EXPECT_TRUE(box.text.contains(QString::fromUtf8(d.told))) << box.text;
                EXPECT_EQ(box.text.contains(path + QStringLiteral(".damaged")), d.cut) << box.text;
            } else {
                EXPECT_EQ(ui.shown().size(), onReading) << ui.texts().join(u'\n');
            }
            // The file as it was found, cut record and all, is beside the table when a write went
            // over bytes of it; otherwise nothing is.
            const QString copy = path + QStringLiteral(".damaged");
            EXPECT_EQ(QFile::exists(copy), d.cut);
            if (d.cut) {
                EXPECT_EQ(readAll(copy), damaged);
            }
            // A name of the table never means the copy.
            EXPECT_EQ(files::findTableFile(dir->path(), QStringLiteral("t")), path);

            // The write went on; the next ones tell nothing more.
            exec(c, "INSERT INTO T (NAME, CNT) VALUES ('next', 1)");
            exec(c, "UPDATE T SET CNT = 7 WHERE NAME = 'r0'");
            exec(c, "DELETE FROM T WHERE NAME = 'next'");
            EXPECT_LE(ui.shown().size(), onReading + 1);

            QStringList after = rows;
            if (QByteArray(w.label) == "INSERT")
                after << QStringLiteral("new");
            if (QByteArray(w.label) == "DELETE")
                after.removeOne(QStringLiteral("r1"));
            EXPECT_EQ(names(c), after);
            const QByteArray written = readAll(path);
            const qint64 records = (written.size() - kHeaderLength) / kRecordLength;
            EXPECT_EQ(dbftest::le32At(written, 4), quint32(records)) << "the header counts what the file holds";
            tables << path;
            expected << after;
        }
    }
    const QMap<QString, QStringList> read = dbftest::namesByDbfread(python, tables);
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(read.value(tables[i]), expected[i]) << tables[i].toStdString();
    qDeleteAll(dirs);
}

// A cut table of three records: two whole and five bytes of the third.
QByteArray makeCutTable(const QString& path) {
    dbf::DbfFile::create(path, kLayout);
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        for (int i = 0; i < 3; ++i)
            f.append({QStringLiteral("r%1").arg(i), i});
    }
    QByteArray damaged = readAll(path);
    damaged.truncate(kHeaderLength + 2 * kRecordLength + 5);
    writeAll(path, damaged);
    return damaged;
}

// While it lives, every write to a file whose name `matches` fails as on a full disk, taking none
// of its bytes.
class NoRoom {
public:
    explicit NoRoom(std::function<bool(const QString& name)> matches) {
        files::setWriteFaultForTesting([matches](const QString& file, qint64, qint64) -> files::WriteFault {
            if (matches(QFileInfo(file).fileName()))
                return {0, ENOSPC};
            return {};
        });
    }
    ~NoRoom() { files::setWriteFaultForTesting({}); }
    NoRoom(const NoRoom&) = delete;
    NoRoom& operator=(const NoRoom&) = delete;
};

// The write after the box fails (a full disk), and so does every write to the table until the
// statement is over: the table is as it was found, and the statement that then stores finds the
// same damage, already told and kept.
TEST_F(DamagedTableTest, AFindingIsToldOnceAlsoWhenTheWriteAfterItFailed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    const QByteArray damaged = makeCutTable(path);

    ia::ScriptedInteraction ui;
    sql::Connection c(dir.path());
    {
        const NoRoom full([](const QString& name) { return name == u"T.dbf"; });
        EXPECT_THROW(exec(c, "INSERT INTO T (NAME, CNT) VALUES ('a', 1)"), sql::SqlError);
    }
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown().front().text.contains(QStringLiteral("заголовок каже 3 записи, у файлі 2"))) << ui.texts().join(u'\n');
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged);

    exec(c, "INSERT INTO T (NAME, CNT) VALUES ('b', 2)");
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged-2")));
    EXPECT_EQ(names(c), (QStringList{"r0", "r1", "b"}));
}

// The copy cannot be made (the disk is full): the write is refused with a Ukrainian text naming the
// table and the copy, nothing is told as kept, and the table is left as it was found.
TEST_F(DamagedTableTest, AWriteWhoseCopyCannotBeMadeIsRefusedAndWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    const QByteArray damaged = makeCutTable(path);

    ia::ScriptedInteraction ui;
    sql::Connection c(dir.path());
    {
        const NoRoom full([](const QString& name) { return name.contains(QStringLiteral(".damaged")); });
        try {
            exec(c, "INSERT INTO T (NAME, CNT) VALUES ('a', 1)");
            ADD_FAILURE() << "the write went on without its copy";
        } catch (const sql::SqlError& e) {
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("зберегти її копію %1.damaged").arg(path))) << e.userMessage();
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("нічого не записано"))) << e.userMessage();
            EXPECT_TRUE(e.isWriteFailure());
        }
    }
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.dbf"});

    // With room again, the next write keeps the copy, tells, and stores.
    exec(c, "INSERT INTO T (NAME, CNT) VALUES ('a', 1)");
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged);
}

// A header whose length says more than the header is (the first record's bytes counted in it):
// no statement reads the table shifted or as empty, and none writes it; each names the file and
// what was found, the file stays byte for byte, and no box says the table was put right.
TEST_F(DamagedTableTest, AHeaderLengthThatDoesNotMatchTheRecordsIsNamedAndNothingIsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    dbf::DbfFile::create(path, kLayout);
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        for (int i = 0; i < 6; ++i)
            f.append({QStringLiteral("r%1").arg(i), i});
    }
    QByteArray damaged = readAll(path);
    dbftest::setLe16(damaged, 8, kHeaderLength + 7);
    writeAll(path, damaged);

    ia::ScriptedInteraction ui;
    const char* const statements[] = {
        "SELECT NAME FROM T",
        "SELECT COUNT(*) FROM T",
        "INSERT INTO T (NAME, CNT) VALUES ('new', 99)",
        "UPDATE T SET CNT = 50 WHERE NAME = 'r0'",
        "DELETE FROM T WHERE NAME = 'r1'",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        sql::Connection c(dir.path());
        try {
            sql::Query q(c, QString::fromUtf8(statement));
            q.exec();
            ADD_FAILURE() << q.rowCount() << " rows read, " << q.rowsAffected() << " changed";
        } catch (const sql::SqlError& e) {
            EXPECT_TRUE(e.userMessage().startsWith(
                QStringLiteral("Таблицю %1 пошкоджено: за її заголовком записи починаються після %2 байтів файлу")
                    .arg(path)
                    .arg(kHeaderLength + 7)))
                << e.userMessage();
        }
        EXPECT_EQ(readAll(path), damaged);
    }
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n');
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.dbf"});
}

// A connection that refuses tables cut short (the books'): a statement that would read one fails,
// naming the file and what was found, as a damaged table; the load text of a window says it after
// its own words; nothing is written or told.
TEST_F(DamagedTableTest, ATableCutShortIsRefusedWhereItsConnectionRefusesThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    const QByteArray damaged = makeCutTable(path);

    ia::ScriptedInteraction ui;
    sql::Connection c(dir.path());
    c.setRefusesCutTables(true);
    const QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 3 записи, у файлі 2 і ще 5 байтів поза "
                                         "цілими записами. Файл обірвано, тож таблицю не прочитано")
                              .arg(QDir::toNativeSeparators(path));
    try {
        names(c);
        ADD_FAILURE() << "read short";
    } catch (const sql::SqlError& e) {
        EXPECT_TRUE(e.isDamage());
        EXPECT_TRUE(e.userMessage().startsWith(found)) << e.userMessage();
        EXPECT_TRUE(sql::loadFailureText(e, QStringLiteral("Неможливо загрузити файл"))
                        .startsWith(QStringLiteral("Неможливо загрузити файл\r\n") + found));
    }
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n');
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
}

// What reads and writes of a table cut short find, under the table's save lock (a save that checks,
// then writes; a reload under a save's lock), and in one action of the user: told once the lock
// goes, each finding once, in words true when they are read. A read alone names the cut; a write
// tells in its place that the header was put right and where the file as found was kept.
TEST_F(DamagedTableTest, WhatReadsAndWritesUnderASaveLockFindIsToldOnceAfterIt) {
    enum Told { Nothing, TheCut, TheWriteDone, TheWriteToCome };
    const struct {
        const char* label;
        bool underLock;
        bool inAction;
        std::vector<const char*> statements;  // "read" reads the table
        std::vector<Told> told;
    } cases[] = {
        {"a reload under the lock", true, false, {"read"}, {TheCut}},
        {"a reload under the lock, in an action", true, true, {"read", "read"}, {TheCut}},
        {"a check and a write under the lock", true, false, {"read", "INSERT INTO T (NAME, CNT) VALUES ('new', 9)"},
         {TheWriteDone}},
        {"a write and a reload under the lock", true, true, {"UPDATE T SET CNT = 5 WHERE NAME = 'r0'", "read"},
         {TheWriteDone}},
        {"a check and a write in one action", false, true, {"read", "DELETE FROM T WHERE NAME = 'r1'"}, {TheCut}},
        {"a write alone", false, false, {"INSERT INTO T (NAME, CNT) VALUES ('new', 9)"}, {TheWriteToCome}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("T.dbf"));
        makeCutTable(path);
        const QString found = QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 3 записи, у файлі 2 і ще 5 байтів "
                                             "поза цілими записами.")
                                  .arg(path);

        ia::ScriptedInteraction ui;
        sql::Connection conn(dir.path());
        {
            std::optional<dbf::FindingsOfAction> action;
            if (c.inAction)
                action.emplace();
            std::optional<dbf::SaveLock> lock;
            if (c.underLock)
                lock.emplace(QStringList{path});
            for (const char* statement : c.statements) {
                if (QByteArray(statement) == "read")
                    names(conn);
                else
                    exec(conn, statement);
                if (c.underLock)
                    EXPECT_TRUE(ui.shown().isEmpty()) << "no box while the lock is held: " << ui.texts().join(u'\n');
            }
        }
        ASSERT_EQ(ui.shown().size(), qsizetype(c.told.size())) << ui.texts().join(u'\n');
        for (qsizetype i = 0; i < ui.shown().size(); ++i) {
            const QString& text = ui.shown()[i].text;
            EXPECT_EQ(ui.shown()[i].kind, ia::BoxKind::WarningNote);
            EXPECT_TRUE(text.startsWith(found)) << text;
            switch (c.told[i]) {
            case TheCut:
                EXPECT_TRUE(text.contains(QStringLiteral("Файл обірвано"))) << text;
                break;
            case TheWriteDone:
                EXPECT_TRUE(text.contains(QStringLiteral("а її заголовок виправлено."))) << text;
                EXPECT_TRUE(text.contains(QStringLiteral("Перед записом файл у тому вигляді, в якому його знайдено, "
                                                         "збережено як %1")
                                              .arg(path + QStringLiteral(".damaged"))))
                    << text;
                EXPECT_FALSE(text.contains(QStringLiteral("буде"))) << text;
                break;
            case TheWriteToCome:
                EXPECT_TRUE(text.contains(QStringLiteral("а її заголовок буде виправлено."))) << text;
                break;
            case Nothing:
                break;
            }
        }
        // The next read names nothing more: the table is put right, or its cut told in this run.
        ui.clearShown();
        names(conn);
        EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n');
    }
}

// Another copy of the program appending holds the table's lock while the file is not yet whole (here
// the count first, as some writers have it): a read waits for it and names nothing.
TEST_F(DamagedTableTest, AnAppendInProgressInAnotherCopyIsNotTakenForACut) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    dbf::DbfFile::create(path, kLayout);
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        for (int i = 0; i < 3; ++i)
            f.append({QStringLiteral("r%1").arg(i), i});
    }
    const QByteArray whole = readAll(path);
    QByteArray begun = whole;
    begun.chop(1 + 5);  // the third record not yet all written, nor the end byte

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 32;
        if (fd < 0 || ::fcntl(fd, F_SETLKW, &fl) != 0 || ::ftruncate(fd, begun.size()) != 0)
            ::_exit(2);
        (void)::write(ready[1], "r", 1);
        ::usleep(300 * 1000);
        if (::pwrite(fd, whole.constData() + begun.size(), 6, begun.size()) != 6)
            ::_exit(3);
        ::_exit(0);  // the lock goes with the process
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);

    ia::ScriptedInteraction ui;
    sql::Connection c(dir.path());
    names(c);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n');
    EXPECT_EQ(readAll(path), whole);
    EXPECT_EQ(names(c), (QStringList{"r0", "r1", "r2"}));
}

}  // namespace
