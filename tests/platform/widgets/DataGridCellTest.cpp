// The cell-edit protocol without widgets.
#include "platform/widgets/GridCellController.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

Currency money(const char* t) { return Currency::parse(QString::fromLatin1(t)); }

GridColumn column(const QString& field, const QString& caption, GridColumn::Kind kind = GridColumn::Text) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = kind;
    return c;
}

class CellTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.setFields({{"Tag", MemField::Integer}, {"Sk", MemField::Integer}, {"Nsk", MemField::Text, 40},
                         {"S", MemField::Money, 0, 2}, {"D", MemField::Date}});
        table.appendRow({0, 1, "Загальний", QVariant::fromValue(money("10.5")), QDate(2024, 1, 2)});
        table.appendRow({3, 2, "Спеціальний", QVariant::fromValue(money("0")), QVariant()});
        table.appendRow({0, 3, "Інший", QVariant(), QVariant()});
        table.first();

        GridColumn tag = column("Tag", "*", GridColumn::StateImage);
        GridColumn sk = column("Sk", "Код", GridColumn::Integer);
        sk.validate = [this](int row, QVariant& v) {
            seenRow = table.currentRow();
            seenOld = table.value("Sk");
            if (!v.isValid())
                v = table.value(row, "Sk");  // an empty entry keeps the row's value
            return QString();
        };
        GridColumn nsk = column("Nsk", "Назва");
        nsk.validate = [](int, QVariant& v) -> QString {
            if (v.toString() == "throw")
                throw std::runtime_error("Запис №1\rВідсутня назва одержувача!");
            if (v.toString() == "quiet")
                throw ia::SilentAbort();
            return {};
        };
        GridColumn s = column("S", "Сума", GridColumn::Money);
        s.validate = [this](int, QVariant& v) {
            ++checks;
            return v.isValid() && v.value<Currency>() < Currency() ? QStringLiteral("Сума не може бути від'ємною")
                                                                    : QString();
        };
        GridColumn d = column("D", "Дата", GridColumn::Date);
        GridColumn shown = column("Sk", "Код (перегляд)");
        shown.readOnly = true;
        GridColumn missing = column("NoSuchField", "?");
        cells.setTable(&table);
        cells.setColumns({tag, sk, nsk, s, d, shown, missing});
    }

    QStringList appErrors() const {
        QStringList out;
        for (const auto& s : ui.shown())
            if (s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }

    ia::ScriptedInteraction ui;
    MemTable table;
    GridCellController cells;
    int checks = 0;
    int seenRow = -1;
    QVariant seenOld;
};

}  // namespace

TEST_F(CellTest, OnlyEditableCellsBegin) {
    const bool editable[] = {false, true, true, true, true, false, false};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cells.begin(0, c), editable[c]) << c;
    EXPECT_FALSE(cells.begin(3, 1));  // no such row
    EXPECT_FALSE(cells.isEditing());
}

TEST_F(CellTest, RefusedValueKeepsEditingAndChangesNothing) {
    ASSERT_TRUE(cells.begin(1, 3));
    EXPECT_EQ(cells.originalText(), "0.00");
    cells.setText("-5");
    EXPECT_FALSE(cells.commit());
    EXPECT_TRUE(cells.isEditing());
    EXPECT_EQ(cells.lastError(), "Сума не може бути від'ємною");
    EXPECT_EQ(table.value(1, "S").value<Currency>(), Currency());
    EXPECT_EQ(table.state(), MemTable::State::Browse);

    EXPECT_FALSE(cells.commit(true));  // a focus move right after: refused again, quietly
    EXPECT_FALSE(cells.commit());      // Enter again: the message again
    // The application's error box ends the text with a full stop.
    EXPECT_EQ(appErrors(), QStringList({"Сума не може бути від'ємною.", "Сума не може бути від'ємною."}));
    EXPECT_EQ(checks, 2);

    cells.setText("1 234,5");
    EXPECT_TRUE(cells.commit());
    EXPECT_FALSE(cells.isEditing());
    EXPECT_EQ(table.value(1, "S").value<Currency>(), money("1234.5"));
    EXPECT_EQ(table.state(), MemTable::State::Browse);
    EXPECT_EQ(table.currentRow(), 1);
}

TEST_F(CellTest, UnchangedTextIsNeitherCheckedNorWritten) {
    ASSERT_TRUE(cells.begin(0, 3));
    EXPECT_EQ(cells.originalText(), "10.50");
    EXPECT_TRUE(cells.commit());
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(CellTest, CheckSeesTheRowCurrentWithItsOldValues) {
    table.setCurrentRow(0);
    ASSERT_TRUE(cells.begin(2, 1));
    cells.setText("");  // cleared: the check puts the row's value back
    EXPECT_TRUE(cells.commit());
    EXPECT_EQ(seenRow, 2);
    EXPECT_EQ(seenOld.toLongLong(), 3);
    EXPECT_EQ(table.value(2, "Sk").toLongLong(), 3);

    ASSERT_TRUE(cells.begin(2, 1));
    cells.setText("12");
    EXPECT_TRUE(cells.commit());
    EXPECT_EQ(seenOld.toLongLong(), 3);
    EXPECT_EQ(table.value(2, "Sk").toLongLong(), 12);
}

TEST_F(CellTest, ExceptionsFromTheCheckRefuse) {
    ASSERT_TRUE(cells.begin(0, 2));
    cells.setText("throw");
    EXPECT_FALSE(cells.commit());
    cells.setText("quiet");
    EXPECT_FALSE(cells.commit());
    EXPECT_TRUE(cells.isEditing());
    EXPECT_EQ(appErrors(), QStringList{"Запис №1\rВідсутня назва одержувача!"});
    EXPECT_EQ(table.value(0, "Nsk").toString(), "Загальний");
    cells.cancel();
    EXPECT_FALSE(cells.isEditing());
    EXPECT_EQ(table.value(0, "Nsk").toString(), "Загальний");
}

TEST_F(CellTest, UnreadableTextIsRefusedWithItsReason) {
    struct Case {
        int column;
        const char* text;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {1, "1.5", "\"1.5\" не є цілим числом"},
        {1, "1 000", nullptr},
        {3, "12,3.4", "\"12,3.4\" не є сумою"},
        {3, "", nullptr},
        {4, "31.02.2024", "\"31.02.2024\" не є датою (дд.мм.рррр)"},
        {4, "1.2.2024", nullptr},
        {4, "  .  .    ", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cells.begin(2, c.column));
        cells.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(cells.commit(), c.error == nullptr) << c.text;
        EXPECT_EQ(cells.lastError(), c.error ? QString::fromUtf8(c.error) : QString()) << c.text;
        cells.cancel();
    }
    EXPECT_EQ(table.value(2, "Sk").toLongLong(), 1000);
    EXPECT_EQ(table.value(2, "D").toDate(), QDate());  // the blank mask is an empty date
}

TEST_F(CellTest, EditorTextOfValues) {
    EXPECT_EQ(GridCellController::editText(GridColumn::Money, QVariant::fromValue(money("1.2345"))), "1.2345");
    EXPECT_EQ(GridCellController::editText(GridColumn::Money, QVariant::fromValue(money("-3"))), "-3.00");
    EXPECT_EQ(GridCellController::editText(GridColumn::Date, QDate(2024, 3, 9)), "09.03.2024");
    EXPECT_EQ(GridCellController::editText(GridColumn::Integer, QVariant()), "");
}

TEST_F(CellTest, NextCellSkipsImagesAndWraps) {
    using Cell = GridCellController::Cell;
    EXPECT_EQ(cells.nextCell(0, 1, 3), (Cell{0, 2}));
    EXPECT_EQ(cells.nextCell(0, 4, 3), (Cell{0, 5}));  // read-only cells are still visited
    EXPECT_EQ(cells.nextCell(0, 6, 3), (Cell{1, 1}));  // the image column is not
    EXPECT_EQ(cells.nextCell(2, 6, 3), (Cell{}));
}

TEST_F(CellTest, EditableHookRefusesCellsOfARow) {
    QVector<QPair<int, int>> asked;
    cells.setEditableHook([&](int row, int column) {
        asked.append({row, column});
        return table.value(row, "Tag").toLongLong() != 3;  // a deleted row is not edited
    });
    EXPECT_TRUE(cells.canEditCell(0, 2));
    EXPECT_FALSE(cells.canEditCell(1, 2));
    EXPECT_FALSE(cells.begin(1, 2));
    EXPECT_FALSE(cells.isEditing());
    EXPECT_FALSE(cells.canEditCell(1, 5));  // a read-only column is not even asked about
    EXPECT_FALSE(cells.canEditCell(7, 2));  // nor is a row that is not there
    EXPECT_TRUE(cells.begin(2, 2));
    EXPECT_EQ(asked, (QVector<QPair<int, int>>{{0, 2}, {1, 2}, {1, 2}, {2, 2}}));
    cells.setEditableHook({});
    EXPECT_TRUE(cells.begin(1, 2));
}

TEST(CellLimits, FromTheFieldAndTheColumnTheSmallerWins) {
    using Limit = GridCellController::InputLimit;
    struct Case {
        MemField field;
        GridColumn::Kind kind;
        int columnLimit;
        Limit limit;
    };
    const Case cases[] = {
        {{"T", MemField::Text, 54}, GridColumn::Text, 0, {Limit::Characters, 54, 0}},
        {{"T", MemField::Text, 54}, GridColumn::Text, 10, {Limit::Characters, 10, 0}},
        {{"T", MemField::Text, 5}, GridColumn::Text, 10, {Limit::Characters, 5, 0}},
        {{"T", MemField::Text, 0}, GridColumn::Text, 7, {Limit::Characters, 7, 0}},
        {{"T", MemField::Text, 0}, GridColumn::Text, 0, {}},
        {{"N", MemField::Integer, 3}, GridColumn::Integer, 0, {Limit::Number, 3, 0}},
        {{"N", MemField::Integer, 3}, GridColumn::Text, 0, {Limit::Number, 3, 0}},  // the field decides
        {{"N", MemField::Integer, 7}, GridColumn::Integer, 5, {Limit::Number, 5, 0}},
        {{"N", MemField::Integer, 0}, GridColumn::Integer, 0, {}},
        {{"S", MemField::Money, 15, 2}, GridColumn::Money, 0, {Limit::Number, 15, 2}},
        {{"S", MemField::Money, 0, 2}, GridColumn::Money, 0, {}},
        {{"D", MemField::Date, 8}, GridColumn::Date, 0, {}},
    };
    for (const Case& c : cases) {
        MemTable table;
        table.setFields({c.field});
        GridColumn column;
        column.field = c.field.name;
        column.kind = c.kind;
        column.maxLength = c.columnLimit;
        GridCellController cells;
        cells.setTable(&table);
        cells.setColumns({column});
        const Limit got = cells.inputLimit(0);
        EXPECT_EQ(got.kind, c.limit.kind) << c.field.name.toStdString() << c.field.size << "/" << c.columnLimit;
        EXPECT_EQ(got.length, c.limit.length) << c.field.name.toStdString() << c.field.size << "/" << c.columnLimit;
        EXPECT_EQ(got.decimals, c.limit.decimals) << c.field.name.toStdString() << c.field.size;
    }
}

TEST(CellLimits, EditedTextIsFittedOrRefused) {
    using Limit = GridCellController::InputLimit;
    const Limit name{Limit::Characters, 5, 0};
    const Limit n2{Limit::Number, 2, 0};
    const Limit n3{Limit::Number, 3, 0};
    const Limit money{Limit::Number, 8, 2};  // N(8,2): 99999.99
    struct Case {
        Limit limit;
        const char* original;
        const char* edited;
        int cursor;
        const char* fitted;  // nullptr: refused
        int cursorAfter;
    };
    const Case cases[] = {
        {name, "abc", "abcde", 5, "abcde", 5},
        {name, "abcde", "abcdex", 6, "abcde", 5},       // typed at the end of a full field
        {name, "abcde", "abXcde", 3, "abcde", 2},       // typed in the middle
        {name, "ab", "aHELLOb", 6, "aHELb", 4},         // a paste keeps what fits
        {name, "abcdefg", "abcdefgh", 8, "abcdefg", 7}, // the program's longer text is not cut
        {name, "abcdefg", "abcdef", 6, "abcdef", 6},    // and may be shortened
        {n2, "1", "10", 2, "10", 2},
        {n2, "10", "100", 3, nullptr, 0},               // a fund code 100 does not fit N2
        {n2, "", "-9", 2, "-9", 2},
        {n2, "", "-10", 3, nullptr, 0},                 // the sign takes a place
        {n3, "", "1000", 4, nullptr, 0},                // nor a KVK 1000 N3
        {n3, "", "1 00", 4, "1 00", 4},                 // blanks are the reading's business
        {n3, "", "1.5", 3, nullptr, 0},                 // no decimals in a whole field
        {money, "", "99999.99", 8, "99999.99", 8},
        {money, "", "99999,9", 7, "99999,9", 7},
        {money, "", "123456", 6, nullptr, 0},
        {money, "", "1.234", 5, nullptr, 0},
        {money, "", "-9999.99", 8, "-9999.99", 8},
        {money, "", "-99999", 6, nullptr, 0},
        {money, "1234567.5", "1234567.", 8, "1234567.", 8},  // the program's wider value may be edited
        {{}, "", "anything at all", 15, "anything at all", 15},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.edited);
        int cursor = c.cursor;
        const bool ok = GridCellController::fitInput(c.limit, QString::fromUtf8(c.original), text, cursor);
        EXPECT_EQ(ok, c.fitted != nullptr) << c.edited;
        if (c.fitted) {
            EXPECT_EQ(text, QString::fromUtf8(c.fitted)) << c.edited;
            EXPECT_EQ(cursor, c.cursorAfter) << c.edited;
        }
    }
}
