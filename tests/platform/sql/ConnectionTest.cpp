#include "support/FailingWrites.h"

#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlInternal.h"
#include "platform/text/Currency.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <ostream>
#include <utility>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }

namespace {

using Binds = QVector<std::pair<QString, QVariant>>;

dbf::Field field(const char* name, char type, int length, int decimals = 0) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

void makeTable(const QString& path, const QVector<dbf::Field>& fields, const QVector<QVariantList>& rows) {
    dbf::DbfFile::create(path, fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    for (const QVariantList& r : rows)
        f.append(r);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A result as text: cells by '|', rows by ';'. Integers plain, reals with two decimals, so the type
// shows: SUM of integers prints "5", of reals "5.00".
QString cell(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

QString rowsOf(const sql::Query& q) {
    QStringList rows;
    for (const QVariantList& r : q.rows()) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << cell(v);
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

QString run(sql::Connection& c, const QString& text, const Binds& binds = {}) {
    sql::Query q(c, text);
    for (const auto& [name, value] : binds)
        q.bind(name, value);
    q.exec();
    return rowsOf(q);
}

QString errorOf(sql::Connection& c, const QString& text, const Binds& binds = {}) {
    try {
        run(c, text, binds);
    } catch (const sql::SqlError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QVector<dbf::Field> qvFields() {
    return {field("NLS", 'C', 14), field("KOD", 'N', 6),  field("S", 'N', 17, 2), field("DA", 'D', 8),
            field("SK", 'N', 1),   field("NAME", 'C', 20), field("OK", 'L', 1)};
}
int qvRecordLength() { return 1 + 14 + 6 + 17 + 8 + 1 + 20 + 1; }

class SqlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    void SetUp() override {
        makeTable(path("QV.dbf"), qvFields(),
                  {
                      {"2600001", 2210, 100.10, QDate(2024, 1, 5), 1, QString::fromUtf8("Ґанок"), true},
                      {"2600002", 2240, 0.50, QDate(2024, 2, 10), 2, QString::fromUtf8("Єва"), false},
                      {"2600001", 2210, 20.00, QVariant(), 1, QString::fromUtf8("Їжак"), true},
                      {"2600003", 3110, 7.25, QDate(2024, 3, 1), 2, QString::fromUtf8("Іван"), QVariant()},
                      {"2600002", 2240, 1.15, QDate(2024, 1, 20), 1, QString::fromUtf8("Андрій"), true},
                  });
        makeTable(path("Book.dbf"), {field("KOD", 'N', 6), field("NAME", 'C', 30)},
                  {{2210, "Goods"}, {2240, "Services"}, {3110, "Equipment"}});
        makeTable(path("Zqv.dbf"), qvFields(), {});  // an empty template
    }
};

TEST_F(SqlTest, Selects) {
    struct Case {
        const char* sql;
        Binds binds;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT NAME FROM QV WHERE NLS = '2600001'", {}, "Ґанок;Їжак"},
        {"SELECT rowid, KOD FROM qv WHERE NLS IN ('2600003', '2600002')", {}, "2|2240;4|3110;5|2240"},
        {"SELECT rowid FROM QV WHERE KOD IN (3110, 2210)", {}, "1;3;4"},  // record order, not list order
        {"SELECT NAME FROM QV WHERE NAME LIKE 'І%'", {}, "Іван"},
        {"SELECT rowid FROM QV WHERE KOD LIKE '22%'", {}, "1;2;3;5"},
        {"SELECT COUNT(*) FROM QV WHERE SK LIKE 1", {}, "3"},
        {"SELECT rowid FROM QV WHERE KOD = '2210'", {}, "1;3"},
        {"SELECT rowid FROM QV WHERE NLS = 2600003", {}, "4"},
        {"SELECT rowid FROM QV WHERE KOD <> 2210 AND SK = 1", {}, "5"},
        {"SELECT rowid FROM QV WHERE NLS = :n AND KOD = :k", {{"n", "2600002"}, {"k", "2240"}}, "2;5"},
        {"SELECT INT(S), INT(-S), MOD(KOD, 100), KOD / 100 FROM QV WHERE rowid = 1", {}, "100|-101|10|22"},
        {"SELECT NLS, SUM(S), COUNT(*) FROM QV GROUP BY NLS ORDER BY NLS", {},
         "2600001|120.10|2;2600002|1.65|2;2600003|7.25|1"},
        {"SELECT DISTINCT KOD FROM QV ORDER BY KOD DESC", {}, "3110;2240;2210"},
        {"SELECT NAME FROM QV ORDER BY NAME", {}, "Ґанок;Єва;Їжак;Іван;Андрій"},
        {"SELECT DA FROM QV WHERE DA >= :d ORDER BY DA", {{"d", QDate(2024, 2, 1)}}, "2024-02-10;2024-03-01"},
        {"SELECT rowid, OK FROM QV WHERE DA IS NULL OR OK IS NULL", {}, "3|1;4|NULL"},
        {"SELECT q.NAME, (SELECT b.NAME FROM Book b WHERE b.KOD = q.KOD) FROM QV q WHERE q.SK = 2", {},
         "Єва|Services;Іван|Equipment"},
        {"SELECT b.NAME, (SELECT COUNT(*) FROM QV q WHERE q.KOD = b.KOD) FROM Book b", {},
         "Goods|2;Services|2;Equipment|1"},
        {"SELECT COUNT(*) FROM QV WHERE NAME = :n", {{"n", "x' OR '1'='1"}}, "0"},
    };
    sql::Connection c(dir.path());
    for (const Case& k : cases) {
        Binds binds = k.binds;
        EXPECT_EQ(run(c, QString::fromUtf8(k.sql), binds), QString::fromUtf8(k.expected)) << k.sql;
    }
}

TEST_F(SqlTest, NamesOfOneFileInAnySpelling) {
    sql::Connection c(dir.path());
    for (const char* name : {"QV.dbf", "qv", "\"Qv.DBF\"", "QV", "qv.DBF", "\"qv\""})
        EXPECT_EQ(run(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(name))), "5") << name;
    EXPECT_EQ(run(c, "SELECT QV.dbf.NAME FROM QV.dbf WHERE QV.dbf.rowid = 2"), QString::fromUtf8("Єва"));
    // A string that looks like a file name stays a string.
    EXPECT_EQ(run(c, "SELECT 'QV.dbf' FROM QV WHERE rowid = 1"), "QV.dbf");
}

TEST_F(SqlTest, MissingTableNamesTheFile) {
    sql::Connection c(dir.path());
    for (const char* sqlText : {"SELECT * FROM Nope", "SELECT * FROM Nope.dbf", "DELETE FROM \"Nope.DBF\""}) {
        const QString e = errorOf(c, QString::fromLatin1(sqlText));
        EXPECT_TRUE(e.contains("Nope") && e.contains(".dbf", Qt::CaseInsensitive) && e.contains(dir.path())) << e;
    }
    EXPECT_THROW(sql::Connection(path("no-such-folder")), sql::SqlError);

    // A broken file is named too, and left as it was.
    QFile bad(path("Bad.dbf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table at all, just some text");
    bad.close();
    const QByteArray before = bytesOf(path("Bad.dbf"));
    const QString e = errorOf(c, "SELECT * FROM Bad");
    EXPECT_TRUE(e.contains("Bad.dbf") && e.contains("SELECT * FROM Bad")) << e;
    EXPECT_EQ(bytesOf(path("Bad.dbf")), before);
    // A table that breaks while the connection knows it.
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM Book"), "3");
    files::copyFile(path("Bad.dbf"), path("Book.dbf"));
    EXPECT_TRUE(errorOf(c, "SELECT COUNT(*) FROM Book").contains("Book.dbf"));
}

TEST_F(SqlTest, SumIsExact) {
    QVector<QVariantList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({0.10, i});
    makeTable(path("T.dbf"), {field("S", 'N', 10, 2), field("K", 'N', 5)}, rows);
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT SUM(S), SUM(K), AVG(S), TOTAL(S) FROM T");
    q.exec();
    EXPECT_EQ(q.value(0, 0).typeId(), QMetaType::Double);
    EXPECT_EQ(q.value(0, 0).toDouble(), 100.0);  // SQLite's own sum gives 99.9999999999986
    EXPECT_EQ(q.value(0, 1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(q.value(0, 1).toLongLong(), 499500);
    EXPECT_EQ(q.value(0, 2).toDouble(), 0.1);
    EXPECT_EQ(q.value(0, 3).toDouble(), 100.0);
    EXPECT_EQ(run(c, "SELECT SUM(S), TOTAL(S), AVG(S), COUNT(*) FROM T WHERE K < 0"), "NULL|0.00|NULL|0");
}

TEST_F(SqlTest, ColumnsReadAsTheTableFileReadsThem) {
    // Odd field contents other programs leave behind: SQL must see what DbfFile::decode sees.
    const QVector<dbf::Field> fields = {field("N2", 'N', 8, 2), field("N0", 'N', 20), field("D", 'D', 8),
                                        field("C", 'C', 6), field("L", 'L', 1)};
    const QVector<QVector<QByteArray>> records = {
        {"   12.50", "              002210", "20240229", "ab cd ", "y"},
        {"12.5    ", "                  -3", "20240230", QByteArray("a\0b\0\0\0", 6), "n"},
        {"  -0.00 ", "                 1.5", "2024 1 5", "      ", "?"},
        {"1,5     ", "99999999999999999999", "00000000", QByteArray("\0\0\0\0\0\0", 6), " "},
        {"1.5e3   ", "                 abc", "        ", "  x   ", "T"},
        {"        ", "                  +7", "19991231", "\xb2\xbf\xaa\xa5\xc0 ", "F"},
    };
    makeTable(path("Odd.dbf"), fields, {});
    {
        dbf::DbfFile f(path("Odd.dbf"), dbf::DbfFile::ReadWrite);
        for (const auto& values : records) {
            QByteArray raw(f.recordLength(), ' ');
            for (int i = 0; i < fields.size(); ++i)
                raw.replace(f.fields()[i].offset, values[i].size(), values[i]);
            f.appendRaw(raw.constData());
        }
    }
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT * FROM Odd");
    q.exec();
    dbf::DbfFile f(path("Odd.dbf"), dbf::DbfFile::ReadOnly);
    ASSERT_EQ(q.rowCount(), records.size());
    for (int r = 0; r < q.rowCount(); ++r) {
        const QByteArray raw = f.readRecord(r);
        for (int i = 0; i < fields.size(); ++i) {
            QVariant expected = dbf::DbfFile::decode(f.fields()[i], raw.constData());
            if (expected.typeId() == QMetaType::Bool)
                expected = QVariant(qint64(expected.toBool() ? 1 : 0));
            const QVariant got = q.value(r, i);
            EXPECT_EQ(got.typeId(), expected.typeId()) << "record " << r << " field " << i;
            EXPECT_EQ(got, expected) << "record " << r << " field " << i;
        }
    }
}

TEST_F(SqlTest, TextsOfEveryByteReadAsTheTableFileReadsThem) {
    // Every cp1251 byte, in texts of every length a field of 40 holds, at every place in a block
    // of eight; some with a NUL or a rare letter among plain Cyrillic ones.
    makeTable(path("Bytes.dbf"), {field("C", 'C', 40)}, {});
    {
        dbf::DbfFile f(path("Bytes.dbf"), dbf::DbfFile::ReadWrite);
        for (int k = 0; k < 600; ++k) {
            QByteArray raw(f.recordLength(), ' ');
            const int n = 1 + k % 40;
            for (int j = 0; j < n; ++j)
                raw[1 + j] = k < 300 ? char((k * 7 + j * 13) & 0xFF) : char(0xC0 + (k + j) % 64);
            if (k >= 300 && k % 3 == 0)
                raw[1 + (k / 3) % n] = k % 2 ? '\0' : '\xb3';
            f.appendRaw(raw.constData());
        }
    }
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT C FROM Bytes");
    q.exec();
    dbf::DbfFile f(path("Bytes.dbf"), dbf::DbfFile::ReadOnly);
    ASSERT_EQ(q.rowCount(), 600);
    for (int r = 0; r < q.rowCount(); ++r) {
        const QByteArray raw = f.readRecord(r);
        EXPECT_EQ(q.value(r, 0), dbf::DbfFile::decode(f.fields()[0], raw.constData())) << "record " << r;
    }
}

TEST_F(SqlTest, ResultColumnsAndTypes) {
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT NLS, KOD, S, DA, OK, COUNT(*) AS N FROM QV WHERE rowid = :r");
    q.bind(":r", 1);
    q.exec();
    const QStringList expected = {"NLS TEXT 14 0", "KOD INTEGER 6 0", "S REAL 17 2", "DA DATE 0 0",
                                  "OK INTEGER 1 0", "N  0 0"};
    ASSERT_EQ(q.columnCount(), expected.size());
    for (int i = 0; i < q.columnCount(); ++i) {
        const sql::Column& col = q.column(i);
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(col.name, col.type).arg(col.width).arg(col.decimals), expected[i]);
    }
    EXPECT_EQ(q.value(0, "da"), QVariant(QDate(2024, 1, 5)));
    EXPECT_EQ(q.value(0, "KOD").typeId(), QMetaType::LongLong);
    EXPECT_EQ(q.columnIndex("name"), -1);
    EXPECT_THROW(q.value(0, "nothing"), sql::SqlError);

    // Prepared once, run again with another value.
    q.bind("r", 4);
    q.exec();
    EXPECT_EQ(rowsOf(q), "2600003|3110|7.25|2024-03-01|NULL|1");
    q.bind("nothing", 1);
    EXPECT_THROW(q.exec(), sql::SqlError);

    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV; -- all of them\n"), "5");
    EXPECT_NE(errorOf(c, "SELECT 1; SELECT 2"), "<no error>");
}

TEST_F(SqlTest, InsertValues) {
    sql::Connection c(dir.path());
    sql::Query q(c, "INSERT INTO QV (NLS, KOD, S, DA, NAME, OK) VALUES (:n, :k, :s, :d, :name, :ok)");
    q.bind("n", "2600009");
    q.bind("k", qint64(2210));
    q.bind("s", QVariant::fromValue(Currency::parse("12.345")));  // rounds half away from zero
    q.bind("d", QDate(2025, 12, 31));
    q.bind("name", QString::fromUtf8("O'Ніл \"Ю\""));
    q.bind("ok", false);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 1);
    q.bind("n", "2600010");
    q.bind("s", 2.675);  // the double just below 2.675 still rounds as money does
    q.bind("d", QVariant());
    q.exec();
    EXPECT_EQ(run(c, "SELECT rowid, NLS, KOD, S, DA, NAME, OK FROM QV WHERE rowid > 5"),
              QString::fromUtf8("6|2600009|2210|12.35|2025-12-31|O'Ніл \"Ю\"|0;7|2600010|2210|2.68|NULL|O'Ніл \"Ю\"|0"));
    EXPECT_EQ(dbf::DbfFile(path("QV.dbf"), dbf::DbfFile::ReadOnly).recordCount(), 7);
}

TEST_F(SqlTest, ValueThatDoesNotFitIsAnErrorAndTheStatementWritesNothing) {
    sql::Connection c(dir.path());
    const QByteArray before = bytesOf(path("QV.dbf"));
    const QString e = errorOf(c, "INSERT INTO QV (NAME) VALUES ('a name much longer than twenty')");
    EXPECT_TRUE(e.contains("QV.dbf") && e.contains("NAME")) << e;
    // The second row of the SELECT does not fit N(6): the first is taken back with it, in autocommit
    // mode and inside a transaction alike.
    makeTable(path("Src.dbf"), {field("K", 'N', 10)}, {{1}, {12345678}, {3}});
    EXPECT_NE(errorOf(c, "INSERT INTO QV (KOD) SELECT K FROM Src"), "<no error>");
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV"), "5");
    c.exec("BEGIN");
    run(c, "INSERT INTO QV (KOD) VALUES (7)");
    EXPECT_NE(errorOf(c, "INSERT INTO QV (KOD) SELECT K FROM Src"), "<no error>");
    c.exec("COMMIT");
    EXPECT_EQ(run(c, "SELECT rowid, KOD FROM QV WHERE rowid > 5"), "6|7");
    EXPECT_EQ(bytesOf(path("QV.dbf")).size(), before.size() + qvRecordLength());
}

TEST_F(SqlTest, InsertSelectIntoCopiedTemplate) {
    sql::Connection c(dir.path());
    files::copyFile(path("Zqv.dbf"), path("Scratch.dbf"));
    sql::Query q(c, "INSERT INTO \"Scratch.dbf\" (NLS, S, NAME) SELECT NLS, S * 2, NAME FROM QV WHERE KOD = :k");
    q.bind("k", 2210);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_EQ(run(c, "SELECT rowid, NLS, KOD, S, NAME FROM Scratch"),
              QString::fromUtf8("1|2600001|NULL|200.20|Ґанок;2|2600001|NULL|40.00|Їжак"));
    // A fresh copy of the template over it empties it for the next statement.
    files::copyFile(path("Zqv.dbf"), path("SCRATCH.DBF"));
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM Scratch"), "0");
    q.exec();
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM Scratch"), "2");
    EXPECT_EQ(QDir(dir.path()).entryList({"scratch*"}, QDir::Files), QStringList{"Scratch.dbf"});
}

TEST_F(SqlTest, InsertSelectFromItselfCopiesEachRowOnce) {
    sql::Connection c(dir.path());
    run(c, "INSERT INTO QV SELECT * FROM QV");
    EXPECT_EQ(run(c, "SELECT COUNT(*), SUM(S) FROM QV"), "10|258.00");
}

TEST_F(SqlTest, BulkInsertWrittenInBatchesKeepsEveryRowInOrder) {
    // More than a megabyte of records, so the appends reach the disk in several writes.
    const QVector<dbf::Field> wide = {field("N", 'N', 8), field("T", 'C', 250)};
    dbf::DbfFile::create(path("Big.dbf"), wide);
    {
        dbf::DbfFile f(path("Big.dbf"), dbf::DbfFile::ReadWrite);
        for (int i = 1; i <= 9000; ++i)
            f.append({i, QString::fromUtf8("рядок %1").arg(i)});
    }
    dbf::DbfFile::create(path("Copy.dbf"), wide);
    sql::Connection c(dir.path());
    sql::Connection another(dir.path());
    run(c, "INSERT INTO Copy (N, T) SELECT N, T FROM Big WHERE N <> 5000");
    EXPECT_EQ(run(another, "SELECT COUNT(*), MIN(N), MAX(N), SUM(N) FROM Copy"),
              QString("8999|1|9000|%1").arg(9000 * 9001 / 2 - 5000));
    EXPECT_EQ(run(another, "SELECT rowid, N, T FROM Copy WHERE rowid IN (1, 4999, 5000, 8999)"),
              QString::fromUtf8("1|1|рядок 1;4999|4999|рядок 4999;5000|5001|рядок 5001;8999|9000|рядок 9000"));
    // The same inside one transaction: an update by rowid finds a row appended just before.
    c.exec("BEGIN");
    sql::Query ins(c, "INSERT INTO Copy (N, T) VALUES (:n, 'x')");
    for (int i = 0; i < 5000; ++i) {
        ins.bind("n", 100000 + i);
        ins.exec();
    }
    run(c, "UPDATE Copy SET T = 'last' WHERE rowid = 13999");
    c.exec("COMMIT");
    EXPECT_EQ(run(another, "SELECT COUNT(*), MAX(N) FROM Copy"), "13999|104999");
    EXPECT_EQ(run(another, "SELECT N, T FROM Copy WHERE rowid = 13999"), "104999|last");
    EXPECT_EQ(dbf::DbfFile(path("Copy.dbf"), dbf::DbfFile::ReadOnly).recordCount(), 13999);
}

TEST_F(SqlTest, Updates) {
    sql::Connection c(dir.path());
    sql::Query q(c, "UPDATE QV SET KOD = :new WHERE KOD = :old");
    q.bind("new", 2211);
    q.bind("old", 2210);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_EQ(run(c, "SELECT rowid, KOD FROM QV"), "1|2211;2|2240;3|2211;4|3110;5|2240");

    run(c, "UPDATE QV SET S = S + :p WHERE rowid = :r", {{"p", 0.05}, {"r", 2}});
    run(c, "UPDATE QV SET S = S + :p WHERE NLS = :n", {{"p", QVariant::fromValue(Currency::parse("1.5"))}, {"n", "2600003"}});
    EXPECT_EQ(run(c, "SELECT S FROM QV WHERE rowid IN (2, 4)"), "0.55;8.75");

    EXPECT_NE(errorOf(c, "UPDATE QV SET rowid = 10 WHERE rowid = 1"), "<no error>");
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV WHERE rowid = 1"), "1");
}

TEST_F(SqlTest, UpdateLeavesOtherColumnsBytesAlone) {
    // A record as another program writes it: leading zeros, left-justified numbers, NUL padding.
    QByteArray raw;
    {
        dbf::DbfFile f(path("QV.dbf"), dbf::DbfFile::ReadWrite);
        raw = QByteArray(f.recordLength(), ' ');
        const auto put = [&](int i, const QByteArray& bytes) { raw.replace(f.fields()[i].offset, bytes.size(), bytes); };
        put(0, QByteArray("2600007\0\0\0\0\0\0\0", 14));
        put(1, "002210");
        put(2, "5.5              ");
        put(3, "20240229");
        put(4, "1");
        f.appendRaw(raw.constData());
    }
    sql::Connection c(dir.path());
    for (const char* sqlText : {"UPDATE QV SET NAME = 'X' WHERE rowid = 6", "UPDATE QV SET NAME = 'Y' WHERE NLS = '2600007'",
                                "UPDATE QV SET NAME = 'Z', KOD = KOD WHERE KOD = 2210 AND SK = 1 AND S > 5"}) {
        run(c, QString::fromLatin1(sqlText));
        const QByteArray now = dbf::DbfFile(path("QV.dbf"), dbf::DbfFile::ReadOnly).readRecord(5);
        const int nameAt = qvFields().size() - 2;
        dbf::DbfFile f(path("QV.dbf"), dbf::DbfFile::ReadOnly);
        const dbf::Field& name = f.fields()[nameAt];
        EXPECT_EQ(now.left(name.offset), raw.left(name.offset)) << sqlText;
        EXPECT_EQ(now.mid(name.offset + name.length), raw.mid(name.offset + name.length)) << sqlText;
    }
    EXPECT_EQ(run(c, "SELECT NAME, KOD, S FROM QV WHERE rowid = 6"), "Z|2210|5.50");
}

TEST_F(SqlTest, DeleteMarksAndCompactionTakesLiveRows) {
    sql::Connection c(dir.path());
    sql::Query del(c, "DELETE FROM QV WHERE NLS = :n");
    del.bind("n", "2600002");
    del.exec();
    EXPECT_EQ(del.rowsAffected(), 2);
    {
        dbf::DbfFile f(path("QV.dbf"), dbf::DbfFile::ReadOnly);
        EXPECT_EQ(f.recordCount(), 5);
        EXPECT_TRUE(f.isDeleted(1));
        EXPECT_TRUE(f.isDeleted(4));
    }
    EXPECT_EQ(run(c, "SELECT rowid, NAME FROM QV"), QString::fromUtf8("1|Ґанок;3|Їжак;4|Іван"));
    EXPECT_EQ(run(c, "SELECT NAME FROM QV WHERE rowid = 2"), "");
    EXPECT_EQ(run(c, "SELECT NAME FROM QV WHERE rowid = :r", {{"r", 4}}), QString::fromUtf8("Іван"));

    // Compaction: the live rows into a copy of the template, put in place of the table.
    files::copyFile(path("Zqv.dbf"), path("Tmp.dbf"));
    run(c, "INSERT INTO Tmp SELECT * FROM QV");
    files::moveFile(path("Tmp.dbf"), path("qv.DBF"));
    EXPECT_EQ(run(c, "SELECT rowid, NAME FROM QV"), QString::fromUtf8("1|Ґанок;2|Їжак;3|Іван"));
    EXPECT_EQ(dbf::DbfFile(path("QV.dbf"), dbf::DbfFile::ReadOnly).recordCount(), 3);
    // An INSERT appends after the last record; it never takes a deleted slot.
    run(c, "DELETE FROM QV WHERE rowid = 1");
    run(c, "INSERT INTO QV (NLS) VALUES ('new')");
    EXPECT_EQ(run(c, "SELECT rowid, NLS FROM QV"), "2|2600001;3|2600003;4|new");
}

TEST_F(SqlTest, TemplateOfAnotherLayoutOverAScratchName) {
    makeTable(path("ZA.dbf"), {field("X", 'C', 5)}, {{"a"}, {"b"}});
    makeTable(path("ZB.dbf"), {field("Y", 'N', 3), field("Z", 'C', 2)}, {{7, "q"}});
    sql::Connection c(dir.path());
    sql::Query all(c, "SELECT * FROM Work");
    files::copyFile(path("ZA.dbf"), path("Work.dbf"));
    all.exec();
    EXPECT_EQ(all.columnCount(), 1);
    EXPECT_EQ(rowsOf(all), "a;b");

    files::copyFile(path("ZB.dbf"), path("work.dbf"));
    all.exec();
    ASSERT_EQ(all.columnCount(), 2);
    EXPECT_EQ(all.column(0).name, "Y");
    EXPECT_EQ(rowsOf(all), "7|q");
    run(c, "INSERT INTO Work (Y, Z) VALUES (8, 'r')");
    EXPECT_EQ(run(c, "SELECT Y FROM Work ORDER BY Y DESC"), "8;7");

    files::copyFile(path("ZA.dbf"), path("Work.dbf"));
    EXPECT_EQ(run(c, "SELECT X FROM Work"), "a;b");
    QFile::remove(path("Work.dbf"));
    EXPECT_THROW(all.exec(), sql::SqlError);
}

TEST_F(SqlTest, ReadOnlyConnectionRefusesWrites) {
    const QByteArray before = bytesOf(path("QV.dbf"));
    sql::Connection c(dir.path(), sql::Connection::ReadOnly);
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV"), "5");
    for (const char* sqlText : {"DELETE FROM QV", "UPDATE QV SET KOD = 1", "INSERT INTO QV (KOD) VALUES (1)"}) {
        const QString e = errorOf(c, QString::fromLatin1(sqlText));
        EXPECT_TRUE(e.contains("read-only")) << e;
    }
    EXPECT_EQ(bytesOf(path("QV.dbf")), before);
}

TEST_F(SqlTest, JoinWithAnAttachedFolder) {
    QTemporaryDir other;
    makeTable(other.filePath("Fp00012.DBF"), {field("KOD", 'N', 6), field("SUMA", 'N', 12, 2)}, {{3110, 1.5}, {2240, 2}});
    // A book of the same name in the data folder must not be confused with the attached one.
    makeTable(path("Fp00012.dbf"), {field("KOD", 'N', 6), field("SUMA", 'N', 12, 2)}, {{1, 9}});
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    sql::Connection c(dir.path());
    c.attachFolder("ext", other.path());
    for (const char* table : {"ext.Fp00012", "ext.fp00012.dbf", "ext.\"Fp00012.dbf\""}) {
        EXPECT_EQ(run(c, QStringLiteral("SELECT q.rowid, e.SUMA FROM QV q JOIN %1 e ON e.KOD = q.KOD ORDER BY q.rowid")
                             .arg(QLatin1String(table))),
                  "2|2.00;4|1.50;5|2.00")
            << table;
    }
    EXPECT_EQ(run(c, "SELECT KOD FROM Fp00012"), "1");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    EXPECT_NE(errorOf(c, "SELECT * FROM ext.Nope"), "<no error>");
    EXPECT_THROW(c.attachFolder("ext;", other.path()), sql::SqlError);
    c.attachFolder("ext", dir.path());  // offered again: now the data folder
    EXPECT_EQ(run(c, "SELECT KOD FROM ext.Fp00012"), "1");
}

// A statement that names an attached table with its prefix only never opens the data folder's file
// of that name (a broken one there fails nothing); one that also names it without the prefix means
// the data folder's, which then fails with its own text.
TEST_F(SqlTest, PrefixedNameNeverOpensTheDataFoldersFileOfThatName) {
    QTemporaryDir other;
    makeTable(other.filePath("Klvid.dbf"), {field("KOD", 'N', 6)}, {{7}});
    QFile broken(path("klvid.dbf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a table at all, only some bytes of garbage");
    broken.close();
    sql::Connection c(dir.path(), sql::Connection::ReadOnly);
    c.attachFolder("books", other.path(), sql::Connection::ReadOnly);
    const struct {
        const char* text;
        const char* rows;
    } cases[] = {
        {"SELECT KOD FROM books.\"klvid.dbf\"", "7"},
        {"SELECT KOD FROM BOOKS.klvid", "7"},
        {"SELECT KOD FROM \"books\".\"Klvid.dbf\" WHERE KOD = 7", "7"},
        {"SELECT (SELECT b.KOD FROM books.klvid b WHERE b.KOD = 7) FROM books.klvid", "7"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(run(c, QString::fromLatin1(k.text)), k.rows) << k.text;
    EXPECT_NE(errorOf(c, "SELECT k.KOD FROM books.klvid k JOIN klvid d ON d.KOD = k.KOD"), "<no error>");
    EXPECT_NE(errorOf(c, "SELECT KOD FROM klvid"), "<no error>");
}

TEST_F(SqlTest, FolderAttachedReadOnlyGivesRowsAndRefusesWrites) {
    QTemporaryDir medium;
    const QString exchange = medium.filePath("Obmin 1.dbf");
    makeTable(exchange, qvFields(), {{"2900001", 2210, 5.5, QDate(2024, 4, 1), 1, "from medium", true},
                                     {"2900002", 2240, 6.5, QDate(2024, 4, 2), 2, "from medium", false}});
    const QByteArray before = bytesOf(exchange);
    sql::Connection c(dir.path());
    c.attachFolder("ext", medium.path(), sql::Connection::ReadOnly);
    sql::Query move(c, "INSERT INTO QV (NLS, KOD, S, DA) SELECT NLS, KOD, S, DA FROM ext.\"Obmin 1.dbf\"");
    move.exec();
    EXPECT_EQ(move.rowsAffected(), 2);
    EXPECT_EQ(run(c, "SELECT rowid, NLS, S FROM QV WHERE NLS LIKE '29%'"), "6|2900001|5.50;7|2900002|6.50");
    // Refused when prepared, whether a row would change or not.
    for (const char* sqlText : {"DELETE FROM ext.\"Obmin 1.dbf\"", "DELETE FROM ext.\"Obmin 1\" WHERE 0",
                                "UPDATE ext.\"Obmin 1\" SET KOD = 1 WHERE KOD = 99",
                                "INSERT INTO ext.\"Obmin 1\" (KOD) SELECT KOD FROM QV"}) {
        const QString e = errorOf(c, QString::fromLatin1(sqlText));
        EXPECT_TRUE(e.contains("read-only") && e.contains("Obmin 1")) << sqlText << ": " << e;
    }
    EXPECT_EQ(bytesOf(exchange), before);
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV"), "7");
    // Offered again for writing, it takes writes.
    c.attachFolder("ext", medium.path(), sql::Connection::ReadWrite);
    run(c, "DELETE FROM ext.\"Obmin 1\" WHERE KOD = 2240");
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM ext.\"Obmin 1\""), "1");
}

// What a user's box shows for an SqlError, and its technical text.
struct Fault {
    QString user;
    QString technical;
};

template <typename F>
Fault faultOf(F&& action) {
    try {
        action();
    } catch (const sql::SqlError& e) {
        return {text::userMessageOf(e), e.message()};
    }
    return {QStringLiteral("<no error>"), QString()};
}

bool readsAsUkrainian(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x400 && c.unicode() <= 0x4ff)
            return true;
    return false;
}

TEST_F(SqlTest, ErrorsTellTheUserTheFileAndTheFaultInUkrainian) {
    QFile bad(path("Bad.dbf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table at all, just some text");
    bad.close();
    QByteArray broken = bytesOf(path("Book.dbf"));
    broken[8] = 16;  // a header length shorter than any header
    broken[9] = 0;
    QFile damaged(path("Damaged.dbf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(broken);
    damaged.close();
    QTemporaryDir medium;
    makeTable(medium.filePath("Obmin.dbf"), {field("KOD", 'N', 6)}, {{1}});

    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString book = QDir::toNativeSeparators(path("Book.dbf"));
    sql::Connection c(dir.path());
    c.attachFolder("ext", medium.path(), sql::Connection::ReadOnly);
    struct Case {
        const char* name;
        std::function<void()> action;
        QString expected;    // the whole text, when this layer words it
        QString mentions;    // else: what it must name
        QString technical;   // a part of the technical text
    };
    const auto exec = [&](const char* text) { return [&c, text] { run(c, QString::fromUtf8(text)); }; };
    const Case cases[] = {
        {"missing folder", [&] { sql::Connection(path("Nowhere")); },
         QStringLiteral("Папку %1 не знайдено.").arg(QDir::toNativeSeparators(path("Nowhere"))), {}, "no folder"},
        {"missing folder to attach", [&] { c.attachFolder("x", path("Nowhere")); },
         QStringLiteral("Папку %1 не знайдено.").arg(QDir::toNativeSeparators(path("Nowhere"))), {}, "no folder"},
        {"missing table file", exec("SELECT * FROM Nope"),
         QStringLiteral("Файл Nope.dbf не знайдено в папці %1.").arg(folder), {}, "no table file Nope.dbf"},
        {"not a dBase table", exec("SELECT * FROM Bad"), {}, QDir::toNativeSeparators(path("Bad.dbf")), "not a dBase table"},
        {"damaged", exec("SELECT * FROM Damaged"), {}, QDir::toNativeSeparators(path("Damaged.dbf")), "broken header"},
        {"number does not fit", exec("UPDATE Book SET KOD = 10000000 WHERE KOD = 2210"), {}, book, "does not fit"},
        {"text does not fit", exec("INSERT INTO Book (KOD, NAME) VALUES (1, 'a name longer than thirty letters')"),
         {}, book, "characters long"},
        {"written to a folder attached read-only", exec("DELETE FROM ext.Obmin"),
         QStringLiteral("Папку %1 відкрито лише для читання: файл %2 змінювати не можна.")
             .arg(QDir::toNativeSeparators(medium.path()), QDir::toNativeSeparators(medium.filePath("Obmin.dbf"))),
         {}, "read-only"},
        {"any other fault names the statement's files", exec("SELECT NOPE FROM Book"),
         QStringLiteral("Не вдалося виконати дію з таблицями: %1.").arg(book), {}, "no such column"},
        {"a rowid chosen for a new row", exec("INSERT INTO Book (rowid, KOD) VALUES (9, 1)"),
         QStringLiteral("Новий запис файлу %1 додається лише в кінець файлу.").arg(book), {}, "rowid"},
    };
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM Book"), "3");  // the connection knows the table
    for (const Case& k : cases) {
        const Fault f = faultOf(k.action);
        if (!k.expected.isEmpty()) {
            EXPECT_EQ(f.user, k.expected) << k.name;
        }
        EXPECT_TRUE(f.user.contains(k.mentions) && readsAsUkrainian(f.user)) << k.name << ": " << f.user;
        EXPECT_FALSE(f.user.contains("SELECT") || f.user.contains("UPDATE") || f.user.contains("INSERT") ||
                     f.user.contains("DELETE") || f.user.contains("SQL"))
            << k.name << ": " << f.user;
        EXPECT_TRUE(f.technical.contains(k.technical)) << k.name << ": " << f.technical;
    }
}

// The Ukrainian words for the faults a table file reports in its technical text (a table error that
// words its own text for the user is shown as it is).
TEST(SqlTableName, AcceptsPlainFileNamesOnly) {
    struct Case {
        const char* name;
        const char* quoted;  // null: refused
    };
    const Case cases[] = {
        {"Zvdb_25.dbf", "\"Zvdb_25.dbf\""}, {"Fp-001", "\"Fp-001\""}, {"Книга", "\"Книга\""},
        {"", nullptr}, {"a/b.dbf", nullptr}, {"a\\b", nullptr}, {"..", nullptr}, {"x..y", nullptr},
        {".hidden", nullptr}, {"q\"t", nullptr}, {"q't", nullptr}, {"a b", nullptr}, {"x;DROP", nullptr},
    };
    for (const Case& k : cases) {
        const QString name = QString::fromUtf8(k.name);
        if (k.quoted)
            EXPECT_EQ(sql::Connection::tableName(name), QString::fromUtf8(k.quoted)) << k.name;
        else
            EXPECT_THROW(sql::Connection::tableName(name), sql::SqlError) << k.name;
    }
}

TEST(SqlTableName, FileNamesPickedByTheUser) {
    struct Case {
        const char* name;
        const char* quoted;  // null: refused
    };
    const Case cases[] = {
        {"bnk.DBF", "\"bnk.DBF\""}, {"Призначення 2.dat", "\"Призначення 2.dat\""},
        {"q\"t.dbf", "\"q\"\"t.dbf\""}, {"x;DROP TABLE y", "\"x;DROP TABLE y\""},
        {"", nullptr}, {".", nullptr}, {"..", nullptr}, {"a/b.dbf", nullptr}, {"a\\b", nullptr}, {"a\tb", nullptr},
    };
    for (const Case& k : cases) {
        const QString name = QString::fromUtf8(k.name);
        if (k.quoted)
            EXPECT_EQ(sql::Connection::fileTableName(name), QString::fromUtf8(k.quoted)) << k.name;
        else
            EXPECT_THROW(sql::Connection::fileTableName(name), sql::SqlError) << k.name;
    }
}

TEST_F(SqlTest, AFileWithBlanksQuotesAndAnotherExtensionIsReadAsItIs) {
    const QString odd = QString::fromUtf8("Банки \"нові\" 2.dat");
    QFile::copy(path("Book.dbf"), path(odd));
    sql::Connection c(dir.path(), sql::Connection::ReadOnly);
    EXPECT_EQ(run(c, "SELECT KOD FROM " + sql::Connection::fileTableName(odd) + " ORDER BY KOD"), "2210;2240;3110");
}

TEST_F(SqlTest, LookupsSeeChangesMadeElsewhere) {
    QVector<QVariantList> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({i, QStringLiteral("n%1").arg(i)});
    makeTable(path("Big.dbf"), {field("KOD", 'N', 6), field("NAME", 'C', 10)}, rows);
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT rowid, NAME FROM Big WHERE KOD = :k");
    q.bind("k", "2210");  // text finds the number
    q.exec();
    EXPECT_EQ(rowsOf(q), "2210|n2210");

    dbf::DbfFile(path("Big.dbf"), dbf::DbfFile::ReadWrite).append({5000, "other"});
    q.bind("k", 5000);
    q.exec();
    EXPECT_EQ(rowsOf(q), "3001|other");

    sql::Connection another(dir.path());
    run(another, "INSERT INTO Big (KOD, NAME) VALUES (5001, 'third')");
    run(another, "UPDATE Big SET KOD = 7777 WHERE KOD = 10");
    q.bind("k", 5001);
    q.exec();
    EXPECT_EQ(rowsOf(q), "3002|third");
    q.bind("k", 7777);
    q.exec();
    EXPECT_EQ(rowsOf(q), "10|n10");
    q.bind("k", 10);
    q.exec();
    EXPECT_EQ(rowsOf(q), "");
    // Our own writes, and a join that looks up every row.
    run(c, "UPDATE Big SET NAME = 'mine' WHERE KOD = 7777");
    EXPECT_EQ(run(c, "SELECT NAME FROM Big WHERE KOD = 7777"), "mine");
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM Big a JOIN Big b ON b.KOD = a.KOD"), "3002");
}

// A table too big for an index at the first lookup: KOD = (record + shift) % 7000, S = 1.
void makeBigTable(const QString& file, int shift) {
    dbf::DbfFile::create(file, {field("KOD", 'N', 6), field("S", 'N', 10, 2)});
    dbf::DbfFile f(file, dbf::DbfFile::ReadWrite);
    const int n = 70000;
    const int length = f.recordLength();
    QByteArray records(qsizetype(n) * length, ' ');
    for (int i = 0; i < n; ++i) {
        char* r = records.data() + qsizetype(i) * length;
        dbf::DbfFile::encode(f.fields()[0], (i + shift) % 7000, r + f.fields()[0].offset, file);
        dbf::DbfFile::encode(f.fields()[1], 1.0, r + f.fields()[1].offset, file);
    }
    f.appendRaw(records.constData(), n);
}

// Waits until a write to the file can no longer share the time of its last one.
void letTimesSettle(const QString& file) {
    QThread::msleep(ulong(sql::detail::timeGranularityNs(file) / 1000000 + 20));
}

TEST_F(SqlTest, IndexKeptAcrossStatementsStaysExact) {
    const QString big = path("Big.dbf");
    makeBigTable(big, 0);
    makeBigTable(path("Big2.dbf"), 1);
    letTimesSettle(big);
    sql::Connection c(dir.path());
    sql::Query q(c, "SELECT COUNT(*), MIN(rowid) FROM Big WHERE KOD = :k");
    const auto look = [&](int k) {
        q.bind("k", k);
        q.exec();
        return rowsOf(q);
    };
    const auto built = [base = sql::detail::indexBuildCount()] { return sql::detail::indexBuildCount() - base; };
    EXPECT_EQ(look(5), "10|6");
    EXPECT_EQ(built(), 0u) << "a lone lookup scans";
    EXPECT_EQ(look(6), "10|7");
    EXPECT_EQ(built(), 1u) << "the second statement builds the index";
    EXPECT_EQ(look(6999), "10|7000");
    EXPECT_EQ(run(c, "SELECT SUM(S) FROM Big WHERE KOD = 8"), "10.00");
    EXPECT_EQ(built(), 1u) << "later statements share it";

    // Another DbfFile rewrites record 5 in place (KOD 4 -> 6): same size, same inode.
    dbf::DbfFile(big, dbf::DbfFile::ReadWrite).updateFields(4, {0}, {6});
    EXPECT_EQ(look(6), "11|5");
    EXPECT_EQ(look(4), "9|7005");

    // Another DbfFile appends, after the index was built again.
    letTimesSettle(big);
    look(1);
    look(2);
    const quint64 before = built();
    dbf::DbfFile(big, dbf::DbfFile::ReadWrite).append({6, 1});
    EXPECT_EQ(look(6), "12|5");
    EXPECT_EQ(built(), before);

    // A copy over it (another inode), then the same bytes written into the file in place with its
    // modification time put back: only the change time tells.
    letTimesSettle(big);
    look(1);
    look(2);
    files::copyFile(path("Big2.dbf"), big);
    EXPECT_EQ(look(6), "10|6");
    letTimesSettle(big);
    look(1);
    look(2);
    EXPECT_EQ(look(6), "10|6");
    makeBigTable(path("Big3.dbf"), 2);
    {
        QFile target(big);
        ASSERT_TRUE(target.open(QIODevice::ReadWrite));
        const QDateTime modified = target.fileTime(QFileDevice::FileModificationTime);
        target.write(bytesOf(path("Big3.dbf")));
        target.flush();
        ASSERT_TRUE(target.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(look(6), "10|5");
    EXPECT_EQ(look(5), "10|4");

    // A write of ours through a kept index, and the sums after it.
    letTimesSettle(big);
    const QString sum = "SELECT SUM(S) FROM Big WHERE KOD = :k";
    EXPECT_EQ(run(c, sum, {{"k", 1}}), "10.00");
    EXPECT_EQ(run(c, sum, {{"k", 2}}), "10.00");
    run(c, "UPDATE Big SET S = S + 1 WHERE KOD = :k", {{"k", 6}});
    EXPECT_EQ(run(c, sum, {{"k", 6}}), "20.00");
    EXPECT_EQ(run(c, sum, {{"k", 7}}), "10.00");
}

// A value an INSERT writes has the bytes DbfFile::encode gives it, whichever way it is written.
TEST_F(SqlTest, InsertedValuesHaveTheBytesOfTheTableLayer) {
    const QVector<dbf::Field> fields = {field("A", 'N', 17, 2), field("B", 'N', 10, 0), field("C", 'N', 12, 4),
                                        field("D", 'N', 5, 1), field("T", 'C', 12)};
    makeTable(path("Vals.dbf"), fields, {});
    const QVariantList values = {0.125, -0.005, 1.005, 2.675, 123456.789, -0.0001, 0.0, -12.5, 999.95, 1e13, 7.0};
    const QStringList texts = {QString::fromUtf8("Ґанок і Їжак"), "plain", QString::fromUtf8("Ёлка №5 — €"), ""};
    sql::Connection c(dir.path());
    sql::Query q(c, "INSERT INTO Vals (A, B, C, D, T) VALUES (:v, :v, :v, :v, :t)");
    qint64 rows = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        q.bind("v", values[i]);
        q.bind("t", texts[i % texts.size()]);
        bool fits = true;
        QByteArray expected(1, ' ');
        for (int k = 0; k < fields.size(); ++k) {
            QByteArray bytes(fields[k].length, ' ');
            try {
                dbf::DbfFile::encode(fields[k], k == 4 ? QVariant(texts[i % texts.size()]) : values[i], bytes.data(),
                                     path("Vals.dbf"));
            } catch (const dbf::DbfError&) {
                fits = false;
            }
            expected += bytes;
        }
        if (!fits) {
            EXPECT_THROW(q.exec(), sql::SqlError) << values[i].toDouble();
            continue;
        }
        q.exec();
        const dbf::DbfFile f(path("Vals.dbf"), dbf::DbfFile::ReadOnly);
        EXPECT_EQ(f.readRecord(rows++), expected) << values[i].toDouble();
    }
}

TEST_F(SqlTest, RecordNumberOfAnInsert) {
    // Each case runs its statements on QV (5 records) and gives the number the query handed back;
    // then that number, as a rowid, must change that record and no other.
    struct Case {
        const char* name;
        std::function<qint64(sql::Connection&, const QString& folder)> steps;
        qint64 expected;
    };
    const auto insert = [](sql::Connection& c, const char* nls) {
        sql::Query q(c, "INSERT INTO QV (NLS, KOD) VALUES (:n, 1)");
        q.bind("n", nls);
        q.exec();
        return q.lastInsertRecord();
    };
    const auto appendElsewhere = [](const QString& folder) {
        dbf::DbfFile(QDir(folder).filePath("QV.dbf"), dbf::DbfFile::ReadWrite).append({"other", 2});
    };
    const Case cases[] = {
        {"one insert", [&](sql::Connection& c, const QString&) { return insert(c, "a"); }, 6},
        {"several in one transaction",
         [&](sql::Connection& c, const QString&) {
             c.exec("BEGIN");
             insert(c, "a");
             const qint64 second = insert(c, "b");
             insert(c, "c");
             c.exec("COMMIT");
             return second;
         },
         7},
        {"another program appends between two inserts of a transaction",
         [&](sql::Connection& c, const QString& folder) {
             c.exec("BEGIN");
             sql::Query first(c, "INSERT INTO QV (NLS, KOD) VALUES ('a', 1)");
             first.exec();
             appendElsewhere(folder);
             sql::Query second(c, "INSERT INTO QV (NLS, KOD) VALUES ('b', 1)");
             second.exec();
             EXPECT_EQ(first.lastInsertRecord(), 6);  // written when its statement returned
             const qint64 rec = second.lastInsertRecord();
             c.exec("COMMIT");
             return rec;
         },
         8},
        {"another program appends between two autocommitted inserts",
         [&](sql::Connection& c, const QString& folder) {
             insert(c, "a");
             appendElsewhere(folder);
             return insert(c, "b");
         },
         8},
        {"insert of several rows gives the last",
         [&](sql::Connection& c, const QString&) {
             sql::Query q(c, "INSERT INTO QV (NLS, KOD) SELECT NLS, KOD FROM QV WHERE SK = 2");
             q.exec();  // records 1, 3 and 5 copied
             return q.lastInsertRecord();
         },
         8},
        {"a statement that appends nothing",
         [&](sql::Connection& c, const QString&) {
             sql::Query q(c, "UPDATE QV SET KOD = 1 WHERE rowid = 2");
             q.exec();
             return q.lastInsertRecord();
         },
         -1},
    };
    for (const Case& k : cases) {
        QTemporaryDir folder;
        makeTable(folder.filePath("QV.dbf"), qvFields(), {});
        {
            dbf::DbfFile f(folder.filePath("QV.dbf"), dbf::DbfFile::ReadWrite);
            for (int i = 1; i <= 5; ++i)
                f.append({QStringLiteral("n%1").arg(i), i, 1.0, QVariant(), i % 2 + 1});
        }
        sql::Connection c(folder.path());
        const qint64 rec = k.steps(c, folder.path());
        EXPECT_EQ(rec, k.expected) << k.name;
        if (rec < 0)
            continue;
        run(c, "UPDATE QV SET NAME = 'marked' WHERE rowid = :rec", {{"rec", rec}});
        const dbf::DbfFile f(folder.filePath("QV.dbf"), dbf::DbfFile::ReadOnly);
        QVector<qint64> marked;
        for (qint64 i = 0; i < f.recordCount(); ++i)
            if (f.readValues(i).value(5).toString() == "marked")
                marked << i + 1;
        EXPECT_EQ(marked, QVector<qint64>{rec}) << k.name;
    }
}

TEST_F(SqlTest, TransactionSeesItsOwnRowsAndOthersSeeThemWhenWritten) {
    sql::Connection c(dir.path());
    sql::Connection another(dir.path());
    EXPECT_EQ(run(another, "SELECT COUNT(*) FROM QV"), "5");
    c.exec("BEGIN");
    sql::Query ins(c, "INSERT INTO QV (NLS, KOD) VALUES (:n, 1)");
    ins.bind("n", "a");
    ins.exec();
    // Inside a transaction too, a statement that returned has written its rows.
    EXPECT_EQ(run(another, "SELECT COUNT(*) FROM QV"), "6");
    EXPECT_EQ(run(c, "SELECT COUNT(*) FROM QV"), "6");
    ins.bind("n", "b");
    ins.exec();
    c.exec("COMMIT");
    EXPECT_EQ(run(another, "SELECT NLS FROM QV WHERE KOD = 1"), "a;b");

    // Autocommit: each statement is seen by another program at once.
    run(another, "INSERT INTO QV (NLS, KOD) VALUES ('c', 1)");
    EXPECT_EQ(run(c, "SELECT NLS FROM QV WHERE KOD = 1"), "a;b;c");
    c.exec("BEGIN; DELETE FROM QV WHERE KOD = 1; COMMIT");
    EXPECT_EQ(run(another, "SELECT COUNT(*) FROM QV"), "5");
    EXPECT_EQ(dbf::DbfFile(path("QV.dbf"), dbf::DbfFile::ReadOnly).recordCount(), 8);
}

TEST_F(SqlTest, QueryOutlivingItsConnectionFailsCleanly) {
    auto c = std::make_unique<sql::Connection>(dir.path());
    sql::Query q(*c, "SELECT COUNT(*) FROM QV");
    q.exec();
    c.reset();
    EXPECT_THROW(q.exec(), sql::SqlError);
}

// A statement whose bytes cannot all go to disk fails with the user's text of the file and the
// reason, and the table is as it was before it: at each write of an insert, of an insert of many
// rows (written in runs of a megabyte), of an update and of a delete of several rows, in
// autocommit mode and inside a transaction, run as a query or by Connection::exec. The stamp of
// the file's date that follows is no data: when it fails, the statement's rows stand.
TEST_F(SqlTest, AStatementThatCannotWriteFailsAndLeavesTheTableAsItWas) {
    {
        dbf::DbfFile::create(path("Big.dbf"), qvFields());
        dbf::DbfFile big(path("Big.dbf"), dbf::DbfFile::ReadWrite);
        const QByteArray records(20000 * qvRecordLength(), ' ');  // 1.4 MB: two runs
        big.appendRaw(records.constData(), 20000);
    }
    const QByteArray before = bytesOf(path("QV.dbf"));
    const QString says = "Файл " + path("QV.dbf") +
                         " не записано: на диску немає вільного місця. Звільніть місце на диску й повторіть дію.";
    const struct {
        const char* sql;
        int writes;  // of the data, when none fails: a run of appends makes three
    } statements[] = {
        {"INSERT INTO QV (NLS, KOD) VALUES ('new', 1)", 3},
        {"INSERT INTO QV (NLS, KOD) SELECT NLS, KOD FROM Big", 6},
        {"UPDATE QV SET NAME = 'changed', S = S + 1 WHERE KOD = 2210 OR KOD = 3110", 3},
        {"DELETE FROM QV WHERE SK = 2", 2},
    };
    enum class Way { Query, Transaction, ConnectionExec };
    for (const auto& st : statements) {
        for (const Way way : {Way::Query, Way::Transaction, Way::ConnectionExec}) {
            SCOPED_TRACE(std::string(st.sql) + " / way " + std::to_string(int(way)));
            int nth = 1;
            for (;; ++nth) {
                QFile::remove(path("QV.dbf"));
                QFile out(path("QV.dbf"));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(before);
                out.close();
                sql::Connection c(dir.path());
                const failtest::FailingWrite failing(nth, ENOSPC, 5, "QV.dbf");
                bool failed = false;
                try {
                    switch (way) {
                    case Way::Query:
                        run(c, st.sql);
                        break;
                    case Way::Transaction:
                        c.exec("BEGIN");
                        run(c, st.sql);
                        c.exec("COMMIT");
                        break;
                    case Way::ConnectionExec:
                        c.exec(st.sql);
                        break;
                    }
                } catch (const sql::SqlError& e) {
                    failed = true;
                    EXPECT_TRUE(e.isWriteFailure());
                    EXPECT_EQ(e.userMessage(), says);
                }
                if (nth > st.writes) {
                    EXPECT_EQ(failing.struck(), nth == st.writes + 1);  // the stamp
                    EXPECT_FALSE(failed);
                    EXPECT_NE(bytesOf(path("QV.dbf")).mid(32), before.mid(32));
                    if (!failing.struck())
                        break;
                    continue;
                }
                EXPECT_TRUE(failing.struck() && failed) << "write " << nth;
                if (way == Way::Transaction)
                    c.exec("ROLLBACK");
                EXPECT_EQ(bytesOf(path("QV.dbf")), before) << "write " << nth;
            }
            EXPECT_EQ(nth, st.writes + 2);
        }
    }
}

// Single-row inserts into a table whose disk fills up: every insert that returned is in the table,
// none that failed is, the file ends right after the last record, and once there is room again
// the next insert goes right after it.
TEST_F(SqlTest, InsertsOnADiskThatFillsUpStoreWhatTheyReport) {
    sql::Connection c(dir.path());
    sql::Query insert(c, "INSERT INTO QV (NLS, KOD, NAME) VALUES (:n, :k, 'row')");
    const qint64 start = bytesOf(path("QV.dbf")).size();
    int stored = 0;
    int refused = 0;
    {
        const failtest::FullDisk disk("QV.dbf", start + 10 * qvRecordLength() + 30);
        for (int i = 1; i <= 40; ++i) {
            insert.bind("n", QString::number(i));
            insert.bind("k", i);
            try {
                insert.exec();
                ++stored;
                EXPECT_EQ(refused, 0) << i;
            } catch (const sql::SqlError& e) {
                EXPECT_TRUE(e.isWriteFailure());
                ++refused;
            }
        }
    }
    EXPECT_EQ(stored, 10);
    EXPECT_EQ(run(c, "SELECT COUNT(*), MAX(KOD) FROM QV WHERE NAME = 'row'"), "10|10");
    EXPECT_EQ(bytesOf(path("QV.dbf")).size(), start + 10 * qvRecordLength());
    insert.bind("n", "after");
    insert.bind("k", 99);
    insert.exec();
    EXPECT_EQ(insert.lastInsertRecord(), 16);
    EXPECT_EQ(run(c, "SELECT rowid FROM QV WHERE KOD = 99"), "16");
}

}  // namespace
