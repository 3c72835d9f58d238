/*
 * Tests the Workbook class from the outside: a template is written to a temporary directory,
 * opened, changed through Workbook calls, saved and opened again, and what the second reading
 * gives is compared with fixed values. roundTrip does the saving and reopening and checks the
 * package on the way. Where reader and writer could share a mistake, tests look at the saved
 * part's bytes or at its stored values instead. Row and column numbers start at 1, sheet numbers
 * at 0.
 */
#include "platform/workbook/Workbook.h"

#include "platform/workbook/PackageCheck.h"
#include "platform/workbook/WorkbookFixture.h"
#include "support/StoredValues.h"

#include "platform/text/Currency.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wb;
using namespace fixture;

namespace {

// A register-like sheet: a title, a header row, a two-row block of data cells with formats and a
// formula, a totals row below it and a merged caption; names of both scopes and a print area.
Template registerTemplate() {
    // Many expected numbers below come from this layout: data in rows 3 and 4, the totals in row
    // 5, the merged caption in row 6, and D3 as the rightmost cell. Changing a row here changes
    // most tests that move rows.
    Template t;
    Sheet s;
    s.name = QStringLiteral("Звіт");
    s.rows = row(1, {str("A1", "Реєстр на %s", kBold)}) +
             row(2, {sst("A2", 0, kBordered), sst("B2", 1, kBordered), sst("C2", 2, kBordered)}) +
             row(3, {blank("A3", kBordered), blank("B3", kDateStyle), blank("C3", kMoneyStyle), fml("D3", "C3*2", 0, "0")}) +
             row(4, {blank("A4", kBordered), blank("B4", kDateStyle), blank("C4", kMoneyStyle)}) +
             row(5, {str("A5", "Разом"), fml("C5", "SUM(C3:C5)", kMoneyStyle, "0")}, QStringLiteral(" ht=\"20\" customHeight=\"1\"")) +
             row(6, {str("A6", "Підпис")});
    // In a header, &L, &C and &R start the left, centre and right sections. This text is copied
    // into the sheet unescaped, which is why the ampersands are written as entities.
    s.after = QStringLiteral("<mergeCells count=\"1\"><mergeCell ref=\"A6:C6\"/></mergeCells>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                             "<headerFooter><oddHeader>&amp;LЛіворуч&amp;CЗвіт %s&amp;RПраворуч</oddHeader></headerFooter>");
    // Holds a reference to the first sheet, so that moving rows there has a formula elsewhere to
    // correct.
    t.sheets << s << Sheet{QStringLiteral("Інше"), row(1, {fml("A1", "Звіт!C5", 0, "0")}), QString()};
    t.shared << QStringLiteral("Номер") << QStringLiteral("Дата") << QStringLiteral("Сума");
    // Tests address these by position: 0 is Data and 2 the print area, both local to the first
    // sheet; 1 is Date and 3 Total, both of workbook scope.
    t.names << Name{QStringLiteral("Data"), QStringLiteral("Звіт!$A$3:$C$4"), 0}
            << Name{QStringLiteral("Date"), QStringLiteral("Звіт!$A$1")}
            << Name{QStringLiteral("_xlnm.Print_Area"), QStringLiteral("Звіт!$A$1:$C$6"), 0}
            << Name{QStringLiteral("Total"), QStringLiteral("Звіт!$C$5")};
    return t;
}

class WorkbookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // A test that needs a second template passes another file name, so the first file is not
    // overwritten.
    std::unique_ptr<Workbook> openTemplate(const Template& t, const QString& name = QStringLiteral("t.xltx")) {
        writeTemplate(path(name), t);
        return Workbook::open(path(name));
    }
    // Saves, checks the package as a spreadsheet program would, and opens it again.
    std::unique_ptr<Workbook> roundTrip(Workbook& w, const QString& name = QStringLiteral("out.xlsx")) {
        // The result is read from the saved file, while w stays open and usable. The check is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        w.save(path(name));
        EXPECT_EQ(pkgcheck::problems(path(name)), QStringList());
        return Workbook::open(path(name));
    }
};

}  // namespace

TEST_F(WorkbookTest, ReadsSheetsNamesAndCells) {
    auto w = openTemplate(registerTemplate());
    ASSERT_EQ(w->sheetCount(), 2);
    EXPECT_EQ(w->sheetName(0), QStringLiteral("Звіт"));
    // Sheet names are found without regard to letter case, Cyrillic letters included.
    EXPECT_EQ(w->sheetIndex(QStringLiteral("інше")), 1);
    EXPECT_EQ(w->findName(QStringLiteral("DATA"), 0), 0);
    // The scope has to match: Data belongs to the first sheet, and a search in workbook scope does
    // not fall back to it.
    EXPECT_EQ(w->findName(QStringLiteral("Data"), DefinedName::WorkbookScope), -1);
    EXPECT_EQ(w->names()[1].sheet, DefinedName::WorkbookScope);
    EXPECT_EQ(w->cellText(0, 1, 1), QStringLiteral("Реєстр на %s"));
    EXPECT_EQ(w->cellText(0, 2, 3), QStringLiteral("Сума"));
    EXPECT_EQ(w->cellFormula(0, 5, 3), QStringLiteral("SUM(C3:C5)"));
    // Row 6 comes from the caption and column 4 from the formula in D3. The fixture's dimension
    // element says A1, so the range has to come from the cells.
    EXPECT_EQ(w->usedRange(0), (Area{1, 1, 6, 4}));
    EXPECT_EQ(w->numberFormat(0, 3, 3), QStringLiteral("#,##0.00"));
    // "Звіт!$A$3:$C$4" becomes sheet 0 and rows 3 to 4, columns 1 to 3.
    const auto a = w->resolveArea(w->names()[0].formula);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sheet, 0);
    EXPECT_EQ(a->area, (Area{3, 1, 4, 3}));
    EXPECT_EQ(w->centerHeader(0), QStringLiteral("Звіт %s"));
}

TEST_F(WorkbookTest, SavedWorkbookIsAWorkbookWithoutCalculationChainAndKeepsUntouchedParts) {
    // The other sheet's formula computes to the value it stores, so nothing there changes.
    Template t = registerTemplate();
    // C4 is a blank cell, so C4*2 gives the 0 already stored. The usual formula reads C5, whose
    // sum takes in C5 itself.
    t.sheets[1].rows = row(1, {fml("A1", "Звіт!C4*2", 0, "0")});
    auto w = openTemplate(t);
    w->setCellValue(0, 3, 1, QStringLiteral("x"));
    w->save(path("out.xlsx"));
    EXPECT_EQ(pkgcheck::problems(path("out.xlsx")), QStringList());
    const auto in = templateParts(t);
    const auto out = pkgcheck::readZip(path("out.xlsx"));
    // Compared byte for byte, so even a harmless rewriting of these parts fails. The workbook's
    // own relationships are not in the list, because they lose the calculation chain's entry.
    for (const char* same : {"docProps/app.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet2.xml", "_rels/.rels"})
        EXPECT_EQ(out.at(QString::fromLatin1(same)), in.at(QString::fromLatin1(same))) << same;
    EXPECT_FALSE(out.count(QStringLiteral("xl/calcChain.xml")));
    EXPECT_TRUE(out.at(QStringLiteral("xl/workbook.xml")).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    // The template itself is left alone.
    EXPECT_EQ(pkgcheck::readZip(path("t.xltx")).size(), in.size());
}

TEST_F(WorkbookTest, ValuesKeepTheirTypeAndTheCellsFormat) {
    auto w = openTemplate(registerTemplate());
    // Nine values used as three rows of three: offset 0 goes to A3:C3, offset 3 to A4:C4 and
    // offset 6 to A8:C8. The template has no row 8, so those cells are created without a format.
    const QVariantList values = {QStringLiteral("007"), QDate(2024, 3, 5), QVariant::fromValue(Currency::parse("1234.5")),
                                 QStringLiteral("  блок  "), QVariant(), qint64(42), true,
                                 QStringLiteral("дзвінок\x07 _x0041_"), QDate(1900, 1, 1)};
    w->setValues(0, 3, 1, 1, 3, values.data());
    w->setValues(0, 4, 1, 1, 3, values.data() + 3);
    w->setValues(0, 8, 1, 1, 3, values.data() + 6);
    auto r = roundTrip(*w);
    // A text of digits stays a text; turned into a number it would lose its zeros.
    EXPECT_EQ(r->cellValue(0, 3, 1), QVariant(QStringLiteral("007")));
    EXPECT_EQ(r->cellValue(0, 3, 2), QVariant(45356.0));  // serial of 05.03.2024
    EXPECT_EQ(r->cellValue(0, 3, 3), QVariant(1234.5));
    EXPECT_EQ(r->cellValue(0, 4, 1), QVariant(QStringLiteral("  блок  ")));
    // An invalid QVariant leaves the cell without a value.
    EXPECT_FALSE(r->cellValue(0, 4, 2).isValid());
    // Numbers are read back as double, whatever integer type was written.
    EXPECT_EQ(r->cellValue(0, 4, 3), QVariant(42.0));
    EXPECT_EQ(r->cellValue(0, 8, 1), QVariant(true));
    EXPECT_EQ(r->cellValue(0, 8, 2), QVariant(QStringLiteral("дзвінок\x07 _x0041_")));
    // Serial numbers count a 29 February 1900 that did not exist. Counting days from 30.12.1899
    // gives 45356 for the date above, but would give 2 here, so dates before March 1900 need one
    // less.
    EXPECT_EQ(r->cellValue(0, 8, 3), QVariant(1.0));
    // Formats stay; a date in a cell without a date format gets one.
    EXPECT_EQ(r->cellStyle(0, 3, 1), kBordered);
    // B3 already has a date format, the built-in one, and it is kept instead of dd.mm.yyyy.
    EXPECT_EQ(r->cellStyle(0, 3, 2), kDateStyle);
    EXPECT_EQ(r->numberFormat(0, 3, 3), QStringLiteral("#,##0.00"));
    EXPECT_EQ(r->numberFormat(0, 8, 3), QStringLiteral("dd.mm.yyyy"));
    const QByteArray sheet = pkgcheck::readZip(path("out.xlsx")).at(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The control character is stored as _x0007_. The text _x0041_ looks like such an escape
    // itself, so its first underscore is stored as _x005F_; otherwise it would be read back as
    // "A".
    EXPECT_TRUE(sheet.contains("дзвінок_x0007_ _x005F_x0041_")) << sheet.constData();
}

TEST_F(WorkbookTest, UnknownValueTypesAndPositionsOffTheSheetAreRefused) {
    auto w = openTemplate(registerTemplate());
    // QVariant can hold a QSize, but a cell has no form for it.
    EXPECT_THROW(w->setCellValue(0, 1, 1, QVariant(QSize(1, 1))), WorkbookError);
    EXPECT_THROW(w->setCellValue(0, 0, 1, 1), WorkbookError);
    EXPECT_THROW(w->setCellValue(0, 1, kMaxColumns + 1, 1), WorkbookError);
    // There is no sheet 5: the template has two.
    EXPECT_THROW(w->setCellValue(5, 1, 1, 1), WorkbookError);
    // The first refused write was aimed at this cell, and its text is still there.
    EXPECT_EQ(w->cellText(0, 1, 1), QStringLiteral("Реєстр на %s"));
}

TEST_F(WorkbookTest, InsertedRowsMoveCellsMergesNamesAndFormulas) {
    auto w = openTemplate(registerTemplate());
    // Ten rows go in before row 5, so the totals move from row 5 to 15 and the caption from row 6
    // to 16.
    w->insertRows(0, 5, 10);
    auto r = roundTrip(*w);
    EXPECT_EQ(r->cellText(0, 15, 1), QStringLiteral("Разом"));
    // The start of the range lies above the insertion and stays; its end, C5, moves to C15.
    EXPECT_EQ(r->cellFormula(0, 15, 3), QStringLiteral("SUM(C3:C15)"));
    EXPECT_EQ(r->cellText(0, 16, 1), QStringLiteral("Підпис"));
    EXPECT_FALSE(r->hasCell(0, 5, 1));
    EXPECT_EQ(r->mergedCells(0), QVector<Area>{(Area{16, 1, 16, 3})});
    EXPECT_EQ(r->names()[2].formula, QStringLiteral("Звіт!$A$1:$C$16"));
    EXPECT_EQ(r->names()[3].formula, QStringLiteral("Звіт!$C$15"));
    // Data ends at row 4, directly above the new rows, and does not grow to take them in.
    EXPECT_EQ(r->names()[0].formula, QStringLiteral("Звіт!$A$3:$C$4"));
    // The other sheet's cells did not move, but its reference into the changed sheet did.
    EXPECT_EQ(r->cellFormula(1, 1, 1), QStringLiteral("Звіт!C15"));
    const QByteArray sheet = pkgcheck::readZip(path("out.xlsx")).at(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The row's height moves along with its cells.
    EXPECT_TRUE(sheet.contains("<row r=\"15\" ht=\"20\" customHeight=\"1\">")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:D16\"/>"));
}

TEST_F(WorkbookTest, DeletedRowsTakeTheirReferencesWithThem) {
    auto w = openTemplate(registerTemplate());
    // Rows 1 and 2 go, so what follows moves up by two: the totals from row 5 to 3, the merged
    // caption from row 6 to 4.
    w->deleteRows(0, 1, 2);
    auto r = roundTrip(*w);
    EXPECT_EQ(r->cellFormula(0, 3, 3), QStringLiteral("SUM(C1:C3)"));
    EXPECT_EQ(r->names()[0].formula, QStringLiteral("Звіт!$A$1:$C$2"));
    // Date pointed at A1, a deleted cell. The sheet's name stays and the lost reference becomes
    // #REF!.
    EXPECT_EQ(r->names()[1].formula, QStringLiteral("Звіт!#REF!"));
    EXPECT_EQ(r->mergedCells(0), QVector<Area>{(Area{4, 1, 4, 3})});
    w = openTemplate(registerTemplate(), QStringLiteral("t2.xltx"));
    // Row 6 is the whole of the merged area, so the merge goes with it.
    w->deleteRows(0, 6, 1);
    EXPECT_TRUE(w->mergedCells(0).isEmpty());
}

TEST_F(WorkbookTest, FillDownCopiesTheFirstRowsFormatsAndFormulas) {
    auto w = openTemplate(registerTemplate());
    // The new rows are 5 to 7 and the totals move to row 8. The fill then copies row 3 into rows 4
    // to 7; row 4 was there before but had no cell in column D.
    w->insertRows(0, 5, 3);
    w->fillDown(0, Area{3, 1, 7, 5});
    auto r = roundTrip(*w);
    for (int row = 4; row <= 7; ++row) {
        EXPECT_EQ(r->cellStyle(0, row, 2), kDateStyle) << row;
        EXPECT_EQ(r->cellStyle(0, row, 3), kMoneyStyle) << row;
        // Relative references follow the row they are copied to: C3*2 from D3 becomes C7*2 in D7.
        EXPECT_EQ(r->cellFormula(0, row, 4), QStringLiteral("C%1*2").arg(row)) << row;
    }
    EXPECT_EQ(r->cellFormula(0, 8, 3), QStringLiteral("SUM(C3:C8)"));
    EXPECT_EQ(r->cellText(0, 8, 1), QStringLiteral("Разом"));
}

// What a reader that shows stored values sees in the formula cells of a filled register: the
// values the formulas compute to, wherever fill-down and the moved rows put them; no value where a
// formula is not computed here, rather than the template's stale one.
TEST_F(WorkbookTest, FormulaCellsStoreWhatTheyComputeTo) {
    // Laid out as the program's templates are: a block of one row, an empty row, the totals.
    Template t;
    // Row 4 is left out altogether, yet the sums run to it. Rows inserted before row 4 therefore
    // fall inside the sums, and SUM(C3:C4) becomes SUM(C3:C8).
    t.sheets << Sheet{QStringLiteral("Звіт"),
                      row(1, {str("A1", "Реєстр")}) +
                          row(2, {sst("A2", 0, kBordered), sst("B2", 1, kBordered), sst("C2", 2, kBordered)}) +
                          row(3, {blank("A3", kBordered), blank("B3", kDateStyle), blank("C3", kMoneyStyle), fml("D3", "C3*2", 0, "0")}) +
                          row(5, {str("A5", "Разом"), fml("B5", "C5-Інше!B1", 0, "0"), fml("C5", "SUM(C3:C4)", kMoneyStyle, "0"),
                                  fml("D5", "SUM(D3:D4)", 0, "0")}),
                      QString()}
             << Sheet{QStringLiteral("Інше"),
                      row(1, {fml("A1", "Звіт!C5", 0, "0"), num("B1", "0.1"), fml("C1", "SUM(Звіт!A2:C3)", 0, "0"),
                              fml("D1", "E1+1", 0, "5"), fml("E1", "D1+1", 0, "4")}),
                      QString()};
    t.shared << QStringLiteral("Номер") << QStringLiteral("Дата") << QStringLiteral("Сума");
    auto w = openTemplate(t);
    // Five records, as the report engine lays them out: room below the block, its row filled down.
    w->insertRows(0, 4, 4);
    w->fillDown(0, Area{3, 1, 7, 4});
    // The text and the missing value are there on purpose: 120000 + 36000 + 7777.01 gives
    // 163777.01, and "2210" must not be added although it looks like a number.
    const QVariantList amounts = {QVariant::fromValue(Currency::parse("120000")), 36000, 7777.01, QStringLiteral("2210"), QVariant()};
    for (int i = 0; i < amounts.size(); ++i)
        w->setCellValue(0, 3 + i, 3, amounts[i]);
    w->save(path("out.xlsx"));
    EXPECT_EQ(pkgcheck::problems(path("out.xlsx")), QStringList());

    const auto sheets = stored::read(path("out.xlsx"));
    // Cells are named where they stand after the move. D6 shows that an uncomputed formula stores
    // nothing, and D9 that this passes on to a sum over it.
    EXPECT_EQ(stored::formulaValues(sheets.at(QStringLiteral("Звіт"))),
              (std::map<QString, QString>{
                  {"D3", "240000"}, {"D4", "72000"}, {"D5", "15554.02"},
                  {"D6", "(none)"},     // a text doubled
                  {"D7", "0"},          // an empty cell doubled
                  {"C9", "163777.01"},  // the total: the text is skipped, as spreadsheets sum
                  {"B9", "163776.91"},  // the total less a number of the other sheet
                  {"D9", "(none)"},     // a sum over a cell without value
              }));
    EXPECT_EQ(stored::formulaValues(sheets.at(QStringLiteral("Інше"))),
              (std::map<QString, QString>{
                  {"A1", "163777.01"},  // the total, read from the other sheet
                  {"C1", "120000"},     // the shared strings of the header are skipped
                  {"D1", "(none)"}, {"E1", "(none)"},  // each computes from the other
              }));
    // The key is row, then column: this is C9, whose value has to be stored as a number and not as
    // text that reads like one.
    EXPECT_TRUE(sheets.at(QStringLiteral("Звіт")).at({9, 3}).number);
    // The formulas stay, and the workbook still asks for recalculation on open.
    auto r = Workbook::open(path("out.xlsx"));
    EXPECT_EQ(r->cellFormula(0, 9, 3), QStringLiteral("SUM(C3:C8)"));
    EXPECT_EQ(r->cellValue(0, 9, 3), QVariant(163777.01));
    EXPECT_EQ(r->cellStyle(0, 9, 3), kMoneyStyle);
    EXPECT_TRUE(pkgcheck::readZip(path("out.xlsx")).at(QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
}

// A template saved with no cell written still has its totals computed: its own stored 0 may be
// stale.
TEST_F(WorkbookTest, TotalsOfATemplateSavedAsItIsAreComputedToo) {
    Template t;
    t.sheets << Sheet{QStringLiteral("S"),
                      row(1, {num("A1", "1.25"), num("B1", "-3")}) + row(2, {num("A2", "2")}) +
                          row(3, {fml("A3", "SUM(A1:A2)", 0, "0"), fml("B3", "SUM(A1:B2)/2", 0, "0")}),
                      QString()};
    auto w = openTemplate(t);
    // Nothing is edited before this call, so the values can come only from computing at save: 1.25
    // + 2 is 3.25, and (1.25 - 3 + 2) / 2 is 0.125.
    w->save(path("out.xlsx"));
    EXPECT_EQ(stored::formulaValues(stored::read(path("out.xlsx")).at(QStringLiteral("S"))),
              (std::map<QString, QString>{{"A3", "3.25"}, {"B3", "0.125"}}));
}

TEST_F(WorkbookTest, SharedFormulasBecomeOrdinaryOnes) {
    Template t;
    // The first cell of a shared formula holds its text and range; B2 and B3 hold just the group
    // number, and their own formulas follow from their distance to B1.
    t.sheets << Sheet{QStringLiteral("S"),
                      row(1, {num("A1", "1"), QStringLiteral("<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c>")}) +
                          row(2, {num("A2", "2"), QStringLiteral("<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c>")}) +
                          row(3, {num("A3", "3"), QStringLiteral("<c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c>")}),
                      QString()};
    auto w = openTemplate(t);
    // Splits the group: B1 stays while B2 and B3 move down to rows 3 and 4. Each formula must then
    // refer to its own new row.
    w->insertRows(0, 2, 1);
    auto r = roundTrip(*w);
    EXPECT_EQ(r->cellFormula(0, 1, 2), QStringLiteral("A1*2"));
    EXPECT_EQ(r->cellFormula(0, 3, 2), QStringLiteral("A3*2"));
    EXPECT_EQ(r->cellFormula(0, 4, 2), QStringLiteral("A4*2"));
}

TEST_F(WorkbookTest, PageHeaderAndFooterCentreSections) {
    auto w = openTemplate(registerTemplate());
    // The text goes into the section with its ampersands as they are, so codes work: &P in the
    // footer is the page number. Escaping for XML is the writer's task.
    w->setCenterHeader(0, QStringLiteral("Реєстр & Ко"));
    w->setCenterFooter(0, QStringLiteral("Сторінка &P"));
    auto r = roundTrip(*w);
    EXPECT_EQ(r->centerHeader(0), QStringLiteral("Реєстр & Ко"));
    EXPECT_EQ(r->centerFooter(0), QStringLiteral("Сторінка &P"));
    const QByteArray sheet = pkgcheck::readZip(path("out.xlsx")).at(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The left and right sections are still there on both sides of the new text. The template had
    // no footer, so oddFooter is new and has to follow oddHeader.
    EXPECT_TRUE(sheet.contains("<oddHeader>&amp;LЛіворуч&amp;CРеєстр &amp; Ко&amp;RПраворуч</oddHeader><oddFooter>"))
        << sheet.constData();
    // The second sheet has no headerFooter element, which reads as an empty text.
    EXPECT_EQ(r->centerHeader(1), QString());
}

TEST_F(WorkbookTest, NamesAreSetAddedAndRemoved) {
    auto w = openTemplate(registerTemplate());
    // No such name exists yet, so this adds one; the call after it finds Data in its scope and
    // replaces the formula.
    w->setName(QStringLiteral("PRINTER"), DefinedName::WorkbookScope, QStringLiteral("\"Звіт\""));
    w->setName(QStringLiteral("Data"), 0, w->areaFormula(0, Area{3, 1, 40, 3}));
    w->setName(QStringLiteral("Local"), 1, QStringLiteral("'Інше'!$A$1"));
    // removeName takes a position. Positions may shift with such changes, so the checks below look
    // the names up again.
    w->removeName(w->findName(QStringLiteral("Total"), DefinedName::WorkbookScope));
    auto r = roundTrip(*w);
    EXPECT_EQ(r->names()[r->findName(QStringLiteral("printer"), -1)].formula, QStringLiteral("\"Звіт\""));
    EXPECT_EQ(r->names()[r->findName(QStringLiteral("Data"), 0)].formula, QStringLiteral("Звіт!$A$3:$C$40"));
    EXPECT_GE(r->findName(QStringLiteral("Local"), 1), 0);
    EXPECT_EQ(r->findName(QStringLiteral("Total"), -1), -1);
}

TEST_F(WorkbookTest, AddedSheetGetsItsPartRelationshipAndContentType) {
    auto w = openTemplate(registerTemplate());
    // Differs from an existing sheet's name by letter case alone, which counts as the same name. A
    // slash is not allowed in a sheet name.
    EXPECT_THROW(w->addSheet(QStringLiteral("звіт")), WorkbookError);
    EXPECT_THROW(w->addSheet(QStringLiteral("a/b")), WorkbookError);
    const int s = w->addSheet(QStringLiteral("Аркуш3"));
    // Position 2 also shows that the two refused calls left no sheet behind.
    EXPECT_EQ(s, 2);
    w->setCellValue(s, 2, 2, QStringLiteral("новий"));
    auto r = roundTrip(*w);
    ASSERT_EQ(r->sheetCount(), 3);
    EXPECT_EQ(r->sheetName(2), QStringLiteral("Аркуш3"));
    EXPECT_EQ(r->cellText(2, 2, 2), QStringLiteral("новий"));
}

TEST_F(WorkbookTest, BlankWorkbookIsACompletePackage) {
    auto w = Workbook::blank(QStringLiteral("Аркуш1"));
    // A sheet without cells still reports one cell, A1, and not an empty area.
    EXPECT_EQ(w->usedRange(0), (Area{1, 1, 1, 1}));
    w->setCellValue(0, 2, 1, QDate(2024, 1, 31));
    w->addSheet(QStringLiteral("Аркуш2"));
    auto r = roundTrip(*w);
    EXPECT_EQ(r->sheetName(0), QStringLiteral("Аркуш1"));
    EXPECT_EQ(r->cellValue(0, 2, 1), QVariant(45322.0));
    // The blank workbook's new cell has no format, so the date gets the default date format, as it
    // does in a template.
    EXPECT_EQ(r->numberFormat(0, 2, 1), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(r->sheetCount(), 2);
}

TEST_F(WorkbookTest, TextEscapesBothWays) {
    // Each pair is checked in both directions, so stored has to be the exact form the writer
    // gives, not just one that reads back properly.
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\x07z"), QStringLiteral("a_x0007_z")},
        {QStringLiteral("tab\tline\n"), QStringLiteral("tab\tline\n")},
        {QStringLiteral("cr\r"), QStringLiteral("cr_x000D_")},
        {QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_")},
        {QStringLiteral("_x00zz"), QStringLiteral("_x00zz")},
        {QString(QChar(0xFFFF)), QStringLiteral("_xFFFF_")},
        {QString(QChar(0xD800)), QStringLiteral("_xD800_")},
        {QStringLiteral("😀"), QStringLiteral("😀")},
    };
    // Tab and line feed stay as they are, while a carriage return is escaped because XML parsing
    // would turn it into a line feed. _x00zz has no four hex digits and is no escape. U+FFFF and a
    // lone surrogate cannot stand in XML, but the emoji is a proper surrogate pair and is kept.
    for (const auto& c : cases) {
        EXPECT_EQ(escapeText(c.text), c.stored) << c.text.toStdString();
        EXPECT_EQ(unescapeText(c.stored), c.text) << c.stored.toStdString();
    }
}

TEST_F(WorkbookTest, BadPackagesGiveClearErrors) {
    const Parts good = templateParts(registerTemplate());
    // Both helpers work on a copy, so that one case's damage does not reach the next.
    auto without = [&](const QString& part) {
        Parts p = good;
        p.erase(part);
        return p;
    };
    auto with = [&](const QString& part, const QByteArray& bytes) {
        Parts p = good;
        p[part] = bytes;
        return p;
    };
    writeZip(path("good.xltx"), good);
    QFile whole(path("good.xltx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Kept to make a truncated file. A zip archive has its directory at the end, so the first half
    // cannot be opened as one.
    const QByteArray bytes = whole.readAll();

    const struct {
        const char* file;
        // Without a value the case writes raw to the file as it is, for content that is no zip
        // archive.
        std::optional<Parts> parts;
        QByteArray raw;
        const char* expected;
    } cases[] = {
        {"text.xltx", std::nullopt, "just some text", "not a workbook package"},
        {"empty.xltx", std::nullopt, QByteArray(), "not a workbook package"},
        {"half.xltx", std::nullopt, bytes.left(bytes.size() / 2), "not a workbook package"},
        {"notypes.xltx", without(QStringLiteral("[Content_Types].xml")), {}, "no part [Content_Types].xml"},
        {"nobook.xltx", without(QStringLiteral("xl/workbook.xml")), {}, "no part xl/workbook.xml"},
        {"nosheet.xltx", without(QStringLiteral("xl/worksheets/sheet2.xml")), {}, "no part xl/worksheets/sheet2.xml"},
        {"noprops.xltx", without(QStringLiteral("docProps/app.xml")), {}, "refers to docProps/app.xml, which the package lacks"},
        {"badprops.xltx", with(QStringLiteral("docProps/app.xml"), "<Properties>"), {}, "docProps/app.xml is not well-formed XML"},
        {"notype.xltx", with(QStringLiteral("xl/extra.bin"), "x"), {}, "part xl/extra.bin has no content type"},
        {"badxml.xltx", with(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row r=\"1\">"), {},
         "xl/worksheets/sheet1.xml is not well-formed XML"},
        {"badrows.xltx", with(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData></worksheet>"), {},
         "row 1 is out of order"},
        {"macro.xltx", with(QStringLiteral("[Content_Types].xml"), QByteArray(good.at(QStringLiteral("[Content_Types].xml"))).replace("spreadsheetml.template.main+xml", "ms-excel.template.macroEnabled.main+xml")), {},
         "macros are not supported"},
    };
    for (const auto& c : cases) {
        const QString p = path(QString::fromLatin1(c.file));
        if (c.parts) {
            writeZip(p, *c.parts);
        } else {
            // The file object lives in this block and is closed at its end, so the bytes are on
            // disk before Workbook::open reads them.
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.raw);
        }
        try {
            Workbook::open(p);
            ADD_FAILURE() << c.file << " opened";
        } catch (const WorkbookError& e) {
            // The technical message begins with the bare file name and a colon, not with the whole
            // path.
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.file) + u':')) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.expected))) << c.file << ": " << e.message().toStdString();
        }
    }
    EXPECT_THROW(Workbook::open(path("missing.xltx")), WorkbookError);
}

TEST_F(WorkbookTest, AFailedSaveLeavesNothingBehind) {
    auto w = openTemplate(registerTemplate());
    // The folders do not exist, and save is expected to fail without creating the file.
    const QString target = path("no/such/folder/out.xlsx");
    EXPECT_THROW(w->save(target), WorkbookError);
    EXPECT_FALSE(QFile::exists(target));
    // The failed save must not have used up or changed the workbook: the same object is saved
    // again, to a path that works.
    w->save(path("ok.xlsx"));  // the workbook is still whole
    EXPECT_EQ(pkgcheck::problems(path("ok.xlsx")), QStringList());
}

TEST_F(WorkbookTest, ATemplateFolderPackedAsTheBuildPacksItOpens) {
    // The build zips each folder of resources/templates with "cmake -E tar --format=zip", naming
    // the files one by one from inside the folder.
    const QString folder = path("Sample");
    QStringList files;
    Template t = registerTemplate();
    t.calcChain = false;
    for (const auto& [name, bytes] : templateParts(t)) {
        // Part names hold folders, such as xl/worksheets, and QFile does not create them.
        QDir().mkpath(QFileInfo(folder + u'/' + name).path());
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        files << name;
    }
    QProcess tar;
    // The names in files are relative to this folder. Run from elsewhere, tar would not find them,
    // and names with the folder in front would not be valid part names.
    tar.setWorkingDirectory(folder);
    // The macro has to be a string literal supplied by the build. The "--" ends the options, so a
    // part's name cannot be taken for one.
    tar.start(QStringLiteral(MIR_CMAKE_COMMAND), QStringList{QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("cf"),
                                                             path("Sample.xltx"), QStringLiteral("--format=zip"), QStringLiteral("--")} + files);
    ASSERT_TRUE(tar.waitForFinished(30000));
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    const auto packed = pkgcheck::readZip(path("Sample.xltx"), nullptr, false);
    EXPECT_TRUE(packed.count(QStringLiteral("[Content_Types].xml")));
    auto w = Workbook::open(path("Sample.xltx"));
    EXPECT_EQ(w->cellText(0, 2, 3), QStringLiteral("Сума"));
    w->setCellValue(0, 3, 1, QStringLiteral("x"));
    // The returned workbook is not needed: the package check and the reopening inside the call are
    // the test.
    roundTrip(*w);
}
