// The largest of two values as the roll-ups of the registers of changes take it, dates by day,
// beside the estimates' own, which leaves dates to their number.

#include "changes/ZmReportsWork.h"
#include "estimates/GroupSums.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct LargerCase {
    const char* what;
    QVariant a, b, expected;
};

TEST(ChangesLarger, TakesTheLargerValueAsMaxWould) {
    const QDate early(2026, 1, 31), late(2026, 12, 1);
    const LargerCase cases[] = {
        {"null gives way", QVariant(), QVariant(5), QVariant(5)},
        {"null on the right", QVariant(7), QVariant(), QVariant(7)},
        {"numbers by value", QVariant(12), QVariant(9.5), QVariant(12)},
        {"texts by characters", QVariant(QStringLiteral("10")), QVariant(QStringLiteral("9")),
         QVariant(QStringLiteral("9"))},
        {"dates by day", QVariant(late), QVariant(early), QVariant(late)},
        {"dates by day, the other way", QVariant(early), QVariant(late), QVariant(late)},
    };
    for (const LargerCase& c : cases)
        EXPECT_EQ(chg::work::larger(c.a, c.b), c.expected) << c.what;
}

TEST(ChangesLarger, EstimatesLeaveDatesToTheirNumber) {
    // Without dates two dates read as the same number: the first one stays.
    const QDate early(2026, 1, 31), late(2026, 12, 1);
    EXPECT_EQ(est::sqlLarger(QVariant(early), QVariant(late)), QVariant(early));
    EXPECT_EQ(est::sqlLarger(QVariant(early), QVariant(late), true), QVariant(late));
}

}  // namespace
