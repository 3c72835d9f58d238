// Two copies of the program on one data folder, each with a new expenditure order, F4 pressed at
// the same moment: of two orders of one number, or of two that together pay more than what is
// left of a commitment, exactly one is stored and the other copy gets the window's own refusal.

#include "PayBaseFixture.h"

#include "support/TwoCopies.h"

class PayTwoCopies : public PayTest {};

TEST_F(PayTwoCopies, OfTwoOrdersSavedAtOnceThatExcludeEachOtherOneIsStored) {
    const struct {
        const char* what;
        int secondNumber;
        const char* amount;  // each, against F-1 of 100.00
        QString refusal;
    } cases[] = {
        {"one number", 3, "40.00",
         "Документ за №3, рахунок 35111001000123 раніше введено в базу документів!"},
        {"one remainder", 4, "60.00",
         "УВАГА! Залишок коштiв фінзобов\"язання док.№ F-1 складає:\r\n    КЕКВ 2210:  40.00 грн."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::fillBook(folder, "QV.dbf", {});
        reload();
        auto first = window(Kind::Expenditure);
        fillValid(*first, c.amount);
        first->cxBaseNum->setValue(3);
        auto second = window(Kind::Expenditure);
        fillValid(*second, c.amount);
        second->cxBaseNum->setValue(c.secondNumber);

        const twocopies::AtOnce at = twocopies::saveAtOnce([&] { return save(*first); }, [&] { return save(*second); });
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.shown, QStringList{"Додано документ за №3 від 15.03.24."});
        EXPECT_EQ(at.second.status, 0);
        EXPECT_EQ(at.second.shown, QStringList{c.refusal});
        const double amount = QString::fromLatin1(c.amount).toDouble();
        EXPECT_EQ(rows("SELECT TRIM(ND), S, NDOC FROM QV"), QStringList{QStringLiteral("3|%1|F-1").arg(amount)});
    }
}
