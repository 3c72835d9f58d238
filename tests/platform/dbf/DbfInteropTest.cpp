// A file written here is read by a foreign reader (Python's dbfread) with the same values, so the
// files we hand over are plain dBase files and not just files we can read back ourselves.

#include "DbfTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The Python that has dbfread: the system one first, since a python3 earlier on PATH may lack it.
QString pythonWithDbfread() {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import dbfread"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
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

}  // namespace
