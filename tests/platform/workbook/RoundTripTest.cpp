// Whatever a template that opens holds, "open, edit one cell, save, open again" works, and the
// saved package is one a spreadsheet program opens. Templates that would make it fail are refused
// at open, with the workbook layer's error and a Ukrainian text naming the file.

#include "platform/workbook/Workbook.h"

#include "platform/workbook/PackageCheck.h"
#include "platform/workbook/WorkbookFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace beside QString. With it a failed comparison prints readable UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace wb;
using namespace fixture;

namespace {

// Letter for letter the override that templateParts writes when calcChain is true. Adding it again
// gives the part two content types that agree, and even such a repeat must be refused.
const QByteArray kCalcChainType =
    "<Override PartName=\"/xl/calcChain.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";

// A sheet with a value of every stored kind, the texts holding markup characters.
Template everyKind() {
    // The cases below edit this markup by exact text search, and QByteArray::replace changes
    // nothing when the text is not found. After changing a cell here, check those searches too: a
    // round-trip case would otherwise quietly run on the unchanged template.
    Template t;
    Sheet s;
    s.name = QStringLiteral("Звіт");
    // Row 1 holds inline text, a boolean, an error and a shared string; row 2 a number, a text
    // formula with its stored result, an ISO date and a plain text. B2 and D2 store the same text,
    // so a difference between them after saving comes from the formula.
    s.rows = row(1, {str("A1", "a <b> & \"c\""), QStringLiteral("<c r=\"B1\" t=\"b\"><v>1</v></c>"),
                     QStringLiteral("<c r=\"C1\" t=\"e\"><v>#N/A</v></c>"), sst("D1", 0)}) +
             row(2, {num("A2", "2.5"), QStringLiteral("<c r=\"B2\" t=\"str\"><f>A1&amp;\"x\"</f><v>x &lt;&amp;&gt; y</v></c>"),
                     QStringLiteral("<c r=\"C2\" t=\"d\"><v>2024-01-31</v></c>"),
                     QStringLiteral("<c r=\"D2\" t=\"str\"><v>x &lt;&amp;&gt; y</v></c>")}) +
             row(3, {blank("A3", kBordered)});
    // Also the anchor after the rows: cases insert merged cells, a comment or a second <sheetData>
    // in front of <pageMargins.
    s.after = QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>");
    t.sheets << s;
    // The entry with index 0, which D1 refers to. With one sheet and this list, templateParts
    // gives rId1 to the sheet, rId2 to the styles, rId3 to the shared strings and rId4 to the
    // calculation chain.
    t.shared << QStringLiteral("<спільний & текст>");
    return t;
}

// The map's operator[] adds an empty part when the name is absent. One case uses this to create a
// part, but a misspelt name would add a stray part instead of failing.
QByteArray& part(Parts& p, const char* name) { return p[QString::fromLatin1(name)]; }

// The cells of the fixture's rows as text, row by row.
QStringList cellsOf(const Workbook& w, int sheet) {
    QStringList out;
    // Rows 1 to 3 and columns 1 to 4 give twelve entries such as "A2=2.5|", text before the bar
    // and formula after it. Positions without a cell, such as B3, are listed too, so a cell that
    // appears out of nowhere shows up.
    const Area a{1, 1, 3, 4};
    for (int r = a.row1; r <= a.row2; ++r)
        for (int c = a.col1; c <= a.col2; ++c)
            out << QStringLiteral("%1=%2|%3").arg(cellName(r, c), w.cellText(sheet, r, c), w.cellFormula(sheet, r, c));
    return out;
}

class RoundTripTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so tests do not see each other's
    // files. The directory and its contents go when the object is destroyed.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

// Each case changes the parts of the same template before they are zipped. The cells are read
// before the edit and again from the saved file, and the two lists are compared entry by entry, so
// a case needs no expected values of its own.
TEST_F(RoundTripTest, OpenEditOneCellSaveAndOpenAgain) {
    const struct {
        const char* name;
        std::function<void(Parts&)> change;
    } cases[] = {
        {"as made", [](Parts&) {}},
        // Stored values whose text holds markup characters, in every kind the writer copies as it
        // found it.
        {"markup in stored values",
         [](Parts& p) {
             // The values need not make sense for their type: D1 then holds "&<" where an index
             // belongs. The carriage return is given as &#13; because an XML parser turns a raw
             // one into a line feed; the writer has to write it as a reference again for the
             // comparison to hold.
             part(p, "xl/worksheets/sheet1.xml")
                 .replace("<c r=\"B1\" t=\"b\"><v>1</v>", "<c r=\"B1\" t=\"b\"><v>&amp;&lt;</v>")
                 .replace("<v>#N/A</v>", "<v>&lt;#N/A&amp;&gt;</v>")
                 .replace("<c r=\"D1\" t=\"s\"><v>0</v>", "<c r=\"D1\" t=\"s\"><v>&amp;&lt;</v>")
                 .replace("<v>2.5</v>", "<v>2.5&amp;&#13;</v>")
                 .replace("<v>2024-01-31</v>", "<v>2024&lt;01</v>");
         }},
        // The comment the writer once searched for, before the worksheet element and elsewhere.
        {"marker texts outside the rows",
         [](Parts& p) {
             QByteArray& s = part(p, "xl/worksheets/sheet1.xml");
             s.replace("<worksheet ", "<!--mir-sheet-data--><?mir-sheet-data?><worksheet ");
             s.replace("<sheetData>", "<!--mir-sheet-data--><sheetData>");
             // This has to come after the replacement of <sheetData>. The other way round, that
             // replacement would also hit the text inside this comment and nest one comment in
             // another, which is not well-formed.
             s.replace("<pageMargins", "<!--<sheetData>--><pageMargins");
         }},
        {"an empty sheetData element",
         [](Parts& p) {
             // Cuts from the start tag through the end tag, so no row is left and the edit of A3
             // has to create both its row and its cell.
             QByteArray& s = part(p, "xl/worksheets/sheet1.xml");
             const qsizetype a = s.indexOf("<sheetData>"), b = s.indexOf("</sheetData>") + int(strlen("</sheetData>"));
             s.replace(a, b - a, "<sheetData/>");
         }},
        // The calculation chain named by the package's own relationships too, with relationships
        // of its own: every entry naming it goes with it.
        {"a calculation chain named twice",
         [](Parts& p) {
             // Targets are relative to the folder of the part that owns the relationships:
             // "xl/calcChain.xml" here and "calcChain.xml" in the workbook's own list name the
             // same part.
             part(p, "_rels/.rels")
                 .replace("</Relationships>",
                          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/calcChain\" Target=\"xl/calcChain.xml\"/></Relationships>");
             // Creates a part the fixture does not have. Its target climbs out of xl/ to
             // docProps/app.xml, a part that has to survive when the chain goes.
             part(p, "xl/_rels/calcChain.xml.rels") =
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://example.com/x\" Target=\"../docProps/app.xml\"/></Relationships>";
         }},
        // Relationships of the chain's type that do not name a chain: they go, the parts stay.
        {"chain relationships to other parts",
         [](Parts& p) {
             // The styles part keeps its proper relationship, rId2, so dropping rId8 does not
             // orphan it. rId9 points outside the package and names no part at all. Both ids are
             // free, as the fixture stops at rId4.
             part(p, "xl/_rels/workbook.xml.rels")
                 .replace("</Relationships>",
                          "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/calcChain\" Target=\"styles.xml\"/>"
                          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/calcChain\" Target=\"http://example.com/c.xml\" TargetMode=\"External\"/></Relationships>");
         }},
        // A chain whose relationship is not recognisable still goes, by its content type.
        {"a calculation chain named by its content type alone",
         [](Parts& p) {
             // The search ends with the closing quote, so it changes the relationship's type and
             // leaves its target alone. The override in [Content_Types].xml is then the remaining
             // sign of what the part is.
             part(p, "xl/_rels/workbook.xml.rels").replace("relationships/calcChain\"", "relationships/calcChain2\"");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts p = templateParts(everyKind());
        c.change(p);
        writeZip(path("t.xltx"), p);
        auto w = Workbook::open(path("t.xltx"));
        const QStringList before = cellsOf(*w, 0);
        // A3 is a blank bordered cell in the template. The new text needs escaping itself, so the
        // edit tests the writer as well as the copying.
        w->setCellValue(0, 3, 1, QStringLiteral("змінено <&>"));
        w->save(path("out.xlsx"));
        EXPECT_EQ(pkgcheck::problems(path("out.xlsx")), QStringList());
        // Below 0x20, XML 1.0 allows tab, line feed and carriage return. The cast matters where
        // char is signed: the UTF-8 bytes of Cyrillic text would be negative there and would pass
        // for control characters.
        for (const auto& [name, bytes] : pkgcheck::readZip(path("out.xlsx")))
            for (char ch : bytes)
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
                    << name.toStdString() << " holds a control character";
        // Declared outside the macro because ASSERT_NO_THROW puts its statement in a block of its
        // own. A failed ASSERT leaves the whole test, so the remaining cases are then not run.
        std::unique_ptr<Workbook> r;
        ASSERT_NO_THROW(r = Workbook::open(path("out.xlsx")));
        EXPECT_EQ(r->cellText(0, 3, 1), QStringLiteral("змінено <&>"));
        QStringList after = cellsOf(*r, 0);
        // Guards the indexing of both lists in the loop below.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (before[i].startsWith(QLatin1String("A3=")))
                continue;
            // A text formula is not computed at save: the template's stale text goes.
            const QString formula = r->cellFormula(0, 2, 2);
            // For the unchanged template, "B2=x <&> y|A1&"x"" turns into "B2=|A1&"x"". The formula
            // is empty in the case that removes the rows, and B2 then has to compare equal like
            // the other cells.
            if (before[i].startsWith(QLatin1String("B2=")) && !formula.isEmpty())
                EXPECT_EQ(after[i], QStringLiteral("B2=|") + formula);
            else
                EXPECT_EQ(after[i], before[i]);
        }
    }
}

TEST_F(RoundTripTest, TextsAndControlCharactersReadBackAsTheTemplateHeldThem) {
    Parts p = templateParts(everyKind());
    // Mixes two layers of escaping. The XML parser turns &#13; into a carriage return, while
    // _x0001_ and _x0041_ are spreadsheet escapes for U+0001 and "A" that the workbook layer
    // decodes.
    part(p, "xl/worksheets/sheet1.xml").replace("a &lt;b&gt; &amp; &quot;c&quot;", "a_x0001_b&#13;c_x0041_");
    writeZip(path("t.xltx"), p);
    auto w = Workbook::open(path("t.xltx"));
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x01b"
    // would be one character, 0x1B.
    EXPECT_EQ(w->cellText(0, 1, 1), QStringLiteral("a\x01" "b\rcA"));
    EXPECT_EQ(w->cellText(0, 1, 4), QStringLiteral("<спільний & текст>"));
    EXPECT_EQ(w->cellText(0, 2, 2), QStringLiteral("x <&> y"));
    w->setCellValue(0, 3, 1, 1);
    w->save(path("out.xlsx"));
    auto r = Workbook::open(path("out.xlsx"));
    EXPECT_EQ(r->cellText(0, 1, 1), QStringLiteral("a\x01" "b\rcA"));
    EXPECT_EQ(r->cellText(0, 2, 4), QStringLiteral("x <&> y"));
    EXPECT_EQ(r->cellText(0, 2, 2), QString());  // a text formula's stale value goes at save
    EXPECT_EQ(r->cellValue(0, 1, 2), QVariant(true));
    EXPECT_EQ(r->cellText(0, 1, 3), QStringLiteral("#N/A"));
}

// Each case damages the template in one way and names a fragment of the technical message it must
// give. The fault and the user's sentence are the same for them all, so they are checked in the
// loop and not in the table.
TEST_F(RoundTripTest, RepeatedOrStrayEntriesAreRefusedAtOpen) {
    const struct {
        const char* name;
        std::function<void(Parts&)> change;
        const char* expected;
    } cases[] = {
        {"two content types of the calculation chain",
         [](Parts& p) { part(p, "[Content_Types].xml").replace("</Types>", kCalcChainType + "</Types>"); },
         "gives part /xl/calcChain.xml more than one content type"},
        {"an override in another letter case",
         [](Parts& p) {
             // Part names are compared without regard to letter case, so this clashes with the
             // fixture's /xl/styles.xml. The message quotes the later spelling.
             part(p, "[Content_Types].xml")
                 .replace("</Types>", "<Override PartName=\"/XL/styles.xml\" ContentType=\"application/xml\"/></Types>");
         },
         "gives part /XL/styles.xml more than one content type"},
        {"two defaults of one extension",
         [](Parts& p) {
             part(p, "[Content_Types].xml").replace("</Types>", "<Default Extension=\"XML\" ContentType=\"text/xml\"/></Types>");
         },
         "gives extension XML more than one content type"},
        {"a part in two letter cases",
         [](Parts& p) { part(p, "xl/Styles.xml") = part(p, "xl/styles.xml"); },
         "more than once"},
        {"a relationship id twice",
         [](Parts& p) {
             // Copies the first entry, from its start through "/>", to the end of the list. The
             // space in "<Relationship " keeps the search from stopping at <Relationships, so the
             // copy is the sheet's rId1.
             QByteArray& r = part(p, "xl/_rels/workbook.xml.rels");
             r.replace("</Relationships>", r.mid(r.indexOf("<Relationship "), r.indexOf("/>", r.indexOf("<Relationship ")) + 2 - r.indexOf("<Relationship ")) + "</Relationships>");
         },
         "holds relationship rId1 more than once"},
        {"two sheetData elements",
         [](Parts& p) { part(p, "xl/worksheets/sheet1.xml").replace("<pageMargins", "<sheetData/><pageMargins"); },
         "holds more than one <sheetData>"},
        // Package parts of another form than their own.
        {"text between relationships",
         [](Parts& p) { part(p, "xl/_rels/workbook.xml.rels").replace("<Relationship Id=\"rId2\"", "Relationship Id=\"rId2\""); },
         "xl/_rels/workbook.xml.rels holds something else than its entries"},
        {"a relationship without its target",
         [](Parts& p) { part(p, "_rels/.rels").replace(" Target=\"docProps/app.xml\"", ""); },
         "_rels/.rels holds an entry without Target"},
        {"a content type entry of another name",
         [](Parts& p) { part(p, "[Content_Types].xml").replace("<Default Extension=\"xml\"", "<Defaults Extension=\"xml\""); },
         "[Content_Types].xml holds something else than its entries"},
        // Characters XML forbids, which the parser alone would let through.
        {"a control character given as a reference",
         [](Parts& p) {
             part(p, "xl/workbook.xml").replace("<calcPr", "<definedNames><definedName name=\"X\">\"a&#1;b\"</definedName></definedNames><calcPr");
         },
         "xl/workbook.xml is not well-formed XML (a character XML forbids"},
        {"a raw control character",
         [](Parts& p) { part(p, "xl/worksheets/sheet1.xml").replace("<v>2.5</v>", "<v>2.5\x02</v>"); },
         "xl/worksheets/sheet1.xml is not well-formed XML (a character XML forbids"},
        {"a reference past the last character",
         [](Parts& p) { part(p, "xl/worksheets/sheet1.xml").replace("<v>2.5</v>", "<v>&#x110000;</v>"); },
         "is not well-formed XML (a character XML forbids"},
        {"merged cells that overlap",
         [](Parts& p) {
             // The two ranges share the single cell B2, the smallest overlap there can be.
             part(p, "xl/worksheets/sheet1.xml")
                 .replace("<pageMargins", "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"B2:C3\"/></mergeCells><pageMargins");
         },
         "merged cells A1:B2 and B2:C3 overlap"},
        // Saving drops the calculation chain, and with it the part such an entry names.
        {"a sheet entry naming the calculation chain",
         [](Parts& p) {
             // rId4 is the calculation chain as long as the template has one sheet; with a second
             // sheet the ids behind the sheets move up by one.
             part(p, "xl/workbook.xml").replace("</sheets>", "<sheet name=\"Ланцюг\" sheetId=\"9\" r:id=\"rId4\"/></sheets>");
         },
         "names a part that is no sheet"},
        {"two sheets over one part",
         [](Parts& p) {
             // Name and sheetId are new, so the shared part is the one thing wrong with the entry.
             part(p, "xl/workbook.xml").replace("</sheets>", "<sheet name=\"Копія\" sheetId=\"9\" r:id=\"rId1\"/></sheets>");
         },
         "name one part, xl/worksheets/sheet1.xml"},
        {"two lists of defined names",
         [](Parts& p) {
             // everyKind defines no names, so templateParts writes no list and both have to be
             // added here.
             part(p, "xl/workbook.xml").replace("<calcPr", "<definedNames/><definedNames/><calcPr");
         },
         "holds more than one <definedNames>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts p = templateParts(everyKind());
        c.change(p);
        writeZip(path("t.xltx"), p);
        try {
            Workbook::open(path("t.xltx"));
            // Also reached when a replacement above found nothing to replace and left the template
            // intact.
            ADD_FAILURE() << "opened";
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.expected))) << e.message().toStdString();
            EXPECT_EQ(e.fault(), WorkbookError::Fault::Damaged);
            EXPECT_EQ(e.userMessage(), QStringLiteral("Файл %1 не є книгою Excel або пошкоджений.")
                                           .arg(QDir::toNativeSeparators(path("t.xltx"))));
        }
    }
}

// A start off the sheet is reported as a cell, a block that starts on the sheet and runs over its
// edge as a block with its size and first cell. From A1048576 two rows need row 1048577, and from
// XFD1, column 16384, two columns need column 16385.
TEST_F(RoundTripTest, CellsOutsideTheSheetAreNamedAsTheUserNamesThem) {
    writeTemplate(path("t.xltx"), everyKind());
    auto w = Workbook::open(path("t.xltx"));
    const QString file = QDir::toNativeSeparators(path("t.xltx"));
    const struct {
        int row, column, rows, columns;
        QString technical, user;
    } cases[] = {
        {0, 1, 1, 1, QStringLiteral("row 0, column 1 lies outside"), QStringLiteral("Клітинка (рядок 0, стовпець 1) лежить поза аркушем «Звіт» книги ")},
        {1, kMaxColumns + 1, 1, 1, QStringLiteral("row 1, column 16385 lies outside"), QStringLiteral("Клітинка (рядок 1, стовпець 16385) лежить поза аркушем «Звіт»")},
        {-3, 0, 2, 2, QStringLiteral("row -3, column 0 lies outside"), QStringLiteral("(рядок -3, стовпець 0)")},
        {kMaxRows, 1, 2, 1, QStringLiteral("the block of 2 rows and 1 columns from A1048576 runs past"),
         QStringLiteral("Блок з 2 рядків і 1 стовпця від клітинки A1048576 виходить за межі аркуша «Звіт» книги ")},
        {1, kMaxColumns, 1, 2, QStringLiteral("from XFD1 runs past"), QStringLiteral("від клітинки XFD1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.technical.toStdString());
        // setValues gets a bare pointer, so the array has to hold rows times columns values even
        // though the write is expected to fail.
        std::vector<QVariant> values(size_t(c.rows * c.columns), QVariant(1));
        try {
            w->setValues(0, c.row, c.column, c.rows, c.columns, values.data());
            ADD_FAILURE() << "written";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), WorkbookError::Fault::OutsideSheet);
            EXPECT_TRUE(e.message().contains(c.technical)) << e.message().toStdString();
            EXPECT_TRUE(e.userMessage().contains(c.user)) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().contains(file)) << e.userMessage().toStdString();
        }
    }
    // After the refused writes the workbook still answers with its old content.
    EXPECT_EQ(w->cellText(0, 1, 1), QStringLiteral("a <b> & \"c\""));
}

TEST_F(RoundTripTest, ErrorsTellTheUserWhichFileAndWhatIsWrong) {
    writeTemplate(path("t.xltx"), everyKind());
    QFile text(path("text.xltx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    Parts macro = templateParts(everyKind());
    // Changes the declared type of the main part and nothing else: the package holds no macro
    // code, so the refusal has to come from the content type.
    part(macro, "[Content_Types].xml").replace("spreadsheetml.template.main+xml", "ms-excel.template.macroEnabled.main+xml");
    writeZip(path("macro.xltm"), macro);
    // Ends with a separator, so that a bare file name can follow it in the expected sentences.
    const QString native = QDir::toNativeSeparators(dir.path()) + QDir::separator();

    const struct {
        std::function<void()> action;
        WorkbookError::Fault fault;
        QString user;
    } cases[] = {
        {[&] { Workbook::open(path("missing.xltx")); }, WorkbookError::Fault::Missing,
         QStringLiteral("Файл %1missing.xltx не знайдено.").arg(native)},
        {[&] { Workbook::open(path("text.xltx")); }, WorkbookError::Fault::Damaged,
         QStringLiteral("Файл %1text.xltx не є книгою Excel або пошкоджений.").arg(native)},
        {[&] { Workbook::open(path("macro.xltm")); }, WorkbookError::Fault::Macros,
         QStringLiteral("Файл %1macro.xltm є книгою Excel з макросами; такі книги не заповнюються.").arg(native)},
        {[&] { Workbook::open(path("t.xltx"))->save(path("no/such/folder/out.xlsx")); }, WorkbookError::Fault::CannotWrite,
         QStringLiteral("Файл %1 неможливо записати.").arg(QDir::toNativeSeparators(path("no/such/folder/out.xlsx")))},
        {[&] { Workbook::open(path("t.xltx"))->addSheet(QStringLiteral("a/b")); }, WorkbookError::Fault::Misuse,
         QStringLiteral("Книгу Excel %1t.xltx неможливо заповнити.").arg(native)},
    };
    // A failed save names the file to be written, while misuse names the template that was opened.
    // There is no trace per case here, so the expected sentence in the failure text tells which
    // one did not throw.
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.user.toStdString();
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), c.fault) << e.message().toStdString();
            // The local QFile named text does not get in the way: a name before :: is looked up
            // among namespaces and types, not variables.
            EXPECT_EQ(text::userMessageOf(e), c.user);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}
