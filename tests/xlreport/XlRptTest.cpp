// The report engine on templates built here, run the way its callers run it; every written package
// is checked as a spreadsheet program would check it, then read back.

#include "xlreport/XlRpt.h"

#include "support/FailingWrites.h"

#include "platform/workbook/PackageCheck.h"
#include "platform/workbook/WorkbookFixture.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "xlreport/clMesLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace fixture;
using ia::BoxKind;
using Shown = ia::ScriptedInteraction::Shown;

namespace {

// Positions of the buttons in the warning box: go on, stop the sheet, or collect further messages
// for one list.
enum Button { Continue = 0, GiveUp = 1, DoNotDisturb = 2 };

// The leading blank belongs to the text: DateInWords() gives a one-digit day that way, so the
// filled title has two blanks before the 5.
const QString kDate = QStringLiteral(" 5 березня 2024 р.");

// A register sheet: a title with the date, a header, a two-row block (A3:C4) with formats and a
// formula beside it, a spacer row, a totals row summing down to the spacer, and a merged caption.
Sheet registerSheet(const QString& name, const QString& a3 = QString()) {
    // Row 5 is left out to act as the spacer. The total SUM(C3:C5) reaches into it, so rows
    // inserted above the spacer stay inside the sum. D3 lies outside the block's columns and shows
    // what happens to a formula beside it.
    Sheet s;
    s.name = name;
    s.rows = row(1, {str("A1", "Реєстр документів станом на %s", kBold)}) +
             row(2, {sst("A2", 0, kBordered), sst("B2", 1, kBordered), sst("C2", 2, kBordered)}) +
             row(3, {a3.isEmpty() ? blank("A3", kBordered) : str("A3", a3, kBordered), blank("B3", kDateStyle),
                     blank("C3", kMoneyStyle), fml("D3", "C3*2", 0, "0")}) +
             row(4, {str("A4", "рядок 4", kBordered), blank("B4", kDateStyle), blank("C4", kMoneyStyle)}) +
             row(6, {str("A6", "Разом"), fml("C6", "SUM(C3:C5)", kMoneyStyle, "0")}) + row(7, {str("A7", "Підпис")});
    // The %s marks are filled by the ^PageSetup_ parameters. The footer also has a left section,
    // which the centre parameter has to leave alone.
    s.after = QStringLiteral("<mergeCells count=\"1\"><mergeCell ref=\"A7:C7\"/></mergeCells>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                             "<headerFooter><oddHeader>&amp;CЗвіт %s</oddHeader><oddFooter>&amp;LЛіворуч&amp;CСтор. %s з %s</oddFooter></headerFooter>");
    return s;
}

// Quotes the sheet name only where needed: 'Вибуття 2' gets quotes because of its blank,
// Надходження does not.
QString ref(const QString& sheet, const QString& area) { return wb::quoteSheetName(sheet) + u'!' + area; }

// The argument becomes the text of A3, where a test can put a field list. When it is empty, A3 is
// a formatted cell without a value.
Template registerTemplate(const QString& a3 = QString()) {
    Template t;
    t.sheets << registerSheet(QStringLiteral("Реєстр"), a3);
    // The order matters: the header cells of registerSheet() refer to these texts by index 0, 1
    // and 2.
    t.shared << QStringLiteral("Номер") << QStringLiteral("Дата") << QStringLiteral("Сума");
    t.names << Name{QStringLiteral("Data"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$3:$C$4"))}
            << Name{QStringLiteral("Date"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$1"))};
    return t;
}

// Records: Num "0001", "0002", ...; DocDate 01.01.2024 onwards; Sum 1.50, 2.50, ...
std::unique_ptr<MemTable> records(int n) {
    auto t = std::make_unique<MemTable>();
    t->setFields({{QStringLiteral("Num"), MemField::Text, 10},
                  {QStringLiteral("DocDate"), MemField::Date},
                  {QStringLiteral("Sum"), MemField::Money, 0, 2}});
    // For i = 0 this gives "0001", 01.01.2024 and 1.50; each later record is one number, one day
    // and 1.00 further.
    for (int i = 0; i < n; ++i)
        t->appendRow({QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), QDate(2024, 1, 1).addDays(i),
                      QVariant::fromValue(Currency::parse(QStringLiteral("%1.50").arg(i + 1)))});
    t->first();
    return t;
}

class EngineTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ia::ScriptedInteraction ui;

    void SetUp() override { SetReportsFolder(dir.filePath(QStringLiteral("Звіти"))); }
    // Applies to every test of the fixture: a box or window nobody scripted fails it, and so does
    // an answer left unused. A test that expects a warning must therefore queue exactly its
    // answers.
    void TearDown() override {
        SetReportsFolder(QString());
        EXPECT_TRUE(ui.unscripted().isEmpty()) << ui.unscripted().join(u'\n').toStdString();
        EXPECT_TRUE(ui.scriptDone());
    }

    // The file name matters beyond the path: Urzb.xltx leads to a report named Urzb1.xlsx and to
    // messages that start with "Urzb!".
    QString writeTpl(const Template& t, const QString& name = QStringLiteral("Urzb.xltx")) {
        writeTemplate(dir.filePath(name), t);
        return dir.filePath(name);
    }

    // The callers' pattern: caption, template, date, KeepFlags 266, one Execute per sheet, then
    // KeepFlags 0 and the final Finish.
    std::unique_ptr<wb::Workbook> report(const QString& tpl, const QVector<MemTable*>& sheets,
                                         const std::function<void(TExcelReport&)>& setup = {}) {
        auto rep = TExcelReport::Create(nullptr);
        rep->Notifier->GetInstance()->Caption =
            sheets.size() == 1 ? QStringLiteral("Звіт на одному листі") : QStringLiteral("Звіт на двох листах");
        rep->SetTemplate(tpl);
        // Set before the setup callback runs, so a test can replace the date with a value of its
        // own.
        rep->SetParam(QStringLiteral("Date"), {DateInWords(QDate(2024, 3, 5))});
        if (setup)
            setup(*rep);
        // KeepFlags has to hold this value through all the Execute() calls and go back to 0 before
        // Finish(), which closes the one workbook they share.
        rep->KeepFlags = 266;
        for (int i = 0; i < sheets.size(); ++i) {
            // Sheets are counted from 1 here, but from 0 in the wb::Workbook that is read back.
            rep->SetSheetIndex(i + 1);
            rep->SetDataSet(sheets[i]);
            rep->Execute();
        }
        rep->KeepFlags = 0;
        rep->Finish(false);
        // The report object is gone before the file is opened again, so the checks read what was
        // left on disk.
        rep.reset();
        return written();
    }

    // The path comes from the recorded shell call, the last one if a test makes two reports. Null
    // means that no workbook was opened, which is what the tests of failed reports expect.
    std::unique_ptr<wb::Workbook> written() {
        if (ui.openedWithShell().isEmpty())
            return nullptr;
        const QString out = ui.openedWithShell().last();
        EXPECT_EQ(pkgcheck::problems(out), QStringList()) << out.toStdString();
        return wb::Workbook::open(out);
    }

    // Sheet -1 stands for the scope of the whole workbook, 0 and up for names that belong to one
    // sheet. A missing name gives a marker text, so the comparison fails readably instead of
    // indexing out of range.
    static QString formulaOf(const wb::Workbook& w, const QString& name, int sheet) {
        const int i = w.findName(name, sheet);
        return i < 0 ? QStringLiteral("<none>") : w.names()[i].formula;
    }
};

}  // namespace

TEST_F(EngineTest, AnEmptyDataSetLeavesTheBlockButFillsParametersAndNames) {
    auto data = records(0);
    auto out = report(writeTpl(registerTemplate()), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.openedWithShell(), QStringList{QDir(dir.filePath(QStringLiteral("Звіти"))).filePath(QStringLiteral("Urzb1.xlsx"))});
    EXPECT_EQ(out->cellText(0, 1, 1), QStringLiteral("Реєстр документів станом на ") + kDate);
    EXPECT_EQ(out->cellText(0, 4, 1), QStringLiteral("рядок 4"));
    EXPECT_EQ(out->cellFormula(0, 6, 3), QStringLiteral("SUM(C3:C5)"));
    EXPECT_EQ(out->cellText(0, 7, 1), QStringLiteral("Підпис"));
    // With no records the name keeps the template's two rows, whereas a single record shrinks it
    // to one.
    EXPECT_EQ(formulaOf(*out, QStringLiteral("Data"), -1), QStringLiteral("Реєстр!$A$3:$C$4"));
    EXPECT_EQ(formulaOf(*out, QStringLiteral("PRINTER"), -1), QStringLiteral("\"Звіт сформовано бібліотекою XlRpt\""));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(EngineTest, RecordsWithinTheBlockMoveNothing) {
    auto data = records(1);
    auto out = report(writeTpl(registerTemplate()), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->cellValue(0, 3, 1), QVariant(QStringLiteral("0001")));
    // 45292 is the spreadsheet serial number of 01.01.2024.
    EXPECT_EQ(out->cellValue(0, 3, 2), QVariant(45292.0));
    EXPECT_EQ(out->cellValue(0, 3, 3), QVariant(1.5));
    // The second row of the block is not needed but stays with its text, so the totals remain in
    // row 6.
    EXPECT_EQ(out->cellText(0, 4, 1), QStringLiteral("рядок 4"));
    EXPECT_EQ(out->cellText(0, 6, 1), QStringLiteral("Разом"));
    EXPECT_EQ(out->cellFormula(0, 6, 3), QStringLiteral("SUM(C3:C5)"));
    // The name follows the records written, not the size of the block: rows 3 to 4 become row 3
    // alone.
    EXPECT_EQ(formulaOf(*out, QStringLiteral("Data"), -1), QStringLiteral("Реєстр!$A$3:$C$3"));
}

TEST_F(EngineTest, MoreRecordsThanTheBlockPushTheTotalsBelowTheLastRecord) {
    auto data = records(5);
    // The cursor is moved off the first record to show that the report starts from the beginning
    // regardless.
    data->setCurrentRow(3);
    auto out = report(writeTpl(registerTemplate()), {data.get()});
    ASSERT_TRUE(out);
    for (int i = 0; i < 5; ++i) {
        // Five records in a block of two rows need three more rows. That moves the spacer from 5
        // to 8, the totals from 6 to 9 and the signature from 7 to 10.
        const int r = 3 + i;
        EXPECT_EQ(out->cellValue(0, r, 1), QVariant(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')))) << r;
        EXPECT_EQ(out->cellValue(0, r, 2), QVariant(45292.0 + i)) << r;
        EXPECT_EQ(out->cellValue(0, r, 3), QVariant(i + 1.5)) << r;
        EXPECT_EQ(out->cellStyle(0, r, 1), kBordered) << r;
        EXPECT_EQ(out->numberFormat(0, r, 2), QStringLiteral("mm-dd-yy")) << r;  // the template's date format
        EXPECT_EQ(out->numberFormat(0, r, 3), QStringLiteral("#,##0.00")) << r;
        // The formula beside the block is repeated for each record with its reference moved along:
        // row 5 has C5*2.
        EXPECT_EQ(out->cellFormula(0, r, 4), QStringLiteral("C%1*2").arg(r)) << r;
    }
    // Row 8 is the old spacer and must stay empty.
    EXPECT_FALSE(out->hasCell(0, 8, 1));
    EXPECT_EQ(out->cellText(0, 9, 1), QStringLiteral("Разом"));
    // The end of the sum moved with the spacer, from C5 to C8, so all five records in rows 3 to 7
    // are counted.
    EXPECT_EQ(out->cellFormula(0, 9, 3), QStringLiteral("SUM(C3:C8)"));
    EXPECT_EQ(out->cellText(0, 10, 1), QStringLiteral("Підпис"));
    // The merged caption moved down with its row.
    EXPECT_EQ(out->mergedCells(0), QVector<wb::Area>{(wb::Area{10, 1, 10, 3})});
    EXPECT_EQ(formulaOf(*out, QStringLiteral("Data"), -1), QStringLiteral("Реєстр!$A$3:$C$7"));
    // The caller's data set stands on its first record, its views live again.
    EXPECT_EQ(data->currentRow(), 0);
    EXPECT_FALSE(data->isFrozen());
}

TEST_F(EngineTest, FieldListWithAFieldNilAndAnUnknownName) {
    // The field list in A3 gives one field per column, split at the slashes with the blanks around
    // them dropped. NIL leaves its column blank on purpose, so it brings no message; Nope is
    // unknown and brings one.
    Template t = registerTemplate(QStringLiteral("Sum / NIL / Nope"));
    // This name marks the cell that holds the field list.
    t.names << Name{QStringLiteral("NN"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$3"))};
    auto data = records(2);
    ui.answerButton(Continue);
    auto out = report(writeTpl(t), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Зауваження"),
                                         QStringLiteral("Список полів NN: поле відсутнє:Nope")}}));
    for (int r = 3; r <= 4; ++r) {
        // Sum is the third field of the records but the first in the list: 1.50 in row 3 and 2.50
        // in row 4.
        EXPECT_EQ(out->cellValue(0, r, 1), QVariant(r - 3 + 1.5));
        // A skipped column holds a text of one blank, not an empty cell.
        EXPECT_EQ(out->cellValue(0, r, 2), QVariant(QStringLiteral(" ")));
        EXPECT_EQ(out->cellValue(0, r, 3), QVariant(QStringLiteral(" ")));
    }
    // The name has served its purpose and is taken out of the written workbook.
    EXPECT_EQ(out->findName(QStringLiteral("NN"), -1), -1);
}

TEST_F(EngineTest, WithoutDataTheRowsGoBelowTheUsedRangeFromColumnA) {
    // There is no Data name, so the used range decides. It ends in row 10, and the two records go
    // to rows 11 and 12.
    Template t;
    t.sheets << Sheet{QStringLiteral("Аркуш1"),
                      row(3, {str("B3", "Шапка")}) + row(10, {str("A10", "Кінець"), blank("E10", kBordered)}), QString()};
    auto data = records(2);
    auto out = report(writeTpl(t), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->cellValue(0, 11, 1), QVariant(QStringLiteral("0001")));
    EXPECT_EQ(out->cellValue(0, 12, 3), QVariant(2.5));
    EXPECT_EQ(out->cellValue(0, 12, 2), QVariant(45293.0));
    EXPECT_EQ(out->numberFormat(0, 12, 2), QStringLiteral("dd.mm.yyyy"));  // dates get a date format
    EXPECT_EQ(out->cellText(0, 10, 1), QStringLiteral("Кінець"));
}

// The programme and functional codes go as texts at their book's width, as the windows show them;
// a number would read 611010 for the programme 0611010. A code of 0 (none given) stays empty.
// Other numbers stay numbers.
TEST_F(EngineTest, CodesGoAsTextsAtTheirBooksWidth) {
    Template t;
    t.sheets << Sheet{QStringLiteral("Аркуш1"), row(1, {str("A1", "Шапка")}), QString()};
    MemTable data;
    // KPOL is as wide as Kfk and is still written as a number, so width alone does not make a
    // field a code. The mixed case of Kfk does not matter.
    data.setFields({{QStringLiteral("KPK"), MemField::Integer, 7},
                    {QStringLiteral("Kfk"), MemField::Integer, 6},
                    {QStringLiteral("KEKV"), MemField::Integer, 4},
                    {QStringLiteral("KPOL"), MemField::Integer, 6}});
    // The width fills up with zeros on the left: 611010 at width 7 gives "0611010", 70101 at width
    // 6 gives "070101". A code that already fills its width, such as 7611010, stays as it is.
    struct Case {
        QVariant kpk, kfk;
        QVariant kpkCell, kfkCell;
    } cases[] = {
        {611010, 70101, QStringLiteral("0611010"), QStringLiteral("070101")},
        {600000, 70000, QStringLiteral("0600000"), QStringLiteral("070000")},
        {7611010, 250404, QStringLiteral("7611010"), QStringLiteral("250404")},
        {0, 0, QVariant(), QVariant()},                   // no code given: empty, as an empty one
        {QVariant(), QVariant(), QVariant(), QVariant()},   // an empty value stays empty
    };
    for (const Case& c : cases)
        data.appendRow({c.kpk, c.kfk, 2111, 10});
    data.first();
    auto out = report(writeTpl(t), {&data});
    ASSERT_TRUE(out);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The template uses only row 1, so case i is found in row 2 + i.
        EXPECT_EQ(out->cellValue(0, 2 + i, 1), cases[i].kpkCell) << i;
        EXPECT_EQ(out->cellValue(0, 2 + i, 2), cases[i].kfkCell) << i;
        EXPECT_EQ(out->cellValue(0, 2 + i, 3), QVariant(2111.0)) << i;
        EXPECT_EQ(out->cellValue(0, 2 + i, 4), QVariant(10.0)) << i;
    }
}

// A number the table keeps as text padded to its field ("         1", a document's number) goes as
// the number the window shows; other texts keep their blanks.
TEST_F(EngineTest, ANumberKeptAsPaddedTextGoesWithoutItsBlanks) {
    Template t;
    t.sheets << Sheet{QStringLiteral("Аркуш1"), row(1, {str("A1", "Шапка")}), QString()};
    MemTable data;
    data.setFields({{QStringLiteral("ND"), MemField::Text, 10}});
    // Only the padding goes: "0012      " keeps its leading zeros. A text that is more than
    // digits, like "  Д-14", keeps its blanks too.
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {{"         1", "1"}, {"0012      ", "0012"}, {"15", "15"}, {"  з них: ", "  з них: "}, {"  Д-14", "  Д-14"}};
    for (const auto& c : cases)
        data.appendRow({QString::fromUtf8(c.text)});
    data.first();
    auto out = report(writeTpl(t), {&data});
    ASSERT_TRUE(out);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(out->cellText(0, 2 + i, 1), QString::fromUtf8(cases[i].cell)) << i;
}

TEST_F(EngineTest, FourThousandAndOneRecords) {
    // 4001 records in a block of two rows insert 3999 rows. The totals go from row 6 to 4005, and
    // the end of the sum from C5 to C4004.
    auto data = records(4001);
    auto out = report(writeTpl(registerTemplate()), {data.get()});
    ASSERT_TRUE(out);
    // Record n stands in row n + 2, so record 4000 is in row 4002 and the last one in row 4003.
    EXPECT_EQ(out->cellValue(0, 3 + 3999, 1), QVariant(QStringLiteral("4000")));
    EXPECT_EQ(out->cellValue(0, 3 + 4000, 1), QVariant(QStringLiteral("4001")));
    EXPECT_EQ(out->cellStyle(0, 3 + 4000, 3), kMoneyStyle);
    EXPECT_EQ(out->cellFormula(0, 3 + 4000, 4), QStringLiteral("C4003*2"));
    EXPECT_EQ(out->cellText(0, 4005, 1), QStringLiteral("Разом"));
    EXPECT_EQ(out->cellFormula(0, 4005, 3), QStringLiteral("SUM(C3:C4004)"));
}

TEST_F(EngineTest, ASheetIndexBeyondTheSheetsAddsASheet) {
    auto first = records(1), second = records(2);
    // Answers the error about the missing second sheet. Going on makes the engine add the sheet;
    // the records are not dropped.
    ui.answerButton(Continue);
    auto out = report(writeTpl(registerTemplate()), {first.get(), second.get()});
    ASSERT_TRUE(out);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front(), (Shown{BoxKind::ThreeButton, QStringLiteral("Помилка"),
                                         QStringLiteral("Urzb!2\r\nУ книзі немає аркуша 2 (аркушів у ній: 1)")}));
    ASSERT_EQ(out->sheetCount(), 2);
    EXPECT_EQ(out->sheetName(1), QStringLiteral("Аркуш2"));
    // On the added sheet the records begin in row 2, as they do in a blank workbook.
    EXPECT_EQ(out->cellValue(1, 2, 1), QVariant(QStringLiteral("0001")));
    EXPECT_EQ(out->cellValue(1, 3, 1), QVariant(QStringLiteral("0002")));
    EXPECT_EQ(out->cellValue(0, 3, 1), QVariant(QStringLiteral("0001")));
}

TEST_F(EngineTest, WorkbookNamesAreWritten) {
    auto data = records(1);
    auto out = report(writeTpl(registerTemplate()), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(formulaOf(*out, QStringLiteral("PRINTER"), -1), QStringLiteral("\"Звіт сформовано бібліотекою XlRpt\""));
    // Names hold text constants, so the quotes are part of the formula. The moment of printing
    // cannot be foretold, and only its form is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\"\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\"$"))
                    .match(formulaOf(*out, QStringLiteral("PRINT_DATE"), -1))
                    .hasMatch());
    EXPECT_EQ(formulaOf(*out, QStringLiteral("REP_CREATOR"), -1), u'"' + CurrentUserName() + u'"');
    EXPECT_EQ(formulaOf(*out, QStringLiteral("EXCEL_VER"), -1), QStringLiteral("\"16.0\""));
}

TEST_F(EngineTest, TwoSheetsWithSheetScopedNamesGoIntoOneWorkbook) {
    Template t;
    const QString a = QStringLiteral("Надходження"), b = QStringLiteral("Вибуття 2");
    t.sheets << registerSheet(a) << registerSheet(b);
    t.shared << QStringLiteral("Номер") << QStringLiteral("Дата") << QStringLiteral("Сума");
    // The same two names exist once per sheet; the last value is the index of the sheet that owns
    // each. Every Execute() has to pick the pair of its own sheet.
    t.names << Name{QStringLiteral("Data"), ref(a, QStringLiteral("$A$3:$C$4")), 0}
            << Name{QStringLiteral("Data"), ref(b, QStringLiteral("$A$3:$C$4")), 1}
            << Name{QStringLiteral("Date"), ref(a, QStringLiteral("$A$1")), 0}
            << Name{QStringLiteral("Date"), ref(b, QStringLiteral("$A$1")), 1};
    const QString tpl = writeTpl(t);
    auto first = records(3), second = records(1);
    auto out = report(tpl, {first.get(), second.get()});
    ASSERT_TRUE(out);
    // Three records push the totals of the first sheet from row 6 to 7. One record on the second
    // sheet moves nothing, so the sheets do not affect each other.
    EXPECT_EQ(out->cellText(0, 7, 1), QStringLiteral("Разом"));
    EXPECT_EQ(out->cellText(1, 6, 1), QStringLiteral("Разом"));
    EXPECT_EQ(out->cellText(1, 1, 1), QStringLiteral("Реєстр документів станом на ") + kDate);
    EXPECT_EQ(formulaOf(*out, QStringLiteral("Data"), 0), QStringLiteral("Надходження!$A$3:$C$5"));
    EXPECT_EQ(formulaOf(*out, QStringLiteral("Data"), 1), QStringLiteral("'Вибуття 2'!$A$3:$C$3"));
    // Two Execute() calls and one Finish() give one workbook, opened once.
    EXPECT_EQ(ui.openedWithShell().size(), 1);
    // A second run into the same folder must take the next free number and leave the first file
    // alone.
    report(tpl, {first.get(), second.get()});
    ASSERT_EQ(ui.openedWithShell().size(), 2);
    EXPECT_TRUE(ui.openedWithShell()[1].endsWith(QStringLiteral("/Звіти/Urzb2.xlsx")));
}

TEST_F(EngineTest, MetadataRowsGoAndSetTheOptions) {
    Template t;
    t.sheets << Sheet{QStringLiteral("Аркуш1"),
                      row(1, {str("A1", "службовий рядок"), str("B1", "x"), str("C1", "y")}) + row(2, {str("A2", "ще один")}) +
                          row(3, {str("A3", "Заголовок")}) +
                          row(4, {blank("A4", kBordered), blank("B4", kDateStyle), blank("C4", kMoneyStyle)}) +
                          row(5, {str("A5", "Разом")}),
                      QString()};
    // The option names lie inside the rows to be deleted, so they have to be read before those
    // rows go.
    t.names << Name{QStringLiteral("Meta_Delete"), QStringLiteral("Аркуш1!$1:$2")}
            << Name{QStringLiteral("Meta_Col1Mis"), QStringLiteral("Аркуш1!$B$1")}
            << Name{QStringLiteral("Meta_AutoNum"), QStringLiteral("Аркуш1!$C$1")}
            << Name{QStringLiteral("Data"), QStringLiteral("Аркуш1!$A$4:$C$4")};
    auto data = records(2);
    auto out = report(writeTpl(t), {data.get()});
    ASSERT_TRUE(out);
    // Two rows are gone from the top, so the heading moves from row 3 to 1 and the block from row
    // 4 to 2.
    EXPECT_EQ(out->cellText(0, 1, 1), QStringLiteral("Заголовок"));
    EXPECT_EQ(out->cellValue(0, 2, 1), QVariant(1.0));        // numbering
    // Skipping the first field does not shift the others: the date stays in column 2, and the
    // record number takes the free column 1.
    EXPECT_EQ(out->cellValue(0, 2, 2), QVariant(45292.0));    // the first field is skipped
    EXPECT_EQ(out->cellValue(0, 3, 3), QVariant(2.5));
    // The totals go from row 5 up by two deleted rows and down by the one row the second record
    // needs.
    EXPECT_EQ(out->cellText(0, 4, 1), QStringLiteral("Разом"));
    for (const char* gone : {"Meta_Delete", "Meta_Col1Mis", "Meta_AutoNum"})
        EXPECT_EQ(out->findName(QString::fromLatin1(gone), -1), -1) << gone;
}

TEST_F(EngineTest, ParametersPageTextsAndTheirErrors) {
    Template t = registerTemplate();
    // A9 has two marks for a single value. B9 and C9 share one name, so its parameter has to reach
    // both cells.
    t.sheets[0].rows += row(9, {str("A9", "%s / %d кінець"), str("B9", "%s"), str("C9", "%s")});
    t.names << Name{QStringLiteral("Title"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$9"))}
            << Name{QStringLiteral("Twice"), ref(QStringLiteral("Реєстр"), QStringLiteral("$B$9:$C$9"))};
    auto data = records(1);
    ui.answerButton(Continue);
    auto out = report(writeTpl(t), {data.get()}, [](TExcelReport& r) {
        r.SetParam(QStringLiteral("Title"), {QStringLiteral("X")});
        // Spelled in lower case on purpose: the name in the template is Twice.
        r.SetParam(QStringLiteral("twice"), {QStringLiteral("Y")});
        r.SetParam(QStringLiteral("Date"), {42});  // replaces the date: a number for "%s"
        r.SetParam(QStringLiteral("^PageSetup_CenterHeader"), {QStringLiteral("Березень")});
        r.SetParam(QStringLiteral("^PageSetup_CenterFooter"), {QStringLiteral("1")});
        r.SetParam(QStringLiteral("Data"), {QStringLiteral("ignored")});
        // Six different names were passed, one of them before this callback. Data is turned away
        // as a parameter, and the new Date replaces the old one instead of adding to it.
        EXPECT_EQ(r.Params.size(), 5);
    });
    ASSERT_TRUE(out);
    // A mark without a value becomes an empty text, which leaves two blanks between the slash and
    // the last word.
    EXPECT_EQ(out->cellText(0, 9, 1), QStringLiteral("X /  кінець"));
    EXPECT_EQ(out->cellText(0, 9, 2), QStringLiteral("Y"));
    EXPECT_EQ(out->cellText(0, 9, 3), QStringLiteral("Y"));
    EXPECT_EQ(out->centerHeader(0), QStringLiteral("Звіт Березень"));
    // One value for two marks: the first takes it, the second is emptied.
    EXPECT_EQ(out->centerFooter(0), QStringLiteral("Стор. 1 з "));
    // The number does not fit %s, so the cell keeps its template text and the user gets a warning.
    EXPECT_EQ(out->cellText(0, 1, 1), QStringLiteral("Реєстр документів станом на %s"));
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Зауваження"),
                                         QStringLiteral("Urzb!Реєстр\r\nНазва:Date : Format 'Реєстр документів станом на %s' "
                                                        "invalid or incompatible with argument")}}));
}

TEST_F(EngineTest, AMissingTemplateGivesABlankWorkbook) {
    auto data = records(2);
    // Only the path is made up; no such file is written.
    const QString missing = dir.filePath(QStringLiteral("Zvdb.xltx"));
    ui.answerButton(Continue);
    auto out = report(missing, {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{BoxKind::ThreeButton, QStringLiteral("Зауваження"),
                                         QStringLiteral("Файл шаблону не знайдено\r\n") + missing}}));
    // The report is still named after the template that was not found.
    EXPECT_TRUE(ui.openedWithShell().front().endsWith(QStringLiteral("/Zvdb1.xlsx")));
    EXPECT_EQ(out->sheetName(0), QStringLiteral("Аркуш1"));
    EXPECT_EQ(out->cellValue(0, 2, 1), QVariant(QStringLiteral("0001")));
    EXPECT_EQ(out->cellValue(0, 3, 3), QVariant(2.5));
}

TEST_F(EngineTest, GarbageTemplatesAreReportedAndNothingIsWritten) {
    // Each case starts from one good package and spoils a single thing, so the fault reported can
    // only come from that.
    const Parts good = templateParts(registerTemplate());
    writeZip(dir.filePath(QStringLiteral("good.xltx")), good);
    QFile f(dir.filePath(QStringLiteral("good.xltx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    Parts noSheet = good;
    noSheet.erase(QStringLiteral("xl/worksheets/sheet1.xml"));
    Parts badXml = good;
    badXml[QStringLiteral("xl/workbook.xml")] = "<workbook><sheets>";
    const struct {
        const char* file;
        std::optional<Parts> parts;
        // Used when parts is empty. The end of a zip file holds its directory, so cutting 40 bytes
        // there makes the package unreadable.
        QByteArray raw;
        const char* fault;
    } cases[] = {
        {"Cut.xltx", std::nullopt, bytes.left(bytes.size() - 40), "not a workbook package"},
        {"Part.xltx", noSheet, {}, "no part xl/worksheets/sheet1.xml"},
        {"Xml.xltx", badXml, {}, "xl/workbook.xml is not well-formed XML"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        if (c.parts) {
            writeZip(path, *c.parts);
        } else {
            // The file object ends with this block, so the bytes are on disk before report() reads
            // the path.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.raw);
        }
        ui.clearShown();
        ui.answerButton(Continue);
        auto data = records(1);
        EXPECT_FALSE(report(path, {data.get()}));
        // The fault is told once, although the run still goes through Execute() and Finish().
        ASSERT_EQ(ui.shown().size(), 1) << c.file;
        EXPECT_EQ(ui.shown().front().caption, QStringLiteral("Помилка"));
        // The box names the file in Ukrainian; the technical text stays the exception's own.
        EXPECT_TRUE(ui.shown().front().text.endsWith(
            QStringLiteral("Файл %1 не є книгою Excel або пошкоджений.").arg(QDir::toNativeSeparators(path))))
            << ui.shown().front().text.toStdString();
        // Opens the same file directly to check the technical text, which starts with the bare
        // file name and which the box does not show.
        try {
            wb::Workbook::open(path);
            ADD_FAILURE() << c.file;
        } catch (const wb::WorkbookError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.file) + u':')) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.fault))) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(ui.openedWithShell().isEmpty());
}

TEST_F(EngineTest, GivingUpStopsTheSheetButTheWorkbookIsStillWritten) {
    // The unknown field comes first in the list, so the question appears before any record is
    // written.
    Template t = registerTemplate(QStringLiteral("Nope/Sum"));
    t.names << Name{QStringLiteral("NN"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$3"))};
    auto data = records(3);
    data->setCurrentRow(2);
    ui.answerButton(GiveUp);
    auto out = report(writeTpl(t), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.shown().size(), 1);
    // Giving up leaves even the field list in its cell, because the sheet is abandoned at that
    // point.
    EXPECT_EQ(out->cellText(0, 3, 1), QStringLiteral("Nope/Sum"));  // no record was written
    EXPECT_EQ(out->cellText(0, 1, 1), QStringLiteral("Реєстр документів станом на %s"));  // nor anything after
    // The data set has to be put back on its first record and released even when the sheet was
    // stopped half-way.
    EXPECT_EQ(data->currentRow(), 0);
    EXPECT_FALSE(data->isFrozen());
}

TEST_F(EngineTest, DoNotDisturbListsTheRestAtTheEndOfTheSheet) {
    // Two unknown fields: the answer to the first must keep the second from asking.
    Template t = registerTemplate(QStringLiteral("Nope/Gone/Sum"));
    t.names << Name{QStringLiteral("NN"), ref(QStringLiteral("Реєстр"), QStringLiteral("$A$3"))};
    auto data = records(1);
    ui.answerButton(DoNotDisturb);
    QStringList listed;
    // The list opens during report(), so its handler is set up beforehand.
    ui.onModal(QStringLiteral("TFrmMesLog"), [&](QDialog* d) {
        auto* list = static_cast<TFrmMesLog*>(d);
        for (int r = 0; r < list->m_dc->rowCount(); ++r)
            listed << list->m_dc->value(r, QStringLiteral("Mes")).toString();
        EXPECT_EQ(list->windowTitle(), QStringLiteral("Звіт на одному листі"));
        return int(QDialog::Accepted);
    });
    auto out = report(writeTpl(t), {data.get()});
    ASSERT_TRUE(out);
    EXPECT_EQ(ui.shown().size(), 1);
    // The message already shown in the box is listed again, ahead of the collected one.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Список полів NN: поле відсутнє:Nope"),
                                   QStringLiteral("Список полів NN: поле відсутнє:Gone")}));
    // Unknown fields still take up their columns, so Sum lands in the third.
    EXPECT_EQ(out->cellValue(0, 3, 3), QVariant(1.5));
}

// A report the disk cannot take names its file and says why, in the words of the tables, and
// leaves nothing behind.
TEST_F(EngineTest, AWorkbookTheDiskCannotTakeIsReportedWithWhy) {
    const QString folder = dir.filePath(QStringLiteral("Звіти"));
    // Both cases expect the same name: a failed report leaves no file, so number 1 is still free
    // the second time.
    const QString file = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Urzb1.xlsx")));
    const struct {
        const char* name;
        int error;
        QString says;
    } cases[] = {
        {"a full disk", ENOSPC, QStringLiteral("на диску немає вільного місця. Звільніть місце на диску й повторіть дію.")},
        {"no permission", EACCES, QStringLiteral("немає прав доступу.")},
    };
    // Written before any failure is switched on, so that the failing write hits the report and not
    // the template.
    const QString tpl = writeTpl(registerTemplate());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = records(1);
        ui.answerButton(Continue);
        {
            // The failure lasts only for this block, and the checks afterwards run with normal
            // writes. struck() proves that a write was really refused, so the report did not fail
            // for another reason.
            const failtest::FailingWrite failing(1, c.error);
            EXPECT_FALSE(report(tpl, {data.get()}));
            EXPECT_TRUE(failing.struck());
        }
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().text,
                  QStringLiteral("Закриття Excel\r\nФайл %1 не записано: %2").arg(file, c.says));
        // Hidden files are asked for as well, so a leftover temporary file would be noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        ui.clearShown();
    }
}

TEST_F(EngineTest, AWorkbookThatCannotBeWrittenIsReported) {
    // An ordinary file stands where a folder would be needed, so the path below it cannot be
    // created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetReportsFolder(dir.filePath(QStringLiteral("file/Звіти")));
    auto data = records(1);
    ui.answerButton(Continue);
    // The template lies directly in dir and can be read; only the place for the result is
    // unusable.
    EXPECT_FALSE(report(writeTpl(registerTemplate()), {data.get()}));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().caption, QStringLiteral("Помилка"));
    EXPECT_EQ(ui.shown().front().text,
              QStringLiteral("Закриття Excel\r\nТеку %1 неможливо створити, тому звіт не записано.")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("file/Звіти")))));
}
