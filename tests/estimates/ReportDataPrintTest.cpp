// The print menu of the estimates register (which builder runs, what stops it, what a failure
// shows) and its Excel report read back from the written workbook.

#include "ReportDataFixture.h"
#include "support/StoredValues.h"
#include "support/TableFiles.h"
#include "support/WorkbookCaptions.h"

#include "data/CutShortNote.h"
#include "data/Settings.h"
#include "estimates/KoshtPrints.h"
#include "estimates/KoshtReportData.h"
#include "estimates/clR_Kosht.h"
#include "platform/files/FileOps.h"
#include "platform/workbook/Workbook.h"
#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace rdtest;
using Call = ia::ScriptedInteraction::WindowCall;

namespace {

// The 26 agrees with the year of the fixture's today, 14 May 2026, so the two have to be changed
// together.
const QString kZvdb = QStringLiteral("Zvdb_26.dbf");
// The text the message window shows while the annual data is built. The tests compare it whole,
// closing dots included.
const QString kAnnualLine = QStringLiteral("Формування даних для звіту про розподіл показників річного кошторису ...");

// Drives the print entries without a person at the screen: the forms opened over a built report
// are answered at once, and the tests then look at the boxes, window calls, previews and work
// tables left behind.
class PrintMenu : public ReportDataTest {
protected:
    // A modal form would hold the test until somebody closed it, so the handlers added after the
    // base set-up return Rejected for both preview forms and control comes back to the test.
    void SetUp() override {
        ReportDataTest::SetUp();
        for (const char* name : {"TfrmKosht", "TfrmPlan"})
            ui.onModal(QString::fromLatin1(name), [](QDialog*) { return int(QDialog::Rejected); });
    }
    // Runs a menu entry as the register's action does: what escapes goes to the error box.
    void run(void (*action)(TfrmR_Kosht&), TfrmR_Kosht& w) { ia::guarded([&] { action(w); }); }
};

// An individual report is for one spending unit. With two in the year table, the three entries
// each show an error with the count and leave before a work table is created.
TEST_F(PrintMenu, IndividualReportOfTwoSpendingUnitsIsRefusedAndBuildsNothing) {
    settings().Vrosp = QStringLiteral("інд.");
    // The rows differ in KPOL, 1 against 2, and the second also in BUDGET. The message is expected
    // to count 2, but these rows do not tell which of the two columns is counted.
    makeTable(kZvdb, {with(row(2201010, 0, 2111, 10, "SUTVG", 1), {{"KPOL", 1}}),
                      with(row(2201010, 0, 2111, 11, "SUTVR", 1), {{"KPOL", 2}, {"BUDGET", "9900000000"}})});
    TfrmR_Kosht w;
    for (auto action : {est::acPrintKoshtExecute, est::acPrintPlanZFExecute, est::acPrintPlanSFExecute}) {
        // Drops the box of the previous entry, so that the comparison with a list of one box holds
        // on each pass of the loop.
        ui.clearShown();
        run(action, w);
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, QStringLiteral("Error"),
                                             QStringLiteral("Кошторис містить дані по 2 розпорядниках коштів. Звіт формуватися не буде!")}}));
        EXPECT_FALSE(ui.messageWindowVisible());
    }
    // Window calls are not cleared in the loop: the first belongs to the annual print and the last
    // to the special-fund plan, the final action.
    EXPECT_EQ(ui.windowCalls().first(), (Call{"showMessageWindow", kAnnualLine}));
    EXPECT_EQ(ui.windowCalls().last().call, "hideMessageWindow");
    // The refusal has to come before the builders start: the roll-up codes, the annual table and
    // the plan table must all be absent.
    EXPECT_FALSE(files::exists(path("KpkTmp.Dbf")));
    EXPECT_FALSE(files::exists(path("ZdbrTmp.dbf")));
    EXPECT_FALSE(files::exists(path("ZdbmTmp.dbf")));
    EXPECT_TRUE(ui.previews().isEmpty());
}

// An empty year table is neither an error nor a report: no box, no work table, no preview. The
// message window still has to be closed after it was opened.
TEST_F(PrintMenu, IndividualReportOfAnEmptyYearTableBuildsNothingAndClosesTheMessageWindow) {
    settings().Vrosp = QStringLiteral("інд.");
    TfrmR_Kosht w;  // its opening makes the empty table of kind 1
    run(est::acPrintKoshtExecute, w);
    EXPECT_TRUE(ui.shown().isEmpty());
    // The list is compared whole, so a second opening or a missing close would fail here.
    EXPECT_EQ(ui.windowCalls(), (QList<Call>{{"showMessageWindow", kAnnualLine}, {"hideMessageWindow", ""}}));
    EXPECT_FALSE(files::exists(path("ZdbrTmp.dbf")));
    EXPECT_TRUE(ui.previews().isEmpty());
}

// With a single KPOL the individual report goes ahead and keeps the unit's own codes in the work
// table.
TEST_F(PrintMenu, IndividualReportOfOneSpendingUnitIsBuilt) {
    settings().Vrosp = QStringLiteral("інд.");
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 5), row(2201010, 0, 2111, 12, "SUTVR", 8)});
    TfrmR_Kosht w;
    run(est::acPrintKoshtExecute, w);
    // The first row is a roll-up: KPK 2201010 becomes 2200000 and KEKV becomes 0, while 3, 11, 5
    // and 1 are the SRK, KPOL, UZL and VZL that row() fixes. Kind 10 brings its amount 5.
    EXPECT_EQ(annualRows().first(), "2200000|0|0|3|11|5|1|10|5");
    run(est::acPrintPlanSFExecute, w);
    // The special-fund plan takes the row of kind 12 with its SUTVR of 8. The annual row of kind
    // 10 does not appear here.
    EXPECT_EQ(planRows().first(), "2200000|0|0|3|11|5|1|12|8");
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

// The kind picked in the register decides which year table is read. Rows are put only into
// Zpdb_26.dbf, so the amounts 4 and 6 cannot have come from the table of kind 1.
TEST_F(PrintMenu, ConsolidatedReportsFollowTheKindField) {
    makeTable(QStringLiteral("Zpdb_26.dbf"), {row(2201010, 0, 2111, 21, "SUTVG", 4), row(2201010, 0, 2111, 24, "SUTVR", 6)});
    TfrmR_Kosht w;
    // Has to be set before the prints run, since the register opens on kind 1.
    w.cxNrgl->setCurrentIndex(2);
    run(est::acPrintKoshtExecute, w);
    // A consolidated row loses the unit's codes: SRK 3, KPOL 11, UZL 5 and VZL 1 turn into 1, 0,
    // -2 and NULL, which read() gives as an empty column. Compare the individual row 3|11|5|1.
    EXPECT_EQ(annualRows().first(), "2200000|0|0|1|0|-2||21|4");
    run(est::acPrintPlanZFExecute, w);
    EXPECT_EQ(planRows().first(), "2200000|0|0|1|0|-2||24|6");
    EXPECT_EQ(ui.windowCalls().first(), (Call{"showMessageWindow", kAnnualLine}));
}

TEST_F(PrintMenu, EveryEntryBuildsThenPreviewsItsFormsInBothModes) {
    struct Case {
        const char* vrosp;
        void (*action)(TfrmR_Kosht&);
        int previews;
    } cases[] = {
        {"звед.", est::acPrintKoshtExecute, 2},  // the estimate and its special-fund breakdown
        {"звед.", est::acPrintPlanZFExecute, 1},
        {"звед.", est::acPrintPlanSFExecute, 1},
        {"інд.", est::acPrintKoshtExecute, 2},
        {"інд.", est::acPrintPlanZFExecute, 1},
        {"інд.", est::acPrintPlanSFExecute, 1},
    };
    // One row for each of the kinds 10, 11 and 12, so that the three entries have something to
    // print. SUTVSG gives the estimate a special-fund amount.
    makeTable(kZvdb, {with(row(2201010, 0, 2111, 10, "SUTVG", 5), {{"SUTVSG", 2}}), row(2201010, 0, 2111, 11, "SUTVR", 6),
                      row(2201010, 0, 2111, 12, "SUTVR", 7)});
    TfrmR_Kosht w;
    // The preview list grows over the whole test, so each case is measured from the count left by
    // the one before: 2 after the first case, 3 after the second, hence 3 - 2 = 1.
    int seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vrosp) + " " + std::to_string(c.previews));
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        run(c.action, w);
        // The text of the first box is taken only when there is one, because first() on an empty
        // list is not allowed.
        EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
        EXPECT_EQ(ui.previews().size() - seen, c.previews);
        seen = ui.previews().size();
        EXPECT_FALSE(ui.messageWindowVisible());
    }
}

// What a print says of the tables its action read cut short, with the program's watch of every
// action on.
const QString kCutPrintTail = QStringLiteral(
    "\r\nУ друці лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому немає.\r\n"
    "Якщо записів має бути більше, відновіть таблицю з архівної копії й надрукуйте знову.");

// Keeps the watch on for the life of one test. The destructor also runs when an ASSERT leaves the
// test early, so the scope does not reach the tests that follow.
struct WatchEveryAction {
    WatchEveryAction() { cutnote::watchEveryAction(); }
    ~WatchEveryAction() { ia::setActionScope(nullptr); }
};

// The year table cut short inside its last record: every print of the register still previews
// the whole records, after a warning naming the table and saying that the print lacks the
// records its header counts. A sound table prints without a word.
TEST_F(PrintMenu, APrintMadeFromAYearTableCutShortSaysWhatItLacks) {
    // Declared before the register and the prints, so it is in force for every action here and is
    // taken down last.
    const WatchEveryAction watch;
    const QList<Row> rows{with(row(2201010, 0, 2111, 10, "SUTVG", 5), {{"SUTVSG", 2}}), row(2201010, 0, 2111, 11, "SUTVR", 6),
                          row(2201010, 0, 2111, 12, "SUTVR", 7), row(2201010, 0, 2112, 10, "SUTVG", 9)};
    makeTable(kZvdb, rows);
    // Four records were written and the cut falls in the one with index 3. Three stay whole while
    // the header still counts four, which gives the 4 and the 3 in the warning.
    ASSERT_TRUE(tablefile::cutTable(path(kZvdb), 3, 17));
    const QString warning = QStringLiteral("Таблицю %1 обірвано: заголовок каже 4 записи, а цілими у файлі є 3.")
                                .arg(QDir::toNativeSeparators(path(kZvdb))) +
                            kCutPrintTail;
    TfrmR_Kosht w;
    // The cut table goes first. The sound pass then uses the same register window, which also
    // proves that the warning does not stick once the table is whole again.
    for (const bool cut : {true, false}) {
        if (!cut)
            makeTable(kZvdb, rows);
        for (auto action : {est::acPrintKoshtExecute, est::acPrintPlanZFExecute, est::acPrintPlanSFExecute}) {
            SCOPED_TRACE(cut ? "cut short" : "sound");
            ui.clearShown();
            const int seen = int(ui.previews().size());
            run(action, w);
            // Only a growth is asked for, as the exact number of previews per entry is checked in
            // the test of both modes.
            EXPECT_GT(int(ui.previews().size()), seen);
            if (cut) {
                // Stops here if there is not exactly one box, since front() below needs a filled
                // list. The box texts go into the failure message.
                ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
                EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
                EXPECT_EQ(ui.shown().front().text, warning);
            } else {
                EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
            }
        }
    }
}

// A builder that fails shows its message, no preview follows over the half-built table, and the
// message window is closed.
TEST_F(PrintMenu, AFailedBuilderShowsItsMessageOpensNoPreviewAndHidesTheMessageWindow) {
    // Each case takes away one file the builder needs and names the line the message window must
    // show. That line is the same in both modes for the annual print but differs between the two
    // plans.
    struct Case {
        const char* vrosp;
        const char* removed;  // a template the builder needs
        void (*action)(TfrmR_Kosht&);
        const char* line;
    } cases[] = {
        {"звед.", "Zzdbr.Dbf", est::acPrintKoshtExecute, "Формування даних для звіту про розподіл показників річного кошторису ..."},
        {"інд.", "Zzdbr.Dbf", est::acPrintKoshtExecute, "Формування даних для звіту про розподіл показників річного кошторису ..."},
        {"звед.", "Zzdbm.Dbf", est::acPrintPlanZFExecute, "Формування даних для звіту про розподіл показників звед. поміс. плану ..."},
        {"інд.", "NDI/ZKpk.Dbf", est::acPrintPlanSFExecute, "Формування даних для звіту про розподіл показників поміс. плану ..."},
    };
    // The rows are sound and of one spending unit, so the individual cases pass the count and fail
    // later, in the builder.
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 5), row(2201010, 0, 2111, 11, "SUTVR", 5),
                      row(2201010, 0, 2111, 12, "SUTVR", 5)});
    TfrmR_Kosht w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        const QString removed = path(QString::fromLatin1(c.removed));
        const QString kept = removed + QStringLiteral(".kept");
        // The file is moved aside rather than deleted, so it can be put back. resolve() supplies
        // the name to rename from, while the kept copy is named after the unresolved path.
        ASSERT_TRUE(QFile::rename(files::resolve(removed), kept));
        ui.clearShown();
        // Marks where this case begins in the growing list of window calls; mid(before) then
        // leaves just its own opening and closing.
        const int before = ui.windowCalls().size();
        run(c.action, w);
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(), est::kReportDataFailed}}));
        // No mark is needed for previews: none of the cases may open one, so the list has to stay
        // empty to the end.
        EXPECT_TRUE(ui.previews().isEmpty());
        EXPECT_FALSE(ui.messageWindowVisible());
        EXPECT_EQ(ui.windowCalls().mid(before), (QList<Call>{{"showMessageWindow", QString::fromUtf8(c.line)}, {"hideMessageWindow", ""}}));
        // The next case needs this file back: Zzdbr.Dbf is removed by two cases in a row. If it
        // could not be restored, the later cases would fail for the wrong reason, so the test
        // stops.
        ASSERT_TRUE(QFile::rename(kept, removed));
    }
}

// The failure comes earlier here, when the spending units are counted, yet the user must see the
// same box and the message window must close.
TEST_F(PrintMenu, AFailedCountOfSpendingUnitsShowsTheSameMessage) {
    settings().Vrosp = QStringLiteral("інд.");
    TfrmR_Kosht w;
    // The removal must follow the constructor, because opening the register creates this table
    // when it is absent. Removed earlier, it would be there again and the test would meet an empty
    // table instead of a failure.
    QFile::remove(path(kZvdb));
    run(est::acPrintKoshtExecute, w);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(), est::kReportDataFailed}}));
    EXPECT_FALSE(ui.messageWindowVisible());
}

// --- the Excel report ------------------------------------------------------------------------------

class ExcelReport : public PrintMenu {
protected:
    // Points the program at the folder of the built template and sends the workbooks into a
    // subfolder of the test's own folder, which the tests use to predict the name of the written
    // file.
    void SetUp() override {
        PrintMenu::SetUp();
        // The template packed by the build lies beside the program.
        setProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../src")).absolutePath());
        SetReportsFolder(dir.filePath(QStringLiteral("Звіти")));
    }
    // Undoes the two folders before the base tear-down, so that a folder chosen inside a test does
    // not outlast it.
    void TearDown() override {
        SetReportsFolder(QString());
        setProgramFolder(QString());
        PrintMenu::TearDown();
    }
};

TEST_F(ExcelReport, WritesTheScheduleAndTheEstimateOnTwoSheets) {
    // Without the template nothing below could work, so a build that did not pack it is reported
    // here first.
    ASSERT_TRUE(QFile::exists(programFolder() + QStringLiteral("/Zvdb.xltx")));
    Row schedule{{"BUDGET", "1000000000"}, {"KVK", 220},     {"KPK", 2201010}, {"KFK", 0},
                 {"KEKV", 2111},           {"SK", 10},       {"SUTVG", 12.5}, {"SUTVR", 12.5}, {"SUTV1", 2.5}};
    // The schedule table has its own layout, so it is created from the supplied definition and not
    // through makeTable().
    const schema::TableDef* def = schema::findSuppliedTable(QStringLiteral("Rvdb_26.dbf"));
    ASSERT_TRUE(def);
    schema::createTable(*def, path("Rvdb_26.dbf"));
    {
        // The block closes the file before the register and the export read the table.
        dbf::DbfFile file(path("Rvdb_26.dbf"), dbf::DbfFile::ReadWrite);
        QVariantList values;
        // append() gets the values by position, so they are collected in the order of the
        // definition's fields. A column missing from the map gives an invalid QVariant, which
        // keeps the later ones in place.
        for (const dbf::Field& f : def->fields)
            values << schedule.value(f.name);
        file.append(values);
    }
    Row r = with(row(2201010, 0, 2111, 10, "SUTVG", 100.25), {{"SUTVS", 7}, {"S101", 7}, {"SUTVR", 3}, {"SUTV12", 3}});
    makeTable(kZvdb, {r, row(2201020, 0, 2120, 11, "SUTVR", 4)});
    TfrmR_Kosht w;
    // Loads the year table into the register's memory rows, from which the estimate sheet is made,
    // so it has to come before the export.
    w.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);

    run(est::Excel_Export_2Execute, w);

    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    ASSERT_EQ(ui.openedWithShell(), QStringList{dir.filePath(QStringLiteral("Звіти/Zvdb1.xlsx"))});
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheetName(0), "Розпис");
    EXPECT_EQ(book->sheetName(1), "Кошторис");
    // Built with the program's own function: the test checks that today's date stands in the
    // titles, not how it is worded.
    const QString date = DateInWords(today());
    EXPECT_EQ(book->cellText(0, 1, 1), "Річний розпис та помісячний план станом на " + date);
    EXPECT_EQ(book->cellText(1, 1, 1), "Річний кошторис та помісячний план станом на " + date);
    // Sheet 1: № з/п, budget, KVK, KPK, KFK, KEKV, SK, general, special, year, months.
    EXPECT_EQ(book->cellValue(0, 3, 1), QVariant(1.0));
    EXPECT_EQ(book->cellText(0, 3, 2), "1000000000");
    EXPECT_EQ(book->cellValue(0, 3, 4), QVariant(2201010.0));
    EXPECT_EQ(book->cellValue(0, 3, 8), QVariant(12.5));
    EXPECT_EQ(book->cellValue(0, 3, 11), QVariant(2.5));
    // One schedule record was written, so the row under it must carry no number.
    EXPECT_EQ(book->cellText(0, 4, 1), "");
    // Sheet 2: № з/п, budget, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, SUTVG, SUTVSG, SUTVS,
    // S101..S104, SUTVD, S201..S203, SUTVI, SUTVR, months; no record number.
    EXPECT_EQ(book->cellValue(1, 3, 1), QVariant(1.0));
    EXPECT_EQ(book->cellValue(1, 3, 5), QVariant(11.0));
    EXPECT_EQ(book->cellValue(1, 3, 8), QVariant(2201010.0));
    EXPECT_EQ(book->cellValue(1, 3, 10), QVariant(2111.0));
    EXPECT_EQ(book->cellValue(1, 3, 12), QVariant(100.25));
    EXPECT_EQ(book->cellValue(1, 3, 14), QVariant(7.0));
    EXPECT_EQ(book->cellValue(1, 3, 15), QVariant(7.0));
    EXPECT_EQ(book->cellValue(1, 3, 24), QVariant(3.0));
    // The months start in column 25, right after SUTVR in 24, so SUTV12 is in 25 + 11 = 36.
    EXPECT_EQ(book->cellValue(1, 3, 36), QVariant(3.0));
    EXPECT_EQ(book->cellValue(1, 4, 1), QVariant(2.0));
    EXPECT_EQ(book->cellValue(1, 4, 11), QVariant(11.0));
    EXPECT_EQ(book->cellValue(1, 4, 24), QVariant(4.0));
    EXPECT_EQ(book->cellText(1, 5, 1), "");
    // The totals row moved below the records and sums them.
    EXPECT_EQ(book->cellText(1, 6, 1), "Разом");
    // Column 24 is X. The records fill rows 3 and 4, and the sum runs on over the blank row 5,
    // just above the totals in row 6.
    EXPECT_EQ(book->cellFormula(1, 6, 24), "SUM(X3:X5)");
}

// The "Разом" rows as a program that shows stored values without computing reads them (a
// spreadsheet program that does not recalculate on open, a viewer, a script): the sums of the rows
// written, on both sheets.
TEST_F(ExcelReport, TotalsReadRightWithoutRecalculation) {
    const schema::TableDef* def = schema::findSuppliedTable(QStringLiteral("Rvdb_26.dbf"));
    ASSERT_TRUE(def);
    schema::createTable(*def, path("Rvdb_26.dbf"));
    {
        dbf::DbfFile file(path("Rvdb_26.dbf"), dbf::DbfFile::ReadWrite);
        // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, so these amounts show
        // whether the stored total is written as a plain 0.3.
        for (const double amount : {0.1, 0.2}) {
            const Row schedule{{"BUDGET", "1000000000"}, {"KVK", 220}, {"KPK", 2201010}, {"KFK", 0}, {"KEKV", 2111},
                               {"SK", 10}, {"SUTVG", amount}, {"SUTVR", amount}, {"SUTV1", amount}};
            QVariantList values;
            for (const dbf::Field& f : def->fields)
                values << schedule.value(f.name);
            file.append(values);
        }
    }
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 120000), row(2201010, 0, 2120, 10, "SUTVG", 36000),
                      with(row(2201010, 0, 2210, 10, "SUTVG", 7777), {{"SUTVR", 7777}, {"SUTV12", 7777}})});
    TfrmR_Kosht w;
    w.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 3);

    run(est::Excel_Export_2Execute, w);

    ASSERT_EQ(ui.openedWithShell().size(), 1);
    const QString made = ui.openedWithShell().first();
    // An empty list means that no total was found to differ from its rows; the cells below then
    // pin some of the values.
    EXPECT_EQ(stored::wrongTotals(made), QStringList());
    const auto sheets = stored::read(made);
    // The schedule: two rows, the totals below them.
    const std::map<QString, QString> schedule = stored::formulaValues(sheets.at(QStringLiteral("Розпис")));
    // H, J and K are the general fund, the year and the first month. V is the twelfth month, which
    // the rows leave unset, so its total is 0. at() throws for a cell without a formula, which
    // fails the test as well.
    EXPECT_EQ(schedule.at(QStringLiteral("H6")), QStringLiteral("0.3"));
    EXPECT_EQ(schedule.at(QStringLiteral("J6")), QStringLiteral("0.3"));
    EXPECT_EQ(schedule.at(QStringLiteral("K6")), QStringLiteral("0.3"));
    EXPECT_EQ(schedule.at(QStringLiteral("V6")), QStringLiteral("0"));
    // The estimate: three rows of the general fund.
    const std::map<QString, QString> estimate = stored::formulaValues(sheets.at(QStringLiteral("Кошторис")));
    // One total for each amount column from L to AJ, that is columns 12 to 36, which makes 25.
    EXPECT_EQ(estimate.size(), 25u);
    EXPECT_EQ(sheets.at(QStringLiteral("Кошторис")).at({7, 1}).value, QStringLiteral("Разом"));
    // 120000 + 36000 + 7777 = 163777. Three records in rows 3 to 5 and a blank row 6 put the
    // totals in row 7.
    EXPECT_EQ(estimate.at(QStringLiteral("L7")), QStringLiteral("163777"));
    EXPECT_EQ(estimate.at(QStringLiteral("X7")), QStringLiteral("7777"));
    EXPECT_EQ(estimate.at(QStringLiteral("AJ7")), QStringLiteral("7777"));
    EXPECT_EQ(estimate.at(QStringLiteral("M7")), QStringLiteral("0"));
}

// The register loaded from a year table cut short: the workbook made of its rows is written and
// opened as before, after the same warning.
TEST_F(ExcelReport, AWorkbookMadeFromAYearTableCutShortSaysWhatItLacks) {
    const WatchEveryAction watch;
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 100), row(2201020, 0, 2120, 11, "SUTVR", 4),
                      row(2201030, 0, 2130, 11, "SUTVR", 8)});
    // The cut falls in the record with index 2, the last of three, so two stay whole and the
    // warning says 3 and 2.
    ASSERT_TRUE(tablefile::cutTable(path(kZvdb), 2, 5));
    TfrmR_Kosht w;
    w.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
    // Forgets whatever loading the cut table may have shown, so the single box checked below
    // belongs to the export.
    ui.clearShown();
    run(est::Excel_Export_2Execute, w);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_EQ(ui.shown().front().text, QStringLiteral("Таблицю %1 обірвано: заголовок каже 3 записи, а цілими у файлі є 2.")
                                           .arg(QDir::toNativeSeparators(path(kZvdb))) +
                                           kCutPrintTail);
    ASSERT_EQ(ui.openedWithShell(), QStringList{dir.filePath(QStringLiteral("Звіти/Zvdb1.xlsx"))});
}

// Gives each amount field a value of its own, so a caption standing over a neighbour's column is
// caught by the number under it.
TEST_F(ExcelReport, EveryAmountCaptionOfTheEstimateSheetHeadsItsOwnField) {
    const QVariantMap amounts = wbcaption::distinctAmounts();
    Row r = row(2201010, 0, 2111, 10, "SUTVG", 0);
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        r[it.key()] = it.value();
    makeTable(kZvdb, {r});
    TfrmR_Kosht w;
    w.acExecExecute();

    run(est::Excel_Export_2Execute, w);

    ASSERT_EQ(ui.openedWithShell().size(), 1);
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    ASSERT_TRUE(book);
    // Sheet 1 is the estimate, with its captions in row 2 and the only record in row 3.
    wbcaption::expectCaptionsOverTheirFields(*book, 1, 2, 3, amounts);
}

TEST_F(ExcelReport, AWorkbookThatCannotBeWrittenIsShown) {
    // An ordinary file takes the name that the reports folder needs for its parent, so the folder
    // cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetReportsFolder(dir.filePath(QStringLiteral("file/Звіти")));
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // The answer must be queued before the export runs; scriptDone() afterwards confirms that it
    // was used.
    ui.answerButton(0);  // the warning manager's box: go on

    run(est::Excel_Export_2Execute, w);

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_TRUE(ui.openedWithShell().isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().front().caption, QStringLiteral("Помилка"));
    EXPECT_EQ(ui.shown().front().text,
              QStringLiteral("Закриття Excel\r\nТеку %1 неможливо створити, тому звіт не записано.")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("file/Звіти")))));
}

TEST_F(ExcelReport, AMissingTemplateIsShown) {
    // Replaces the folder set in SetUp by one that does not exist, so the template cannot be found
    // there.
    setProgramFolder(dir.filePath(QStringLiteral("nowhere")));
    TfrmR_Kosht w;
    run(est::Excel_Export_2Execute, w);
    EXPECT_TRUE(ui.openedWithShell().isEmpty());
    ASSERT_FALSE(ui.shown().isEmpty());
    // Only the template's file name is looked for, so the rest of the message may change without
    // breaking the test.
    EXPECT_TRUE(ui.shown().front().text.contains(QStringLiteral("Zvdb.xltx"))) << ui.shown().front().text.toStdString();
}

}  // namespace
