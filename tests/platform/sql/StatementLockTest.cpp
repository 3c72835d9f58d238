// The table's lock that changes of records in place go under: a statement takes it once for all
// the records it changes, whatever their number, and lets it go when it ends, well or not, so that
// another copy of the program may append to the table, change it or replace it between two
// statements of one transaction, and while the user reads what the statement found.

#include "platform/dbf/DbfFile.h"
#include "platform/dbf/DbfTestUtil.h"
#include "platform/sql/Query.h"
#include "support/BoxOpen.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using dbftest::field;
using dbftest::readAll;

const QVector<dbf::Field> kLayout = {field("NAME", 'C', 20), field("CNT", 'N', 6)};

void makeTable(const QString& path, int records) {
    dbf::DbfFile::create(path, kLayout);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    for (int i = 1; i <= records; ++i)
        f.append({QStringLiteral("r%1").arg(i), i});
}

qint64 run(sql::Connection& c, const QString& text) {
    sql::Query q(c, text);
    q.exec();
    return q.rowsAffected();
}

// Whether any descriptor of the file, of this process or another, holds the lock of the table's
// header that appends and changes take. Asked through a descriptor of its own, which holds none.
bool headerLocked(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 32;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

QStringList rows(const QString& folder) {
    sql::Connection c(folder);
    sql::Query q(c, QStringLiteral("SELECT NAME, CNT FROM T"));
    q.exec();
    QStringList out;
    for (const QVariantList& r : q.rows())
        out << QStringLiteral("%1 %2").arg(r[0].toString(), r[1].toString());
    return out;
}

class StatementLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("T.dbf"));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

// An UPDATE and a DELETE of one record and of forty each take the table's lock once: its first
// change takes it, the others (and the stamp of the file's date at the end) find it taken.
TEST_F(StatementLockTest, AStatementTakesItsTablesLockOnceForAllItsRecords) {
    const char* const statements[] = {"UPDATE T SET CNT = CNT + 100", "DELETE FROM T"};
    for (const char* statement : statements) {
        for (const int records : {1, 40}) {
            SCOPED_TRACE(std::string(statement) + ", records: " + std::to_string(records));
            makeTable(m_path, records);
            sql::Connection c(m_dir.path());
            run(c, QStringLiteral("SELECT COUNT(*) FROM T"));  // the table known to the connection
            const quint64 before = dbf::tableLocksTaken();
            EXPECT_EQ(run(c, QString::fromLatin1(statement)), records);
            EXPECT_EQ(dbf::tableLocksTaken() - before, 1u);
            EXPECT_FALSE(headerLocked(m_path));
        }
    }
}

// Inside a transaction the writer stays open from one statement to the next; the lock does not.
// A statement that fails after it changed records takes them back under its lock and lets it go
// as well.
TEST_F(StatementLockTest, BetweenTheStatementsOfATransactionTheTableIsNotLocked) {
    makeTable(m_path, 5);
    sql::Connection c(m_dir.path());
    run(c, QStringLiteral("BEGIN"));
    EXPECT_EQ(run(c, QStringLiteral("UPDATE T SET CNT = CNT + 100")), 5);
    ASSERT_FALSE(headerLocked(m_path));
    // Another writer of this process appends between the statements: it would wait for a lock
    // still held.
    dbf::DbfFile(m_path, dbf::DbfFile::ReadWrite).append({QStringLiteral("other"), 7});
    const QByteArray before = readAll(m_path);
    // CNT holds six digits: the third record's value does not fit, after two records changed.
    EXPECT_THROW(run(c, QStringLiteral("UPDATE T SET CNT = CASE WHEN rowid = 3 THEN 1234567 ELSE CNT + 1 END "
                                       "WHERE NAME <> 'other'")),
                 sql::SqlError);
    EXPECT_FALSE(headerLocked(m_path));
    EXPECT_EQ(readAll(m_path), before);  // the two changed records taken back
    EXPECT_EQ(run(c, QStringLiteral("DELETE FROM T WHERE NAME = 'other'")), 1);
    EXPECT_FALSE(headerLocked(m_path));
    run(c, QStringLiteral("COMMIT"));
    sql::Query q(c, QStringLiteral("SELECT SUM(CNT), COUNT(*) FROM T"));
    q.exec();
    EXPECT_EQ(q.value(0, 0).toLongLong(), 515);
    EXPECT_EQ(q.value(0, 1).toLongLong(), 5);
}

// A statement's first write finds the table damaged after a crash (a record cut short after the
// last one) and the user is told in a box. While the box of that copy of the program is open,
// another copy appends to the table, changes a record in place and replaces it (as a compaction
// would): none of it waits for the user to close the box.
TEST_F(StatementLockTest, AnotherCopyWritesTheTableWhileTheBoxOfAStatementIsOpen) {
    const struct {
        const char* statement;
        QStringList after;  // the table once both copies are done
    } cases[] = {
        {"UPDATE T SET CNT = CNT + 100 WHERE NAME = 'r1'", {"r1 101", "r2 20", "r3 3", "r4 4", "b 7"}},
        {"DELETE FROM T WHERE NAME = 'r1'", {"r2 20", "r3 3", "r4 4", "b 7"}},
        // The box comes before the record goes in.
        {"INSERT INTO T (NAME, CNT) VALUES ('a', 9)", {"r1 1", "r2 20", "r3 3", "r4 4", "b 7", "a 9"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.statement);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("T.dbf"));
        makeTable(path, 4);
        QByteArray crashed = readAll(path);
        crashed.chop(1);                                    // the end byte
        crashed.append(QByteArray(" r5").leftJustified(13));  // and a record never written whole
        dbftest::writeAll(path, crashed);

        const boxopen::Outcome o = boxopen::whileTheBoxIsOpen(
            [&] {
                sql::Connection c(dir.path());
                run(c, QString::fromLatin1(k.statement));
            },
            [&] {
                sql::Connection c(dir.path());
                run(c, QStringLiteral("INSERT INTO T (NAME, CNT) VALUES ('b', 7)"));
                run(c, QStringLiteral("UPDATE T SET CNT = 20 WHERE NAME = 'r2'"));
                const dbf::TableLock replacement(path);
            });
        ASSERT_TRUE(o.boxShown) << "the first copy never told of the damage";
        EXPECT_TRUE(o.secondDoneMeanwhile) << "the second copy waited for the first one's box";
        EXPECT_TRUE(o.firstEndedWell);
        EXPECT_TRUE(o.secondEndedWell);
        EXPECT_EQ(rows(dir.path()), k.after);
    }
}

}  // namespace
