#include "platform/workbook/Formula.h"

#include <gtest/gtest.h>

using namespace wb;

TEST(Formula, ColumnNamesBothWays) {
    const struct {
        int column;
        const char* name;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(columnName(c.column), QString::fromLatin1(c.name)) << c.column;
        EXPECT_EQ(columnNumber(QString::fromLatin1(c.name)), c.column) << c.name;
    }
    EXPECT_EQ(columnName(0), QString());
    EXPECT_EQ(columnName(16385), QString());
    EXPECT_EQ(columnNumber(u"XFE"), 0);
    EXPECT_EQ(columnNumber(u"A1"), 0);
    EXPECT_EQ(columnNumber(u"ab"), 28);
}

TEST(Formula, ParsesOneAreaWithItsSheet) {
    const struct {
        const char* text;
        const char* sheet;
        Area area;
    } cases[] = {
        {"Лист1!$A$3:$F$4", "Лист1", {3, 1, 4, 6}},
        {"'Мій лист'!B2", "Мій лист", {2, 2, 2, 2}},
        {"'It''s'!C5:A1", "It's", {1, 1, 5, 3}},
        {"=Sheet1!$5:$6", "Sheet1", {5, 1, 6, kMaxColumns}},
        {"Sheet1!$B:$C", "Sheet1", {1, 2, kMaxRows, 3}},
        {"A1:B2", "", {1, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        const auto r = parseRangeRef(QString::fromUtf8(c.text));
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->sheet, QString::fromUtf8(c.sheet)) << c.text;
        EXPECT_EQ(r->area, c.area) << c.text;
    }
    for (const char* bad : {"\"text\"", "Sheet1!#REF!", "#REF!", "Sheet1!A1,Sheet1!B2", "SUM(A1:A2)", "Data", ""})
        EXPECT_FALSE(parseRangeRef(QString::fromUtf8(bad))) << bad;
}

TEST(Formula, RowMovesRewriteOnlyReferencesToTheSheet) {
    const RowShift insert{RowShift::Insert, 5, 3};   // rows 5.. move down by 3
    const RowShift remove{RowShift::Delete, 5, 2};   // rows 5 and 6 go
    const struct {
        const char* formula;
        RowShift shift;
        bool onSheet;
        const char* expected;
    } cases[] = {
        {"SUM(C3:C4)", insert, true, "SUM(C3:C4)"},                 // above the move
        {"SUM(C3:C5)", insert, true, "SUM(C3:C8)"},                 // an area across it grows
        {"C5*$D$6+E4", insert, true, "C8*$D$9+E4"},                 // absolute or not, cells move
        {"SUM($5:$6)", insert, true, "SUM($8:$9)"},
        {"SUM(A:A)", insert, true, "SUM(A:A)"},
        {"Other!C5+C5", insert, true, "Other!C5+C8"},               // another sheet's cell stays
        {"Звіт!C5+'Звіт'!C6", insert, false, "Звіт!C8+'Звіт'!C9"},  // qualified, from elsewhere
        {"\"C5\"&C5", insert, true, "\"C5\"&C8"},                   // text is not a reference
        {"LOG10(C5)", insert, true, "LOG10(C8)"},                   // a function is not a cell
        {"C5+1", insert, false, "C5+1"},                            // unqualified, other sheet
        {"C5", remove, true, "#REF!"},
        {"Звіт!C6", remove, false, "Звіт!#REF!"},
        {"SUM(C3:C8)", remove, true, "SUM(C3:C6)"},
        {"SUM(C5:C9)", remove, true, "SUM(C5:C7)"},
        {"SUM(C5:C6)", remove, true, "SUM(#REF!)"},
        {"C7+C4", remove, true, "C5+C4"},
    };
    for (const auto& c : cases) {
        const QString got = shiftFormula(QString::fromUtf8(c.formula), c.shift, QStringLiteral("Звіт"), c.onSheet);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.formula;
    }
}

TEST(Formula, CopiesMoveRelativePartsOnly) {
    const struct {
        const char* formula;
        int rows, cols;
        const char* expected;
    } cases[] = {
        {"C5*D5", 1, 0, "C6*D6"},
        {"C5*$D$5", 2000, 0, "C2005*$D$5"},
        {"C$5+$C5", 3, 2, "E$5+$C8"},
        {"SUM(C$3:C5)", 10, 0, "SUM(C$3:C15)"},
        {"'Мій лист'!A1+Sheet2!B2", 1, 1, "'Мій лист'!B2+Sheet2!C3"},
        {"A1", -1, 0, "#REF!"},
        {"IF(A1>0,\"A1\",B1)", 1, 0, "IF(A2>0,\"A1\",B2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offsetFormula(c.formula, c.rows, c.cols), std::string(c.expected)) << c.formula;
    EXPECT_FALSE(FormulaPattern("1+2").hasReferences());
    EXPECT_TRUE(FormulaPattern("A1+2").hasReferences());
}

TEST(Formula, SheetNamesAreQuotedWhenTheyMustBe) {
    EXPECT_EQ(quoteSheetName(QStringLiteral("Лист1")), QStringLiteral("Лист1"));
    EXPECT_EQ(quoteSheetName(QStringLiteral("Мій лист")), QStringLiteral("'Мій лист'"));
    EXPECT_EQ(quoteSheetName(QStringLiteral("It's")), QStringLiteral("'It''s'"));
    EXPECT_EQ(quoteSheetName(QStringLiteral("1st")), QStringLiteral("'1st'"));
    EXPECT_EQ(quoteSheetName(QStringLiteral("AB12")), QStringLiteral("'AB12'"));
}
