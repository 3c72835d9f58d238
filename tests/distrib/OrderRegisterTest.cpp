// The orders register: opening, numbering, loading by number whatever its alignment, the date and
// cell edits, the writer, the delete by record, the programme column, the territory written at once.

#include "OrderFixture.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/HeldLocks.h"
#include "refbooks/clBookFrame.h"
#include "support/KeyPress.h"
#include "support/TableFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace order_test;

namespace {

class OrderRegisterTest : public OrderTest {};

TEST_F(OrderRegisterTest, OpeningWithoutTheTreasuryCodeIsRefused) {
    for (const char* obl : {"", "  ", "<невизначено>"}) {
        settings().cxObl = QString::fromUtf8(obl);
        try {
            ShowR_Order();
            FAIL() << obl;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "В налаштуванні не задано код ГУЗЛВ !");
        }
    }
}

TEST_F(OrderRegisterTest, OpeningShowsTheLastStoredNumberAndDateButNoRows) {
    makeOrders({orderRow({{"NRGL", "3"}, {"DAGL", QDate(2026, 2, 1)}}),
                orderRow({{"NRGL", "  9"}, {"DAGL", QDate(2026, 2, 20)}}),
                orderRow({{"NRGL", "4"}, {"DAGL", QDate(2026, 2, 10)}})});
    TfrmR_Order& w = open();
    EXPECT_EQ(w.windowTitle(), "Розпорядження на здійснення видатків");
    EXPECT_EQ(w.cxNrgl(), "4");
    EXPECT_EQ(w.cxDaglEdit->date(), QDate(2026, 2, 10));
    EXPECT_EQ(w.rememberedDate(), QDate(2026, 2, 10));
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    // The debit accounts of the orders only.
    EXPECT_EQ(dm->dxMemAccD.rowCount(), 2);
    // Choosing a number in the list takes its date; its rows wait for "Завантажити".
    const int nine = w.cxNrglEdit->findText("9");
    ASSERT_GE(nine, 0);
    w.cxNrglClick(nine);
    EXPECT_EQ(w.cxDaglEdit->date(), QDate(2026, 2, 20));
    EXPECT_EQ(w.rememberedDate(), QDate(2026, 2, 20));
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(OrderRegisterTest, NewTakesTheNumberAfterTheLastRecordThatIsNotStored) {
    struct Case {
        QStringList numbers;  // in record order
        const char* next;
    } cases[] = {
        {{}, "1"},
        {{"20", "12"}, "13"},                // the last record decides, not the highest number
        {{"13", "12"}, "14"},                // 13 is stored: the next free one
        {{"  13", "14", " 12"}, "15"},       // stored right-aligned, the same numbers
    };
    for (const Case& c : cases) {
        QList<Row> rows;
        for (const QString& n : c.numbers)
            rows << orderRow({{"NRGL", n}});
        makeOrders(rows);
        TfrmR_Order& w = open();
        w.acNewExecute();
        EXPECT_EQ(w.cxNrgl(), c.next) << c.numbers.join(',').toStdString();
        EXPECT_EQ(w.cxDaglEdit->date(), QDate(2026, 3, 5));
        EXPECT_EQ(w.cxBudget(), "2650000000");
        EXPECT_EQ(w.cxTerEdit->text(), "м. Житомир");
        EXPECT_FALSE(w.btLoad->isEnabled());
        EXPECT_TRUE(w.acLoad->isEnabled());
        EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    }
}

TEST_F(OrderRegisterTest, NewAfterANonNumericLastNumberReportsItAndKeepsTheField) {
    makeOrders({orderRow({{"NRGL", "5"}}), orderRow({{"NRGL", "5а"}})});
    TfrmR_Order& w = open();
    w.cxNrglEdit->setEditText("5");
    try {
        w.acNewExecute();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "'5а' не є цілим числом");
    }
    EXPECT_EQ(w.cxNrgl(), "5");
}

TEST_F(OrderRegisterTest, LoadFindsTheNumberWhateverItsAlignment) {
    makeOrders({orderRow({{"NRGL", "    7"}, {"KOKPO", "111"}}), orderRow({{"NRGL", "17"}, {"KOKPO", "222"}}),
                orderRow({{"NRGL", "7"}, {"KOKPO", "333"}, {"NLSA", "31520000000002"}})});
    TfrmR_Order& w = openOrder(" 7 ");
    EXPECT_EQ(shown({"KOKPO", "RecId", "RECNO"}), (QStringList{"111|1|1", "333|2|3"}));
    EXPECT_EQ(w.cxAccount(), "31420000000001");
    EXPECT_EQ(w.cxBudget(), "2650000000");
    EXPECT_EQ(w.cxDaglEdit->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.cxTerEdit->text(), "м. Житомир");
    EXPECT_EQ(dm->dxMemR_OR.currentRow(), 0);
}

TEST_F(OrderRegisterTest, LoadWithoutANumberAsksForOne) {
    TfrmR_Order& w = open();
    w.cxNrglEdit->setEditText("  ");
    w.acExecExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Потрібно задати номер розпорядження !"});
}

TEST_F(OrderRegisterTest, DateAndCellEditsReachRightAlignedRows) {
    makeOrders({orderRow({{"NRGL", "    7"}, {"KOKPO", "111"}}), orderRow({{"NRGL", "    7"}, {"KOKPO", "222"}}),
                orderRow({{"NRGL", "8"}, {"KOKPO", "333"}})});
    TfrmR_Order& w = openOrder("7");
    dm->dxMemR_OR.setCurrentRow(1);
    w.acEnabledExecute();
    ui.clearShown();
    w.cxDaglEdit->setDate(QDate(2026, 3, 4));
    w.cxDaglExit();
    EXPECT_EQ(stored("DAGL"), (QStringList{"2026-03-04", "2026-03-04", "2026-03-01"}));
    // The rows shown were what the table held: they take the date as they stand, the mark kept.
    EXPECT_EQ(shown({"DAGL", "KVKD"}), (QStringList{"2026-03-04|0", "2026-03-04|4"}));
    EXPECT_EQ(w.rememberedDate(), QDate(2026, 3, 4));
    EXPECT_TRUE(ui.texts().isEmpty());
    w.acRecallAllExecute();

    dm->dxMemR_OR.setCurrentRow(1);
    QVariant note = QStringLiteral("Нова примітка");
    w.cellEdited("NAZ", note);
    QVariant sum = QVariant();
    w.cellEdited("S0", sum);  // an empty amount is 0
    EXPECT_EQ(stored("KOKPO, NAZ, S0"), (QStringList{"111|Примітка|100.5", "222|Нова примітка|0", "333|Примітка|100.5"}));
}

// The number field typed over after a load names another order: that order's rows take the date,
// and the rows shown (of the order loaded) keep theirs, as the table holds them.
TEST_F(OrderRegisterTest, TheDateOfAnotherNumberTypedReachesThatOrderAndNotTheRowsShown) {
    makeOrders({orderRow({{"NRGL", "7"}, {"KOKPO", "111"}}), orderRow({{"NRGL", "8"}, {"KOKPO", "333"}})});
    TfrmR_Order& w = openOrder("7");
    w.cxNrglEdit->setEditText("8");
    w.cxDaglEdit->setDate(QDate(2026, 3, 4));
    w.cxDaglExit();
    EXPECT_EQ(stored("NRGL, DAGL"), (QStringList{"7|2026-03-01", "8|2026-03-04"}));
    EXPECT_EQ(shown({"NRGL", "DAGL"}), QStringList{"7|2026-03-01"});
    EXPECT_TRUE(ui.texts().isEmpty());
}

// The date of a new order, which has no row of this register yet: a change reaches no row another
// copy has stored meanwhile under the number "Новий" gave here (that copy's order), and leaving the
// date field unchanged writes nothing.
TEST_F(OrderRegisterTest, TheDateOfANewOrderReachesNoRowAnotherCopyStored) {
    makeOrders({orderRow({{"NRGL", "7"}})});
    TfrmR_Order& w = open();
    w.acNewExecute();
    ASSERT_EQ(w.cxNrgl(), "8");
    EXPECT_EQ(w.rememberedDate(), QDate(2026, 3, 5));
    makeOrders({orderRow({{"NRGL", "7"}}), orderRow({{"NRGL", "8"}, {"KOKPO", "81"}})});
    w.cxDaglExit();  // left unchanged
    w.cxDaglEdit->setDate(QDate(2026, 3, 9));
    w.cxDaglExit();
    EXPECT_EQ(w.rememberedDate(), QDate(2026, 3, 9));
    EXPECT_EQ(stored("NRGL, DAGL"), (QStringList{"7|2026-03-01", "8|2026-03-01"}));
    EXPECT_TRUE(ui.texts().isEmpty());
}

// The recipient's code brings its name and EDRPOU code from the credit accounts: the order stores
// the name in the Latin "i" of the treasury's programs, the row shows it as the book has it.
TEST_F(OrderRegisterTest, RecipientCodeStoresItsNameInLatinI) {
    const QString name = QStringLiteral("Ліцей і школа");
    ASSERT_NE(UkrIToLatin(name), name);
    makeOrders({orderRow()});
    fillMap("AccDisKr.dbf",
            {{{"ACCOUNT", "35410000000001"}, {"KPOL", 305}, {"NAZ", name}, {"KOKPO", "87654321"}, {"TAG", 0}}});
    TfrmR_Order& w = openOrder("7");
    load(dm->dxMemAccKr, QStringLiteral("SELECT * FROM AccDisKr"));
    QVariant kpol = 305;
    w.cellEdited("KPOL", kpol);
    EXPECT_EQ(stored("KPOL, POLUT, KOKPO"), QStringList{"305|" + UkrIToLatin(name) + "|87654321"});
    EXPECT_EQ(shown({"KPOL", "POLUT", "KOKPO"}), QStringList{"305|" + name + "|87654321"});
}

TEST_F(OrderRegisterTest, CellChecksOfTheDepartmentalCode) {
    makeOrders({orderRow()});
    TfrmR_Order& w = openOrder("7");
    w.cxAccountEdit->setText("31420000000001");
    w.cxAccountChange();  // loads the departmental codes
    struct Case {
        QVariant value;
        const char* fault;  // "" when taken
    } cases[] = {{0, "Відсутній КВК!"}, {999, "Введений КВК відсутній в довіднику!"}, {760, ""}};
    for (Case& c : cases) {
        try {
            w.cellEdited("KVK", c.value);
            EXPECT_STREQ(c.fault, "");
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Запис №1\r\n\r\n") + QString::fromUtf8(c.fault));
        }
    }
    EXPECT_EQ(stored("KVK"), QStringList{"760"});
}

// The account cell's button offers the credit accounts alone (never the recipients' accounts),
// and the chosen account is stored in the row's record.
TEST_F(OrderRegisterTest, AccountCellButtonOffersTheCreditAccountsAlone) {
    const QString account = validAccount("311528");
    makeOrders({orderRow()});
    fillMap("AccDisKr.dbf", {{{"ACCOUNT", account}, {"KPOL", 201}, {"NAZ", "Школа"}, {"KOKPO", "12345678"}, {"TAG", 0}}});
    TfrmR_Order& w = openOrder("7");
    load(dm->dxMemAccKr, QStringLiteral("SELECT * FROM AccDisKr"));
    const int col = w.cxGrid1->columnOf("NLSK");
    ASSERT_GE(col, 0);
    const GridColumn& column = w.cxGrid1->columns().at(col);
    ASSERT_TRUE(bool(column.picker));
    QStringList offered;
    ui.onModal([&](QDialog* d) {
        offered << QString::fromLatin1(d->metaObject()->className());
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    column.picker(0);
    EXPECT_EQ(offered, QStringList{"TfrmAccKr"});
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(stored("NLSK"), QStringList{account});
    EXPECT_EQ(shown({"NLSK"}), QStringList{account});
}

TEST_F(OrderRegisterTest, TheProgrammeCellCannotBeEdited) {
    makeOrders({orderRow()});
    TfrmR_Order& w = openOrder("7");
    const int col = w.cxGrid1->columnOf("KPK");
    ASSERT_GE(col, 0);
    EXPECT_TRUE(w.cxGrid1->columns().at(col).readOnly);
    EXPECT_FALSE(w.cxGrid1->columns().at(w.cxGrid1->columnOf("KEKV")).readOnly);
}

TEST_F(OrderRegisterTest, WriterStoresTheRowWithLatinIAndItsRecordNumber) {
    struct Case {
        const char* vidB;
        const char* kpk;  // as stored
        const char* kfk;
    } cases[] = {{"ПКВМБ", "1011010", "910"}, {"ТКВМБ", "", "910"}};
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidB);
        makeOrders({orderRow({{"KOKPO", "111"}})});
        TfrmR_Order& w = openOrder("7");
        MemTable& ws = dm->dxMemR_OR;
        ws.append();
        const Row r = orderRow({{"KOKPO", "222"}, {"POLUT", "Ліцей і школа"}, {"NAZ", QVariant()}, {"KVKD", 4}});
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            ws.setValue(it.key(), it.value());
        ws.post();
        ui.clearShown();
        w.acSaveDExecute(nullptr);
        EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу розпоряджень !"});
        EXPECT_EQ(stored("KOKPO, POLUT, NAZ, KPK, KFK, KVKD"),
                  (QStringList{"111|Школа|Примітка|1011010|910|0",
                               QStringLiteral("222|%1||%2|%3|0").arg(UkrIToLatin("Ліцей і школа"), c.kpk, c.kfk)}))
            << c.vidB;
        EXPECT_EQ(ws.value(1, "RECNO").toInt(), 2);
        EXPECT_EQ(ws.value(1, "KVKD").toInt(), 0);
    }
}

// The first row of a new order whose number another copy has stored since "Новий" gave it (here
// written straight into the table) is refused, and the register offers the next free number: the
// two orders are not merged. Rows of an order once begun here, or loaded, go in whoever else adds
// to it; a row of a number the register no longer shows is refused.
TEST_F(OrderRegisterTest, TheFirstRowOfANewOrderWhoseNumberAnotherCopyTookIsRefused) {
    const auto save = [this](const QString& num, const char* kokpo) {
        MemTable& ws = dm->dxMemR_OR;
        ws.append();
        const Row r = orderRow({{"NRGL", num}, {"KOKPO", kokpo}});
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            ws.setValue(it.key(), it.value());
        ws.post();
        try {
            win->acSaveDExecute(nullptr);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    makeOrders({orderRow({{"NRGL", "7"}, {"KOKPO", "71"}})});
    TfrmR_Order& w = open();
    w.acNewExecute();
    ASSERT_EQ(w.cxNrgl(), "8");
    makeOrders({orderRow({{"NRGL", "7"}, {"KOKPO", "71"}}), orderRow({{"NRGL", " 8"}, {"KOKPO", "81"}})});
    ui.clearShown();
    EXPECT_EQ(save("8", "82"), TfrmR_Order::takenElsewhereText("8", "9"));
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(w.cxNrgl(), "9");
    EXPECT_GE(w.cxNrglEdit->findText("8"), 0);
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    // The dialog still holds the old number.
    EXPECT_EQ(save("8", "82"), "Запис до розпорядження №8 не внесено: реєстр показує розпорядження №9.\r\n"
                               "Закрийте вікно введення й додайте запис знову.");
    EXPECT_EQ(save("9", "91"), "");
    // Begun here: another copy's row of the same order does not stop the next one.
    makeOrders({orderRow({{"NRGL", "7"}, {"KOKPO", "71"}}), orderRow({{"NRGL", " 8"}, {"KOKPO", "81"}}),
                orderRow({{"NRGL", "9"}, {"KOKPO", "91"}}), orderRow({{"NRGL", "9"}, {"KOKPO", "93"}})});
    EXPECT_EQ(save("9", "92"), "");
    // A stored order loaded: rows go in.
    openOrder("7");
    EXPECT_EQ(save("7", "72"), "");
    EXPECT_EQ(stored("LTRIM(NRGL), KOKPO"),
              (QStringList{"7|71", "8|81", "9|91", "9|93", "9|92", "7|72"}));
}

TEST_F(OrderRegisterTest, AWriteThatFailsTakesTheRowBack) {
    makeOrders({orderRow()});
    TfrmR_Order& w = openOrder("7");
    MemTable& ws = dm->dxMemR_OR;
    ws.append();
    const Row r = orderRow({{"KOKPO", "222"}});
    for (auto it = r.cbegin(); it != r.cend(); ++it)
        ws.setValue(it.key(), it.value());
    ws.post();
    QFile::remove(folder + "/Order.dbf");  // the table is gone
    EXPECT_ANY_THROW(w.acSaveDExecute(nullptr));
    EXPECT_EQ(shown({"KOKPO"}), QStringList{"12345678"});
}

TEST_F(OrderRegisterTest, DeleteRemovesTheRecordShownAlone) {
    // Two records with the same key: only the one shown goes.
    makeOrders({orderRow({{"S0", cash("1")}}), orderRow({{"S0", cash("2")}}), orderRow({{"NRGL", "8"}})});
    TfrmR_Order& w = openOrder("7");
    dm->dxMemR_OR.setCurrentRow(1);
    ui.answer(true);
    w.acDeleteExecute();
    EXPECT_EQ(stored("NRGL, S0"), (QStringList{"7|1", "8|100.5"}));
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"0", "3"}));
    EXPECT_TRUE(ui.scriptDone());
}

// The record went away behind the register's back: the failure is shown and the register shows
// the order as the table holds it now.
TEST_F(OrderRegisterTest, DeleteOfARecordGoneMeanwhileIsShown) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}})});
    TfrmR_Order& w = openOrder("7");
    makeOrders({orderRow({{"KOKPO", "111"}})});  // the second record is gone
    dm->dxMemR_OR.setCurrentRow(1);
    ui.answer(true);
    w.acDeleteExecute();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().last().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().last().text, TfrmR_Order::kRecordChanged);
    EXPECT_EQ(shown({"KOKPO", "KVKD"}), QStringList{"111|0"});
    EXPECT_EQ(stored("KOKPO"), QStringList{"111"});
}

// Another copy's "Стиснути базу документів" renumbers Order.dbf between the load and the write: a
// deleted record before the order's rows goes, and the record number the register read for r2 now
// names r3, of the same key. A delete or a cell edit of r2 writes nothing, says so, and the register
// shows the order as the table holds it; done again, it reaches r2 where it lies now.
TEST_F(OrderRegisterTest, AWriteAfterAnotherCopyCompactedTheTableReachesTheRowShownOnly) {
    enum Write { Delete, Amount, Note };
    const struct {
        const char* what;
        Write write;
        QStringList after;  // NRGL|S0|NAZ once done again
    } cases[] = {
        {"delete r2", Delete, {"7|10|Примітка", "7|30|Примітка"}},
        {"amount of r2", Amount, {"7|10|Примітка", "7|25|Примітка", "7|30|Примітка"}},
        {"note of r2", Note, {"7|10|Примітка", "7|20|Нова", "7|30|Примітка"}},
    };
    const QStringList read{"7|10|Примітка", "7|20|Примітка", "7|30|Примітка"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeOrders({orderRow({{"NRGL", "6"}}), orderRow({{"S0", cash("10")}}), orderRow({{"S0", cash("20")}}),
                    orderRow({{"S0", cash("30")}})});
        ASSERT_EQ(Tdm::execute(*data, QStringLiteral("DELETE FROM \"Order.dbf\" WHERE NRGL = '6'")), 1);
        TfrmR_Order& w = openOrder("7");
        // The amounts and record numbers the register shows.
        const auto shownRows = [] {
            QStringList out;
            for (int r = 0; r < dm->dxMemR_OR.rowCount(); ++r)
                out << dm->dxMemR_OR.value(r, "S0").value<Currency>().toString(0) + u'|' +
                           dm->dxMemR_OR.value(r, "RECNO").toString();
            return out;
        };
        ASSERT_EQ(shownRows(), (QStringList{"10|2", "20|3", "30|4"}));
        compactTable(*data, QStringLiteral("Order.dbf"), QStringLiteral("Zorder.Dbf"), QStringLiteral("OrderTmp.Dbf"));
        ASSERT_EQ(dataRows(QStringLiteral("SELECT rowid, S0 FROM \"Order.dbf\"")), (QStringList{"1|10", "2|20", "3|30"}));

        const auto writeR2 = [&] {
            dm->dxMemR_OR.setCurrentRow(1);
            ui.clearShown();
            QString refused;
            try {
                if (c.write == Delete) {
                    ui.answer(true);
                    w.acDeleteExecute();
                } else if (c.write == Amount) {
                    QVariant v = QVariant::fromValue(Currency::parse("25"));
                    w.cellEdited("S0", v);
                } else {
                    QVariant v = QStringLiteral("Нова");
                    w.cellEdited("NAZ", v);
                }
            } catch (const std::exception& e) {
                refused = QString::fromUtf8(e.what());
            }
            QStringList told = ui.texts();
            if (!refused.isEmpty())
                told << refused;
            return told;
        };
        const QStringList question = c.write == Delete ? QStringList{TfrmR_Order::kDeleteQuestion} : QStringList{};
        EXPECT_EQ(writeR2(), question + QStringList{TfrmR_Order::kRecordChanged});
        EXPECT_EQ(stored("NRGL, S0, NAZ"), read);
        EXPECT_EQ(shownRows(), (QStringList{"10|1", "20|2", "30|3"}));

        EXPECT_EQ(writeR2(), question);
        EXPECT_EQ(stored("NRGL, S0, NAZ"), c.after);
    }
}

// The register's own writes store some values otherwise than its rows show them (names with Latin
// "i", an empty note as a blank): a row it stored or edited itself is edited and deleted again as
// the record it is, never refused as changed by another copy.
TEST_F(OrderRegisterTest, ARowTheRegisterWroteItselfIsWrittenAgain) {
    makeOrders({orderRow({{"KOKPO", "111"}})});
    TfrmR_Order& w = openOrder("7");
    MemTable& ws = dm->dxMemR_OR;
    ws.append();
    const Row r = orderRow({{"KOKPO", "222"}, {"POLUT", "Ліцей і школа"}, {"NOB", "Казначейство і"}, {"NAZ", QVariant()}});
    for (auto it = r.cbegin(); it != r.cend(); ++it)
        ws.setValue(it.key(), it.value());
    ws.post();
    w.acSaveDExecute(nullptr);
    ASSERT_EQ(ws.currentRow(), 1);
    QVariant name = QStringLiteral("Гімназія і ліцей");
    w.cellEdited("POLUT", name);
    ws.edit();
    ws.setValue("POLUT", name);  // what the grid posts once the cell is taken
    ws.post();
    QVariant sum = QVariant::fromValue(Currency::parse("7"));
    w.cellEdited("S0", sum);
    EXPECT_EQ(stored("KOKPO, POLUT, S0"),
              (QStringList{"111|Школа|100.5", "222|" + UkrIToLatin("Гімназія і ліцей") + "|7"}));
    ui.clearShown();
    ui.answer(true);
    w.acDeleteExecute();
    EXPECT_EQ(ui.texts(), QStringList{TfrmR_Order::kDeleteQuestion});
    EXPECT_EQ(stored("KOKPO"), QStringList{"111"});
}

TEST_F(OrderRegisterTest, MarksToggleAndClear) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}})});
    TfrmR_Order& w = openOrder("7");
    dm->dxMemR_OR.setCurrentRow(1);
    w.acEnabledExecute();
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"0", "4"}));
    w.acEnabledExecute();
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"0", "0"}));
    w.acEnableAllExecute();
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"4", "4"}));
    w.acRecallAllExecute();
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"0", "0"}));
}

TEST_F(OrderRegisterTest, LeavingTheTerritoryWritesItAtOnce) {
    settings().IniPath = dir.filePath("QZ5Svr.INI");
    TfrmR_Order& w = open();
    w.cxTerEdit->setText("Вінницька область");
    w.cxTerExit();
    EXPECT_EQ(settings().NameTer, "Вінницька область");
    EXPECT_EQ(IniFile(settings().IniPath).readString("DBConnection", "NameTer"), "Вінницька область");
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(OrderRegisterTest, AnUndefinedTerritoryIsSelectedWholeSoThatTypingReplacesIt) {
    settings().IniPath = dir.filePath("QZ5Svr.INI");
    settings().NameTer = kUndefined;
    TfrmR_Order& w = open();
    w.acNewExecute();
    w.show();
    w.activateWindow();
    w.cxTerEdit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.cxTerEdit->selectedText(), kUndefined);
    w.cxTerEdit->insert("м. Вінниця");  // what typing does with the selection
    EXPECT_EQ(w.cxTerEdit->text(), "м. Вінниця");
}

TEST_F(OrderRegisterTest, ATerritoryThatCannotBeWrittenIsShown) {
    settings().IniPath = dir.filePath("QZ5Svr.INI");
    QDir(dir.path()).mkdir("QZ5Svr.INI");  // a folder where the file should be
    TfrmR_Order& w = open();
    w.cxTerEdit->setText("Вінницька область");
    w.cxTerExit();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown().first().text.contains("не записано"));
    EXPECT_EQ(w.cxTerEdit->text(), "Вінницька область");
}

TEST_F(OrderRegisterTest, InsertNeedsTheAccount) {
    TfrmR_Order& w = open();
    try {
        w.acInsertExecute();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Не вказано рахунок, з якого здійснюється розпорядження !");
    }
}

TEST_F(OrderRegisterTest, AnAccountOutsideTheBookIsRefused) {
    TfrmR_Order& w = open();
    w.cxAccountEdit->setText("35410000000003");
    w.cxAccountChange();
    EXPECT_EQ(ui.texts(), QStringList{"Рахунок не внесено в довідник рахунків для розпорядження!"});
    // The credit accounts and the departmental codes are loaded all the same.
    EXPECT_EQ(dm->dxMemKvkMB.rowCount(), 2);
}

}  // namespace

namespace {

// The register shows an order; Order.dbf is then found cut inside its third record. F9 reloads the
// order and says so once the reload's locks are let go (never while one is held); the cut is told
// once in a run of the program, so a second F9 shows the two whole rows and says nothing more.
TEST_F(OrderRegisterTest, F9OnOrdersFoundCutSaysSoOnceAfterTheLocks) {
    makeOrders({orderRow({{"NRGL", "7"}, {"KOKPO", "111"}}), orderRow({{"NRGL", "7"}, {"KOKPO", "222"}}),
                orderRow({{"NRGL", "7"}, {"KOKPO", "333"}})});
    static bool toldUnderLock = false;
    toldUnderLock = false;
    dbf::setDamageTeller([](const QString& text) {
        toldUnderLock = toldUnderLock || dbf::tableLocksHeldHere();
        ia::ui().warning(text);
    });
    TfrmR_Order& w = openOrder("7");
    ASSERT_EQ(dm->dxMemR_OR.rowCount(), 3);
    ASSERT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'\n').toStdString();
    ASSERT_TRUE(tablefile::cutTable(folder + "/Order.dbf", 2, 20));
    ASSERT_TRUE(showActive(&w));
    pressKey(Qt::Key_F9);
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::WarningNote);
    EXPECT_TRUE(ui.shown().front().text.startsWith(
        QStringLiteral("Таблицю %1 пошкоджено: заголовок каже 3 записи, у файлі 2 і ще 20 байтів поза цілими записами.")
            .arg(QDir::toNativeSeparators(folder + "/Order.dbf"))))
        << ui.shown().front().text.toStdString();
    EXPECT_EQ(shown({"KOKPO"}), (QStringList{"111", "222"}));
    ui.clearShown();
    pressKey(Qt::Key_F9);
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(shown({"KOKPO"}), (QStringList{"111", "222"}));
    dbf::setDamageTeller(nullptr);
    EXPECT_FALSE(toldUnderLock);
}

}  // namespace
