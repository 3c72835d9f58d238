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
