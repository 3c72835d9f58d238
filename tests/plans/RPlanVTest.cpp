// The plan-of-use register: the year table it makes, the load by KEKVB, the KEKVB check before
// an add, the writer and the delete by record, the footers and the command table.

#include "PlanFixture.h"
#include "support/TableFiles.h"

#include "app/EntryPoints.h"
#include "app/Maintenance.h"
#include "dbffile/DBF.h"
#include "estimates/YearTableRows.h"
#include "plans/Register.h"
#include "platform/files/FileOps.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>

namespace {

using namespace plan_test;
using BoxKind = ia::BoxKind;

// A file that cannot be opened gives an empty array, which the size checks of the callers then
// report.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header of the empty year table as a dBase III file describes it, dated `day`.
QByteArray expectedHeader(const QDate& day) {
    // Starts with all zeros, so the bytes not set below, the record count among them, are expected
    // to be zero.
    QByteArray h(32, '\0');
    h[0] = 0x03;
    // The year is stored as an offset from 1900: 2026 gives 126.
    h[1] = char(day.year() - 1900);
    h[2] = char(day.month());
    h[3] = char(day.day());
    // The header length, low byte first: 32 bytes of header, 26 descriptors of 32 bytes and the
    // end mark make 32 + 832 + 1 = 865.
    h[8] = char(865 & 0xFF);
    h[9] = char(865 >> 8);
    // The record length: the 14 fields below take 91 bytes, the 12 months 12 * 13 = 156, and the
    // deletion flag 1, together 248. A change to a field's width must change this number too.
    h[10] = char(248);
    h[11] = 0;
    h[29] = 0x57;
    const struct {
        const char* name;
        char type;
        int length, decimals;
    } fields[] = {{"BUDGET", 'C', 10, 0}, {"SRK", 'N', 1, 0},    {"KVK", 'N', 3, 0},    {"KPOL", 'N', 5, 0},
                  {"UZL", 'N', 2, 0},     {"VZL", 'N', 2, 0},    {"KPK", 'N', 7, 0},    {"KFK", 'N', 6, 0},
                  {"KEKVB", 'N', 4, 0},   {"KEKV", 'N', 4, 0},   {"SK", 'N', 2, 0},     {"SUTVG", 'N', 15, 2},
                  {"SUTVSG", 'N', 15, 2}, {"SUTVR", 'N', 15, 2}};
    // Appends one 32-byte field descriptor: the name from byte 0, padded with zeros, the type at
    // 11, the length at 16 and the decimals at 17. The replace() swaps equal lengths, so the
    // descriptor keeps its 32 bytes.
    const auto add = [&h](const QByteArray& name, char type, int length, int decimals) {
        QByteArray d(32, '\0');
        d.replace(0, name.size(), name);
        d[11] = type;
        d[16] = char(length);
        d[17] = char(decimals);
        h += d;
    };
    for (const auto& f : fields)
        add(f.name, f.type, f.length, f.decimals);
    // The months come last, SUTV1 to SUTV12, narrower than the annual amounts: 13 digits against
    // 15.
    for (int m = 1; m <= 12; ++m)
        add("SUTV" + QByteArray::number(m), 'N', 13, 2);
    // 0x0D ends the descriptors and 0x1A ends the file. With no records between them the file is
    // 866 bytes long.
    h += '\x0d';
    h += '\x1a';
    return h;
}

// Adds nothing to the plan fixture; it names the suite and is the base of WriterTest.
class RPlanVTest : public PlanTest {};

// --- the year table ------------------------------------------------------------------------------

TEST_F(RPlanVTest, MissingYearTableIsMadeByteExactAndLeftAloneAfterwards) {
    // The file name takes its two digits from the year set for the program, not from the system
    // clock that dates the header.
    const QString made = path(QStringLiteral("Pvdb_26.dbf"));
    ASSERT_FALSE(files::exists(made));
    // The header's date is the system's day of writing; a run across midnight may see either day.
    const QDate before = QDate::currentDate();
    TfrmR_PlanV::makeYearTable();
    const QByteArray bytes = readFile(made);
    // 865 bytes of header and the end-of-file mark, so no record has been written.
    ASSERT_EQ(bytes.size(), 866);
    EXPECT_TRUE(bytes == expectedHeader(before) || bytes == expectedHeader(QDate::currentDate()));

    // Field for field what the registry's exchange template holds.
    dbf::DbfFile ours(made, dbf::DbfFile::ReadOnly);
    dbf::DbfFile templ(path(QStringLiteral("ZzPvdb.Dbf")), dbf::DbfFile::ReadOnly);
    // Stops here on a different count, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(ours.fields().size(), templ.fields().size());
    for (int i = 0; i < ours.fields().size(); ++i) {
        const dbf::Field& a = ours.fields()[i];
        const dbf::Field& b = templ.fields()[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type) << a.name.toStdString();
        EXPECT_EQ(a.length, b.length) << a.name.toStdString();
        EXPECT_EQ(a.decimals, b.decimals) << a.name.toStdString();
    }

    // A second opening leaves the file as it is, rows and all.
    makeYear({row(2281, 2282, 10, 700)});
    const QByteArray filled = readFile(made);
    TfrmR_PlanV::makeYearTable();
    EXPECT_EQ(readFile(made), filled);

    // A new year: a new empty table beside the old one.
    setToday(QDate(2027, 1, 2));
    TfrmR_PlanV::makeYearTable();
    // The size of an empty table again: the rows of the old year are not carried over.
    EXPECT_EQ(readFile(path(QStringLiteral("Pvdb_27.dbf"))).size(), 866);
    EXPECT_EQ(readFile(made), filled);
}

TEST_F(RPlanVTest, MadeTableIsReadByAForeignReader) {
    makeYear({row(2281, 2282, 10, 1500.5), row(2281, 2110, 11, 700)});
    // The first line printed describes the fields and each further line is one record. The
    // encoding is passed in, so the reader does not have to derive it from the header.
    const char* script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1251')\n"
        "print(','.join(f.name + ':' + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields))\n"
        "for r in t:\n"
        "    print(r['KEKVB'], r['KEKV'], r['SK'], r['SUTVG'], r['SUTVR'])\n";
    QProcess p;
    // Needs python3 at this path with the dbfread module. If the process cannot start,
    // waitForFinished() returns false and the test stops at the next line.
    p.start(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromLatin1(script), path(table())});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    // One line of fields and two records.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("BUDGET:C10.0,SRK:N1.0,KVK:N3.0,KPOL:N5.0,UZL:N2.0,VZL:N2.0,KPK:N7.0,KFK:N6.0,"
                                    "KEKVB:N4.0,KEKV:N4.0,SK:N2.0,SUTVG:N15.2,SUTVSG:N15.2,SUTVR:N15.2,SUTV1:N13.2"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("SUTV12:N13.2"));
    // An annual row leaves SUTVR empty and a monthly one leaves SUTVG empty. The reader gives None
    // for both, so an unset amount is stored as blanks and not as 0.
    EXPECT_EQ(lines[1], "2281 2282 10 1500.5 None");
    EXPECT_EQ(lines[2], "2281 2110 11 None 700.0");
}

TEST_F(RPlanVTest, TableThatCannotBeMadeKeepsTheRegisterClosed) {
    // A folder where the file should be: TDBF refuses and the register never runs.
    ASSERT_TRUE(QDir(folder).mkdir(table()));
    // The handler runs only if the window opens, so reaching it is itself the failure.
    ui.onModal(QStringLiteral("frmR_PlanV"), [](QDialog*) -> int { ADD_FAILURE() << "the register opened"; return 0; });
    EXPECT_THROW(ShowR_PlanV(), ED);
}

TEST_F(RPlanVTest, CommandTableOpensTheRegister) {
    registerPlans();
    // registerPlans() has to fill the entry before it can be called; calling an empty entry would
    // end the test in an unrelated way.
    ASSERT_TRUE(entryPoints().ShowR_PlanV);
    // The checks in the handler count for nothing if it is not called, so the flag is tested after
    // the call.
    bool opened = false;
    ui.onModal(QStringLiteral("frmR_PlanV"), [&](QDialog* d) {
        opened = true;
        auto* w = qobject_cast<TfrmR_PlanV*>(d);
        EXPECT_EQ(w->windowTitle(), TfrmR_PlanV::kCaption);
        // planRegister() gives the register while it is open and null once it has closed, as
        // checked below.
        EXPECT_EQ(plans::planRegister(), w);
        // At show the book holds the KEKVB list.
        EXPECT_EQ(dm->dxMemR_ZPK.rowCount(), 5);
        return int(QDialog::Rejected);
    });
    entryPoints().ShowR_PlanV();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(files::exists(path(QStringLiteral("Pvdb_26.dbf"))));
    EXPECT_EQ(plans::planRegister(), nullptr);
    // Closed: the whole book is back.
    EXPECT_EQ(dm->dxMemR_ZPK.rowCount(), 7);
}

// --- load ----------------------------------------------------------------------------------------

TEST_F(RPlanVTest, LoadShowsEveryRowOfTheCodeInRecordOrder) {
    // The rows of 2282 and 3210 must be left out, and the first of them sits between rows of 2281
    // so that record numbers and row numbers drift apart.
    makeYear({row(2281, 2282, 10, 100, 123, 100), row(2282, 2282, 10, 50), row(2281, 2110, 11, 70, 456, 200),
              row(2281, 2120, 12, 30, 789, 300), row(3210, 2282, 10, 1)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    MemTable& ws = dm->dxMemPvdb_gg;
    ASSERT_EQ(ws.rowCount(), 3);
    const struct {
        int rec, recId, kvk, kpol, sk;
    } expected[] = {{1, 1, 100, 123, 10}, {3, 2, 200, 456, 11}, {4, 3, 300, 789, 12}};
    // The record number is the place in the file (1, 3, 4) and the record id is a running number
    // in the grid (1, 2, 3). The writer and the delete go by the former, so mixing the two would
    // reach another record.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(ws.value(r, plans::kRecNoColumn).toInt(), expected[r].rec);
        EXPECT_EQ(ws.value(r, plans::kRecIdColumn).toInt(), expected[r].recId);
        EXPECT_EQ(ws.value(r, "KVK").toInt(), expected[r].kvk);
        EXPECT_EQ(ws.value(r, "KPOL").toInt(), expected[r].kpol);
        EXPECT_EQ(ws.value(r, "SK").toInt(), expected[r].sk);
    }
    // The load leaves the first row current, not the last one read.
    EXPECT_EQ(ws.currentRow(), 0);
    EXPECT_EQ(ui.windowCalls().size(), 2);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RPlanVTest, LoadWithAnEmptyFieldAsksForTheCode) {
    makeYear({row(2281, 2282, 10, 100)});
    // Two blanks count as an empty field.
    auto w = openRegister(QStringLiteral("  "));
    w->acExecExecute();
    EXPECT_EQ(boxTexts(), QStringList{TfrmR_PlanV::kNoKekvb});
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 0);
}

TEST_F(RPlanVTest, LoadOfABrokenTableSaysSoInOneBoxAndFails) {
    // A file that is no table, then a table whose header is damaged.
    for (const bool garbage : {true, false}) {
        SCOPED_TRACE(garbage ? "garbage" : "header length +1");
        // Each pass writes a sound table and opens the register on it before doing the damage, so
        // it is the load that meets the broken file and not the opening.
        makeYear({row(2281, 2282, 10, 100)});
        auto w = openRegister(QStringLiteral("2281"));
        if (garbage) {
            QFile f(path(table()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("garbage");
        } else {
            ASSERT_TRUE(tablefile::damageTable(path(table()), tablefile::Damage::HeaderLengthPlusOne));
        }
        ui.clearShown();
        // guarded() returns false when the call threw, so the failure is shown to the user and
        // still reaches the caller.
        EXPECT_FALSE(ia::guarded([&] { w->acExecExecute(); }));
        // One refusal, one box: the register's words, then the file and what is wrong with it.
        ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(" | ").toStdString();
        EXPECT_TRUE(boxTexts()[0].startsWith(TfrmR_PlanV::kBadFile + "\r\n")) << boxTexts()[0].toStdString();
        EXPECT_TRUE(boxTexts()[0].contains(table())) << boxTexts()[0].toStdString();
        // The failing load must not leave its message window standing.
        EXPECT_FALSE(ui.messageWindowVisible());
    }
}

// --- the KEKVB field and the add -------------------------------------------------------------------

TEST_F(RPlanVTest, AddRunsTheFieldCheckFirst) {
    const struct {
        const char* field;
        QStringList boxes;
        bool opens;
    } cases[] = {
        {"", {TfrmR_PlanV::kKekvbMissing}, false},
        {"2283", {TfrmR_PlanV::kKekvbUnknown}, false},
        {"2111", {TfrmR_PlanV::kKekvbUnknown}, false},  // in the book, not a KEKVB
        {"2281", {}, true},
    };
    // The entry windows are closed as soon as they open; the test counts them.
    int opened = 0;
    for (const char* window : {"TfrmVPlanR", "TfrmVPlanm"})
        ui.onModal(QString::fromLatin1(window), [&opened](QDialog*) {
            ++opened;
            return int(QDialog::Rejected);
        });
    for (bool monthly : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (monthly ? " monthly" : " annual"));
            auto w = openRegister(QString::fromLatin1(c.field));
            // 7 is neither the add mode (1) nor the edit mode (0), so finding it unchanged proves
            // that a refused add did not touch the mode.
            settings().FormMode = 7;
            // `opened` runs on over all cases, so each case compares the difference.
            const int before = opened;
            monthly ? w->acInsertItem1Execute() : w->acInsertItemExecute();
            EXPECT_EQ(boxTexts(), c.boxes);
            // The window opens in add mode on the subset of its kind; a refusal opens nothing.
            EXPECT_EQ(settings().FormMode, c.opens ? 1 : 7);
            EXPECT_EQ(opened - before, c.opens ? 1 : 0);
            if (c.opens) {
                // 2111 belongs to the annual subset of the book and 2110 to the monthly one, so
                // finding the code tells which subset was loaded.
                EXPECT_EQ(dm->dxMemR_ZPK.findRow("Kekv", {monthly ? 2110 : 2111}) >= 0, true);
            }
        }
    }
}

TEST_F(RPlanVTest, FieldShowsTheNameOfItsCode) {
    auto w = openRegister();
    w->cxKekvbEdit->setText(QStringLiteral("3210"));
    // Called by hand because setText() does not move the focus. It returns true when the code is
    // accepted and then sets the name label.
    ASSERT_TRUE(w->cxKekvbExit());
    EXPECT_EQ(w->lbNameKekvb->text(), "Капітальні трансферти");
}

TEST_F(RPlanVTest, PickerOffersTheKekvbListAndPutsItsCodeIntoTheField) {
    auto w = openRegister(QStringLiteral("2282"));
    // Puts another selection into the shared book first, so the picker has to load the KEKVB list
    // itself: 5 rows are offered.
    dm->SelKekv(dmsql::qrSelKEKV);
    int offered = 0;
    ui.onModal("TfrmKEKVn", [&](QDialog*) {
        offered = dm->dxMemR_ZPK.rowCount();
        // The picker must open on the code already in the field.
        EXPECT_EQ(dm->dxMemR_ZPK.value("Kekv").toInt(), 2282);
        // The choice is passed through the current row of the shared book: the register reads the
        // code from there once the window is accepted.
        dm->dxMemR_ZPK.locate("Kekv", {4113});
        return int(QDialog::Accepted);
    });
    w->cxKekvbButtonClick();
    EXPECT_EQ(offered, 5);
    EXPECT_EQ(w->cxKekvb(), "4113");
    EXPECT_EQ(w->lbNameKekvb->text(), "Кредити");
}

// --- the writer ----------------------------------------------------------------------------------

class WriterTest : public RPlanVTest {
protected:
    // Stands in for an entry window up to the save: it sets the given fields and posts the row.
    // Fields not named keep their value on an edit. With `append` the new row becomes the current
    // one, which the writer then stores.
    static void post(const Row& values, bool append) {
        MemTable& ws = dm->dxMemPvdb_gg;
        if (append)
            ws.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ws.setValue(it.key(), it.value());
        ws.post();
    }
    // What an entry window does on an edit: the current row as it read it, then the values posted.
    static RowImage edit(const Row& values) {
        // The image has to be taken before post(), because afterwards the row holds the new values
        // and no longer matches the stored record.
        const RowImage read = est::rowAsRead(dm->dxMemPvdb_gg, dm->dxMemPvdb_gg.currentRow());
        post(values, false);
        return read;
    }
};

TEST_F(WriterTest, AddStoresTheRowWithItsRecordAndSaysSo) {
    makeYear({row(2281, 2282, 10, 100)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    // FormMode chooses what acSaveDExecute() does: 1 adds a record, 0 changes one.
    settings().FormMode = 1;
    post(row(2281, 2120, 11, 300, 555, 101), true);
    // An add has no old record to find, so the old key is passed as zeros and the image is empty.
    w->acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, {});
    EXPECT_EQ(boxTexts(), QStringList{TfrmR_PlanV::kInserted});
    // The lines read KVK|KPOL|KPK|KFK|KEKVB|KEKV|SK|SUTVG|SUTVR, so the 300 of an SK 11 row stands
    // last and SUTVG before it is empty.
    EXPECT_EQ(stored(), (QStringList{"100|123|1234567|0|2281|2282|10|100|", "101|555|1234567|0|2281|2120|11||300"}));
    // The writer puts the new record number back into the grid row, so the row can be edited or
    // deleted without another load.
    EXPECT_EQ(dm->dxMemPvdb_gg.value(plans::kRecNoColumn).toInt(), 2);
    EXPECT_EQ(dm->dxMemPvdb_gg.value(plans::kRecIdColumn).toInt(), 2);
}

TEST_F(WriterTest, AddThatFailsLeavesNoRowBehind) {
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    settings().FormMode = 1;
    Row r = row(2281, 2120, 11, 300);
    // KPOL is 5 digits wide and this value has 7.
    r["KPOL"] = 1234567;  // too long for its field: the data layer refuses it
    post(r, true);
    EXPECT_ANY_THROW(w->acSaveDExecute(nullptr, 0, 0, 0, 0, 0, 0, {}));
    // The row was already posted to the grid, so the writer has to take it out again when the
    // insert fails.
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 0);
    EXPECT_TRUE(stored().isEmpty());
    // The writer throws and shows nothing itself; showing the failure is left to its caller.
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(WriterTest, EditFindsTheRecordByItsOldKeyAndKeepsBudgetAndKvk) {
    // Two records alike but for KVK: only the one shown changes.
    makeYear({row(2281, 2282, 10, 100, 123, 100), row(2281, 2282, 10, 100, 123, 200)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    // Row 1 is record 2, the one with KVK 200.
    dm->dxMemPvdb_gg.setCurrentRow(1);
    settings().FormMode = 0;
    const RowImage read = edit({{"KEKV", 2120}, {"SUTVG", 150}, {"KVK", 999}, {"BUDGET", "1"}});
    // The key passed (KPOL, KPK, KFK, KEKVB, KEKV, SK) is the old one and fits both records, so it
    // cannot pick the right one alone. KEKV is 2282 here although 2120 has already been posted.
    w->acSaveDExecute(nullptr, 123, 1234567, 0, 2281, 2282, 10, read);
    // KVK stays 200 and BUDGET keeps its stored value although 999 and "1" were posted: an edit
    // does not write these two.
    EXPECT_EQ(stored(), (QStringList{"100|123|1234567|0|2281|2282|10|100|", "200|123|1234567|0|2281|2120|10|150|"}));
    EXPECT_EQ(dataRows("SELECT BUDGET FROM " + sql::Connection::tableName(table()) + " WHERE rowid = 2"),
              QStringList{"2600000000"});
    // An edit that succeeds is silent, unlike an add.
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(WriterTest, EditOfARowChangedBehindTheRegisterFailsAndShowsTheStoredValues) {
    makeYear({row(2281, 2282, 10, 100)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    // Changes the record behind the grid, which still shows KEKV 2282 and 100.
    Tdm::execute(*data, "UPDATE " + sql::Connection::tableName(table()) + " SET KEKV = 2120, SUTVG = 5");
    settings().FormMode = 0;
    const RowImage read = edit({{"SUTVG", 150}});
    EXPECT_ANY_THROW(w->acSaveDExecute(nullptr, 123, 1234567, 0, 2281, 2282, 10, read));
    // The 5 written from outside survives, so the edit overwrote nothing.
    EXPECT_EQ(stored(), QStringList{"100|123|1234567|0|2281|2120|10|5|"});
    // The grid row is read again after the failure, which drops the posted 150 in favour of the
    // stored values.
    EXPECT_EQ(dm->dxMemPvdb_gg.value("KEKV").toInt(), 2120);
    EXPECT_EQ(dm->dxMemPvdb_gg.value("SUTVG").value<Currency>(), Currency::fromWhole(5));
}

TEST_F(RPlanVTest, EditOpensTheWindowOfTheRowKindOnItsSubset) {
    makeYear({row(2281, 2282, 10, 100), row(2281, 2110, 11, 70), row(2281, 2120, 12, 30)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    const struct {
        // SK 10 opens the annual window with code 2111 in its subset; SK 11 and 12 both open the
        // monthly one with 2110.
        int row;
        int inSubset, outOfSubset;
    } cases[] = {{0, 2111, 2110}, {1, 2110, 2111}, {2, 2110, 2111}};
    for (const auto& c : cases) {
        dm->dxMemPvdb_gg.setCurrentRow(c.row);
        // Set to the add mode on purpose, so the 0 checked below must come from the command.
        settings().FormMode = 1;
        w->acUpdateItemExecute();
        EXPECT_EQ(settings().FormMode, 0);
        EXPECT_GE(dm->dxMemR_ZPK.findRow("Kekv", {c.inSubset}), 0) << c.row;
        EXPECT_LT(dm->dxMemR_ZPK.findRow("Kekv", {c.outOfSubset}), 0) << c.row;
    }
}

// --- delete --------------------------------------------------------------------------------------

TEST_F(RPlanVTest, DeleteRemovesTheRecordShownOnlyAndOnlyOnce) {
    // The two records differ in KVK alone, so a delete by key would take both.
    makeYear({row(2281, 2282, 10, 100, 123, 100), row(2281, 2282, 10, 100, 123, 200)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    dm->dxMemPvdb_gg.setCurrentRow(1);
    // The first question is answered with no: it must be asked, and both records must stay.
    ui.answer(false);
    w->acDeleteExecute();
    EXPECT_EQ(stored().size(), 2);
    ui.answer(true);
    w->acDeleteExecute();
    EXPECT_EQ(boxTexts(), (QStringList{TfrmR_PlanV::kDeleteQuestion, TfrmR_PlanV::kDeleteQuestion}));
    EXPECT_EQ(stored(), QStringList{"100|123|1234567|0|2281|2282|10|100|"});
    // The deleted row stays in the grid and is marked by KVK 0. The row count does not change, so
    // the positions of the other rows stay valid.
    EXPECT_EQ(dm->dxMemPvdb_gg.value(1, "KVK").toInt(), 0);
    EXPECT_EQ(dm->dxMemPvdb_gg.rowCount(), 2);
    // Marked: no second question, no second delete.
    w->acDeleteExecute();
    EXPECT_EQ(ui.shown().size(), 2);
    // Both scripted answers were used and no further one was asked for.
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(RPlanVTest, DeleteThatFindsNoRecordShowsItsFailure) {
    makeYear({row(2281, 2282, 10, 100)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    // The grid still holds KEKV 2282, so the delete finds no record that matches the row as shown.
    Tdm::execute(*data, "UPDATE " + sql::Connection::tableName(table()) + " SET KEKV = 2120");
    ui.answer(true);
    w->acDeleteExecute();
    // The question comes first and the failure second, so the user had already agreed when the
    // record was looked for.
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[1].kind, BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[1].text.startsWith("Запис не знайдено")) << ui.shown()[1].text.toStdString();
    EXPECT_EQ(stored(), QStringList{"100|123|1234567|0|2281|2120|10|100|"});
    // The row shows what is stored, not a deletion that did not happen.
    EXPECT_EQ(dm->dxMemPvdb_gg.value("KVK").toInt(), 100);
    EXPECT_EQ(dm->dxMemPvdb_gg.value("KEKV").toInt(), 2120);
}

// Rows 100 and 200 of one key with a deleted record before them; another copy compacts the year
// table after this register loaded it, which moves each row one record up. The delete and the
// edit of the row read as 100 then write nothing (not over 200, whose record number 100 had), say
// so, and the grid shows the rows of the code it loaded (not those of a code typed since). The
// row is then written through its new record.
TEST_F(WriterTest, AfterAnotherCopyCompactsTheTableNoOtherRowIsDeletedOrOverwritten) {
    const QString yearTable = sql::Connection::tableName(table());
    const auto amounts = [&] { return dataRows("SELECT SUTVG FROM " + yearTable); };
    // Gives each grid row as "record:amount", so one comparison covers both the record numbers and
    // the contents.
    const auto shown = [] {
        QStringList out;
        for (int r = 0; r < dm->dxMemPvdb_gg.rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(dm->dxMemPvdb_gg.value(r, plans::kRecNoColumn).toString(),
                                               dm->dxMemPvdb_gg.value(r, "SUTVG").value<Currency>().toString(0));
        return out;
    };
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        // All three rows have the same key and differ in the amount alone, so the key cannot tell
        // 100 from 200.
        makeYear({row(2281, 2282, 10, 50), row(2281, 2282, 10, 100), row(2281, 2282, 10, 200)});
        {
            // The block closes the file again before the register opens it.
            dbf::DbfFile f(path(table()), dbf::DbfFile::ReadWrite);
            f.setDeleted(0, true);
        }
        auto w = openRegister(QStringLiteral("2281"));
        w->acExecExecute();
        // The deleted record 1 is not shown but still takes up its number, so the rows start at
        // record 2.
        ASSERT_EQ(shown(), (QStringList{"2:100", "3:200"}));
        dm->dxMemPvdb_gg.setCurrentRow(0);
        // Taken before anything is posted; the edit below hands it to the writer as the row it
        // believes is stored.
        const RowImage read = est::rowAsRead(dm->dxMemPvdb_gg, 0);
        // Typed but not loaded. The refresh after the failure must still show the rows of 2281.
        w->cxKekvbEdit->setText(QStringLiteral("2110"));
        // Drops the deleted record, so 100 moves to record 1 and 200 to record 2. The grid row of
        // 100 still says record 2, which is now the other row.
        compactTable(*data, table(), QStringLiteral("ZzPvdb.Dbf"), QStringLiteral("PvdbTmp.Dbf"));
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            w->acDeleteExecute();
            ASSERT_EQ(ui.shown().size(), 2);
            EXPECT_TRUE(ui.shown()[1].text.startsWith("Запис не знайдено")) << ui.shown()[1].text.toStdString();
        } else {
            settings().FormMode = 0;
            post({{"SUTVG", 150}}, false);
            EXPECT_ANY_THROW(w->acSaveDExecute(nullptr, 123, 1234567, 0, 2281, 2282, 10, read));
        }
        // Neither amount has changed, so the old record number was not trusted without comparing
        // the row.
        EXPECT_EQ(amounts(), (QStringList{"100", "200"}));
        // The grid now has the new record numbers, and the 150 posted in the edit pass is gone.
        EXPECT_EQ(shown(), (QStringList{"1:100", "2:200"}));
        EXPECT_EQ(dm->dxMemPvdb_gg.currentRow(), 0);

        settings().FormMode = 0;
        // Takes a new image from the refreshed row. The earlier one goes with the old record
        // number and would be refused again.
        const RowImage again = edit({{"SUTVG", 150}});
        w->acSaveDExecute(nullptr, 123, 1234567, 0, 2281, 2282, 10, again);
        EXPECT_EQ(amounts(), (QStringList{"150", "200"}));
    }
}

TEST_F(RPlanVTest, FooterShowsKopecksOnlyWhereASumHasThem) {
    makeYear({row(2281, 2282, 10, 1500.5), row(2281, 2120, 11, 700)});
    settings().SumK = QStringLiteral("коп.");
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    DataGrid* g = w->cxGrid1DBTableView1;
    // -1 means that the column was not found; the asserts below stop the test before it is used as
    // an index.
    int sutvg = -1, sutvr = -1;
    for (int c = 0; c < g->columns().size(); ++c) {
        if (g->columns()[c].field == u"SUTVG")
            sutvg = c;
        if (g->columns()[c].field == u"SUTVR")
            sutvr = c;
    }
    ASSERT_GE(sutvg, 0);
    ASSERT_GE(sutvr, 0);
    // The annual sum is 1500.50 and the monthly one 700. Each footer decides for itself, so one
    // shows two decimals and the other none under the same setting.
    EXPECT_TRUE(g->footerText(sutvg).endsWith(".50")) << g->footerText(sutvg).toStdString();
    EXPECT_FALSE(g->footerText(sutvr).contains('.')) << g->footerText(sutvr).toStdString();
}

TEST_F(RPlanVTest, AmountCellsShowWhatWasTypedByTheSumsSetting) {
    makeYear({row(2281, 2282, 10, 400.4)});
    const struct {
        const char* sumK;
        const char* shown;
    } cases[] = {{"коп.", "400.40"}, {"грн.", "400"}};
    for (const auto& c : cases) {
        // Set before the register opens, and a new register is opened for each case.
        settings().SumK = QString::fromUtf8(c.sumK);
        auto w = openRegister(QStringLiteral("2281"));
        w->acExecExecute();
        DataGrid* g = w->cxGrid1DBTableView1;
        int sutvg = -1;
        for (int col = 0; col < g->columns().size(); ++col)
            if (g->columns()[col].field == u"SUTVG")
                sutvg = col;
        ASSERT_GE(sutvg, 0);
        // 400.4 is filled up to 400.40 with kopecks and cut to 400 without them; the stored amount
        // is the same in both cases.
        EXPECT_EQ(g->cellText(0, sutvg), QString::fromUtf8(c.shown)) << c.sumK;
    }
}

// The tables keep the function 070101 as 70101 and the programme 0611021 as 611021: the grid shows
// them at their book's width.
TEST_F(RPlanVTest, CodesShowWithTheZerosOfTheirBooksWidth) {
    Row functional = row(2281, 2282, 10, 400);
    // A row is classified by one code and has 0 in the other, so each of the two rows tests one
    // padded code and one zero.
    functional["KPK"] = 0;
    functional["KFK"] = 70101;
    Row programme = row(2281, 2120, 10, 500);
    programme["KPK"] = 611021;
    makeYear({functional, programme});
    auto w = openRegister(QStringLiteral("2281"));
    w->acExecExecute();
    DataGrid* g = w->cxGrid1DBTableView1;
    const int kpk = g->columnOf("KPK"), kfk = g->columnOf("KFK");
    // KFK is shown 6 digits wide and KPK 7. A code of 0 means none and stays "0" instead of
    // becoming a row of zeros.
    EXPECT_EQ(g->cellText(0, kpk) + '|' + g->cellText(0, kfk), "0|070101");
    EXPECT_EQ(g->cellText(1, kpk) + '|' + g->cellText(1, kfk), "0611021|0");
}

// --- footers -------------------------------------------------------------------------------------

TEST(RPlanVFooter, FormatFollowsTheSumAndTheSetting) {
    // The units are ten-thousandths: 15005000 is 1500.50 and 15000000 is 1500. The -1 is -0.0001,
    // which still asks for decimals, so the test is for any fraction and not for whole kopecks.
    // With "грн." the fraction plays no part.
    const struct {
        const char* sumK;
        qint64 units;  // 1/10000
        const char* format;
    } cases[] = {
        {"коп.", 15005000, ",0.00;-,0.00"},
        {"коп.", 15000000, ",0;-,0"},
        {"коп.", -1, ",0.00;-,0.00"},
        {"грн.", 15005000, ",0;-,0"},
    };
    for (const auto& c : cases) {
        // This is a plain TEST without the plan fixture, so it resets the shared settings itself
        // before each case.
        resetSettings();
        settings().SumK = QString::fromUtf8(c.sumK);
        EXPECT_EQ(TfrmR_PlanV::footerFormatOf(Currency::fromUnits(c.units)), QString::fromLatin1(c.format))
            << c.sumK << ' ' << c.units;
    }
    // Leaves no SumK behind for the tests that run after this one.
    resetSettings();
}

}  // namespace
