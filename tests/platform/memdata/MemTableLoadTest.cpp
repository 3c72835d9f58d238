// Loading straight from a running statement (MemTable::load) gives the same columns, values and
// display as copying a result already read (MemTable::loadFrom), for every kind of column.

#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"

#include "platform/dbf/DbfFile.h"
#include "platform/sql/Query.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The name goes through fromLatin1, so field names must stay within Latin-1. Decimals default to
// 0, so only the numeric fields that keep a fraction pass them.
dbf::Field fld(const char* name, char type, int length, int decimals = 0) {
    dbf::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// Fixture giving each test a private folder with its own Pay.dbf of five rows. gtest builds a new
// fixture object for each test, so a test may rewrite or truncate the file without disturbing the
// others.
class MemTableLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Pay.dbf");
        dbf::DbfFile::create(path, {fld("K", 'N', 6), fld("NAME", 'C', 20), fld("S", 'N', 12, 2), fld("D", 'D', 8),
                                    fld("OK", 'L', 1), fld("Q", 'N', 10, 3)});
        // The writer is local to SetUp and is destroyed when it returns, so the file is closed
        // before a test opens it through SQL.
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        // The rows put a NULL into each column at least once and cover trailing blanks, leading
        // blanks, a leap day and a negative cent. The last two rows share one NAME, so grouping by
        // NAME gives 4 groups, the NULL name being one of them.
        f.append({1, "Банк «Південний»  ", 1234.56, QDate(2024, 2, 29), true, 1.5});
        f.append({2, "  ведучі пробіли", -0.01, QVariant(), false, QVariant()});
        f.append({3, QVariant(), 0.5, QDate(1999, 12, 31), QVariant(), -2.125});
        f.append({4, "Ґанок ЄЇІ ёЁ", 99999999.99, QDate(2026, 1, 1), true, 0});
        f.append({QVariant(), "Ґанок ЄЇІ ёЁ", QVariant(), QDate(2026, 1, 2), false, 7});
    }

    // Both ways of loading the same statement into two tables.
    void loadBoth(const QString& sqlText, MemTable& copied, MemTable& streamed) {
        // The connection and both queries are local and gone before the caller compares the
        // tables, so the tables must stand on their own data by then. The two ways also differ in
        // who runs the statement: q is executed here before loadFrom, while s goes to load without
        // exec.
        sql::Connection db(dir.path());
        sql::Query q(db, sqlText);
        q.exec();
        copied.loadFrom(q);
        sql::Query s(db, sqlText);
        streamed.load(s);
    }

    QTemporaryDir dir;
};

// Compares two tables column by column, then cell by cell, then by cursor. The fatal checks on the
// column and row counts leave this function early, because the loops use the counts of a to index
// b; the calling test goes on after such a return.
void expectSame(MemTable& a, MemTable& b, const QString& what) {
    const std::string w = what.toStdString();
    ASSERT_EQ(a.fieldCount(), b.fieldCount()) << w;
    for (int c = 0; c < a.fieldCount(); ++c) {
        const MemField& fa = a.fields()[c];
        const MemField& fb = b.fields()[c];
        EXPECT_EQ(fa.name, fb.name) << w;
        EXPECT_EQ(fa.type, fb.type) << w << " " << fa.name.toStdString();
        EXPECT_EQ(fa.size, fb.size) << w << " " << fa.name.toStdString();
        EXPECT_EQ(fa.decimals, fb.decimals) << w << " " << fa.name.toStdString();
    }
    ASSERT_EQ(a.rowCount(), b.rowCount()) << w;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.fieldCount(); ++c) {
            const QVariant va = a.value(r, c), vb = b.value(r, c);
            const std::string at = w + " row " + std::to_string(r) + " " + a.fields()[c].name.toStdString();
            // A cell is compared five ways because each catches something the others miss: NULL
            // against a value, the stored type, equality under the column's type, the plain text,
            // and the text a view shows. Two values may compare equal as money and still differ in
            // type or display.
            EXPECT_EQ(va.isValid(), vb.isValid()) << at;
            EXPECT_EQ(va.typeId(), vb.typeId()) << at;
            EXPECT_EQ(MemTable::compareValues(a.fields()[c].type, va, vb), 0) << at;
            EXPECT_EQ(va.toString(), vb.toString()) << at;
            const QModelIndex ia = a.model()->index(r, c), ib = b.model()->index(r, c);
            EXPECT_EQ(ia.data().toString(), ib.data().toString()) << at;
        }
    EXPECT_EQ(a.currentRow(), b.currentRow()) << w;
    EXPECT_EQ(a.eof(), b.eof()) << w;
}

TEST_F(MemTableLoad, StreamedLoadGivesWhatTheReadResultGives) {
    struct Case {
        const char* sql;
        int rows;
    };
    // The second case returns no rows, yet its columns are still compared. In Late and LateInt the
    // condition K > 2 holds for rows 2 and 3 only: rows 0 and 1 are NULL before any value has
    // shown the type, and row 4 is NULL because its K is NULL.
    const Case cases[] = {
        {"SELECT * FROM Pay", 5},
        {"SELECT * FROM Pay WHERE K > 100", 0},
        // Expressions: their values tell the type; NULLs before the first value are kept.
        {"SELECT K, S * 2 AS Twice, NAME || '!' AS Shout, NULL AS Blank, CASE WHEN K > 2 THEN S END AS Late, "
         "CASE WHEN K > 2 THEN K END AS LateInt, COUNT(*) OVER () AS N FROM Pay",
         5},
        {"SELECT NAME, COUNT(*) AS N, SUM(S) AS Total, MAX(D) AS Last FROM Pay GROUP BY NAME ORDER BY NAME", 4},
        {"SELECT 'abc' AS T, 1.25 AS R, 7 AS I, X'0102' AS B", 1},
        // Characters cp1251 lacks; a text longer than a block of the store.
        {"SELECT K, 'Ω≈日本 ' || NAME AS W, CASE WHEN K = 2 THEN printf('%.*c', 4300000, 'я') END AS Long "
         "FROM Pay",
         5},
    };
    for (const Case& c : cases) {
        MemTable copied, streamed;
        loadBoth(QString::fromUtf8(c.sql), copied, streamed);
        // The row count is checked against a fixed number because expectSame would also pass if
        // both ways lost the same rows.
        EXPECT_EQ(streamed.rowCount(), c.rows) << c.sql;
        expectSame(copied, streamed, QString::fromUtf8(c.sql));
    }
}

TEST_F(MemTableLoad, TextsComeBackAsTheStatementGaveThem) {
    // Texts of every length up to 40 from plain and rarer letters (і, ї, №, ґ) and characters the
    // page lacks, many repeated down a column and many differing from another in one character.
    const QString sqlText = QString::fromUtf8(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "SELECT substr('абвгдеєжзиіїйклмнопрстуфхцчшщьюя ABCDEFGH№ґЄΩ', 1 + i % 7, i % 41) AS A, "
        "'рахунок ' || (i % 20) || CASE WHEN i % 40 < 20 THEN '' ELSE 'х' END AS B, "
        "substr('ТОВ «Постачальник» і партнери', 1, 1 + i % 29) || CASE WHEN i % 5 = 0 THEN 'Ω' ELSE 'і' END AS C "
        "FROM n");
    // Here the executed statement itself is the reference, so an error shared by both ways of
    // loading shows up too. The query read is used again after loadFrom has copied it, which
    // requires loadFrom to leave the result readable.
    sql::Connection db(dir.path());
    sql::Query read(db, sqlText);
    read.exec();
    sql::Query s(db, sqlText);
    MemTable streamed, copied;
    streamed.load(s);
    copied.loadFrom(read);
    ASSERT_EQ(streamed.rowCount(), read.rowCount());
    // Cells are compared as text, so an empty text and a NULL count as equal here. Row 0 has i = 0
    // and therefore an empty A; a row with i = 20 has 'рахунок 0х' in B where row 0 has 'рахунок
    // 0'.
    for (int r = 0; r < read.rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            const QVariant want = read.value(r, c);
            EXPECT_EQ(streamed.value(r, c).toString(), want.toString()) << "row " << r << " column " << c;
            EXPECT_EQ(copied.value(r, c).toString(), want.toString()) << "row " << r << " column " << c;
        }
}

TEST_F(MemTableLoad, MoneyRoundsAsCurrencyRoundsAReal) {
    // Halves of the last unit both ways, values just beside them, and the largest a column takes.
    const double reals[] = {0.00005, -0.00005, 0.00015, -0.00025, 1.23445, 2.5e-5, 0.000049999, -0.000050001,
                            1234.56785, 99999999.99995, -99999999.99995, 123456789012.34565, 9.2e14, -9.2e14,
                            0.1 + 0.2, 1e-9, 7.0, -0.0};
    // Seventeen significant digits are enough to write a double and read the same double back, so
    // the statement works on the listed values and not on shortened ones.
    QStringList parts;
    for (double x : reals)
        parts << QStringLiteral("SELECT CAST(%1 AS REAL) + 0.0 AS M").arg(x, 0, 'g', 17);
    // UNION ALL keeps one row for each real, which the row count below relies on. The values are
    // then checked against the same statement's own result, not against the array, so the check
    // does not rest on the array's order.
    const QString sqlText = parts.join(u" UNION ALL ");
    sql::Connection db(dir.path());
    sql::Query read(db, sqlText);
    read.exec();
    sql::Query s(db, sqlText);
    MemTable t;
    t.load(s);
    // The type is asserted first because value<Currency>() on a variant of another type could
    // quietly give a default Currency and hide the real cause.
    ASSERT_EQ(t.fields()[0].type, MemField::Money);
    ASSERT_EQ(t.rowCount(), int(std::size(reals)));
    for (int r = 0; r < t.rowCount(); ++r)
        EXPECT_EQ(t.value(r, 0).value<Currency>(), Currency::fromDouble(read.value(r, 0).toDouble()))
            << read.value(r, 0).toString().toStdString();
}

TEST_F(MemTableLoad, RowsRemovedFromALoadedTableLeaveTheOthersAsTheyWere) {
    // Enough rows for NULL marks over several words, numbers past 32 bits, repeated texts.
    const QString sqlText = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "SELECT i, CASE WHEN i % 3 = 0 THEN NULL WHEN i < 100 THEN i ELSE i * 3000000000 END AS Big, "
        "CASE WHEN i % 5 = 0 THEN NULL ELSE 'Рядок ' || (i % 7) END AS T FROM n");
    // Big is NULL for every third i, is i itself below 100 and is i * 3000000000 from there on, so
    // i = 100 gives 300000000000, beyond 32 bits. T has only seven different texts besides NULL,
    // so many rows share one.
    MemTable copied, streamed;
    loadBoth(sqlText, copied, streamed);
    expectSame(copied, streamed, sqlText);
    // Each removal shifts the rows after it, so the numbers refer to the table as it is by then.
    // Row 10 is i = 11; row 64 is then i = 66, whose Big is NULL; row 0 is i = 1; and row 150 is
    // then i = 154.
    for (int row : {10, 64, 0, 150}) {
        for (MemTable* t : {&copied, &streamed}) {
            t->setCurrentRow(row);
            t->removeCurrent();
        }
        expectSame(copied, streamed, QStringLiteral("after removing row %1").arg(row));
    }
    // Four of the 200 rows are gone. Since i = 1 was removed, row 0 now holds i = 2, row 1 holds i
    // = 3 and the last row, 195, still holds i = 200.
    EXPECT_EQ(streamed.rowCount(), 196);
    EXPECT_EQ(streamed.value(0, "Big").toLongLong(), 2);
    EXPECT_EQ(streamed.value(195, "Big").toLongLong(), 200 * 3000000000LL);
    EXPECT_FALSE(streamed.value(1, "Big").isValid());  // i = 3
}

TEST_F(MemTableLoad, KeepsTypesWidthsAndValuesOfTheFields) {
    sql::Connection db(dir.path());
    sql::Query q(db, "SELECT * FROM Pay");
    MemTable t;
    t.load(q);
    struct Col {
        const char* name;
        MemField::Type type;
        int size, decimals;
    };
    // Numeric fields without decimals become Integer, those with decimals become Money and keep
    // their count (2 for S, 3 for Q). The logical field OK becomes an Integer of size 1, and a
    // date column carries no size.
    const Col cols[] = {{"K", MemField::Integer, 6, 0}, {"NAME", MemField::Text, 20, 0},
                        {"S", MemField::Money, 12, 2},  {"D", MemField::Date, 0, 0},
                        {"OK", MemField::Integer, 1, 0}, {"Q", MemField::Money, 10, 3}};
    ASSERT_EQ(t.fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.fields()[i].name, cols[i].name);
        EXPECT_EQ(t.fields()[i].type, cols[i].type) << cols[i].name;
        EXPECT_EQ(t.fields()[i].size, cols[i].size) << cols[i].name;
        EXPECT_EQ(t.fields()[i].decimals, cols[i].decimals) << cols[i].name;
    }
    EXPECT_EQ(t.value(0, "NAME").toString(), "Банк «Південний»");  // trailing blanks are not kept
    EXPECT_EQ(t.value(1, "NAME").toString(), "  ведучі пробіли");   // leading ones are
    EXPECT_FALSE(t.value(2, "NAME").isValid());
    EXPECT_EQ(t.value(3, "NAME").toString(), "Ґанок ЄЇІ ёЁ");
    EXPECT_EQ(t.value(0, "S").value<Currency>(), Currency::parse("1234.56"));
    EXPECT_EQ(t.value(1, "S").value<Currency>(), Currency::parse("-0.01"));
    EXPECT_EQ(t.value(3, "S").value<Currency>(), Currency::parse("99999999.99"));
    EXPECT_EQ(t.value(2, "Q").value<Currency>(), Currency::parse("-2.125"));
    EXPECT_EQ(t.value(0, "D").toDate(), QDate(2024, 2, 29));
    EXPECT_FALSE(t.value(1, "D").isValid());
    EXPECT_FALSE(t.value(4, "K").isValid());
    EXPECT_EQ(t.value(0, "OK").toLongLong(), 1);
    // Rows 3 and 4 have the same NAME, so the date decides and the search must go on past the
    // first row whose name matches. In the next check the text "0.50" has to be turned into money
    // to meet the stored 0.5.
    EXPECT_EQ(t.findRow("NAME;D", {"Ґанок ЄЇІ ёЁ", QDate(2026, 1, 2)}), 4);
    EXPECT_EQ(t.findRow("S", {"0.50"}), 2);
    // The characters in front come from the statement while the rest comes from the file, so one
    // text mixes letters cp1251 has with letters it lacks. The search must find the same text that
    // value() gives back.
    sql::Query wide(db, "SELECT 'Ω≈日本 ' || NAME AS W FROM Pay");
    MemTable w;
    w.load(wide);
    EXPECT_EQ(w.value(3, "W").toString(), "Ω≈日本 Ґанок ЄЇІ ёЁ");
    EXPECT_EQ(w.findRow("W", {"Ω≈日本 Ґанок ЄЇІ ёЁ"}), 3);
    MemTableModel* m = t.model();
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), "1234.56");
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "29.02.2024");
    EXPECT_EQ(m->data(m->index(3, 1)).toString(), "Ґанок ЄЇІ ёЁ");
}

TEST_F(MemTableLoad, ReplacesWhatWasThereAndStandsOnTheFirstRow) {
    sql::Connection db(dir.path());
    MemTable t;
    // The table starts with other columns, a mark, the cursor on its last row and an unposted
    // edit, so that load has something of each kind to discard. The cursor is moved before
    // setValue because the edit belongs to the row that is current.
    t.setFields({{"A", MemField::Integer}, {"B", MemField::Text}});
    for (int i = 0; i < 4; ++i)
        t.appendRow({i, "x"});
    t.setMarked(1, true);
    t.setCurrentRow(3);
    t.setValue("B", "being edited");
    int resets = 0, marks = 0;
    QVector<int> moves;
    // The counters are connected after the preparation above, so they count only what happens from
    // the load on.
    QObject::connect(t.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&t, &MemTable::marksChanged, [&] { ++marks; });
    QObject::connect(&t, &MemTable::currentRowChanged, [&](int r) { moves.append(r); });

    // The row whose K is NULL fails the comparison with :k, so K comes out as 4, 3, 2. That is why
    // three rows are expected and the first one has K = 4.
    sql::Query q(db, "SELECT K, NAME FROM Pay WHERE K >= :k ORDER BY K DESC");
    q.bind("k", 2);
    t.load(q);
    EXPECT_EQ(t.state(), MemTable::State::Browse);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.integer("K"), 4);
    EXPECT_EQ(t.markedCount(), 0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(moves.last(), 0);
    EXPECT_EQ(t.fieldIndex("A"), -1);

    // Appended and edited rows of a loaded table keep working.
    t.append();
    t.setValue("NAME", "Новий рядок");
    t.setValue("K", 9);
    t.post();
    // Row 1 came from the record with a NULL name, so this edit puts a text where the loaded
    // column had none. The check on row 2 afterwards shows that its neighbour kept its own text.
    t.setCurrentRow(1);
    t.setValue("NAME", "Змінено");
    t.post();
    EXPECT_EQ(t.value(3, "NAME").toString(), "Новий рядок");
    EXPECT_EQ(t.value(1, "NAME").toString(), "Змінено");
    EXPECT_EQ(t.value(2, "NAME").toString(), "  ведучі пробіли");

    // An empty result leaves no current row.
    q.bind("k", 100);
    // The same query object is bound anew and loaded a second time, so load must cope with a
    // statement that has already been run to its end.
    t.load(q);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_TRUE(t.eof() && t.bof());
}

TEST_F(MemTableLoad, AValueItsColumnCannotHoldLeavesTheTableAsItWas) {
    sql::Connection db(dir.path());
    MemTable t;
    t.setFields({{"A", MemField::Integer}});
    t.appendRow({5});
    // The first value makes the column an integer one; a later text cannot be a number.
    sql::Query q(db, "SELECT CASE WHEN K = 1 THEN 7 ELSE 'сім' END AS V FROM Pay");
    // The refusal comes only at the second row, after the new column type is settled, yet the old
    // column and its row must still be there. So load may replace the table's contents only once
    // every row has been accepted.
    EXPECT_THROW(t.load(q), MemTableError);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.value(0, "A").toLongLong(), 5);
    // A statement that cannot run reports sql::SqlError, not MemTableError, and must leave the
    // table alone just the same.
    sql::Query bad(db, "SELECT * FROM Missing");
    EXPECT_THROW(t.load(bad), sql::SqlError);
    EXPECT_EQ(t.rowCount(), 1);
}

}  // namespace

namespace {

// Rows loaded from a table cut short keep which table and what it lacked, both ways of loading,
// until the rows go; a sound table leaves nothing.
TEST_F(MemTableLoad, RowsLoadedFromATableCutShortKeepWhatTheTableLacked) {
    const QString path = dir.filePath("Pay.dbf");
    // The whole file is kept in memory because the end of the test writes it back to get a sound
    // table again.
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // Both lengths are stored low byte first in the header. The casts to quint8 matter because
    // QByteArray holds plain char, and where char is signed a byte of 0x80 or more would turn
    // negative and spoil the sum.
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The header still announces five records, while the data ends four bytes into the fourth.
        // Only whole records count, hence the 5 and 3 expected below.
        f.write(bytes.left(headerLength + 3 * recordLength + 4));  // 3 whole records of 5, no end byte
    }
    MemTable copied, streamed;
    loadBoth(QStringLiteral("SELECT K, NAME FROM Pay"), copied, streamed);
    const sql::CutShortReads expected{{path, 5, 3}};
    for (MemTable* t : {&copied, &streamed}) {
        EXPECT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->cutShortReads(), expected);
    }
    // The two tables drop their rows in different ways, one by clear() and the other by a new set
    // of columns, and both must drop the notes with them.
    copied.clear();
    EXPECT_TRUE(copied.cutShortReads().isEmpty());
    streamed.setFields({});
    EXPECT_TRUE(streamed.cutShortReads().isEmpty());

    // Loaded again from a sound table, the rows lack nothing.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    MemTable again, streamedAgain;
    // This table is given a stale note beforehand, so the check proves that loadFrom removes old
    // notes and does not merely add none.
    again.addCutShortReads(expected);
    loadBoth(QStringLiteral("SELECT K FROM Pay"), again, streamedAgain);
    EXPECT_TRUE(again.cutShortReads().isEmpty());
    EXPECT_TRUE(streamedAgain.cutShortReads().isEmpty());
}

}  // namespace
