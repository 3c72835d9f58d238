/*
 * Gives out handles to a workbook, its sheets and its names, and finds, sets, deletes and reads
 * defined names through them. The handles share one XlBook, so a change made through a sheet's
 * handle shows through the others of that workbook. Most name routines first call FindExcelName to
 * turn a name's text into an index in the workbook's list, then act on that index. An index
 * describes the list as it stood at the lookup: look the name up again after names are added or
 * removed.
 */
#include "xlreport/XlUt.h"

#include "xlreport/Comm.h"

#include <QDebug>

const char* const kExcelVersion = "16.0";

XlObject XlObject::ofWorkbook(std::shared_ptr<XlBook> book) {
    XlObject o;
    // Must come before the move below, which leaves `book` null.
    o.m_kind = book ? WorkbookObject : Empty;
    o.m_book = std::move(book);
    return o;
}

// Any index outside the workbook gives an empty handle: with three sheets, 0 to 2 are valid, while
// -1 and 3 are not. Only m_book is consulted, so this works from a sheet's handle too.
XlObject XlObject::sheet(int index) const {
    XlObject o;
    if (!m_book || index < 0 || index >= m_book->Book->sheetCount())
        return o;
    o.m_kind = SheetObject;
    o.m_book = m_book;
    o.m_sheet = index;
    return o;
}

XlObject XlObject::parent() const { return ofWorkbook(m_book); }

XlObject XlObject::names() const {
    XlObject o = ofWorkbook(m_book);
    if (m_book)
        o.m_kind = NamesObject;
    return o;
}

bool IsExcelInstalled() { return true; }

bool IsExcelAlive(const XlApp& app) { return app != nullptr; }

void StartExcel(XlApp& app, int mode) {
    // Mode 2 replaces even a live application; whoever shares the old pointer keeps the old
    // object.
    if (app && mode != 2 && IsExcelAlive(app))
        return;
    app = std::make_shared<ExcelApplication>(ExcelApplication{QString::fromLatin1(kExcelVersion)});
}

namespace {

// How a sheet-scoped name is shown: the sheet's name, quoted or not, "!" and the name.
bool matchesScoped(const wb::Workbook& book, const wb::DefinedName& n, const QString& wanted) {
    if (n.sheet < 0)
        return false;
    const QString sheet = book.sheetName(n.sheet);
    // A sheet named It's is found both as It's!Total and as 'It''s'!Total: inside quotes an
    // apostrophe is doubled.
    for (const QString& prefix : {sheet, wb::quoteSheetName(sheet), u'\'' + QString(sheet).replace(u'\'', QStringLiteral("''")) + u'\''})
        if ((prefix + u'!' + n.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool FindExcelName(const QString& name, const XlObject& container, int& item, int kind) {
    item = -1;
    if (container.isEmpty())
        return false;
    const wb::Workbook& book = container.book();
    const QVector<wb::DefinedName>& names = book.names();
    if (kind == 0 || kind == 1) {
        int workbookLevel = -1;
        // A workbook-level match is only remembered, since a name scoped to the sheet may come
        // later and must win. With Total at index 0 for the workbook and at index 1 for this
        // sheet, the result is 1.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const wb::DefinedName& n = names[i];
            if (n.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (container.isSheet() && n.sheet == container.sheetIndex()) {
                item = int(i);
                return true;
            }
            if (n.sheet == wb::DefinedName::WorkbookScope)
                workbookLevel = int(i);
        }
        if (kind == 0 && workbookLevel >= 0) {
            item = workbookLevel;
            return true;
        }
        return false;
    }
    // Here the first match wins. A name that belongs to a sheet matches only with its sheet
    // prefix, even when the container is that sheet.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const wb::DefinedName& n = names[i];
        if (container.isSheet() && n.sheet != container.sheetIndex())
            continue;
        const bool hit = n.sheet == wb::DefinedName::WorkbookScope ? n.name.compare(name, Qt::CaseInsensitive) == 0
                                                                   : matchesScoped(book, n, name);
        if (hit) {
            item = int(i);
            return true;
        }
    }
    return false;
}

// The value =Sheet1!$A$1 is stored without its "=", and the text a"b as "a""b". With kind 0, a
// sheet that has no such name of its own changes the workbook-level one; a new sheet name is added
// only when neither exists.
void SetExcelName(const QString& name, const QString& value, const XlObject& container, int kind) {
    if (container.isEmpty())
        return;
    // A reference begins with "="; anything else is stored as a text constant, as the spreadsheet
    // program does when a name is given plain text.
    const QString formula = value.startsWith(u'=')
                                ? value.mid(1)
                                : u'"' + wb::escapeText(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    int item = -1;
    if (FindExcelName(name, container, item, kind)) {
        if (value.isEmpty())
            container.book().removeName(item);
        else
            container.book().setNameFormula(item, formula);
        return;
    }
    if (!value.isEmpty())
        container.book().setName(name, container.isSheet() ? container.sheetIndex() : wb::DefinedName::WorkbookScope, formula);
}

// Kind 0 falls back to the workbook level, so a name shared by all sheets is removed when this
// sheet has none of its own.
bool DeleteExcelName(const QString& name, const XlObject& sheet) {
    int item = -1;
    if (!FindExcelName(name, sheet, item, 0))
        return false;
    sheet.book().removeName(item);
    return true;
}

QString CellAddress(int row, int column, bool absoluteRow, bool absoluteColumn) {
    return wb::cellName(row, column, absoluteRow, absoluteColumn);
}

XlRange GetExcelRange(const XlObject& sheet, int row1, int column1, int column2, int row2) {
    // Corners may come in any order, but the columns stand together in the arguments: (5, 3, 1, 2)
    // means rows 5 and 2, columns 3 and 1, and gives rows 2 to 5, columns 1 to 3.
    return XlRange{sheet, wb::Area{std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)}};
}

QString NameRefersTo(const XlObject& container, int item) {
    if (container.isEmpty() || item < 0 || item >= container.book().names().size())
        return {};
    return u'=' + container.book().names()[item].formula;
}

// `range` is written only on success, but `nameItem` holds the found index even when the name
// exists and its reference is refused.
bool NameRange(const QString& name, int& nameItem, const XlObject& sheet, XlRange& range) {
    if (!FindExcelName(name, sheet, nameItem, 0))
        return false;
    const QString refersTo = NameRefersTo(sheet, nameItem);
    const auto area = refersTo.contains(QLatin1String("#REF!")) ? std::nullopt : sheet.book().resolveArea(refersTo);
    if (!area || !sheet.isSheet() ||
        sheet.book().sheetName(area->sheet).compare(sheet.sheetName(), Qt::CaseInsensitive) != 0) {
        qDebug().noquote() << QStringLiteral("Range_Get vNameName:") + name + u':' + refersTo;
        return false;
    }
    range = XlRange{sheet, area->area};
    return true;
}

namespace {

// The text between the quotes of a formula that is one text constant; false for anything else.
bool textConstant(const QString& formula, QString& text) {
    const QString f = formula.trimmed();
    // The length check keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (f.size() < 2 || !f.startsWith(u'"') || !f.endsWith(u'"'))
        return false;
    const QString inner = f.mid(1, f.size() - 2);
    // Inner quotes must come in pairs. "a""b" passes and yields a"b, while "a"&"b" has a lone
    // quote inside and is an expression, not one constant.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != u'"')
            continue;
        if (i + 1 < inner.size() && inner[i + 1] == u'"')
            ++i;
        else
            return false;
    }
    // Undoes SetExcelName's steps in reverse order: quotes are halved first, then the text is
    // unescaped.
    text = wb::unescapeText(QString(inner).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
    return true;
}

}  // namespace

bool GetNameValue(QString& text, const QString& name, const XlObject& sheet, int flags) {
    int item = -1;
    if (!FindExcelName(name, sheet, item, 0))
        return false;
    wb::Workbook& book = sheet.book();
    const QString formula = book.names()[item].formula;
    QString value;
    if (!textConstant(formula, value)) {
        if (formula.contains(QLatin1String("#REF!")))
            return false;
        const auto area = book.resolveArea(formula);
        if (!area)
            return false;
        // Only references are held to the same sheet; a text constant has returned its value
        // without reaching this test.
        if ((flags & gnvSameSheet) && (!sheet.isSheet() || area->sheet != sheet.sheetIndex()))
            return false;
        value = book.cellText(area->sheet, area->area.row1, area->area.col1);
    }
    if (flags & gnvTrim)
        value = value.trimmed();
    // Deletion waits until the value has been read, so a failed call leaves the name in place.
    if (flags & gnvDelete)
        book.removeName(item);
    text = value;
    return true;
}

bool IsExcel10OrLater(const XlApp& app) {
    // Read once per run, as the version cannot change while the program runs.
    static int known = -1;
    // A null application answers false without fixing the result; the first real one decides for
    // all later calls. A version that cannot be compared counts as older.
    if (known < 0 && app) {
        try {
            known = CompareVersions(app->Version, QStringLiteral("10")) >= 0 ? 1 : 0;
        } catch (const EVersionError&) {
            known = 0;
        }
    }
    return known == 1;
}

void ExcelFastMode(const XlApp&) {}

void ExcelRestoreMode(const XlApp&) {}
