#pragma once
// A1 references and the formula rewriting that row moves and fill-down need. Formulas are handled
// as text without the leading "=", in UTF-8 for cell formulas (as the sheet part holds them).
//
// A reference is found between the formula's strings, quoted sheet names, bracketed parts and
// error literals: a cell (A1, $A$1), an area (A1:B2), whole rows (5:10, $5:$6) or whole columns
// (A:C), each with an optional sheet prefix (Лист1!, 'Лист 1'!). A word followed by "(" is a
// function, never a cell (LOG10).

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct Area {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    int rows() const { return row2 - row1 + 1; }
    int columns() const { return col2 - col1 + 1; }
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool intersects(const Area& o) const {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool operator==(const Area&) const = default;
};

// "A" for 1, "AB" for 28, "XFD" for 16384; empty outside 1..16384.
QString columnName(int column);
// 28 for "AB" (any case); 0 when the text is not 1 to 3 letters of a column up to XFD.
int columnNumber(QStringView letters);
// "AB5", "$Z$1", "$AZ3".
QString cellName(int row, int column, bool absoluteRow = false, bool absoluteColumn = false);
// "A1:C4", or "B2" for a single cell.
QString areaName(const Area& area, bool absolute = false);
// Parses "B2" or "A1:C4" (with or without "$"); std::nullopt otherwise.
std::optional<Area> parseArea(QStringView text);
// A sheet name as a formula writes it: quoted ('Лист 1', with ' doubled) unless it is a plain word.
QString quoteSheetName(const QString& name);

// One area with its sheet: "Лист1!$A$3:$F$4", "'Лист 1'!A1", "Лист1!$5:$6" (whole rows get every
// column), "Лист1!$A:$B" (whole columns get every row). The sheet is empty when the text has no
// prefix. std::nullopt for anything else.
struct RangeRef {
    QString sheet;
    Area area;
};
std::optional<RangeRef> parseRangeRef(const QString& text);

// Rows of one sheet that move: `count` empty rows inserted before `first`, or rows
// first .. first+count-1 removed.
struct RowShift {
    enum Kind { Insert, Delete };
    Kind kind = Insert;
    int first = 1;
    int count = 0;
    int last() const { return first + count - 1; }
};

// Rewrites the references of a formula that point at the sheet whose rows move: references with a
// prefix naming `sheetName` (without regard to case), and references without prefix when
// `unqualifiedOnSheet` (the formula lives on that sheet). Each end of an area moves on its own, so
// an area that spans inserted rows grows and one that loses rows shrinks; a reference whose cells
// are all removed, or that would leave the sheet, becomes #REF!. `changed` tells whether the text
// differs.
std::string shiftFormula(std::string_view formula, const RowShift& shift, const QString& sheetName,
                         bool unqualifiedOnSheet, bool* changed = nullptr);
QString shiftFormula(const QString& formula, const RowShift& shift, const QString& sheetName,
                     bool unqualifiedOnSheet, bool* changed = nullptr);

// A formula taken apart once and written again for many positions: the copies that fill-down and
// shared formulas make. Relative rows and columns move by the offset; absolute ones stay; a
// reference pushed off the sheet becomes #REF!.
class FormulaPattern {
public:
    explicit FormulaPattern(std::string_view formula);
    std::string at(int rowOffset, int columnOffset) const;
    bool hasReferences() const;

    // One corner of a reference.
    struct Corner {
        int row = 0, col = 0;
        bool absRow = false, absCol = false;
    };
    // A token of the formula: literal text, or a reference with the text of its sheet prefix.
    struct Token {
        enum Shape { Text, Cell, Area, Rows, Columns };
        Shape shape = Text;
        std::string text;   // the literal, or the prefix with its "!" (empty when none)
        std::string sheet;  // the prefix's sheet name, unquoted
        Corner a, b;
    };
    const std::vector<Token>& tokens() const { return m_tokens; }

private:
    std::vector<Token> m_tokens;
};

std::string offsetFormula(std::string_view formula, int rowOffset, int columnOffset);

// --- a formula's value, as far as the workbook computes it itself

// What a reference reads from a cell.
struct CellInput {
    enum Kind {
        Empty,
        Number,   // `number`: the number's text as the cell stores it
        Text,
        Bool,     // `number`: "0" or "1"
        Unknown,  // an error value, or anything else whose number is not known here
    };
    Kind kind = Empty;
    std::string_view number;
};

// The cells a formula reads from.
class FormulaCells {
public:
    virtual ~FormulaCells() = default;
    // Calls `each` with every cell of the area that is not empty, row after row, until it returns
    // false. `sheet` is the sheet as the reference names it (unquoted), empty for the formula's own
    // sheet. Returns false when there is no such sheet.
    virtual bool visit(const std::string& sheet, const Area& area,
                       const std::function<bool(const CellInput&)>& each) const = 0;
};

// The value of a formula as the text a cell stores it in ("163777", "0.3"). Computed are numbers,
// references to cells and areas of the workbook's sheets, + - * / with parentheses and signs, and
// SUM (which, as spreadsheets do, skips texts, booleans and empty cells of the areas it is given).
// Sums and products are exact in decimal, so amounts add up to the kopeck. std::nullopt for any
// other formula and for one that ends in an error (a text or an area in arithmetic, a division by
// zero, an error value read): such a cell is better left without a value than given a wrong one.
std::optional<std::string> evaluateFormula(std::string_view formula, const FormulaCells& cells);

}  // namespace wb
