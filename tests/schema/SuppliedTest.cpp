// Layouts of the tables a user supplies: kept out of the empty database, yet made for fixtures.

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QStringList fieldNames(const QVector<dbf::Field>& fields) {
    QStringList out;
    for (const dbf::Field& f : fields)
        out << f.name;
    return out;
}

// Every entry of a folder and its subfolders, relative to it.
QStringList allEntries(const QString& folder) {
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << e;
        if (QFileInfo(QDir(folder).filePath(e)).isDir())
            for (const QString& inner : allEntries(QDir(folder).filePath(e)))
                out << e + u'/' + inner;
    }
    return out;
}

}  // namespace

TEST(Supplied, TheSkeletonNeverWritesThemAndFixturesDo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(schema::suppliedTables().isEmpty());
    schema::writeSkeleton(dir.path());
    for (const QString& e : allEntries(dir.path()))
        EXPECT_EQ(schema::findSuppliedTable(QFileInfo(e).fileName()), nullptr) << e.toStdString();
    for (const schema::TableDef& t : schema::suppliedTables())
        EXPECT_EQ(schema::findTable(schema::suppliedFileName(t, 2024)), nullptr) << t.fileName.toStdString();

    schema::makeFixture(dir.path(), {QStringLiteral("Rvsf_24.dbf"), QStringLiteral("RVDB_26"), QStringLiteral("Zplat")});
    for (const char* made : {"Rvsf_24.dbf", "RVDB_26.dbf"}) {
        const QString path = dir.filePath(QString::fromLatin1(made));
        ASSERT_TRUE(QFileInfo(path).isFile()) << made;
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        EXPECT_EQ(f.signature(), dbf::DbfFile::signatureOf(schema::findSuppliedTable(QString::fromLatin1(made))->fields)) << made;
        EXPECT_EQ(f.recordCount(), 0);
    }
    // The skeleton written again keeps them and makes nothing new.
    EXPECT_EQ(schema::writeSkeleton(dir.path()), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Rvsf_24.dbf"))).isFile());
    EXPECT_THROW(schema::makeFixture(dir.path(), {QStringLiteral("Rvsf_2x.dbf")}), schema::SkeletonError);
}

TEST(Supplied, NamesForAYearAndTheColumnsTheChecksRead) {
    const struct {
        QString name;
        QString layout;  // the pattern it matches; empty: none
    } names[] = {
        {QStringLiteral("Rvsf_24.dbf"), QStringLiteral("Rvsf_gg.dbf")},
        {QStringLiteral(" rvsf_00 "), QStringLiteral("Rvsf_gg.dbf")},
        {QStringLiteral("RKDB_99.DBF"), QStringLiteral("Rkdb_gg.dbf")},
        {QStringLiteral("Rpdb_26"), QStringLiteral("Rpdb_gg.dbf")},
        {QStringLiteral("Rvsf_2x.dbf"), QString()},
        {QStringLiteral("Rvsf_245.dbf"), QString()},
        {QStringLiteral("Rvsf_gg.dbf"), QString()},
        {QStringLiteral("Zvdb_24.dbf"), QString()},
    };
    for (const auto& c : names) {
        const schema::TableDef* t = schema::findSuppliedTable(c.name);
        EXPECT_EQ(t ? t->fileName : QString(), c.layout) << c.name.toStdString();
    }

    const schema::TableDef& rvsf = *schema::findSuppliedTable(QStringLiteral("Rvsf_24"));
    EXPECT_EQ(schema::suppliedFileName(rvsf, 2024), QStringLiteral("Rvsf_24.dbf"));
    EXPECT_EQ(schema::suppliedFileName(rvsf, 2005), QStringLiteral("Rvsf_05.dbf"));
    EXPECT_EQ(fieldNames(rvsf.fields), (QStringList{"KVK", "KPK", "KFK", "S1"}));
    EXPECT_EQ(rvsf.fields[2].length, schema::width::Receipt);  // a receipt code such as 25010100
    for (const char* kind : {"Rvdb_24", "Rkdb_24", "Rpdb_24"}) {
        const QStringList names = fieldNames(schema::findSuppliedTable(QString::fromLatin1(kind))->fields);
        QStringList read = {"BUDGET", "KVK", "KPK", "KFK", "KEKV", "SK", "SUTVG", "SUTVSG", "SUTVR"};
        for (int m = 1; m <= 12; ++m)
            read << QStringLiteral("SUTV%1").arg(m);
        EXPECT_EQ(names, read) << kind;
        EXPECT_EQ(schema::findSuppliedTable(QString::fromLatin1(kind))->where, schema::Location::DataFolder);
    }
}
