// Storing payment orders: insert, update of the record the edit read, the value rules on the way
// out, the number proposal, and failures that leave the working set as the table is.

#include "DocFixture.h"

#include "platform/text/Currency.h"

namespace {

const QString kAcc = QStringLiteral("35412345678901");

// State 2 is what a new row is posted with; tests that store rows directly put in their own state
// first. The names hold the Cyrillic і (Іван Іванів), which lets the tests see the writer change
// that letter, and vzk and sk decide whether the commitment numbers are written.
QVariantMap order(const QString& nd, const QDate& da, int vzk = 6, int sk = 1) {
    return {{"OP", 2},
            {"ND", docs::padDocNo(nd.toLongLong())},
            {"DA", da},
            {"MFOP", 820172},
            {"NLSA", kAcc},
            {"KOKPOR", "12345678"},
            {"RRAX", "000000012345"},
            {"KVK", 10},
            {"KPK", 1011010},
            {"KPOL", 12345},
            {"S", QVariant::fromValue(Currency::fromWhole(150))},
            {"KFK", 70101},
            {"KEKV", 2210},
            {"S1", QVariant::fromValue(Currency::fromWhole(150))},
            {"NAZB", "ГУ ДКСУ у Київській обл."},
            {"MFO", 820172},
            {"NLSK", "26001234567890"},
            {"KOKPO", "87654321"},
            {"POLUT", "Іван Іванів"},
            {"NAZ", "Оплата за рахунком №1, Київ"},
            {"VZK", vzk},
            {"SK", sk},
            {"NAMER", "Школа №1 Ірпінь"},
            {"DATERZ", da},
            {"NDOC", "Ф-1"},
            {"DATEDOC", QDate(2026, 1, 5)},
            {"NDOCU", "Д-1"},
            {"DATEDOCU", QDate(2026, 1, 2)}};
}

using DocOrders = DocTest;

TEST_F(DocOrders, NewOrderIsInsertedWithTheValueRulesAndStateZero) {
    post(dm->dxMemR_ZP, order("12", QDate(2026, 3, 4)), true);
    reg.acSavePExecute();

    // POLUT, NAMER and NAZB are stored with the Latin i in place of the Cyrillic one, while ї
    // stays; the replaceInStrings call puts that Latin letter into the expected bank name. NREE
    // was not posted and is stored as 0, while KV and NPD read back empty.
    EXPECT_EQ(rows("SELECT OP, ND, DA, NLSA, NREE, POLUT, NAMER, NAZ, NAZB, NDOC, NDOCU, S, KV, NPD FROM QV"),
              QStringList{"0|        12|2026-03-04|35412345678901|0|Iван Iванiв|Школа №1 Iрпiнь|"
                          "Оплата за рахунком №1, Київ|ГУ ДКСУ у Київській обл.|Ф-1|Д-1|150||"}
                  .replaceInStrings("Київській", "Київськiй"));
    // The set follows the table: the posted state 2 has become 0 in the row as well.
    EXPECT_EQ(dm->dxMemR_ZP.integer("OP"), 0);
    EXPECT_EQ(ui.texts(), QStringList{"Додано документ за №12 від 04.03.26."});
}

TEST_F(DocOrders, CommitmentNumbersAreWrittenOnlyForAFundAndNotForTransfers) {
    // Kind 5 and fund 0 each blank both commitment numbers, as in the last two cases. The document
    // date is written in all four.
    const struct {
        int vzk, sk;
        const char* stored;
    } cases[] = {{6, 1, "Ф-1|Д-1|2026-01-05"}, {2, 2, "Ф-1|Д-1|2026-01-05"}, {5, 1, "||2026-01-05"}, {6, 0, "||2026-01-05"}};
    // Each case gets a number of its own, so the query by ND finds just the row stored in this
    // pass.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        post(dm->dxMemR_ZP, order(QString::number(++n), QDate(2026, 3, 4), c.vzk, c.sk), true);
        reg.acSavePExecute();
        EXPECT_EQ(rows(QStringLiteral("SELECT NDOC, NDOCU, DATEDOC FROM QV WHERE TRIM(ND) = '%1'").arg(n)),
                  QStringList{c.stored});
    }
}

TEST_F(DocOrders, EditWritesTheOrderItRead) {
    // Number 7 twice: last year's and this year's; another account's 7 this year.
    QVariantMap last = order("7", QDate(2025, 6, 1)), now = order("7", QDate(2026, 2, 1)),
                other = order("7", QDate(2026, 2, 1));
    other["NLSA"] = "35419999999999";
    for (QVariantMap* m : {&last, &now, &other})
        (*m)["OP"] = 0;
    fill("QV.dbf", {last, now, other});
    reload();

    // All three orders have number 7, so the row is found by account and date.
    ASSERT_TRUE(dm->dxMemR_ZP.locate("NLSA;DA", {kAcc, QDate(2026, 2, 1)}));
    // Must come before the new values are posted: the number changes from 7 to 9 below, and after
    // that the row no longer tells which number it was read with.
    reg.rememberEdit(docs::DocTab::Orders);
    EXPECT_EQ(reg.OldDocNo, docs::padDocNo(7));
    EXPECT_EQ(reg.OldDocDate, QDate(2026, 2, 1));
    post(dm->dxMemR_ZP, {{"OP", 1}, {"ND", docs::padDocNo(9)}, {"POLUT", "Інна"}, {"NAZB", "Банк І"}}, false);
    reg.acSavePExecute();

    EXPECT_EQ(rows("SELECT TRIM(ND), DA, NLSA, POLUT, NAZB FROM QV ORDER BY NLSA, DA"),
              (QStringList{"7|2025-06-01|35412345678901|Іван Іванів|ГУ ДКСУ у Київській обл.",
                           "9|2026-02-01|35412345678901|Iнна|Банк І",
                           "7|2026-02-01|35419999999999|Іван Іванів|ГУ ДКСУ у Київській обл."}));
    EXPECT_EQ(dm->dxMemR_ZP.integer("OP"), 0);
    // An insert reports the document it added; an edit that succeeds is silent.
    EXPECT_TRUE(ui.shown().isEmpty());
}

// Another copy changed order 7, or deleted it and stored a new 7: the stale edit writes nothing,
// says which, and the set shows the table.
TEST_F(DocOrders, EditOfAnOrderAnotherCopyChangedOrDeletedWritesNothing) {
    // The refused save loads the set again, so the selection has to cover both orders: their
    // account, fund 1 and February.
    reg.Account = kAcc;
    reg.FundDigit = "1";
    reg.stDa = QDate(2026, 2, 1);
    reg.FinDA = QDate(2026, 2, 28);
    const QString tail = " в іншій копії програми після завантаження: зміни не збережено. Документи завантажено знову.";
    // The new 7 has the number, date and account of the deleted one, so these three cannot tell
    // the two apart. The user is then told that the order was deleted, not that it was changed or
    // deleted.
    const QVariantMap newSeven{{"paND", docs::padDocNo(7)}, {"paDA", QDate(2026, 2, 1)}, {"paNLSA", kAcc}};
    const struct {
        const char* what;
        QStringList meanwhile;
        QString told;
    } cases[] = {
        {"changed", {"UPDATE QV SET S = 777 WHERE TRIM(ND) = '7'"},
         "Платіжний документ №7 від 01.02.26 змінено або вилучено" + tail},
        {"deleted and its number stored again",
         {"DELETE FROM QV WHERE TRIM(ND) = '7'",
          "INSERT INTO QV (OP, ND, DA, NLSA, S, SK, VZK) VALUES (0, :paND, :paDA, :paNLSA, 777, 1, 6)"},
         "Платіжний документ №7 від 01.02.26 вилучено" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap six = order("6", QDate(2026, 2, 1)), seven = order("7", QDate(2026, 2, 1));
        six["OP"] = 0;
        seven["OP"] = 0;
        fill("QV.dbf", {six, seven});
        reload();
        dm->dxMemR_ZP.setCurrentRow(1);
        // The sequence matters: the edit remembers the row first, the other copy writes next, and
        // after that the edit is posted and saved.
        reg.rememberEdit(docs::DocTab::Orders);
        for (const QString& statement : c.meanwhile)
            Tdm::execute(*data, statement, statement.startsWith("INSERT") ? newSeven : QVariantMap());
        post(dm->dxMemR_ZP, {{"OP", 1}, {"S", QVariant::fromValue(Currency::fromWhole(25))}}, false);
        try {
            reg.acSavePExecute();
            // Reached when the save goes through. An exception of another type is not caught here
            // and fails the test by itself.
            FAIL() << "no error";
        } catch (const docs::StaleDocument& e) {
            EXPECT_EQ(e.userMessage(), c.told);
        }
        // 777 is the other copy's amount: the 25 of the stale edit reached neither the table nor,
        // as checked below, the reloaded set.
        EXPECT_EQ(rows("SELECT TRIM(ND), S FROM QV"), (QStringList{"6|150", "7|777"}));
        QStringList shown;
        for (int r = 0; r < dm->dxMemR_ZP.rowCount(); ++r)
            shown << dm->dxMemR_ZP.value(r, "S").value<Currency>().toString(0);
        EXPECT_EQ(shown, (QStringList{"150", "777"}));
        EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"0", "0"}));
        EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 1);
    }
}

TEST_F(DocOrders, FailedInsertTakesTheAppendedRowBack) {
    post(dm->dxMemR_ZP, order("2", QDate(2026, 3, 4)), true);
    reg.acSavePExecute();
    // Order 2 is stored and must survive; order 3 is the row that the failed save has to remove
    // from the set.
    post(dm->dxMemR_ZP, order("3", QDate(2026, 3, 4)), true);
    // The table is gone meanwhile: the statement fails.
    const QString path = schema::tablePath(*schema::findTable("QV.dbf"), folder);
    // Renamed and not deleted, so that the table can be put back and read at the end.
    ASSERT_TRUE(QFile::rename(path, path + ".away"));

    EXPECT_ANY_THROW(reg.acSavePExecute());
    EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 1);
    EXPECT_EQ(column(dm->dxMemR_ZP, "ND"), QStringList{docs::padDocNo(2)});
    ASSERT_TRUE(QFile::rename(path + ".away", path));
    EXPECT_EQ(rows("SELECT TRIM(ND), OP FROM QV"), QStringList{"2|0"});
}

TEST_F(DocOrders, NumberProposalRunsOnAcrossYearsPerKindGroup) {
    auto stored = [](const char* nd, int year, int vzk, const QString& acc = kAcc) {
        QVariantMap m = order(nd, QDate(year, 5, 5), vzk);
        m["OP"] = 0;
        m["NLSA"] = acc;
        return m;
    };
    // Kinds 6, 2 and 5 share one run of numbers and kind 7 has its own. For kAcc the highest
    // number of the first group is 41, from the year before, which gives 42; kind 7 has 8 and
    // gives 9. The 99 belongs to another account and does not count.
    fill("QV.dbf", {stored("41", 2025, 6), stored("3", 2026, 2), stored("8", 2026, 7), stored("99", 2026, 6, "35410000000000")});
    reg.Account = kAcc;
    const struct {
        int vzk;
        const char* proposed;
    } cases[] = {{6, "        42"}, {2, "        42"}, {5, "        42"}, {7, "         9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vzk);
        EXPECT_EQ(reg.proposeDocNo(c.vzk), c.proposed);
        EXPECT_EQ(reg.NewDocNo, c.proposed);
    }
    reg.Account = "35410000000000";
    // This account has a stored 99, but of kind 6; its kind 7 has no order yet and starts at 1.
    EXPECT_EQ(reg.proposeDocNo(7), "         1");

    // A stored number with a letter leaves nothing to add 1 to, so the proposal throws instead of
    // starting again at 1.
    QVariantMap letters = stored("1", 2026, 6);
    letters["ND"] = "        A1";
    fill("QV.dbf", {letters});
    reg.Account = kAcc;
    EXPECT_THROW(reg.proposeDocNo(6), docs::DocumError);
}

}  // namespace

namespace {

TEST_F(DocOrders, PrintFindsTheStoredOrderOfTheRowsYearOnly) {
    QVariantMap last = order("7", QDate(2025, 6, 1)), now = order("7", QDate(2026, 2, 1)),
                deleted = order("8", QDate(2026, 2, 2));
    last["OP"] = 0;
    now["OP"] = 4;
    deleted["OP"] = 3;
    fill("QV.dbf", {last, now, deleted});
    reload();
    MemTable print;
    // State 4 does not keep an order from being printed; state 3 does, even with its record still
    // in the table. The two orders 7 each find the one of their own year.
    const struct {
        int row;
        bool found;
        const char* date;
    } cases[] = {{0, true, "2025-06-01"}, {1, true, "2026-02-01"}, {2, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        dm->dxMemR_ZP.setCurrentRow(c.row);
        EXPECT_EQ(reg.openPrintOrder(print), c.found);
        if (c.found) {
            ASSERT_EQ(print.rowCount(), 1);
            EXPECT_EQ(print.date("DA").toString(Qt::ISODate), c.date);
        }
    }
}

}  // namespace
