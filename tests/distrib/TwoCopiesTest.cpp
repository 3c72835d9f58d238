// Two copies of the program on one data folder, each with its register of distributions or of
// orders open, pressing "Новий" or saving a row at the same moment: one of them does it, and the
// other then finds the tables as the first left them. No distribution is archived twice or
// numbered twice, no row is said to be stored and lost, and no row lands under a number it was not
// meant for; the copy that came second is told, and its register shows the new state.

#include "DistribFixture.h"
#include "OrderFixture.h"

#include "distrib/clR_Distrib.h"
#include "support/TwoCopies.h"

#include <QSpinBox>

namespace {

class DistribTwoCopies : public distrib_test::DistribEntryTest {
protected:
    void SetUp() override {
        DistribEntryTest::SetUp();
        fillMap("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    }
    void makeArchive(const QList<QVariantMap>& rows) { fillMap("VddArh.dbf", rows); }
    static QVariantMap distribRow(int num, const char* kokpo, const char* amount) {
        return vddRow({{"NRGL", num},
                       {"KOKPO", kokpo},
                       {"S0", distrib_test::cash(amount)},
                       {"S1", distrib_test::cash(amount)}});
    }
    // The rows of a table as "NRGL|S1" in record order.
    QStringList numbersAndAmounts(const char* table) {
        sql::Query q(*data, QStringLiteral("SELECT NRGL, S1 FROM %1").arg(QString::fromLatin1(table)));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.value(r, 0).toString() + u'|' + cellText(q.value(r, 1));
        return out;
    }
    static std::unique_ptr<TfrmR_Distrib> openRegister() {
        auto w = std::make_unique<TfrmR_Distrib>();
        w->FormShow();
        return w;
    }
    // "Новий" in a register: the texts it showed, then the number it shows.
    QStringList pressNew(TfrmR_Distrib& w) {
        ui.clearShown();
        w.acNewExecute();
        return ui.texts() << QStringLiteral("№") + w.BaseNum();
    }
    // F4 in an entry dialog of the register `w`: the texts it showed, then the amount the dialog
    // still holds (0 once the row is stored and the dialog cleared).
    QStringList pressSave(TfrmR_Distrib& w, TfrmDistrib& d) {
        distr::setDistribRegister(&w);
        ui.clearShown();
        d.acSave->trigger();
        return ui.texts() << d.cxS->value().toString(2);
    }
};

// Both copies show distribution №N with its rows and press "Новий" at once: the first sets №N
// aside once and begins №N+1, the second finds it set aside and shows the same №N+1, says so and
// archives nothing; Vdd.dbf is left empty for the one new distribution.
TEST_F(DistribTwoCopies, NewPressedInBothAtOnceArchivesOnceAndGivesOneNumber) {
    const struct {
        const char* what;
        QList<QVariantMap> archived, current;
        QStringList archiveAfter;
        int shown, next;
    } cases[] = {
        {"the first distribution", {}, {distribRow(1, "111", "100.00"), distribRow(1, "222", "100.00")},
         {"1|100.00", "1|100.00"}, 1, 2},
        {"after two archived", {distribRow(1, "111", "5.00"), distribRow(2, "111", "7.00")},
         {distribRow(3, "333", "33.00")}, {"1|5.00", "2|7.00", "3|33.00"}, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(c.archived);
        makeVdd(c.current);
        auto first = openRegister();
        auto second = openRegister();
        ASSERT_EQ(first->BaseNum(), QString::number(c.shown));
        ASSERT_EQ(second->BaseNum(), QString::number(c.shown));

        const twocopies::AtOnce at =
            twocopies::saveAtOnce([&] { return pressNew(*first); }, [&] { return pressNew(*second); });
        EXPECT_TRUE(at.raced);
        const QString next = QStringLiteral("№") + QString::number(c.next);
        EXPECT_EQ(at.first.status, 0);
        EXPECT_EQ(at.first.shown, QStringList{next});
        EXPECT_EQ(at.second.status, 0);
        EXPECT_EQ(at.second.shown, (QStringList{TfrmR_Distrib::setAsideElsewhereText(c.shown, c.next), next}));
        EXPECT_EQ(numbersAndAmounts("VddArh"), c.archiveAfter);
        EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
    }
}

// F4 of a row of №1 in one copy and "Новий" in the other at once. Saved first: the row is stored
// and then set aside with №1. "Новий" first: the row is refused with what happened, the dialog
// keeps it, and neither table holds it under a number it was not meant for.
TEST_F(DistribTwoCopies, ARowSavedWhileAnotherCopyPressesNewIsArchivedOrRefusedNeverLost) {
    const QString refusal = QStringLiteral(
        "Запис до розподілу №1 не внесено: в іншій копії програми цей розподіл перенесено в архів і розпочато "
        "новий розподіл №2.\r\nРеєстр оновлено. Закрийте вікно введення й додайте запис знову.");
    for (const bool saveFirst : {true, false}) {
        SCOPED_TRACE(saveFirst ? "saved first" : "new first");
        makeArchive({});
        makeVdd({distribRow(1, "111", "100.00")});
        auto saving = openRegister();
        auto renewing = openRegister();
        distr::setDistribRegister(saving.get());
        const auto dialog = filledDialog(0, "1.04");

        const auto save = [&] { return pressSave(*saving, *dialog); };
        const auto renew = [&] { return pressNew(*renewing); };
        const twocopies::AtOnce at = saveFirst ? twocopies::saveAtOnce(save, renew) : twocopies::saveAtOnce(renew, save);
        EXPECT_TRUE(at.raced);
        const twocopies::Copy& saved = saveFirst ? at.first : at.second;
        const twocopies::Copy& renewed = saveFirst ? at.second : at.first;
        EXPECT_EQ(renewed.shown, QStringList{"№2"});
        EXPECT_EQ(saved.status, 0);
        if (saveFirst) {
            EXPECT_EQ(saved.shown, (QStringList{TfrmR_Distrib::kInserted, "0.00"}));
            EXPECT_EQ(numbersAndAmounts("VddArh"), (QStringList{"1|100.00", "1|1.04"}));
        } else {
            EXPECT_EQ(saved.shown, (QStringList{refusal, "1.04"}));
            EXPECT_EQ(numbersAndAmounts("VddArh"), QStringList{"1|100.00"});
        }
        EXPECT_TRUE(numbersAndAmounts("Vdd").isEmpty());
    }
}

class OrderTwoCopies : public order_test::OrderEntryTest {
protected:
    // A register of its own with a new order on the payer account.
    std::unique_ptr<TfrmR_Order> newRegister() {
        auto w = std::make_unique<TfrmR_Order>();
        w->FormShow();
        w->acNewExecute();
        w->cxAccountEdit->setText("31420000000001");
        w->cxAccountChange();
        return w;
    }
    QStringList pressSave(TfrmR_Order& w, TfrmOrder& d) {
        ord::setOrderRegister(&w);
        ui.clearShown();
        d.acSave->trigger();
        return ui.texts() << QStringLiteral("№") + w.cxNrgl();
    }
};

// Both copies pressed "Новий" at once and were given №8; each saves the first row of its order at
// the same moment. The first is stored under №8; the second is refused, since №8 is now the other
// copy's order, and its register offers №9: the two orders never merge under one number.
TEST_F(OrderTwoCopies, FirstRowsOfTwoNewOrdersOfOneNumberSavedAtOnceAreNotMerged) {
    makeOrders({orderRow({{"NRGL", "7"}})});
    auto first = newRegister();
    const auto firstDialog = filledDialog();
    auto second = newRegister();
    const auto secondDialog = filledDialog();
    ASSERT_EQ(first->cxNrgl(), "8");
    ASSERT_EQ(second->cxNrgl(), "8");

    const twocopies::AtOnce at = twocopies::saveAtOnce([&] { return pressSave(*first, *firstDialog); },
                                                       [&] { return pressSave(*second, *secondDialog); });
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, (QStringList{TfrmR_Order::kInserted, "№8"}));
    EXPECT_EQ(at.second.status, 0);
    EXPECT_EQ(at.second.shown, (QStringList{TfrmR_Order::takenElsewhereText("8", "9"), "№9"}));
    EXPECT_EQ(stored("NRGL, S0"), (QStringList{"7|100.5", "8|250.75"}));
}

}  // namespace
