// What a file or a print is made of: every table that a statement read cut short while a watch
// lived, on whatever connection of the thread, named with its counts; nothing of a sound table,
// of a table refused, or of what was read before or after the watch.

#include "platform/dbf/DbfFile.h"
#include "platform/dbf/DbfTestUtil.h"
#include "platform/sql/CutShort.h"
#include "platform/sql/Query.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace sql {
inline void PrintTo(const CutShortRead& r, std::ostream* os) {
    *os << r.path.toStdString() << " " << r.stored << "/" << r.held;
}
}  // namespace sql

namespace {

using dbftest::field;
using dbftest::readAll;
using dbftest::writeAll;

const QVector<dbf::Field> kLayout = {field("NAME", 'C', 10), field("S", 'N', 8, 2)};
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 10 + 8;

// `name` in `dir` with `records` rows, cut to `whole` of them and `part` bytes of the next
// (no cut when whole is -1).
QString makeTable(const QTemporaryDir& dir, const QString& name, int records, int whole = -1, int part = 0) {
    const QString path = dir.filePath(name);
    dbf::DbfFile::create(path, kLayout);
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        for (int i = 0; i < records; ++i)
            f.append({QStringLiteral("r%1").arg(i), 100 * (i + 1)});
    }
    if (whole >= 0)
        writeAll(path, readAll(path).left(kHeaderLength + whole * kRecordLength + part));
    return path;
}

QStringList names(sql::Connection& c, const QString& table) {
    sql::Query q(c, QStringLiteral("SELECT NAME FROM ") + sql::Connection::tableName(table));
    q.exec();
    QStringList out;
    for (int r = 0; r < q.rowCount(); ++r)
        out << q.value(r, 0).toString();
    return out;
}

TEST(CutShortWatch, TakesTheTablesReadCutShortWhileItLives) {
    QTemporaryDir dir, other;
    const QString cut = makeTable(dir, QStringLiteral("Cut.dbf"), 6, 5, 7);
    const QString sound = makeTable(dir, QStringLiteral("Sound.dbf"), 3);
    const QString elsewhere = makeTable(other, QStringLiteral("Two.dbf"), 3, 2);
    sql::Connection c(dir.path());
    sql::Connection d(other.path());
    names(c, QStringLiteral("Cut.dbf"));  // before any watch: nobody keeps it

    sql::CutShortWatch outer;
    EXPECT_TRUE(outer.isEmpty());
    names(c, QStringLiteral("Sound.dbf"));
    EXPECT_TRUE(outer.isEmpty()) << "a sound table is nothing to tell";
    {
        sql::CutShortWatch inner;
        EXPECT_EQ(sql::CutShortWatch::innermost(), &inner);
        EXPECT_EQ(names(c, QStringLiteral("Cut.dbf")).size(), 5);
        names(c, QStringLiteral("Cut.dbf"));  // read again: still one table
        // An INSERT ... SELECT reads it too: a file filled from it by one statement.
        sql::Query(c, QStringLiteral("INSERT INTO Sound (NAME, S) SELECT NAME, S FROM Cut WHERE S > 400")).exec();
        EXPECT_EQ(inner.reads(), (sql::CutShortReads{{cut, 6, 5}}));
    }
    EXPECT_EQ(sql::CutShortWatch::innermost(), &outer);
    sql::Query q(d, QStringLiteral("SELECT count(*) FROM Two"));
    q.exec();
    EXPECT_EQ(q.cutShortReads(), (sql::CutShortReads{{elsewhere, 3, 2}})) << "what the run read";
    EXPECT_EQ(outer.reads(), (sql::CutShortReads{{cut, 6, 5}, {elsewhere, 3, 2}}))
        << "an outer watch takes what inner ones took, of every connection";

    // A folder that refuses tables cut short reads nothing of them, so nothing is made of them.
    sql::CutShortWatch refused;
    d.setRefusesCutTables(true);
    EXPECT_THROW(names(d, QStringLiteral("Two.dbf")), sql::SqlError);
    EXPECT_TRUE(refused.isEmpty());
    (void)sound;
}

TEST(CutShortWatch, TellsEachTableItsCountsAndWhatPutsItRight) {
    sql::CutShortWatch none;
    EXPECT_EQ(none.note(), QString());
    EXPECT_EQ(none.told(QStringLiteral("Файл X зформовано!")), QStringLiteral("Файл X зформовано!"));

    sql::CutShortWatch watch;
    watch.add({{QStringLiteral("/d/Vdd.dbf"), 2, 1}, {QStringLiteral("/d/URZB.dbf"), 6, 5}});
    watch.add({{QStringLiteral("/d/Vdd.dbf"), 2, 1}});
    EXPECT_EQ(watch.told(QStringLiteral("Файл X зформовано!")),
              QStringLiteral("Файл X зформовано!\r\n"
                             "Таблицю /d/Vdd.dbf обірвано: заголовок каже 2 записи, а цілими у файлі є 1.\r\n"
                             "Таблицю /d/URZB.dbf обірвано: заголовок каже 6 записів, а цілими у файлі є 5.\r\n"
                             "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у "
                             "ньому немає.\r\n"
                             "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл знову."));
    EXPECT_TRUE(watch.note(sql::CutShortWatch::Made::Print)
                    .endsWith(QStringLiteral("У друці лише записи, що є в таблиці цілими: решти записів, що їх рахує "
                                             "заголовок, у ньому немає.\r\n"
                                             "Якщо записів має бути більше, відновіть таблицю з архівної копії й "
                                             "надрукуйте знову.")));
}

}  // namespace
