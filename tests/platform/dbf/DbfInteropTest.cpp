// A file written here is read by a foreign reader (Python's dbfread) with the same values, so the
// files we hand over are plain dBase files and not just files we can read back ourselves.

#include "DbfTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using namespace dbftest;

namespace {

// Prints each record that dbfread yields as an object of [type name, text] pairs.
const char* kReader = R"(
import datetime, json, sys
import dbfread
table = dbfread.DBF(sys.argv[1], encoding="cp1251", char_decode_errors="strict")
rows = []
for record in table:
    row = {}
    for name, value in record.items():
        text = value.isoformat() if isinstance(value, datetime.date) else repr(value) if isinstance(value, float) else str(value)
        row[name] = [type(value).__name__, text]
    rows.append(row)
print(json.dumps(rows, ensure_ascii=True))
)";

std::string shown(const QStringList& names) { return names.join(QStringLiteral(" | ")).toStdString(); }

// NAME of each live record as we read it.
QStringList namesByUs(const QString& path) {
    const DbfFile f(path, DbfFile::ReadOnly);
    QStringList out;
    for (qint64 i = 0; i < f.recordCount(); ++i)
        if (!f.isDeleted(i))
            out << f.readValues(i).front().toString();
    return out;
}

struct Expected {
    const char* type;
    QString text;
};

TEST(DbfInterop, DbfreadReadsWhatWeWrite) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";

    QTemporaryDir dir;
    const QString path = dir.filePath("interop.dbf");
    DbfFile::create(path, {field("NAME", 'C', 30), field("CNT", 'N', 10), field("SUMA", 'N', 15, 2),
                           field("DT", 'D', 8), field("OK", 'L', 1)});
    const QString ukr = QString::fromUtf8("ІіЇїЄєҐґ Їжак і ґава");
    {
        DbfFile f(path, DbfFile::ReadWrite);
        f.append({ukr, qint64(42), 1234.5, QDate(2024, 2, 29), true});
        f.append({QString("gone"), qint64(1), 1.0, QDate(2024, 1, 1), true});
        f.append({QString("  lead"), qint64(-7), -2.675, QVariant(), false});
        f.append({QVariant(), QVariant(), 1.005, QString("1999-12-31"), QVariant()});
        f.setDeleted(1, true);
    }

    QProcess p;
    p.start(python, {"-c", kReader, path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    ASSERT_TRUE(doc.isArray());
    const QJsonArray rows = doc.array();

    const std::vector<std::vector<std::pair<const char*, Expected>>> expected = {
        {{"NAME", {"str", ukr}}, {"CNT", {"int", "42"}}, {"SUMA", {"float", "1234.5"}},
         {"DT", {"date", "2024-02-29"}}, {"OK", {"bool", "True"}}},
        {{"NAME", {"str", "  lead"}}, {"CNT", {"int", "-7"}}, {"SUMA", {"float", "-2.68"}},
         {"DT", {"NoneType", "None"}}, {"OK", {"bool", "False"}}},
        {{"NAME", {"str", ""}}, {"CNT", {"NoneType", "None"}}, {"SUMA", {"float", "1.01"}},
         {"DT", {"date", "1999-12-31"}}, {"OK", {"NoneType", "None"}}},
    };
    ASSERT_EQ(rows.size(), qsizetype(expected.size()));  // the deleted record is skipped
    for (size_t r = 0; r < expected.size(); ++r) {
        const QJsonObject got = rows[qsizetype(r)].toObject();
        EXPECT_EQ(got.size(), qsizetype(expected[r].size()));
        for (const auto& [name, want] : expected[r]) {
            const QJsonArray pair = got.value(QString::fromLatin1(name)).toArray();
            EXPECT_EQ(pair.at(0).toString(), QString::fromLatin1(want.type)) << r << " " << name;
            EXPECT_EQ(pair.at(1).toString(), want.text) << r << " " << name;
        }
    }
}

// The write of an append at which the child below dies.
int g_dieAt = 0;
void dieAtChosenWrite(int write) {
    if (write == g_dieAt)
        ::_exit(0);
}

// A writer killed at any write of an append leaves the file so that we and a reader that stops at
// the end byte show the same rows: all the records of that append or none of them, never a part
// of one. The next append then follows whatever is there, for both.
TEST(DbfInterop, AnAppendKilledAtAnyWriteShowsAllOrNoneOfItsRecords) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    QTemporaryDir dir;
    const QVector<Field> layout{field("NAME", 'C', 20), field("SUMA", 'N', 12, 2)};
    const QStringList before{"old 1", "old 3"};  // "old 2" is deleted

    struct Run {
        QString path;
        QStringList expected;
    };
    QVector<Run> runs;
    for (const int n : {1, 3}) {
        for (const bool endByte : {true, false}) {
            // The records become part of the table at the write of the first record's first byte;
            // a file without its end byte gets that byte first, one write more.
            const int commitWrite = endByte ? 2 : 3;
            for (int dieAt = 1; dieAt <= commitWrite + 2; ++dieAt) {
                const QString path = dir.filePath(QString("n%1_%2_%3.dbf").arg(n).arg(endByte).arg(dieAt));
                DbfFile::create(path, layout);
                QByteArray batch;
                QStringList names;
                {
                    DbfFile f(path, DbfFile::ReadWrite);
                    for (int i = 1; i <= 3; ++i)
                        f.append({QString("old %1").arg(i), i * 1.5});
                    f.setDeleted(1, true);
                    batch = QByteArray(f.recordLength() * n, ' ');
                    for (int i = 0; i < n; ++i) {
                        names << QString("new %1").arg(i + 1);
                        DbfFile::encode(layout[0], names.back(), batch.data() + i * f.recordLength() + 1, path);
                        DbfFile::encode(layout[1], i + 0.25, batch.data() + i * f.recordLength() + 21, path);
                    }
                }
                if (!endByte) {
                    QByteArray b = readAll(path);
                    b.chop(1);
                    writeAll(path, b);
                }
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    // Past the last write the append returns, and the writer dies before closing.
                    g_dieAt = dieAt;
                    DbfFile::setWriteHookForTesting(dieAtChosenWrite);
                    DbfFile f(path, DbfFile::ReadWrite);
                    f.appendRaw(batch.constData(), n);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                runs.push_back({path, dieAt >= commitWrite ? before + names : before});
            }
        }
    }

    QStringList paths;
    for (const Run& r : runs)
        paths << r.path;
    const QMap<QString, QStringList> killed = namesByDbfread(python, paths);
    for (Run& r : runs) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(shown(namesByUs(r.path)), shown(r.expected));
        EXPECT_EQ(shown(killed.value(r.path)), shown(r.expected));
        DbfFile(r.path, DbfFile::ReadWrite).append({QString("after"), 1.0});
        r.expected << "after";
    }
    const QMap<QString, QStringList> next = namesByDbfread(python, paths);
    for (const Run& r : runs) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(shown(namesByUs(r.path)), shown(r.expected));
        EXPECT_EQ(shown(next.value(r.path)), shown(r.expected));
        const DbfFile f(r.path, DbfFile::ReadOnly);
        EXPECT_EQ(f.header().storedCount, f.recordCount());  // the count is put right
        EXPECT_EQ(readAll(r.path).back(), 0x1A);
    }
}

}  // namespace
