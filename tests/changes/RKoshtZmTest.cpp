// The register of changes by certificates: table names and making, the filter and the load, the
// writers and the delete by record, the routes to the entry windows, footers, tool bar, the Excel
// report, the second profile and the help windows.

#include "support/MenuClick.h"
#include "support/TableFiles.h"
#include "support/WorkbookCaptions.h"
#include "ChangesFixture.h"

#include "app/EntryPoints.h"
#include "app/Maintenance.h"
#include "changes/Register.h"
#include "changes/clR_KoshtZmHlp.h"
#include "platform/files/FileOps.h"
#include "platform/widgets/DataGrid.h"
#include "platform/workbook/Workbook.h"
#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace chg_test;

// A file that cannot be opened reads as an empty array, the same result as an empty file. The
// tests use it to compare whole tables byte by byte, headers included.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- names and tables --------------------------------------------------------------------------

TEST(ChangesNames, TablesOfEachProfileAndKindFollowTheYearOfTheClock) {
    // The last two digits of the year in the date go into the name: 1 January 2027 gives "_27", 14
    // May 2024 gives "_24". The kind changes the letter before the underscore (v, k, p).
    struct Case {
        const chg::RegisterProfile* profile;
        int kind;
        QDate date;
        // Empty where there is no such table: all three names for kind 0, and the annual and
        // monthly names for the main unit profile, which has a change table alone.
        const char *change, *annual, *monthly;
    } cases[] = {
        {&chg::ministryProfile(), 1, {2026, 5, 14}, "Zminv_26.dbf", "Dvdrv_26.dbf", "Dvdmv_26.dbf"},
        {&chg::ministryProfile(), 2, {2026, 5, 14}, "Zmink_26.dbf", "Dvdrk_26.dbf", "Dvdmk_26.dbf"},
        {&chg::ministryProfile(), 3, {2027, 1, 1}, "Zminp_27.dbf", "Dvdrp_27.dbf", "Dvdmp_27.dbf"},
        {&chg::ministryProfile(), 0, {2026, 5, 14}, "", "", ""},
        {&chg::mainUnitProfile(), 1, {2026, 5, 14}, "Zmglv_26.dbf", "", ""},
        {&chg::mainUnitProfile(), 3, {2024, 5, 14}, "Zmglp_24.dbf", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chg::changeTable(*c.profile, c.kind, c.date), QString::fromLatin1(c.change));
        EXPECT_EQ(chg::annualTable(*c.profile, c.kind, c.date), QString::fromLatin1(c.annual));
        EXPECT_EQ(chg::monthlyTable(*c.profile, c.kind, c.date), QString::fromLatin1(c.monthly));
    }
    // This name takes no kind, just the profile and the year, so one table serves a whole year of
    // a profile.
    EXPECT_EQ(chg::otherTable(chg::ministryProfile(), {2024, 2, 1}), "Zmnvf_24.dbf");
    EXPECT_EQ(chg::otherTable(chg::mainUnitProfile(), {2024, 2, 1}), "Zmnvg_24.dbf");
}

// The constructor alone does the work checked here: it makes the tables, selects kind 1 and fills
// the filter. The working sets stay empty because loading is a separate step, acExecExecute.
TEST_F(ChangesTest, FirstOpeningMakesTheKindOneTablesAsTemplateCopiesAndShowsNothing) {
    TfrmR_KoshtZm w;
    EXPECT_EQ(w.cxNrgl->currentText(), "1 - асигнування");
    // The third caption ends in a blank, and the comparison is exact, so trimming the item would
    // break this test.
    const QStringList kinds{"1 - асигнування", "2 - надання кредитів", "3 - повернення кредитів "};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.cxNrgl->itemText(i), kinds[i]);
    EXPECT_EQ(w.cxNrgl->count(), 3);
    EXPECT_FALSE(w.cxNrgl->isEditable());
    const struct {
        const char *table, *templ;
    } made[] = {{"Zminv_26.dbf", "Zmin.Dbf"}, {"Dvdrv_26.dbf", "Zdvdr.Dbf"}, {"Dvdmv_26.dbf", "Zdvdm.Dbf"}};
    // Equality by bytes means that a new table is a plain copy of its template. Making it by
    // writing a fresh header and fields could give the same structure and still fail here.
    for (const auto& m : made)
        EXPECT_EQ(bytesOf(path(m.table)), bytesOf(path(m.templ))) << m.table;
    // Opening leaves the other-changes table and the tables of kind 2 unmade. They appear when the
    // kind is switched, as the next test shows.
    EXPECT_FALSE(files::exists(path("Zmnvf_26.dbf")));
    EXPECT_FALSE(files::exists(path("Zmink_26.dbf")));
    EXPECT_EQ(w.cxNom->count(), 1);
    EXPECT_EQ(w.cxNom->currentText(), "ВСІ довідки");
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 0);
    EXPECT_EQ(dm->dxMemDvdrv_gg.rowCount(), 0);
    EXPECT_TRUE(ui.shown().isEmpty());
}

// One window goes through indexes 1, 2 and 0 in that order, so each case also depends on what the
// one before left behind. Case order matters for the "other" flag and for the codes expected last.
TEST_F(ChangesTest, EachKindMakesItsTablesCaptionsAndEconomicCodes) {
    struct Case {
        int index;
        const char* vrosp;
        const char *change, *annual, *monthly;
        // Whether Zmnvf_26.dbf exists once this step is done. It is false for the first two steps
        // and true after the return to kind 1, so it is that return which makes the table.
        bool other;
        const char *tab1, *tab2, *tab3;
        // The KEKV values left in dxMemR_ZPK after the switch, in row order.
        QStringList codes;
    } cases[] = {
        {1, "інд.", "Zmink_26.dbf", "Dvdrk_26.dbf", "Dvdmk_26.dbf", false,
         "Довідки про зміни розпису надання кредитів", "Довідки про зміни помісячного розпису надання кредитів",
         "Зміни кошторису та плану надання кредитів", {"4110", "4111"}},
        {2, "звед.", "Zminp_26.dbf", "Dvdrp_26.dbf", "Dvdmp_26.dbf", false,
         "Довідки про зміни розпису повернення кредитів", "Довідки про зміни помісячного розпису повернення кредитів",
         "Зміни кошторису та плану повернення кредитів", {"4120", "4121"}},
        // Back to kind 1: the subset of the kind before stays.
        {0, "інд.", "Zminv_26.dbf", "Dvdrv_26.dbf", "Dvdmv_26.dbf", true, "Довідки про зміни розпису асигнувань",
         "Довідки про зміни помісячного розпису асигнувань", "Зміни кошторису та плану асигнувань", {"4120", "4121"}},
    };
    TfrmR_KoshtZm w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The setting is written before the index because the index change is what runs the
        // switch. Set afterwards, it would reach just the next case.
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        w.cxNrgl->setCurrentIndex(c.index);
        for (const char* t : {c.change, c.annual, c.monthly})
            EXPECT_TRUE(files::exists(path(t))) << t;
        // Compared as a value and not just expected true, so a table made too early fails as well
        // as one not made.
        EXPECT_EQ(files::exists(path("Zmnvf_26.dbf")), c.other);
        EXPECT_EQ(w.cxGrid1->tabText(0), QString::fromUtf8(c.tab1));
        EXPECT_EQ(w.cxGrid1->tabText(1), QString::fromUtf8(c.tab2));
        EXPECT_EQ(w.cxGrid1->tabText(2), QString::fromUtf8(c.tab3));
        QStringList codes;
        for (int r = 0; r < dm->dxMemR_ZPK.rowCount(); ++r)
            codes << dm->dxMemR_ZPK.value(r, QStringLiteral("KEKV")).toString();
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_TRUE(ui.shown().isEmpty());
    // The close gives back the whole book.
    w.FormClose();
    // The switches had narrowed the set to two codes. FormClose must lift that subset, or whatever
    // uses dxMemR_ZPK next would see 2 rows in place of 7.
    EXPECT_EQ(dm->dxMemR_ZPK.rowCount(), 7);
}

// Switching away and back must neither copy the template over a table that already exists nor
// reload it. The row is still in the file while the working set is empty, so the user has to run
// the load again.
TEST_F(ChangesTest, AnExistingTableKeepsItsRowsAndTheKindChangeClosesTheSets) {
    changes({change(5, "12", 2111, 10, 1)});
    const QByteArray before = bytesOf(path("Zminv_26.dbf"));
    TfrmR_KoshtZm w;
    w.acExecExecute();
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 1);
    w.cxNrgl->setCurrentIndex(1);
    w.cxNrgl->setCurrentIndex(0);
    EXPECT_EQ(bytesOf(path("Zminv_26.dbf")), before);
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 0);
}

// The tables are made in the order change, annual, monthly, and the first failure ends the run.
// With the annual template gone, Zminv_26 exists, Dvdrv_26 does not, and Dvdmv_26 is not tried
// although its own template is there. The error is shown from within the constructor, which still
// returns a window.
TEST_F(ChangesTest, AMissingTemplateStopsAtItsTableAndIsShown) {
    QFile::remove(path("Zdvdr.Dbf"));
    TfrmR_KoshtZm w;
    EXPECT_TRUE(files::exists(path("Zminv_26.dbf")));
    EXPECT_FALSE(files::exists(path("Dvdrv_26.dbf")));
    EXPECT_FALSE(files::exists(path("Dvdmv_26.dbf")));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.contains("Zdvdr.Dbf")) << ui.shown()[0].text.toStdString();
}

TEST_F(ChangesTest, FilterListsTheDistinctCertificatesOfTheKind) {
    // DvdTmp gathers 2 distinct certificates from the annual table (12 and 3), 2 from the monthly
    // (3 and 40) and 3 from the changes (12, the blank one and 77), which makes the 7 rows checked
    // below. The list then merges the repeats of 12 and 3 and drops the blank number, leaving four
    // items after the first one.
    annual({certificate("12", 2111, 10, 1), certificate("12", 2111, 10, 2), certificate("3", 2111, 10, 1)});
    monthly({certificate("3", 2110, 11, 1), certificate("40", 2110, 11, 1)});
    changes({change(5, "12", 2111, 10, 1), change(5, "", 2111, 10, 1), change(5, "77", 2111, 10, 1)});
    // A certificate of kind 2 in its annual table. It must stay out of the list while kind 1 is
    // selected and be the sole number listed after the switch.
    annual({certificate("99", 2111, 20, 1)}, QStringLiteral("Dvdrk_26.dbf"));
    TfrmR_KoshtZm w;
    QStringList items;
    for (int i = 0; i < w.cxNom->count(); ++i)
        items << w.cxNom->itemText(i);
    EXPECT_EQ(items, (QStringList{"ВСІ довідки", "12", "3", "40", "77"}));
    EXPECT_EQ(dataRows("SELECT NOM, DAT FROM DvdTmp").size(), 7);  // distinct per table, as gathered
    // The switch rebuilds the list for the new kind and does not add to the old one: two items are
    // left, the one for all certificates and 99.
    w.cxNrgl->setCurrentIndex(1);
    EXPECT_EQ(w.cxNom->count(), 2);
    EXPECT_EQ(w.cxNom->itemText(1), "99");
}

// --- the load ----------------------------------------------------------------------------------

TEST_F(ChangesTest, LoadFiltersAllThreeTabsByTheCertificatePattern) {
    // Rows with a blank certificate number stand in the annual and change tables to show that no
    // filter brings them in, neither the item for all certificates nor a bare "%".
    annual({certificate("12", 2111, 10, 1), certificate("123", 2111, 10, 2), certificate("", 2111, 10, 3)});
    monthly({certificate("123", 2110, 11, 4), certificate("5", 2110, 11, 5)});
    changes({change(1, "123", 2111, 10, 6), change(2, "", 2111, 10, 7), change(3, "1'2", 2111, 10, 8),
             change(4, "12", 2111, 10, 9)});
    struct Case {
        // The text is trimmed and matched as an SQL LIKE pattern. "  123 " finds 123 but not 12.
        // "1_" asks for exactly two characters, so it finds 12 and leaves out 123 and 1'2. The
        // apostrophe in "1'2" has to reach the query as data; unescaped it would end the string
        // literal.
        const char* filter;
        QStringList annual, monthly, changes;
    } cases[] = {
        {"ВСІ довідки", {"12", "123"}, {"123", "5"}, {"123", "1'2", "12"}},
        {"  123 ", {"123"}, {"123"}, {"123"}},
        {"1%", {"12", "123"}, {"123"}, {"123", "1'2", "12"}},
        {"1_", {"12"}, {}, {"12"}},
        {"1'2", {}, {}, {"1'2"}},
        {"%", {"12", "123"}, {"123", "5"}, {"123", "1'2", "12"}},
        {"9", {}, {}, {}},
    };
    TfrmR_KoshtZm w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Typed text and not a chosen item, since patterns such as "1%" are not in the list.
        w.cxNom->setEditText(QString::fromUtf8(c.filter));
        w.acExecExecute();
        EXPECT_EQ(working(dm->dxMemDvdrv_gg, "NMIN"), c.annual);
        EXPECT_EQ(working(dm->dxMemDvdmv_gg, "NMIN"), c.monthly);
        EXPECT_EQ(working(dm->dxMemZminv_gg, "NOM"), c.changes);
    }
    // Record numbers and running numbers, each set on its first row.
    w.cxNom->setCurrentIndex(0);
    w.acExecExecute();
    // The row with the blank number is record 2 and is not loaded, so RECNO jumps from 1 to 3
    // while RecId counts on without a gap. RECNO is the row's place in the file, which the edit
    // and the delete need; RecId is just its place among the loaded rows.
    EXPECT_EQ(working(dm->dxMemZminv_gg, "RECNO,RecId,NOM"), (QStringList{"1|1|123", "3|2|1'2", "4|3|12"}));
    EXPECT_EQ(dm->dxMemZminv_gg.currentRow(), 0);
    // This covers all the loads above, including filter "9", which finds nothing: an empty result
    // is not announced.
    EXPECT_EQ(ui.texts(), QStringList());
    EXPECT_FALSE(ui.messageWindowVisible());
}

// The window is opened while the tables are still good, so that the damage meets the load and not
// the opening.
TEST_F(ChangesTest, ABadTableIsToldInOneBoxNamingItAndTheSetsStayClosed) {
    TfrmR_KoshtZm w;
    // The annual table stays readable in both passes and holds a matching row. This gives the last
    // check its meaning: were the sets filled one by one, the row would be in dxMemDvdrv_gg
    // although a later table failed.
    annual({certificate("12", 2111, 10, 1)});
    // A file that is no table, then a change table whose header is damaged.
    {
        QFile f(path("Dvdmv_26.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(700, '\x5a'));
    }
    for (const QString table : {QStringLiteral("Dvdmv_26.dbf"), QStringLiteral("Zminv_26.dbf")}) {
        SCOPED_TRACE(table.toStdString());
        if (table == u"Zminv_26.dbf") {
            // The monthly table must be whole again before the change table is damaged, or the box
            // would name the wrong file. The old file is removed first because QFile::copy does
            // not overwrite.
            QFile::remove(path("Dvdmv_26.dbf"));
            ASSERT_TRUE(QFile::copy(path("Zdvdm.Dbf"), path("Dvdmv_26.dbf")));
            changes({change(5, "12", 2111, 10, 1)});
            ASSERT_TRUE(tablefile::damageTable(path(table), tablefile::Damage::HeaderLengthPlusOne));
        }
        ui.clearShown();
        // The refused load leaves acExecExecute as an exception. guarded catches it, shows the box
        // and returns false.
        EXPECT_FALSE(ia::guarded([&] { w.acExecExecute(); }));
        // One refusal, one box: the register's words, then the file and what is wrong with it.
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
        EXPECT_TRUE(ui.shown()[0].text.startsWith("Неможливо загрузити файл \r\nпомилкова структура\r\n")) << ui.shown()[0].text.toStdString();
        EXPECT_TRUE(ui.shown()[0].text.contains(table)) << ui.shown()[0].text.toStdString();
        EXPECT_FALSE(ui.messageWindowVisible());
        EXPECT_EQ(dm->dxMemDvdrv_gg.rowCount(), 0);
    }
}

// --- the writers -------------------------------------------------------------------------------

TEST_F(ChangesTest, AddedRowsAreStoredWithTheirRecordNumbersAndMessages) {
    changes({change(5, "12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    settings().FormMode = 1;
    Row r = change(9, "77", 2120, 11, 0, 230);
    r["SUTVR"] = 12.34;
    r["SUTV12"] = 12.34;
    r["S203"] = 1;
    post(dm->dxMemZminv_gg, r, true);
    // An add has no earlier state, so the old key is passed as zeros and an empty string, and the
    // row image as {}.
    w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, QString(), {});
    EXPECT_EQ(stored("Zminv_26.dbf", "rowid, BUDGET, NR, NOM, DAT, KVK, KPOL, KEKV, SK, S203, SUTVR, SUTV12").last(),
              "2|1000000000|7|77|2026-03-02|230|9|2120|11|1|12.34|12.34");
    // The table had one record, so the new one is record 2. It has to be known in the set at once,
    // or an edit or delete of the fresh row could not find its record without a reload.
    EXPECT_EQ(working(dm->dxMemZminv_gg, "RECNO,RecId").last(), "2|2");

    // The certificate writers take no old key and no row image. Each stores the current row of its
    // own set in its own table.
    post(dm->dxMemDvdrv_gg, certificate("77", 2111, 10, 1.5), true);
    w.acSaveDRExecute(nullptr);
    post(dm->dxMemDvdmv_gg, certificate("77", 2110, 11, 2.125), true);
    w.acSaveDMExecute(nullptr);
    EXPECT_EQ(stored("Dvdrv_26.dbf", "BUDGET, DATVV, NMIN, DTSP, KVK, KPK, KFK, KEKV, SK, SUTVG, SUTVSG"),
              QStringList{"1000000000|2026-03-03|77|2026-03-01|220|2201010|0|2111|10|1.5|1.5"});
    EXPECT_EQ(stored("Dvdmv_26.dbf", "NMIN, KEKV, SK, SUTVR"), QStringList{"77|2110|11|2.125"});
    // Record numbers run separately in each table: the first row of the monthly table is record 1,
    // though the change table has already reached 2.
    EXPECT_EQ(working(dm->dxMemDvdmv_gg, "RECNO"), QStringList{"1"});
    // One message for each add, in the order of the calls. The annual and the monthly writer share
    // the same words.
    EXPECT_EQ(ui.texts(), (QStringList{"Запис внесено в базу змін кошторисів !",
                                       "Запис внесено в базу довідок про зміни розпису !",
                                       "Запис внесено в базу довідок про зміни розпису !"}));
}

TEST_F(ChangesTest, AnEditNamesTheRecordShownByItsOldKeyAndKeepsBudgetAndKvk) {
    // Two identical rows: the edit of the second leaves the first as it is.
    changes({change(5, "12", 2111, 10, 1), change(5, "12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    dm->dxMemZminv_gg.setCurrentRow(1);
    settings().FormMode = 0;
    // The image has to be taken before the post, which overwrites the row in the set. Afterwards
    // the set no longer holds the values by which the stored record is recognised.
    const RowImage read = asRead(dm->dxMemZminv_gg);
    // BUDGET and KVK are changed here on purpose. The stored row must still show 1000000000 and
    // 220, while NOM, KEKV and SUTVG take the new values.
    post(dm->dxMemZminv_gg, {{"NOM", "13"}, {"KEKV", 2120}, {"BUDGET", "2"}, {"KVK", 999}, {"SUTVG", 3.5}}, false);
    // The arguments are the values from before the post: 2111 and "12", not the 2120 and "13" now
    // in the set. Both rows share this key, so it cannot tell them apart by itself; the image read
    // from the second row does.
    w.acSaveDExecute(nullptr, 5, 2201010, 0, 2111, 10, 7, QStringLiteral("12"), read);
    EXPECT_EQ(stored("Zminv_26.dbf", "BUDGET, KVK, NOM, KEKV, SUTVG"),
              (QStringList{"1000000000|220|12|2111|1", "1000000000|220|13|2120|3.5"}));
    // An edit that succeeds shows no message, unlike an add.
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(ChangesTest, FailedWritesLeaveTheWorkingSetAsTheTable) {
    changes({change(5, "12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    // An edit whose stored row was changed behind the register: the guard finds nothing.
    Tdm::execute(*data, "UPDATE Zminv_26 SET KEKV = 2210 WHERE rowid = 1");
    settings().FormMode = 0;
    const RowImage read = asRead(dm->dxMemZminv_gg);
    post(dm->dxMemZminv_gg, {{"SUTVG", 50}}, false);
    EXPECT_FALSE(ia::guarded([&] { w.acSaveDExecute(nullptr, 5, 2201010, 0, 2111, 10, 7, "12", read); }));
    // The set does not go back to what was loaded but to what the table now holds: KEKV is the
    // 2210 written by the other side, and the posted 50 has given way to the stored 1.
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KEKV,SUTVG"), QStringList{"2210|1"});
    EXPECT_EQ(stored("Zminv_26.dbf", "KEKV, SUTVG"), QStringList{"2210|1"});
    // An add that the table refuses (a code too long for its field) leaves the set.
    settings().FormMode = 1;
    // The last argument is KVK. The row enters the set first and is refused by the table
    // afterwards, so the writer has to take it out of the set again.
    Row tooLong = change(6, "12", 2111, 10, 1, 12345);
    post(dm->dxMemZminv_gg, tooLong, true);
    EXPECT_FALSE(ia::guarded([&] { w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, QString(), {}); }));
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 1);
    EXPECT_EQ(stored("Zminv_26.dbf", "KPOL").size(), 1);
    // Any other mode writes nothing.
    settings().FormMode = 5;
    // Mode 5 is neither the add nor the edit of this profile. The call returns without an error
    // and without a write.
    w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, QString(), {});
    EXPECT_EQ(stored("Zminv_26.dbf", "KPOL").size(), 1);
}

// --- the delete --------------------------------------------------------------------------------

TEST_F(ChangesTest, DeleteRemovesOnlyTheRecordShownOnEachTab) {
    // The tab number is also the index into the arrays of tables and sets below: 0 annual, 1
    // monthly, 2 changes. All three orders must stay the same.
    struct Case {
        int tab;
        const char* question;
    } cases[] = {
        {0, "Ви бажаєте вилучити запис \r\nз бази змін кошторису та плану асигнувань за довідками Мінфіну ?"},
        {1, "Ви бажаєте вилучити запис \r\nз бази довідок Мінфіну про зміни помісячного плану ?"},
        {2, "Ви бажаєте вилучити запис\r\nз бази змін річного кошторису та помісячного плану ?"},
    };
    // Two identical rows and a row of the same key under another KVK; the monthly ones of a
    // "ПКВМБ" budget keep the functional code with KPK 0.
    Row cert = certificate("12", 2111, 10, 1), other = certificate("12", 2111, 10, 1, 230);
    Row mCert = certificate("12", 2110, 11, 1), mOther = certificate("12", 2110, 11, 1, 230);
    for (Row* r : {&mCert, &mOther}) {
        (*r)["KPK"] = 0;
        (*r)["KFK"] = 90412;
    }
    annual({cert, cert, other});
    monthly({mCert, mCert, mOther});
    changes({change(5, "12", 2111, 10, 1), change(5, "12", 2111, 10, 1), change(5, "12", 2111, 10, 1, 230)});
    const char* tables[] = {"Dvdrv_26.dbf", "Dvdmv_26.dbf", "Zminv_26.dbf"};
    MemTable* sets[] = {&dm->dxMemDvdrv_gg, &dm->dxMemDvdmv_gg, &dm->dxMemZminv_gg};
    TfrmR_KoshtZm w;
    w.acExecExecute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        ui.clearShown();
        w.cxGrid1->setCurrentIndex(c.tab);
        // The second of two identical rows is chosen. A delete by key alone would hit both of
        // them, or the first.
        sets[c.tab]->setCurrentRow(1);
        // The reply is queued before the command because the question is asked and answered inside
        // acDeleteExecute.
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_TRUE(ui.scriptDone());
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.question)});
        // The record is marked as deleted and not taken out of the file, so the third row keeps
        // rowid 3. Record numbers already held by an open register therefore stay valid after a
        // delete.
        EXPECT_EQ(stored(tables[c.tab], "rowid, KVK"), (QStringList{"1|220", "3|230"}));
        // The deleted row remains in the grid with KVK 0 until the next load. That zero is also
        // how the register knows not to delete it again.
        EXPECT_EQ(working(*sets[c.tab], "KVK"), (QStringList{"220", "0", "230"}));
        dbf::DbfFile f(path(tables[c.tab]), dbf::DbfFile::ReadOnly);
        // DbfFile counts records from 0 and rowid from 1, so record 1 here is rowid 2.
        EXPECT_TRUE(f.isDeleted(1));
        EXPECT_FALSE(f.isDeleted(0));
        // The zero goes to the file as well as to the set. KVK is field 4, counted from 0, in the
        // certificate tables and field 5 in the change table.
        EXPECT_EQ(f.readValues(1).value(4 + (c.tab == 2 ? 1 : 0)).toInt(), 0);  // KVK
    }
}

// On each tab, rows 100 and 200 of one key with a deleted record before them and a row of another
// certificate; the register loads certificate 12, and another copy compacts the tables, which moves
// each row one record up. The delete of the row read as 100 (and on the changes tab its edit) then
// writes nothing (not over 200, whose record number 100 had), says so, and the grid shows the
// table as loaded by certificate 12 (not by the number typed into the filter since).
TEST_F(ChangesTest, AfterAnotherCopyCompactsTheTablesNoOtherRowIsDeletedOrOverwritten) {
    struct Case {
        int tab;
        const char* table;
        const char* templ;
        // The field that tells the rows apart: SUTVG in the annual and change tables, SUTVR in the
        // monthly one.
        const char* amount;
        bool editing;
    } cases[] = {{0, "Dvdrv_26.dbf", "Zdvdr.Dbf", "SUTVG", false},
                 {1, "Dvdmv_26.dbf", "Zdvdm.Dbf", "SUTVR", false},
                 {2, "Zminv_26.dbf", "Zmin.Dbf", "SUTVG", false},
                 {2, "Zminv_26.dbf", "Zmin.Dbf", "SUTVG", true}};
    MemTable* sets[] = {&dm->dxMemDvdrv_gg, &dm->dxMemDvdmv_gg, &dm->dxMemZminv_gg};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.editing ? " edit" : " delete"));
        annual({certificate("12", 2111, 10, 50), certificate("12", 2111, 10, 100), certificate("12", 2111, 10, 200),
                certificate("13", 2111, 10, 300)});
        monthly({certificate("12", 2110, 11, 50), certificate("12", 2110, 11, 100), certificate("12", 2110, 11, 200),
                 certificate("13", 2110, 11, 300)});
        changes({change(5, "12", 2111, 10, 50), change(5, "12", 2111, 10, 100), change(5, "12", 2111, 10, 200),
                 change(5, "13", 2111, 10, 300)});
        for (const char* t : {"Dvdrv_26.dbf", "Dvdmv_26.dbf", "Zminv_26.dbf"}) {
            // The row of 50 gets the deletion mark in each table, so the load skips it and the
            // rows of 100 and 200 come in as records 2 and 3.
            dbf::DbfFile f(path(t), dbf::DbfFile::ReadWrite);
            f.setDeleted(0, true);
        }
        TfrmR_KoshtZm w;
        w.cxNom->setCurrentText(QStringLiteral("12"));
        w.acExecExecute();
        MemTable& set = *sets[c.tab];
        const QString amount = QString::fromLatin1(c.amount);
        ASSERT_EQ(working(set, "RECNO, " + amount), (QStringList{"2|100", "3|200"}));
        w.cxGrid1->setCurrentIndex(c.tab);
        set.setCurrentRow(0);
        // Taken while the set still holds the row as loaded; both the post and the compacting come
        // later.
        const RowImage read = asRead(set);
        // The filter text changes without a load. If the refresh after the refusal read the combo
        // box, it would bring in the row of 300; it has to use the pattern of the last load.
        w.cxNom->setCurrentText(QStringLiteral("13"));
        // Compacting drops the marked record, so 100 moves to record 1, 200 to record 2 and 300 to
        // record 3. The register still holds RECNO 2 for the row of 100, which now points to the
        // row of 200.
        compactTable(*data, QString::fromLatin1(c.table), QString::fromLatin1(c.templ), QStringLiteral("ZminTmp.Dbf"));
        ui.clearShown();
        if (c.editing) {
            settings().FormMode = 0;
            post(set, {{"SUTVG", 150}}, false);
            // A refused save leaves the writer as an exception, so it needs guarded around it. The
            // delete below shows its error itself and returns normally.
            EXPECT_FALSE(ia::guarded([&] { w.acSaveDExecute(nullptr, 5, 2201010, 0, 2111, 10, 7, "12", read); }));
        } else {
            ui.answer(true);
            w.acDeleteExecute();
        }
        // The edit gives the refusal alone; the delete gives its question first and then the
        // refusal.
        ASSERT_EQ(ui.shown().size(), c.editing ? 1 : 2);
        EXPECT_TRUE(ui.shown().last().text.startsWith("Запис не знайдено в базі змін")) << ui.shown().last().text.toStdString();
        EXPECT_EQ(stored(c.table, amount), (QStringList{"100", "200", "300"}));
        // The new record numbers are in the set, so a second try would find the right row. KVK is
        // 220 and not the 0 of a delete, and the amount is 100 and not the posted 150.
        EXPECT_EQ(working(set, "RECNO, KVK, " + amount), (QStringList{"1|220|100", "2|220|200"}));
        EXPECT_EQ(set.currentRow(), 0);
    }
}

TEST_F(ChangesTest, DeleteAsksNothingOnADeletedRowOrAnUnloadedTabAndNoKeepsTheRecord) {
    // The first row has KVK 0, which the register takes as already deleted; the second is an
    // ordinary row under KVK 220.
    changes({change(5, "12", 2111, 10, 1, 0), change(6, "12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.cxGrid1->setCurrentIndex(2);
    w.acDeleteExecute();  // not loaded: an unscripted question would throw
    w.acExecExecute();
    w.acDeleteExecute();  // KVK 0
    EXPECT_TRUE(ui.shown().isEmpty());
    // The same command on the live row does ask, so the silence before came from the row and not
    // from the tab. The answer "no" leaves both the file and the set unchanged.
    dm->dxMemZminv_gg.setCurrentRow(1);
    ui.answer(false);
    w.acDeleteExecute();
    EXPECT_EQ(stored("Zminv_26.dbf", "KVK").size(), 2);
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KVK").last(), "220");
}

TEST_F(ChangesTest, AFailedDeleteIsShownAndTheRowComesBackAsStored) {
    annual({certificate("12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    // Changes the stored row after the load, so the record number still fits but the contents no
    // longer match what was read.
    Tdm::execute(*data, "UPDATE Dvdrv_26 SET KEKV = 2210 WHERE rowid = 1");
    ui.answer(true);
    w.acDeleteExecute();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[1].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[1].text.startsWith("Запис не знайдено в базі змін")) << ui.shown()[1].text.toStdString();
    EXPECT_EQ(stored("Dvdrv_26.dbf", "KVK, KEKV"), QStringList{"220|2210"});
    // The row is read again from the table: KVK is back from the 0 of the attempted delete, and
    // KEKV shows the value written meanwhile.
    EXPECT_EQ(working(dm->dxMemDvdrv_gg, "KVK,KEKV"), QStringList{"220|2210"});
}

// --- routes to the entry windows ------------------------------------------------------------------

TEST_F(ChangesTest, AddAndEditOpenTheirEntryWindowWithTheModeAndCodes) {
    // The first row has KEKV 2111 with SK 10, the second KEKV 2110 with SK 11. The edit cases
    // below tell them apart by this.
    changes({change(5, "12", 2111, 10, 1), change(5, "12", 2110, 11, 1)});
    QStringList opened;
    auto& e = chg::changeEntryWindows();
    // The last number is the size of the economic codes offered: 2 annual, 1 monthly.
    const auto record = [&](const char* name) {
        return [&opened, name](MemTable& set, int mode) {
            opened << QStringLiteral("%1 %2 %3 %4")
                          .arg(QString::fromLatin1(name), &set == &dm->dxMemZminv_gg ? "changes" : "certificates")
                          .arg(mode)
                          .arg(dm->dxMemR_ZPK.rowCount());
        };
    };
    e.EditKoshtZmf = record("kosht");
    e.EditPlanZmf = record("plan");
    e.EditDovKoshtZmf = record("dovKosht");
    e.EditDovplanZmf = record("dovPlan");
    TfrmR_KoshtZm w;
    w.acExecExecute();
    struct Case {
        // An insert of a certificate follows this tab, and on tab 2 it opens nothing, as the two
        // change entries have commands of their own. An edit ignores the tab and follows the
        // current row of the changes: row 0 opens "kosht", row 1 opens "plan".
        int tab;
        std::function<void()> act;
        const char* expected;  // "" when nothing opens
    } cases[] = {
        {0, [&] { w.acInsertKoshtExecute(); }, "kosht changes 1 2"},  // Insert on tab 1: the change entry
        {0, [&] { w.acInsertExecute(); }, "dovKosht certificates 1 2"},
        {1, [&] { w.acInsertExecute(); }, "dovPlan certificates 1 1"},
        {2, [&] { w.acInsertExecute(); }, ""},
        {2, [&] { w.acInsertPlanExecute(); }, "plan changes 1 1"},
        {0, [&] { dm->dxMemZminv_gg.setCurrentRow(1); w.acUpdateExecute(); }, "plan changes 0 1"},
        {1, [&] { dm->dxMemZminv_gg.setCurrentRow(0); w.acUpdateExecute(); }, "kosht changes 0 2"},
    };
    for (const Case& c : cases) {
        opened.clear();
        w.cxGrid1->setCurrentIndex(c.tab);
        c.act();
        EXPECT_EQ(opened.join(""), QString::fromUtf8(c.expected));
    }
    // The last case was an edit, which leaves mode 0 in the settings; the adds pass 1.
    EXPECT_EQ(settings().FormMode, 0);
    // Without entry windows the commands do nothing.
    chg::changeEntryWindows() = {};
    w.acInsertKoshtExecute();
    EXPECT_TRUE(ui.shown().isEmpty());
}

// --- footers, tool bar, print menu ---------------------------------------------------------------

TEST_F(ChangesTest, FootersShowThousandsOnCertificatesAndKopecksOnlyWhereASumHasThem) {
    annual({certificate("1", 2111, 10, 1500.125)});
    changes({change(5, "1", 2111, 10, 1000.25), change(5, "1", 2111, 10, 500.2)});
    struct Case {
        // The currency unit acts on the change grid alone: 1000.25 + 500.2 shows as "1 500.45"
        // under "коп." and as "1 500" under "грн.". The certificate footer keeps its three
        // decimals, "1 500.125", under both.
        const char* sumK;
        const char *sutvg, *sutvs;
    } cases[] = {{"коп.", "1 500.45", "0"}, {"грн.", "1 500", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        // A new window for each unit, made after the setting is written, so the test does not
        // depend on an open register noticing the change.
        TfrmR_KoshtZm w;
        w.acExecExecute();
        const int g = 15, s = 17;  // SUTVG and SUTVS after 15 columns of codes
        EXPECT_EQ(w.gridChanges->footerText(g), QString::fromUtf8(c.sutvg));
        EXPECT_EQ(w.gridChanges->footerText(s), QString::fromUtf8(c.sutvs));
        EXPECT_EQ(w.gridAnnual->footerText(11), "1 500.125");
    }
    settings().SumK = QStringLiteral("коп.");
    // The sum is a whole 1500 here, so even under "коп." the footer has no ".00".
    changes({change(5, "1", 2111, 10, 1000), change(5, "1", 2111, 10, 500)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    EXPECT_EQ(w.gridChanges->footerText(15), "1 500");
}

TEST_F(ChangesTest, ChangeButtonsShowOnlyOnTheChangesTabAndThePrintMenuByTheSchedule) {
    TfrmR_KoshtZm w;
    const QList<QAction*> changesOnly{w.acUpdate, w.acCheck, w.acImport, w.acExport, w.Excel_Export};
    // The loop ends on tab 2, and the click on the insert button below relies on that.
    for (int tab : {0, 1, 2}) {
        w.cxGrid1->setCurrentIndex(tab);
        for (QAction* a : changesOnly)
            EXPECT_EQ(a->isVisible(), tab == 2) << a->objectName().toStdString();
        EXPECT_TRUE(w.acIndividual->isVisible());
        // On the certificate tabs the button has no menu and runs its action directly.
        EXPECT_EQ(w.tbInsert->menu() != nullptr, tab == 2);
    }
    // On the changes tab a click on "Додати" itself offers the change entries.
    EXPECT_EQ(support::menuOpenedByClick(w.tbInsert), w.pmInsert);
    for (const char* vrosp : {"інд.", "звед."}) {
        settings().Vrosp = QString::fromUtf8(vrosp);
        // The handler is called directly, without opening the menu. It sets which actions are
        // visible from Vrosp each time, so going from "інд." to "звед." must hide two of the four
        // again.
        w.printMenuAboutToShow();
        int shown = 0;
        for (QAction* a : w.pmPrint->actions())
            shown += a->isVisible();
        EXPECT_EQ(shown, settings().Vrosp == u"інд." ? 4 : 2);
    }
    // Read while "звед." is still set. Hidden actions stay in the menu's list, so all four hints
    // are there.
    QStringList hints;
    for (QAction* a : w.pmPrint->actions())
        hints << a->statusTip();
    EXPECT_EQ(hints, (QStringList{"Друк змін  річного кошторису за довідками Мінфіну",
                                  "Друк змін помісячного плану за довідками Мінфіну",
                                  "Друк довідки про зміни індивідуального кошторису",
                                  "Друк довідки про зміни індивідуального плану асигнувань загального фонду бюджету"}));
}

// --- the Excel report -----------------------------------------------------------------------------

class ChangesExcel : public ChangesTest {
protected:
    // The base set-up comes first because the reports folder is placed under its directory.
    void SetUp() override {
        ChangesTest::SetUp();
        // The template packed by the build lies beside the program.
        setProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../src")).absolutePath());
        SetReportsFolder(dir.filePath(QStringLiteral("Звіти")));
    }
    // Both folders are set through free functions and outlive the fixture, so they are reset here;
    // otherwise later tests would go on using the paths of this one.
    void TearDown() override {
        SetReportsFolder(QString());
        setProgramFolder(QString());
        ChangesTest::TearDown();
    }
};

TEST_F(ChangesExcel, WritesTheLoadedChangesWithoutTheRecordNumber) {
    ASSERT_TRUE(QFile::exists(programFolder() + QStringLiteral("/Zmin.xltx")));
    // Values in the first and last amount columns used here, 14 and 38, would show a shift at
    // either end of the row.
    Row r = change(5, "12", 2111, 10, 100.25);
    r["SUTV12"] = 3;
    changes({r, change(6, "13", 2120, 11, 0)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    EXPECT_TRUE(ia::guarded([&] { w.Excel_ExportExecute(); }));
    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    ASSERT_EQ(ui.openedWithShell(), QStringList{dir.filePath(QStringLiteral("Звіти/Zmin1.xlsx"))});
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    EXPECT_EQ(book->cellText(0, 1, 1), "Зміни кошторису та помісячного плану за довідками станом на " + DateInWords(today()));
    // BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, ... SUTVG in column 14, SUTV12 in the last (38).
    EXPECT_EQ(book->cellText(0, 3, 1), "1000000000");
    EXPECT_EQ(book->cellValue(0, 3, 3), QVariant(7.0));
    EXPECT_EQ(book->cellText(0, 3, 4), "12");
    EXPECT_EQ(book->cellValue(0, 3, 7), QVariant(5.0));
    EXPECT_EQ(book->cellValue(0, 3, 14), QVariant(100.25));
    EXPECT_EQ(book->cellValue(0, 3, 38), QVariant(3.0));
    EXPECT_EQ(book->cellText(0, 4, 4), "13");
    // Two data rows fill rows 3 and 4, and the total stands in row 6, so its place depends on the
    // number of rows written.
    EXPECT_EQ(book->cellText(0, 6, 1), "Разом");
}

TEST_F(ChangesExcel, EveryAmountCaptionHeadsItsOwnField) {
    // A different value for each amount field, so that a value in row 3 identifies its field and
    // can be held against the caption in row 2. With equal or zero amounts two swapped columns
    // would look right.
    const QVariantMap amounts = wbcaption::distinctAmounts();
    Row r = change(5, "12", 2111, 10, 0);
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        r[it.key()] = it.value();
    changes({r});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    EXPECT_TRUE(ia::guarded([&] { w.Excel_ExportExecute(); }));
    ASSERT_EQ(ui.openedWithShell().size(), 1);
    auto book = wb::Workbook::open(ui.openedWithShell().first());
    ASSERT_TRUE(book);
    wbcaption::expectCaptionsOverTheirFields(*book, 0, 2, 3, amounts);
}

TEST_F(ChangesExcel, AWorkbookThatCannotBeWrittenIsShown) {
    // A plain file takes the name that the reports path needs as a folder, so no folder can be
    // made under it and saving the workbook must fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetReportsFolder(dir.filePath(QStringLiteral("file/Звіти")));
    changes({change(5, "12", 2111, 10, 1)});
    TfrmR_KoshtZm w;
    w.acExecExecute();
    ui.answerButton(0);  // the warning manager's box: go on
    ia::guarded([&] { w.Excel_ExportExecute(); });
    EXPECT_TRUE(ui.scriptDone());
    // The workbook is handed to the shell after a successful save, so a failed one must open
    // nothing.
    EXPECT_TRUE(ui.openedWithShell().isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.shown().front().text.contains("неможливо створити")) << ui.shown().front().text.toStdString();
}

// --- the second profile ---------------------------------------------------------------------------

TEST_F(ChangesTest, TheMainUnitProfileWorksOnItsOwnTablesAndModes) {
    // A ministry table with a row of its own, whose bytes are kept for the end: after an add, an
    // edit and a delete under the second profile it must be unchanged.
    changes({change(5, "12", 2111, 10, 1)});
    const QByteArray ministry = bytesOf(path("Zminv_26.dbf"));
    changes({change(5, "12", 2111, 10, 1), change(6, "31", 2111, 10, 1)}, QStringLiteral("Zmglv_26.dbf"));
    TfrmR_KoshtZm w(chg::mainUnitProfile());
    EXPECT_EQ(w.objectName(), "frmR_KoshtZmGl");
    EXPECT_EQ(w.cxGrid1->count(), 1);
    EXPECT_EQ(w.cxGrid1->tabText(0), "Зміни кошторису та плану асигнувань за довідками ГРК");
    // The item for all certificates, 12 and 31. The numbers come from the change table alone, as
    // this profile has no certificate tables.
    EXPECT_EQ(w.cxNom->count(), 3);
    // This profile adds in mode 11 and edits in mode 12, where the ministry one uses 1 and 0. The
    // entry windows find the open register through changesWriter by mode.
    EXPECT_EQ(chg::changesWriter(11), &w);
    EXPECT_EQ(chg::changesWriter(12), &w);
    EXPECT_EQ(chg::changesWriter(1), &w);
    w.acExecExecute();
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KPOL"), (QStringList{"5", "6"}));
    QList<int> modes;
    // Notes the mode passed to the window and the one in the settings, which must agree because
    // the writer later decides by FormMode.
    chg::changeEntryWindows().EditKoshtZmf = [&](MemTable&, int mode) { modes << mode << settings().FormMode; };
    w.acInsertKoshtExecute();
    w.acUpdateExecute();
    EXPECT_EQ(modes, (QList<int>{11, 11, 12, 12}));
    settings().FormMode = 11;
    post(dm->dxMemZminv_gg, change(7, "31", 2111, 10, 2), true);
    chg::changesWriter(11)->acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, QString(), {});
    settings().FormMode = 12;
    dm->dxMemZminv_gg.setCurrentRow(0);
    const RowImage read = asRead(dm->dxMemZminv_gg);
    post(dm->dxMemZminv_gg, {{"SUTVG", 9}}, false);
    w.acSaveDExecute(nullptr, 5, 2201010, 0, 2111, 10, 7, "12", read);
    // Starting from KPOL 5 and 6 with amount 1 each, the add brings 7 with 2, the edit sets 5 to
    // 9, and this delete removes 6. That leaves "5|9" and "7|2".
    dm->dxMemZminv_gg.setCurrentRow(1);
    ui.answer(true);
    w.acDeleteExecute();
    EXPECT_EQ(stored("Zmglv_26.dbf", "KPOL, SUTVG"), (QStringList{"5|9", "7|2"}));
    EXPECT_EQ(bytesOf(path("Zminv_26.dbf")), ministry);
    // DvdTmp is the work table for gathering certificates for the filter; this profile must not
    // make it or the certificate tables.
    for (const char* t : {"Dvdrv_26.dbf", "Dvdmv_26.dbf", "DvdTmp.Dbf"})
        EXPECT_FALSE(files::exists(path(t))) << t;
}

TEST_F(ChangesTest, TheOpenRegisterIsTheWriterOfItsModes) {
    EXPECT_EQ(chg::changesWriter(0), nullptr);
    {
        // The register signs itself on in its constructor and off in its destructor. The inner
        // block ends its life, after which the lookup must give null and not the address of a dead
        // window.
        TfrmR_KoshtZm w;
        EXPECT_EQ(chg::changesWriter(0), &w);
        EXPECT_EQ(chg::changesWriter(1), &w);
        // Mode 11 belongs to the other profile, so an open ministry register does not answer for
        // it.
        EXPECT_EQ(chg::changesWriter(11), nullptr);
        EXPECT_EQ(w.kind(), 1);
        EXPECT_EQ(w.profile().addMode, 1);
    }
    EXPECT_EQ(chg::changesWriter(1), nullptr);
}

// --- the command and the help windows ------------------------------------------------------------

TEST_F(ChangesTest, TheMainWindowOpensTheRegisterAndItsHelp) {
    // Fills the entry points that the main window calls; the assertion stops the test before an
    // empty function is called.
    registerChanges();
    ASSERT_TRUE(entryPoints().ShowR_KoshtZm);
    bool seen = false;
    // The handler runs in place of the modal loop for the dialog of this object name, and its
    // return value is the dialog's result. The flag is needed because the checks inside would pass
    // unnoticed if the dialog did not open.
    ui.onModal(QStringLiteral("frmR_KoshtZm"), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(),
                  "Зміни кошторису та плану асигнувань видатків, надання і повернення кредитів за довідками Мінфіну");
        seen = true;
        return int(QDialog::Rejected);
    });
    entryPoints().ShowR_KoshtZm();
    EXPECT_TRUE(seen);
    struct Case {
        const char* name;
        std::function<void()> show;
        // The change table of the profile that the help belongs to, which tells the two texts
        // apart although both windows have the same title.
        const char* mentions;
    } cases[] = {
        {"frmR_KoshtZmHlp", [] { ShowR_KoshtZmHlp(); }, "Zminv_gg.dbf"},
        {"frmR_KoshtZmGHlp", [] { ShowR_KoshtZmGHlp(); }, "Zmglv_gg.dbf"},
    };
    for (const Case& c : cases) {
        bool shown = false;
        ui.onModal(QString::fromLatin1(c.name), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Допомога");
            const auto buttons = d->findChildren<QPushButton*>();
            EXPECT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.value(0)->text(), "Закрити");
            auto* text = d->findChild<QTextEdit*>();
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_TRUE(text->toPlainText().contains(QString::fromLatin1(c.mentions)));
            shown = true;
            return int(QDialog::Rejected);
        });
        c.show();
        EXPECT_TRUE(shown) << c.name;
    }
}

}  // namespace
