// A statement that changes records it found by their numbers when the table's file was replaced (a
// compaction, a clearing, an emptying by another copy of the program) between the finding and the
// change: nothing goes to the file the table left, nor to the record of that number in the new
// file, and the statement counts no record changed — a caller that asks how many hears "none".
// Two copies of the program are two processes here; the moment of the replacement inside one
// statement is made by a function of the statement itself.

#include "platform/dbf/DbfFile.h"
#include "platform/dbf/DbfTestUtil.h"
#include "platform/dbf/TableReplacement.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sqlite3.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

using dbftest::field;
using dbftest::readAll;
using dbftest::writeAll;

const QVector<dbf::Field> kLayout = {field("NAME", 'C', 20), field("CNT", 'N', 6)};

void makeTable(const QString& path, const QStringList& names) {
    dbf::DbfFile::create(path, kLayout);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    int n = 0;
    for (const QString& name : names)
        f.append({name, ++n});
}

// Replaces the table at `path` whole, as a compaction or an emptying does: under its lock, by a new
// file of the rows `names` renamed into place. Returns the new file's bytes.
QByteArray replaceTable(const QString& path, const QStringList& names) {
    dbf::TableReplacement work(path, QStringLiteral("empty"));
    makeTable(work.workPath(), names);
    const QByteArray bytes = readAll(work.workPath());
    work.commit();
    return bytes;
}

QStringList names(sql::Connection& c) {
    sql::Query q(c, QStringLiteral("SELECT NAME FROM T"));
    q.exec();
    QStringList out;
    for (const QVariantList& r : q.rows())
        out << r.front().toString();
    return out;
}

qint64 run(sql::Connection& c, const QString& text) {
    sql::Query q(c, text);
    q.exec();
    return q.rowsAffected();
}

// The statement's own function: runs `g_during` once, the first time a row is looked at.
std::function<void()> g_during;
void during(sqlite3_context* ctx, int, sqlite3_value**) {
    if (g_during)
        std::exchange(g_during, nullptr)();
    sqlite3_result_int(ctx, 1);
}
void addDuring(sql::Connection& c) {
    sqlite3_create_function(c.handle(), "during", 0, SQLITE_UTF8, nullptr, during, nullptr, nullptr);
}

// Changes of one record found by its number and a guard, as the registers make them.
struct Change {
    const char* label;
    const char* statement;
};
const Change kChanges[] = {
    {"UPDATE", "UPDATE T SET NAME = 'changed' WHERE rowid = 1 AND NAME = 'a' AND during()"},
    {"UPDATE to what it holds", "UPDATE T SET NAME = 'a' WHERE rowid = 1 AND NAME = 'a' AND during()"},
    {"DELETE", "DELETE FROM T WHERE rowid = 1 AND NAME = 'a' AND during()"},
};

class ReplacedTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("T.dbf"));
    }
    void TearDown() override { g_during = nullptr; }

    QTemporaryDir m_dir;
    QString m_path;
};

// The table is replaced while the statement looks at its rows, before its first change: with the
// writer opened by the change (it finds the new file) and with one a transaction kept open since an
// earlier statement (it holds the old file).
TEST_F(ReplacedTableTest, ARecordFoundInAFileTheTableLeftIsNotChanged) {
    for (const bool transaction : {false, true}) {
        for (const Change& ch : kChanges) {
            SCOPED_TRACE(std::string(ch.label) + (transaction ? ", in a transaction" : ""));
            makeTable(m_path, {"a", "b"});
            ia::ScriptedInteraction ui;
            sql::Connection c(m_dir.path());
            addDuring(c);
            if (transaction) {
                run(c, "BEGIN");
                EXPECT_EQ(run(c, "UPDATE T SET CNT = 5 WHERE rowid = 2"), 1);
            }
            QByteArray after;
            g_during = [&] { after = replaceTable(m_path, {"n1", "n2", "n3"}); };
            EXPECT_EQ(run(c, ch.statement), 0);
            if (transaction)
                run(c, "COMMIT");
            EXPECT_EQ(readAll(m_path), after);
            EXPECT_EQ(names(c), (QStringList{"n1", "n2", "n3"}));
            EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n');
        }
    }
}

// The same statements without a replacement change their record: the statements and the function
// are sound.
TEST_F(ReplacedTableTest, WithoutAReplacementTheRecordIsChanged) {
    for (const Change& ch : kChanges) {
        SCOPED_TRACE(ch.label);
        makeTable(m_path, {"a", "b"});
        sql::Connection c(m_dir.path());
        addDuring(c);
        EXPECT_EQ(run(c, ch.statement), 1);
    }
}

// A transaction whose writer was opened on the old file, and a statement that found its record in
// the new one: the record of the new file is the one changed.
TEST_F(ReplacedTableTest, AWriterKeptFromBeforeAReplacementGivesWayToTheNewFile) {
    makeTable(m_path, {"a", "b"});
    sql::Connection c(m_dir.path());
    run(c, "BEGIN");
    EXPECT_EQ(run(c, "UPDATE T SET CNT = 5 WHERE rowid = 2"), 1);
    replaceTable(m_path, {"n1", "n2"});
    EXPECT_EQ(run(c, "UPDATE T SET NAME = 'changed' WHERE rowid = 1 AND NAME = 'n1'"), 1);
    EXPECT_EQ(run(c, "DELETE FROM T WHERE rowid = 2 AND NAME = 'n2'"), 1);
    run(c, "COMMIT");
    EXPECT_EQ(names(c), QStringList{"changed"});
}

// A statement that had changed records when the table's file left it (here replaced by another
// program's rename, or removed, without the table's lock) fails, saying which, and writes nothing
// more.
TEST_F(ReplacedTableTest, AStatementThatHadChangedRecordsBeforeTheReplacementFails) {
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "replaced");
        makeTable(m_path, {"a", "b"});
        const QString newTable = m_dir.filePath(QStringLiteral("new.dbf"));
        makeTable(newTable, {"n1", "n2"});
        const QByteArray after = readAll(newTable);
        ia::ScriptedInteraction ui;
        sql::Connection c(m_dir.path());
        bool gone = false;
        files::setWriteFaultForTesting([&](const QString&, qint64, qint64) -> files::WriteFault {
            if (!gone)
                gone = removed ? ::unlink(QFile::encodeName(m_path).constData()) == 0
                               : ::rename(QFile::encodeName(newTable).constData(), QFile::encodeName(m_path).constData()) == 0;
            return {};
        });
        try {
            run(c, "UPDATE T SET CNT = 9");
            ADD_FAILURE() << "the statement was told done";
        } catch (const sql::SqlError& e) {
            if (removed) {
                EXPECT_TRUE(e.userMessage().startsWith("Файл таблиці " + m_path + " вилучено, поки в ній змінювали записи"))
                    << e.userMessage();
                EXPECT_FALSE(e.userMessage().contains("замінено")) << e.userMessage();
            } else {
                EXPECT_TRUE(e.userMessage().startsWith("Таблицю " + m_path + " замінено новою")) << e.userMessage();
                EXPECT_TRUE(e.userMessage().contains("решти в новій таблиці вже немає")) << e.userMessage();
            }
        }
        files::setWriteFaultForTesting({});
        EXPECT_TRUE(gone);
        if (removed) {
            EXPECT_FALSE(QFile::exists(m_path));
            QFile::remove(newTable);
        } else {
            EXPECT_EQ(readAll(m_path), after);
        }
    }
}

// Two copies: one replaces the table (it holds the table's lock from before the other's statements
// found their record to after the rename); the other's UPDATE and DELETE, each in a process of its
// own, found the record in the old file and wait for the lock. Afterwards the new table is as the
// replacement made it, and each statement counted no record changed.
TEST_F(ReplacedTableTest, ChangesThatWaitedForAReplacementInAnotherCopyChangeNothing) {
    makeTable(m_path, {"a", "b"});
    const char* const statements[] = {
        "UPDATE T SET NAME = 'changed' WHERE rowid = 1 AND NAME = 'a' AND during()",
        "DELETE FROM T WHERE rowid = 1 AND NAME = 'a' AND during()",
    };
    struct Child {
        pid_t pid = -1;
        int report = -1;
    };
    QVector<Child> children;
    QByteArray after;
    {
        dbf::TableReplacement work(m_path, QStringLiteral("empty"));
        makeTable(work.workPath(), {"n1", "n2"});
        after = readAll(work.workPath());
        for (const char* statement : statements) {
            int up[2];
            ASSERT_EQ(::pipe(up), 0);
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(up[0]);
                QByteArray report;
                try {
                    sql::Connection c(m_dir.path());
                    addDuring(c);
                    // The record is found: the other copy may go on.
                    g_during = [fd = up[1]] { (void)!::write(fd, "f", 1); };
                    report = QByteArray::number(run(c, QString::fromLatin1(statement)));
                } catch (const std::exception& e) {
                    report = QByteArray("error: ") + e.what();
                }
                (void)!::write(up[1], report.constData(), size_t(report.size()));
                ::_exit(0);
            }
            ::close(up[1]);
            children.push_back({pid, up[0]});
        }
        for (const Child& child : children) {
            pollfd p{child.report, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 60000), 1);
            char found = 0;
            ASSERT_EQ(::read(child.report, &found, 1), 1);
            ASSERT_EQ(found, 'f');
        }
        ::usleep(300 * 1000);  // both now wait for the table's lock, in all likelihood
        work.commit();
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(statements[i]);
        QByteArray report;
        char buf[256];
        for (ssize_t n; (n = ::read(children[i].report, buf, sizeof buf)) > 0;)
            report.append(buf, n);
        ::close(children[i].report);
        int status = 0;
        ASSERT_EQ(::waitpid(children[i].pid, &status, 0), children[i].pid);
        EXPECT_EQ(report, "0");
    }
    EXPECT_EQ(readAll(m_path), after);
}

}  // namespace
