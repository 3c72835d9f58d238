// The other receipts editor: its list, checks, writes by record, delete, kind switch and footer,
// the code picker and the help window.

#include "app/Maintenance.h"
#include "estimates/clDoh.h"
#include "estimates/clSutvf.h"
#include "estimates/clSutvfHlp.h"

#include "platform/dbf/DbfFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"
#include "support/TwoCopies.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTextEdit>

#include <ostream>

// Drives the receipts editor against a DBF table and its two code books, then compares what the
// grid shows with what the table holds. A test usually fills the table with store(), builds the
// editor with open(), acts through addRow(), editCell() or the click handlers, and reads the
// outcome with listOf() and table(). Message boxes and modal windows go to the scripted `ui`, so
// an answer or a handler has to be queued before the call that raises the dialog. The book behind
// the picker is the shared dm->dxMemR_DF, which the editor reloads when it opens and when the kind
// is switched, and several tests check its content.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The digits 26 agree with the year 2026 that SetUp sets as today; table() and the raw SQL in the
// tests spell the same name out, so these have to change together.
const QString kTable = QStringLiteral("Zvdbf_26.dbf");
const QString kIncomeMissing = QStringLiteral("Не вказано код класифікації доходів!");
const QString kIncomeUnknown = QStringLiteral("Не вірний код класифікації доходів!");
const QString kIncomeNoSum = QStringLiteral("Відсутня сума доходу!");
const QString kIncomeTwice = QStringLiteral("Цей код доходів вже внесено в базу інших надходжень!");
const QString kStored = QStringLiteral("Запис внесено в базу інших надходжень ( інші доходи, фінансування )!");
// Compared as a whole, so the spaces around the line break count as well.
const QString kAskDelete =
    QStringLiteral("Ви бажаєте вилучити запис \r\n з бази інших надходжень ( інші доходи, фінансування ) ?");

// A stored receipt, by the columns that matter here.
struct Receipt {
    // The defaults are the same key that estimate() gives, so a receipt written as {.kfd = ...,
    // .sutvf = ...} belongs to the editor open() builds, and naming one more field moves it out of
    // that editor. Designated initializers must follow the declaration order, so reordering the
    // fields breaks the calls.
    int sk = 10;
    int kpol = 123;
    int kpk = 1011010;
    int kfk = 0;
    int kekv = 2111;
    // An income receipt has its code here and 0 in kfb; a financing receipt has it the other way
    // round. The editor's two lists are told apart by this.
    qint64 kfd = 0;
    qint64 kfb = 0;
    double sutvf = 0;
    // Shown again as the state of a stored row: stateOf() gives 101 for it, while an unsaved row
    // has 49 in the same column of listOf().
    int kvk = 101;
};

}  // namespace

// Fixture that gives a test an empty receipts table, two small books and fixed settings. The
// helpers know the column order of the table and of the list, so a change to either order has to
// be made in store(), table(), estimate() and listOf() together with the expected strings.
class SutvfTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 3, 10));
        // With this budget kind and level 1 an insert stores KPK with KFK 0, and VZL 0.
        // TheInsertStoresTheKeptValues goes through other combinations.
        settings().VidB = QStringLiteral("ДБ");
        // Under this setting the grid shows whole amounts, 1000.5 as 1 001. listOf() reads the
        // values behind the cells, so its two decimals do not depend on it.
        settings().SumK = QStringLiteral("грн.");
        settings().cxRiv = QStringLiteral("1");
        // The codes are chosen to overlap: 11010100 is in both books, 25010100 in the income book
        // alone and 20810000 in the financing book alone. That lets one code be valid, unknown or
        // a different receipt depending on the kind shown.
        fill(QStringLiteral("kldoh.dbf"), {{11010100, QStringLiteral("Податок на доходи")},
                                           {25010100, QStringLiteral("Плата за послуги")}});
        fill(QStringLiteral("klfin.dbf"), {{20810000, QStringLiteral("Кошти на початок періоду")},
                                           {11010100, QStringLiteral("Інше фінансування")}});
        // The annual dialog keeps copies of the books in the data folder for the list's names.
        for (const QString& book : {QStringLiteral("kldoh.dbf"), QStringLiteral("klfin.dbf")})
            ASSERT_TRUE(QFile::copy(ndiPath(book), folder + "/" + book));
        // The structure is registered under the name Zzdbf.Dbf, while the file is made under the
        // name of the year's table.
        schema::createTable(*schema::findTable(QStringLiteral("Zzdbf.Dbf")), tablePath());
    }
    void TearDown() override {
        // A null date takes back the one set in SetUp, so that a later test does not run on 10
        // March 2026.
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString tablePath() const { return folder + "/" + kTable; }

    // Appends by position: BUDGET, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, KFD, KFB, SUTVF.
    // The literals for BUDGET, SRK and UZL (0100000000, 3, 5) have to equal those in estimate(),
    // or the editor would not list the receipts.
    void store(const QList<Receipt>& receipts) {
        dbf::DbfFile file(tablePath(), dbf::DbfFile::ReadWrite);
        for (const Receipt& r : receipts)
            file.append({QStringLiteral("0100000000"), 3, r.kvk, r.kpol, 5, 0, r.kpk, r.kfk, r.kekv, r.sk, r.kfd, r.kfb,
                         r.sutvf});
    }

    // The table, record by record: SK|KPOL|KPK|KFK|KEKV|KFD|KFB|SUTVF|KVK.
    QStringList table() {
        return dataRows(QStringLiteral("SELECT SK, KPOL, KPK, KFK, KEKV, KFD, KFB, SUTVF, KVK FROM Zvdbf_26"));
    }

    // The texts go in the order BUDGET, SK, UZL, SRK, KVK, KPOL, KPK, KFK, KEKV, which is not the
    // table's order. The budget code is padded with spaces on purpose: it still has to match the
    // unpadded one that store() writes.
    static TfrmSutvf::EstimateRow estimate(int sk = 10, int kpol = 123, int kekv = 2111) {
        return TfrmSutvf::parseRow({QStringLiteral(" 0100000000 "), QString::number(sk), QStringLiteral("5"),
                                    QStringLiteral("3"), QStringLiteral("101"), QString::number(kpol),
                                    QStringLiteral("1011010"), QStringLiteral("0"), QString::number(kekv)});
    }

    // Building the window and filling it are two steps; without load() the list would have no
    // receipts. The window is not shown or run modally, so result() stays Rejected until a handler
    // closes it.
    std::unique_ptr<TfrmSutvf> open(const TfrmSutvf::EstimateRow& row = estimate()) {
        auto w = std::make_unique<TfrmSutvf>(row);
        w->load();
        return w;
    }

    // The list: Kvk|Kr|SUTVF|N_kr.
    static QStringList listOf(const TSutvfGrid& w) {
        QStringList out;
        for (int r = 0; r < w.list.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(w.list.value(r, "Kvk").toString(), w.list.value(r, "Kr").toString(),
                            w.list.value(r, "SUTVF").value<Currency>().toString(2),
                            w.list.value(r, "N_kr").toString());
        return out;
    }

    // Types a cell as the grid does; true when the value was taken.
    static bool editCell(TSutvfGrid& w, int row, const QString& field, const QString& text) {
        const int col = w.cxGrid1->columnOf(field);
        w.list.setCurrentRow(row);  // a click on the cell makes its row current first
        // False here means that the cell did not go into editing at all; the caller sees it as a
        // value not taken.
        if (!w.cxGrid1->cells().begin(row, col))
            return false;
        w.cxGrid1->cells().setText(text);
        const bool ok = w.cxGrid1->cells().commit();
        // A refused value would leave the cell in editing, so it is cancelled before the next step
        // of the test.
        if (!ok)
            w.cxGrid1->cells().cancel();
        return ok;
    }

    // Adds a row and types its code and amount.
    static void addRow(TSutvfGrid& w, const QString& code, const QString& amount) {
        // Add first deals with an unsaved row already in the list: a complete one is stored, a
        // faulty one stops the Add. In the second case the last row is still the old one and the
        // values below would be typed into it, so call this on a list without a faulty new row.
        w.acInsertItem4Click();
        const int row = w.list.rowCount() - 1;
        // An empty text means that the cell is not touched, which leaves code 0 or amount 0. To
        // type an empty text into a cell, call editCell() itself.
        if (!code.isEmpty())
            editCell(w, row, "Kr", code);
        if (!amount.isEmpty())
            editCell(w, row, "SUTVF", amount);
    }

    // The picker answers by choosing the book's row of `code` (0: it is cancelled).
    void pickOnce(qint64 code) {
        // Serves a single opening of the picker, so it is called again before each further click.
        ui.onModal([code](QDialog*) {
            if (code == 0)
                return int(QDialog::Rejected);
            // SelectDoh() takes its answer from the current row of the shared book, so moving that
            // row is the choice. A code missing from the loaded book cannot be picked this way.
            dm->dxMemR_DF.locate("Kr", {code});
            return int(QDialog::Accepted);
        });
    }
};

// The second to fifth receipts differ from the editor's key in one column apiece, so a filter that
// forgot one of these columns would let a row through.
TEST_F(SutvfTest, OpeningListsTheReceiptsOfItsOwnRowWithTheirNames) {
    store({{.kfd = 11010100, .sutvf = 1000.5},
           {.kpol = 124, .kfd = 11010100, .sutvf = 7},           // another spending unit
           {.kekv = 2210, .kfd = 11010100, .sutvf = 8},          // another economic code
           {.sk = 20, .kfd = 11010100, .sutvf = 9},              // another row kind
           {.kpk = 1011020, .kfd = 11010100, .sutvf = 10},       // another programme
           {.kfb = 20810000, .sutvf = 300},                      // financing
           {.kfd = 99999999, .sutvf = 11}});                     // a code the book lacks
    auto w = open();
    // The receipt with an unknown code is listed with an empty name and not dropped, so that the
    // user can still see and correct it.
    EXPECT_EQ(listOf(*w), (QStringList{"101|11010100|1000.50|Податок на доходи", "101|99999999|11.00|"}));
    EXPECT_EQ(w->list.value(0, "REC").toLongLong(), 1);
    // REC is the record number in the table counted from 1, not the row of the list: the second
    // row shown is the seventh record stored. Later writes find the receipt through this number.
    EXPECT_EQ(w->list.value(1, "REC").toLongLong(), 7);
    EXPECT_EQ(w->windowTitle(), "Інші надходження ( доходи, фінансування )");
    EXPECT_EQ(dm->dxMemR_DF.rowCount(), 2);
    EXPECT_EQ(dm->dxMemR_DF.value(0, "Namep").toString(), "Податок на доходи");

    // Changing the index runs the whole switch: the list is read again for the other code column
    // and the picker's book is replaced.
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    EXPECT_EQ(w->kind(), TSutvfGrid::Financing);
    EXPECT_EQ(listOf(*w), QStringList{"101|20810000|300.00|Кошти на початок періоду"});
    EXPECT_EQ(dm->dxMemR_DF.value(0, "Kr").toLongLong(), 20810000);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(SutvfTest, AnEditorForAnotherRowKindListsChangesAndDeletesItsRows) {
    store({{.sk = 20, .kfd = 11010100, .sutvf = 9}, {.kfd = 11010100, .sutvf = 1}});
    auto w = open(estimate(20));
    ASSERT_EQ(listOf(*w), QStringList{"101|11010100|9.00|Податок на доходи"});
    EXPECT_TRUE(editCell(*w, 0, "SUTVF", "19"));
    // Allowed because the code is free within row kind 20; the check for duplicates stays inside
    // the editor's own key.
    EXPECT_TRUE(editCell(*w, 0, "Kr", "25010100"));
    EXPECT_EQ(table(), (QStringList{"20|123|1011010|0|2111|25010100|0|19|101", "10|123|1011010|0|2111|11010100|0|1|101"}));
    addRow(*w, "11010100", "4");
    // This second Add is what stores the row typed above; it then opens a further empty one.
    w->acInsertItem4Click();
    EXPECT_EQ(table().last(), "20|123|1011010|0|2111|11010100|0|4|101");
    ui.answer(true);
    // Add has made the new row current, and delete works on the current row.
    w->list.setCurrentRow(0);
    w->acDeleteItem1Click();
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|1|101", "20|123|1011010|0|2111|11010100|0|4|101"}));
}

TEST_F(SutvfTest, EachSpendingUnitsEditorTouchesOnlyItsOwnRows) {
    store({{.kpol = 124, .kfd = 11010100, .sutvf = 7}, {.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    ASSERT_EQ(listOf(*w), QStringList{"101|11010100|1.00|Податок на доходи"});
    // The other unit's receipt with the same code is no duplicate of this one's.
    EXPECT_TRUE(editCell(*w, 0, "Kr", "25010100"));
    EXPECT_TRUE(editCell(*w, 0, "SUTVF", "2"));
    ui.answer(true);
    w->acDeleteItem1Click();
    EXPECT_EQ(table(), QStringList{"10|124|1011010|0|2111|11010100|0|7|101"});
    // The question is the only box, so neither of the two edits above raised a message.
    EXPECT_TRUE(ui.texts() == QStringList{kAskDelete});
}

TEST_F(SutvfTest, AddAndOkCheckTheNewRowInOrder) {
    store({{.kfd = 11010100, .sutvf = 1}});
    struct Case {
        const char* code;
        const char* amount;
        QString message;
        ia::BoxKind box;
    };
    // Each case spoils one thing and leaves the rest of the row good, so the message shows which
    // check caught it. An untouched code and a typed 0 count alike as missing. The duplicate comes
    // in another kind of box than the first four.
    const Case cases[] = {
        {"", "5", kIncomeMissing, ia::BoxKind::AppError},
        {"0", "5", kIncomeMissing, ia::BoxKind::AppError},
        {"12345678", "5", kIncomeUnknown, ia::BoxKind::AppError},
        {"25010100", "", kIncomeNoSum, ia::BoxKind::AppError},
        {"11010100", "5", kIncomeTwice, ia::BoxKind::Error},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(k.code, k.amount).toStdString());
        // Add and OK run the same checks on the unsaved row. Each pass opens its own window, so
        // the faulty row of the pass before is gone.
        for (bool byOk : {false, true}) {
            auto w = open();
            addRow(*w, k.code, k.amount);
            ui.clearShown();
            if (byOk)
                w->BitBtn2Click();
            else
                w->acInsertItem4Click();
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown()[0].text, k.message);
            EXPECT_EQ(ui.shown()[0].kind, k.box);
            EXPECT_EQ(w->list.rowCount(), 2);  // no further row
            EXPECT_EQ(w->stateOf(1), TSutvfGrid::New);
            // Rejected is also the starting value of a dialog's result, so this tells that OK did
            // not close the window.
            EXPECT_EQ(w->result(), QDialog::Rejected);
            EXPECT_EQ(table().size(), 1);
        }
    }
}

// Two copies of the program on one data folder, each with the other receipts of one estimate row
// open: of two receipts of one code stored at the same moment one goes in and the other copy gets
// the duplicate's message; so for a stored receipt whose code is changed to the same code.
TEST_F(SutvfTest, OfTwoCopiesStoringOneCodeAtOnceOneStoresIt) {
    auto first = open();
    addRow(*first, "25010100", "5");
    // Both windows are open, with their rows typed, before either is stored. Neither list can show
    // the other's receipt, so the duplicate has to be found in the table at the time of the write.
    auto second = open();
    addRow(*second, "25010100", "6");
    const auto pressOk = [&](TSutvfGrid& w) {
        ui.clearShown();
        w.BitBtn2Click();
        return ui.texts();
    };
    twocopies::AtOnce at = twocopies::saveAtOnce([&] { return pressOk(*first); }, [&] { return pressOk(*second); });
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, QStringList{kStored});
    EXPECT_EQ(at.second.shown, QStringList{kIncomeTwice});
    // Amount 5 is the first copy's; the 6 of the second left no record.
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|5|101"});

    // Both stored rows of one list take the same new code.
    store({{.kfd = 11010101, .sutvf = 2}});
    first = open();
    second = open();
    const auto typeCode = [&](TSutvfGrid& w, int row) {
        ui.clearShown();
        editCell(w, row, "Kr", "11010100");
        return ui.texts();
    };
    at = twocopies::saveAtOnce([&] { return typeCode(*first, 1); }, [&] { return typeCode(*second, 0); });
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, QStringList());
    EXPECT_EQ(at.second.shown, QStringList{kIncomeTwice});
    // The first copy's change of the second record went in; the first record keeps 25010100
    // because the second copy was refused.
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|25010100|0|5|101", "10|123|1011010|0|2111|11010100|0|2|101"}));
}

TEST_F(SutvfTest, FinancingChecksSpeakOfFinancing) {
    store({{.kfb = 20810000, .sutvf = 1}});
    auto w = open();
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    // Each code reaches a different check: 25010100 is in the income book but not in the financing
    // book, 11010100 is in the financing book and so gets as far as the amount, and 20810000 is
    // the receipt stored above.
    const struct {
        const char* code;
        const char* amount;
        const char* message;
    } cases[] = {
        {"0", "5", "Не вказано код класифікації фінансування!"},
        {"25010100", "5", "Не вірний код класифікації фінансування!"},
        {"11010100", "", "Відсутня сума фінансування!"},
        {"20810000", "5", "Цей код фінансування вже внесено в базу інших надходжень!"},
    };
    for (const auto& k : cases) {
        w->cxRadioGroup1->setItemIndex(TSutvfGrid::Income);  // drops the row of the case before
        w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
        addRow(*w, k.code, k.amount);
        ui.clearShown();
        w->BitBtn2Click();
        EXPECT_EQ(ui.texts(), QStringList{k.message});
    }
    // The income code under financing is another receipt.
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Income);
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    addRow(*w, "11010100", "6");
    ui.clearShown();
    w->BitBtn2Click();
    EXPECT_EQ(ui.texts(), QStringList{kStored});
    // Under financing the code goes to KFB and KFD stays 0.
    EXPECT_EQ(table().last(), "10|123|1011010|0|2111|0|11010100|6|101");
}

TEST_F(SutvfTest, OkStoresTheNewRowAndStaysThenCloses) {
    auto w = open();
    addRow(*w, "11010100", "1000.5");
    // The name is looked up as soon as the code is typed, before anything is stored.
    EXPECT_EQ(w->list.value(0, "N_kr").toString(), "Податок на доходи");
    w->BitBtn2Click();
    EXPECT_EQ(ui.shown(), (QList<Shown>{Shown{ia::BoxKind::Information, "Information", kStored}}));
    EXPECT_EQ(w->result(), QDialog::Rejected);
    // After the store the row is an ordinary one: its state has gone from 49 to the KVK 101 and,
    // as checked next, it has its record number, so a later edit can be written to that record
    // without loading the list again.
    EXPECT_EQ(listOf(*w), QStringList{"101|11010100|1000.50|Податок на доходи"});
    EXPECT_EQ(w->list.value(0, "REC").toLongLong(), 1);
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|11010100|0|1000.5|101"});
    w->BitBtn2Click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The second OK finds nothing unsaved, so it closes the window without adding a record.
    EXPECT_EQ(table().size(), 1);
}

TEST_F(SutvfTest, TheInsertStoresTheKeptValues) {
    struct Case {
        QString vidB;
        QString riv;
        QString row;  // the stored record: BUDGET|SRK|KVK|KPOL|UZL|VZL|KPK|KFK|KEKV|SK|KFD|KFB|SUTVF
    };
    // The same estimate row is stored differently by setting. Level 1 gives VZL 0, while levels 2
    // and 3 take the 7 loaded below. The first budget kind keeps KPK 1011010 and writes KFK 0; the
    // other writes KPK 0 and keeps KFK 90.
    const Case cases[] = {
        {"ДБ", "1", "0100000000|3|101|123|5|0|1011010|0|2111|10|25010100|0|12.35|"},
        {"ДБ", "2", "0100000000|3|101|123|5|7|1011010|0|2111|10|25010100|0|12.35|"},
        {"ТКВМБ", "3", "0100000000|3|101|123|5|7|0|90|2111|10|25010100|0|12.35|"},
    };
    Tdm::load(dm->dxMemR_FPO, *data, QStringLiteral("SELECT 7 AS Vzl"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row.toStdString());
        // Starts each case with an empty table, which the row count of 1 below relies on.
        schema::createTable(*schema::findTable(QStringLiteral("Zzdbf.Dbf")), tablePath());
        settings().VidB = k.vidB;
        settings().cxRiv = k.riv;
        // Both KPK and KFK are given, so it is the setting that decides which of them reaches the
        // record.
        auto w = open(TfrmSutvf::parseRow({"0100000000", "10", "5", "3", "101", "123", "1011010", "90", "2111"}));
        addRow(*w, "25010100", "12.345");
        // Add stores the complete row and opens the next one, hence the two rows in the list
        // below.
        w->acInsertItem4Click();
        sql::Query q(*data, QStringLiteral("SELECT * FROM Zvdbf_26"));
        q.exec();
        ASSERT_EQ(q.rowCount(), 1);
        QString stored;
        for (int c = 0; c < q.columnCount(); ++c)
            stored += q.value(0, c).toString() + '|';
        EXPECT_EQ(stored, k.row);
        // The typed 12.345 is rounded to 12.35 in the list as well as in the table. If they
        // differed, a later write that compares the record with the values read would be refused.
        EXPECT_EQ(w->list.value(0, "SUTVF").value<Currency>(), Currency::parse("12.35"));
        EXPECT_EQ(w->list.rowCount(), 2);
        // The editor reads its own rows back.
        auto again = open(TfrmSutvf::parseRow({"0100000000", "10", "5", "3", "101", "123", "1011010", "90", "2111"}));
        EXPECT_EQ(listOf(*again), QStringList{"101|25010100|12.35|Плата за послуги"});
    }
}

TEST_F(SutvfTest, SwitchingTheKindDropsTheUnsavedRow) {
    store({{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    addRow(*w, "25010100", "3");
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    // Neither row belongs to financing: the stored receipt is an income one and the unsaved row
    // went with the switch, without a question or a message.
    EXPECT_TRUE(w->list.isEmpty());
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Income);
    EXPECT_EQ(listOf(*w), QStringList{"101|11010100|1.00|Податок на доходи"});
    EXPECT_EQ(table().size(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(SutvfTest, AMissingBookOnSwitchingKeepsTheWindowAsItWas) {
    store({{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    addRow(*w, "25010100", "3");
    // Removes the book in NDI alone; the copy in the data folder, which serves the list's names,
    // is still there.
    QFile::remove(ndiPath("klfin.dbf"));
    w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
    EXPECT_EQ(ui.shown(), (QList<Shown>{Shown{ia::BoxKind::Message, ia::applicationTitle(),
                                              "Файл KlDoh.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI"}}));
    EXPECT_EQ(w->cxRadioGroup1->itemIndex(), TSutvfGrid::Income);
    EXPECT_EQ(w->kind(), TSutvfGrid::Income);
    // Unlike a switch that succeeds, a failed one keeps the unsaved row. So the new book has to be
    // read before the list is touched.
    EXPECT_EQ(listOf(*w), (QStringList{"101|11010100|1.00|Податок на доходи", "49|25010100|3.00|Плата за послуги"}));
    // The picker's book has to stay with the kind shown, or the picker would offer financing codes
    // for an income list.
    EXPECT_EQ(dm->dxMemR_DF.value(0, "Kr").toLongLong(), 11010100);
}

// A book of NDI that is there but does not read is told as a book that could not be read, with
// why; the list's own failure (the data folder's copy of the book) is told in its own words. Either
// way the window stays as it was, the book of the kind shown included.
TEST_F(SutvfTest, AnUnreadableBookOnSwitchingIsNamedAsUnreadAndKeepsTheWindowAsItWas) {
    const struct {
        const char* name;
        bool inNdi;
        tablefile::Broken how;
    } cases[] = {
        {"NDI, wrong header length", true, tablefile::Broken::WrongHeaderLength},
        {"NDI, garbage", true, tablefile::Broken::Garbage},
        {"data folder, wrong header length", false, tablefile::Broken::WrongHeaderLength},
    };
    store({{.kfd = 11010100, .sutvf = 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        const QString book = c.inNdi ? ndiPath("klfin.dbf") : folder + "/klfin.dbf";
        ASSERT_TRUE(QFile::copy(book, book + ".sound"));
        ASSERT_TRUE(tablefile::breakTable(book, c.how));
        ui.clearShown();
        w->cxRadioGroup1->setItemIndex(TSutvfGrid::Financing);
        // Setting the radio group back to income must not start a second switch with a report of
        // its own, so one message is expected.
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(" | ").toStdString();
        const QString told = ui.texts()[0];
        if (c.inNdi) {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Message);
            EXPECT_TRUE(told.startsWith("Не вдалося прочитати довідник KlFin.dbf.\r\n")) << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\nПеревірте цей файл у папці ...\\NDI")) << told.toStdString();
        } else {
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        }
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(book))) << told.toStdString();
        EXPECT_FALSE(told.contains("не знайдено")) << told.toStdString();
        EXPECT_EQ(w->cxRadioGroup1->itemIndex(), TSutvfGrid::Income);
        EXPECT_EQ(w->kind(), TSutvfGrid::Income);
        EXPECT_EQ(listOf(*w), QStringList{"101|11010100|1.00|Податок на доходи"});
        EXPECT_EQ(dm->dxMemR_DF.value(0, "Kr").toLongLong(), 11010100);
        w.reset();
        // QFile::rename does not overwrite an existing file, so the broken book has to go before
        // the sound one gets its name back.
        ASSERT_TRUE(QFile::remove(book));
        ASSERT_TRUE(QFile::rename(book + ".sound", book));
    }
}

TEST_F(SutvfTest, PickingACode) {
    store({{.kfd = 11010100, .sutvf = 1}, {.kfd = 25010100, .sutvf = 2}});
    auto w = open();
    // A cancelled picker on a new row gives back its code 0, which is no code of the book.
    w->acInsertItem4Click();
    pickOnce(0);
    // The button works for the current row, which is the one just added.
    w->cxKrPropertiesButtonClick();
    EXPECT_EQ(ui.texts(), QStringList{kIncomeUnknown});
    EXPECT_EQ(w->list.value(2, "Kr").toLongLong(), 0);
    // A picked code on a new row, with its name.
    ui.clearShown();
    pickOnce(25010100);
    w->cxKrPropertiesButtonClick();
    EXPECT_TRUE(ui.shown().isEmpty());
    // Picking sets code and name; the amount stays 0 and the row stays unsaved.
    EXPECT_EQ(listOf(*w).last(), "49|25010100|0.00|Плата за послуги");
    // A stored row: a cancelled picker keeps code and name and writes nothing.
    w->list.setCurrentRow(0);
    pickOnce(0);
    w->cxKrPropertiesButtonClick();
    EXPECT_EQ(listOf(*w).first(), "101|11010100|1.00|Податок на доходи");
    EXPECT_TRUE(ui.shown().isEmpty());
    // A code stored for the row already is refused; the row keeps its stored code.
    pickOnce(25010100);
    w->cxKrPropertiesButtonClick();
    EXPECT_EQ(ui.shown(), (QList<Shown>{Shown{ia::BoxKind::Error, "Error", kIncomeTwice}}));
    EXPECT_EQ(listOf(*w).first(), "101|11010100|1.00|Податок на доходи");
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|1|101", "10|123|1011010|0|2111|25010100|0|2|101"}));
    // All four scripted pickers were opened, so each click above did reach the picker.
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(SutvfTest, TypingACodeOfAStoredRow) {
    // Two records alike, as an import may leave them: only the one typed over changes.
    store({{.kfd = 11010100, .sutvf = 1}, {.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    const struct {
        const char* text;
        QString message;  // empty: written
        const char* stored;
    } cases[] = {
        {"", kIncomeMissing, "11010100"},
        {"12345678", kIncomeUnknown, "11010100"},
        {"25010100", QString(), "25010100"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ui.clearShown();
        // A refused value has a message and a written one has none, so the return value and the
        // box have to agree.
        EXPECT_EQ(editCell(*w, 1, "Kr", k.text), k.message.isEmpty());
        EXPECT_EQ(ui.texts(), k.message.isEmpty() ? QStringList() : QStringList{k.message});
        EXPECT_EQ(w->list.value(1, "Kr").toString(), k.stored);
        EXPECT_EQ(table()[1], QStringLiteral("10|123|1011010|0|2111|%1|0|1|101").arg(k.stored));
        EXPECT_EQ(table()[0], "10|123|1011010|0|2111|11010100|0|1|101");
    }
    EXPECT_EQ(w->list.value(1, "N_kr").toString(), "Плата за послуги");
    // Back onto the code the other record holds: refused, the stored code stays.
    ui.clearShown();
    // Two records with one code may already exist, but a change that would make such a pair is
    // refused.
    EXPECT_FALSE(editCell(*w, 1, "Kr", "11010100"));
    EXPECT_EQ(ui.shown(), (QList<Shown>{Shown{ia::BoxKind::Error, "Error", kIncomeTwice}}));
    EXPECT_EQ(w->list.value(1, "Kr").toLongLong(), 25010100);
    EXPECT_EQ(table()[1], "10|123|1011010|0|2111|25010100|0|1|101");
}

TEST_F(SutvfTest, TypingAnAmount) {
    store({{.kfd = 11010100, .sutvf = 1}, {.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    EXPECT_FALSE(editCell(*w, 0, "SUTVF", "0"));
    EXPECT_EQ(ui.texts(), QStringList{kIncomeNoSum});
    // Rounded to two decimals before it is written, 250.456 to 250.46; the record with the same
    // key and code keeps its 1.
    EXPECT_TRUE(editCell(*w, 0, "SUTVF", "250.456"));
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|250.46|101", "10|123|1011010|0|2111|11010100|0|1|101"}));
    EXPECT_EQ(w->list.value(0, "SUTVF").value<Currency>(), Currency::parse("250.46"));
    // A new row changes only in the list, a deleted one too.
    addRow(*w, "25010100", "3");
    EXPECT_EQ(table().size(), 2);
    ui.answer(true);
    w->list.setCurrentRow(1);
    w->acDeleteItem1Click();
    ui.clearShown();
    // Amount 0 is accepted here although a stored row refuses it: a deleted row has no record
    // behind it, so it is neither checked nor written.
    EXPECT_TRUE(editCell(*w, 1, "SUTVF", "0"));
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|11010100|0|250.46|101"});
}

TEST_F(SutvfTest, AWriteToARecordChangedSinceTheLoadIsRefusedAndTheListShowsTheTable) {
    store({{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    // Another program changed the record meanwhile.
    Tdm::execute(*data, QStringLiteral("UPDATE Zvdbf_26 SET KFD = 25010100"));
    // The record number still exists, but the record no longer holds the code that was read, so
    // the write is refused. The list is then read again, which is why it shows 25010100
    // afterwards.
    EXPECT_FALSE(editCell(*w, 0, "SUTVF", "5"));
    EXPECT_EQ(ui.texts(), QStringList{"Запис не знайдено в таблиці Zvdbf_26.dbf: зміни не внесено!"});
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|1|101"});
    EXPECT_EQ(listOf(*w), QStringList{"101|25010100|1.00|Плата за послуги"});
    // And again before a delete.
    Tdm::execute(*data, QStringLiteral("UPDATE Zvdbf_26 SET SUTVF = 2"));
    ui.clearShown();
    ui.answer(true);
    // The refused delete makes guarded() return false. The texts below show the order: the
    // question comes first and the record is compared after the answer, so a change made while the
    // question is open is noticed too.
    EXPECT_FALSE(ia::guarded([&] { w->acDeleteItem1Click(); }));
    EXPECT_EQ(ui.texts(), (QStringList{kAskDelete, "Запис не знайдено в таблиці Zvdbf_26.dbf: його не вилучено!"}));
    EXPECT_EQ(listOf(*w), QStringList{"101|25010100|2.00|Плата за послуги"});
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|2|101"});
    // The list shows the record as it is: a change through it goes in.
    ui.clearShown();
    EXPECT_TRUE(editCell(*w, 0, "SUTVF", "5"));
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|5|101"});
}

// Receipts of the row with a deleted record before them: another copy's compaction of the table
// moves each one record up while the editor is open. A change or delete then writes nothing through
// the numbers read; the list is read again and the next write goes to the receipt shown.
TEST_F(SutvfTest, AfterAnotherCopyCompactsTheTableTheListIsReadAgainBeforeAnyWrite) {
    settings().Vrosp = QStringLiteral("інд.");  // its receipts table is compacted with the estimates
    // Records 1 to 3. The first is marked deleted below, so the editor lists the second and third
    // with REC 2 and 3.
    store({{.kfd = 25010100, .sutvf = 9}, {.kfd = 11010100, .sutvf = 1}, {.kfd = 25010100, .sutvf = 2}});
    {
        dbf::DbfFile f(tablePath(), dbf::DbfFile::ReadWrite);
        f.setDeleted(0, true);
    }
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "change");
        auto w = open();
        ASSERT_EQ(listOf(*w), (QStringList{"101|11010100|1.00|Податок на доходи", "101|25010100|2.00|Плата за послуги"}));
        // Compaction turns records 2 and 3 into 1 and 2. The editor still holds REC 2 for code
        // 11010100, but record 2 is now the receipt of 25010100, so writing by number alone would
        // change the wrong one, and REC 3 points past the end.
        CompressYearTables(*data);
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            EXPECT_FALSE(ia::guarded([&] { w->acDeleteItem1Click(); }));
            EXPECT_EQ(ui.texts(), (QStringList{kAskDelete, "Запис не знайдено в таблиці Zvdbf_26.dbf: його не вилучено!"}));
        } else {
            EXPECT_FALSE(editCell(*w, 0, "SUTVF", "5"));
            EXPECT_EQ(ui.texts(), QStringList{"Запис не знайдено в таблиці Zvdbf_26.dbf: зміни не внесено!"});
        }
        EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|1|101", "10|123|1011010|0|2111|25010100|0|2|101"}));
        // The refusal has read the list again, so the numbers are the new ones. The current row is
        // still the first, so the user's next attempt goes to the same receipt.
        EXPECT_EQ(w->list.value(0, "REC").toInt(), 1);
        EXPECT_EQ(w->list.value(1, "REC").toInt(), 2);
        EXPECT_EQ(w->list.currentRow(), 0);
        ui.clearShown();
        if (deleting) {
            ui.answer(true);
            w->acDeleteItem1Click();
            EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|2|101"});
        } else {
            EXPECT_TRUE(editCell(*w, 0, "SUTVF", "5"));
            EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|5|101", "10|123|1011010|0|2111|25010100|0|2|101"}));
            // The deleted record before them again, for the delete.
            Tdm::execute(*data, QStringLiteral("UPDATE Zvdbf_26 SET SUTVF = 1 WHERE SUTVF = 5"));
            // Compaction has dropped the deleted record for good, so the table is made anew for
            // the second pass of the loop.
            QFile::remove(tablePath());
            schema::createTable(*schema::findTable(QStringLiteral("Zzdbf.Dbf")), tablePath());
            store({{.kfd = 25010100, .sutvf = 9}, {.kfd = 11010100, .sutvf = 1}, {.kfd = 25010100, .sutvf = 2}});
            dbf::DbfFile f(tablePath(), dbf::DbfFile::ReadWrite);
            f.setDeleted(0, true);
        }
    }
}

TEST_F(SutvfTest, AFailedInsertLeavesTheRowNew) {
    auto w = open();
    addRow(*w, "11010100", "5");
    // The table goes after the window was filled, so it is the insert that fails and not the load.
    QFile::remove(tablePath());
    w->BitBtn2Click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.contains("Zvdbf_26")) << ui.shown()[0].text.toStdString();
    // The row stays unsaved with its code and amount, so OK can be tried again. Had it been marked
    // as stored, the next OK would close the window and lose it.
    EXPECT_EQ(w->stateOf(0), TSutvfGrid::New);
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(SutvfTest, Delete) {
    store({{.kfd = 11010100, .sutvf = 1}, {.kfd = 25010100, .sutvf = 2}});
    auto w = open();
    // No: nothing changes.
    ui.answer(false);
    w->acDeleteItem1Click();
    EXPECT_EQ(w->stateOf(0), 101);
    // Yes: the record leaves the table at once, the row stays marked.
    ui.answer(true);
    w->acDeleteItem1Click();
    EXPECT_EQ(w->stateOf(0), TSutvfGrid::Deleted);
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|2|101"});
    // The deleted receipt must not live on as a record with its KVK set to 0 that other queries
    // would still find.
    sql::Query all(*data, QStringLiteral("SELECT COUNT(*) FROM Zvdbf_26 WHERE KVK = 0"));
    all.exec();
    EXPECT_EQ(all.value(0, 0).toInt(), 0);
    // A deleted row asks nothing.
    ui.clearShown();
    w->acDeleteItem1Click();
    EXPECT_TRUE(ui.shown().isEmpty());
    // A new row is only marked.
    addRow(*w, "11010100", "4");
    ui.answer(true);
    w->acDeleteItem1Click();
    EXPECT_EQ(w->stateOf(2), TSutvfGrid::Deleted);
    EXPECT_EQ(table().size(), 1);
    // One question for the two delete commands since the messages were cleared: the row already
    // deleted asked nothing and the new row asked once.
    EXPECT_EQ(ui.texts(), (QStringList{kAskDelete}));
    EXPECT_TRUE(ui.scriptDone());
    // The next Add appends after the deleted rows.
    w->acInsertItem4Click();
    // Two stored rows, the new row that was deleted and the fresh one. The deleted new row is
    // skipped by the checks and not stored, though it had a code and an amount.
    EXPECT_EQ(w->list.rowCount(), 4);
}

TEST_F(SutvfTest, FooterShowsKopecksOnlyWhenTheSumHasThem) {
    const struct {
        const char* sumK;
        QList<double> amounts;
        const char* footer;
        const char* firstCell;
    } cases[] = {
        {"коп.", {1000.5}, "1 000.50", "1 000.50"},
        {"коп.", {1000}, "1 000", "1 000.00"},
        {"коп.", {10.5, 2}, "12.50", "10.50"},
        {"коп.", {10.25, 2.75}, "13", "10.25"},
        {"грн.", {1000.5}, "1 001", "1 001"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.footer);
        schema::createTable(*schema::findTable(QStringLiteral("Zzdbf.Dbf")), tablePath());
        QList<Receipt> receipts;
        // Counting up gives each receipt its own code. The second one, 11010101, is not in the
        // book, but a row without a name still counts in the total.
        qint64 code = 11010100;
        for (double a : k.amounts)
            receipts << Receipt{.kfd = code++, .sutvf = a};
        store(receipts);
        settings().SumK = k.sumK;
        auto w = open();
        const int col = w->cxGrid1->columnOf("SUTVF");
        // The thousands are parted by a no-break space, which is replaced so that the expected
        // texts can be typed with a plain one.
        EXPECT_EQ(w->cxGrid1->footerText(col).replace(QChar(0x00A0), ' '), k.footer);
        EXPECT_EQ(w->cxGrid1->cellText(0, col).replace(QChar(0x00A0), ' '), k.firstCell);
    }
}

TEST_F(SutvfTest, EditSutvfOpensOnlyWhatItCouldFill) {
    store({{.kfd = 11010100, .sutvf = 1}});
    // A text that is no number.
    EditSutvf("0100000000", "1O", "5", "3", "101", "123", "1011010", "0", "2111");
    EXPECT_EQ(ui.texts(), QStringList{"\"1O\" не є цілим числом."});
    ui.clearShown();
    // An empty spending unit is refused in the same way and not read as 0.
    EditSutvf("0100000000", "10", "5", "3", "101", "", "1011010", "0", "2111");
    EXPECT_EQ(ui.texts(), QStringList{"\"\" не є цілим числом."});
    // A missing data-folder copy of the book: its own report, no window.
    ui.clearShown();
    QFile::rename(folder + "/kldoh.dbf", folder + "/kldoh.old");
    EditSutvf("0100000000", "10", "5", "3", "101", "123", "1011010", "0", "2111");
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.contains("kldoh", Qt::CaseInsensitive)) << ui.shown()[0].text.toStdString();
    QFile::rename(folder + "/kldoh.old", folder + "/kldoh.dbf");
    // The editor runs modally: a row added and stored, OK twice.
    ui.clearShown();
    QStringList seen;
    ui.onModal("frmSutvf", [&](QDialog* d) {
        auto* w = static_cast<TfrmSutvf*>(d);
        seen = listOf(*w);
        addRow(*w, "25010100", "2");
        // The first OK stores the row and leaves the window open; the second closes it, which
        // makes result() the Accepted that the handler returns.
        w->BitBtn2Click();
        w->BitBtn2Click();
        return w->result();
    });
    // The spaces around the budget code and the row kind must not matter: the receipt stored
    // without them is listed.
    EditSutvf(" 0100000000", "10 ", "5", "3", "101", "123", "1011010", "0", "2111");
    EXPECT_EQ(seen, QStringList{"101|11010100|1.00|Податок на доходи"});
    EXPECT_EQ(ui.texts(), QStringList{kStored});
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|1|101", "10|123|1011010|0|2111|25010100|0|2|101"}));
}

TEST_F(SutvfTest, SelectDohGivesTheChosenCodeOrTheOneItWasGiven) {
    // SelectDoh() works on whatever book is loaded, so with no editor open the test loads one
    // itself, with the code column renamed to Kr as the picker expects.
    Tdm::load(dm->dxMemR_DF, *ndi, QStringLiteral("SELECT Kfk AS Kr, Namep FROM kldoh"));
    QString caption;
    QStringList captions;
    ui.onModal("frmDoh", [&](QDialog* d) {
        auto* w = static_cast<TfrmDoh*>(d);
        caption = w->windowTitle();
        captions = {w->cxGrid1->columns()[0].caption, w->cxGrid1->columns()[1].caption};
        dm->dxMemR_DF.setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    // The argument is what comes back on a cancel; on a confirmed choice the current row of the
    // book wins.
    EXPECT_EQ(SelectDoh(11010100), 25010100);
    EXPECT_EQ(caption, "Довідник класифікації доходів (фінансування)");
    EXPECT_EQ(captions, (QStringList{"Код", "Назва доходів ( фінансування )"}));
    ui.onModal("frmDoh", [&](QDialog*) {
        dm->dxMemR_DF.setCurrentRow(0);
        return int(QDialog::Rejected);
    });
    // The given code comes back unchanged even when the book has no such code, so a caller cannot
    // take the answer for a valid one.
    EXPECT_EQ(SelectDoh(77), 77);
    EXPECT_EQ(dm->dxMemR_DF.currentRow(), 0);  // where the user was
    // Enter on a row confirms it.
    ui.onModal("frmDoh", [&](QDialog* d) {
        auto* w = static_cast<TfrmDoh*>(d);
        dm->dxMemR_DF.setCurrentRow(1);
        // Stands in for the Enter key. The window closes itself on this signal, so the handler
        // returns its result rather than one of its own.
        Q_EMIT w->cxGrid1->picked(1);
        return w->result();
    });
    EXPECT_EQ(SelectDoh(0), 25010100);
}

TEST_F(SutvfTest, HelpWindow) {
    QString title, text;
    QStringList buttons;
    ui.onModal("frmSutvfHlp", [&](QDialog* d) {
        // The texts are copied out inside the handler, while the dialog is there; they are
        // compared after ShowSutvfHlp() has returned.
        title = d->windowTitle();
        text = d->findChild<QTextEdit*>()->toPlainText();
        for (auto* b : d->findChildren<QPushButton*>())
            buttons << b->text();
        return int(QDialog::Rejected);
    });
    ShowSutvfHlp();
    EXPECT_EQ(title, "Допомога");
    EXPECT_EQ(buttons, QStringList{"Закрити"});
    for (const char* word : {"доход", "фінансування", "Додати", "Вилучити", "Допомога", "OK", "Закрити", "одразу"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    // The editor's help button shows it.
    auto w = open();
    ui.onModal("frmSutvfHlp", [&](QDialog*) { return int(QDialog::Rejected); });
    w->ToolButton6Click();
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

TEST_F(SutvfTest, AnEditorThatCannotBeFilledDoesNotOpen) {
    const struct {
        const char* what;
        // Gets the path of the receipts table and the NDI folder and damages one of them. The
        // ASSERT inside such a lambda leaves only the lambda, not the test.
        std::function<void(const QString& table, const QString& ndiFolder)> spoil;
        const char* named;  // the file the message names
    } cases[] = {
        {"no receipts table", [](const QString& table, const QString&) { QFile::remove(table); }, "Zvdbf_26"},
        {"garbage bytes",
         [](const QString& table, const QString&) {
             QFile f(table);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(700, '\x5a'));
         },
         "Zvdbf_26"},
        {"truncated header",
         [](const QString& table, const QString&) {
             QFile f(table);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The fixed part of a DBF header takes 32 bytes, so 40 bytes end inside the
             // description of the first field.
             f.resize(40);
         },
         "Zvdbf_26"},
        {"no income book", [](const QString&, const QString& ndiFolder) { QFile::remove(ndiFolder + "/kldoh.dbf"); }, "kldoh"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The case before has spoilt the table or the book, so both are made anew.
        schema::createTable(*schema::findTable(QStringLiteral("Zzdbf.Dbf")), tablePath());
        store({{.kfd = 11010100, .sutvf = 1}});
        fill(QStringLiteral("kldoh.dbf"), {{11010100, QStringLiteral("Податок на доходи")}});
        // Loads the financing book as a marker. The editor opens on income, so if a failed opening
        // had already replaced the shared book, the first code checked below would no longer be
        // 20810000.
        Tdm::load(dm->dxMemR_DF, *ndi, QStringLiteral("SELECT Kfb AS Kr, Namep FROM klfin"));
        k.spoil(tablePath(), folder + "/NDI");
        ui.clearShown();
        EditSutvf("0100000000", "10", "5", "3", "101", "123", "1011010", "0", "2111");
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        EXPECT_TRUE(ui.shown()[0].text.contains(k.named, Qt::CaseInsensitive)) << ui.shown()[0].text.toStdString();
        EXPECT_EQ(dm->dxMemR_DF.value(0, "Kr").toLongLong(), 20810000);  // the book as it was
        EXPECT_TRUE(ui.unscripted().isEmpty());
    }
}

TEST_F(SutvfTest, ButtonsAndMenuRunTheCommands) {
    store({{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    EXPECT_EQ(w->acInsertItem4->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(w->acDeleteItem1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(w->cxRadioGroup1->items(), (QStringList{"доходи", "фінансування"}));
    EXPECT_EQ(w->cxRadioGroup1->title(), "Вид інших надходжень");
    w->ToolButton4->click();
    w->acInsertItem4->trigger();  // the new row without a code stops the second Add
    EXPECT_EQ(w->list.rowCount(), 2);
    EXPECT_EQ(ui.texts(), QStringList{kIncomeMissing});
    // Add has left the new row current; the delete button is meant for the stored one.
    w->list.setCurrentRow(0);
    ui.answer(true);
    w->ToolButton5->click();
    EXPECT_EQ(w->stateOf(0), TSutvfGrid::Deleted);
    EXPECT_TRUE(table().isEmpty());
    ui.onModal("frmSutvfHlp", [](QDialog*) { return int(QDialog::Rejected); });
    w->ToolButton6->click();
    // No code or amount is waiting to be stored, so the first OK closes the window.
    w->BitBtn2->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(SutvfTest, OneCodeForTwoEconomicCodesGivesTwoRowsEachListedByItsOwnEditor) {
    for (int kekv : {2111, 2210}) {
        auto w = open(estimate(10, 123, kekv));
        // The economic code serves as the amount too, so each record tells which of the two
        // editors wrote it.
        addRow(*w, "11010100", QString::number(kekv));
        w->BitBtn2Click();
    }
    // The second store raises no duplicate: the same receipt code under another economic code is a
    // receipt of its own.
    EXPECT_EQ(ui.texts(), (QStringList{kStored, kStored}));
    EXPECT_EQ(table(), (QStringList{"10|123|1011010|0|2111|11010100|0|2111|101", "10|123|1011010|0|2210|11010100|0|2210|101"}));
    for (int kekv : {2111, 2210}) {
        auto w = open(estimate(10, 123, kekv));
        EXPECT_EQ(listOf(*w), QStringList{QStringLiteral("101|11010100|%1.00|Податок на доходи").arg(kekv)});
    }
}

TEST_F(SutvfTest, TheCodeCellsButtonPicksForItsOwnRow) {
    store({{.kfd = 11010100, .sutvf = 1}});
    auto w = open();
    w->acInsertItem4Click();
    const GridColumn& code = w->cxGrid1->columns()[w->cxGrid1->columnOf("Kr")];
    // Stops the test if the column has no picker, since the call below needs one.
    ASSERT_TRUE(bool(code.picker));
    pickOnce(25010100);
    code.picker(0);  // the stored row, while the new one is current
    // The picked code went to the row passed in and straight into its record; the current new row
    // still has code 0.
    EXPECT_EQ(listOf(*w), (QStringList{"101|25010100|1.00|Плата за послуги", "49|0|0.00|"}));
    EXPECT_EQ(table(), QStringList{"10|123|1011010|0|2111|25010100|0|1|101"});
}
