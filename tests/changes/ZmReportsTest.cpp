// The builders of the consolidated registers of changes: the roll-up subtotals by the budget's
// classification, the certificate entries offered, the special fund and the monthly plan, and the
// print actions' dispatch and failures.

#include "ZmReportsFixture.h"

#include "estimates/KoshtReportData.h"
#include "platform/files/FileOps.h"

#include <gtest/gtest.h>

namespace chg_test {
namespace {

TEST_F(ZmReportsTest, RollUpsFollowTheClassificationAndCompareCodesAsNumbers) {
    struct Case {
        const char* vidB;
        QList<Row> rows;  // written in descending code order
        QStringList codes;
        QStringList lines;
    } cases[] = {
        // Department 011's code 110000 (three digits) takes neither department 110 nor 1101010 as
        // a text prefix "11" would; the second department's code is compared on four digits and a
        // code of another certificate gets blank amounts.
        {"ДБ",
         {line("9", 2301010, 0, 2111, 10, {{"SUTVG", 7}}), line("5", 1101010, 0, 2111, 10, {{"SUTVG", 40}}),
          line("5", 112020, 0, 2111, 10, {{"SUTVG", 2}, {"SUTVSG", 3}}),
          line("5", 111010, 0, 2800, 10, {{"SUTVG", 1}}), line("5", 111010, 0, 2111, 10, {{"SUTVG", 10.5}})},
         {"110000|0", "1100000|0", "2300000|0", "111000|0", "112000|0", "1101000|0"},
         {"110000|0|0|1|0|-2||5|220|10|13.5|3",
          "1100000|0|0|1|0|-2||5||||",
          "2300000|0|0|1|0|-2||5||||",
          "111000|0|0|1|0|-2||5|220|10|11.5|",
          "112000|0|0|1|0|-2||5|220|10|2|3",
          "1101000|0|0|1|0|-2||5|220|10|40|",
          "111010|0|0|1|0|-2||5|220|10|11.5|",
          "112020|0|0|1|0|-2||5|220|10|2|3",
          "1101010|0|0|1|0|-2||5|220|10|40|",
          "111010|0|2111|1|0|-2||5|220|10|10.5|",
          "111010|0|2800|1|0|-2||5|220|10|1|",
          "112020|0|2111|1|0|-2||5|220|10|2|3",
          "1101010|0|2111|1|0|-2||5|220|10|40|",
          "1101010|0|2111|3|11|6|5|5|220|10|40|",
          "112020|0|2111|3|11|6|5|5|220|10|2|3",
          "111010|0|2800|3|11|6|5|5|220|10|1|",
          "111010|0|2111|3|11|6|5|5|220|10|10.5|"}},
        // Department 01's code 100000 (two digits) does not take departments 10 and 11.
        {"ПКВМБ",
         {line("5", 1110150, 0, 2111, 10, {{"SUTVG", 300}}), line("5", 1010150, 0, 2111, 10, {{"SUTVG", 200}}),
          line("5", 110150, 0, 2111, 10, {{"SUTVG", 100}})},
         {"100000|0", "1000000|0", "1100000|0", "110000|0", "1010000|0", "1110000|0"},
         {"100000|0|0|1|0|-2||5|220|10|100|",
          "1000000|0|0|1|0|-2||5||||",
          "1100000|0|0|1|0|-2||5||||",
          "110000|0|0|1|0|-2||5|220|10|100|",
          "1010000|0|0|1|0|-2||5|220|10|200|",
          "1110000|0|0|1|0|-2||5|220|10|300|",
          "110150|0|0|1|0|-2||5|220|10|100|",
          "1010150|0|0|1|0|-2||5|220|10|200|",
          "1110150|0|0|1|0|-2||5|220|10|300|",
          "110150|0|2111|1|0|-2||5|220|10|100|",
          "1010150|0|2111|1|0|-2||5|220|10|200|",
          "1110150|0|2111|1|0|-2||5|220|10|300|",
          "1110150|0|2111|3|11|6|5|5|220|10|300|",
          "1010150|0|2111|3|11|6|5|5|220|10|200|",
          "110150|0|2111|3|11|6|5|5|220|10|100|"}},
        // The budget total first, then one line per functional section.
        {"ТКВМБ",
         {line("5", 0, 70101, 2111, 10, {{"SUTVG", 5}}), line("5", 0, 10117, 2111, 10, {{"SUTVG", 2}}),
          line("5", 0, 10116, 2111, 10, {{"SUTVG", 1}})},
         {"0|10000", "0|70000"},
         {"0|0|0|1|0|-2||5|220|10|8|",
          "0|10000|0|1|0|-2||5|220|10|3|",
          "0|70000|0|1|0|-2||5|220|10|5|",
          "0|10116|0|1|0|-2||5|220|10|1|",
          "0|10117|0|1|0|-2||5|220|10|2|",
          "0|70101|0|1|0|-2||5|220|10|5|",
          "0|10116|2111|1|0|-2||5|220|10|1|",
          "0|10117|2111|1|0|-2||5|220|10|2|",
          "0|70101|2111|1|0|-2||5|220|10|5|",
          "0|70101|2111|3|11|6|5|5|220|10|5|",
          "0|10117|2111|3|11|6|5|5|220|10|2|",
          "0|10116|2111|3|11|6|5|5|220|10|1|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vidB);
        settings().VidB = QString::fromUtf8(c.vidB);
        changes(c.rows);
        StandInRegister reg;
        chg::ConsolidatedChanges build(reg);
        answerPicker(QStringLiteral("5"));
        ASSERT_TRUE(build.acFormKoshtZmFV2());
        EXPECT_EQ(rollUpCodes(), c.codes);
        EXPECT_EQ(annualLines(), c.lines);
    }
}

}  // namespace
}  // namespace chg_test
