// The delete of the register: the questions, the progress of a marked delete, the cascade of a
// deleted financial commitment to its payment orders, and a failing statement.

#include "DocFixture.h"

#include "platform/text/Currency.h"

#include <QFile>

namespace {

const QString kAcc = QStringLiteral("35412345678901");
const QString kNlsk = QStringLiteral("26001234567890");
using Call = ia::ScriptedInteraction::WindowCall;

// The amount equals the number, so order 8 carries 8.00 and a dump of the table shows which order
// is which. Account, recipient account, code 2240, document number and document date are equal to
// those of a financial commitment() below, which is what makes the cascade find these orders.
QVariantMap order(int nd, const QDate& da, int op = 0) {
    return {{"OP", op},       {"ND", docs::padDocNo(nd)}, {"DA", da},        {"NLSA", kAcc},   {"NLSK", kNlsk},
            {"KEKV", 2240},   {"VZK", 6},                 {"SK", 1},         {"NDOC", "Р-1/5"}, {"DATEDOC", QDate(2026, 4, 5)},
            {"S", QVariant::fromValue(Currency::fromWhole(nd))}};
}

// NLSK, NDOCF and DATEDOCF are columns of the financial table and not of the legal one, so a legal
// row leaves them out. NDOCF and DATEDOCF repeat NDOC and DATEDOC of order(); the commitment's own
// NDOC (Д-1 for number 1) is a different document and plays no part in the match.
QVariantMap commitment(bool legal, int np, int op = 0) {
    QVariantMap m = {{"OP", op}, {"NP", np}, {"DATER", QDate(2026, 4, 10)}, {"RRAX", kAcc}, {"KEKV", 2240},
                     {"NDOC", QStringLiteral("Д-%1").arg(np)}, {"DATEDOC", QDate(2026, 4, 1)}, {"NREE", 1}};
    if (!legal) {
        m["NLSK"] = kNlsk;
        m["NDOCF"] = "Р-1/5";
        m["DATEDOCF"] = QDate(2026, 4, 5);
    }
    return m;
}

using DocDelete = DocTest;

TEST_F(DocDelete, MarkedOrdersGoWithProgressAndTheirYearOnly) {
    // Order 7 of last year shares the number of a marked order of this year.
    fill("QV.dbf", {order(7, QDate(2025, 3, 1)), order(7, QDate(2026, 3, 1), 4), order(8, QDate(2026, 3, 2)),
                    order(9, QDate(2026, 3, 3), 4)});
    reload();
    reg.ActiveTab = docs::DocTab::Orders;
    // There is no window here to count the marks, so the count is given by hand. Above zero it
    // makes the delete a group delete with one question; the one-row tests leave it alone.
    reg.MarkedCount = 2;
    ui.answer(true);
    reg.acDeleteExecute();

    EXPECT_EQ(ui.texts(), QStringList{"Ви бажаєте вилучити відмічені записи\r\n з бази платіжних документів?"});
    EXPECT_EQ(ui.windowCalls(),
              (QList<Call>{{"showProgress", "вилучення відмічених документів з бази..."},
                           {"stepProgress", "вилучення платіжного документа № 7 від 01.03.26"},
                           {"stepProgress", "вилучення платіжного документа № 9 від 03.03.26"},
                           {"hideProgress", ""}}));
    EXPECT_EQ(ui.progress().max, 2);
    // Number 7 of 2025 is still there: the number alone does not identify an order, or the delete
    // of this year's 7 would have taken both.
    EXPECT_EQ(rows("SELECT TRIM(ND), DA, OP FROM QV ORDER BY DA"), (QStringList{"7|2025-03-01|0", "8|2026-03-02|0"}));
    // A deleted row leaves the table but keeps its place in the working set, where its mark 4
    // turns to state 3.
    EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"0", "3", "0", "3"}));
    EXPECT_EQ(reg.MarkedCount, 0);
    EXPECT_EQ(dm->dxMemR_ZP.currentRow(), 3);
    EXPECT_FALSE(dm->dxMemR_ZP.isFrozen());
}

TEST_F(DocDelete, OneRowIsDeletedAfterItsQuestionAndNoKeepsIt) {
    fill("URZB.dbf", {commitment(true, 1), commitment(true, 2)});
    reload();
    reg.ActiveTab = docs::DocTab::Legal;
    dm->dxMemR_ZU.setCurrentRow(1);

    ui.answer(false);
    reg.acDeleteExecute();
    EXPECT_EQ(rows("SELECT NP FROM URZB"), (QStringList{"1", "2"}));

    ui.answer(true);
    reg.acDeleteExecute();
    EXPECT_EQ(ui.texts(), QStringList(2, "Ви бажаєте вилучити запис\r\n з бази юридичних зобов\"язань?"));
    EXPECT_EQ(rows("SELECT NP FROM URZB"), QStringList{"1"});
    EXPECT_EQ(column(dm->dxMemR_ZU, "OP"), (QStringList{"0", "3"}));
    EXPECT_EQ(dm->dxMemR_ZU.currentRow(), 1);

    // A deleted row is not asked about again.
    reg.acDeleteExecute();
    // Still the two questions from above: state 3 ends the third call before it asks, and no
    // answer is queued for it.
    EXPECT_EQ(ui.texts().size(), 2);
}

TEST_F(DocDelete, MarkedLegalCommitmentsShowTheirDocumentInTheProgress) {
    fill("URZB.dbf", {commitment(true, 1, 4), commitment(true, 2), commitment(true, 3, 4)});
    reload();
    reg.ActiveTab = docs::DocTab::Legal;
    reg.MarkedCount = 2;
    ui.answer(true);
    reg.acDeleteExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Ви бажаєте вилучити відмічені записи\r\n з бази юридичних зобов\"язань?"});
    // Call 0 opens the progress, so call 1 is the first step. The text takes NDOC and DATEDOC (Д-1
    // of 1 April), not the register number NP or its date DATER, 10 April.
    EXPECT_EQ(ui.windowCalls()[1], (Call{"stepProgress", "вилучення зобо\"язання №  Д-1 від 01.04.26"}));
    EXPECT_EQ(rows("SELECT NP FROM URZB"), QStringList{"2"});
}

// The cascade: the question after each deleted financial commitment; on Yes the orders of slot 1
// with equal account, recipient account, code, document number and date go, when one is loaded.
TEST_F(DocDelete, FinancialCommitmentTakesItsLoadedOrdersOnYes) {
    // Order 3 carries the commitment's code 2240 in KEKV1 while KEKV holds 2210, so a match on a
    // later slot would show up as a wrong delete.
    QVariantMap slot2 = order(3, QDate(2026, 4, 7)), longer = order(4, QDate(2026, 4, 8));
    slot2["KEKV"] = 2210;
    slot2["KEKV1"] = 2240;
    longer["NDOC"] = "Р-1/55";  // begins with the commitment's number but is another document
    // Order 2 is dated 2025 and still goes with a commitment of 2026: the order's own date is not
    // part of the cascade's match.
    const QList<QVariantMap> orders = {order(1, QDate(2026, 4, 6)), order(2, QDate(2025, 4, 6)), slot2, longer};
    const struct {
        bool yes;
        bool loaded;
        QStringList storedOrders;
        QStringList loadedOps;
    } cases[] = {
        {true, true, {"3", "4"}, {"3", "3", "0", "0"}},
        {false, true, {"1", "2", "3", "4"}, {"0", "0", "0", "0"}},
        {true, false, {"1", "2", "3", "4"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("yes %1 loaded %2").arg(c.yes).arg(c.loaded).toStdString());
        fill("FINZB.dbf", {commitment(false, 1), commitment(false, 2)});
        fill("QV.dbf", orders);
        reload();
        // The orders stay stored while the set is emptied. A Yes then deletes none of them, which
        // shows that the cascade works from the loaded rows.
        if (!c.loaded)
            dm->dxMemR_ZP.clear();
        ui.clearShown();
        reg.ActiveTab = docs::DocTab::Financial;
        dm->dxMemR_ZF.first();
        ui.answer(true);
        // The first answer is for the commitment, the second for its orders. The second question
        // comes even with no orders loaded, so all three cases use up both answers.
        ui.answer(c.yes);
        reg.acDeleteExecute();

        EXPECT_EQ(ui.texts(), (QStringList{"Ви бажаєте вилучити запис\r\n з бази фінансових зобов\"язань?",
                                           "Фінзобо\"язання № Р-1/5 від 05.04.26 вилучено з бази фінансових "
                                           "зобов\"язань.\r\nВи бажаєте одночасно вилучити платіжні доручення, які "
                                           "відповідають вилученому фінзобов\"язанню?"}));
        // Commitment 2 has the same document number and date but is not the current row, so it
        // stays, even where the orders they share have gone.
        EXPECT_EQ(rows("SELECT NP FROM FINZB"), QStringList{"2"});
        EXPECT_EQ(column(dm->dxMemR_ZF, "OP"), (QStringList{"3", "0"}));
        EXPECT_EQ(rows("SELECT TRIM(ND) FROM QV ORDER BY ND"), c.storedOrders);
        EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), c.loadedOps);
        EXPECT_TRUE(ui.scriptDone());
    }
}

TEST_F(DocDelete, MarkedFinancialCommitmentsAskTheCascadeForEach) {
    fill("FINZB.dbf", {commitment(false, 1, 4), commitment(false, 2, 4)});
    fill("QV.dbf", {order(1, QDate(2026, 4, 6))});
    reload();
    reg.ActiveTab = docs::DocTab::Financial;
    reg.MarkedCount = 2;
    // One Yes for the whole group, then one answer per commitment for its orders: three questions
    // for two marked rows.
    ui.answer(true);
    ui.answer(false);
    ui.answer(false);
    reg.acDeleteExecute();
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.texts().size(), 3);
    EXPECT_TRUE(rows("SELECT NP FROM FINZB").isEmpty());
    EXPECT_EQ(rows("SELECT TRIM(ND) FROM QV"), QStringList{"1"});
    // The count is left as it was here, while the delete of marked orders sets it to 0. The
    // register does not count marks on the financial tab either.
    EXPECT_EQ(reg.MarkedCount, 2);
}

TEST_F(DocDelete, FailingStatementStopsWithTheErrorBoxAndKeepsTheRows) {
    fill("QV.dbf", {order(1, QDate(2026, 3, 1), 4), order(2, QDate(2026, 3, 2), 4)});
    reload();
    const QString path = schema::tablePath(*schema::findTable("QV.dbf"), folder);
    ASSERT_TRUE(QFile::remove(path));
    reg.ActiveTab = docs::DocTab::Orders;
    reg.MarkedCount = 2;
    ui.answer(true);
    reg.acDeleteExecute();

    // The question and one error box: the run stops at the first failing order and does not report
    // the second one as well.
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().last().kind, ia::BoxKind::AppError);
    // Both rows keep their marks and the count stays, so the same delete can be started again. The
    // progress and the freeze must be off on this way out too.
    EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"4", "4"}));
    EXPECT_EQ(reg.MarkedCount, 2);
    EXPECT_FALSE(ui.progress().visible);
    EXPECT_FALSE(dm->dxMemR_ZP.isFrozen());
}

TEST_F(DocDelete, EmptyTabDoesNothing) {
    reg.ActiveTab = docs::DocTab::Legal;
    reg.acDeleteExecute();
    EXPECT_TRUE(ui.shown().isEmpty());
}

}  // namespace

// Another copy changed order 8 after the register read it: neither its delete nor that of a group
// holding it deletes anything; the user is told and the set shows the table, marks gone.
TEST_F(DocDelete, ADeleteThroughARowAnotherCopyChangedDeletesNothing) {
    // The set is loaded again after the refusal, so the selection has to take in both orders:
    // their account, fund 1 and the month of March.
    reg.Account = kAcc;
    reg.FundDigit = "1";
    reg.stDa = QDate(2026, 3, 1);
    reg.FinDA = QDate(2026, 3, 31);
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "marked" : "one");
        fill("QV.dbf", {order(7, QDate(2026, 3, 1)), order(8, QDate(2026, 3, 2))});
        reload();
        MemTable& t = dm->dxMemR_ZP;
        if (group) {
            // The marks are put in the set and not in the table, so loading it again drops them;
            // the states are expected back at 0 below.
            for (int r = 0; r < 2; ++r)
                t.setValue(r, t.field("OP"), 4);
            reg.MarkedCount = 2;
        }
        t.setCurrentRow(1);
        // The set was read before this and still holds 8 where the table now has 99. This
        // difference is what the delete has to notice.
        Tdm::execute(*data, "UPDATE QV SET S = 99 WHERE TRIM(ND) = '8'");
        reg.ActiveTab = docs::DocTab::Orders;
        ui.clearShown();
        ui.answer(true);
        reg.acDeleteExecute();
        EXPECT_EQ(ui.texts().value(1), "Платіжний документ №8 від 02.03.26 змінено або вилучено в іншій копії програми після "
                                       "завантаження. Нічого не вилучено, документи завантажено знову.");
        // In the group pass order 7 was marked and unchanged, yet it stays: one stale row makes
        // the whole group fail.
        EXPECT_EQ(rows("SELECT TRIM(ND), S FROM QV"), (QStringList{"7|7", "8|99"}));
        EXPECT_EQ(column(t, "OP"), (QStringList{"0", "0"}));
        EXPECT_EQ(reg.MarkedCount, 0);
        EXPECT_EQ(t.currentRow(), 1);
        EXPECT_FALSE(t.isFrozen());
    }
}
