/*
 * Exercises the in-memory table on small hand-made data: the cursor, editing, searching,
 * conversion, marks, freezing and the model that views read. Tests built on fill() start from
 * three rows with the cursor on row 0, and connect their counters afterwards so that these start
 * from zero. A write goes into an edit of the current row, opened by setValue, edit or append;
 * post stores it and cancel drops it. The last test instead writes a DBF file, queries it and
 * loads the result.
 */
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"

#include "platform/dbf/DbfFile.h"
#include "platform/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Parsing from text gives the exact decimal, with no double in between, so expected amounts carry
// no rounding of their own.
Currency money(const char* t) { return Currency::parse(QString::fromLatin1(t)); }
QVariant mv(const char* t) { return QVariant::fromValue(money(t)); }

// Sk (integer), Nsk (text of 11), S (money), D (date), Tag (integer).
void fill(MemTable& t) {
    // The width of 11 is just what "Спеціальний" needs, so that name fits whole and one more
    // letter would not. S has a size of 0 and two decimals, which the model uses for display.
    t.setFields({{"Sk", MemField::Integer}, {"Nsk", MemField::Text, 11}, {"S", MemField::Money, 0, 2},
                 {"D", MemField::Date}, {"Tag", MemField::Integer}});
    // Rows 1 and 2 share Sk = 2 and differ in Tag, and their names differ only in the case of the
    // first letter. The searches below depend on this to tell a first match from an exact one.
    t.appendRow({1, "Загальний", mv("10.50"), QDate(2024, 1, 2), 0});
    t.appendRow({2, "спеціальний", mv("0"), QVariant(), 0});
    t.appendRow({2, "Спеціальний", mv("-3.25"), QDate(2024, 5, 6), 3});
    t.first();
}

// Counts what a model tells its views.
struct ModelLog {
    int inserted = 0, removed = 0, changed = 0, reset = 0;
    // The handlers capture this and have no context object, so the log must stay at one address
    // and the model must send nothing more once the log is gone. The tests declare the log after
    // its table, so it is destroyed first.
    explicit ModelLog(QAbstractItemModel* m) {
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
        QObject::connect(m, &QAbstractItemModel::dataChanged, [this] { ++changed; });
        QObject::connect(m, &QAbstractItemModel::modelReset, [this] { ++reset; });
    }
    int total() const { return inserted + removed + changed + reset; }
};

}  // namespace

TEST(MemTable, WalksRowsWithEofAndBof) {
    MemTable t;
    fill(t);
    QVector<int> seen;
    QVector<int> moves;
    QObject::connect(&t, &MemTable::currentRowChanged, [&](int r) { moves.append(r); });
    // The loop ends because next() on the last row raises eof without moving. Merely arriving on
    // row 2 does not raise it, otherwise the third Sk would be missed. The name "SK" finds the
    // field Sk, as names are matched in any case.
    for (t.first(); !t.eof(); t.next())
        seen.append(int(t.integer("SK")));
    EXPECT_EQ(seen, (QVector<int>{1, 2, 2}));
    EXPECT_EQ(t.currentRow(), 2);  // next() on the last row stays there
    EXPECT_EQ(moves, (QVector<int>{1, 2}));  // fill() already stood on row 0

    // From row 2 the first prior() goes to row 1, the second to row 0, and the third has nowhere
    // to go and raises bof.
    t.prior();
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_FALSE(t.bof());
    t.prior();
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.currentRow(), 0);
    // Unlike arriving on the last row by next(), last() sets eof at once, so a forward loop
    // started after it would not run.
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.text("nsk"), "Спеціальний");
    EXPECT_EQ(t.money("S"), money("-3.25"));
    EXPECT_THROW(t.setCurrentRow(3), MemTableError);
    EXPECT_THROW(t.value("Nope"), MemTableError);

    // With columns but no rows, reading gives NULL while editing is an error, since there is no
    // row to hold the edit.
    MemTable empty;
    empty.setFields({{"A", MemField::Integer}});
    empty.first();
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.currentRow(), -1);
    EXPECT_FALSE(empty.value("A").isValid());
    EXPECT_THROW(empty.edit(), MemTableError);
}

// A text longer than its column is refused whichever way it is written, with the words every
// writer uses (the field and its width named), and nothing of the row changes. Blanks at its end
// are not part of it.
TEST(MemTable, ATextLongerThanItsColumnIsRefusedNeverCut) {
    const QString tooLong = QStringLiteral("Спеціальний фонд");  // 16 characters into 11
    const QString message = QStringLiteral("Текст «Спеціальний фонд» (16 символів) не вміщується в поле Nsk (C 11).");
    // One way of writing the text column, with a name for failure messages. All the ways are run
    // through the same checks, so a new way of writing needs only a new entry.
    struct Way {
        const char* name;
        std::function<void(MemTable&, const QVariant&)> write;
    };
    const Way ways[] = {
        {"current row", [](MemTable& t, const QVariant& v) { t.setValue("Nsk", v); }},
        {"row straight", [](MemTable& t, const QVariant& v) { t.setValue(1, 1, v); }},
        {"appended row", [](MemTable& t, const QVariant& v) { t.appendRow({5, v, mv("1"), QVariant(), 0}); }},
    };
    for (const Way& w : ways) {
        MemTable t;
        fill(t);
        // Row 1 is made current so that the first two ways write to the same row and one check on
        // row 1 serves both.
        t.setCurrentRow(1);
        // The error is caught by hand because its full wording is compared, which EXPECT_THROW
        // cannot do. ADD_FAILURE does not end the test, so the remaining ways still run.
        try {
            w.write(t, tooLong);
            ADD_FAILURE() << w.name << ": the text was taken";
        } catch (const MemTableError& e) {
            EXPECT_EQ(e.message(), message) << w.name;
        }
        // Posting after the refusal shows that no part of the rejected text was left waiting in an
        // edit. The count of 3 shows that a refused appendRow leaves no row behind.
        t.post();
        EXPECT_EQ(t.rowCount(), 3) << w.name;
        EXPECT_EQ(t.value(1, "Nsk").toString(), "спеціальний") << w.name;

        // Trailing blanks past the width go; a text of the width is kept whole.
        w.write(t, QStringLiteral("Загальний фонд").left(11) + QStringLiteral("      "));
        t.post();
        // Only the appending way makes a fourth row, so its text is in row 3, and the other two
        // have changed row 1. The text written had 11 characters and 6 blanks, and its inner blank
        // stays: "Загальний ф".
        const int row = t.rowCount() == 4 ? 3 : 1;
        EXPECT_EQ(t.value(row, "Nsk").toString(), "Загальний ф") << w.name;
    }
}

TEST(MemTable, LocatesOnSeveralFieldsByType) {
    MemTable t;
    fill(t);
    struct Case {
        QString fields;
        QVariantList values;
        int options;
        int row;  // -1: not found
    };
    // Where several rows match, the lowest one is expected: ignoring case, "СПЕЦІАЛЬНИЙ" fits rows
    // 1 and 2 and gives 1. Values are converted to the column's type before comparing, and a value
    // that cannot be converted means no row, not an error.
    const Case cases[] = {
        {"Sk;TAG", {2, 0}, 0, 1},
        {"sk; tag", {"2", "3"}, 0, 2},                  // text for numbers, names in any case
        {"S", {-3.25}, 0, 2},                           // a double for money
        {"S", {"10.5"}, 0, 0},
        {"Nsk", {"СПЕЦІАЛЬНИЙ"}, 0, -1},                // case matters by default
        {"Nsk", {"СПЕЦІАЛЬНИЙ"}, MemTable::CaseInsensitive, 1},
        {"Nsk", {"Спеціальний тест"}, 0, -1},          // longer than the column: no row
        {"D", {QVariant()}, 0, 1},                      // NULL matches NULL only
        {"D", {"06.05.2024"}, 0, 2},
        {"D", {QDate(2024, 5, 6)}, 0, 2},
        {"Sk", {"abc"}, 0, -1},                         // cannot be a number: no row
        {"Sk;Tag", {1, 3}, 0, -1},
    };
    for (const Case& c : cases) {
        // Going back to row 0 before each case gives a miss a known place to stay. findRow only
        // reports the row, while locate also moves the cursor there and says whether it found one.
        t.setCurrentRow(0);
        EXPECT_EQ(t.findRow(c.fields, c.values, c.options), c.row) << c.fields.toStdString();
        EXPECT_EQ(t.locate(c.fields, c.values, c.options), c.row >= 0);
        EXPECT_EQ(t.currentRow(), c.row >= 0 ? c.row : 0);  // a miss leaves the cursor alone
    }
    // Too few values for the fields named, or a field that does not exist, is a mistake in the
    // call and throws, unlike a value that simply matches nothing.
    EXPECT_THROW(t.locate("Sk;Tag", {1}), MemTableError);
    EXPECT_THROW(t.locate("Missing", {1}), MemTableError);
}

TEST(MemTable, EditPostCancel) {
    MemTable t;
    fill(t);
    ModelLog log(t.model());

    t.setCurrentRow(1);
    t.edit();
    t.setValue("S", "12.345");
    EXPECT_EQ(t.state(), MemTable::State::Edit);
    // Reading by row and column gives the unposted value for the row being edited. After cancel()
    // the same column is back at the stored 0.
    EXPECT_EQ(t.value(1, 2).value<Currency>(), money("12.345"));  // views see the buffer
    t.cancel();
    EXPECT_EQ(t.money("S"), money("0"));

    t.setValue("Nsk", "Інший");  // starts an edit by itself
    t.post();
    EXPECT_EQ(t.state(), MemTable::State::Browse);
    EXPECT_EQ(t.value(1, "Nsk").toString(), "Інший");

    t.setValue("Tag", 50);
    t.next();  // moving stores the pending edit
    EXPECT_EQ(t.value(1, "Tag").toLongLong(), 50);

    // Bad input is refused with the field's name and changes nothing.
    t.setCurrentRow(0);
    try {
        t.setValue("D", "31.02.2024");
        FAIL() << "no error";
    } catch (const MemTableError& e) {
        EXPECT_TRUE(e.message().contains("D")) << e.what();
    }
    // The text "1.5" is refused for an integer column, although a double with a fraction is
    // rounded (2.5 becomes 3 in the conversion test). The post() after it stores the row
    // unchanged.
    EXPECT_THROW(t.setValue("Sk", "1.5"), MemTableError);
    t.post();
    EXPECT_EQ(t.date("D"), QDate(2024, 1, 2));
    EXPECT_EQ(t.integer("Sk"), 1);

    // Append then cancel: the row goes and the cursor returns.
    const int changedBefore = log.changed;
    t.setCurrentRow(1);
    t.append();
    // An appended row counts from the start, before it is posted: the table has four rows and the
    // cursor stands on row 3. That is why cancel() has to remove a row and bring the cursor back
    // to row 1.
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_EQ(t.state(), MemTable::State::Insert);
    t.setValue("Sk", 7);
    t.cancel();
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.currentRow(), 1);
    // The model announced one insertion and one removal for the cancelled row, so views stay in
    // step with the count. The value typed into it was announced as a change as well.
    EXPECT_EQ(log.inserted, 1);
    EXPECT_EQ(log.removed, 1);
    EXPECT_GT(log.changed, changedBefore);

    // Append then post keeps it.
    t.append();
    t.setValue("Sk", 7);
    t.setValue("Nsk", "Новий");
    t.post();
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.findRow("Sk", {7}), 3);
    // The removed row was the last one, number 3, so the cursor steps back to the new last row, 2.
    t.removeCurrent();
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.currentRow(), 2);
}

TEST(MemTable, ConvertsToTheColumnType) {
    struct Case {
        MemField::Type type;
        QVariant in;
        QVariant out;  // invalid with `fails` false: NULL
        bool fails = false;
    };
    // An integer from 2.5 must be 3, which rules out rounding halves to even, as that would give
    // 2. A decimal comma is accepted for money but a blank between thousands is not, and an empty
    // text or a null date becomes NULL.
    const Case cases[] = {
        {MemField::Integer, 12, qint64(12)},
        {MemField::Integer, 2.5, qint64(3)},
        {MemField::Integer, " 42 ", qint64(42)},
        {MemField::Integer, "7.00", qint64(7)},
        {MemField::Integer, "", QVariant()},
        {MemField::Integer, "x", {}, true},
        {MemField::Money, 2.675, QVariant::fromValue(money("2.675"))},
        {MemField::Money, 3, QVariant::fromValue(money("3"))},
        {MemField::Money, "1,5", QVariant::fromValue(money("1.5"))},
        {MemField::Money, "1 000", {}, true},
        {MemField::Date, "2024-02-29", QDate(2024, 2, 29)},
        {MemField::Date, QDate(), QVariant()},
        {MemField::Date, "29/02/2024", {}, true},
        {MemField::Bool, "T", true},
        {MemField::Bool, 0, false},
        {MemField::Bool, "maybe", {}, true},
        {MemField::Text, QVariant::fromValue(money("1.50")), QString("1.5")},
        {MemField::Text, QDate(2024, 3, 1), QString("01.03.2024")},
        {MemField::Text, QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        const MemField f{"F", c.type};
        if (c.fails) {
            EXPECT_THROW(MemTable::convert(f, c.in), MemTableError) << c.in.toString().toStdString();
            continue;
        }
        const QVariant got = MemTable::convert(f, c.in);
        // Whether there is a value at all is checked first. Only an expected value is then
        // compared, by the rules of the column's type, so 12 given as an int matches the expected
        // 64-bit 12.
        EXPECT_EQ(got.isValid(), c.out.isValid()) << c.in.toString().toStdString();
        if (c.out.isValid()) {
            EXPECT_EQ(MemTable::compareValues(c.type, got, c.out), 0) << c.in.toString().toStdString();
        }
    }
}

TEST(MemTable, Marks) {
    MemTable t;
    fill(t);
    int signals_ = 0;
    QObject::connect(&t, &MemTable::marksChanged, [&] { ++signals_; });
    t.setMarked(0, true);
    t.toggleMark(2);
    t.setMarked(2, true);  // no change, no signal
    EXPECT_EQ(t.markedCount(), 2);
    EXPECT_EQ(t.markedRows(), (QVector<int>{0, 2}));
    EXPECT_TRUE(t.model()->data(t.model()->index(2, 0), MemTableModel::MarkedRole).toBool());
    // Removing row 0 takes its own mark away and moves the mark of row 2 to row 1, so marks follow
    // their rows and not their numbers. This removal is the third signal; the first two marks gave
    // one each and clearMarks() gives the fourth.
    t.setCurrentRow(0);
    t.removeCurrent();
    EXPECT_EQ(t.markedCount(), 1);
    EXPECT_EQ(t.markedRows(), (QVector<int>{1}));
    t.clearMarks();
    EXPECT_EQ(t.markedCount(), 0);
    EXPECT_EQ(signals_, 4);
    EXPECT_THROW(t.setMarked(5, true), MemTableError);
}

TEST(MemTable, FrozenDisplayGivesOneUpdateAtThaw) {
    MemTable t;
    fill(t);
    MemTableModel* m = t.model();
    ModelLog log(m);
    QVector<int> moves;
    QObject::connect(&t, &MemTable::currentRowChanged, [&](int r) { moves.append(r); });

    {
        // The inner guard is destroyed first and must not thaw the table; the update comes only
        // when the outer one goes.
        MemTable::FreezeGuard outer(t);
        MemTable::FreezeGuard inner(t);  // nests
        for (t.first(); !t.eof(); t.next()) {
            t.setValue("Tag", 4);
            t.post();
        }
        EXPECT_EQ(log.total(), 0);
        EXPECT_TRUE(moves.isEmpty());
    }
    EXPECT_FALSE(t.isFrozen());
    EXPECT_EQ(log.changed, 1);  // the same shape: one change over everything
    EXPECT_EQ(log.reset, 0);
    // Only the final position is announced, not the rows passed through on the way from 0 to 2.
    EXPECT_EQ(moves, (QVector<int>{2}));
    EXPECT_EQ(m->data(m->index(0, 4)).toString(), "4");

    // Rows added or removed while frozen: the model keeps its old count until the thaw resets it.
    try {
        // The guard lives inside the try block so that the exception destroys it on the way out;
        // the table must thaw on that path too.
        MemTable::FreezeGuard g(t);
        t.append();
        t.post();
        t.setCurrentRow(0);
        // After the append the table has four rows; removing row 0 twice leaves two. The model
        // still answers 3 until the thaw, so its row 2 has nothing behind it.
        t.removeCurrent();
        t.removeCurrent();
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_FALSE(m->data(m->index(2, 0)).isValid());  // gone from the table: empty, not a crash
        throw std::runtime_error("leave early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(t.isFrozen());
    EXPECT_EQ(log.reset, 1);
    EXPECT_EQ(m->rowCount(), 2);
}

TEST(MemTable, ModelFollowsTheTable) {
    MemTable t;
    fill(t);
    MemTableModel* m = t.model();
    EXPECT_EQ(m, t.model());  // one model for every view
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Nsk");
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), "10.50");  // money with its column's decimals
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "02.01.2024");
    // ValueRole gives the Currency itself, whereas the display role gives text padded to the
    // column's two decimals.
    EXPECT_EQ(m->data(m->index(0, 2), MemTableModel::ValueRole).value<Currency>(), money("10.5"));

    ModelLog log(m);
    EXPECT_TRUE(m->setData(m->index(1, 0), "9"));
    EXPECT_EQ(t.value(1, "Sk").toLongLong(), 9);
    // Through the model a bad value is reported by returning false, not by throwing. The single
    // change counted below belongs to the accepted "9", so a refused value tells the views
    // nothing.
    EXPECT_FALSE(m->setData(m->index(1, 0), "nine"));
    EXPECT_EQ(t.value(1, "Sk").toLongLong(), 9);
    EXPECT_EQ(log.changed, 1);

    t.clear();
    EXPECT_EQ(log.reset, 1);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(t.currentRow(), -1);
}

TEST(MemTable, LoadsColumnsAndRowsFromAQuery) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto fld = [](const char* name, char type, int length, int decimals = 0) {
        dbf::Field f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.length = length;
        f.decimals = decimals;
        return f;
    };
    const QString path = dir.filePath("Rsk.dbf");
    dbf::DbfFile::create(path, {fld("SK", 'N', 6), fld("NSK", 'C', 40), fld("S", 'N', 12, 2), fld("D", 'D', 8)});
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        // The records are written in the order 2, 1, so the ORDER BY in the query must be at work
        // for Sk = 1 to come first. The inner block closes the file before the query reads it.
        f.append({2, "Спеціальний", 3.1, QDate(2024, 5, 6)});
        f.append({1, "Загальний", 2.675, QVariant()});
    }
    sql::Connection db(dir.path());
    sql::Query q(db, "SELECT Sk, Nsk, S, D, S * 2 AS Twice FROM Rsk ORDER BY Sk");
    q.exec();

    MemTable t;
    ModelLog log(t.model());
    t.loadFrom(q);
    ASSERT_EQ(t.fieldCount(), 5);
    // Twice is an expression with no field behind it, so its Money type comes from its values; the
    // other four follow the fields of the file.
    const MemField::Type types[] = {MemField::Integer, MemField::Text, MemField::Money, MemField::Date, MemField::Money};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.fields()[i].type, types[i]) << i;
    EXPECT_EQ(t.fields()[1].size, 40);
    EXPECT_EQ(t.fields()[2].decimals, 2);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.integer("sk"), 1);
    EXPECT_EQ(t.money("S"), money("2.68"));  // stored with the field's two decimals
    EXPECT_FALSE(t.value("D").isValid());
    EXPECT_EQ(t.value(1, "Twice").value<Currency>(), money("6.2"));
    // The log was connected while the table was still empty, so replacing both columns and rows
    // reached the views as one reset.
    EXPECT_EQ(log.reset, 1);

    // Loading again replaces everything; an empty result leaves no current row.
    sql::Query none(db, "SELECT Sk FROM Rsk WHERE Sk > 5");
    none.exec();
    t.loadFrom(none);
    EXPECT_EQ(t.fieldCount(), 1);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_TRUE(t.eof());
}
