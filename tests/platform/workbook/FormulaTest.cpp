#include "platform/workbook/Formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

namespace {

// Cells of two sheets, "" (the formula's own) and "Другий", by name ("A1") and what they read.
class MapCells : public FormulaCells {
public:
    struct Entry {
        std::string sheet;
        const char* cell;
        CellInput::Kind kind;
        const char* number;
    };
    explicit MapCells(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    bool visit(const std::string& sheet, const Area& area, const std::function<bool(const CellInput&)>& each) const override {
        const QString wanted = QString::fromStdString(sheet);
        if (!sheet.empty() && wanted.compare(QStringLiteral("Другий"), Qt::CaseInsensitive) != 0)
            return false;
        std::vector<std::pair<Area, CellInput>> hits;
        for (const Entry& e : m_entries) {
            const bool other = !e.sheet.empty();
            if (other != !sheet.empty())
                continue;
            const Area at = *parseArea(QString::fromLatin1(e.cell));
            if (area.contains(at.row1, at.col1))
                hits.push_back({at, CellInput{e.kind, e.number ? std::string_view(e.number) : std::string_view()}});
        }
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.row1, a.first.col1) < std::pair(b.first.row1, b.first.col1);
        });
        for (const auto& [at, in] : hits)
            if (!each(in))
                break;
        return true;
    }

private:
    std::vector<Entry> m_entries;
};

}  // namespace

TEST(Formula, ComputesSumsAndPlainArithmetic) {
    const MapCells cells({
        {"", "A1", CellInput::Number, "120000"},
        {"", "A2", CellInput::Number, "36000"},
        {"", "A3", CellInput::Number, "7777"},
        {"", "A4", CellInput::Text, nullptr},  // a code kept as text
        {"", "A5", CellInput::Bool, "1"},
        {"", "B1", CellInput::Number, "0.1"},
        {"", "B2", CellInput::Number, "0.2"},
        {"", "B3", CellInput::Number, "-1234567890123.45"},
        {"", "B4", CellInput::Number, "1.5E3"},
        {"", "C1", CellInput::Number, "100.25"},
        {"", "D1", CellInput::Number, "1E-3"},
        {"Другий", "A1", CellInput::Number, "5"},
    });
    const struct {
        const char* formula;
        const char* value;
    } cases[] = {
        {"SUM(A1:A9)", "163777"},               // the text and the boolean of the area are skipped
        {"SUM(A1:A2,A3)", "163777"},
        {"SUM(A4)", "0"},                       // a lone reference is an area too
        {"SUM(E1:E9)", "0"},                    // nothing there
        {"SUM($A$1:$A$3)", "163777"},
        {"SUM(A:A)", "163777"},
        {"SUM(1:2)", "156100.551"},             // whole rows
        {"B1+B2", "0.3"},                       // exact in decimal, as the amounts were typed
        {"SUM(B1:B2)*3", "0.9"},
        {"B3+B3", "-2469135780246.9"},
        {"B4", "1500"},
        {"A1-A2*2", "48000"},
        {"(A1-A2)*2", "168000"},
        {"-A1+ +A2", "-84000"},
        {"A1/4", "30000"},
        {"C1/4", "25.0625"},
        {"1/3", "0.3333333333333333"},
        {"D1*D1", "0.000001"},
        {"A5+1", "2"},                          // a boolean read in arithmetic
        {"E1+1", "1"},                          // an empty cell reads 0
        {"Другий!A1+'Другий'!A1", "10"},
        {"SUM(Другий!A1:A9)", "5"},
        {" SUM( A1 : A3 ) ", nullptr},          // blanks inside a reference: not a reference
        {"SUM( A1:A3 )", "163777"},
        {"sum(A1:A3)", "163777"},
        {"2.5E2+.5", "250.5"},
        {"0.1*0.2", "0.02"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> v = evaluateFormula(c.formula, cells);
        if (c.value) {
            ASSERT_TRUE(v.has_value()) << c.formula;
            EXPECT_EQ(*v, c.value) << c.formula;
        } else {
            EXPECT_FALSE(v.has_value()) << c.formula << " = " << v.value_or("");
        }
    }
}

TEST(Formula, LeavesWithoutValueWhatItDoesNotCompute) {
    const MapCells cells({
        {"", "A1", CellInput::Number, "1"},
        {"", "A2", CellInput::Unknown, nullptr},  // an error value, or a formula not computed
        {"", "A3", CellInput::Text, nullptr},
        {"", "B1", CellInput::Number, "0"},
    });
    for (const char* formula : {
             "SUM(A1:A2)",         // an error inside the area
             "A2+1",
             "A3+1",               // a text in arithmetic
             "A1:A2+1",            // an area in arithmetic
             "A1/B1",              // division by zero
             "A1/0",
             "AVERAGE(A1:A1)",     // another function
             "ROUND(A1,2)",
             "Data",               // a defined name
             "TRUE+1",
             "\"5\"+1",            // a text constant
             "A1^2",               // other operators
             "A1&A1",
             "A1>0",
             "50%",
             "#REF!+1",
             "Третій!A1",          // no such sheet
             "[1]Другий!A1",       // another workbook
             "SUM(A1,)",
             "SUM()",
             "SUM(A1",
             "(A1",
             "A1)",
             "A1 A1",              // an intersection of areas
             "A1 + ",
             "",
             "1..2",
             "1E",
         }) {
        const std::optional<std::string> v = evaluateFormula(formula, cells);
        EXPECT_FALSE(v.has_value()) << formula << " = " << v.value_or("");
    }
    // Nesting beyond any sensible formula is refused rather than followed down the stack.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_FALSE(evaluateFormula(deep, cells).has_value());
    const std::string signs = std::string(100000, '-') + "1";
    EXPECT_FALSE(evaluateFormula(signs, cells).has_value());
}
