#pragma once
// Workbook: a spreadsheet package (.xltx template or .xlsx workbook) opened for filling. It reads and
// writes cells, defined names (workbook and sheet scope), the used range, the centre sections of the
// page header and footer; it moves whole rows (inserting room below a block, deleting rows), fills
// the first row of a block down over the rows below it, and adds a sheet. save() writes an .xlsx.
//
// What save() writes:
//   - every part that was not edited is copied from the template byte for byte;
//   - an edited XML part keeps its declaration and its single-blank texts and is written raw;
//   - texts go into cells as inline strings (the template's shared strings stay as they are);
//   - the calculation chain goes away and the workbook asks for full recalculation on open,
//     since cells and formulas changed;
//   - every formula cell stores the value it computes to (evaluateFormula), for the readers that
//     show stored values without computing; a formula computed only by a spreadsheet program
//     stores no value, never the template's stale one;
//   - the workbook part's content type is the one of a workbook, never of a template.
//
// Rows, columns and sheets are numbered from 1 (rows, columns) and 0 (sheets, in the workbook's
// order of worksheets). A bad package or part raises WorkbookError naming the file and the fault.

#include "platform/text/UserError.h"
#include "platform/workbook/Formula.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <stdexcept>

namespace wb {

// what() and message() hold the technical text (file, part, what is wrong) for logs and tests;
// userMessage() says in Ukrainian which file it is and what is wrong with it, for the user's box.
class WorkbookError : public std::runtime_error, public text::UserError {
public:
    enum class Fault {
        Missing,       // the file is not there
        Unreadable,    // it is there but cannot be read
        Damaged,       // not a workbook package, or a damaged one
        Macros,        // a workbook with macros, which is never filled
        CannotWrite,   // the workbook cannot be written there
        OutsideSheet,  // a cell or area outside the sheet was asked for
        Misuse,        // anything else the filling asked that the workbook cannot do
    };
    // A fault of filling with no file to name (the report engine's own checks).
    explicit WorkbookError(const QString& message);
    // `file` is the workbook's path (or its name); `userText` replaces the Ukrainian text the
    // fault would give.
    WorkbookError(Fault fault, const QString& file, const QString& message, const QString& userText = QString());
    const QString& message() const { return m_message; }
    Fault fault() const { return m_fault; }
    const QString& file() const { return m_file; }
    QString userMessage() const override;

private:
    QString m_message;
    Fault m_fault = Fault::Misuse;
    QString m_file;
    QString m_userText;
};

struct DefinedName {
    enum : int { WorkbookScope = -1, OtherSheetScope = -2 };
    QString name;
    // The worksheet a sheet-scoped name belongs to; WorkbookScope for a workbook-level name;
    // OtherSheetScope for a name scoped to a chart or dialog sheet.
    int sheet = WorkbookScope;
    QString formula;  // as stored: without the leading "="
};

class Workbook {
public:
    // Opens a package. Throws WorkbookError when it is not a zip archive, is truncated, lacks a
    // part the workbook needs, holds malformed XML, or is a macro workbook.
    static std::unique_ptr<Workbook> open(const QString& path);
    // A workbook of one empty sheet, built here (no template file behind it).
    static std::unique_ptr<Workbook> blank(const QString& sheetName);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const QString& path() const;  // the template's path; empty for a blank workbook

    // --- sheets
    int sheetCount() const;
    QString sheetName(int sheet) const;
    int sheetIndex(const QString& name) const;  // without regard to case; -1 when none
    // Appends an empty worksheet; the name must be free and valid. Returns its index.
    int addSheet(const QString& name);

    // --- defined names, in the workbook's order
    const QVector<DefinedName>& names() const;
    // The name of exactly this scope (sheet index or WorkbookScope), without regard to case; -1.
    int findName(const QString& name, int sheet) const;
    // Replaces the formula of the name of this scope, or adds the name.
    void setName(const QString& name, int sheet, const QString& formula);
    void setNameFormula(int index, const QString& formula);
    void removeName(int index);

    // A formula that is one area of a sheet of this workbook ("'Лист 1'!$A$3:$F$4", "Лист1!$5:$6").
    // std::nullopt for anything else (constants, "#REF!", several areas, unknown sheets).
    struct SheetArea {
        int sheet = -1;
        Area area;
    };
    std::optional<SheetArea> resolveArea(const QString& formula) const;
    // The absolute reference of an area of a sheet, as a name's formula: "'Лист 1'!$A$3:$F$4".
    QString areaFormula(int sheet, const Area& area) const;

    // --- cells
    // The smallest area holding every cell element of the sheet (values or formats alike); A1 for
    // an empty sheet, as spreadsheet programs report it.
    Area usedRange(int sheet) const;
    // A cell's value as a spreadsheet reads it: texts as QString, numbers as double, booleans as
    // bool, errors as their text; an empty cell (or one with a formula not yet computed) is null.
    QVariant cellValue(int sheet, int row, int column) const;
    // The same as text: numbers in their stored form, "TRUE"/"FALSE", "" for empty cells.
    QString cellText(int sheet, int row, int column) const;
    QString cellFormula(int sheet, int row, int column) const;  // without "="; empty when none
    int cellStyle(int sheet, int row, int column) const;        // index of the cell format; 0 default
    QString numberFormat(int sheet, int row, int column) const;  // the cell's number format code
    bool hasCell(int sheet, int row, int column) const;

    // Writes a value, keeping the cell's format and dropping a formula it had:
    //   null -> no value;  QString -> text (an inline string, kept as it is, leading zeros and blanks
    //   included);  int/qint64/double -> number;  Currency -> number;  bool -> boolean;
    //   QDate / QDateTime -> serial number, given a date format when the cell's format has none.
    // Throws WorkbookError for a position outside the sheet or a value of another type.
    void setCellValue(int sheet, int row, int column, const QVariant& value);
    // A block of values, row after row (values[r * columns + c]), from (row, column).
    void setValues(int sheet, int row, int column, int rows, int columns, const QVariant* values);

    // --- rows
    // Moves every row from `before` down by `count`, with everything that refers to them: cells,
    // merged cells, defined names (print area and titles included) and references to this sheet in
    // the sheet's formulas.
    void insertRows(int sheet, int before, int count);
    // Removes rows first .. first+count-1 and moves the rows below up; references into the removed
    // rows become #REF!, areas that lose some of their rows shrink.
    void deleteRows(int sheet, int first, int count);
    // Copies the cells of the area's first row (values, formulas with their relative references
    // moved, formats) into every other row of the area, as the spreadsheet's fill-down does.
    void fillDown(int sheet, const Area& area);
    QVector<Area> mergedCells(int sheet) const;

    // --- page header and footer: the centre section of the sheet's header / footer text
    QString centerHeader(int sheet) const;
    void setCenterHeader(int sheet, const QString& text);
    QString centerFooter(int sheet) const;
    void setCenterFooter(int sheet, const QString& text);

    // Writes the workbook as an .xlsx package at `path` (replaced when it exists). Nothing is left
    // at `path` when writing fails.
    void save(const QString& path);

    struct Impl;

private:
    Workbook();
    std::unique_ptr<Impl> d;
};

// Text as the format stores it: every character XML 1.0 forbids (and CR, which XML readers would
// turn into LF) becomes _xHHHH_, and a literal "_x" followed by four hex digits gets its "_"
// escaped as _x005F_.
QString escapeText(const QString& text);
// The reverse: every _xHHHH_ becomes its character.
QString unescapeText(const QString& text);

}  // namespace wb
