// The estimates register: year-table names, the kinds and the tables they make, the load, the
// writer and the delete by record, the footers, the tool bar and the help windows.

#include "app/EntryPoints.h"
#include "app/Maintenance.h"
#include "data/BookFixture.h"
#include "estimates/KoshtContext.h"
#include "estimates/YearTableRows.h"
#include "estimates/Register.h"
#include "estimates/clKoshtHlp.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clR_KoshtHlp.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "support/RegisterDayFixture.h"
#include "support/TableFiles.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include <functional>
#include <vector>

namespace {

// Runs the estimates register against year tables made as dbf files in the test's folder and
// checks the files, the grids and the boxes shown. makeTable() writes a table, acExecExecute()
// loads it into the working set that dm shares between the register and its dialogs, post() or
// edit() puts values into a row as a dialog would, and acSaveDExecute() or acDeleteExecute()
// writes it back. FormMode chooses the write: 1 inserts, 0 updates. An update also needs the old
// key and the row as it was read, taken before the new values are posted. The later tests change
// the table between load and write, and expect a refusal.
const QString kZvdb = QStringLiteral("Zvdb_26.dbf");

using Row = QVariantMap;

class RKoshtTest : public RegisterDayTest {
protected:
    // The base set-up comes first because it provides the folder the book is written into. The
    // entry dialogs are set to be cancelled, so the add and edit actions can run here without a
    // user.
    void SetUp() override {
        RegisterDayTest::SetUp();
        stateBudgetSummary();
        // Codes of every subset: 2111 annual only, 2110 monthly only, 4110/4111 granting, 4120/4121 repayment.
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2110, "a", "", ""}, {2111, "b", "", ""}, {2800, "c", "", ""}, {4110, "d", "", ""},
                           {4111, "e", "", ""}, {4120, "f", "", ""}, {4121, "g", "", ""}});
        cancelEntryDialogs();
    }

    // A row of the year table's layout from column names.
    static QVariantList yearRow(const Row& values) {
        // Values are laid out in the order of the template's fields, since a record is appended by
        // position. A column missing from the map becomes an invalid QVariant and is stored as
        // NULL, which is how tests ask for an empty amount.
        QVariantList row;
        for (const dbf::Field& f : schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields)
            row << values.value(f.name);
        return row;
    }
    // A year table (or schedule) of the template's layout holding these rows.
    void makeTable(const QString& name, const QList<Row>& rows) {
        // A table already there under this name is made anew, so a call with no rows empties it.
        // The file object goes out of scope at the end, which closes the table before the register
        // opens it.
        schema::createTable(*schema::findTable(QStringLiteral("Zzdb.Dbf")), path(name));
        dbf::DbfFile file(path(name), dbf::DbfFile::ReadWrite);
        for (const Row& r : rows)
            file.append(yearRow(r));
    }
    // KVK comes last because most tests keep 123; passing 0 gives a row the register treats as
    // deleted. Of the amounts just SUTVG is set, and the others stay NULL.
    static Row row(int kpol, int kekv, int sk, int uzl, double sutvg, int kvk = 123) {
        return {{"BUDGET", "1000000000"}, {"SRK", 3},    {"KVK", kvk},     {"KPOL", kpol}, {"UZL", uzl},
                {"VZL", 0},               {"KPK", 1234567}, {"KFK", 0},    {"KEKV", kekv}, {"SK", sk},
                {"SUTVG", sutvg}};
    }
    // The stored rows as "KVK|KPOL|UZL|KPK|KFK|KEKV|SK|SUTVG" (NULL as "").
    QStringList stored(const QString& name = kZvdb) {
        // Reads the file through SQL and not through the working set, so it shows what was really
        // written. Records marked deleted do not appear.
        return dataRows(QStringLiteral("SELECT KVK, KPOL, UZL, KPK, KFK, KEKV, SK, SUTVG FROM ") +
                        sql::Connection::tableName(name));
    }
    static QStringList codesOf(MemTable& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, QStringLiteral("KEKV")).toString();
        return out;
    }
    // What an entry dialog does before it calls the writer: the values into a new or the current row, posted.
    static void post(const Row& values, bool append) {
        // With append the new row becomes the current one, so the same loop serves both cases.
        // Without it the values go into whichever row is current, and a test has to choose that
        // row first.
        MemTable& ws = dm->dxMemZvdb_gg;
        if (append)
            ws.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ws.setValue(it.key(), it.value());
        ws.post();
    }
    // What an entry dialog does on an edit: the current row as it read it, then the values posted.
    static RowImage edit(const Row& values) {
        // The image must be taken before post(): the writer compares it with the stored record,
        // and an image that already held the new values would not match.
        const RowImage read = est::rowAsRead(dm->dxMemZvdb_gg, dm->dxMemZvdb_gg.currentRow());
        post(values, false);
        return read;
    }
    static QString wsText(int r, const char* column) {
        return dm->dxMemZvdb_gg.value(r, QString::fromLatin1(column)).toString();
    }
};

// --- names and kinds ----------------------------------------------------------------------------

TEST(RKoshtNames, TablesOfEachKindFollowTheYearOfTheClock) {
    // The year goes into the name as two digits, so 31 December 2026 gives 26, the next day gives
    // 27, and 2100 gives 00. Kinds outside 1 to 3 give an empty name for both tables.
    struct Case {
        int kind;
        QDate date;
        const char* estimate;
        const char* schedule;
    } cases[] = {
        {1, {2026, 5, 14}, "Zvdb_26.dbf", "Rvdb_26.dbf"},
        {2, {2026, 5, 14}, "Zkdb_26.dbf", "Rkdb_26.dbf"},
        {3, {2026, 5, 14}, "Zpdb_26.dbf", "Rpdb_26.dbf"},
        {1, {2026, 12, 31}, "Zvdb_26.dbf", "Rvdb_26.dbf"},
        {1, {2027, 1, 1}, "Zvdb_27.dbf", "Rvdb_27.dbf"},
        {2, {2100, 6, 1}, "Zkdb_00.dbf", "Rkdb_00.dbf"},
        {0, {2026, 5, 14}, "", ""},
        {4, {2026, 5, 14}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfrmR_Kosht::yearTableName(c.kind, c.date), QString::fromLatin1(c.estimate)) << c.kind;
        EXPECT_EQ(TfrmR_Kosht::scheduleName(c.kind, c.date), QString::fromLatin1(c.schedule)) << c.kind;
    }
}

TEST_F(RKoshtTest, KindFieldOffersOnlyTheThreeKinds) {
    // The kind is the position in the list plus one: index 0 is kind 1 and index 2 is kind 3. The
    // field cannot be edited, so no other text can be entered.
    TfrmR_Kosht w;
    EXPECT_FALSE(w.cxNrgl->isEditable());
    ASSERT_EQ(w.cxNrgl->count(), 3);
    EXPECT_EQ(w.cxNrgl->itemText(0), "1 - асигнування");
    EXPECT_EQ(w.cxNrgl->itemText(1), "2 - надання кредитів");
    EXPECT_EQ(w.cxNrgl->itemText(2), "3 - повернення кредитів ");
    EXPECT_EQ(w.kind(), 1);
    EXPECT_EQ(w.kindText(), "1 - асигнування");
    w.cxNrgl->setCurrentIndex(2);
    EXPECT_EQ(w.kind(), 3);
}

TEST_F(RKoshtTest, OpeningOnFirstJanuaryMakesTheKindOneTableAndLoadsItEmpty) {
    // The clock is set before the window is built, because building the window is what makes the
    // year table.
    setToday(QDate(2027, 1, 1));
    ASSERT_FALSE(files::exists(path("Zvdb_27.dbf")));
    TfrmR_Kosht w;
    EXPECT_TRUE(files::exists(path("Zvdb_27.dbf")));
    EXPECT_EQ(w.cxGrid1->tabText(0), "Розпис асигнувань(перегляд)");
    EXPECT_EQ(w.cxGrid1->tabText(1), "Річний кошторис та помісячний план асигнувань");
    // The table of last year is not reached.
    makeTable(kZvdb, {row(123, 2111, 10, 1, 5)});
    w.acExecExecute();
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);
    // No schedule: tab 1 stays empty and nothing is said.
    EXPECT_EQ(dm->dxMemRvdb_gg.rowCount(), 0);
    // With no schedule file its progress line is left out as well, so a single message is shown
    // and then hidden.
    EXPECT_TRUE(ui.shown().isEmpty());
    using WC = ia::ScriptedInteraction::WindowCall;
    EXPECT_EQ(ui.windowCalls(),
              (QList<WC>{{"showMessageWindow", "Завантажується річний кошторис та поміс. план ..."},
                         {"hideMessageWindow", ""}}));
}

TEST_F(RKoshtTest, EachKindMakesItsTablesAndLoadsItsSubset) {
    // The second table, Zvdbf_26.dbf, is expected just for kind 1 under "інд."; kind 2 under the
    // same setting makes one table. Kind 1 leaves the seven codes of the book as they are, while
    // kinds 2 and 3 narrow them to 4110 and 4111 or to 4120 and 4121.
    struct Case {
        int index;
        const char* vrosp;
        QStringList made;
        QStringList notMade;
        const char* tab1;
        const char* tab2;
        QStringList codes;  // the economic codes the dialogs are offered afterwards
    } cases[] = {
        {0, "звед.", {"Zvdb_26.dbf"}, {"Zvdbf_26.dbf", "Zkdb_26.dbf", "Zpdb_26.dbf"}, "Розпис асигнувань(перегляд)",
         "Річний кошторис та помісячний план асигнувань", {"2110", "2111", "2800", "4110", "4111", "4120", "4121"}},
        {0, "інд.", {"Zvdb_26.dbf", "Zvdbf_26.dbf"}, {"Zkdb_26.dbf"}, "Розпис асигнувань(перегляд)",
         "Річний кошторис та помісячний план асигнувань", {"2110", "2111", "2800", "4110", "4111", "4120", "4121"}},
        {1, "інд.", {"Zkdb_26.dbf"}, {"Zpdb_26.dbf"}, "Розпис надання кредитів(перегляд)",
         "Річний кошторис та помісячний план надання кредитів", {"4110", "4111"}},
        {2, "звед.", {"Zpdb_26.dbf"}, {"Zkdb_26.dbf"}, "Розпис повернення кредитів(перегляд)",
         "Річний кошторис та помісячний план повернення кредитів", {"4120", "4121"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Files left by the case before would satisfy the checks for made tables and break those
        // for tables not made, so each case starts without them.
        for (const char* f : {"Zvdb_26.dbf", "Zvdbf_26.dbf", "Zkdb_26.dbf", "Zpdb_26.dbf"})
            QFile::remove(path(f));
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        // The codes are loaded whole again, because a case of kind 2 or 3 leaves them narrowed and
        // the next one would start from that subset.
        Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
        TfrmR_Kosht w;
        // Building the window has made the table of kind 1. For the other kinds that file is
        // removed and the kind is then changed, which is the step under test; for index 0 the
        // constructor has already done the work.
        if (c.index != 0) {
            QFile::remove(path("Zvdb_26.dbf"));
            w.cxNrgl->setCurrentIndex(c.index);
        }
        for (const QString& f : c.made)
            EXPECT_TRUE(files::exists(path(f))) << f.toStdString();
        for (const QString& f : c.notMade)
            EXPECT_FALSE(files::exists(path(f))) << f.toStdString();
        EXPECT_EQ(w.cxGrid1->tabText(0), QString::fromUtf8(c.tab1));
        EXPECT_EQ(w.cxGrid1->tabText(1), QString::fromUtf8(c.tab2));
        EXPECT_EQ(codesOf(dm->dxMemR_ZPK), c.codes);
        EXPECT_TRUE(ui.shown().isEmpty());
    }
}

TEST_F(RKoshtTest, KindChangeKeepsAStoredTableAndClosesTheWorkingSets) {
    // Both tables exist before the window is built, and the row in the table of kind 2 must
    // survive the change of kind. The working set is emptied on the change, and the rows of the
    // new kind come in with the next load.
    makeTable(kZvdb, {row(123, 2111, 10, 1, 5)});
    makeTable("Zkdb_26.dbf", {row(123, 4111, 20, 1, 7)});
    TfrmR_Kosht w;
    w.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 1);
    w.cxNrgl->setCurrentIndex(1);
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);
    w.acExecExecute();
    EXPECT_EQ(codesOf(dm->dxMemZvdb_gg), QStringList{"4111"});
    EXPECT_EQ(stored("Zkdb_26.dbf").size(), 1);
}

TEST_F(RKoshtTest, MissingTemplateEndsTheKindChangeAndKeepsTheRows) {
    makeTable(kZvdb, {row(123, 2111, 10, 1, 5)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // The template is removed after the first load, so the failure falls on the change of kind.
    // The caption has already moved to kind 3 by then, but the rows of kind 1 stay, unlike after a
    // change that succeeds.
    QFile::remove(path("Zzdb.Dbf"));
    w.cxNrgl->setCurrentIndex(2);
    EXPECT_FALSE(files::exists(path("Zpdb_26.dbf")));
    EXPECT_EQ(w.cxGrid1->tabText(0), "Розпис повернення кредитів(перегляд)");
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 1);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
}

// A template that does not read (a field of a type no reader knows among the damages) makes no
// year table: the template is named, and the table of the kind is not made of it.
TEST_F(RKoshtTest, ADamagedTemplateMakesNoYearTableAndIsNamed) {
    makeTable(kZvdb, {row(123, 2111, 10, 1, 5)});
    // The path is resolved to the name the file really has, because the message is compared with
    // it. The sound bytes are kept so that every kind of damage starts from a good template.
    const QString templ = ::files::resolve(path("Zzdb.Dbf"));
    const QByteArray sound = tablefile::bytesOf(templ);
    for (const tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            // The inner block closes the file before the window reads it; otherwise the restored
            // bytes might still be waiting in the buffer.
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        TfrmR_Kosht w;
        w.acExecExecute();
        // The damage is done after the window is built and loaded, so the one box counted below
        // comes from the change of kind.
        ASSERT_TRUE(tablefile::damageTable(templ, how));
        ui.clearShown();
        w.cxNrgl->setCurrentIndex(2);
        EXPECT_FALSE(files::exists(path("Zpdb_26.dbf")));
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
        EXPECT_TRUE(ui.shown()[0].text.startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(templ)))
            << ui.shown()[0].text.toStdString();
        // A refused make must not leave an entry with a leading dot in the folder either.
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST_F(RKoshtTest, MissingEconomicBookIsShownAndTheWorkGoesOn) {
    // Without the book the change of kind still makes its year table, and one box names the
    // missing file. The add reads the codes again, so the same message comes back there, and
    // FormMode is set to 1 in spite of it.
    QFile::remove(ndiPath("Klstt.dbf"));
    TfrmR_Kosht w;
    w.cxNrgl->setCurrentIndex(1);
    EXPECT_TRUE(files::exists(path("Zkdb_26.dbf")));
    EXPECT_EQ(ui.texts(), QStringList{missingTableText("Klstt.dbf")});
    EXPECT_EQ(ui.texts()[0], "Файл Klstt.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI");
    ui.clearShown();
    w.cxNrgl->setCurrentIndex(0);
    settings().FormMode = 0;
    w.acInsertItemExecute();
    EXPECT_EQ(settings().FormMode, 1);
    // What the dialog itself may say comes after.
    EXPECT_EQ(ui.texts().value(0), missingTableText("Klstt.dbf"));
}

// --- load ---------------------------------------------------------------------------------------

TEST_F(RKoshtTest, LoadReadsScheduleAndYearTableWithNumbers) {
    makeTable("Rvdb_26.dbf", {row(1, 2111, 10, 1, 100), row(2, 2111, 11, 1, 200)});
    makeTable(kZvdb, {row(1, 2111, 10, 1, 5), row(1, 2120, 10, 1, 6), row(2, 2111, 10, 1, 7)});
    {
        // Positions in the file count from 0 here, while RECNO counts from 1: position 1 is record
        // 2. The block closes the file before the load.
        dbf::DbfFile f(path(kZvdb), dbf::DbfFile::ReadWrite);
        f.setDeleted(1, true);  // the second record is deleted: not shown, numbers still hold
    }
    TfrmR_Kosht w;
    w.acExecExecute();
    EXPECT_EQ(dm->dxMemRvdb_gg.rowCount(), 2);
    EXPECT_EQ(dm->dxMemRvdb_gg.value(1, "RecId").toLongLong(), 2);
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
    EXPECT_EQ(wsText(0, "RecId"), "1");
    EXPECT_EQ(wsText(1, "RecId"), "2");
    // RecId numbers the rows shown, 1 and 2, while RECNO keeps the place in the file, 1 and 3. The
    // writer goes by RECNO, so the gap left by the deleted record must stay.
    EXPECT_EQ(wsText(0, "RECNO"), "1");
    EXPECT_EQ(wsText(1, "RECNO"), "3");
    EXPECT_EQ(wsText(1, "SUTVG"), QVariant::fromValue(Currency::fromWhole(7)).toString());
    EXPECT_EQ(dm->dxMemZvdb_gg.currentRow(), 0);
    // The record number stays out of the grid.
    EXPECT_EQ(w.cxGrid1DBBandedTableView2->columnOf("RECNO"), -1);
    EXPECT_EQ(w.cxGrid1DBBandedTableView2->columnOf("RecId"), 1);
    using WC = ia::ScriptedInteraction::WindowCall;
    EXPECT_EQ(ui.windowCalls(),
              (QList<WC>{{"showMessageWindow", "Завантажується річний розпис та поміс. план ..."},
                         {"addMessageLine", "Завантажується річний кошторис та поміс. план ..."},
                         {"hideMessageWindow", ""}}));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RKoshtTest, LevelSettingHidesTheScheduleDetailColumns) {
    const QStringList hidden{"SRK", "KPOL", "SUTVS", "S101", "S102", "S103", "S104",
                             "SUTVD", "S201", "S202", "S203", "SUTVI"};
    // The columns are present under both settings when the window is built. They go with the load
    // and only at level "1", which is why each field is looked up before and after it.
    for (const char* riv : {"0", "1"}) {
        settings().cxRiv = QString::fromLatin1(riv);
        TfrmR_Kosht w;
        for (const QString& f : hidden)
            EXPECT_GE(w.cxGrid1DBBandedTableView1->columnOf(f), 0) << f.toStdString();
        w.acExecExecute();
        for (const QString& f : hidden)
            EXPECT_EQ(w.cxGrid1DBBandedTableView1->columnOf(f) < 0, QString::fromLatin1(riv) == "1") << f.toStdString();
        EXPECT_GE(w.cxGrid1DBBandedTableView1->columnOf("SUTVG"), 0);
    }
}

TEST_F(RKoshtTest, BadYearTableIsToldInOneBoxNamingItAndWritesNothing) {
    // A file that is no table, a cut header, and each damage of a header no reader takes.
    struct Case {
        std::string name;
        std::function<bool()> spoil;
    };
    // Gives back a step that overwrites the year table with these bytes and tells whether all of
    // them were written. The bytes are captured by value, since the step runs long after this call
    // has returned.
    const auto bytes = [this](QByteArray b) {
        return [this, b] {
            QFile f(path(kZvdb));
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
        };
    };
    std::vector<Case> cases{{"garbage", bytes(QByteArray(700, '\x5a'))},
                            {"truncated header", bytes(QByteArray("\x03\x7e\x05\x0e\x02\x00\x00\x00\xa1\x04", 10))}};
    // These cases write a good table first and then break it, so the damage is the one fault in
    // the file.
    for (const tablefile::Damage how : tablefile::kDamages)
        cases.push_back({tablefile::damageName(how), [this, how] {
                             makeTable(kZvdb, {row(1, 2111, 10, 1, 5), row(2, 2800, 10, 1, 7)});
                             return tablefile::damageTable(path(kZvdb), how);
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is built before the table is spoiled, because building it makes the table
        // when there is none. The removal at the end of the loop lets the next case begin the same
        // way.
        TfrmR_Kosht w;
        ASSERT_TRUE(c.spoil());
        const QByteArray before = tablefile::bytesOf(path(kZvdb));
        ui.clearShown();
        EXPECT_FALSE(ia::guarded([&] { w.acExecExecute(); }));
        // One refusal, one box: the register's words, then the file and what is wrong with it.
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
        const QString shown = ui.shown()[0].text;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура\r\n"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kZvdb)) << shown.toStdString();
        EXPECT_FALSE(ui.messageWindowVisible());
        // A load that is refused may not repair or rewrite the file: the bytes must be those read
        // before it.
        EXPECT_EQ(tablefile::bytesOf(path(kZvdb)), before);
        QFile::remove(path(kZvdb));
    }
}

TEST_F(RKoshtTest, YearTableWithAWrongHeaderLengthIsNamedAndLeftAsItIs) {
    makeTable(kZvdb, {row(1, 2111, 10, 1, 5), row(2, 2800, 10, 1, 7)});
    TfrmR_Kosht w;
    // The rows themselves stay sound; just the header length is raised by 7. The register must
    // refuse the table and not read it from the wrong offset.
    ASSERT_TRUE(tablefile::headerLengthPlus(path(kZvdb), 7));
    const QByteArray before = tablefile::bytesOf(path(kZvdb));
    ui.clearShown();
    EXPECT_FALSE(ia::guarded([&] { w.acExecExecute(); }));
    ASSERT_FALSE(ui.shown().isEmpty());
    // The register's own words, then the file and what was found in it.
    const QString shown = ui.shown()[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура\r\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(kZvdb)) << shown.toStdString();
    EXPECT_FALSE(ui.messageWindowVisible());
    EXPECT_EQ(tablefile::bytesOf(path(kZvdb)), before);
}

// --- the writer ---------------------------------------------------------------------------------

TEST_F(RKoshtTest, InsertStoresAllColumnsAndKeepsTheRecordNumber) {
    makeTable(kZvdb, {row(1, 2111, 10, 1, 5)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // The amount 0 given here is replaced below by 12.34, which checks that kopecks are stored.
    // S203 and SUTV12 are set as well, to see that columns beyond the key and the general amount
    // reach the file.
    Row r = row(7, 2120, 10, 2, 0);
    r.remove("VZL");  // a null stays null
    r["SUTVG"] = QVariant::fromValue(Currency::parse("12.34"));
    r["S203"] = QVariant::fromValue(Currency::fromWhole(3));
    r["SUTV12"] = QVariant::fromValue(Currency::fromWhole(9));
    post(r, true);
    settings().FormMode = 1;
    // An insert has no old row to find, so the key is zeros and the image is empty.
    w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, {});
    EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу кошторисів !"});
    EXPECT_EQ(stored(), (QStringList{"123|1|1|1234567|0|2111|10|5", "123|7|2|1234567|0|2120|10|12.34"}));
    // The rowid of a record is its number in the file, so 2 is the record just appended behind the
    // one already there.
    sql::Query q(*data, "SELECT BUDGET, SRK, VZL, S203, SUTV12 FROM Zvdb_26 WHERE rowid = 2");
    q.exec();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.value(0, 0).toString(), "1000000000");
    EXPECT_EQ(q.value(0, 1).toLongLong(), 3);
    EXPECT_TRUE(q.value(0, 2).isNull());
    EXPECT_DOUBLE_EQ(q.value(0, 3).toDouble(), 3);
    EXPECT_DOUBLE_EQ(q.value(0, 4).toDouble(), 9);
    // The writer puts the number of the new record into the working set. Without it the edit that
    // follows would have no record to go to until the next load.
    EXPECT_EQ(wsText(1, "RECNO"), "2");
    EXPECT_EQ(wsText(1, "RecId"), "2");
    // The new row is then edited by its record.
    const RowImage read = edit({{"SUTVG", QVariant::fromValue(Currency::fromWhole(40))}});
    settings().FormMode = 0;
    w.acSaveDExecute(nullptr, 7, 1234567, 0, 2120, 10, read);
    EXPECT_EQ(stored(), (QStringList{"123|1|1|1234567|0|2111|10|5", "123|7|2|1234567|0|2120|10|40"}));
}

TEST_F(RKoshtTest, InsertIntoAnEmptyTableKeepsTheRecordNumber) {
    // The window makes the empty table itself. The first record of the file must come back as
    // number 1.
    TfrmR_Kosht w;
    w.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);
    post(row(7, 2120, 10, 2, 10), true);
    settings().FormMode = 1;
    w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, {});
    EXPECT_EQ(dm->dxMemZvdb_gg.value(0, "RECNO").toLongLong(), 1);
    EXPECT_EQ(stored(), QStringList{"123|7|2|1234567|0|2120|10|10"});
}

TEST_F(RKoshtTest, WriterStoresIntoTheTableOfTheKindChosen) {
    const QStringList tables{"Zvdb_26.dbf", "Zkdb_26.dbf", "Zpdb_26.dbf"};
    const int sks[] = {10, 20, 21};
    TfrmR_Kosht w;
    // The three tables are written in turn by one window and compared after the last write, so a
    // row that went to the table of another kind would be seen both where it is missing and where
    // it is extra.
    for (int k = 0; k < 3; ++k) {
        w.cxNrgl->setCurrentIndex(k);
        w.acExecExecute();
        post(row(10 + k, 4111, sks[k], 1, 5), true);
        settings().FormMode = 1;
        w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, {});
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(stored(tables[k]), QStringList{QStringLiteral("123|%1|1|1234567|0|4111|%2|5").arg(10 + k).arg(sks[k])});
}

TEST_F(RKoshtTest, EditUpdatesOnlyTheRecordShownEvenWhenAnotherSharesItsKey) {
    // Two records sharing KPOL, KPK, KFK, KEKV and SK (they differ in UZL), as an import leaves them.
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10), row(5, 2111, 10, 2, 20), row(6, 2111, 10, 1, 30)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // Row 1 is the record with UZL 2. Its KEKV changes as well, so the key passed to the writer is
    // the old one with 2111, while the working set already holds 2120.
    dm->dxMemZvdb_gg.setCurrentRow(1);
    const RowImage read = edit({{"KEKV", 2120}, {"SUTVG", QVariant::fromValue(Currency::fromWhole(25))}});
    settings().FormMode = 0;
    w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read);
    EXPECT_EQ(stored(), (QStringList{"123|5|1|1234567|0|2111|10|10", "123|5|2|1234567|0|2120|10|25",
                                     "123|6|1|1234567|0|2111|10|30"}));
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RKoshtTest, UpdateLeavesBudgetAndKvkAsStored) {
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // Four columns are posted and two are expected to change. SRK and VZL take 2 and 4, while
    // BUDGET and KVK keep the stored 1000000000 and 123.
    const RowImage read = edit({{"BUDGET", "999"}, {"KVK", 777}, {"SRK", 2}, {"VZL", 4}});
    settings().FormMode = 0;
    w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read);
    sql::Query q(*data, "SELECT BUDGET, KVK, SRK, VZL FROM Zvdb_26");
    q.exec();
    EXPECT_EQ(q.value(0, 0).toString(), "1000000000");
    EXPECT_EQ(q.value(0, 1).toLongLong(), 123);
    EXPECT_EQ(q.value(0, 2).toLongLong(), 2);
    EXPECT_EQ(q.value(0, 3).toLongLong(), 4);
}

TEST_F(RKoshtTest, FailedWritesLeaveTheWorkingSetAsTheTable) {
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10)});
    TfrmR_Kosht w;
    w.acExecExecute();

    // A value too wide for its field is refused: the added row leaves the working set.
    post(row(1234567, 2120, 10, 2, 10), true);
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
    settings().FormMode = 1;
    EXPECT_ANY_THROW(w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, {}));
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 1);
    EXPECT_EQ(stored(), QStringList{"123|5|1|1234567|0|2111|10|10"});
    EXPECT_TRUE(ui.shown().isEmpty());

    // The same on an edit: the row shows its stored values again.
    dm->dxMemZvdb_gg.setCurrentRow(0);
    // The edit fails on the same width, and the amount posted with it is undone too: SUTVG shows
    // 10 again and not 99.
    RowImage read = edit({{"KPOL", 1234567}, {"SUTVG", QVariant::fromValue(Currency::fromWhole(99))}});
    settings().FormMode = 0;
    EXPECT_ANY_THROW(w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read));
    EXPECT_EQ(wsText(0, "KPOL"), "5");
    EXPECT_EQ(dm->dxMemZvdb_gg.value(0, "SUTVG").value<Currency>(), Currency::fromWhole(10));
    EXPECT_EQ(stored(), QStringList{"123|5|1|1234567|0|2111|10|10"});

    // A record changed behind the register's back no longer matches the old key: nothing is
    // written, the failure passes to the dialog and the row shows what the table now holds.
    Tdm::execute(*data, "UPDATE Zvdb_26 SET KEKV = 2210, SUTVG = 11 WHERE rowid = 1");
    // The table now has 2210 and 11, but the image is taken from the working set, which still has
    // 2111 and 10. That difference is what makes the writer refuse.
    read = edit({{"SUTVG", QVariant::fromValue(Currency::fromWhole(50))}});
    // The exception is caught by hand so that its text can be checked; reaching the line after the
    // call counts as a failure.
    try {
        w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_TRUE(text::userMessageOf(e).startsWith("Запис не знайдено в базі кошторисів")) << e.what();
    }
    EXPECT_EQ(stored(), QStringList{"123|5|1|1234567|0|2210|10|11"});
    EXPECT_EQ(wsText(0, "KEKV"), "2210");
    EXPECT_EQ(dm->dxMemZvdb_gg.value(0, "SUTVG").value<Currency>(), Currency::fromWhole(11));
}

TEST_F(RKoshtTest, WriterWritesNothingInAnotherMode) {
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10)});
    TfrmR_Kosht w;
    w.acExecExecute();
    post(row(8, 2120, 10, 2, 10), true);
    // Mode 2 is neither insert nor update. The call returns quietly, and the table keeps its one
    // record.
    settings().FormMode = 2;
    w.acSaveDExecute(nullptr, 0, 0, 0, 0, 0, {});
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
}

// --- delete -------------------------------------------------------------------------------------

TEST_F(RKoshtTest, DeleteRemovesOnlyTheRecordShown) {
    struct Case {
        const char* vidb;
        int kpk, kfk;
    } cases[] = {{"ДБ", 1234567, 0}, {"ПКВМБ", 1234567, 0}, {"ТКВМБ", 0, 90412}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vidb);
        settings().VidB = QString::fromUtf8(c.vidb);
        // The two records differ in UZL and amount but share KPOL, KPK, KFK, KEKV and SK, so a
        // delete by that key alone would take both. The cases cover a row with a programme code
        // and a row with a functional code and KPK 0.
        Row a = row(5, 2111, 10, 1, 10), b = row(5, 2111, 10, 2, 20);
        for (Row* r : {&a, &b}) {
            (*r)["KPK"] = c.kpk;
            (*r)["KFK"] = c.kfk;
        }
        makeTable(kZvdb, {a, b});
        TfrmR_Kosht w;
        w.acExecExecute();
        dm->dxMemZvdb_gg.setCurrentRow(1);
        // The answer is scripted before the action, because the question is asked inside it.
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_TRUE(ui.scriptDone());
        EXPECT_EQ(ui.texts(), QStringList{"Ви бажаєте вилучити запис\r\n з бази планових показників ?"});
        EXPECT_EQ(stored(), QStringList{QStringLiteral("123|5|1|%1|%2|2111|10|10").arg(c.kpk).arg(c.kfk)});
        // The row stays in the grid as deleted until the next load.
        EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);
        EXPECT_EQ(wsText(1, "KVK"), "0");
        // The record is marked deleted after its KVK was set to 0.
        dbf::DbfFile f(path(kZvdb), dbf::DbfFile::ReadOnly);
        EXPECT_TRUE(f.isDeleted(1));
        EXPECT_FALSE(f.isDeleted(0));
        ui.clearShown();
    }
}

TEST_F(RKoshtTest, DeleteOfADeletedRowAsksNothingAndNoKeepsTheRecord) {
    // The last argument sets KVK to 0, the mark a delete leaves on a row in the grid. The record
    // itself is not marked deleted, so both records are still counted at the end.
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10, 0), row(6, 2111, 10, 1, 20)});
    TfrmR_Kosht w;
    w.acExecExecute();
    w.acDeleteExecute();  // the first row has KVK 0: no question (an unscripted one would throw)
    EXPECT_TRUE(ui.shown().isEmpty());
    dm->dxMemZvdb_gg.setCurrentRow(1);
    ui.answer(false);
    w.acDeleteExecute();
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(wsText(1, "KVK"), "123");
}

TEST_F(RKoshtTest, DeleteFailureIsShownAndTheRowKeepsItsStoredValues) {
    makeTable(kZvdb, {row(5, 2111, 10, 1, 10)});
    TfrmR_Kosht w;
    w.acExecExecute();
    // The stored KEKV changes after the load, so the row in the grid no longer describes its
    // record. The question is still asked; the refusal comes after it, hence two boxes.
    Tdm::execute(*data, "UPDATE Zvdb_26 SET KEKV = 2210 WHERE rowid = 1");
    ui.answer(true);
    w.acDeleteExecute();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[1].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[1].text.startsWith("Запис не знайдено в базі кошторисів")) << ui.shown()[1].text.toStdString();
    EXPECT_EQ(stored(), QStringList{"123|5|1|1234567|0|2210|10|10"});
    // KVK is 123 and not 0, so the failed delete does not leave the row looking deleted, and KEKV
    // shows the 2210 found in the table.
    EXPECT_EQ(wsText(0, "KVK"), "123");
    EXPECT_EQ(wsText(0, "KEKV"), "2210");
}

// --- a row another copy renumbered, replaced or changed -------------------------------------------

// What another copy of the program does to the year table between this copy's load and its write.
enum class Meanwhile { Compacts, Replaces, Empties, Changes };

// Sets up the case where the record number read at load no longer points to the same row. The rows
// share their whole key, so neither the number nor the key is enough to recognise the row; its
// other values have to be compared as well.
class RKoshtStaleTest : public RKoshtTest {
protected:
    // Rows 200 and 300 of one key (KPOL, KPK, KFK, KEKV, SK and UZL alike) with a deleted record
    // before them: a compaction moves each one record up, so the record number read for 200 then
    // names 300.
    void makeRowsOfOneKey() {
        makeTable(kZvdb, {row(5, 2111, 10, 1, 100), row(5, 2111, 10, 1, 200), row(5, 2111, 10, 1, 300)});
        dbf::DbfFile f(path(kZvdb), dbf::DbfFile::ReadWrite);
        f.setDeleted(0, true);
    }
    // Runs between the load and the write of the test. Boxes shown by the change itself are
    // cleared at the end, so that the test counts those of its own action.
    void meanwhile(Meanwhile what) {
        switch (what) {
        case Meanwhile::Compacts:  // "Сервіс (стиснення бази кошторисів та поміс.планів)"
            CompressYearTables(*data);
            break;
        case Meanwhile::Replaces:  // a table of these rows and another, renamed into place
            // Record 2, where the row with 200 was read, now holds 250, and the 200 has moved to
            // record 3. A write by number alone would hit the wrong row.
            makeTable("Other.dbf", {row(5, 2111, 10, 1, 300), row(5, 2111, 10, 1, 250), row(5, 2111, 10, 1, 200)});
            ASSERT_TRUE(QFile::remove(path(kZvdb)));
            ASSERT_TRUE(QFile::rename(path("Other.dbf"), path(kZvdb)));
            break;
        case Meanwhile::Empties:
            makeTable(kZvdb, {});
            break;
        case Meanwhile::Changes:
            // The key and the record number stay as they were and just the amount differs, so this
            // is noticed only if the amount is compared too.
            Tdm::execute(*data, "UPDATE Zvdb_26 SET SUTVG = 250 WHERE SUTVG = 200");
            break;
        }
        ui.clearShown();
    }
    QStringList amounts() { return dataRows("SELECT SUTVG FROM Zvdb_26"); }
    // Pairs the record number with the amount, as in "2:200", so a grid that shows the right
    // amounts under outdated numbers does not pass.
    static QStringList shownAmounts() {
        QStringList out;
        for (int r = 0; r < dm->dxMemZvdb_gg.rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(wsText(r, "RECNO"), amountAt(r));
        return out;
    }
    static QString current() {
        const MemTable& ws = dm->dxMemZvdb_gg;
        return ws.currentRow() < 0 ? QString() : amountAt(ws.currentRow());
    }
    static QString amountAt(int r) { return dm->dxMemZvdb_gg.value(r, "SUTVG").value<Currency>().toString(0); }

    struct Case {
        Meanwhile what;
        const char* name;
        QStringList table;  // what the table holds (and keeps)
        QStringList shown;  // what the register shows afterwards, "record:amount"
        QString current;    // the amount of the row it stands on
    };
    // After a compaction 200 is in record 1, and after a replacement in record 3; the register
    // must stand on it in both. Where the amount itself was changed it stands on 250, still record
    // 2, and an emptied table leaves no current row, which is given as an empty text.
    static std::vector<Case> cases() {
        return {{Meanwhile::Compacts, "compacts", {"200", "300"}, {"1:200", "2:300"}, "200"},
                {Meanwhile::Replaces, "replaces", {"300", "250", "200"}, {"1:300", "2:250", "3:200"}, "200"},
                {Meanwhile::Empties, "empties", {}, {}, ""},
                {Meanwhile::Changes, "changes the row", {"250", "300"}, {"2:250", "3:300"}, "250"}};
    }
};

// "Вилучити" of the row read as 200 after another copy renumbered, replaced, emptied or changed
// the table: no other row is deleted, nothing is, the user is told and the grid shows the table.
TEST_F(RKoshtStaleTest, ADeleteAfterAnotherCopysChangeDeletesNothingAndShowsTheTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        makeRowsOfOneKey();
        TfrmR_Kosht w;
        w.acExecExecute();
        // The deleted record 1 is skipped at load, so the numbers start at 2. The assertion makes
        // sure the case begins with the numbers that are about to become outdated.
        ASSERT_EQ(shownAmounts(), (QStringList{"2:200", "3:300"}));
        meanwhile(c.what);
        dm->dxMemZvdb_gg.setCurrentRow(0);
        ui.answer(true);
        w.acDeleteExecute();
        EXPECT_EQ(amounts(), c.table);
        // The first box is the question and the second the refusal. The yes has been given, so it
        // is the comparison with the table that stops the delete.
        ASSERT_EQ(ui.shown().size(), 2);
        EXPECT_EQ(ui.shown()[1].kind, ia::BoxKind::AppError);
        EXPECT_TRUE(ui.shown()[1].text.startsWith("Запис не знайдено в базі кошторисів")) << ui.shown()[1].text.toStdString();
        EXPECT_EQ(shownAmounts(), c.shown);
        EXPECT_EQ(current(), c.current);
        for (int r = 0; r < dm->dxMemZvdb_gg.rowCount(); ++r)
            EXPECT_EQ(wsText(r, "KVK"), "123") << r;
        ui.clearShown();
    }
}

// The writer of an edit dialog whose row was read as 200 before another copy's change: it
// overwrites no other row, writes nothing, and the grid shows the table.
TEST_F(RKoshtStaleTest, AnEditAfterAnotherCopysChangeOverwritesNothingAndShowsTheTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        makeRowsOfOneKey();
        TfrmR_Kosht w;
        w.acExecExecute();
        dm->dxMemZvdb_gg.setCurrentRow(0);
        // The image is taken before the other copy's change and before the new amount is posted,
        // as by a dialog that was open all the while.
        const RowImage read = est::rowAsRead(dm->dxMemZvdb_gg, 0);
        meanwhile(c.what);
        post({{"SUTVG", QVariant::fromValue(Currency::fromWhole(25))}}, false);
        settings().FormMode = 0;
        try {
            w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read);
            ADD_FAILURE() << "stored";
        } catch (const std::exception& e) {
            EXPECT_TRUE(text::userMessageOf(e).startsWith("Запис не знайдено в базі кошторисів")) << e.what();
        }
        EXPECT_EQ(amounts(), c.table);
        EXPECT_EQ(shownAmounts(), c.shown);
        // The 25 posted into the working set must be gone: the current row shows the table's
        // amount and not the one that was refused.
        EXPECT_EQ(current(), c.current);
        EXPECT_TRUE(ui.shown().isEmpty());
    }
}

// A write through a row that is still the record read goes through, however the record number
// came about, and the row then holds what the table holds: the next write compares that.
TEST_F(RKoshtStaleTest, AfterTheGridShowsTheTableAgainTheRowIsWrittenByItsNewRecord) {
    makeRowsOfOneKey();
    TfrmR_Kosht w;
    w.acExecExecute();
    meanwhile(Meanwhile::Compacts);
    dm->dxMemZvdb_gg.setCurrentRow(0);
    ui.answer(true);
    w.acDeleteExecute();  // refused: the grid is loaded again
    ASSERT_EQ(shownAmounts(), (QStringList{"1:200", "2:300"}));
    ui.clearShown();
    // The edit stores values the table keeps its own way (BUDGET and KVK are never updated): the
    // row shows the stored ones, so the delete after it finds the record as shown.
    const RowImage read = edit({{"SUTVG", QVariant::fromValue(Currency::fromWhole(25))}, {"BUDGET", "999"}});
    settings().FormMode = 0;
    w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read);
    EXPECT_EQ(amounts(), (QStringList{"25", "300"}));
    EXPECT_EQ(wsText(0, "BUDGET"), "1000000000");
    ui.answer(true);
    w.acDeleteExecute();
    // One text means that the question was asked and no refusal came after it.
    EXPECT_EQ(ui.texts(), QStringList{TfrmR_Kosht::kDeleteQuestion});
    EXPECT_EQ(amounts(), QStringList{"300"});
}

// Copy B compacts the table while copy A, showing it as loaded before, deletes or (through its
// edit dialog's writer) changes the row read as 200: A waits for the compaction, then finds its
// record renumbered and writes nothing.
TEST_F(RKoshtStaleTest, AWriteWhileAnotherCopyCompactsWaitsAndWritesNothing) {
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        makeRowsOfOneKey();
        TfrmR_Kosht w;
        w.acExecExecute();
        dm->dxMemZvdb_gg.setCurrentRow(0);
        const RowImage read = est::rowAsRead(dm->dxMemZvdb_gg, 0);
        // The first step compacts and the second writes from the rows loaded earlier. Each hands
        // back the texts of its boxes, which is how the outcome reaches the checks below.
        const twocopies::AtOnce at = twocopies::saveAtOnce(
            [&] {
                ui.clearShown();
                CompressYearTables(*data);
                return QStringList();
            },
            [&] {
                ui.clearShown();
                if (deleting) {
                    ui.answer(true);
                    w.acDeleteExecute();
                } else {
                    post({{"SUTVG", QVariant::fromValue(Currency::fromWhole(25))}}, false);
                    settings().FormMode = 0;
                    // The writer reports its refusal by throwing. guarded() turns that into a box,
                    // so the edit has one text to compare, while the delete has its question as
                    // well and so two.
                    ia::guarded([&] { w.acSaveDExecute(nullptr, 5, 1234567, 0, 2111, 10, read); });
                }
                return ui.texts();
            });
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.status, 0);
        ASSERT_EQ(at.second.shown.size(), deleting ? 2 : 1);
        EXPECT_TRUE(at.second.shown.last().startsWith("Запис не знайдено в базі кошторисів"))
            << at.second.shown.last().toStdString();
        EXPECT_EQ(amounts(), (QStringList{"200", "300"}));
        EXPECT_EQ(tablefile::fileRows(path(kZvdb), true), tablefile::fileRows(path(kZvdb)));  // nothing marked
    }
}

// --- routes to the dialogs ------------------------------------------------------------------------

TEST_F(RKoshtTest, AddAndEditOfferTheEconomicCodesOfTheirDialog) {
    // The row kind decides which codes are offered: 10 gets the annual ones, 11 and 12 the monthly
    // one, and 30 belongs to neither and keeps the whole book.
    makeTable(kZvdb, {row(1, 2111, 10, 1, 1), row(1, 2110, 11, 1, 1), row(1, 2110, 12, 1, 1), row(1, 2110, 30, 1, 1)});
    makeTable("Zkdb_26.dbf", {row(1, 4111, 20, 1, 1), row(1, 4111, 22, 1, 1)});
    const QStringList all{"2110", "2111", "2800", "4110", "4111", "4120", "4121"};
    const QStringList annual{"2111", "2800"}, monthly{"2110"}, credits{"4110", "4111"};
    TfrmR_Kosht w;
    w.acExecExecute();
    struct Case {
        int row;
        QStringList codes;
    } edits[] = {{0, annual}, {1, monthly}, {2, monthly}, {3, all}};
    for (const Case& c : edits) {
        // The whole book is loaded before each edit. Otherwise row kind 30, which narrows nothing,
        // would show the subset left by the row before it.
        Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
        dm->dxMemZvdb_gg.setCurrentRow(c.row);
        // FormMode starts at the opposite value, so finding 0 afterwards proves that the edit
        // action has set it. The adds below are checked the same way from 0 to 1.
        settings().FormMode = 1;
        w.acUpdateItemExecute();
        EXPECT_EQ(settings().FormMode, 0) << c.row;
        EXPECT_EQ(codesOf(dm->dxMemR_ZPK), c.codes) << c.row;
    }
    Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
    w.acInsertItemExecute();
    EXPECT_EQ(settings().FormMode, 1);
    EXPECT_EQ(codesOf(dm->dxMemR_ZPK), annual);
    settings().FormMode = 0;
    w.acInsertItem1Execute();
    EXPECT_EQ(settings().FormMode, 1);
    EXPECT_EQ(codesOf(dm->dxMemR_ZPK), monthly);

    // Kind 2 keeps the credit codes its choice loaded, for adds and edits alike.
    w.cxNrgl->setCurrentIndex(1);
    w.acExecExecute();
    for (int r : {0, 1}) {
        dm->dxMemZvdb_gg.setCurrentRow(r);
        w.acUpdateItemExecute();
        EXPECT_EQ(codesOf(dm->dxMemR_ZPK), credits);
    }
    w.acInsertItemExecute();
    w.acInsertItem1Execute();
    EXPECT_EQ(codesOf(dm->dxMemR_ZPK), credits);
}

// --- the window -----------------------------------------------------------------------------------

TEST_F(RKoshtTest, FooterOfTheEstimateShowsKopecksOnlyWhereASumHasThem) {
    struct Case {
        const char* sumK;
        const char* sutvg;
        const char* sutvsg;
        const char* footG;
        const char* footSG;
        const char* cell;  // what a cell of 1.50 shows
    } cases[] = {
        {"коп.", "1234.50", "1234.00", "1 234.50", "1 234", "1.50"},
        {"коп.", "1000.00", "0.01", "1 000", "0.01", "1.50"},
        {"грн.", "1234.50", "1234.00", "1 235", "1 234", "2"},
    };
    // The two columns are formatted apart from each other: under "коп." 1234.50 shows its kopecks
    // while 1234.00 beside it shows none. Under "грн." the sum is rounded, so 1234.50 reads 1 235
    // and a cell of 1.50 reads 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        Row a = row(5, 2111, 10, 1, 0);
        a["SUTVG"] = QString::fromLatin1(c.sutvg).toDouble();
        a["SUTVSG"] = QString::fromLatin1(c.sutvsg).toDouble();
        Row b = row(6, 2111, 10, 1, 0);
        b.remove("SUTVG");  // a null counts as 0
        makeTable(kZvdb, {a, b});
        TfrmR_Kosht w;
        w.acExecExecute();
        DataGrid* g = w.cxGrid1DBBandedTableView2;
        const QString G = g->footerText(g->columnOf("SUTVG")), SG = g->footerText(g->columnOf("SUTVSG"));
        EXPECT_EQ(G.trimmed(), QString::fromLatin1(c.footG));
        EXPECT_EQ(SG.trimmed(), QString::fromLatin1(c.footSG));
        // Cells show their kopecks where the footers count them.
        EXPECT_EQ(g->formatValue(g->columnOf("SUTVG"), QVariant::fromValue(Currency::parse("1.50"))).trimmed(),
                  QString::fromLatin1(c.cell));
        EXPECT_TRUE(g->footerText(g->columnOf("SUTVR")).isEmpty());
    }
    settings().SumK = QStringLiteral("коп.");
    // The format follows the sum itself: 1234.5 has a fraction and gets two decimals, while -1234
    // has none. Under "грн." the fraction no longer matters.
    EXPECT_EQ(TfrmR_Kosht::footerFormatOf(Currency::parse("1234.5")), ",0.00;-,0.00");
    EXPECT_EQ(TfrmR_Kosht::footerFormatOf(Currency::parse("-1234")), ",0;-,0");
    settings().SumK = QStringLiteral("грн.");
    EXPECT_EQ(TfrmR_Kosht::footerFormatOf(Currency::parse("1234.5")), ",0;-,0");
}

// A row typed with the programme 0611021 and 100 000.50 of the general fund: both tabs show the
// code whole and, under "коп.", the kopecks their footers count.
TEST_F(RKoshtTest, BothTabsShowTheCodeWholeAndTheAmountsByTheSumsSetting) {
    Row typed = row(5, 2111, 10, 1, 100000.50);
    // The code is stored as the number 611021, without its leading zero, and the grid has to pad
    // it to seven digits. A KFK of 0 stays a plain "0".
    typed["KPK"] = 611021;
    makeTable("Rvdb_26.dbf", {typed});
    makeTable(kZvdb, {typed});
    const struct {
        const char* sumK;
        const char *cell, *footer;
    } cases[] = {{"коп.", "100 000.50", "100 000.50"}, {"грн.", "100 001", "100 001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        TfrmR_Kosht w;
        w.acExecExecute();
        for (DataGrid* g : {w.cxGrid1DBBandedTableView1, w.cxGrid1DBBandedTableView2}) {
            EXPECT_EQ(g->cellText(0, g->columnOf("KPK")), "0611021");
            EXPECT_EQ(g->cellText(0, g->columnOf("KFK")), "0");
            EXPECT_EQ(g->cellText(0, g->columnOf("SUTVG")), QString::fromUtf8(c.cell));
            EXPECT_EQ(g->footerText(g->columnOf("SUTVG")), QString::fromUtf8(c.footer));
        }
    }
}

TEST_F(RKoshtTest, PrintMenuOffersIndividualPrintsOnlyForIndividualSchedules) {
    TfrmR_Kosht w;
    // The visible items are worked out when the menu is about to open, so the setting can change
    // while the window stays open. The return to "звед." checks that the last three items are
    // hidden again.
    for (const char* vrosp : {"звед.", "інд.", "звед."}) {
        settings().Vrosp = QString::fromUtf8(vrosp);
        w.printMenuAboutToShow();
        const bool individual = settings().Vrosp == "інд.";
        const QList<QAction*> items = w.pmPrint->actions();
        ASSERT_EQ(items.size(), 6);
        EXPECT_EQ(items[0]->text(), "Річний кошторис");
        EXPECT_EQ(items[3]->text(), "Річний індивід. кошторис");
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(items[i]->isVisible(), i < 3 || individual) << vrosp << i;
    }
}

TEST_F(RKoshtTest, ButtonsOfTheEstimateShowOnlyOnItsTab) {
    TfrmR_Kosht w;
    const QStringList tab2{"tbInsertEntry", "acUpdateItem", "acDelete", "tbCheckEntry",
                           "acAddllAll",    "acSaveZvdb",   "acPartAll", "tbPrintEntry"};
    const QStringList both{"acExec", "Excel_Export_2", "acHelp", "acExit"};
    // Tab 0 comes twice, so the buttons must also disappear on the way back. Actions named in
    // neither list are passed over.
    for (int tab : {0, 1, 0}) {
        w.cxGrid1->setCurrentIndex(tab);
        for (QAction* a : w.ToolBar1->actions()) {
            if (tab2.contains(a->objectName())) {
                EXPECT_EQ(a->isVisible(), tab == 1) << a->objectName().toStdString();
            } else if (both.contains(a->objectName())) {
                EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
            }
        }
        EXPECT_EQ(w.cxGrid1->statusTip(), tab == 1 ? TfrmR_Kosht::kHintTab2 : TfrmR_Kosht::kHintTab1);
    }
}

TEST_F(RKoshtTest, RegisterIsTheDialogsContextWhileOpenAndGivesBackTheWholeBook) {
    // The entry point is empty until this call has filled it, so it has to come before ShowR_Kosht
    // is used.
    registerEstimates();
    ASSERT_TRUE(entryPoints().ShowR_Kosht);
    EXPECT_EQ(est::koshtRegister(), nullptr);
    bool seen = false;
    // The handler runs in place of the modal loop, while the window is open. The flag shows that
    // it was really reached; without it the checks inside could be skipped unnoticed.
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* w = qobject_cast<TfrmR_Kosht*>(d);
        EXPECT_EQ(est::koshtRegister(), static_cast<est::KoshtContext*>(w));
        w->cxNrgl->setCurrentIndex(1);  // the credit codes only
        EXPECT_EQ(codesOf(dm->dxMemR_ZPK), (QStringList{"4110", "4111"}));
        w->acExitExecute();
        seen = true;
        return int(QDialog::Rejected);
    });
    entryPoints().ShowR_Kosht();
    EXPECT_TRUE(seen);
    EXPECT_EQ(est::koshtRegister(), nullptr);
    // The handler left two credit codes loaded, and closing must load the seven again, because
    // other windows use the same set. The rows of the register are dropped at the same time.
    EXPECT_EQ(codesOf(dm->dxMemR_ZPK).size(), 7);
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);

    // Closing without the Klstt.dbf book shows its message.
    QFile::remove(ndiPath("Klstt.dbf"));
    ui.clearShown();
    ui.onModal("frmR_Kosht", [](QDialog*) { return int(QDialog::Rejected); });
    entryPoints().ShowR_Kosht();
    // Opening with kind 1 says nothing about the missing book; the single message comes from
    // loading the codes again on closing.
    EXPECT_EQ(ui.texts(), QStringList{missingTableText("Klstt.dbf")});
}

TEST_F(RKoshtTest, HelpWindowsShowAFixedTextWithOneCloseButton) {
    struct Case {
        const char* name;
        const char* caption;
        std::function<void()> show;
    } cases[] = {
        {"frmR_KoshtHlp", "Допомога", [] { ShowR_KoshtHlp(); }},
        {"frmKoshtHlp", "Про програму (меню \"Кошториси\")", [] { entryPoints().ShowKoshtHlp(); }},
    };
    // The second case goes through an entry point, which has to be registered before its lambda
    // runs.
    registerEstimates();
    for (const Case& c : cases) {
        bool seen = false;
        ui.onModal(QString::fromLatin1(c.name), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
            const auto buttons = d->findChildren<QPushButton*>();
            EXPECT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.value(0)->text(), "Закрити");
            auto* text = d->findChild<QTextEdit*>();
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_FALSE(text->toPlainText().isEmpty());
            seen = true;
            return int(QDialog::Rejected);
        });
        c.show();
        EXPECT_TRUE(seen) << c.name;
    }
}

}  // namespace
