#include "platform/text/Currency.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;  // UTF-8
    bool ok;
    qint64 units;      // meaningful when ok
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }


class CurrencyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CurrencyParse, ExactOrRefused) {
    const ParseCase& c = GetParam();
    bool ok = !c.ok;
    const Currency v = Currency::parse(QString::fromUtf8(c.text), &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v.units(), c.ok ? c.units : 0) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyParse, ::testing::Values(
    ParseCase{"0", true, 0},
    ParseCase{"12", true, 120000},
    ParseCase{"12.5", true, 125000},
    ParseCase{"12,5", true, 125000},
    ParseCase{"-12.34", true, -123400},
    ParseCase{"+7", true, 70000},
    ParseCase{"-0", true, 0},
    ParseCase{".5", true, 5000},
    ParseCase{"5.", true, 50000},
    ParseCase{"  1234.5678  ", true, 12345678},
    ParseCase{"0.00005", true, 1},
    ParseCase{"0.00004999", true, 0},
    ParseCase{"1.23456", true, 12346},
    ParseCase{"-1.23455", true, -12346},
    ParseCase{"-1.23454", true, -12345},
    ParseCase{"9.99995", true, 100000},
    ParseCase{"922337203685", true, 9223372036850000},
    ParseCase{"", false, 0},
    ParseCase{"   ", false, 0},
    ParseCase{"-", false, 0},
    ParseCase{".", false, 0},
    ParseCase{"1.2.3", false, 0},
    ParseCase{"1,2.3", false, 0},
    ParseCase{"- 5", false, 0},
    ParseCase{"--5", false, 0},
    ParseCase{"1 000", false, 0},
    ParseCase{"12abc", false, 0},
    ParseCase{"abc", false, 0},
    ParseCase{"1e5", false, 0},
    ParseCase{"٣", false, 0},   // Arabic-Indic three
    ParseCase{"１２", false, 0},  // fullwidth digits
    ParseCase{"99999999999999999999", false, 0}));

TEST(Currency, FromDoubleRoundsToTheNearestUnit) {
    EXPECT_EQ(Currency::fromDouble(2.675).units(), 26750);
    EXPECT_EQ(Currency::fromDouble(-0.00005).units(), -1);
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).units(), 3000);
}

struct RoundCase {
    double value;
    int decimals;
    qint64 units;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " to " << c.decimals; }


class CurrencyRounded : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CurrencyRounded, HalfAwayFromZero) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(Currency::fromDouble(c.value).rounded(c.decimals).units(), c.units)
        << c.value << " to " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyRounded, ::testing::Values(
    RoundCase{2.675, 2, 26800},
    RoundCase{-2.675, 2, -26800},
    RoundCase{1.005, 2, 10100},
    RoundCase{2.674, 2, 26700},
    RoundCase{-2.674, 2, -26700},
    RoundCase{0.5, 0, 10000},
    RoundCase{-0.5, 0, -10000},
    RoundCase{1.4999, 0, 10000},
    RoundCase{1234.5678, 3, 12345680},
    RoundCase{1234.5678, 4, 12345678},
    RoundCase{1234.5678, 9, 12345678},
    RoundCase{1234.5678, -1, 12350000},
    RoundCase{0.0, 2, 0}));

TEST(Currency, ToString) {
    const struct {
        qint64 units;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0.00"},
        {123400, 2, "12.34"},
        {-123400, 2, "-12.34"},
        {26750, 2, "2.68"},
        {-26750, 2, "-2.68"},
        {-50, 2, "-0.01"},
        {-49, 2, "0.00"},
        {5000, 0, "1"},
        {-5000, 0, "-1"},
        {12345678, 4, "1234.5678"},
        {12345678, 7, "1234.5678"},
        {12345678, -3, "1235"},
        {10, 3, "0.001"},
        {INT64_MIN, 4, "-922337203685477.5808"},
        {INT64_MAX, 4, "922337203685477.5807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromUnits(c.units).toString(c.decimals), QString::fromLatin1(c.text))
            << c.units << " " << c.decimals;
    EXPECT_EQ(Currency::fromWhole(3).toString(), "3.00");
}

TEST(Currency, ParseReadsWhatToStringWrites) {
    for (qint64 u : {qint64(0), qint64(1), qint64(-1), qint64(99999999), qint64(-1234567890123)}) {
        bool ok = false;
        EXPECT_EQ(Currency::parse(Currency::fromUnits(u).toString(4), &ok).units(), u);
        EXPECT_TRUE(ok);
    }
}

}  // namespace
