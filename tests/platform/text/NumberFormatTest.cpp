#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

using text::NumberFormat;

namespace {

struct Case {
    const char* mask;
    const char* value;  // decimal text, parsed exactly
    const char* expected;
    char point = '.';
};

Currency money(const char* text) {
    bool ok = false;
    const Currency c = Currency::parse(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return c;
}

// Every mask the program uses, and the texts that look like masks where they are only joined text
// (those must still give a defined result).
const Case kCases[] = {
    // Print masks with blanks as literals between digit places.
    {"### ### ### ##0", "1234.5", "1 235"},
    {"### ### ### ##0", "-2.5", "-3"},
    {"### ### ### ##0", "0", "0"},
    {"### ### ### ##0", "5", "5"},
    {"### ### ### ##0 ", "1234567", "1 234 567 "},
    {"### ### ### ##0 ", "0", "0 "},
    {"### ### ### ##0.00", "1234567.891", "1 234 567.89"},
    {"### ### ### ##0.00", "0.005", "0.01"},
    {"### ### ### ##0.00", "-0.005", "-0.01"},
    {"### ### ### ##0.00", "-0.0049", "0.00"},
    {"### ### ### ##0.00", "1234.5", "1 234,50", ','},
    {"### ### ### ##0.00 ", "1234.5", "1 234.50 "},
    {"### ### ##0.00", "1234567.89", "1 234 567.89"},
    {"### ### ##0.00", "12.3", "12.30"},
    {"# ### ### ##0.00", "1234567.891", "1 234 567.89"},
    {"# ### ### ##0.00", "-1234.5", "-1 234.50"},
    {"# ### ### ##0.00", "12345678901.5", "12 345 678 901.50"},  // more digits than places
    // Display formats of grids and editors: "," groups by three with a blank.
    {",0;-,0", "1234567.5", "1 234 568"},
    {",0;-,0", "-1234.4", "-1 234"},
    {",0;-,0", "-0.4", "0"},
    {",0;-,0", "999.5", "1 000"},
    {",0.00;-,0.00", "1234567.5", "1 234 567.50"},
    {",0.00;-,0.00", "-0.5", "-0.50"},
    {",0.00;-,0.00", "0", "0.00"},
    {",0.000;-,0.000", "1234.5678", "1 234.568"},
    {",0.000;-,0.000", "-1234.5675", "-1 234.568"},
    {",0.000;-,0.000", "0.0004", "0.000"},
    {",0.00", "1234567.891", "1 234 567.89"},
    {",0.00", "-5", "-5.00"},
    {"#0.00;-#0.00", "1234.5", "1234.50"},
    {"#0.00;-#0.00", "-1234.5", "-1234.50"},
    {"#0.00;-#0.00", "0", "0.00"},
    {"0.00", "2.675", "2.68"},
    {"0.00", "-2.675", "-2.68"},
    {"0.00", "2.675", "2,68", ','},
    {"0.00", "1234567", "1234567.00"},
    {"000000000000000.00", "1234.56", "000000000001234.56"},
    {"000000000", "12345", "000012345"},
    {"0000000000", "12345", "0000012345"},
    {"0", "7.5", "8"},
    {"0", "-7.5", "-8"},
    {"0", "0", "0"},
    {"00", "5", "05"},
    {"00", "123", "123"},
    {"#", "0", ""},
    {"#", "1234.5", "1235"},
    {"##", "-0.4", ""},
    {"##,", "1234567", "1 234 567"},
    {"#,", "1234567", "1 234 567"},
    {"#,#", "1234567", "1 234 567"},
    {"#,##,", "1234", "1 234"},
    {",", "1234567", "1 234 567"},
    // Texts without digit places: literals, then the whole part.
    {" ", "5", " 5"},
    {"   ", "0", "   "},
    {", ", "1234", " 1 234"},
    {"-", "5", "-5"},
    {".", "5.4", "5"},
    {". ", "5", "5 "},
    {"...", "5", "5"},
    {" .. ", "5", " 5 "},
    {" ...", "5", " 5"},
    // Empty sections fall back to the plain text of the value.
    {";", "5.25", "5.25"},
    {"; ", "5", "5"},
    {"; ", "-5", " 5"},
    {"", "1234.5", "1234.5"},
    {"", "-0.0001", "-0.0001"},
    {"", "1234.5", "1234,5", ','},
};

}  // namespace

TEST(NumberFormat, EveryMask) {
    for (const Case& c : kCases) {
        const NumberFormat f(QString::fromLatin1(c.mask));
        EXPECT_EQ(f.format(money(c.value), QChar::fromLatin1(c.point)), QString::fromUtf8(c.expected))
            << "mask \"" << c.mask << "\" value " << c.value;
    }
}

TEST(NumberFormat, ExtremesAndIntegers) {
    const NumberFormat f(",0.00;-,0.00");
    EXPECT_EQ(f.format(Currency::fromUnits(INT64_MIN)), "-922 337 203 685 477.58");
    EXPECT_EQ(f.format(Currency::fromUnits(INT64_MAX)), "922 337 203 685 477.58");
    EXPECT_EQ(NumberFormat(",0;-,0").format(qint64(-1234567)), "-1 234 567");
    EXPECT_EQ(f.decimals(), 2);
    EXPECT_EQ(NumberFormat(",0;-,0").decimals(), 0);
    EXPECT_EQ(text::formatNumber(Currency::fromWhole(3), "0.00"), "3.00");
}
