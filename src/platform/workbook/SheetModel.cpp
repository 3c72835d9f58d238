/*
 * Holds a worksheet's cells as sorted rows of sorted cells and carries them between XML and that
 * form, with the XML and UTF-8 helpers the rest of the workbook code shares. parsePart turns bytes
 * into a tree, readSheetData moves the content of the sheetData element into a SheetModel and
 * empties the element, and writeSheetData later prints the model as text to go back between its
 * tags. Lookups are binary searches, so rows must stay ascending by number and cells ascending by
 * column. Stored texts keep the file's own _xHHHH_ escapes; Workbook decodes them when a cell is
 * read.
 */
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookInternal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace wb::detail {

// ---- XML helpers ------------------------------------------------------------------------------------

namespace {

// pugixml hands its output over in chunks; appending them yields the whole text in one string.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

namespace {

// The surrogate code points D800 to DFFF, as well as FFFE and FFFF, fall into the gaps between the
// ranges.
bool xmlChar(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Where the bytes hold a character XML 1.0 forbids, raw or as a character reference; npos if none.
// The parser lets both through, but a spreadsheet program's reader refuses the part.
size_t forbiddenCharacter(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return i;
        // At least one character has to follow the two that open a reference, hence the length
        // test before bytes[i + 2] is read.
        if (c != '&' || i + 2 >= bytes.size() || bytes[i + 1] != '#')
            continue;
        const bool hex = bytes[i + 2] == 'x';
        const char* first = bytes.data() + i + (hex ? 3 : 2);
        unsigned long code = 0;
        // from_chars stops at the first character that is no digit, normally the semicolon, so a
        // decimal reference to 11 gives 11 and is reported. A number too large for the type is
        // reported as well.
        const auto r = std::from_chars(first, bytes.data() + bytes.size(), code, hex ? 16 : 10);
        if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && !xmlChar(code)))
            return i;
    }
    return std::string::npos;
}

}  // namespace

void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& file, const QString& name,
               const QString& part) {
    auto damaged = [&](const QString& what) {
        throw WorkbookError(WorkbookError::Fault::Damaged, file, QStringLiteral("%1: part %2 %3").arg(name, part, what));
    };
    const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
    if (!r)
        damaged(QStringLiteral("is not well-formed XML (%1 at byte %2)").arg(QString::fromLatin1(r.description())).arg(qint64(r.offset)));
    // The search runs on the raw bytes and not on the tree, so the position in the message is a
    // byte offset into the part.
    if (const size_t at = forbiddenCharacter(bytes); at != std::string::npos)
        damaged(QStringLiteral("is not well-formed XML (a character XML forbids at byte %1)").arg(qint64(at)));
    if (!doc.document_element())
        damaged(QStringLiteral("holds no XML element"));
}

std::string writePart(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, "", kWriteFlags, pugi::encoding_utf8);
    return std::move(w.out);
}

// Prints the node with its whole subtree and no indentation string, so the text can be pasted
// between other output.
std::string writeNode(const pugi::xml_node& node) {
    StringWriter w;
    node.print(w, "", kWriteFlags, pugi::encoding_utf8);
    return std::move(w.out);
}

// x:row and row both give row, so files that bind the spreadsheet namespace to a prefix read the
// same. The view points into the given string and must not outlive it. A null name counts as
// empty.
std::string_view localName(const char* qualified) {
    std::string_view n(qualified ? qualified : "");
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view localName(const pugi::xml_node& node) { return localName(node.name()); }

// Keeps the colon: x:row gives x: and row gives an empty string, so callers can put the result
// straight before a local name.
std::string prefixOf(const pugi::xml_node& node) {
    const std::string_view n(node.name());
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

// Gives the first matching child element, or a null node when there is none. A null parent has no
// children and gives the same, so calls can be chained.
pugi::xml_node child(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == local)
            return c;
    return {};
}

// The new element goes behind the last sibling whose name stands earlier in the order: mergeCells
// in a sheet of sheetData and pageMargins lands between the two. Siblings missing from the list
// are passed over, and with no earlier sibling the element becomes the first child. It takes the
// parent's namespace prefix.
pugi::xml_node insertInOrder(pugi::xml_node parent, std::string_view local, const std::vector<std::string_view>& order) {
    const auto rank = [&](std::string_view name) -> int {
        const auto it = std::find(order.begin(), order.end(), name);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    const int mine = rank(local);
    pugi::xml_node after;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const int r = rank(localName(c));
        if (r >= 0 && r < mine)
            after = c;
    }
    const std::string name = prefixOf(parent) + std::string(local);
    return after ? parent.insert_child_after(name.c_str(), after) : parent.prepend_child(name.c_str());
}

namespace {

enum class EscapeMode { Content, Attribute, CellText };

// Copies untouched stretches in one go and breaks them where a character needs a replacement;
// start marks the beginning of the stretch not yet written. Attribute mode writes tabs and line
// ends as references because an XML reader would turn them into spaces. Other control characters
// below 0x20 become _xHHHH_ in cell text, 0x0B giving _x000B_, and are left out in the other two
// modes.
void appendXml(std::string& out, std::string_view text, EscapeMode mode) {
    const bool attribute = mode == EscapeMode::Attribute;
    // An escape such as _x000B_ takes seven characters plus the terminating zero.
    char hex[8];
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* rep = nullptr;
        switch (c) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        case '"': rep = attribute ? "&quot;" : nullptr; break;
        case '\r': rep = attribute ? "&#13;" : mode == EscapeMode::CellText ? "_x000D_" : nullptr; break;
        case '\n': rep = attribute ? "&#10;" : nullptr; break;
        case '\t': rep = attribute ? "&#9;" : nullptr; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                if (mode == EscapeMode::CellText) {
                    std::snprintf(hex, sizeof hex, "_x%04X_", unsigned(static_cast<unsigned char>(c)));
                    rep = hex;
                } else {
                    rep = "";
                }
            }
            break;
        }
        if (rep) {
            out.append(text.substr(start, i - start));
            out.append(rep);
            start = i + 1;
        }
    }
    out.append(text.substr(start));
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    appendXml(out, text, attribute ? EscapeMode::Attribute : EscapeMode::Content);
}

// The text is expected in the file's escaped form, so an _xHHHH_ sequence already in it is written
// as it stands and not escaped a second time.
void appendCellText(std::string& out, std::string_view text) { appendXml(out, text, EscapeMode::CellText); }

std::string toUtf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// ---- cells and rows -----------------------------------------------------------------------------------

const char* Cell::typeAttribute() const {
    // A null result means that no t attribute is written: a number is the default type of a cell,
    // and a blank has no value to describe.
    switch (kind) {
    case CellKind::Shared: return "s";
    case CellKind::Inline:
    case CellKind::RichInline: return "inlineStr";
    case CellKind::Bool: return "b";
    case CellKind::Error: return "e";
    case CellKind::Str: return "str";
    case CellKind::Date: return "d";
    case CellKind::Blank:
    case CellKind::Number: return nullptr;
    }
    return nullptr;
}

namespace {
// Orderings for lower_bound over a row's cells and a sheet's rows; both vectors must be ascending
// for the result to mean anything.
auto byCol = [](const Cell& c, int col) { return c.col < col; };
auto byRow = [](const Row& r, int row) { return r.r < row; };
}  // namespace

Cell* Row::find(int col) {
    auto it = std::lower_bound(cells.begin(), cells.end(), col, byCol);
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

const Cell* Row::find(int col) const { return const_cast<Row*>(this)->find(col); }

// Finds the cell or creates it at its sorted place. Adding behind the last cell skips the search,
// which keeps filling a row from left to right cheap. A later insertion can move the vector's
// storage, so the reference must not be kept across another call.
Cell& Row::ensure(int col) {
    if (cells.empty() || cells.back().col < col) {
        cells.emplace_back();
        cells.back().col = col;
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col, byCol);
    if (it != cells.end() && it->col == col)
        return *it;
    it = cells.emplace(it);
    it->col = col;
    return *it;
}

Row* SheetModel::findRow(int r) {
    auto it = std::lower_bound(rows.begin(), rows.end(), r, byRow);
    return it != rows.end() && it->r == r ? &*it : nullptr;
}

const Row* SheetModel::findRow(int r) const { return const_cast<SheetModel*>(this)->findRow(r); }

// Works as Row::ensure does, one level up: appending is the quick case, and an insertion in the
// middle moves the rows behind it. References and pointers to rows may go stale with the next new
// row.
Row& SheetModel::ensureRow(int r) {
    if (rows.empty() || rows.back().r < r) {
        rows.emplace_back();
        rows.back().r = r;
        return rows.back();
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), r, byRow);
    if (it != rows.end() && it->r == r)
        return *it;
    it = rows.emplace(it);
    it->r = r;
    return *it;
}

const Cell* SheetModel::cell(int r, int c) const {
    const Row* row = findRow(r);
    return row ? row->find(c) : nullptr;
}

Cell& SheetModel::ensureCell(int r, int c) { return ensureRow(r).ensure(c); }

// ---- reading <sheetData> --------------------------------------------------------------------------------

namespace {

// XML readers may drop white space at either end of a text unless xml:space says otherwise; blanks
// inside need no mark.
bool needsPreserve(std::string_view text) {
    if (text.empty())
        return false;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return blank(text.front()) || blank(text.back());
}

// "B12" -> (12, 2); false when it is not a cell name.
bool parseCellName(std::string_view s, int& row, int& col) {
    size_t i = 0;
    col = 0;
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) {
        // Letters are digits from 1 to 26 in base 26: AB gives 1 * 26 + 2 = 28. Checking the limit
        // after each letter also keeps a long run of letters from overflowing col.
        col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == s.size())
        return false;
    long r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        r = r * 10 + (s[i] - '0');
        if (r > kMaxRows)
            return false;
    }
    row = int(r);
    // Row numbers start at 1, so A0 is refused.
    return row >= 1;
}

// The cell a shared formula was written for, with its pattern; the other cells of the group derive
// their text from their distance to row and col.
struct SharedMaster {
    int row = 0, col = 0;
    FormulaPattern pattern;
};

}  // namespace

// Rows and cells are checked for order, and attributes the code does not interpret are kept as
// ready XML text. A bad row number, cell name or format index throws a Damaged error that names
// the sheet through where.
void readSheetData(pugi::xml_node sheetData, SheetModel& model, const QString& file, const QString& where) {
    model.prefix = prefixOf(sheetData);
    model.rows.clear();
    std::map<std::string, SharedMaster> masters;
    auto fail = [&](const QString& what) {
        throw WorkbookError(WorkbookError::Fault::Damaged, file, where + QStringLiteral(": ") + what);
    };

    int prevRow = 0;
    for (pugi::xml_node rn = sheetData.first_child(); rn; rn = rn.next_sibling()) {
        if (rn.type() != pugi::node_element || localName(rn) != "row")
            continue;
        Row row;
        const pugi::xml_attribute ra = rn.attribute("r");
        // A row without a number follows the one before it. Numbers must rise strictly, since
        // lookups in the model rely on it: after row 3, another 3 is refused just as a 2 is.
        row.r = ra ? ra.as_int(0) : prevRow + 1;
        if (row.r <= prevRow || row.r > kMaxRows)
            fail(QStringLiteral("row %1 is out of order or out of range").arg(ra ? QString::fromUtf8(ra.value()) : QString::number(row.r)));
        prevRow = row.r;
        for (pugi::xml_attribute a = rn.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n(a.name());
            // r is written anew from the model, and spans could go stale once cells are added, so
            // neither is kept.
            if (n == "r" || n == "spans")
                continue;
            row.attrs += ' ';
            row.attrs += n;
            row.attrs += "=\"";
            appendEscaped(row.attrs, a.value(), true);
            row.attrs += '"';
        }
        int prevCol = 0;
        for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
            if (cn.type() != pugi::node_element || localName(cn) != "c")
                continue;
            Cell cell;
            const pugi::xml_attribute ca = cn.attribute("r");
            if (ca) {
                int r = 0, c = 0;
                // The name must agree with the row it stands in; B7 inside row 6 is an error and
                // not a cell of row 7.
                if (!parseCellName(ca.value(), r, c) || r != row.r)
                    fail(QStringLiteral("cell %1 does not belong to row %2").arg(QString::fromUtf8(ca.value())).arg(row.r));
                cell.col = c;
            } else {
                cell.col = prevCol + 1;
            }
            if (cell.col <= prevCol || cell.col > kMaxColumns)
                fail(QStringLiteral("cells of row %1 are out of order").arg(row.r));
            prevCol = cell.col;

            std::string type;
            std::string attrs;
            for (pugi::xml_attribute a = cn.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view n(a.name());
                if (n == "r")
                    continue;
                if (n == "s") {
                    cell.style = a.as_int(0);
                    if (cell.style < 0)
                        fail(QStringLiteral("cell %1 has a bad format index").arg(cellName(row.r, cell.col)));
                } else if (n == "t") {
                    type = a.value();
                } else {
                    attrs += ' ';
                    attrs += n;
                    attrs += "=\"";
                    appendEscaped(attrs, a.value(), true);
                    attrs += '"';
                }
            }
            pugi::xml_node fNode, vNode, isNode;
            std::string children;
            // Formula, value and inline string are taken apart below; other child elements are
            // kept as text and written back behind them.
            for (pugi::xml_node k = cn.first_child(); k; k = k.next_sibling()) {
                if (k.type() != pugi::node_element)
                    continue;
                const std::string_view ln = localName(k);
                if (ln == "f")
                    fNode = k;
                else if (ln == "v")
                    vNode = k;
                else if (ln == "is")
                    isNode = k;
                else
                    children += writeNode(k);
            }
            const std::string v = vNode ? std::string(vNode.child_value()) : std::string();
            if (type == "inlineStr" || (type.empty() && isNode)) {
                if (isNode) {
                    pugi::xml_node t = child(isNode, "t");
                    // Simple means that the inline string holds one t element and no other
                    // element. Runs, phonetic text or a second t make it rich, and then its inner
                    // XML is kept whole.
                    bool simple = t;
                    for (pugi::xml_node k = isNode.first_child(); k; k = k.next_sibling())
                        if (k.type() == pugi::node_element && k != t)
                            simple = false;
                    if (simple) {
                        cell.kind = CellKind::Inline;
                        cell.v = t.child_value();
                        cell.preserve = needsPreserve(cell.v);
                    } else {
                        cell.kind = CellKind::RichInline;
                        for (pugi::xml_node k = isNode.first_child(); k; k = k.next_sibling())
                            cell.v += writeNode(k);
                    }
                }
            } else if (vNode) {
                cell.v = v;
                if (type == "s") {
                    cell.kind = CellKind::Shared;
                } else if (type == "b") {
                    cell.kind = CellKind::Bool;
                } else if (type == "e") {
                    cell.kind = CellKind::Error;
                } else if (type == "str") {
                    cell.kind = CellKind::Str;
                    cell.preserve = needsPreserve(v);
                } else if (type == "d") {
                    cell.kind = CellKind::Date;
                } else {
                    cell.kind = CellKind::Number;
                }
            }
            // The extra record is allocated for the cells that need it, so a plain value carries
            // just an empty pointer. A formula needs it even when its text is empty.
            if (fNode || !attrs.empty() || !children.empty()) {
                cell.x = std::make_unique<CellExtra>();
                cell.x->attrs = std::move(attrs);
                cell.x->children = std::move(children);
            }
            if (fNode) {
                CellExtra& x = *cell.x;
                x.hasFormula = true;
                x.formula = fNode.child_value();
                std::string fType, si;
                bool hasRef = false;
                for (pugi::xml_attribute a = fNode.first_attribute(); a; a = a.next_attribute()) {
                    const std::string_view n(a.name());
                    if (n == "t")
                        fType = a.value();
                    if (n == "si")
                        si = a.value();
                    if (n == "ref")
                        hasRef = true;
                    x.fattrs.emplace_back(std::string(n), std::string(a.value()));
                }
                if (fType == "shared") {
                    // Shared formulas become ordinary ones: rows that move or get copied would
                    // otherwise have to keep the group's master and its area consistent.
                    if (!x.formula.empty() && hasRef) {
                        // A master has both a text and an area; a later one with the same si takes
                        // over the group. Its own formula text stays as read.
                        masters.insert_or_assign(si, SharedMaster{row.r, cell.col, FormulaPattern(x.formula)});
                    } else {
                        const auto it = masters.find(si);
                        if (it == masters.end())
                            fail(QStringLiteral("cell %1 uses shared formula %2, which has no master cell")
                                     .arg(cellName(row.r, cell.col), QString::fromStdString(si)));
                        // With the master in B2, a member in B5 asks for the pattern at 3 rows and
                        // 0 columns.
                        x.formula = it->second.pattern.at(row.r - it->second.row, cell.col - it->second.col);
                    }
                    // Without t, ref and si the formula is written as an ordinary one.
                    x.fattrs.clear();
                }
            }
            row.cells.push_back(std::move(cell));
        }
        model.rows.push_back(std::move(row));
    }
    // The model is the one holder of the cells from here on. The sheetData element itself stays,
    // as the place where the rows go back at a save.
    while (pugi::xml_node c = sheetData.first_child())
        sheetData.remove_child(c);
}

// ---- writing <sheetData> --------------------------------------------------------------------------------

namespace {

void appendInt(std::string& out, int value) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Letters come out last first, hence the buffer: 28 gives B, then 27 / 26 = 1 gives A, and the
// second loop turns them to AB. Taking col - 1 makes 26 a Z and not a carry.
void appendColumn(std::string& out, int col) {
    char buf[4];
    int n = 0;
    while (col > 0) {
        buf[n++] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n > 0)
        out += buf[--n];
}

// The order is formula, value or inline string, then the remaining children. attrs, children and a
// RichInline value are ready XML and go out unescaped; formula and plain text pass through the
// escaping helpers.
void writeCell(std::string& out, const std::string& p, int row, const Cell& c) {
    out += '<';
    out += p;
    out += "c r=\"";
    appendColumn(out, c.col);
    appendInt(out, row);
    out += '"';
    if (c.style >= 0) {
        out += " s=\"";
        appendInt(out, c.style);
        out += '"';
    }
    if (const char* t = c.typeAttribute()) {
        out += " t=\"";
        out += t;
        out += '"';
    }
    if (c.x)
        out += c.x->attrs;
    const bool hasFormula = c.hasFormula();
    const bool hasChildren = c.x && !c.x->children.empty();
    // A blank cell still matters for its format or attributes, so it is written as an empty
    // element.
    if (!hasFormula && c.kind == CellKind::Blank && !hasChildren) {
        out += "/>";
        return;
    }
    out += '>';
    if (hasFormula) {
        out += '<';
        out += p;
        out += 'f';
        for (const auto& [name, value] : c.x->fattrs) {
            out += ' ';
            out += name;
            out += "=\"";
            appendEscaped(out, value, true);
            out += '"';
        }
        if (c.x->formula.empty()) {
            out += "/>";
        } else {
            out += '>';
            appendEscaped(out, c.x->formula, false);
            out += "</";
            out += p;
            out += "f>";
        }
    }
    switch (c.kind) {
    case CellKind::Blank:
        break;
    case CellKind::Inline:
        out += '<';
        out += p;
        out += "is><";
        out += p;
        out += c.preserve ? "t xml:space=\"preserve\">" : "t>";
        appendCellText(out, c.v);
        out += "</";
        out += p;
        out += "t></";
        out += p;
        out += "is>";
        break;
    case CellKind::RichInline:
        out += '<';
        out += p;
        out += "is>";
        out += c.v;
        out += "</";
        out += p;
        out += "is>";
        break;
    // The remaining kinds share the v element; the t attribute written above tells them apart.
    default:
        out += '<';
        out += p;
        out += "v>";
        appendCellText(out, c.v);
        out += "</";
        out += p;
        out += "v>";
        break;
    }
    if (hasChildren)
        out += c.x->children;
    out += "</";
    out += p;
    out += "c>";
}

}  // namespace

// Rows with neither cells nor attributes, which ensureRow can leave behind, are dropped; a row
// with attributes alone, such as a height, stays.
void writeSheetData(std::string& out, const SheetModel& model) {
    const std::string& p = model.prefix;
    for (const Row& row : model.rows) {
        if (row.cells.empty() && row.attrs.empty())
            continue;
        out += '<';
        out += p;
        out += "row r=\"";
        appendInt(out, row.r);
        out += '"';
        out += row.attrs;
        if (row.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell& c : row.cells)
            writeCell(out, p, row.r, c);
        out += "</";
        out += p;
        out += "row>";
    }
}

}  // namespace wb::detail
