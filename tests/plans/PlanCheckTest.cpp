// The check of the plan of use against the monthly plan (the work table row by row, the protocol
// on the page model) and the exchange file with its comparison of the general-fund sums.

#include "PlanFixture.h"

#include "plans/PlanChecks.h"
#include "plans/clPvZfCheckPr.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>

namespace {

using namespace plan_test;
using BoxKind = ia::BoxKind;

// Adds three readers to the plan fixture. Two take text out of a previewed document, the third
// takes rows out of the check's work table, so the tests compare plain string lists.
class PlanCheckTest : public PlanTest {
protected:
    // Lines and frames of the band are skipped, since only text items can be compared as strings.
    // The page footer test passes an empty element name to read that band without naming an
    // element.
    static QStringList tagged(const report::Document& doc, const QString& band, const QString& element) {
        QStringList out;
        for (const auto& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // The pages are joined in order, so a check for a line does not depend on the page it lands
    // on.
    static QStringList allLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The expected strings of the work table test follow this column order, ending with annual
    // general, annual special and monthly sums. A column moved here has to move there too.
    QStringList workRows() {
        return dataRows(QStringLiteral("SELECT BUDGET, KVKR, KPOL, UZL, VZL, KPK, KFK, KEKVB, KEKVR, SKR, SUTVGR, "
                                       "SUTVSGR, SUTVRR FROM ") +
                        sql::Connection::tableName(plans::kCheckTable));
    }
};

// --- the check -----------------------------------------------------------------------------------

TEST_F(PlanCheckTest, WorkTableHoldsTheFoldedAnnualRowsAndTheMonthlyGeneralFund) {
    // Two annual rows of the same unit under departments 100 and 200. They come out as one 2110
    // row with 600 + 400 = 1000 general and 7 special, so the department does not split the sum;
    // the folded row carries KVKR 200.
    Row a1 = row(2281, 2111, 10, 600, 123, 100);
    a1["SUTVSG"] = 7;
    Row a2 = row(2281, 2112, 10, 400, 123, 200);
    // Apart from the pair to be folded, 2310 and the row with SK 12 must leave no trace. The
    // annual rows 2281 and 2282 pass through under their own codes, and the SK 11 row supplies the
    // monthly 1000.
    makeYear({a1, a2, row(2281, 2310, 10, 99), row(3210, 2281, 10, 50), row(2281, 2282, 10, 5),
              row(2281, 2110, 11, 1000), row(2281, 2110, 12, 333)});
    plans::fillCheck();
    QStringList rows = workRows();
    // The query has no ORDER BY, so the rows are sorted as text and the order in which the check
    // stores them does not matter.
    rows.sort();
    // An annual row has 0 in the monthly sum, while the monthly row leaves both annual sums blank.
    // An annual row without SUTVSG keeps the special sum blank too, hence "10|5||0".
    EXPECT_EQ(rows, (QStringList{
                        "2600000000|100|123|5|1|1234567|0|2281|2110|11|||1000",
                        "2600000000|100|123|5|1|1234567|0|2281|2282|10|5||0",
                        "2600000000|100|123|5|1|1234567|0|3210|2281|10|50||0",
                        "2600000000|200|123|5|1|1234567|0|2281|2110|10|1000|7|0",
                    }));
}

// The totals cover the matching rows as well as the printed ones: in the first case 600 + 400
// meets 1000, no detail line appears, and the summary still reads 1 000, 1 000 and 0. The
// deviation is annual minus monthly, so 700 on the monthly side alone gives -700.
TEST_F(PlanCheckTest, ProtocolPrintsOnlyTheLinesThatDiffer) {
    const struct {
        const char* name;
        QList<Row> rows;
        QStringList lines;  // the printed detail lines
        QStringList totals; // annual, monthly, deviation
    } cases[] = {
        {"2111 and 2112 against 2110",
         {row(2281, 2111, 10, 600), row(2281, 2112, 10, 400), row(2281, 2110, 11, 1000)},
         {},
         {"1 000", "1 000", "0"}},
        {"2240 and 2800 against 5000",
         {row(2281, 2240, 10, 300), row(2281, 2800, 10, 200), row(2281, 5000, 11, 450)},
         {"2281 123 5 1 1234567 5000 500 450 50"},
         {"500", "450", "50"}},
        {"2281 on both sides", {row(2281, 2281, 10, 700), row(2281, 2281, 11, 700)}, {}, {"700", "700", "0"}},
        {"2281 monthly only", {row(2281, 2281, 11, 700)}, {"2281 123 5 1 1234567 2281 0 700 -700"}, {"0", "700", "-700"}},
        {"special fund on neither side",
         {row(2281, 2120, 10, 100), row(2281, 2120, 11, 100), row(2281, 2120, 12, 55)},
         {},
         {"100", "100", "0"}},
        {"annual without monthly", {row(2282, 2120, 10, 250)}, {"2282 123 5 1 1234567 2120 250 0 250"}, {"250", "0", "250"}},
    };
    // One register serves every case while the year table is replaced under it, so each run of the
    // check has to read the table afresh.
    auto w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeYear(c.rows);
        // The previews pile up over the cases. Counting them first proves that this run added its
        // own, otherwise last() could hand back the document of the case before.
        const int before = int(ui.previews().size());
        w->acCheckPvExecute();
        EXPECT_TRUE(ui.shown().isEmpty());
        ASSERT_EQ(ui.previews().size(), before + 1);
        const report::Document& doc = ui.previews().last().document;
        QStringList printed;
        // Every case uses KEKVB 2281 or 2282, the first column of a detail line, so this prefix
        // picks the detail lines out of the headings and totals.
        for (const QString& l : allLines(doc))
            if (l.startsWith("228"))
                printed << l;
        EXPECT_EQ(printed, c.lines);
        EXPECT_EQ(tagged(doc, "summary", "annual") + tagged(doc, "summary", "plan") + tagged(doc, "summary", "deviation"),
                  c.totals);
    }
}

// Pins the fixed parts of the protocol that do not depend on the amounts: the heading lines in
// order, the numbered row of nine columns, their captions, the page number and the portrait sheet.
TEST_F(PlanCheckTest, ProtocolTitleColumnsAndPage) {
    makeYear({row(2281, 2120, 10, 100)});
    auto w = openRegister();
    w->acCheckPvExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    const report::Document& doc = ui.previews()[0].document;
    const QStringList lines = doc.lineTexts(0);
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{"ПРОТОКОЛ відхилень",
                           "річного плану використання бюджетних коштів від показників помісячного плану використання",
                           "( загальний фонд )", "(грн)"}));
    EXPECT_TRUE(lines.contains("1 2 3 4 5 6 7 8 9")) << lines.join('\n').toStdString();
    QStringList captions;
    // A caption wrapped over several lines arrives as several text items. Joining them with a
    // space is why a hyphenated break reads "показ- ника" in the expected list.
    for (int c = 1; c <= 9; ++c)
        captions += tagged(doc, "columnHeader", QStringLiteral("caption%1").arg(c)).join(' ');
    EXPECT_EQ(captions, (QStringList{"КЕКВ", "Код розпорядника бюджетних коштів", "ГУТОРВ", "УТОРВ", "КПКВК",
                                     "Код показ- ника", "Зведений план використання",
                                     "Помісячний план план використання", "Відхилення"}));
    EXPECT_EQ(tagged(doc, "summary", "caption"), QStringList{"Всього:"});
    EXPECT_EQ(tagged(doc, "pageFooter", QString()).join(' '), "Стор.1");
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
}

// The state budget prints whole hryvnias with grouped thousands and the programme code; the local
// budget prints kopecks without grouping and the functional code at six digits. The total is
// 1234.50 + 0.40 = 1234.90, shown as 1 235 or 1234.90.
TEST_F(PlanCheckTest, MasksAndProgrammeCodeFollowTheKindOfBudget) {
    const struct {
        const char* budgKind;
        const char* line;
        const char* total;
    } cases[] = {
        // Whole hryvnias under the state budget: a deviation of 0.40 prints as 0.
        {"ДБ", "2281 123 5 1 1234567 2120 1 235 0 1 235", "1 235"},
        {"МБ", "2281 123 5 1 010150 2120 1234.50 0.00 1234.50", "1234.90"},
    };
    // The window is opened before the loop changes BudgKind, so the kind of budget has to be read
    // when the check runs, not when the window opens.
    auto w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budgKind);
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        Row r = row(2281, 2120, 10, 1234.5);
        Row small = row(2281, 2230, 10, 0.4);
        // Under the local budget the code moves from KPK to KFK. It is stored as the number 10150
        // and expected in print as 010150.
        for (Row* x : {&r, &small})
            if (settings().BudgKind == u"МБ") {
                (*x)["KPK"] = 0;
                (*x)["KFK"] = 10150;
            }
        makeYear({r, small});
        w->acCheckPvExecute();
        const report::Document& doc = ui.previews().last().document;
        const QStringList lines = allLines(doc);
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join('\n').toStdString();
        EXPECT_EQ(tagged(doc, "summary", "annual"), QStringList{QString::fromUtf8(c.total)});
        // The deviation of 0.40 is not zero, so its line is printed although all three amounts
        // round to 0: rows are chosen by the stored sums, not by the printed ones.
        if (settings().BudgKind == u"ДБ") {
            EXPECT_TRUE(lines.contains("2281 123 5 1 1234567 2230 0 0 0")) << lines.join('\n').toStdString();
        }
    }
}

// The first run has rows in the year table, but 2310 and SK 12 both stay out of the check, so it
// ends with the message of no information. The second run loses its template.
TEST_F(PlanCheckTest, NothingToCompareAndFailuresShowTheirTextAndNoPreview) {
    auto w = openRegister();
    makeYear({row(2281, 2310, 10, 5), row(2281, 2120, 12, 5)});
    w->acCheckPvExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Інформація відсутня !"});
    ui.clearShown();

    QFile::remove(path(plans::kCheckTemplate));
    // Called without ia::guarded, unlike the export tests: the check has to turn its own failure
    // into the error box, for an exception that got out would fail the test.
    w->acCheckPvExecute();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text, plans::kCheckFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
}

// --- the exchange file -----------------------------------------------------------------------------

TEST_F(PlanCheckTest, ExportBeforeALoadWritesNothing) {
    makeYear({row(2281, 2120, 10, 100)});
    // The code is set but acExecExecute has not run, so nothing is loaded and the export has to
    // stop before it makes its work file.
    auto w = openRegister(QStringLiteral("2281"));
    w->acSavePvdbExecute();
    EXPECT_EQ(ui.texts(), QStringList{plans::kNotLoaded});
    EXPECT_FALSE(files::exists(path(QStringLiteral("fPvdb_26.dbf"))));
    // A load that found nothing is no load either.
    w->cxKekvbEdit->setText(QStringLiteral("4113"));
    // 4113 is in the classification book but has no row in the year table, so the search runs and
    // finds nothing.
    w->acExecExecute();
    ui.clearShown();
    w->acSavePvdbExecute();
    EXPECT_EQ(ui.texts(), QStringList{plans::kNotLoaded});
}

// Annual and monthly general sums are compared per KVK. In the third group 100 meets 100 under KVK
// 100, but 100 meets 90 under KVK 200, which is enough to raise the question. SUTVSG and SK 12
// take no part.
TEST_F(PlanCheckTest, ExportComparesTheGeneralFundOfEveryKvk) {
    Row special = row(2281, 2120, 10, 100);
    special["SUTVSG"] = 40;
    const struct {
        const char* name;
        QList<Row> rows;
        bool asked;
        bool yes;
        bool written;
    } cases[] = {
        {"sums agree", {row(2281, 2120, 10, 100), row(2281, 2120, 11, 100)}, false, false, true},
        {"no monthly rows, yes", {row(2281, 2120, 10, 100)}, true, true, true},
        {"no monthly rows, no", {row(2281, 2120, 10, 100)}, true, false, false},
        {"second KVK differs",
         {row(2281, 2120, 10, 100, 1, 100), row(2281, 2120, 11, 100, 1, 100), row(2281, 2120, 10, 100, 2, 200),
          row(2281, 2120, 11, 90, 2, 200)},
         true, false, false},
        {"monthly KVK without annual rows",
         {row(2281, 2120, 10, 100, 1, 100), row(2281, 2120, 11, 100, 1, 100), row(2281, 2120, 11, 5, 2, 200)},
         true, false, false},
        {"special fund is not compared", {special, row(2281, 2120, 11, 100), row(2281, 2120, 12, 1)}, false, false,
         true},
    };
    const QString target = dir.filePath(QStringLiteral("medium.dbf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so both files go first; a file left by an earlier case would
        // look like one written by this one.
        QFile::remove(path(QStringLiteral("fPvdb_26.dbf")));
        QFile::remove(target);
        makeYear(c.rows);
        auto w = openRegister(QStringLiteral("2281"));
        w->acExecExecute();
        // Answers are queued only for the dialogs the case expects. scriptDone() at the end then
        // shows that each was used, so a question that never came up fails the case too.
        if (c.asked)
            ui.answer(c.yes);
        if (c.written)
            ui.giveFileName(target);
        w->acSavePvdbExecute();
        // The texts are compared in order: the question about the sums comes before the notice
        // that the file is formed. After a "no" the question stands alone and neither file exists.
        QStringList expected;
        if (c.asked)
            expected << plans::kSumsDiffer;
        if (c.written)
            expected << plans::kExportFormed.arg(target);
        EXPECT_EQ(ui.texts(), expected);
        EXPECT_EQ(files::exists(target), c.written);
        EXPECT_EQ(files::exists(path(QStringLiteral("fPvdb_26.dbf"))), c.written);
        EXPECT_TRUE(ui.scriptDone());
    }
}

TEST_F(PlanCheckTest, ExportHoldsEveryRowUnderTheYearsName) {
    // The clock has to be set before makeYear, because the year table takes its name from today's
    // date, as does the export.
    setToday(QDate(2024, 11, 5));
    // row() has put 300 into SUTV1 and SUTVR; the loop and the line after it replace both. The
    // months run from 25 to 300 and add up to 25 * 78 = 1950.
    Row full = row(2281, 2120, 11, 300);
    for (int m = 1; m <= 12; ++m)
        full[QStringLiteral("SUTV%1").arg(m)] = m * 25;
    full["SUTVR"] = 1950;
    // The sums agree over all codes of KVK 100: 1943 + 7 = 1950, so no question is scripted. The
    // register is searched by 2281, yet the rows of 3210 and 4113 must reach the file as well.
    makeYear({row(2281, 2120, 10, 1943), full, row(3210, 2282, 10, 7), row(4113, 2120, 12, 3)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    const QString target = dir.filePath(QStringLiteral("out/Pvdb_24.dbf"));
    QDir().mkpath(dir.filePath("out"));
    ui.giveFileName(target);
    w->acSavePvdbExecute();
    ASSERT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(ui.fileAsks()[0].kind, "save");
    EXPECT_EQ(ui.fileAsks()[0].caption, plans::kExportCaption);
    EXPECT_EQ(ui.fileAsks()[0].suggestedName, "Pvdb_24.dbf");
    EXPECT_EQ(ui.texts(), QStringList{plans::kExportFormed.arg(target)});
    // Every column of every row, in the year table's order and record order.
    const QString all = TfrmR_PlanV::columns().join(QStringLiteral(", "));
    const QStringList source = dataRows("SELECT " + all + " FROM " + sql::Connection::tableName("Pvdb_24.dbf"));
    // Fixes the number of rows before the comparisons, so that two empty lists cannot pass for
    // equal ones.
    EXPECT_EQ(source.size(), 4);
    EXPECT_EQ(dataRows("SELECT " + all + " FROM " + sql::Connection::tableName("fPvdb_24.dbf")), source);
    // The saved file bears the year table's own name but lies in another folder, so it is read
    // through a connection of its own.
    sql::Connection medium(dir.filePath("out"), sql::Connection::ReadOnly);
    EXPECT_EQ(textRows(medium, "SELECT " + all + " FROM " + sql::Connection::fileTableName("Pvdb_24.dbf")), source);
}

// The sums agree, so the missing template is the only obstacle. The failure comes before the save
// dialog, and neither the work file nor a hidden file with a leading dot may stay in the data
// folder.
TEST_F(PlanCheckTest, ExportWithoutItsTemplateFailsWithItsText) {
    makeYear({row(2281, 2120, 10, 100), row(2281, 2120, 11, 100)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    QFile::remove(path(plans::kExchangeTemplate));
    ia::guarded([&] { w->acSavePvdbExecute(); });
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.startsWith("Неможливо відкрити файл")) << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(ui.fileAsks().isEmpty());
    EXPECT_FALSE(files::exists(path(QStringLiteral("fPvdb_26.dbf"))));
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The offered name is the year table's own: saved into the data folder or into NDI, the export is
// refused and the table stays byte for byte as it was.
TEST_F(PlanCheckTest, ExportAimedAtALiveTableIsRefused) {
    makeYear({row(2281, 2120, 10, 100), row(2281, 2120, 11, 100)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    // A file that cannot be opened gives a marker instead of an empty array, so a table that
    // vanished during the export differs from its bytes taken before.
    const auto bytesOf = [](const QString& p) {
        QFile f(files::resolve(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The chosen name and the file compared are kept apart because the second case asks for the
    // table in capitals: it has to be recognised as the same table, while the message repeats the
    // name as chosen.
    const struct {
        QString chosen, file, place;
    } cases[] = {
        {path(table()), path(table()), "папка даних програми"},
        {path(table().toUpper()), path(table()), "папка даних програми"},
        {folder + QStringLiteral("/NDI/Klstt.dbf"), folder + QStringLiteral("/NDI/Klstt.dbf"), "папка довідників NDI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const QByteArray before = bytesOf(c.file);
        ui.clearShown();
        ui.giveFileName(c.chosen);
        ia::guarded([&] { w->acSavePvdbExecute(); });
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text, "Файл " + c.chosen + " не записано: це " + c.place +
                                          ", її таблиці експорт не замінює. Виберіть іншу папку.");
        EXPECT_EQ(bytesOf(c.file), before);
    }
}

}  // namespace

namespace {

// The plan's year table cut short inside its last record: the register loads the whole rows, and
// the file made of them says that it lacks the record the header counts, naming the table.
TEST_F(PlanCheckTest, AnExportFromAYearTableCutShortSaysWhatItLacks) {
    setToday(QDate(2024, 11, 5));
    // The third row, 2130 with 200, is the one that loses its end. The header still counts 3
    // records while 2 stay whole, the two numbers the message must give.
    makeYear({row(2281, 2120, 10, 100), row(2281, 2120, 11, 100), row(2281, 2130, 10, 200)});
    ASSERT_TRUE(tablefile::cutTable(path("Pvdb_24.dbf"), 2, 15));
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    ui.clearShown();
    const QString target = dir.filePath(QStringLiteral("out/Pvdb_24.dbf"));
    QDir().mkpath(dir.filePath("out"));
    ui.answer(true);  // the plan without its lost row may not match its year: the export goes on
    ui.giveFileName(target);
    w->acSavePvdbExecute();
    // Only the last text is compared, and scriptDone() is not asked for, so the test holds whether
    // or not the question about the sums comes up first.
    ASSERT_FALSE(ui.texts().isEmpty());
    EXPECT_EQ(ui.texts().back(),
              plans::kExportFormed.arg(target) + "\r\nТаблицю " + QDir::toNativeSeparators(path("Pvdb_24.dbf")) +
                  " обірвано: заголовок каже 3 записи, а цілими у файлі є 2.\r\n"
                  "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому немає.\r\n"
                  "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл знову.");
    sql::Connection medium(dir.filePath("out"), sql::Connection::ReadOnly);
    // Reads the saved file back: the two whole records are in it and nothing of the broken third.
    EXPECT_EQ(textRows(medium, "SELECT KEKV FROM " + sql::Connection::fileTableName("Pvdb_24.dbf")).size(), 2);
}

}  // namespace
