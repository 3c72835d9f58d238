#pragma once
// The spreadsheet side of the report library. There is no spreadsheet program to drive: the engine
// works on the workbook package itself (platform/workbook). The handles below stand where the
// automation objects stood (an application, a workbook, a sheet, a range), and the routines keep
// their contracts; what only served a running program (starting it, its liveness, its fast mode)
// does nothing beyond keeping its interface.

#include "platform/workbook/Workbook.h"

#include <QString>

#include <memory>

// The spreadsheet "application": the version it reports.
struct ExcelApplication {
    QString Version;
};
using XlApp = std::shared_ptr<ExcelApplication>;

// The version text our workbook layer reports: the generation of the file format it writes.
extern const char* const kExcelVersion;

// One open workbook and the name it goes by (the template's name, or "Книга").
struct XlBook {
    std::unique_ptr<wb::Workbook> Book;
    QString Name;
};

// Empty, a workbook, the names of a workbook, or one sheet of a workbook.
class XlObject {
public:
    enum Kind { Empty, WorkbookObject, NamesObject, SheetObject };

    XlObject() = default;
    static XlObject ofWorkbook(std::shared_ptr<XlBook> book);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Empty || !m_book; }
    bool isSheet() const { return m_kind == SheetObject; }

    XlObject sheet(int index) const;  // 0-based
    XlObject parent() const;          // the workbook of a sheet or of its names
    XlObject names() const;

    wb::Workbook& book() const { return *m_book->Book; }
    const QString& bookName() const { return m_book->Name; }
    int sheetIndex() const { return m_sheet; }
    QString sheetName() const { return m_book->Book->sheetName(m_sheet); }
    const std::shared_ptr<XlBook>& handle() const { return m_book; }

    bool operator==(const XlObject& o) const { return m_kind == o.m_kind && m_book == o.m_book && m_sheet == o.m_sheet; }

private:
    Kind m_kind = Empty;
    std::shared_ptr<XlBook> m_book;
    int m_sheet = -1;
};

// A rectangle of one sheet.
struct XlRange {
    XlObject Sheet;
    wb::Area Area;
};

bool IsExcelInstalled();
bool IsExcelAlive(const XlApp& app);
// Makes `app` a working application: kept when it is alive and mode is not 2, else made anew.
void StartExcel(XlApp& app, int mode);

// Finds a defined name (without regard to case). Kind 0: the container is a sheet; a name scoped to
// that sheet wins at once, else the last workbook-level name of that text. Kind 1: only the name
// scoped to the sheet. Kind 2: the container's own names (a sheet's names, or all names of a
// workbook, sheet-scoped ones written "Sheet!Name"). Kind 3: the container is a names collection.
// `item` is the name's index in the workbook's names.
bool FindExcelName(const QString& name, const XlObject& container, int& item, int kind);
// Found: an empty value deletes the name, another becomes its reference. Not found: a non-empty
// value adds the name to the container (a sheet's name, or a workbook-level one). A value that
// does not begin with "=" is a text constant.
void SetExcelName(const QString& name, const QString& value, const XlObject& container, int kind);
bool DeleteExcelName(const QString& name, const XlObject& sheet);
// "AB5", "$Z$1", "$AZ3".
QString CellAddress(int row, int column, bool absoluteRow, bool absoluteColumn);
XlRange GetExcelRange(const XlObject& sheet, int row1, int column1, int column2, int row2);
// True when the sheet's name (kind 0) refers to a live range on that same sheet.
bool NameRange(const QString& name, int& nameItem, const XlObject& sheet, XlRange& range);
enum { gnvDelete = 1, gnvTrim = 2, gnvSameSheet = 4 };
// The value of a name: a text constant ="..." or the text of the first cell of its range.
bool GetNameValue(QString& text, const QString& name, const XlObject& sheet, int flags);
// The reference text of a name as the spreadsheet shows it: "=" and its formula.
QString NameRefersTo(const XlObject& container, int item);
bool IsExcel10OrLater(const XlApp& app);
void ExcelFastMode(const XlApp& app);
void ExcelRestoreMode(const XlApp& app);
