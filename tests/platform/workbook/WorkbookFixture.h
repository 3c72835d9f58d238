/*
 * Builds a small spreadsheet package in memory and writes it as a zip file. A test describes its
 * sheets with the cell helpers, which return XML text, and collects them in a Template;
 * templateParts turns that into a map from part name to bytes, and writeZip packs the map. Tests
 * that need a damaged package change the map between these two steps, the others call
 * writeTemplate. Style numbers, shared string indexes and relationship ids are plain positions, so
 * the order in which things are written is part of what the tests rely on.
 */
#pragma once
// Small workbook templates written by the tests themselves: sheets given as the rows of their
// <sheetData>, defined names, shared strings, a few cell formats, and the parts a spreadsheet
// program's template carries besides (document properties, a calculation chain).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

namespace fixture {

using Parts = std::map<QString, QByteArray>;

// Cell formats of every fixture: 0 default, 1 bold, 2 a date (built-in 14), 3 "#,##0.00", 4 bordered.
inline const int kBold = 1;
// These numbers are positions in the cellXfs list of kStyles. Reordering that list, or inserting
// into it, means changing them too.
inline const int kDateStyle = 2;
inline const int kMoneyStyle = 3;
inline const int kBordered = 4;

struct Sheet {
    QString name;
    // Goes into the sheet as it stands, so it has to be escaped already; row() and the cell
    // helpers give text in that form.
    QString rows;   // the inner XML of <sheetData>
    // Also copied as it stands, so the elements have to be given in the order the file format
    // prescribes.
    QString after;  // elements after <sheetData> (mergeCells, pageMargins, headerFooter, ...)
};

struct Name {
    QString name;
    // Plain text without a leading "=", escaped when the parts are built.
    QString formula;
    // Zero-based position in Template::sheets. A negative value gives a name of workbook scope,
    // written without localSheetId.
    int localSheet = -1;
};

struct Template {
    QVector<Sheet> sheets;
    QVector<Name> names;
    // An entry's position is the index that sst() cells store. When the list is empty the package
    // gets no shared strings part at all.
    QStringList shared;
    // Adds the part together with its relationship and content type. Its one entry names A1
    // whether or not a formula stands there.
    bool calcChain = true;
    // Chooses between the template and the ordinary workbook content type of the main part; the
    // rest of the package is the same.
    bool asTemplate = true;
};

// The ampersand has to go first. Done later, it would escape the entities already put in: "<"
// would become "&lt;" and then "&amp;lt;".
inline QString xmlEscape(QString s) {
    return s.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;")).replace(u'"', QStringLiteral("&quot;"));
}

// Starts with a space, since the helpers put it straight after the r attribute. Style 0 is the
// default and is left out.
inline QString styleAttr(int style) { return style > 0 ? QStringLiteral(" s=\"%1\"").arg(style) : QString(); }

// xml:space keeps leading and trailing blanks. The arguments go into one arg() call, which fills
// the places in a single pass, so a "%1" inside the text is not taken for a place to fill.
inline QString str(const QString& ref, const QString& text, int style = 0) {
    return QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
        .arg(ref, styleAttr(style), xmlEscape(text));
}
// The index is not checked against Template::shared. The first arg() call fills places 1 and 2,
// the second the remaining one.
inline QString sst(const QString& ref, int index, int style = 0) {
    return QStringLiteral("<c r=\"%1\"%2 t=\"s\"><v>%3</v></c>").arg(ref, styleAttr(style)).arg(index);
}
// The value is text so that the test decides the exact digits stored; it is not escaped.
inline QString num(const QString& ref, const QString& value, int style = 0) {
    return QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, styleAttr(style), value);
}
// An empty cached text leaves <v> out, so the formula has no stored result. The cell has no type
// attribute, which makes the cached text a number.
inline QString fml(const QString& ref, const QString& formula, int style = 0, const QString& cached = QString()) {
    return QStringLiteral("<c r=\"%1\"%2><f>%3</f>%4</c>")
        .arg(ref, styleAttr(style), xmlEscape(formula), cached.isEmpty() ? QString() : QStringLiteral("<v>%1</v>").arg(cached));
}
inline QString blank(const QString& ref, int style) { return QStringLiteral("<c r=\"%1\"%2/>").arg(ref, styleAttr(style)); }
// attrs has to begin with a space: row(5, cells, " ht=\"20\"") gives <row r="5" ht="20">. Cells
// are joined in the order given, so list them from left to right.
inline QString row(int r, const QStringList& cells, const QString& attrs = QString()) {
    return QStringLiteral("<row r=\"%1\"%2>%3</row>").arg(r).arg(attrs, cells.join(QString()));
}

// The line break stands in an ordinary literal because a raw string does not interpret \n. The
// five cellXfs entries are formats 0 to 4; format 3 reaches "#,##0.00" through the custom number
// format 164, and formats 2 to 4 share the thin border.
inline const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>)"
    R"(<fonts count="2"><font><sz val="10"/><name val="Arial"/></font><font><b/><sz val="10"/><name val="Arial"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

inline const char* kApp =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity></Properties>)";

// The content types and the workbook's relationships are collected in strings that stay open while
// parts are added, so a part and the entries naming it are written side by side. Of n sheets the
// ids are rId1 to rIdn, then styles n+1, shared strings n+2 and calculation chain n+3. An optional
// part that is left out leaves a gap; the later ids do not move up.
inline Parts templateParts(const Template& t) {
    Parts p;
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    QString types = decl + QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.%1.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>")
        .arg(t.asTemplate ? QStringLiteral("template") : QStringLiteral("sheet"));
    QString rels = decl + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    QString sheets;
    for (int i = 0; i < t.sheets.size(); ++i) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        types += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>").arg(part);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>").arg(i + 1);
        // Place 2 occurs twice, and arg() fills both: sheetId and the relationship id carry the
        // same number.
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(xmlEscape(t.sheets[i].name)).arg(i + 1);
        // The dimension says A1 whatever the rows hold, so a correct range in a saved sheet cannot
        // have been copied from here.
        p[part] = (decl + QStringLiteral(
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"12.75\"/><cols><col min=\"1\" max=\"3\" width=\"14\" customWidth=\"1\"/></cols>"
            "<sheetData>%1</sheetData>%2</worksheet>").arg(t.sheets[i].rows, t.sheets[i].after)).toUtf8();
    }
    const int n = int(t.sheets.size());
    rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>").arg(n + 1);
    if (!t.shared.isEmpty()) {
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>").arg(n + 2);
        types += QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
        QString sst = decl + QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" uniqueCount=\"%1\">").arg(t.shared.size());
        for (const QString& s : t.shared)
            sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlEscape(s));
        p[QStringLiteral("xl/sharedStrings.xml")] = (sst + QStringLiteral("</sst>")).toUtf8();
    }
    if (t.calcChain) {
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>").arg(n + 3);
        types += QStringLiteral("<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
        p[QStringLiteral("xl/calcChain.xml")] = (decl + QStringLiteral("<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"A1\" i=\"1\"/></calcChain>")).toUtf8();
    }
    rels += QStringLiteral("</Relationships>");
    QString names;
    for (const Name& nm : t.names)
        names += QStringLiteral("<definedName name=\"%1\"%2>%3</definedName>")
                     .arg(xmlEscape(nm.name), nm.localSheet >= 0 ? QStringLiteral(" localSheetId=\"%1\"").arg(nm.localSheet) : QString(), xmlEscape(nm.formula));
    // Defined names stand between the sheets and calcPr, as the format orders them. With no names
    // the element is left out, which lets a test put its own in front of <calcPr.
    p[QStringLiteral("xl/workbook.xml")] = (decl + QStringLiteral(
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView activeTab=\"0\"/></bookViews>"
        "<sheets>%1</sheets>%2<calcPr calcId=\"145621\"/></workbook>")
        .arg(sheets, names.isEmpty() ? QString() : QStringLiteral("<definedNames>%1</definedNames>").arg(names))).toUtf8();
    p[QStringLiteral("xl/_rels/workbook.xml.rels")] = rels.toUtf8();
    p[QStringLiteral("xl/styles.xml")] = kStyles;
    p[QStringLiteral("docProps/app.xml")] = kApp;
    p[QStringLiteral("_rels/.rels")] = (decl + QStringLiteral(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
        "</Relationships>")).toUtf8();
    p[QStringLiteral("[Content_Types].xml")] = (types + QStringLiteral("</Types>")).toUtf8();
    return p;
}

// An existing file of that name is replaced, so a loop can write its cases to one path.
inline void writeZip(const QString& path, const Parts& parts) {
    int err = 0;
    zip_t* za = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("cannot create the fixture archive");
    // [Content_Types].xml first, as spreadsheet programs write it.
    std::vector<QString> order;
    // Tests also pack packages without this part, so it is listed only when present; parts.at()
    // below would throw for a name that is not in the map.
    if (parts.count(QStringLiteral("[Content_Types].xml")))
        order.push_back(QStringLiteral("[Content_Types].xml"));
    for (const auto& [name, bytes] : parts)
        if (name != u"[Content_Types].xml")
            order.push_back(name);
    for (const QString& name : order) {
        // Has to be a reference into the map. The last argument of zip_source_buffer leaves
        // ownership with the caller, and libzip reads the bytes at zip_close, after this loop has
        // ended; a local copy would be gone by then.
        const QByteArray& bytes = parts.at(name);
        zip_source_t* src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written here, so a path that cannot be written may first show up at this
    // call.
    if (zip_close(za) != 0)
        throw std::runtime_error("cannot write the fixture archive");
}

inline void writeTemplate(const QString& path, const Template& t) { writeZip(path, templateParts(t)); }

}  // namespace fixture
