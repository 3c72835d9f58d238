#pragma once
// Inside the workbook layer: the XML helpers and the model of one worksheet's cells. A sheet part
// is parsed with pugixml; its rows are then taken out of the tree into a compact model (a sorted
// vector of rows, each a sorted vector of cells holding their XML-ready text), because a filled
// sheet holds hundreds of thousands of cells. When the part is written, the serializer writes the
// tree around <sheetData> node by node and the rows inside it from the model.

#include "platform/workbook/Formula.h"

#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wb::detail {

// --- XML helpers

// Parse options of every part: the declaration and texts of a single blank stay.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single |
                                 pugi::parse_comments | pugi::parse_pi;
// Control characters XML 1.0 cannot carry even as references are left out of what is written:
// a template holding one as "&#1;" must not make a package that strict readers refuse.
constexpr unsigned kWriteFlags = pugi::format_raw | pugi::format_no_declaration | pugi::format_skip_control_chars;

// Parses a part; throws WorkbookError naming the file and the part (`file` is the workbook's path,
// `name` how technical texts name it). A part holding a character XML 1.0 forbids (raw, or as a
// character reference) is not well-formed either, although the parser would take it.
void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& file, const QString& name,
               const QString& part);
std::string writePart(const pugi::xml_document& doc);
std::string writeNode(const pugi::xml_node& node);

std::string_view localName(const pugi::xml_node& node);
std::string_view localName(const char* qualified);
std::string prefixOf(const pugi::xml_node& node);  // "x:" or ""
pugi::xml_node child(const pugi::xml_node& node, std::string_view local);
// Inserts a new element among the children of `parent`, after the last child whose local name
// comes before it in `order` (the schema's sequence), or first.
pugi::xml_node insertInOrder(pugi::xml_node parent, std::string_view local, const std::vector<std::string_view>& order);

// XML escapes of &, <, > (and in attributes of ", tab, CR, LF); control characters XML 1.0
// forbids are left out.
void appendEscaped(std::string& out, std::string_view text, bool attribute);
// A cell's text for element content: XML escapes, and control characters (CR included, which
// readers would turn into LF) as the format's _xHHHH_ escape, so the text reads back the same.
void appendCellText(std::string& out, std::string_view text);
std::string toUtf8(const QString& s);
QString fromUtf8(std::string_view s);

// --- the cell model

// Every v except RichInline's is the text as the part means it (XML references resolved): the
// writer escapes it, whatever a template held there.
enum class CellKind : uint8_t {
    Blank,     // a format without a value
    Number,    // v: the number's text
    Shared,    // v: index into the shared strings
    Inline,    // v: the text, with the format's _xHHHH_ escapes
    RichInline,// v: the inner XML of <is> as the XML writer made it
    Bool,      // v: "0" or "1"
    Error,     // v: the error's text
    Str,       // v: a formula's text result
    Date,      // v: an ISO date as the template stored it (t="d")
};

// What few cells carry: a formula, attributes and children that the model does not know.
struct CellExtra {
    std::string formula;                                      // unescaped
    std::vector<std::pair<std::string, std::string>> fattrs;  // attributes of <f>, unescaped
    std::string attrs;                                        // other attributes of <c>, ready to write
    std::string children;                                     // other children of <c>, ready to write
    bool hasFormula = false;
};

struct Cell {
    int col = 0;
    int style = -1;  // -1: no s attribute
    CellKind kind = CellKind::Blank;
    bool preserve = false;  // inline text that needs xml:space="preserve"
    std::string v;
    std::unique_ptr<CellExtra> x;

    Cell() = default;
    Cell(const Cell& o) : col(o.col), style(o.style), kind(o.kind), preserve(o.preserve), v(o.v),
                          x(o.x ? std::make_unique<CellExtra>(*o.x) : nullptr) {}
    Cell(Cell&&) noexcept = default;
    Cell& operator=(const Cell& o) {
        if (this != &o) {
            col = o.col;
            style = o.style;
            kind = o.kind;
            preserve = o.preserve;
            v = o.v;
            x = o.x ? std::make_unique<CellExtra>(*o.x) : nullptr;
        }
        return *this;
    }
    Cell& operator=(Cell&&) noexcept = default;

    bool hasFormula() const { return x && x->hasFormula; }
    const char* typeAttribute() const;
};

struct Row {
    int r = 0;
    std::string attrs;  // attributes other than r and spans, ready to write (" ht=\"20\" ...")
    std::vector<Cell> cells;  // ascending columns

    Cell* find(int col);
    const Cell* find(int col) const;
    Cell& ensure(int col);  // finds or inserts in order
};

struct SheetModel {
    std::string prefix;      // namespace prefix of the SpreadsheetML elements ("" or "x:")
    std::vector<Row> rows;   // ascending, unique
    std::vector<Area> merges;

    Row* findRow(int r);
    const Row* findRow(int r) const;
    Row& ensureRow(int r);
    const Cell* cell(int r, int c) const;
    Cell& ensureCell(int r, int c);
};

// Reads the rows of <sheetData> into the model (shared formulas become ordinary ones) and empties
// the element; throws WorkbookError on rows or cells out of order or out of range. `file` is the
// workbook's path, `where` how technical texts name the sheet.
void readSheetData(pugi::xml_node sheetData, SheetModel& model, const QString& file, const QString& where);
// Writes the rows as the XML that goes inside <sheetData>.
void writeSheetData(std::string& out, const SheetModel& model);

// One worksheet as formulas of the workbook reach it.
struct NamedSheet {
    QString name;
    SheetModel* model = nullptr;
};

// Gives every formula cell of the sheets the value its formula computes to (evaluateFormula), or
// no value where it cannot be computed here, so that a reader that shows the stored values without
// computing shows the right figures. Returns, for each sheet, whether any of its cells changed.
std::vector<bool> storeFormulaValues(const std::vector<NamedSheet>& sheets);

}  // namespace wb::detail
