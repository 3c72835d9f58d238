#include "platform/text/CodeText.h"

#include <gtest/gtest.h>

namespace {

// A code shows at its book's width whichever way the number came back: as an integer, as the
// text of one, or as the double SQL hands back for a numeric column.
TEST(CodeText, PadsANumberToTheWidthOfItsBook) {
    const struct {
        QVariant code;
        int width;
        const char* shown;
    } cases[] = {
        {611021, 7, "0611021"},                   // a programme of department 06
        {QStringLiteral("611021"), 7, "0611021"},
        {611021.0, 7, "0611021"},
        {70101, 6, "070101"},                     // a functional code
        {QStringLiteral(" 70101 "), 6, "070101"},
        {QStringLiteral("0611021"), 7, "0611021"},  // already whole
        {1011010, 7, "1011010"},
        {12345678, 7, "12345678"},                // longer than its book: whole
        {0, 7, "0"},                              // no code given
        {QStringLiteral("000"), 7, "0"},
        {QVariant(), 7, ""},
        {QStringLiteral(""), 7, ""},
        {QStringLiteral("12a"), 7, "12a"},        // not a number: as it stands
        {QStringLiteral("-5"), 7, "-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::codeText(c.code, c.width), QString::fromUtf8(c.shown)) << c.code.toString().toStdString();
}

}  // namespace
