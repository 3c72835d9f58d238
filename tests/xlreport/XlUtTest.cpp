// Names, ranges and the application handle of the spreadsheet side.

#include "xlreport/XlUt.h"

#include "platform/workbook/WorkbookFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// Writes a small two-sheet workbook to a temporary folder, opens it and runs name lookup, value
// reading, range building and name editing against it. SetUp runs anew for every test in the
// fixture, so one test can delete or replace names without disturbing the next. The lookup tests
// compare positions in the name list, so they depend on the order in which SetUp adds the names.
// The application test at the end uses no workbook and works on a handle of its own.
class XlUtTest : public ::testing::Test {
protected:
    void SetUp() override {
        Template t;
        t.sheets << Sheet{QStringLiteral("Лист 1"), row(1, {str("A1", "  поле1/поле2  "), str("B1", "друге")}), QString()}
                 << Sheet{QStringLiteral("Лист2"), row(1, {str("A1", "на другому")}), QString()};
        // The two NN entries must stay first and in this order, because the tests expect index 0
        // for the sheet's own name and 1 for the workbook-level one.
        t.names << Name{QStringLiteral("NN"), QStringLiteral("'Лист 1'!$A$1"), 0}  // scoped to the first sheet
                << Name{QStringLiteral("NN"), QStringLiteral("Лист2!$A$1")}        // workbook level
                << Name{QStringLiteral("Other"), QStringLiteral("Лист2!$A$1")}
                << Name{QStringLiteral("Const"), QStringLiteral("\"з \"\"лапками\"\"\"")}
                << Name{QStringLiteral("Gone"), QStringLiteral("'Лист 1'!#REF!")}
                << Name{QStringLiteral("Sum"), QStringLiteral("SUM('Лист 1'!A1:A2)")};
        writeTemplate(dir.filePath("x.xltx"), t);
        auto book = std::make_shared<XlBook>();
        book->Book = wb::Workbook::open(dir.filePath("x.xltx"));
        book->Name = QStringLiteral("x");
        workbook = XlObject::ofWorkbook(book);
        first = workbook.sheet(0);
        second = workbook.sheet(1);
    }
    // Declared before the handles, so it is destroyed after them and the folder outlives the
    // objects opened from it.
    QTemporaryDir dir;
    XlObject workbook, first, second;
};

}  // namespace

TEST_F(XlUtTest, FindExcelNameByKind) {
    int item = -1;
    // Kind 0 ignores case and falls back from the sheet's names to the workbook's.
    EXPECT_TRUE(FindExcelName(QStringLiteral("nn"), first, item, 0));
    EXPECT_EQ(item, 0);  // the sheet's own name wins
    EXPECT_TRUE(FindExcelName(QStringLiteral("NN"), second, item, 0));
    EXPECT_EQ(item, 1);  // elsewhere the workbook-level one
    // Kind 1 accepts the sheet's own names only, so the second sheet does not get the
    // workbook-level NN.
    EXPECT_TRUE(FindExcelName(QStringLiteral("NN"), first, item, 1));
    EXPECT_FALSE(FindExcelName(QStringLiteral("NN"), second, item, 1));
    // Kinds 2 and 3 take a sheet prefix, quoted or bare; without a prefix, kind 2 picks the
    // workbook-level name at index 1.
    EXPECT_TRUE(FindExcelName(QStringLiteral("'Лист 1'!NN"), workbook, item, 2));
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(FindExcelName(QStringLiteral("Лист 1!NN"), workbook.names(), item, 3));
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(FindExcelName(QStringLiteral("NN"), workbook, item, 2));
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(FindExcelName(QStringLiteral("Missing"), first, item, 0));
    EXPECT_FALSE(FindExcelName(QStringLiteral("NN"), XlObject(), item, 0));
}

TEST_F(XlUtTest, GetNameValue) {
    QString text;
    // A1 holds the text with two spaces on either side, which gnvTrim removes.
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("NN"), first, gnvTrim));
    EXPECT_EQ(text, QStringLiteral("поле1/поле2"));
    // For a string constant the outer quotes go and each doubled quote becomes one.
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("Const"), first, 0));
    EXPECT_EQ(text, QStringLiteral("з \"лапками\""));
    // A range on another sheet counts only without the same-sheet flag.
    EXPECT_FALSE(GetNameValue(text, QStringLiteral("Other"), first, gnvSameSheet));
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("Other"), first, 0));
    EXPECT_EQ(text, QStringLiteral("на другому"));
    // A deleted reference gives nothing and the name stays, even when asked to delete it.
    EXPECT_FALSE(GetNameValue(text, QStringLiteral("Gone"), first, gnvDelete));
    int item = -1;
    EXPECT_TRUE(FindExcelName(QStringLiteral("Gone"), first, item, 0));
    EXPECT_FALSE(GetNameValue(text, QStringLiteral("Sum"), first, 0));
    // Read and delete.
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("NN"), first, gnvDelete | gnvTrim | gnvSameSheet));
    // Kind 1 matters here: kind 0 could still match the workbook-level NN.
    EXPECT_FALSE(FindExcelName(QStringLiteral("NN"), first, item, 1));
}

TEST_F(XlUtTest, NameRangeNeedsALiveRangeOnTheSheet) {
    int item = -1;
    XlRange range;
    EXPECT_TRUE(NameRange(QStringLiteral("NN"), item, first, range));
    EXPECT_EQ(range.Area, (wb::Area{1, 1, 1, 1}));
    EXPECT_TRUE(range.Sheet == first);
    // Other is a live range but lies on the second sheet, Gone has lost its reference, and Const
    // is text.
    EXPECT_FALSE(NameRange(QStringLiteral("Other"), item, first, range));
    EXPECT_FALSE(NameRange(QStringLiteral("Gone"), item, first, range));
    EXPECT_FALSE(NameRange(QStringLiteral("Const"), item, first, range));
    // The bounds may come in reverse: 5, 3, 1, 2 gives {2, 1, 5, 3}, smaller ones first.
    const XlRange r = GetExcelRange(first, 5, 3, 1, 2);
    EXPECT_EQ(r.Area, (wb::Area{2, 1, 5, 3}));
}

TEST_F(XlUtTest, SetAndDeleteNames) {
    // Text without a leading equals sign is stored as a quoted constant, with its inner quotes
    // doubled.
    SetExcelName(QStringLiteral("PRINTER"), QStringLiteral("Звіт \"А\""), workbook, 2);
    int item = -1;
    // Must stop the test on failure, since item is used as an index next.
    ASSERT_TRUE(FindExcelName(QStringLiteral("PRINTER"), workbook, item, 2));
    EXPECT_EQ(workbook.book().names()[item].sheet, wb::DefinedName::WorkbookScope);
    EXPECT_EQ(NameRefersTo(workbook, item), QStringLiteral("=\"Звіт \"\"А\"\"\""));
    QString text;
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("PRINTER"), first, 0));
    EXPECT_EQ(text, QStringLiteral("Звіт \"А\""));
    // A leading equals sign makes it a reference, so reading the name now yields the text of B1.
    SetExcelName(QStringLiteral("PRINTER"), QStringLiteral("='Лист 1'!$B$1"), workbook, 2);
    EXPECT_TRUE(GetNameValue(text, QStringLiteral("PRINTER"), first, 0));
    EXPECT_EQ(text, QStringLiteral("друге"));
    SetExcelName(QStringLiteral("Local"), QStringLiteral("x"), second, 0);
    EXPECT_TRUE(FindExcelName(QStringLiteral("Local"), second, item, 1));
    // A null value removes the name.
    SetExcelName(QStringLiteral("PRINTER"), QString(), workbook, 2);
    EXPECT_FALSE(FindExcelName(QStringLiteral("PRINTER"), workbook, item, 2));
    EXPECT_TRUE(DeleteExcelName(QStringLiteral("Other"), first));
    EXPECT_FALSE(DeleteExcelName(QStringLiteral("Other"), first));
}

TEST(XlUtApplication, StartsOnceAndReportsItsVersion) {
    XlApp app;
    EXPECT_TRUE(IsExcelInstalled());
    EXPECT_FALSE(IsExcelAlive(app));
    StartExcel(app, 0);
    // Later lines dereference app, so a failed start has to end the test here.
    ASSERT_TRUE(IsExcelAlive(app));
    const XlApp same = app;
    // Mode 1 keeps a handle that is already alive.
    StartExcel(app, 1);
    EXPECT_EQ(app, same);
    StartExcel(app, 2);  // always a new one
    EXPECT_NE(app, same);
    EXPECT_EQ(app->Version, QString::fromLatin1(kExcelVersion));
    EXPECT_TRUE(IsExcel10OrLater(app));
    ExcelFastMode(app);
    ExcelRestoreMode(app);
}
