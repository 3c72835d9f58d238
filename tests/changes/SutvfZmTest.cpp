// The other-receipt changes window: the rows it reaches in a consolidated table, the duplicate
// test, writes by record, both registers' tables, its texts, the footer and the opening.

#include "ChangesFixture.h"

#include "app/Maintenance.h"
#include "changes/clSutvfZm.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"

#include <QFile>

#include <ostream>

// Runs the window TfrmSutvfZm against real dbf tables and checks what ends up in the records, in
// the list and in the messages shown. The fixture lays out the code books and two empty tables; a
// test then stores receipts, opens the window for a change row given as texts, types cells or
// calls the click handlers, and compares the table's columns joined by "|". Tables have to be
// stored before the window opens, because loading fills the list from them. Messages pile up in
// the shared ui script until cleared, and an answer has to be queued before the command that asks
// for it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using chg_test::Row;

const QString kMinistry = QStringLiteral("Zmnvf_26.dbf");
const QString kMainUnit = QStringLiteral("Zmnvg_26.dbf");
const QString kIncomeMissing = QStringLiteral("Не вказано код класифікації доходів!");
const QString kIncomeTwice = QStringLiteral("Цей код доходів вже внесено в базу змін інших надходжень!");
const QString kFinancingTwice = QStringLiteral("Цей код фінансування вже внесено в базу змін інших надходжень!");
const QString kStored = QStringLiteral("Запис внесено в базу змін інших надходжень ( інші доходи, фінансування )!");
const QString kAskDelete =
    QStringLiteral("Ви бажаєте вилучити запис \r\n з бази змін інших надходжень ( інші доходи, фінансування ) ?");

// What a stored receipt differs in.
struct Receipt {
    // The defaults agree with those of texts(), so a receipt with nothing but a code and an amount
    // belongs to the default change row. A test names only the fields that take a receipt out of
    // that row; change a default here and texts() has to follow.
    int kpol = 123;
    int kekv = 2111;
    int sk = 10;
    // A receipt carries either an income code in kfd or a financing code in kfb, with 0 in the
    // other; this decides under which kind the window lists it.
    qint64 kfd = 0;
    qint64 kfb = 0;
    double sutvf = 0;
    // Designated initializers must follow the order of declaration, which is why the tests write
    // .nom after .sutvf and .kpk last.
    const char* nom = "15";
    int kpk = 2201010;
};

// The columns the tests read back.
const QString kColumns = QStringLiteral("KPOL, KEKV, SK, KFD, KFB, SUTVF");

}  // namespace

class SutvfZmTest : public chg_test::ChangesTest {
protected:
    void SetUp() override {
        ChangesTest::SetUp();
        settings().cxRiv = QStringLiteral("1");
        // Two income codes, so that a test can retype one into the other and see the name in N_kr
        // follow.
        fill(QStringLiteral("kldoh.dbf"), {{11010100, QStringLiteral("Податок на доходи")},
                                           {25010100, QStringLiteral("Плата за послуги")}});
        fill(QStringLiteral("klfin.dbf"), {{20810000, QStringLiteral("Кошти на початок періоду")}});
        // The change window keeps copies of the books in the data folder for the list's names.
        for (const QString& book : {QStringLiteral("kldoh.dbf"), QStringLiteral("klfin.dbf")})
            ASSERT_TRUE(QFile::copy(ndiPath(book), path(book)));
        // Both tables exist and are empty before each test, so a test may open the window over a
        // table it never stored itself.
        store(kMinistry, {});
        store(kMainUnit, {});
    }

    // Builds full records from receipts. The fixed fields (BUDGET, SRK, NR, DAT, KVK, UZL) carry
    // the values that texts() passes, so only a field of Receipt can separate a record from the
    // change row. A second call replaces the table, which the looping tests rely on for a fresh
    // start.
    void store(const QString& table, const QList<Receipt>& receipts) {
        QList<Row> rows;
        for (const Receipt& r : receipts)
            rows << Row{{"BUDGET", "1000000000"}, {"SRK", 3},        {"NR", 7},         {"NOM", r.nom},
                        {"DAT", QDate(2026, 3, 2)}, {"KVK", 220},    {"KPOL", r.kpol},  {"UZL", 6},
                        {"VZL", 0},                {"KPK", r.kpk},   {"KFK", 0},        {"KEKV", r.kekv},
                        {"SK", r.sk},              {"KFD", r.kfd},   {"KFB", r.kfb},    {"SUTVF", r.sutvf}};
        makeTable(table, QStringLiteral("Zzminf.Dbf"), rows);
    }

    // The change row of spending unit `kpol`, as the change window passes it.
    static QStringList texts(int kpol = 123, int kekv = 2111, int sk = 10, const QString& nom = QStringLiteral("15")) {
        // The order is BUDGET, SK, NR, NOM, DAT, UZL, SRK, KVK, KPOL, KPK, KFK, KEKV; tests spoil
        // or replace texts by these positions, for example 4 for the date and 10 for KFK. The
        // blanks around the budget and before the certificate number are deliberate: the window
        // must still match records that hold the bare values.
        return {QStringLiteral(" 1000000000 "), QString::number(sk), QStringLiteral("7"), QStringLiteral(" ") + nom,
                QStringLiteral("02.03.2026"),   QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("220"),
                QString::number(kpol),          QStringLiteral("2201010"), QStringLiteral("0"), QString::number(kekv)};
    }

    // Loads the list without running the window modally, so a test can call its handlers directly.
    std::unique_ptr<TfrmSutvfZm> open(int mode = 1, const QStringList& row = texts()) {
        auto w = std::make_unique<TfrmSutvfZm>(mode, TfrmSutvfZm::parseRow(row));
        w->load();
        return w;
    }

    // The list: Kvk|Kr|SUTVF|N_kr.
    static QStringList listOf(const TSutvfGrid& w) {
        // Amounts are written with two decimals here, so a receipt of 1 reads "1.00" in the list
        // but "1" in the columns read back from the table.
        QStringList out;
        for (int r = 0; r < w.list.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(w.list.value(r, "Kvk").toString(), w.list.value(r, "Kr").toString(),
                            w.list.value(r, "SUTVF").value<Currency>().toString(2), w.list.value(r, "N_kr").toString());
        return out;
    }

    // Types a cell as the grid does; true when the value was taken.
    static bool editCell(TSutvfGrid& w, int row, const QString& field, const QString& text) {
        // Leaves the edited row current, so a command called next acts on it.
        const int col = w.cxGrid1->columnOf(field);
        w.list.setCurrentRow(row);
        if (!w.cxGrid1->cells().begin(row, col))
            return false;
        w.cxGrid1->cells().setText(text);
        // On a row that already has a record, an accepted value is in the table at once. The cells
        // of a new row stay in the list until Add or OK stores the row.
        const bool ok = w.cxGrid1->cells().commit();
        // A refused value must not leave the editor open for the next cell.
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }

    // Fills a new row but does not store it; the next acInsertItem4Click or BitBtn2Click does. The
    // results of both edits are ignored, since the tests judge the command that follows.
    static void addRow(TSutvfGrid& w, const QString& code, const QString& amount) {
        w.acInsertItem4Click();
        // The new row is the last one in the list.
        const int row = w.list.rowCount() - 1;
        editCell(w, row, "Kr", code);
        editCell(w, row, "SUTVF", amount);
    }

    // The list row that shows the stored amount.
    static int rowOfAmount(const TSutvfGrid& w, double amount) {
        // Finds a row by amount alone, so the listed amounts have to differ. Both sides are
        // compared as Currency, not as doubles; -1 means no such row.
        for (int r = 0; r < w.list.rowCount(); ++r)
            if (w.list.value(r, "SUTVF").value<Currency>() == Currency::fromDouble(amount))
                return r;
        return -1;
    }
};

TEST_F(SutvfZmTest, EachUnitsWindowReachesOnlyItsOwnRowsOfItsRowKindUnderEveryEconomicCode) {
    // A consolidated table: two spending units, a change of row kind 20, other certificates and
    // programmes.
    const QList<Receipt> rows{
        {.kpol = 123, .kekv = 2111, .sk = 20, .kfd = 11010100, .sutvf = 1},
        {.kpol = 123, .kekv = 2210, .sk = 20, .kfd = 11010100, .sutvf = 2},  // another economic code
        {.kpol = 124, .kekv = 2111, .sk = 20, .kfd = 11010100, .sutvf = 3},
        {.kpol = 124, .kekv = 2210, .sk = 20, .kfd = 11010100, .sutvf = 4},
        {.kpol = 123, .kekv = 2111, .sk = 10, .kfd = 11010100, .sutvf = 5},  // another row kind
        {.kpol = 123, .kekv = 2111, .sk = 20, .kfd = 25010100, .sutvf = 6, .nom = "16"},
        {.kpol = 123, .kekv = 2111, .sk = 20, .kfd = 25010100, .sutvf = 7, .kpk = 2201020},
        {.kpol = 123, .kekv = 2111, .sk = 20, .kfb = 20810000, .sutvf = 8},  // financing
    };
    // The four receipts out of reach of both windows: amount 5 has another row kind, 6 another
    // certificate, 7 another programme, and 8 is financing while the window opens on income.
    const QStringList others{"123|2111|10|11010100|0|5", "123|2111|20|0|20810000|8", "123|2111|20|25010100|0|6",
                             "123|2111|20|25010100|0|7"};
    const struct {
        int kpol;
        double own, otherKekv;      // the unit's receipts under the change row's KEKV and another
        const char* neighbourOwn;   // the other unit's rows, untouched
        const char* neighbourOther;
    } cases[] = {
        {123, 1, 2, "124|2111|20|11010100|0|3", "124|2210|20|11010100|0|4"},
        {124, 3, 4, "123|2111|20|11010100|0|1", "123|2210|20|11010100|0|2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kpol);
        // Stored anew for each unit, because the previous pass changed and deleted records.
        store(kMinistry, rows);
        auto w = open(1, texts(k.kpol, 2111, 20));
        // The ".00" is part of the pattern: unit 123 gives 1 and 2, hence "1.00" and "2.00". The
        // second receipt lies under 2210 and is listed although the change row says 2111.
        ASSERT_EQ(listOf(*w), (QStringList{QStringLiteral("220|11010100|%1.00|Податок на доходи").arg(k.own),
                                           QStringLiteral("220|11010100|%1.00|Податок на доходи").arg(k.otherKekv)}));
        // The row under another economic code takes a new amount and code, then goes.
        const int other = rowOfAmount(*w, k.otherKekv);
        EXPECT_TRUE(editCell(*w, other, "SUTVF", "40"));
        EXPECT_TRUE(editCell(*w, other, "Kr", "25010100"));
        EXPECT_EQ(w->list.value(other, "N_kr").toString(), "Плата за послуги");
        // The edited record keeps its own KEKV 2210; it must not take over 2111 from the change
        // row. For unit 123 it becomes 123|2210|20|25010100|0|40.
        QStringList expected{QStringLiteral("%1|2111|20|11010100|0|%2").arg(k.kpol).arg(k.own),
                             QStringLiteral("%1|2210|20|25010100|0|40").arg(k.kpol), k.neighbourOwn,
                             k.neighbourOther};
        expected << others;
        // Both sides are sorted as text, so the test does not depend on the order of records.
        expected.sort();
        QStringList now = stored(kMinistry, kColumns);
        now.sort();
        EXPECT_EQ(now, expected);
        ui.answer(true);
        w->list.setCurrentRow(other);
        w->acDeleteItem1Click();
        // A deleted row stays in the list with this state, so its index is still valid.
        EXPECT_EQ(w->stateOf(other), TSutvfGrid::Deleted);
        // The unit's own row under the change row's code goes too.
        ui.answer(true);
        w->list.setCurrentRow(rowOfAmount(*w, k.own));
        w->acDeleteItem1Click();
        expected = QStringList{k.neighbourOwn, k.neighbourOther} + others;
        expected.sort();
        now = stored(kMinistry, kColumns);
        now.sort();
        EXPECT_EQ(now, expected);
        // Exactly the two questions: the edits before them must have shown no message.
        EXPECT_EQ(ui.texts(), (QStringList{kAskDelete, kAskDelete}));
        ui.clearShown();
    }
}

TEST_F(SutvfZmTest, ANewRowCopiesTheChangeRowAndIsListedAgain) {
    // The setting decides which code is kept: the first value stores KPK 2201010 with KFK 0, the
    // second KPK 0 with KFK 150.
    for (const char* vidB : {"ДБ", "ТКВМБ"}) {
        SCOPED_TRACE(vidB);
        settings().VidB = QString::fromUtf8(vidB);
        store(kMinistry, {});
        QStringList row = texts(124, 2210, 20, QStringLiteral("15"));
        // The text has a leading zero, the numeric column holds 150.
        row[10] = QStringLiteral("0150");  // KFK
        {
            // This window is destroyed before the next one opens, so the later list can come only
            // from the table.
            auto w = open(1, row);
            addRow(*w, "25010100", "12.5");
            w->BitBtn2Click();
            EXPECT_EQ(ui.texts(), QStringList{kStored});
            EXPECT_EQ(w->result(), QDialog::Rejected);  // the window stays open
            EXPECT_EQ(w->stateOf(0), 220);
        }
        const bool byFunction = settings().VidB == u"ТКВМБ";
        EXPECT_EQ(stored(kMinistry, "BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, KFD, KFB, SUTVF"),
                  QStringList{QStringLiteral("1000000000|3|7|15|2026-03-02|220|124|6|0|%1|%2|2210|20|25010100|0|12.5")
                                  .arg(byFunction ? 0 : 2201010)
                                  .arg(byFunction ? 150 : 0)});
        // The change row passes both KPK and KFK while the record has 0 in one of them; the
        // reopened window must find it all the same.
        auto again = open(1, row);
        EXPECT_EQ(listOf(*again), QStringList{"220|25010100|12.50|Плата за послуги"});
        ui.clearShown();
    }
}

TEST_F(SutvfZmTest, TheDuplicateTestTakesTheUnitTheRowKindAndTheEconomicCode) {
    // Each case stores one receipt, then adds the same code under the default change row. A
    // difference in a single field of the key is enough to let the new row in.
    const struct {
        const char* what;
        Receipt stored;
        bool financing;
        QString refused;  // empty: stored
    } cases[] = {
        {"same key", {.kfd = 11010100, .sutvf = 1}, false, kIncomeTwice},
        {"same key, financing", {.kfb = 20810000, .sutvf = 1}, true, kFinancingTwice},
        {"another unit", {.kpol = 124, .kfd = 11010100, .sutvf = 1}, false, QString()},
        {"another economic code", {.kekv = 2210, .kfd = 11010100, .sutvf = 1}, false, QString()},
        {"another row kind", {.sk = 20, .kfd = 11010100, .sutvf = 1}, false, QString()},
        {"another certificate", {.kfd = 11010100, .sutvf = 1, .nom = "16"}, false, QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        store(kMinistry, {k.stored});
        auto w = open();
        // The kind is switched before the row is added, because switching drops an unsaved row.
        if (k.financing)
            w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
        addRow(*w, k.financing ? "20810000" : "11010100", "5");
        // Drops anything shown while the code was typed, so the text compared below comes from Add
        // alone.
        ui.clearShown();
        // Add first tests and stores the pending row. A receipt under 2210 does not block the same
        // code under 2111, even though the window lists both.
        w->acInsertItem4Click();
        EXPECT_EQ(ui.texts(), QStringList{k.refused.isEmpty() ? kStored : k.refused});
        EXPECT_EQ(stored(kMinistry, kColumns).size(), k.refused.isEmpty() ? 2 : 1);
        ui.clearShown();
    }
}

TEST_F(SutvfZmTest, ACodeTypedOverARowOfAnotherEconomicCodeIsTestedAmongThatCodesRows) {
    store(kMinistry, {{.kekv = 2210, .kfd = 11010100, .sutvf = 1},
                      {.kekv = 2210, .kfd = 25010100, .sutvf = 2},
                      {.kekv = 2111, .kfd = 20810000, .sutvf = 3}});
    // Puts 20810000 among the income codes for this test; the fixture has it only in the financing
    // book.
    fill(QStringLiteral("kldoh.dbf"), {{11010100, QStringLiteral("Податок на доходи")},
                                       {25010100, QStringLiteral("Плата за послуги")},
                                       {20810000, QStringLiteral("Інший дохід")}});
    auto w = open(1, texts(123, 2111));
    ASSERT_EQ(w->list.rowCount(), 3);
    // Its own code's rows hold 25010100 already.
    EXPECT_FALSE(editCell(*w, 0, "Kr", "25010100"));
    EXPECT_EQ(ui.texts(), QStringList{kIncomeTwice});
    // The change row's code holds 20810000, its own code's rows do not.
    ui.clearShown();
    EXPECT_TRUE(editCell(*w, 0, "Kr", "20810000"));
    EXPECT_TRUE(ui.texts().isEmpty());
    // Record 1 has the new code and still 2210. The refused attempt left no trace, and 20810000
    // now stands under both 2210 and 2111.
    EXPECT_EQ(stored(kMinistry, kColumns),
              (QStringList{"123|2210|10|20810000|0|1", "123|2210|10|25010100|0|2", "123|2111|10|20810000|0|3"}));
}

// Two listed receipts of one code and amount under two economic codes, a deleted record before
// them; another copy compacts the table while the window is open, which moves each one record up,
// so the number read for the first names the second, of the same code and amount. A change or a
// delete of the first then writes nothing (not the second), says so, and the list is read again;
// the next write goes to the receipt shown.
TEST_F(SutvfZmTest, AfterAnotherCopyCompactsTheTableNoOtherReceiptIsChangedOrDeleted) {
    const QStringList before{"123|2111|10|11010100|0|1", "123|2210|10|11010100|0|1"};
    // Shows the record number the window holds beside the economic code, the one field that tells
    // the two receipts apart.
    const auto listed = [](const TSutvfGrid& w) {
        QStringList out;
        for (int r = 0; r < w.list.rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(w.list.value(r, "REC").toString(), w.list.value(r, "KEKV").toString());
        return out;
    };
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "change");
        store(kMinistry, {{.kekv = 2111, .kfd = 11010100, .sutvf = 1},
                          {.kekv = 2111, .kfd = 11010100, .sutvf = 1},
                          {.kekv = 2210, .kfd = 11010100, .sutvf = 1}});
        {
            // The block closes the file before the window opens. Index 0 here is the record the
            // list would number 1, so the listed receipts start at 2.
            dbf::DbfFile f(path(kMinistry), dbf::DbfFile::ReadWrite);
            f.setDeleted(0, true);
        }
        auto w = open(1, texts(123, 2111));
        ASSERT_EQ(listed(*w), (QStringList{"2:2111", "3:2210"}));
        // Records 2 and 3 become 1 and 2, while the window still holds 2 for its first row, which
        // is now the 2210 receipt.
        compactTable(*data, kMinistry, QStringLiteral("Zzminf.Dbf"), QStringLiteral("ZminfTmp.Dbf"));
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            EXPECT_FALSE(ia::guarded([&] { w->acDeleteItem1Click(); }));
            EXPECT_EQ(ui.texts(), (QStringList{kAskDelete, "Запис не знайдено в таблиці Zmnvf_26.dbf: його не вилучено!"}));
        } else {
            EXPECT_FALSE(editCell(*w, 0, "SUTVF", "5"));
            EXPECT_EQ(ui.texts(), QStringList{"Запис не знайдено в таблиці Zmnvf_26.dbf: зміни не внесено!"});
        }
        EXPECT_EQ(stored(kMinistry, kColumns), before);
        EXPECT_EQ(listed(*w), (QStringList{"1:2111", "2:2210"}));
        // The first row is still current after the list is read again, so the repeated command
        // below meets the same receipt.
        EXPECT_EQ(w->list.currentRow(), 0);
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            w->acDeleteItem1Click();
            EXPECT_EQ(stored(kMinistry, kColumns), QStringList{"123|2210|10|11010100|0|1"});
        } else {
            EXPECT_TRUE(editCell(*w, 0, "SUTVF", "5"));
            EXPECT_EQ(stored(kMinistry, kColumns), (QStringList{"123|2111|10|11010100|0|5", "123|2210|10|11010100|0|1"}));
        }
        // The repeated delete shows only its question and the repeated change nothing.
        EXPECT_TRUE(ui.texts().size() <= 1) << ui.texts().join('\n').toStdString();
    }
}

TEST_F(SutvfZmTest, TheModeChoosesTheRegistersTable) {
    const struct {
        int mode;
        const QString& table;
        const QString& untouched;
    } cases[] = {{1, kMinistry, kMainUnit}, {0, kMinistry, kMainUnit}, {11, kMainUnit, kMinistry}, {12, kMainUnit, kMinistry}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        store(k.table, {{.kfd = 11010100, .sutvf = 1}});
        // The other table holds the same receipt with amount 9, so reading or writing the wrong
        // table would show in the list or in its record.
        store(k.untouched, {{.kfd = 11010100, .sutvf = 9}});
        auto w = open(k.mode);
        EXPECT_EQ(w->formMode(), k.mode);
        EXPECT_EQ(listOf(*w), QStringList{"220|11010100|1.00|Податок на доходи"});
        addRow(*w, "25010100", "2");
        // Stores the pending row and leaves a blank new one in the list, which must not reach the
        // table.
        w->acInsertItem4Click();
        EXPECT_TRUE(editCell(*w, 0, "SUTVF", "3"));
        EXPECT_EQ(stored(k.table, kColumns), (QStringList{"123|2111|10|11010100|0|3", "123|2111|10|25010100|0|2"}));
        EXPECT_EQ(stored(k.untouched, kColumns), QStringList{"123|2111|10|11010100|0|9"});
        ui.clearShown();
    }
}

TEST_F(SutvfZmTest, CommandsAndTheirTexts) {
    store(kMinistry, {{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    EXPECT_EQ(w->objectName(), "frmSutvfZm");
    EXPECT_EQ(w->windowTitle(), "Інші надходження ( доходи, фінансування )");
    EXPECT_EQ(w->cxGrid1->columns()[w->cxGrid1->columnOf("SUTVF")].caption, "Сума змін доходів (фінанс.)");
    // A new row without a code stops the next Add; no further row.
    w->acInsertItem4Click();
    // The first Add made the blank row 1; this one is refused because of it, so the list stays at
    // two rows.
    w->acInsertItem4Click();
    EXPECT_EQ(ui.texts(), QStringList{kIncomeMissing});
    EXPECT_EQ(w->list.rowCount(), 2);
    // A new row never stored is only marked.
    ui.clearShown();
    ui.answer(true);
    w->acDeleteItem1Click();
    EXPECT_EQ(w->stateOf(1), TSutvfGrid::Deleted);
    EXPECT_EQ(ui.texts(), QStringList{kAskDelete});
    EXPECT_EQ(stored(kMinistry, kColumns), QStringList{"123|2111|10|11010100|0|1"});
    // OK on a stored row closes.
    w->list.setCurrentRow(0);
    w->BitBtn2Click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The one queued answer was used, so the delete did ask.
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(SutvfZmTest, SwitchingTheKindDropsAnUnsavedRowAndAMissingBookIsNamedKlDoh) {
    store(kMinistry, {{.kfb = 20810000, .sutvf = 8}});
    auto w = open();
    w->acInsertItem4Click();
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    EXPECT_EQ(listOf(*w), QStringList{"220|20810000|8.00|Кошти на початок періоду"});
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Income);
    // Back on income the list is empty: the row added at the start was dropped, not kept aside.
    EXPECT_TRUE(listOf(*w).isEmpty());
    // Only the NDI book goes, the copy in the data folder stays. The switch still fails and the
    // kind falls back to income.
    QFile::remove(ndiPath(QStringLiteral("klfin.dbf")));
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    EXPECT_EQ(ui.texts(), QStringList{"Файл KlDoh.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"});
    EXPECT_EQ(w->kind(), TSutvfGrid::Income);
}

TEST_F(SutvfZmTest, FooterShowsKopecksOnlyWhenTheSumHasThem) {
    settings().SumK = QStringLiteral("коп.");
    // With kopecks 10.5 + 2 gives "12.50"; 10 + 2 is whole and gives "12".
    const struct {
        double a, b;
        const char* footer;
    } cases[] = {{10.5, 2, "12.50"}, {10, 2, "12"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.footer);
        store(kMinistry, {{.kfd = 11010100, .sutvf = k.a}, {.kfd = 25010100, .sutvf = k.b}});
        auto w = open();
        EXPECT_EQ(w->cxGrid1->footerText(w->cxGrid1->columnOf("SUTVF")), k.footer);
    }
}

TEST_F(SutvfZmTest, EditSutvfZmOpensOnlyWhatItCouldFill) {
    store(kMinistry, {{.kfd = 11010100, .sutvf = 1}});
    const struct {
        // A position in texts(): 2 is NR, 4 the date, 11 KEKV. A single blank is quoted as "" in
        // the message, so the text is trimmed first, and 31.02.2026 is refused as a day that does
        // not exist.
        int at;  // the text spoiled
        const char* text;
        const char* message;
    } cases[] = {
        {2, "7a", "\"7a\" не є цілим числом."},
        {4, "", "\"\" не є датою."},
        {4, "31.02.2026", "\"31.02.2026\" не є датою."},
        {11, " ", "\"\" не є цілим числом."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        QStringList t = texts();
        t[k.at] = QString::fromUtf8(k.text);
        ui.clearShown();
        EditSutvfZm(1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(k.message)});
        // No window was opened on the spoiled text; only the message appeared.
        EXPECT_TRUE(ui.unscripted().isEmpty());
    }
    // The window runs modally over the main spending unit's table in its modes.
    ui.clearShown();
    QStringList seen;
    // The handler acts as the user during the modal run. It is chosen by object name, and the cast
    // below depends on that name belonging to TfrmSutvfZm.
    ui.onModal("frmSutvfZm", [&](QDialog* d) {
        auto* w = static_cast<TfrmSutvfZm*>(d);
        seen = listOf(*w);
        addRow(*w, "25010100", "2");
        // The first OK stores the row and keeps the window open, the second closes it.
        w->BitBtn2Click();
        w->BitBtn2Click();
        return w->result();
    });
    const QStringList t = texts();
    EditSutvfZm(12, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
    // Mode 12 reads the main unit's table, still empty from SetUp; the ministry's receipt stored
    // above must not be listed.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{kStored});
    EXPECT_EQ(stored(kMainUnit, kColumns), QStringList{"123|2111|10|25010100|0|2"});
    EXPECT_EQ(stored(kMinistry, kColumns), QStringList{"123|2111|10|11010100|0|1"});
}
