/*
 * Opens a spreadsheet package or builds a blank one, lets callers read and edit cells, rows, names
 * and headers, and writes the result as a new package. Loading turns the parts that can be edited
 * into XML trees and cell models held by Impl; edits change these and set dirty flags, and save
 * collects the changed parts and replaces them in a copy of the original bytes. Sheets are
 * addressed by their index among the worksheets, which differs from the position in the file when
 * chart sheets are present. Failures throw WorkbookError, whose fault selects the text shown to
 * users.
 */
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookInternal.h"

#include "platform/text/Currency.h"
#include "platform/text/Words.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <set>

namespace wb {

using namespace detail;

WorkbookError::WorkbookError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// what() carries the technical text; userText, when given, is what userMessage returns in place of
// a sentence chosen by the fault.
WorkbookError::WorkbookError(Fault fault, const QString& file, const QString& message, const QString& userText)
    : std::runtime_error(message.toStdString()), m_message(message), m_fault(fault), m_file(file), m_userText(userText) {}

// A text given by the thrower wins. Otherwise the fault picks a sentence around the file name;
// OutsideSheet and Misuse have none of their own and end in the general one, which leaves out the
// file when none is known.
QString WorkbookError::userMessage() const {
    if (!m_userText.isEmpty())
        return m_userText;
    const QString file = QDir::toNativeSeparators(m_file);
    switch (m_fault) {
    case Fault::Missing:
        return QStringLiteral("Файл %1 не знайдено.").arg(file);
    case Fault::Unreadable:
        return QStringLiteral("Файл %1 неможливо прочитати.").arg(file);
    case Fault::Damaged:
        return QStringLiteral("Файл %1 не є книгою Excel або пошкоджений.").arg(file);
    case Fault::Macros:
        return QStringLiteral("Файл %1 є книгою Excel з макросами; такі книги не заповнюються.").arg(file);
    case Fault::CannotWrite:
        return QStringLiteral("Файл %1 неможливо записати.").arg(file);
    case Fault::OutsideSheet:
    case Fault::Misuse:
        break;
    }
    return file.isEmpty() ? QStringLiteral("Книгу Excel неможливо заповнити.")
                          : QStringLiteral("Книгу Excel %1 неможливо заповнити.").arg(file);
}

namespace {

// Relationship and content types are matched by their last segment, so that both the transitional
// and the strict namespaces are understood.
const char* const kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// New relationships are written with this base, the transitional form; reading compares the last
// segment through relTypeIs.
const char* const kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kWorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const kTemplateType = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
const char* const kWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const kStylesType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// Parts larger than this are refused rather than read: a damaged or hostile archive may claim any size.
constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

// Child order of the elements edited here, as the schema of each part lays it down. insertInOrder
// places new elements by these lists; an element missing from its list would be put first in its
// parent.
const std::vector<std::string_view> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews",
    "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
const std::vector<std::string_view> kWorksheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks",
    "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
    "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture",
    "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
const std::vector<std::string_view> kHeaderFooterOrder = {"oddHeader", "oddFooter", "evenHeader",
                                                          "evenFooter", "firstHeader", "firstFooter"};
const std::vector<std::string_view> kStylesOrder = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs",
                                                    "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The slash before the last segment must be there too, so asking for sheet does not accept a type
// ending in worksheet.
bool relTypeIs(const pugi::xml_node& rel, std::string_view last) {
    const std::string_view type(rel.attribute("Type").value());
    return type.size() > last.size() && endsWith(type, last) && type[type.size() - last.size() - 1] == '/';
}

// Keeps the closing slash: xl/workbook.xml gives xl/, and a part at the top gives an empty string,
// so a name can be appended to either.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// xl/workbook.xml gives xl/_rels/workbook.xml.rels. Without a slash lastIndexOf returns -1, and
// left(0) and mid(0) still give the right pieces.
QString relsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The part a relationship of `source` points at ("" for the package's own relationships).
QString resolveTarget(const QString& source, const QString& target) {
    // Percent escapes are decoded because parts are looked up by their plain names. A target with
    // a leading slash counts from the package root, others from the source's folder:
    // ../media/a.png seen from xl/worksheets/sheet1.xml becomes xl/media/a.png. The result has no
    // leading slash, and a .. that would climb above the root is dropped.
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    QString path = t.startsWith(u'/') ? t.mid(1) : folderOf(source) + t;
    QStringList out;
    for (const QString& seg : path.split(u'/')) {
        if (seg.isEmpty() || seg == u".")
            continue;
        if (seg == u"..") {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(u'/');
}

// to_chars without a format gives the shortest text that reads back as the same double, 0.1 as
// 0.1, and does not depend on the locale's decimal sign.
std::string numberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Trims the fixed four decimals: 12.5000 becomes 12.5, while 100.0000 loses its zeros and then its
// point. The trimming of zeros stops at the point, so the zeros of 100 itself stay. A negative
// zero is written as 0.
std::string currencyText(Currency c) {
    QString s = c.toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == u"-0")
        s = QStringLiteral("0");
    return toUtf8(s);
}

// The format code of a built-in number format, as far as the program needs to know them.
QString builtinFormat(int id) {
    // Ids without a case here give General. That includes 27 to 36 and 50 to 58, which
    // isDateFormat still recognises by number alone.
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    // The backslashes break up a run of two question marks and a slash, which a compiler with
    // trigraphs turned on would read as a single backslash.
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

// Tells whether a format already shows a date, so that derivedDateStyle can leave it alone.
// Built-in formats are judged by id; the code is scanned from id 164 up, where custom formats
// begin. For example 0.00 is no date, dd.mm.yyyy is one, and [h]:mm is one because of its bracket
// for elapsed time.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (id < 164)
        return false;
    // Letters of dates and times outside quoted texts, escapes and [colour] / [condition] brackets.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // The character after a backslash, underscore or asterisk is a literal, a width or a
        // filler, so a d there says nothing about dates.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            // A bracket holding just h, m or s, single or doubled, counts elapsed time. Other
            // brackets are skipped whole, since their letters would be taken for date codes, such
            // as the d in [Red]; an unclosed one ends the scan.
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s" || inside == u"ss")
                return true;
            i = end < 0 ? code.size() : end;
            continue;
        }
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

struct Sections {
    QString left, center, right;
};

// A header or footer text in its three sections; text before any section code is centred.
Sections splitSections(const QString& text) {
    // A&LB&RC gives the centre A, the left B and the right C. A section code met a second time
    // continues its section.
    Sections s;
    QString* current = &s.center;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u'L' || n == u'C' || n == u'R') {
                current = n == u'L' ? &s.left : n == u'C' ? &s.center : &s.right;
                ++i;
                continue;
            }
            *current += text[i];
            *current += n;
            // Both characters of another code are taken at once, so in && the second ampersand
            // cannot start a code: &&L stays in the current section as && followed by a plain L.
            ++i;
            continue;
        }
        *current += text[i];
    }
    return s;
}

// Puts a code before each section that has text, so text that came without a code returns with &C
// before it. Three empty sections give an empty string, which setHeaderFooterCenter tests for.
QString joinSections(const Sections& s) {
    QString out;
    if (!s.left.isEmpty())
        out += QStringLiteral("&L") + s.left;
    if (!s.center.isEmpty())
        out += QStringLiteral("&C") + s.center;
    if (!s.right.isEmpty())
        out += QStringLiteral("&R") + s.right;
    return out;
}

// Moves an area along with inserted or deleted rows; false means that nothing of it is left on the
// sheet, and the area must then not be used. Inserting 2 rows at 5 turns rows 3 to 6 into 3 to 8
// and rows 5 to 6 into 7 to 8: an area starting at the insertion point moves as a whole, one
// around it grows.
bool shiftArea(Area& a, const RowShift& shift) {
    if (shift.kind == RowShift::Insert) {
        if (a.row1 >= shift.first)
            a.row1 += shift.count;
        if (a.row2 >= shift.first)
            a.row2 += shift.count;
        if (a.row1 > kMaxRows)
            return false;
        a.row2 = std::min(a.row2, kMaxRows);
        return true;
    }
    // An end inside the deleted rows is pulled to their edge. Deleting rows 5 and 6 turns rows 3
    // to 5 into 3 to 4 and rows 6 to 9 into 5 to 7. Rows 5 to 6 get the start 5 and the end 4,
    // which tells that the area is gone.
    const int first = shift.first, last = shift.last();
    const int r1 = (a.row1 >= first && a.row1 <= last) ? first : (a.row1 > last ? a.row1 - shift.count : a.row1);
    const int r2 = (a.row2 >= first && a.row2 <= last) ? first - 1 : (a.row2 > last ? a.row2 - shift.count : a.row2);
    if (r2 < r1)
        return false;
    a.row1 = r1;
    a.row2 = r2;
    return true;
}

// Written by hand so that writeSheet can put text of its own between start and end; printing the
// node would bring its children along. Attribute values come decoded from the tree and are escaped
// again.
void appendStartTag(std::string& out, const pugi::xml_node& element) {
    out += '<';
    out += element.name();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        appendEscaped(out, a.value(), true);
        out += '"';
    }
    out += '>';
}

void appendEndTag(std::string& out, const pugi::xml_node& element) {
    out += "</";
    out += element.name();
    out += '>';
}

// The parts of an empty workbook with one sheet. They refer to each other by part name and
// relationship id, so a change to one has to be followed in the others. addSheet uses the sheet
// text again for new sheets, and loadStyles the styles text for a workbook that has none.
const char* const kBlankTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
const char* const kBlankRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char* const kBlankWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>)"
    R"(<calcPr calcId="0" fullCalcOnLoad="1"/></workbook>)";
const char* const kBlankWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
const char* const kBlankSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/>)"
    R"(<sheetData/><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
// Spreadsheet programs reserve the first two fills for none and gray125, so both are listed though
// the one cell format uses just the first.
const char* const kBlankStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

}  // namespace

// ---- the workbook's state ------------------------------------------------------------------------------

struct SheetRec {
    // Formulas and lookups find the sheet by this text, so it has to agree with the name attribute
    // of node.
    QString name;
    QString part;
    pugi::xml_node node;  // its <sheet> element in the workbook part
    // Tells that doc or model differ from the package; a save leaves the part of an unmarked sheet
    // as it was, apart from sheets made by addSheet.
    bool dirty = false;
    pugi::xml_document doc;
    // A handle into doc, valid as long as doc lives and the element stays in the tree. writeSheet
    // finds the place for the rows by comparing against it.
    pugi::xml_node data;  // the emptied <sheetData> of doc, where the model's rows are written
    SheetModel model;
};

// Parts come from three stores: the archive, memParts for a blank workbook and added for parts
// made since. readPart asks added first and the archive last, and removed hides a name from
// hasPart. The parts that get edited are also held as trees, which count from then on and are
// printed again at a save.
struct Workbook::Impl {
    QString path;
    QString file;          // how technical texts name the package
    QByteArray bytes;      // the template as read; libzip reads from it while the workbook lives
    zip_t* zip = nullptr;
    std::map<QString, std::string> memParts;  // parts that exist only here (a blank workbook)
    // Lower case because part names compare without regard to case. The indexes also hold in the
    // copy that save writes, as it starts from the same bytes.
    std::map<QString, zip_uint64_t> entries;  // lower-case name -> index in the archive
    std::map<QString, std::string> added;     // parts made here, written on save
    std::set<QString> removed;

    pugi::xml_document types;
    bool typesDirty = false;
    QString bookPart;
    pugi::xml_document book;
    QString bookRelsPart;
    pugi::xml_document bookRels;
    bool relsDirty = false;
    // Worksheets alone, in file order; position() gives the place of one among all sheet elements.
    std::vector<std::unique_ptr<SheetRec>> sheets;
    pugi::xml_node sheetsNode;
    QVector<DefinedName> names;
    // nameNodes[i] is the element behind names[i]; adding or removing a name has to touch both.
    std::vector<pugi::xml_node> nameNodes;
    // A Shared cell stores an index into this list, so the order of the part must be kept.
    std::vector<QString> sharedStrings;
    bool date1904 = false;

    QString stylesPart;
    pugi::xml_document styles;
    bool stylesLoaded = false;
    bool stylesDirty = false;
    std::map<int, QString> customFormats;
    std::vector<int> xfFormat;  // number format of each cell format
    // From the original format index and whether a time is shown to the date format made from it,
    // so a column of dates adds one format and not one per cell.
    std::map<std::pair<int, int>, int> derivedStyles;

    ~Impl() {
        // The archive reads from bytes. Members are destroyed after this body has run, so the
        // buffer is still there, and discarding closes the archive without writing.
        if (zip)
            zip_discard(zip);
    }

    [[noreturn]] void fail(const QString& what, WorkbookError::Fault fault = WorkbookError::Fault::Damaged,
                           const QString& userText = QString()) const {
        throw WorkbookError(fault, path, file + QStringLiteral(": ") + what, userText);
    }
    // For mistakes of the calling code, such as a bad index, as opposed to faults of the file.
    [[noreturn]] void misuse(const QString& what) const { fail(what, WorkbookError::Fault::Misuse); }
    // A position as a user names it: the cell's name when it is on the sheet, else its row and
    // column numbers (a row 0 or a column past XFD has no name of its own).
    static QString positionText(int row, int column, bool ukrainian) {
        if (row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns)
            return cellName(row, column);
        return (ukrainian ? QStringLiteral("рядок %1, стовпець %2") : QStringLiteral("row %1, column %2")).arg(row).arg(column);
    }
    // Cells of a block of `rows` x `columns` from (row, column) that the sheet cannot hold.
    [[noreturn]] void failOutside(const QString& sheetName, int row, int column, int rows, int columns) const {
        const QString shown = QDir::toNativeSeparators(path.isEmpty() ? QStringLiteral("нова книга") : path);
        const bool startsOnSheet = row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
        // A start that is off the sheet is reported by itself, as is a single cell; the size of a
        // block is named when it starts on the sheet and runs past its end.
        if (!startsOnSheet || (rows == 1 && columns == 1))
            fail(QStringLiteral("sheet \"%1\": %2 lies outside the sheet").arg(sheetName, positionText(row, column, false)),
                 WorkbookError::Fault::OutsideSheet,
                 QStringLiteral("Клітинка (%1) лежить поза аркушем «%2» книги %3.")
                     .arg(positionText(row, column, true), sheetName, shown));
        fail(QStringLiteral("sheet \"%1\": the block of %2 rows and %3 columns from %4 runs past the sheet's end")
                 .arg(sheetName).arg(rows).arg(columns).arg(cellName(row, column)),
             WorkbookError::Fault::OutsideSheet,
             QStringLiteral("Блок з %1 і %2 від клітинки %3 виходить за межі аркуша «%4» книги %5.")
                 .arg(text::counted(rows, QStringLiteral("рядка"), QStringLiteral("рядків"), QStringLiteral("рядків")),
                      text::counted(columns, QStringLiteral("стовпця"), QStringLiteral("стовпців"),
                                    QStringLiteral("стовпців")),
                      cellName(row, column), sheetName, shown));
    }

    bool hasPart(const QString& name) const {
        // removed is asked first, as the stores below still hold the bytes of a dropped part.
        if (removed.count(name))
            return false;
        return added.count(name) || memParts.count(name) || entries.count(name.toLower());
    }

    std::string readPart(const QString& name) const {
        if (const auto it = added.find(name); it != added.end())
            return it->second;
        if (const auto it = memParts.find(name); it != memParts.end())
            return it->second;
        const auto e = entries.find(name.toLower());
        if (!zip || e == entries.end())
            fail(QStringLiteral("the package has no part %1").arg(name));
        const zip_uint64_t index = e->second;
        zip_stat_t st;
        zip_stat_init(&st);
        // The size has to be known before memory is set aside, and it is held against kMaxPartSize
        // first, so a false claim in the archive does not lead to a huge allocation.
        if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("part %1 cannot be read (%2)").arg(name, QString::fromUtf8(zip_strerror(zip))));
        if (st.size > kMaxPartSize)
            fail(QStringLiteral("part %1 is too large").arg(name));
        zip_file_t* f = zip_fopen_index(zip, index, 0);
        if (!f)
            fail(QStringLiteral("part %1 cannot be read (%2)").arg(name, QString::fromUtf8(zip_strerror(zip))));
        std::string out(size_t(st.size), '\0');
        zip_uint64_t done = 0;
        // zip_fread may give fewer bytes than asked for, so reading goes on until the stated size
        // is reached or a call yields nothing.
        while (done < st.size) {
            const zip_int64_t n = zip_fread(f, out.data() + done, st.size - done);
            if (n <= 0)
                break;
            done += zip_uint64_t(n);
        }
        char probe;
        // One more byte is asked for: 0 means that the data ends where the archive says, and it is
        // on reaching the end that libzip compares the checksum. The error text is fetched before
        // zip_fclose frees the handle.
        const zip_int64_t tail = done == st.size ? zip_fread(f, &probe, 1) : -1;
        const QString error = QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
        if (done != st.size || tail != 0)
            fail(QStringLiteral("part %1 is damaged (%2)").arg(name, error));
        return out;
    }

    void parse(pugi::xml_document& doc, const QString& name) const { parsePart(doc, readPart(name), path, file, name); }

    // --- relationships and content types
    pugi::xml_node contentOverride(const QString& part) const {
        // PartName starts with a slash while part names in this code do not.
        const QString wanted = u'/' + part;
        for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling())
            if (localName(o) == "Override" && fromUtf8(o.attribute("PartName").value()).compare(wanted, Qt::CaseInsensitive) == 0)
                return o;
        return {};
    }

    // An Override naming the part goes before the Default of its extension, as package rules have
    // it. An empty result means that the package gives no type.
    QString contentTypeOf(const QString& part) const {
        if (pugi::xml_node o = contentOverride(part))
            return fromUtf8(o.attribute("ContentType").value());
        const QString ext = QFileInfo(part).suffix();
        for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling())
            if (localName(o) == "Default" && fromUtf8(o.attribute("Extension").value()).compare(ext, Qt::CaseInsensitive) == 0)
                return fromUtf8(o.attribute("ContentType").value());
        return {};
    }

    // Does nothing when the Override already fits, so typesDirty stays unset and the list is not
    // rewritten without need. A missing entry is added as an Override; Default entries are not
    // touched, as they speak for other parts too.
    void setContentType(const QString& part, const char* type) {
        pugi::xml_node o = contentOverride(part);
        if (o && std::string_view(o.attribute("ContentType").value()) == type)
            return;
        if (!o) {
            pugi::xml_node root = types.document_element();
            o = root.append_child((prefixOf(root) + "Override").c_str());
            o.append_attribute("PartName").set_value(toUtf8(u'/' + part).c_str());
            o.append_attribute("ContentType");
        }
        o.attribute("ContentType").set_value(type);
        typesDirty = true;
    }

    pugi::xml_node relOfType(std::string_view last) const {
        for (pugi::xml_node r = bookRels.document_element().first_child(); r; r = r.next_sibling())
            if (localName(r) == "Relationship" && relTypeIs(r, last))
                return r;
        return {};
    }

    QString newRelId() const {
        std::set<std::string> ids;
        for (pugi::xml_node r = bookRels.document_element().first_child(); r; r = r.next_sibling())
            ids.insert(r.attribute("Id").value());
        // The search starts past the number of ids found. addRel calls this after appending its
        // element, whose Id is still missing and counts as an empty one, so with rId1 and rId2
        // present the first try is rId4. A number already taken is stepped over.
        for (int n = int(ids.size()) + 1;; ++n) {
            const std::string id = "rId" + std::to_string(n);
            if (!ids.count(id))
                return QString::fromStdString(id);
        }
    }

    pugi::xml_node addRel(const char* type, const QString& part) {
        pugi::xml_node root = bookRels.document_element();
        pugi::xml_node r = root.append_child((prefixOf(root) + "Relationship").c_str());
        const QString id = newRelId();
        r.append_attribute("Id").set_value(toUtf8(id).c_str());
        r.append_attribute("Type").set_value((std::string(kRelTypeBase) + type).c_str());
        const QString folder = folderOf(bookPart);
        // A part below the workbook's folder is written relative to it, xl/worksheets/sheet2.xml
        // as worksheets/sheet2.xml; others get a path from the root with a leading slash.
        // resolveTarget reads both.
        const QString target = part.startsWith(folder) ? part.mid(folder.size()) : u'/' + part;
        r.append_attribute("Target").set_value(toUtf8(target).c_str());
        relsDirty = true;
        return r;
    }

    QString freePartName(const QString& folder, const QString& stem) const {
        for (int n = 1;; ++n) {
            const QString name = folder + stem + QString::number(n) + QStringLiteral(".xml");
            // Removed names are passed over as well: save deletes them from the archive, and
            // hasPart would go on hiding a new part under such a name.
            if (!hasPart(name) && !removed.count(name))
                return name;
        }
    }

    // --- loading
    void load();
    void loadSheet(SheetRec& s);
    void loadStyles();

    // Bounds check for indexes that come from callers; the message counts sheets from 1.
    SheetRec& sheet(int index) const {
        if (index < 0 || index >= int(sheets.size()))
            misuse(QStringLiteral("there is no sheet %1 (the workbook has %2)").arg(index + 1).arg(sheets.size()));
        return *sheets[size_t(index)];
    }
    int position(int sheetIndex) const;  // index among all <sheet> elements

    // --- formats
    int styleFormat(int style);
    int derivedDateStyle(int style, bool withTime);
    QString formatCode(int id) const {
        // A code in the styles part wins over the built-in one with the same id.
        const auto it = customFormats.find(id);
        return it != customFormats.end() ? it->second : builtinFormat(id);
    }

    // --- rows
    void moveRows(int sheetIndex, const RowShift& shift);
    void writeValue(SheetRec& s, Cell& cell, const QVariant& value);

    // The parts copied as they are must be sound too: a spreadsheet program refuses a package
    // with a malformed XML part, a relationship to a missing part or a part without content type,
    // so a damaged template is refused here, before anything is filled.
    void checkPackage() const {
        // Needs types and entries, so it runs after load. Parts that are not XML are checked for a
        // content type alone; XML parts are parsed to see that they are well-formed, and in lists
        // of relationships each internal target must exist.
        for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i) {
            const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            const QString name = raw ? QString::fromUtf8(raw) : QString();
            if (name.isEmpty() || name.endsWith(u'/') || name == u"[Content_Types].xml")
                continue;
            if (contentTypeOf(name).isEmpty())
                fail(QStringLiteral("part %1 has no content type").arg(name));
            const bool rels = name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
            if (!rels && !name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                continue;
            pugi::xml_document doc;
            parse(doc, name);
            if (!rels)
                continue;
            refuseStrayContent(doc, name, "Relationships", {{"Relationship", {"Id", "Type", "Target"}}});
            const qsizetype at = name.lastIndexOf(QLatin1String("_rels/"));
            // The part a list belongs to: xl/_rels/workbook.xml.rels loses _rels/ (6 characters)
            // and .rels (5) and gives xl/workbook.xml. For _rels/.rels nothing is left, which
            // resolveTarget takes as the package root.
            const QString source = at < 0 ? QString() : name.left(at) + name.mid(at + 6).chopped(5);
            std::set<std::string> ids;
            for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
                if (localName(r) == "Relationship" && !ids.insert(r.attribute("Id").value()).second)
                    fail(QStringLiteral("part %1 holds relationship %2 more than once")
                             .arg(name, QString::fromUtf8(r.attribute("Id").value())));
                // External targets are addresses outside the package, so there is no part to look
                // for.
                if (localName(r) != "Relationship" || std::string_view(r.attribute("TargetMode").value()) == "External")
                    continue;
                const QString target = resolveTarget(source, fromUtf8(r.attribute("Target").value()));
                if (!hasPart(target))
                    fail(QStringLiteral("part %1 refers to %2, which the package lacks").arg(name, target));
            }
        }
        for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling())
            if (localName(o) == "Override") {
                const QString part = fromUtf8(o.attribute("PartName").value()).mid(1);
                if (!hasPart(part))
                    fail(QStringLiteral("[Content_Types].xml names part %1, which the package lacks").arg(part));
            }
    }

    // Looks at direct children alone; a null parent has none and passes. The views in seen point
    // into the node names, which the tree keeps alive during the call.
    void refuseRepeated(const pugi::xml_node& parent, const QString& part, const std::vector<std::string_view>& locals) const {
        std::set<std::string_view> seen;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const std::string_view n = localName(c);
            if (std::find(locals.begin(), locals.end(), n) != locals.end() && !seen.insert(n).second)
                fail(QStringLiteral("part %1 holds more than one <%2>").arg(part, QString::fromUtf8(n.data(), qsizetype(n.size()))));
        }
    }

    // The package's own parts (content types, relationships) have a fixed form that readers of
    // packages check: an element of another name, text between the entries or an entry without
    // its attributes makes them refuse the package, so such a template is refused here.
    void refuseStrayContent(const pugi::xml_document& doc, const QString& part, std::string_view rootName,
                            const std::vector<std::pair<std::string_view, std::vector<const char*>>>& entries) const {
        const pugi::xml_node root = doc.document_element();
        if (localName(root) != rootName)
            fail(QStringLiteral("part %1 is not a list of %2").arg(part, QString::fromLatin1(rootName.data(), qsizetype(rootName.size()))));
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            // Comments, processing instructions and blank text between the entries carry no
            // meaning and pass. Other nodes have to be an element from the list of entries, with
            // the attributes named there.
            if (n.type() == pugi::node_comment || n.type() == pugi::node_pi)
                continue;
            if (n.type() == pugi::node_pcdata) {
                const std::string_view t(n.value());
                if (t.find_first_not_of(" \t\r\n") == std::string_view::npos)
                    continue;
            }
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
                return n.type() == pugi::node_element && localName(n) == e.first;
            });
            if (entry == entries.end())
                fail(QStringLiteral("part %1 holds something else than its entries: %2").arg(part, fromUtf8(writeNode(n)).left(60)));
            for (const char* attribute : entry->second)
                if (!n.attribute(attribute))
                    fail(QStringLiteral("part %1 holds an entry without %2").arg(part, QString::fromLatin1(attribute)));
        }
    }

    // A part or a content type listed twice leaves it open which entry counts; spreadsheet programs
    // refuse such a package, and saving it could keep one entry of a part it drops.
    void refuseDuplicateEntries() const {
        // Compared in lower case as the keys of entries are: two names differing in case alone
        // would share one slot there, and the later would hide the earlier.
        std::set<QString> parts;
        for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i) {
            const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            const QString name = raw ? QString::fromUtf8(raw) : QString();
            if (!parts.insert(name.toLower()).second)
                fail(QStringLiteral("the package holds part %1 more than once").arg(name));
        }
        std::set<QString> overrides, defaults;
        for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling()) {
            if (localName(o) == "Override" &&
                !overrides.insert(fromUtf8(o.attribute("PartName").value()).toLower()).second)
                fail(QStringLiteral("[Content_Types].xml gives part %1 more than one content type")
                         .arg(fromUtf8(o.attribute("PartName").value())));
            if (localName(o) == "Default" && !defaults.insert(fromUtf8(o.attribute("Extension").value()).toLower()).second)
                fail(QStringLiteral("[Content_Types].xml gives extension %1 more than one content type")
                         .arg(fromUtf8(o.attribute("Extension").value())));
        }
    }

    // Takes a part out of the package with every entry that names it: its content type, every
    // relationship to it and its own relationships.
    void dropPart(const QString& part);

    // --- saving
    std::map<QString, std::string> changedParts();
    std::string writeSheet(SheetRec& s);
};

// Turns an index into sheets into the number of sheet elements before it, charts included, which
// is what localSheetId means. With a worksheet, a chart and a worksheet, index 1 gives position 2.
// A result of -1 means that the element is not in the list.
int Workbook::Impl::position(int sheetIndex) const {
    int pos = 0;
    for (pugi::xml_node n = sheetsNode.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || localName(n) != "sheet")
            continue;
        if (n == sheets[size_t(sheetIndex)]->node)
            return pos;
        ++pos;
    }
    return -1;
}

// Reads the package from the outside in: content types, the root relationships that name the
// workbook part, the workbook with its own relationships, then sheets, names, shared strings and
// styles. The order follows need: contentTypeOf reads types, a sheet's part comes from bookRels,
// and names need the table that maps sheet positions to worksheets.
void Workbook::Impl::load() {
    parse(types, QStringLiteral("[Content_Types].xml"));
    // A blank workbook skips both checks: its texts are constants of the program, and
    // refuseDuplicateEntries walks an archive that it does not have.
    if (zip) {
        refuseStrayContent(types, QStringLiteral("[Content_Types].xml"), "Types",
                           {{"Default", {"Extension", "ContentType"}}, {"Override", {"PartName", "ContentType"}}});
        refuseDuplicateEntries();
    }
    pugi::xml_document rootRels;
    parse(rootRels, QStringLiteral("_rels/.rels"));
    for (pugi::xml_node r = rootRels.document_element().first_child(); r; r = r.next_sibling())
        if (localName(r) == "Relationship" && relTypeIs(r, "officeDocument")) {
            bookPart = resolveTarget(QString(), fromUtf8(r.attribute("Target").value()));
            break;
        }
    if (bookPart.isEmpty())
        fail(QStringLiteral("the package names no workbook part"));
    const QString type = contentTypeOf(bookPart);
    // Tested before the general check of the type, so that a workbook with macros gets a message
    // of its own instead of being called damaged.
    if (type.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive))
        fail(QStringLiteral("workbooks with macros are not supported"), WorkbookError::Fault::Macros);
    // Templates are accepted too; changedParts gives them the type of an ordinary workbook at a
    // save.
    if (type != QLatin1String(kWorkbookType) && type != QLatin1String(kTemplateType))
        fail(QStringLiteral("%1 is not a spreadsheet workbook (content type \"%2\")").arg(bookPart, type));

    parse(book, bookPart);
    pugi::xml_node root = book.document_element();
    if (localName(root) != "workbook")
        fail(QStringLiteral("part %1 is not a workbook").arg(bookPart));
    refuseRepeated(root, bookPart, {"workbookPr", "sheets", "definedNames", "calcPr"});
    if (pugi::xml_node pr = child(root, "workbookPr")) {
        const std::string_view v(pr.attribute("date1904").value());
        // An XML boolean may be written as 1 or true. The flag picks the day count that writeValue
        // uses for dates.
        date1904 = v == "1" || v == "true";
    }
    bookRelsPart = relsPartOf(bookPart);
    parse(bookRels, bookRelsPart);

    sheetsNode = child(root, "sheets");
    if (!sheetsNode)
        fail(QStringLiteral("the workbook lists no sheets"));
    std::vector<int> worksheetAt;  // <sheet> position -> worksheet index or -1
    for (pugi::xml_node n = sheetsNode.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || localName(n) != "sheet")
            continue;
        std::string id;
        // The relationship id is the id attribute under some prefix, usually r:id; the prefix
        // itself is free, so the local name is compared and a bare id is passed over.
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            if (localName(a.name()) == "id" && std::string_view(a.name()) != "id")
                id = a.value();
        pugi::xml_node rel;
        for (pugi::xml_node r = bookRels.document_element().first_child(); r; r = r.next_sibling())
            if (localName(r) == "Relationship" && id == r.attribute("Id").value())
                rel = r;
        const QString name = fromUtf8(n.attribute("name").value());
        if (!rel)
            fail(QStringLiteral("sheet \"%1\" has no part").arg(name));
        if (!relTypeIs(rel, "worksheet")) {
            // A chart, dialog or macro sheet is kept as it stands; an entry naming any other part
            // (the calculation chain, which a save drops) would leave the saved book a sheet
            // without its part.
            if (!relTypeIs(rel, "chartsheet") && !relTypeIs(rel, "dialogsheet") && !relTypeIs(rel, "xlMacrosheet") &&
                !relTypeIs(rel, "xlIntlMacrosheet"))
                fail(QStringLiteral("sheet \"%1\" names a part that is no sheet").arg(name));
            // The sheet still takes its place in the table, so later positions stay right:
            // worksheet, chart, worksheet gives 0, -1, 1.
            worksheetAt.push_back(-1);
            continue;
        }
        auto s = std::make_unique<SheetRec>();
        s->name = name;
        s->part = resolveTarget(bookPart, fromUtf8(rel.attribute("Target").value()));
        // Two sheets over one part would each write it at a save, the later over the earlier's
        // changes: no spreadsheet program makes such a book.
        for (const auto& other : sheets)
            if (other->part.compare(s->part, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("sheets \"%1\" and \"%2\" name one part, %3").arg(other->name, name, s->part));
        s->node = n;
        worksheetAt.push_back(int(sheets.size()));
        sheets.push_back(std::move(s));
    }
    if (sheets.empty())
        fail(QStringLiteral("the workbook has no worksheet"));
    for (auto& s : sheets)
        loadSheet(*s);

    if (pugi::xml_node dn = child(root, "definedNames")) {
        for (pugi::xml_node n = dn.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || localName(n) != "definedName")
                continue;
            DefinedName name;
            name.name = fromUtf8(n.attribute("name").value());
            if (pugi::xml_attribute a = n.attribute("localSheetId")) {
                // localSheetId counts all sheets and so goes through worksheetAt. With the table
                // 0, -1, 1 the value 2 means worksheet 1, while the value 1, the chart, and a
                // value past the end give OtherSheetScope.
                const int pos = a.as_int(-1);
                name.sheet = pos >= 0 && pos < int(worksheetAt.size()) && worksheetAt[size_t(pos)] >= 0
                                 ? worksheetAt[size_t(pos)]
                                 : DefinedName::OtherSheetScope;
            }
            name.formula = fromUtf8(n.child_value());
            names.append(name);
            nameNodes.push_back(n);
        }
    }

    if (pugi::xml_node rel = relOfType("sharedStrings")) {
        const QString part = resolveTarget(bookPart, fromUtf8(rel.attribute("Target").value()));
        pugi::xml_document sst;
        parse(sst, part);
        // Rich strings are flattened to the text of their runs; phonetic text sits in other
        // elements and is left out. An empty si still takes its slot, as cells count the entries
        // by position.
        for (pugi::xml_node si = sst.document_element().first_child(); si; si = si.next_sibling()) {
            if (si.type() != pugi::node_element || localName(si) != "si")
                continue;
            std::string text;
            for (pugi::xml_node k = si.first_child(); k; k = k.next_sibling()) {
                if (localName(k) == "t")
                    text += k.child_value();
                else if (localName(k) == "r")
                    text += child(k, "t").child_value();
            }
            sharedStrings.push_back(unescapeText(fromUtf8(text)));
        }
    }
    if (pugi::xml_node rel = relOfType("styles"))
        stylesPart = resolveTarget(bookPart, fromUtf8(rel.attribute("Target").value()));
    // Read now, so that a damaged part stops the template before anything is filled.
    if (!stylesPart.isEmpty() && hasPart(stylesPart))
        loadStyles();
}

// Splits a worksheet in two: cells and merged areas go into the model, the rest stays in the tree.
// addSheet uses it too, on a part it has just put into added.
void Workbook::Impl::loadSheet(SheetRec& s) {
    parse(s.doc, s.part);
    pugi::xml_node root = s.doc.document_element();
    if (localName(root) != "worksheet")
        fail(QStringLiteral("part %1 is not a worksheet").arg(s.part));
    // Elements that are edited here must be there once: a second one would keep what the first
    // loses, or the other way round.
    refuseRepeated(root, s.part, {"dimension", "sheetData", "mergeCells", "headerFooter"});
    // A sheet without a headerFooter hands over a null node, which has no children to repeat.
    refuseRepeated(child(root, "headerFooter"), s.part, kHeaderFooterOrder);
    pugi::xml_node data = child(root, "sheetData");
    // writeSheet needs the element as the place where the rows go, so a sheet that lacks it gets
    // one in schema order.
    if (!data)
        data = insertInOrder(root, "sheetData", kWorksheetOrder);
    s.data = data;
    readSheetData(data, s.model, path, file + QStringLiteral(": sheet \"") + s.name + u'"');
    if (pugi::xml_node mc = child(root, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m; m = m.next_sibling()) {
            if (m.type() != pugi::node_element || localName(m) != "mergeCell")
                continue;
            if (const std::optional<Area> a = parseArea(fromUtf8(m.attribute("ref").value())))
                s.model.merges.push_back(*a);
        }
    }
    // Merged areas that overlap make spreadsheet programs repair the sheet; moving rows would carry
    // the fault into every saved workbook.
    for (size_t i = 0; i < s.model.merges.size(); ++i)
        for (size_t k = i + 1; k < s.model.merges.size(); ++k) {
            const Area& a = s.model.merges[i];
            const Area& b = s.model.merges[k];
            // Two areas overlap when they do so in rows and in columns. A1:B2 and B2:C3 share B2;
            // for A1:B2 and C1:D2 the test b.col1 <= a.col2 compares 3 with 2 and fails.
            if (a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2)
                fail(QStringLiteral("sheet \"%1\": merged cells %2 and %3 overlap").arg(s.name, areaName(a), areaName(b)));
        }
}

// Reads the styles part once. load calls it when the workbook has the part; otherwise the first
// date or format query gets here and the part is made from the blank text, together with its
// relationship and content type. The flag is set last, after parsing has succeeded.
void Workbook::Impl::loadStyles() {
    if (stylesLoaded)
        return;
    if (stylesPart.isEmpty() || !hasPart(stylesPart)) {
        // A workbook may come without formats; a date needs one, so the part is made here.
        stylesPart = stylesPart.isEmpty() ? folderOf(bookPart) + QStringLiteral("styles.xml") : stylesPart;
        added[stylesPart] = kBlankStyles;
        if (!relOfType("styles"))
            addRel("styles", stylesPart);
        setContentType(stylesPart, kStylesType);
    }
    parse(styles, stylesPart);
    pugi::xml_node root = styles.document_element();
    if (pugi::xml_node nf = child(root, "numFmts"))
        for (pugi::xml_node f = nf.first_child(); f; f = f.next_sibling())
            if (localName(f) == "numFmt")
                customFormats[f.attribute("numFmtId").as_int()] = fromUtf8(f.attribute("formatCode").value());
    // xfFormat follows the order of the xf elements, since the s attribute of a cell is an index
    // into them.
    if (pugi::xml_node xfs = child(root, "cellXfs"))
        for (pugi::xml_node xf = xfs.first_child(); xf; xf = xf.next_sibling())
            if (localName(xf) == "xf")
                xfFormat.push_back(xf.attribute("numFmtId").as_int(0));
    stylesLoaded = true;
}

// A cell without a format has the style -1 and uses entry 0. An index past the list counts as
// number format 0, which is General.
int Workbook::Impl::styleFormat(int style) {
    loadStyles();
    const int i = std::max(style, 0);
    return i < int(xfFormat.size()) ? xfFormat[size_t(i)] : 0;
}

// A format that already shows dates is returned as it is. Otherwise a copy of its xf entry with a
// date code goes to the end of cellXfs, so the indexes that cells already hold stay right. The
// styles tree, customFormats and xfFormat describe the same data and have to change together here.
int Workbook::Impl::derivedDateStyle(int style, bool withTime) {
    const int id = styleFormat(style);
    if (isDateFormat(id, formatCode(id)))
        return style;
    // The styles -1 and 0 mean the same format, so they share one key.
    const auto key = std::make_pair(std::max(style, 0), int(withTime));
    if (const auto it = derivedStyles.find(key); it != derivedStyles.end())
        return it->second;

    const QString code = withTime ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy");
    pugi::xml_node root = styles.document_element();
    // A date code the workbook already has is used again. Otherwise it gets a new id, 164 or one
    // above the highest custom id, so 170 leads to 171; ids below 164 belong to the built-in
    // formats.
    int formatId = -1;
    for (const auto& [fid, c] : customFormats)
        if (c == code)
            formatId = fid;
    if (formatId < 0) {
        formatId = 164;
        for (const auto& f : customFormats)
            formatId = std::max(formatId, f.first + 1);
        pugi::xml_node nf = child(root, "numFmts");
        if (!nf)
            nf = insertInOrder(root, "numFmts", kStylesOrder);
        pugi::xml_node f = nf.append_child((prefixOf(root) + "numFmt").c_str());
        f.append_attribute("numFmtId").set_value(formatId);
        f.append_attribute("formatCode").set_value(toUtf8(code).c_str());
        customFormats[formatId] = code;
        // Counted from the elements and not raised by one, so a wrong number in the template does
        // not carry on.
        int count = 0;
        for (pugi::xml_node k = nf.first_child(); k; k = k.next_sibling())
            count += localName(k) == "numFmt";
        if (pugi::xml_attribute c = nf.attribute("count"))
            c.set_value(count);
        else
            nf.prepend_attribute("count").set_value(count);
    }
    pugi::xml_node xfs = child(root, "cellXfs");
    if (!xfs)
        xfs = insertInOrder(root, "cellXfs", kStylesOrder);
    std::vector<pugi::xml_node> list;
    for (pugi::xml_node xf = xfs.first_child(); xf; xf = xf.next_sibling())
        if (localName(xf) == "xf")
            list.push_back(xf);
    pugi::xml_node made;
    const int base = std::max(style, 0);
    if (base < int(list.size())) {
        // The copy brings font, fill, border and alignment along, so the look of the cell changes
        // in its number format alone.
        made = xfs.append_copy(list[size_t(base)]);
    } else {
        made = xfs.append_child((prefixOf(root) + "xf").c_str());
        made.append_attribute("fontId").set_value(0);
        made.append_attribute("fillId").set_value(0);
        made.append_attribute("borderId").set_value(0);
        made.append_attribute("xfId").set_value(0);
        while (int(xfFormat.size()) < int(list.size()))
            xfFormat.push_back(0);
    }
    if (pugi::xml_attribute a = made.attribute("numFmtId"))
        a.set_value(formatId);
    else
        made.prepend_attribute("numFmtId").set_value(formatId);
    // applyNumberFormat asks programs to use the entry's own number format and not the one of the
    // cell style it is based on.
    if (pugi::xml_attribute a = made.attribute("applyNumberFormat"))
        a.set_value(1);
    else
        made.append_attribute("applyNumberFormat").set_value(1);
    // list was filled before the new entry was added, so its size is the index of that entry. With
    // entries 0 to 4 the new one is 5 and the count becomes 6.
    const int index = int(list.size());
    xfFormat.resize(size_t(index) + 1, 0);
    xfFormat[size_t(index)] = formatId;
    if (pugi::xml_attribute c = xfs.attribute("count"))
        c.set_value(index + 1);
    else
        xfs.prepend_attribute("count").set_value(index + 1);
    stylesDirty = true;
    derivedStyles[key] = index;
    return index;
}

// ---- values -------------------------------------------------------------------------------------

void Workbook::Impl::writeValue(SheetRec& s, Cell& target, const QVariant& value) {
    // A written value replaces a formula, as typing over the cell would; the new content is made
    // aside so that a value that cannot be written leaves the cell as it was.
    Cell cell;
    // Column and format stay with the cell. The extra record is not carried over, so the formula
    // goes together with extra attributes and children.
    cell.col = target.col;
    cell.style = target.style;
    s.dirty = true;
    // Its destructor runs on each way out, the early returns included, and moves the finished cell
    // over the target. When an exception leaves the function, the count of uncaught ones is above
    // the number noted at the start, and the move is left out.
    struct Commit {
        Cell& from;
        Cell& to;
        int pending = std::uncaught_exceptions();
        ~Commit() {
            if (std::uncaught_exceptions() == pending)
                to = std::move(from);
        }
    } commit{cell, target};
    // An invalid value empties the cell but keeps its format.
    if (!value.isValid())
        return;
    const int type = value.typeId();
    auto setText = [&](const QString& text) {
        cell.kind = CellKind::Inline;
        // escapeText turns characters that XML cannot hold into _xHHHH_, which cellText decodes
        // again; the escaping of markup follows when writeCell prints the cell.
        cell.v = toUtf8(escapeText(text));
        cell.preserve = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    };
    auto setNumber = [&](std::string text) {
        cell.kind = CellKind::Number;
        cell.v = std::move(text);
    };
    // Day number of a date in the workbook's system. In the 1900 system 1 January 1900 lies 2 days
    // after the base, less 1 gives 1; 28 February 1900 gives 60 - 1 = 59 and 1 March gives 61,
    // which leaves 60 to the missing day. In the 1904 system 1 January 1904 is 0.
    auto serial = [&](const QDate& d) -> qint64 {
        if (date1904)
            return QDate(1904, 1, 1).daysTo(d);
        qint64 n = QDate(1899, 12, 30).daysTo(d);
        if (d < QDate(1900, 3, 1))
            n -= 1;  // the 1900 system counts a 29 February 1900 that never was
        return n;
    };
    // Dates before the system's first day or after the year 9999 cannot be stored as day numbers;
    // the callers below write them as text instead.
    auto representable = [&](const QDate& d) { return d.isValid() && serial(d) >= (date1904 ? 0 : 1) && d.year() <= 9999; };

    if (type == QMetaType::QString) {
        setText(value.toString());
    } else if (type == QMetaType::QChar) {
        setText(QString(value.toChar()));
    } else if (type == QMetaType::Bool) {
        cell.kind = CellKind::Bool;
        cell.v = value.toBool() ? "1" : "0";
    } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short ||
               type == QMetaType::Long || type == QMetaType::SChar) {
        setNumber(std::to_string(value.toLongLong()));
    } else if (type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort ||
               type == QMetaType::ULong || type == QMetaType::UChar) {
        // Unsigned types go their own way, so a value above the signed 64-bit maximum does not
        // turn negative.
        setNumber(std::to_string(value.toULongLong()));
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        // Infinity and NaN have no number form in a cell, so they are stored as the error value.
        if (std::isfinite(d)) {
            setNumber(numberText(d));
        } else {
            cell.kind = CellKind::Error;
            cell.v = "#NUM!";
        }
    } else if (type == qMetaTypeId<Currency>()) {
        setNumber(currencyText(value.value<Currency>()));
    } else if (type == QMetaType::QDate) {
        const QDate d = value.toDate();
        // A null date inside a valid variant empties the cell, as an invalid variant does.
        if (!d.isValid())
            return;
        if (!representable(d)) {
            setText(d.toString(QStringLiteral("dd.MM.yyyy")));
            return;
        }
        setNumber(std::to_string(serial(d)));
        // Without a date format the day number would show as a plain number.
        cell.style = derivedDateStyle(cell.style, false);
    } else if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return;
        if (!representable(dt.date())) {
            setText(dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
            return;
        }
        // The time of day is the fraction: noon is 43200000 / 86400000 = 0.5, so noon on 1 March
        // 1900 in the 1900 system is 61.5.
        const double v = double(serial(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
        setNumber(numberText(v));
        cell.style = derivedDateStyle(cell.style, true);
    } else {
        throw WorkbookError(QStringLiteral("a value of type %1 cannot go into a cell").arg(QString::fromLatin1(value.typeName())));
    }
}

// ---- rows -----------------------------------------------------------------------------------------

void Workbook::Impl::moveRows(int sheetIndex, const RowShift& shift) {
    // Shared by insertRows and deleteRows. After the checks the rows move, then the merged areas,
    // the formulas of the sheets and the defined names follow. The checks stand before the first
    // change, so a refused shift leaves the workbook as it was; a count of 0 or less does nothing.
    SheetRec& s = sheet(sheetIndex);
    std::vector<Row>& rows = s.model.rows;
    if (shift.count <= 0)
        return;
    if (shift.first < 1 || shift.first > kMaxRows)
        failOutside(s.name, shift.first, 1, 1, 1);
    if (shift.kind == RowShift::Insert) {
        // Rows without cells and attributes may fall off the end of the sheet; a row that holds
        // something may not, and the insertion is refused before a row is moved.
        for (const Row& r : rows)
            if (r.r >= shift.first && r.r + shift.count > kMaxRows && (!r.cells.empty() || !r.attrs.empty()))
                fail(QStringLiteral("sheet \"%1\": moving rows down by %2 would push row %3 off the sheet")
                         .arg(s.name).arg(shift.count).arg(r.r),
                     WorkbookError::Fault::OutsideSheet,
                     QStringLiteral("Аркуш «%1» книги %2: зсув рядків на %3 виніс би рядок %4 за межі аркуша.")
                         .arg(s.name, QDir::toNativeSeparators(path)).arg(shift.count).arg(r.r));
        // Adding one count to the rows from first on keeps them ascending. The gap gets no Row
        // objects, since an absent row is an empty one.
        for (Row& r : rows)
            if (r.r >= shift.first)
                r.r += shift.count;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.r > kMaxRows; }), rows.end());
    } else {
        const int last = shift.last();
        // The deleted rows must be gone before the ones below move up, or two rows would carry the
        // same number.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.r >= shift.first && r.r <= last; }),
                   rows.end());
        for (Row& r : rows)
            if (r.r > last)
                r.r -= shift.count;
    }
    std::vector<Area> merges;
    // An area that shrank to a single cell merges nothing any more and is dropped as well. a is a
    // copy, so a failed shift does not leave a half-changed area behind.
    for (Area a : s.model.merges)
        if (shiftArea(a, shift) && (a.rows() > 1 || a.columns() > 1))
            merges.push_back(a);
    s.model.merges = std::move(merges);
    s.dirty = true;

    // Formulas of every sheet: references to this sheet move with its rows.
    for (auto& other : sheets) {
        // On the shifted sheet itself a reference needs no sheet name to mean it; on other sheets
        // it does, and shiftFormula is told which case it has.
        const bool same = other.get() == &s;
        for (Row& r : other->model.rows) {
            for (Cell& c : r.cells) {
                if (!c.hasFormula())
                    continue;
                bool changed = false;
                std::string f = shiftFormula(c.x->formula, shift, s.name, same, &changed);
                if (changed) {
                    c.x->formula = std::move(f);
                    other->dirty = true;
                }
                // A ref attribute, as array formulas have, gives an area on the cell's own sheet,
                // so it moves when that sheet is the shifted one.
                for (auto& [name, value] : c.x->fattrs) {
                    if (name != "ref" || !same)
                        continue;
                    if (std::optional<Area> a = parseArea(fromUtf8(value))) {
                        if (shiftArea(*a, shift))
                            value = toUtf8(areaName(*a));
                    }
                }
            }
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        bool changed = false;
        // A defined name stands on no sheet that a bare reference could mean, hence false. List
        // and node change together: names answers queries, the node is what gets saved.
        const QString f = shiftFormula(names[i].formula, shift, s.name, false, &changed);
        if (changed) {
            names[i].formula = f;
            nameNodes[size_t(i)].text().set(toUtf8(f).c_str());
        }
    }
}

// ---- saving -----------------------------------------------------------------------------------------

std::string Workbook::Impl::writeSheet(SheetRec& s) {
    // Brings the tree up to date with the model and prints the part. dimension and mergeCells are
    // settled here and not at each edit, so between saves the model alone is right about them.
    pugi::xml_node root = s.doc.document_element();
    // Rows and cells are ascending, so the first and last filled row and the first and last cell
    // of each bound the area. Cells in B2:D2 and A5:C5 give A2:D5. The value 0 stands for nothing
    // found yet, as rows and columns count from 1.
    const Area used = [&] {
        int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
        for (const Row& r : s.model.rows) {
            if (r.cells.empty())
                continue;
            if (!r1)
                r1 = r.r;
            r2 = r.r;
            c1 = c1 ? std::min(c1, r.cells.front().col) : r.cells.front().col;
            c2 = std::max(c2, r.cells.back().col);
        }
        return r1 ? Area{r1, c1, r2, c2} : Area{};
    }();
    if (pugi::xml_node dim = child(root, "dimension"))
        dim.attribute("ref") ? (void)dim.attribute("ref").set_value(toUtf8(areaName(used)).c_str())
                             : (void)dim.append_attribute("ref").set_value(toUtf8(areaName(used)).c_str());
    // The list is made anew from the model at its place in the schema order; when no merged areas
    // are left, the element stays away.
    if (pugi::xml_node mc = child(root, "mergeCells"))
        root.remove_child(mc);
    if (!s.model.merges.empty()) {
        pugi::xml_node mc = insertInOrder(root, "mergeCells", kWorksheetOrder);
        mc.append_attribute("count").set_value(int(s.model.merges.size()));
        for (const Area& a : s.model.merges)
            mc.append_child((prefixOf(root) + "mergeCell").c_str()).append_attribute("ref").set_value(toUtf8(areaName(a)).c_str());
    }
    // The tree is written node by node around <sheetData>, whose rows come from the model: they go
    // exactly there, whatever texts the rest of the part holds.
    std::string rows;
    size_t cells = 0;
    for (const Row& r : s.model.rows)
        cells += r.cells.size();
    rows.reserve(cells * 48 + s.model.rows.size() * 24);
    pugi::xml_node data = s.data;
    // The handle comes from loadSheet. Were the element no longer under the root, the loop below
    // would not meet it, and the part would be written without its rows.
    if (data.parent() != root)
        fail(QStringLiteral("sheet \"%1\" lost its rows").arg(s.name), WorkbookError::Fault::Misuse);
    std::string text;
    // Nodes beside the root, such as the declaration and comments, are printed where they stand.
    for (pugi::xml_node top = s.doc.first_child(); top; top = top.next_sibling()) {
        if (top != root) {
            text += writeNode(top);
            continue;
        }
        appendStartTag(text, root);
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c != data) {
                text += writeNode(c);
                continue;
            }
            // readSheetData has emptied this element, so its tags are written by hand with the
            // model's rows in between.
            appendStartTag(text, data);
            writeSheetData(text, s.model);
            appendEndTag(text, data);
        }
        appendEndTag(text, root);
    }
    return text;
}

void Workbook::Impl::dropPart(const QString& part) {
    // The part and its own list of relationships are marked first, so the scan below passes over
    // that list.
    removed.insert(part);
    const QString ownRels = relsPartOf(part);
    if (hasPart(ownRels))
        removed.insert(ownRels);
    const QString wanted = u'/' + part;
    // Nodes are collected first and removed afterwards, because removing the one the loop stands
    // on would cut off its way to the next.
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling())
        if (localName(o) == "Override" && fromUtf8(o.attribute("PartName").value()).compare(wanted, Qt::CaseInsensitive) == 0)
            gone.push_back(o);
    for (pugi::xml_node o : gone)
        types.document_element().remove_child(o);
    typesDirty = typesDirty || !gone.empty();

    // Relationships to it, from the workbook's own part and from every other part.
    auto dropFrom = [&](pugi::xml_document& rels, const QString& relsName) {
        const qsizetype at = relsName.lastIndexOf(QLatin1String("_rels/"));
        const QString source = at < 0 ? QString() : relsName.left(at) + relsName.mid(at + 6).chopped(5);
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling())
            if (localName(r) == "Relationship" && std::string_view(r.attribute("TargetMode").value()) != "External" &&
                resolveTarget(source, fromUtf8(r.attribute("Target").value())).compare(part, Qt::CaseInsensitive) == 0)
                drop.push_back(r);
        for (pugi::xml_node r : drop)
            rels.document_element().remove_child(r);
        // Tells the caller whether the list changed, so that lists without a link to the part are
        // not written anew.
        return !drop.empty();
    };
    // The workbook's list is held as a tree and printed at a save. The scan below leaves it out,
    // since a second version of it in added would compete with the tree.
    if (dropFrom(bookRels, bookRelsPart))
        relsDirty = true;
    std::vector<QString> relsParts;
    if (zip)
        for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i)
            if (const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
                relsParts.push_back(QString::fromUtf8(raw));
    for (const auto& [name, content] : memParts)
        relsParts.push_back(name);
    for (const QString& name : relsParts) {
        if (!name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive) || name.compare(bookRelsPart, Qt::CaseInsensitive) == 0 ||
            removed.count(name) || !hasPart(name))
            continue;
        // parse goes through readPart, which prefers added, so a list already changed by an
        // earlier dropPart keeps that change.
        pugi::xml_document rels;
        parse(rels, name);
        if (dropFrom(rels, name))
            added[name] = writePart(rels);
    }
}

std::map<QString, std::string> Workbook::Impl::changedParts() {
    // Settles what depends on the workbook as a whole, then prints the changed parts by name. The
    // trees have to be final before they are printed: dropping the chain changes relationships and
    // content types, and computing the formulas can mark further sheets as dirty.
    pugi::xml_node root = book.document_element();
    // The calculation chain lists the formula cells of the template; cells moved, so it goes, and
    // the spreadsheet program computes everything anew on open.
    // The relationship goes in any case; the part it names goes when it is a chain indeed (a
    // damaged template could point the relationship at a part the workbook needs).
    while (pugi::xml_node rel = relOfType("calcChain")) {
        const bool internal = std::string_view(rel.attribute("TargetMode").value()) != "External";
        const QString part = resolveTarget(bookPart, fromUtf8(rel.attribute("Target").value()));
        // Removed before the next search, or relOfType would find the same relationship again and
        // the loop would not end.
        bookRels.document_element().remove_child(rel);
        relsDirty = true;
        if (internal && contentTypeOf(part).endsWith(QLatin1String("calcChain+xml")))
            dropPart(part);
    }
    // A chain that only its content type names goes too: its cells would not match either.
    std::vector<QString> chains;
    // The names are collected before dropPart is called, because it removes Override elements from
    // the very list walked here.
    for (pugi::xml_node o = types.document_element().first_child(); o; o = o.next_sibling())
        if (localName(o) == "Override" && QString::fromUtf8(o.attribute("ContentType").value()).contains(QLatin1String("calcChain"), Qt::CaseInsensitive))
            chains.push_back(fromUtf8(o.attribute("PartName").value()).mid(1));
    for (const QString& part : chains)
        dropPart(part);
    pugi::xml_node calc = child(root, "calcPr");
    if (!calc)
        calc = insertInOrder(root, "calcPr", kWorkbookOrder);
    if (pugi::xml_attribute a = calc.attribute("fullCalcOnLoad"))
        a.set_value("1");
    else
        calc.append_attribute("fullCalcOnLoad").set_value("1");
    // A template is saved as an ordinary workbook and has to say so in its content type.
    setContentType(bookPart, kWorkbookType);
    // The program asks for recalculation, but many readers show the stored values as they are
    // (LibreOffice by default, viewers, scripts): a totals row keeping the template's 0 would read
    // as 0 there. So every formula cell stores the value it computes to, or none where it cannot
    // be computed here, which such readers compute themselves.
    std::vector<NamedSheet> named;
    for (auto& s : sheets)
        named.push_back(NamedSheet{s->name, &s->model});
    // Gives one flag per sheet in the order of named, which is the order of sheets, so i fits
    // both. A sheet without edits is still written when a stored formula value changed.
    const std::vector<bool> computed = storeFormulaValues(named);
    for (size_t i = 0; i < sheets.size(); ++i)
        if (computed[i])
            sheets[i]->dirty = true;

    std::map<QString, std::string> out;
    out[bookPart] = writePart(book);
    if (typesDirty)
        out[QStringLiteral("[Content_Types].xml")] = writePart(types);
    if (relsDirty)
        out[bookRelsPart] = writePart(bookRels);
    if (stylesDirty)
        out[stylesPart] = writePart(styles);
    // A sheet made by addSheet sits in added as the blank text. Writing it here from its model
    // keeps the loop below from putting out that text instead.
    for (auto& s : sheets)
        if (s->dirty || added.count(s->part))
            out[s->part] = writeSheet(*s);
    // What is left in added goes out as stored, such as the lists of relationships changed by
    // dropPart.
    for (const auto& [name, content] : added)
        if (!out.count(name))
            out[name] = content;
    return out;
}

// ---- Workbook ---------------------------------------------------------------------------------------

Workbook::Workbook() : d(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;

// Reads the file into memory, opens it as an archive, then loads and checks it. The file is not
// needed afterwards: parts are read from bytes and a save starts from them, which also allows
// saving over the path it came from.
std::unique_ptr<Workbook> Workbook::open(const QString& path) {
    std::unique_ptr<Workbook> w(new Workbook);
    Impl& d = *w->d;
    // path and file are set first because fail builds its message from them.
    d.path = path;
    d.file = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        d.fail(QStringLiteral("cannot be read (%1)").arg(f.errorString()),
               QFileInfo::exists(path) ? WorkbookError::Fault::Unreadable : WorkbookError::Fault::Missing);
    d.bytes = f.readAll();
    if (d.bytes.isEmpty())
        d.fail(QStringLiteral("not a workbook package (the file is empty)"));
    zip_error_t error;
    zip_error_init(&error);
    // libzip reads from this buffer without copying it, and the 0 tells it not to free the memory.
    // bytes must therefore stay unchanged while the archive is open.
    zip_source_t* source = zip_source_buffer_create(d.bytes.constData(), zip_uint64_t(d.bytes.size()), 0, &error);
    if (source)
        d.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!d.zip) {
        // The text is fetched before zip_error_fini releases it. An archive that opened owns the
        // source; after a failure the source is still to be freed here.
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        d.fail(QStringLiteral("not a workbook package, or a damaged one (%1)").arg(why));
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(d.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(d.zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            d.entries[QString::fromUtf8(name).toLower()] = zip_uint64_t(i);
    d.load();
    d.checkPackage();
    return w;
}

// The constant texts go through the same load as a file, with memParts in place of an archive.
// checkPackage is left out, as it walks the entries of an archive.
std::unique_ptr<Workbook> Workbook::blank(const QString& sheetName) {
    std::unique_ptr<Workbook> w(new Workbook);
    Impl& d = *w->d;
    d.file = QStringLiteral("new workbook");
    d.memParts[QStringLiteral("[Content_Types].xml")] = kBlankTypes;
    d.memParts[QStringLiteral("_rels/.rels")] = kBlankRootRels;
    d.memParts[QStringLiteral("xl/workbook.xml")] = kBlankWorkbook;
    d.memParts[QStringLiteral("xl/_rels/workbook.xml.rels")] = kBlankWorkbookRels;
    d.memParts[QStringLiteral("xl/worksheets/sheet1.xml")] = kBlankSheet;
    d.memParts[QStringLiteral("xl/styles.xml")] = kBlankStyles;
    d.load();
    // The name is set in the record and in the tree: the first answers lookups, the second is
    // saved.
    d.sheets.front()->name = sheetName;
    d.sheets.front()->node.attribute("name").set_value(toUtf8(sheetName).c_str());
    return w;
}

const QString& Workbook::path() const { return d->path; }

int Workbook::sheetCount() const { return int(d->sheets.size()); }

QString Workbook::sheetName(int sheet) const { return d->sheet(sheet).name; }

// Sheet names compare without regard to case, as in spreadsheet programs; -1 means that there is
// no such worksheet.
int Workbook::sheetIndex(const QString& name) const {
    for (size_t i = 0; i < d->sheets.size(); ++i)
        if (d->sheets[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Workbook::addSheet(const QString& name) {
    static const QString kBad = QStringLiteral("[]:*?/\\");
    // The rules of spreadsheet programs for sheet names: 1 to 31 characters, no apostrophe at
    // either end, none of the characters in kBad and no control characters.
    bool ok = !name.isEmpty() && name.size() <= 31 && !name.startsWith(u'\'') && !name.endsWith(u'\'');
    for (QChar c : name)
        ok = ok && !kBad.contains(c) && c.unicode() >= 0x20;
    if (!ok)
        d->misuse(QStringLiteral("\"%1\" cannot name a sheet").arg(name));
    pugi::xml_node allSheets = d->sheetsNode;
    // Goes through the sheet elements and not through d->sheets, so that the names of chart sheets
    // count as taken too.
    for (pugi::xml_node n = allSheets.first_child(); n; n = n.next_sibling())
        if (localName(n) == "sheet" && fromUtf8(n.attribute("name").value()).compare(name, Qt::CaseInsensitive) == 0)
            d->misuse(QStringLiteral("a sheet \"%1\" exists already").arg(name));

    // Part, relationship and content type come first, because the sheet element made below needs
    // the relationship's id and loadSheet needs the part.
    const QString part = d->freePartName(folderOf(d->bookPart) + QStringLiteral("worksheets/"), QStringLiteral("sheet"));
    d->added[part] = kBlankSheet;
    const pugi::xml_node rel = d->addRel("worksheet", part);
    d->setContentType(part, kWorksheetType);

    // The relationship attribute of <sheet> needs the namespace of relationships under some prefix.
    pugi::xml_node root = d->book.document_element();
    std::string relPrefix;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n(a.name());
        // The transitional and the strict namespace both end in /relationships; the one of the
        // package's own lists does too and is ruled out. If the root binds neither, the prefix r
        // is added.
        if (n.substr(0, 6) == "xmlns:" && endsWith(a.value(), "/relationships") && std::string_view(a.value()) != kRelsNs)
            relPrefix = std::string(n.substr(6));
    }
    if (relPrefix.empty()) {
        relPrefix = "r";
        root.append_attribute("xmlns:r").set_value(kRelNs);
    }
    // A sheetId has to be unique but not without gaps: ids 1 and 7 lead to 8. The element goes to
    // the end of the list, so the positions counted by localSheetId stay as they were.
    unsigned maxId = 0;
    for (pugi::xml_node n = allSheets.first_child(); n; n = n.next_sibling())
        if (localName(n) == "sheet")
            maxId = std::max(maxId, n.attribute("sheetId").as_uint());
    pugi::xml_node node = allSheets.append_child((prefixOf(allSheets) + "sheet").c_str());
    node.append_attribute("name").set_value(toUtf8(name).c_str());
    node.append_attribute("sheetId").set_value(maxId + 1);
    node.append_attribute((relPrefix + ":id").c_str()).set_value(rel.attribute("Id").value());

    auto s = std::make_unique<SheetRec>();
    s->name = name;
    s->part = part;
    s->node = node;
    s->dirty = true;
    // Parses the blank text just stored in added, which gives the record its tree, an empty model
    // and the handle to sheetData.
    d->loadSheet(*s);
    d->sheets.push_back(std::move(s));
    return int(d->sheets.size()) - 1;
}

const QVector<DefinedName>& Workbook::names() const { return d->names; }

// The scope must match exactly: a name of the whole workbook is not found under a sheet's index,
// nor the other way round. Case does not count.
int Workbook::findName(const QString& name, int sheet) const {
    for (qsizetype i = 0; i < d->names.size(); ++i)
        if (d->names[i].sheet == sheet && d->names[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Changes the formula when the name exists in that scope; otherwise the name is added to the tree
// and to both lists.
void Workbook::setName(const QString& name, int sheet, const QString& formula) {
    const int i = findName(name, sheet);
    if (i >= 0) {
        setNameFormula(i, formula);
        return;
    }
    if (name.isEmpty())
        d->misuse(QStringLiteral("a defined name cannot be empty"));
    int pos = -1;
    if (sheet != DefinedName::WorkbookScope) {
        // Called for its bounds check alone, since position indexes the list of sheets directly.
        d->sheet(sheet);
        pos = d->position(sheet);
    }
    pugi::xml_node root = d->book.document_element();
    pugi::xml_node dn = child(root, "definedNames");
    if (!dn)
        dn = insertInOrder(root, "definedNames", kWorkbookOrder);
    pugi::xml_node n = dn.append_child((prefixOf(root) + "definedName").c_str());
    n.append_attribute("name").set_value(toUtf8(name).c_str());
    // The position among all sheets, charts included, is what the file wants here, not the
    // worksheet index. A name of the whole workbook carries no such attribute.
    if (pos >= 0)
        n.append_attribute("localSheetId").set_value(pos);
    n.text().set(toUtf8(formula).c_str());
    d->names.append(DefinedName{name, sheet, formula});
    d->nameNodes.push_back(n);
}

void Workbook::setNameFormula(int index, const QString& formula) {
    if (index < 0 || index >= d->names.size())
        d->misuse(QStringLiteral("there is no defined name %1").arg(index));
    d->names[index].formula = formula;
    d->nameNodes[size_t(index)].text().set(toUtf8(formula).c_str());
}

void Workbook::removeName(int index) {
    if (index < 0 || index >= d->names.size())
        d->misuse(QStringLiteral("there is no defined name %1").arg(index));
    pugi::xml_node n = d->nameNodes[size_t(index)];
    pugi::xml_node parent = n.parent();
    parent.remove_child(n);
    // When the last name goes, the list element goes with it; setName makes a new one when needed.
    bool empty = true;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        empty = empty && c.type() != pugi::node_element;
    if (empty)
        parent.parent().remove_child(parent);
    d->names.removeAt(index);
    // Both lists lose the same index, so the indexes of later names drop by one and those held by
    // a caller no longer fit.
    d->nameNodes.erase(d->nameNodes.begin() + index);
}

// Takes a single area with a sheet name. A bare area is refused because nothing here tells which
// sheet it means, and an unknown sheet gives nullopt as well.
std::optional<Workbook::SheetArea> Workbook::resolveArea(const QString& formula) const {
    const std::optional<RangeRef> r = parseRangeRef(formula);
    if (!r || r->sheet.isEmpty())
        return std::nullopt;
    const int s = sheetIndex(r->sheet);
    if (s < 0)
        return std::nullopt;
    return SheetArea{s, r->area};
}

// Areas over the full width or height are written as rows or columns alone: rows 3 to 5 as $3:$5,
// columns 2 to 4 as $B:$D. The width is tested first, so a whole sheet comes out as rows.
QString Workbook::areaFormula(int sheet, const Area& a) const {
    const QString prefix = quoteSheetName(sheetName(sheet)) + u'!';
    if (a.col1 == 1 && a.col2 == kMaxColumns)
        return prefix + QStringLiteral("$%1:$%2").arg(a.row1).arg(a.row2);
    if (a.row1 == 1 && a.row2 == kMaxRows)
        return prefix + QStringLiteral("$%1:$%2").arg(columnName(a.col1), columnName(a.col2));
    return prefix + areaName(a, true);
}

// Cells count even when they are blank, so one that holds just a format widens the range. A sheet
// without cells gives A1.
Area Workbook::usedRange(int sheet) const {
    const SheetRec& s = d->sheet(sheet);
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (const Row& r : s.model.rows) {
        if (r.cells.empty())
            continue;
        if (!r1)
            r1 = r.r;
        r2 = r.r;
        c1 = c1 ? std::min(c1, r.cells.front().col) : r.cells.front().col;
        c2 = std::max(c2, r.cells.back().col);
    }
    return r1 ? Area{r1, c1, r2, c2} : Area{1, 1, 1, 1};
}

QVariant Workbook::cellValue(int sheet, int row, int column) const {
    // A number comes back as a double, a date stored as a number included, and a boolean as a
    // bool; the other kinds go through cellText. A missing and a blank cell both give an invalid
    // variant.
    const Cell* c = d->sheet(sheet).model.cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case CellKind::Blank:
        return {};
    case CellKind::Number: {
        double v = 0;
        std::from_chars(c->v.data(), c->v.data() + c->v.size(), v);
        return v;
    }
    case CellKind::Bool:
        return c->v == "1" || c->v == "true";
    default:
        return cellText(sheet, row, column);
    }
}

QString Workbook::cellText(int sheet, int row, int column) const {
    const Cell* c = d->sheet(sheet).model.cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case CellKind::Blank:
        return {};
    // The cell holds an index into the shared strings. One past the list gives an empty text, and
    // so does a negative one, which turns into a huge size_t.
    case CellKind::Shared: {
        const size_t i = size_t(std::atoll(c->v.c_str()));
        return i < d->sharedStrings.size() ? d->sharedStrings[i] : QString();
    }
    case CellKind::Bool:
        return c->v == "1" || c->v == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::RichInline: {
        pugi::xml_document doc;
        // The stored XML is a run of siblings without a root, so it is wrapped in one before
        // parsing. Runs are joined to plain text as in load, and prefixes do not matter because
        // local names are compared.
        const std::string wrapped = "<is>" + c->v + "</is>";
        if (!doc.load_buffer(wrapped.data(), wrapped.size(), kParseFlags))
            return {};
        std::string text;
        for (pugi::xml_node k = doc.document_element().first_child(); k; k = k.next_sibling()) {
            if (localName(k) == "t")
                text += k.child_value();
            else if (localName(k) == "r")
                text += child(k, "t").child_value();
        }
        return unescapeText(fromUtf8(text));
    }
    // A number gives its text as stored, without the cell's number format applied.
    default:
        return unescapeText(fromUtf8(c->v));
    }
}

QString Workbook::cellFormula(int sheet, int row, int column) const {
    const Cell* c = d->sheet(sheet).model.cell(row, column);
    return c && c->hasFormula() ? fromUtf8(c->x->formula) : QString();
}

// A missing cell and one without a format both report 0, the default format, so the -1 kept in the
// model does not reach callers.
int Workbook::cellStyle(int sheet, int row, int column) const {
    const Cell* c = d->sheet(sheet).model.cell(row, column);
    return c ? std::max(c->style, 0) : 0;
}

QString Workbook::numberFormat(int sheet, int row, int column) const {
    return d->formatCode(d->styleFormat(cellStyle(sheet, row, column)));
}

bool Workbook::hasCell(int sheet, int row, int column) const { return d->sheet(sheet).model.cell(row, column); }

void Workbook::setCellValue(int sheet, int row, int column, const QVariant& value) { setValues(sheet, row, column, 1, 1, &value); }

// values is read row by row: the value for row r and column c stands at r * columns + c, so with 3
// columns the second row starts at index 3. The caller supplies rows * columns of them. The bounds
// are checked before the first write and in 64 bits, where row + rows cannot overflow.
void Workbook::setValues(int sheet, int row, int column, int rows, int columns, const QVariant* values) {
    SheetRec& s = d->sheet(sheet);
    if (rows <= 0 || columns <= 0)
        return;
    if (row < 1 || column < 1 || qint64(row) + rows - 1 > kMaxRows || qint64(column) + columns - 1 > kMaxColumns)
        d->failOutside(s.name, row, column, rows, columns);
    for (int r = 0; r < rows; ++r) {
        // The reference holds for the inner loop, which adds cells but no rows; the next ensureRow
        // may move the rows.
        Row& target = s.model.ensureRow(row + r);
        for (int c = 0; c < columns; ++c)
            d->writeValue(s, target.ensure(column + c), values[size_t(r) * size_t(columns) + size_t(c)]);
    }
    s.dirty = true;
}

void Workbook::insertRows(int sheet, int before, int count) { d->moveRows(sheet, RowShift{RowShift::Insert, before, count}); }

void Workbook::deleteRows(int sheet, int first, int count) { d->moveRows(sheet, RowShift{RowShift::Delete, first, count}); }

// Copies the cells of the area's first row into the rows below, replacing what these hold in the
// area's columns and shifting formulas by the distance in rows. The list of rows is rebuilt in one
// pass, as inserting missing rows singly would move the rest each time. Row attributes and merged
// areas are not copied. An area of one row changes nothing.
void Workbook::fillDown(int sheet, const Area& area) {
    SheetRec& s = d->sheet(sheet);
    if (area.row1 < 1 || area.col1 < 1 || area.row2 > kMaxRows || area.col2 > kMaxColumns || area.col2 < area.col1)
        d->failOutside(s.name, area.row1, area.col1, std::max(area.rows(), 1), std::max(area.columns(), 1));
    if (area.row2 <= area.row1)
        return;

    std::vector<Cell> source;
    std::vector<std::unique_ptr<FormulaPattern>> patterns;
    if (const Row* src = s.model.findRow(area.row1))
        for (const Cell& c : src->cells)
            if (c.col >= area.col1 && c.col <= area.col2) {
                // Copies are taken because the rows are moved out of the model below. patterns[k]
                // belongs to source[k] and is null for a cell without a formula.
                source.push_back(c);
                patterns.push_back(c.hasFormula() ? std::make_unique<FormulaPattern>(c.x->formula) : nullptr);
            }

    std::vector<Row>& rows = s.model.rows;
    std::vector<Row> out;
    out.reserve(rows.size() + size_t(area.rows()));
    size_t i = 0;
    // Rows up to the source row pass unchanged; from here on i stands at the first row not yet
    // taken over.
    while (i < rows.size() && rows[i].r <= area.row1)
        out.push_back(std::move(rows[i++]));
    for (int r = area.row1 + 1; r <= area.row2; ++r) {
        Row row;
        // An existing row comes along with its attributes and its cells outside the area; a gap
        // gets a new row.
        if (i < rows.size() && rows[i].r == r)
            row = std::move(rows[i++]);
        else
            row.r = r;
        auto from = std::lower_bound(row.cells.begin(), row.cells.end(), area.col1,
                                     [](const Cell& c, int col) { return c.col < col; });
        // The cells from col1 up to, but not including, col2 + 1 are replaced by the source cells,
        // which are sorted and lie in the same columns, so the row stays ascending. A source row
        // without cells in the area just clears the target.
        auto to = std::lower_bound(from, row.cells.end(), area.col2 + 1, [](const Cell& c, int col) { return c.col < col; });
        const auto at = row.cells.erase(from, to);
        const auto pos = row.cells.insert(at, source.begin(), source.end());
        // With the source in row 5, row 8 gets the offset 3 and its formulas move by 3 rows and 0
        // columns.
        const int offset = r - area.row1;
        for (size_t k = 0; k < source.size(); ++k) {
            if (!patterns[k])
                continue;
            Cell& c = *(pos + std::ptrdiff_t(k));
            c.x->formula = patterns[k]->at(offset, 0);
            // The cached result belonged to the source row; the copy's own is computed at save.
            c.kind = CellKind::Blank;
            c.v.clear();
            // The area an array formula covers follows its cell down by the same offset.
            for (auto& [name, value] : c.x->fattrs)
                if (name == "ref")
                    if (std::optional<Area> a = parseArea(fromUtf8(value))) {
                        a->row1 += offset;
                        a->row2 += offset;
                        value = toUtf8(areaName(*a));
                    }
        }
        // A row made for a gap is left out when it received no cells.
        if (!row.cells.empty() || !row.attrs.empty())
            out.push_back(std::move(row));
    }
    while (i < rows.size() && rows[i].r <= area.row2)
        ++i;  // rows of the area not visited cannot exist; skip defensively
    while (i < rows.size())
        out.push_back(std::move(rows[i++]));
    rows = std::move(out);
    s.dirty = true;
}

QVector<Area> Workbook::mergedCells(int sheet) const {
    const SheetRec& s = d->sheet(sheet);
    return QVector<Area>(s.model.merges.begin(), s.model.merges.end());
}

namespace {

// Missing elements give null nodes down the chain and an empty text in the end.
QString headerFooterText(const pugi::xml_node& root, std::string_view which) {
    return unescapeText(fromUtf8(child(child(root, "headerFooter"), which).child_value()));
}

// Exchanges the centre section alone: the stored text is taken apart, the centre replaced and the
// whole joined again, so left and right survive. Missing elements are made at their place in the
// schema order.
void setHeaderFooterCenter(pugi::xml_node root, std::string_view which, const QString& center) {
    pugi::xml_node hf = child(root, "headerFooter");
    pugi::xml_node node = child(hf, which);
    Sections s = splitSections(unescapeText(fromUtf8(node.child_value())));
    s.center = center;
    const QString text = joinSections(s);
    if (!node && text.isEmpty())
        return;  // nothing to say where the sheet had nothing
    if (!hf)
        hf = insertInOrder(root, "headerFooter", kWorksheetOrder);
    if (!node)
        node = insertInOrder(hf, which, kHeaderFooterOrder);
    // pugixml escapes markup when the sheet is printed; escapeText covers the characters that XML
    // cannot hold at all.
    node.text().set(toUtf8(escapeText(text)).c_str());
}

}  // namespace

// oddHeader serves all pages unless the sheet sets even or first pages apart; those other headers
// are not looked at here.
QString Workbook::centerHeader(int sheet) const {
    return splitSections(headerFooterText(d->sheet(sheet).doc.document_element(), "oddHeader")).center;
}

void Workbook::setCenterHeader(int sheet, const QString& text) {
    SheetRec& s = d->sheet(sheet);
    setHeaderFooterCenter(s.doc.document_element(), "oddHeader", text);
    s.dirty = true;
}

QString Workbook::centerFooter(int sheet) const {
    return splitSections(headerFooterText(d->sheet(sheet).doc.document_element(), "oddFooter")).center;
}

void Workbook::setCenterFooter(int sheet, const QString& text) {
    SheetRec& s = d->sheet(sheet);
    setHeaderFooterCenter(s.doc.document_element(), "oddFooter", text);
    s.dirty = true;
}

// A workbook that came from a file starts as a copy of the original bytes in which parts are
// replaced, so untouched parts stay as they were; a blank one is written from nothing. A failure
// while writing removes the file at path and throws CannotWrite.
void Workbook::save(const QString& path) {
    // Done before the file is touched, so an error while preparing the parts leaves an existing
    // file at path alone.
    std::map<QString, std::string> parts = d->changedParts();
    const QByteArray local = QFile::encodeName(path);
    auto failWrite = [&](zip_t* za, const QString& why) {
        // The archive is given up before its file is removed; some systems do not remove a file
        // that is still open.
        if (za)
            zip_discard(za);
        QFile::remove(path);
        throw WorkbookError(WorkbookError::Fault::CannotWrite, path,
                            QStringLiteral("%1: cannot be written (%2)").arg(QDir::toNativeSeparators(path), why));
    };
    zip_t* za = nullptr;
    int err = 0;
    if (d->zip) {
        // The template's own bytes first, then only the edited parts are replaced in place.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(d->bytes) != d->bytes.size() || !out.flush()) {
            // The reason is read before close(), which may reset it.
            const QString why = out.errorString();
            out.close();
            failWrite(nullptr, why);
        }
        out.close();
        za = zip_open(local.constData(), 0, &err);
        if (!za) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            failWrite(nullptr, why);
        }
        for (const QString& name : d->removed) {
            // The indexes in entries fit za because it was opened on the same bytes, and libzip
            // keeps them stable until zip_close, deletions included. A removed part that is not in
            // the archive needs no deletion.
            const auto e = d->entries.find(name.toLower());
            if (e == d->entries.end())
                continue;
            if (zip_delete(za, e->second) != 0)
                failWrite(za, QString::fromUtf8(zip_strerror(za)));
        }
    } else {
        za = zip_open(local.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!za) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            failWrite(nullptr, why);
        }
        // There is no archive to carry the unchanged parts of a blank workbook, so they are added
        // to the list here.
        for (const auto& [name, content] : d->memParts)
            if (!parts.count(name) && !d->removed.count(name))
                parts[name] = content;
    }
    // [Content_Types].xml first: some readers look for it at the start of the archive.
    std::vector<QString> order;
    if (parts.count(QStringLiteral("[Content_Types].xml")))
        order.push_back(QStringLiteral("[Content_Types].xml"));
    for (const auto& [name, content] : parts)
        if (name != u"[Content_Types].xml")
            order.push_back(name);
    for (const QString& name : order) {
        const std::string& content = parts[name];
        // The source refers to the string in parts without copying it. References to the values of
        // a map stay valid, so content holds while the loop goes on.
        zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
        if (!src)
            failWrite(za, QString::fromUtf8(zip_strerror(za)));
        const auto e = d->entries.find(name.toLower());
        zip_int64_t index = -1;
        // An index of -1 means that the part is added as a new entry instead of replacing one.
        if (d->zip && e != d->entries.end())
            index = zip_int64_t(e->second);
        // A big part is written with the fastest deflate level; libzip keeps the template entry's
        // method and its slowest level for a replaced entry, so such a part is deleted and added anew
        // (at the archive's end). Small parts keep their place.
        const bool big = content.size() > (1u << 20);
        if (index >= 0 && big) {
            if (zip_delete(za, zip_uint64_t(index)) != 0) {
                zip_source_free(src);
                failWrite(za, QString::fromUtf8(zip_strerror(za)));
            }
            index = -1;
        }
        if (index >= 0) {
            // On success the archive owns src; after a failure it has to be freed here. The same
            // goes for zip_file_add below.
            if (zip_file_replace(za, zip_uint64_t(index), src, 0) != 0) {
                zip_source_free(src);
                failWrite(za, QString::fromUtf8(zip_strerror(za)));
            }
        } else {
            index = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(src);
                failWrite(za, QString::fromUtf8(zip_strerror(za)));
            }
        }
        // Big sheets dominate the time of a save; the fastest level costs little in size.
        if (big)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The buffers in `parts` stay alive until here: libzip reads them while closing.
    if (zip_close(za) != 0)
        failWrite(za, QString::fromUtf8(zip_strerror(za)));
}

// ---- text escapes ----------------------------------------------------------------------------------

namespace {

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Recognises _x followed by four hex digits. The closing underscore is not part of the test;
// unescapeText asks for it, escapeText does not. The length is compared first, so the indexes stay
// in range.
bool escapedAt(const QString& s, qsizetype i) {
    return i + 6 <= s.size() && s[i] == u'_' && s[i + 1] == u'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
           isHex(s[i + 4]) && isHex(s[i + 5]);
}

}  // namespace

// Characters that XML cannot hold become _xHHHH_, a carriage return giving _x000D_. Text that
// already looks like an escape has its underscore written as _x005F_, so _x0041_ is stored as
// _x005F_x0041_ and unescapeText gives back the original and not the letter A. Tab and line feed
// are left as they are.
QString escapeText(const QString& text) {
    const auto bad = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20)
            return c != 0x09 && c != 0x0A;
        if (c == 0xFFFE || c == 0xFFFF)
            return true;
        // A surrogate passes in a pair and is escaped when it stands alone: a high one needs a low
        // one behind it, a low one a high one before it. A lone one has no UTF-8 form, so toUtf8
        // would lose it.
        if (QChar::isHighSurrogate(c))
            return !(i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()));
        if (QChar::isLowSurrogate(c))
            return !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
        return false;
    };
    // A text that needs no escape is returned as it came. Otherwise the part before the first
    // finding is taken over in one piece and the second loop goes on from there.
    qsizetype i = 0;
    for (; i < text.size(); ++i)
        if (bad(i) || escapedAt(text, i))
            break;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        if (bad(i))
            out += QStringLiteral("_x") + QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, u'0') +
                   u'_';
        else if (escapedAt(text, i))
            out += QStringLiteral("_x005F_");
        else
            out += text[i];
    }
    return out;
}

// One pass from left to right in which a decoded character is not looked at again: _x005F_x0041_
// gives _x0041_ and not A. Without the closing underscore, as in _x0041 at the end of a text, the
// characters stay as they are.
QString unescapeText(const QString& text) {
    qsizetype i = text.indexOf(QLatin1String("_x"));
    if (i < 0)
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (escapedAt(text, i) && i + 6 < text.size() && text[i + 6] == u'_') {
            out += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            // The 6 here and the step of the loop together pass the seven characters of the
            // escape.
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace wb
