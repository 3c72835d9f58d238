// Editing the distribution grid: each cell checked against the books and written at once into the
// record the row was loaded from; rows deleted or marked are not edited.

#include "support/GridTyping.h"
#include "platform/text/Codec.h"
#include "data/Helpers.h"
#include "data/CodeChecks.h"
#include "distrib/clR_Distrib.h"
#include "refbooks/clBookFrame.h"
#include "platform/dbf/DbfFile.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using Row = QVariantMap;

class GridEditTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 5, 14));
        settings().VidB = QStringLiteral("ДБ");
        settings().cxObl = QStringLiteral("26");
        settings().cxRiv = QStringLiteral("2");
        fill("Klstt.dbf", {{2110, "a", "", ""}, {2120, "b", "", ""}, {2240, "c", "", ""}});
        fill("Bnk.dbf", {{300001, "Банк і", ""}});
        makeVdd("VddArh.dbf", {});
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    static Row row(const char* kokpo, int kekv, double s1, double s2) {
        return {{"KVK", 123},     {"DAGL", QDate(2026, 3, 1)}, {"NRGL", 5},     {"UZL", 26},  {"VZL", 1},
                {"NLSA", "35110000000001"},                    {"KOKPO", kokpo}, {"KPOL", 7}, {"POLUT", "Школа"},
                {"NAZB", "Bank"}, {"MFO", 300001},             {"KEKV", kekv},  {"KPK", 1011010},
                {"S0", s1 + s2},  {"S1", s1},                  {"S2", s2},      {"RIV", 2},   {"SK", 1},
                {"BUDGET", "2600000000"},                      {"KVKD", 0}};
    }
    void makeVdd(const QString& name, const QList<Row>& rows) {
        schema::createTable(*schema::findTable(QStringLiteral("Zvdd.Dbf")), path(name));
        dbf::DbfFile file(path(name), dbf::DbfFile::ReadWrite);
        for (const Row& r : rows) {
            QVariantList values;
            for (const QString& c : distr::vddColumns())
                values << r.value(c);
            file.append(values);
        }
    }
    std::unique_ptr<TfrmR_Distrib> open() {
        auto w = std::make_unique<TfrmR_Distrib>();
        w->FormShow();
        dm->SelKekv(dmsql::qrSelKEKV);
        Tdm::load(dm->dxMemR_ZPB, *ndi, dmsql::qrSelBNK);
        ui.clearShown();
        return w;
    }
    // Types `text` into the cell and commits it; false when the grid refused it.
    static bool type(TfrmR_Distrib& w, int row, const char* field, const QString& text) {
        return gridtyping::typeIntoCell(*w.cxGrid1, row, QString::fromLatin1(field), text);
    }
    QString stored(int rec, const char* columns) {
        sql::Query q(*data, QStringLiteral("SELECT %1 FROM Vdd WHERE rowid = %2").arg(QString::fromLatin1(columns)).arg(rec));
        q.exec();
        if (q.rowCount() == 0)
            return "-";
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << q.value(0, c).toString();
        return cells.join('|');
    }
    static QString shown(int r, const char* columns) {
        QStringList cells;
        for (const QString& c : QString::fromLatin1(columns).split(',')) {
            const QVariant v = dm->dxMemR_DR.value(r, c.trimmed());
            cells << (v.canConvert<Currency>() && v.typeId() == qMetaTypeId<Currency>() ? QString::number(v.value<Currency>().toDouble())
                                                                                         : v.toString());
        }
        return cells.join('|');
    }
};

TEST_F(GridEditTest, CellRulesAsATable) {
    const QString twoSums =
        QStringLiteral("Запис №1\r\n\r\nОдночасно не можна вводити суми на фінансування та оплату рахунків!");
    struct Case {
        double s1, s2;
        const char* field;
        QString entry;
        QString error;         // empty: accepted
        const char* columns;   // what the record and the row then hold
        QString expected;
    } cases[] = {
        {0, 0, "KEKV", "", {}, "KEKV", "2110"},                    // cleared: the old code again
        {0, 0, "KEKV", "2120", {}, "KEKV", "2120"},                // found by the old code
        {0, 0, "KEKV", "9999", "Запис №1\r\n\r\nВведений КЕКВ відсутній в довіднику!", "KEKV", "2110"},
        {0, 0, "S1", "150", {}, "S1,S0", "150|150"},
        {0, 200, "S1", "150", twoSums, "S1,S2,S0", "0|200|200"},
        {0, 200, "S1", "0", {}, "S1,S2,S0", "0|200|200"},
        {0, 200, "S1", "0.00", {}, "S1,S2,S0", "0|200|200"},
        {0, 200, "S2", "12.5", {}, "S2,S0", "12.5|12.5"},
        {0, 0, "MFO", "999999", "Запис №1\r\n\r\nКод МФО відсутній в довіднику банків!", "MFO", "300001"},
        {0, 0, "MFO", "300001", {}, "MFO", "300001"},
    };
    for (const Case& c : cases) {
        makeVdd("Vdd.dbf", {row("12345678", 2110, c.s1, c.s2)});
        auto w = open();
        const bool ok = type(*w, 0, c.field, c.entry);
        EXPECT_EQ(ok, c.error.isEmpty()) << c.field << " " << c.entry.toStdString();
        if (!c.error.isEmpty()) {
            ASSERT_FALSE(ui.shown().isEmpty());
            EXPECT_EQ(ui.shown().last().text, c.error);
        }
        EXPECT_EQ(stored(1, c.columns), c.expected) << c.field << " " << c.entry.toStdString();
        EXPECT_EQ(shown(0, c.columns), c.expected) << c.field << " " << c.entry.toStdString();
    }
}

// The recipient's name keeps the letters of the book it came from, which the print reads through
// the fix-up: the grid shows it as the print reads it, and a name typed into the cell is kept so.
TEST_F(GridEditTest, TheRecipientsNameShowsAndIsTypedAsThePrintReadsIt) {
    const QChar treasuryYi = text::cp1251Char(0xB7);  // the books' "ї"
    Row r = row("12345678", 2110, 1, 0);
    r["POLUT"] = QStringLiteral("Тестово") + treasuryYi + QStringLiteral(" ради");
    makeVdd("Vdd.dbf", {r});
    auto w = open();
    const int column = w->cxGrid1->columnOf("POLUT");
    EXPECT_EQ(w->cxGrid1->cellText(w->cxGrid1->shownRowOf(0), column), "Тестової ради");
    ASSERT_TRUE(w->cxGrid1->cells().begin(0, column));
    EXPECT_EQ(w->cxGrid1->cells().originalText(), "Тестової ради");
    w->cxGrid1->cells().cancel();

    const QString typed = QStringLiteral("Освіта Їжакової ради є");
    ASSERT_TRUE(type(*w, 0, "POLUT", typed)) << ui.texts().join('/').toStdString();
    EXPECT_EQ(stored(1, "POLUT"), StoredUkrLetters(UkrIToLatin(typed)));
    EXPECT_EQ(FixUkrLetters(shown(0, "POLUT")), typed);
    EXPECT_EQ(w->cxGrid1->cellText(w->cxGrid1->shownRowOf(0), column), typed);
}

// The recipient's code brings its name and EDRPOU code from the credit accounts; the distribution
// stores the name as the book has it.
TEST_F(GridEditTest, RecipientCodeStoresItsNameAsInTheBook) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    fillMap("AccDisKr.dbf",
            {{{"ACCOUNT", "35410000000001"}, {"KPOL", 305}, {"NAZ", "Ліцей і школа"}, {"KOKPO", "87654321"}, {"TAG", 0}}});
    auto w = open();
    Tdm::load(dm->dxMemAccKr, *ndi, QStringLiteral("SELECT * FROM AccDisKr"));
    ASSERT_TRUE(type(*w, 0, "KPOL", "305"));
    EXPECT_EQ(stored(1, "KPOL,POLUT,KOKPO"), "305|Ліцей і школа|87654321");
    EXPECT_EQ(shown(0, "KPOL,POLUT,KOKPO"), "305|Ліцей і школа|87654321");
}

// Opening a stored distribution loads the credit accounts of its account, which the grid's
// recipient check uses: a code of that book typed into the grid is stored with its name, and a
// code outside it is refused with the stored one kept.
TEST_F(GridEditTest, AnOpenedDistributionTakesARecipientCodeOfItsCreditAccounts) {
    fillMap("AccDistr.dbf", {{{"SK", 1}, {"ACCOUNT", "35110000000001"}, {"NAZ", "Розподіл"}, {"KPK", 1011010}, {"TAG", 0}}});
    fillMap("AccDisKr.dbf", {{{"SK", 1}, {"KPK", 1011010}, {"ACCOUNT", "35210000000001"}, {"KPOL", 305},
                              {"NAZ", "Ліцей"}, {"KOKPO", "87654321"}, {"TAG", 0}}});
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    auto w = open();
    ASSERT_TRUE(type(*w, 0, "KPOL", "305")) << ui.texts().join('/').toStdString();
    EXPECT_EQ(stored(1, "KPOL,POLUT,KOKPO"), "305|Ліцей|87654321");
    EXPECT_EQ(shown(0, "KPOL,POLUT,KOKPO"), "305|Ліцей|87654321");
    EXPECT_FALSE(type(*w, 0, "KPOL", "306"));
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_EQ(ui.shown().last().text, "Запис №1\r\n\r\nНе вірний код одержувача(КПОЛ)!");
    EXPECT_EQ(stored(1, "KPOL"), "305");
}

TEST_F(GridEditTest, OneCharacterBankCodeClearsTheBank) {
    // The row's department is not the unit's own, so no bank is required.
    settings().cxObl = QStringLiteral("611");
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    auto w = open();
    ASSERT_TRUE(type(*w, 0, "MFO", "7"));
    EXPECT_EQ(shown(0, "NAZB,MFO"), "|0");
    // The blank name reads back as empty.
    EXPECT_EQ(stored(1, "IFNULL(NAZB, ''),MFO"), "|0");
}

TEST_F(GridEditTest, BankNameFromTheBook) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    fill("Bnk.dbf", {{300001, "Банк і", ""}, {300002, "Ощадбанк", ""}});
    auto w = open();
    ASSERT_TRUE(type(*w, 0, "MFO", "300002"));
    EXPECT_EQ(shown(0, "NAZB,MFO"), "Ощадбанк|300002");
    EXPECT_EQ(stored(1, "NAZB,MFO"), "Ощадбанк|300002");
}

TEST_F(GridEditTest, NoBankAtTheUnitsOwnDepartmentIsRefused) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    auto w = open();
    EXPECT_FALSE(type(*w, 0, "MFO", "7"));
    EXPECT_EQ(ui.shown().last().text, "Запис №1\r\n\r\nВідсутній код МФО!");
    EXPECT_EQ(stored(1, "MFO"), "300001");
}

TEST_F(GridEditTest, DistrictCodeAtLevelOneBecomesZero) {
    settings().cxRiv = QStringLiteral("1");
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    auto w = open();
    ASSERT_TRUE(type(*w, 0, "VZL", "5"));
    EXPECT_EQ(shown(0, "VZL"), "0");
}

// At level 1 the account typed into the grid is checked against the row's own bank code: an
// account right for that bank is taken, a wrong one is refused, and a row without a bank (MFO 0,
// as the level-1 dialog stores it) takes none.
TEST_F(GridEditTest, LevelOneAccountCheckedAgainstTheRowsBank) {
    settings().cxRiv = QStringLiteral("1");
    const auto accountFor = [](const QString& mfo, bool valid) {
        for (int k = 0; k <= 9; ++k) {
            const QString acc = QStringLiteral("3541") + QString::number(k) + QStringLiteral("123456789");
            if (IsAccountKeyValid(mfo, acc) == valid)
                return acc;
        }
        return QString();
    };
    const QString good = accountFor("300001", true);
    const QString bad = accountFor("300001", false);
    ASSERT_FALSE(good.isEmpty());
    ASSERT_FALSE(bad.isEmpty());
    const QString refused = QStringLiteral("Запис №1\r\n\r\nПомилка значення рахунку!");
    struct Case {
        int mfo;
        QString account;
        bool taken;
    } cases[] = {{300001, good, true}, {300001, bad, false}, {0, good, false}};
    for (const Case& c : cases) {
        Row r = row("12345678", 2110, 1, 0);
        r["MFO"] = c.mfo;
        r["NLSK"] = "35410000000001";
        makeVdd("Vdd.dbf", {r});
        auto w = open();
        const std::string label = QStringLiteral("%1 %2").arg(c.mfo).arg(c.account).toStdString();
        EXPECT_EQ(type(*w, 0, "NLSK", c.account), c.taken) << label;
        const QString expected = c.taken ? c.account : QStringLiteral("35410000000001");
        EXPECT_EQ(stored(1, "NLSK"), expected) << label;
        EXPECT_EQ(shown(0, "NLSK"), expected) << label;
        if (!c.taken) {
            ASSERT_FALSE(ui.shown().isEmpty()) << label;
            EXPECT_EQ(ui.shown().last().text, refused) << label;
        }
    }
}

TEST_F(GridEditTest, MarkedOrDeletedRowsAreNotEdited) {
    makeVdd("Vdd.dbf", {row("11111111", 2110, 1, 0), row("22222222", 2110, 2, 0), row("33333333", 2110, 3, 0)});
    auto w = open();
    dm->dxMemR_DR.setCurrentRow(1);
    w->acEnabledExecute();  // 4
    dm->dxMemR_DR.setValue(2, dm->dxMemR_DR.field("KVKD"), 3);
    for (const char* field : {"S1", "KEKV", "NAZ", "MFO", "POLUT"}) {
        const int col = w->cxGrid1->columnOf(QString::fromLatin1(field));
        EXPECT_TRUE(w->cxGrid1->editCell(0, col)) << field;
        w->cxGrid1->cancelEdit();
        EXPECT_FALSE(w->cxGrid1->editCell(1, col)) << field;
        EXPECT_FALSE(w->cxGrid1->editCell(2, col)) << field;
        const QAbstractItemModel* model = w->cxGrid1->view()->model();
        EXPECT_FALSE(model->flags(model->index(1, col)) & Qt::ItemIsEditable) << field;
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(GridEditTest, EditOfOneOfTwoRowsSharingAKeyChangesOnlyThatRecord) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 5, 0), row("12345678", 2110, 0, 8)});
    auto w = open();
    ASSERT_TRUE(type(*w, 1, "KEKV", "2120"));
    EXPECT_EQ(stored(1, "KEKV,S1,S2"), "2110|5|0");
    EXPECT_EQ(stored(2, "KEKV,S1,S2"), "2120|0|8");
    ASSERT_TRUE(type(*w, 0, "NAZ", "примітка"));
    EXPECT_EQ(stored(1, "NAZ"), "примітка");
    EXPECT_EQ(stored(2, "IFNULL(NAZ, '')"), "");
}

TEST_F(GridEditTest, FailedWriteIsShownAndTheRowKeepsItsStoredValues) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 5, 0)});
    auto w = open();
    // The record changed behind the register's back: its key no longer matches the row's.
    makeVdd("Vdd.dbf", {row("12345678", 2240, 5, 0)});
    EXPECT_FALSE(type(*w, 0, "S1", "7"));
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_EQ(stored(1, "KEKV,S1,S0"), "2240|5|5");
    EXPECT_EQ(shown(0, "KEKV,S1,S0"), "2240|5|5");
}

TEST_F(GridEditTest, BankPickerWritesTheChosenBank) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    fill("Bnk.dbf", {{300002, "Ощадбанк", ""}});
    auto w = open();
    Tdm::load(dm->dxMemR_ZPB, *ndi, dmsql::qrSelBNK);
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    w->cellPicker("MFO");
    EXPECT_EQ(shown(0, "MFO,NAZB"), "300002|Ощадбанк");
    EXPECT_EQ(stored(1, "MFO,NAZB"), "300002|Ощадбанк");
}

// A pick given up keeps the row's bank, and its name is the one the book gives that bank, not that
// of the bank the picker was left standing on.
TEST_F(GridEditTest, BankPickerGivenUpKeepsTheBankWithItsOwnName) {
    makeVdd("Vdd.dbf", {row("12345678", 2110, 1, 0)});
    fill("Bnk.dbf", {{300001, "Приватбанк", ""}, {300002, "Ощадбанк", ""}});
    auto w = open();
    Tdm::load(dm->dxMemR_ZPB, *ndi, dmsql::qrSelBNK);
    ui.onModal([](QDialog*) {
        dm->dxMemR_ZPB.locate(QStringLiteral("Mfo"), {300002});  // looked at, then given up
        return int(QDialog::Rejected);
    });
    w->cellPicker("MFO");
    EXPECT_EQ(shown(0, "MFO,NAZB"), "300001|Приватбанк");
    EXPECT_EQ(stored(1, "MFO,NAZB"), "300001|Приватбанк");
}

TEST_F(GridEditTest, AccountPickerOnARowWithoutBankDoesNothing) {
    Row r = row("12345678", 2110, 1, 0);
    r["MFO"] = QVariant();
    makeVdd("Vdd.dbf", {r});
    auto w = open();
    w->cellPicker("NLSK");
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(stored(1, "IFNULL(NLSK, '')"), "");
}

}  // namespace
