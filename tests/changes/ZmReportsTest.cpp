// The builders of the consolidated registers of changes: the roll-up subtotals by the budget's
// classification, the certificate entries offered, the special fund and the monthly plan, and the
// print actions' dispatch and failures.

#include "ZmReportsFixture.h"

#include "estimates/KoshtReportData.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"

#include <QFile>

#include <gtest/gtest.h>

namespace chg_test {
namespace {

// Checks chg::ConsolidatedChanges and the print actions over it by comparing whole work tables. A
// test writes change rows, queues the picker's answer, builds and reads the lines back: subtotals,
// marked by UZLR -2, come before the detail rows of the spending units. The builder keeps the
// chosen certificate between calls, so the special fund step can follow the annual build without a
// second picker. The remaining tests cover the entries offered and the ways a build ends without a
// report: a closed picker, a missing table, or more than one unit under an individual estimate.
TEST_F(ZmReportsTest, RollUpsFollowTheClassificationAndCompareCodesAsNumbers) {
    struct Case {
        const char* vidB;
        // With this order the ascending subtotals can only come from sorting in the builder, while
        // the detail lines at the end keep the order written here.
        QList<Row> rows;  // written in descending code order
        // KPKR and KFKR of the roll-ups, first level before second. Departments come from all
        // certificates, second-level codes from the chosen one: certificate 9 adds 2300000 but not
        // 2301000. The budget total of the last case is a line without an entry here.
        QStringList codes;
        // Four layers in a fixed sequence: roll-ups, programmes, programme with KEKV, then the
        // units' own rows. The first case gives 110000 the sum 10.5 + 1 + 2 = 13.5 and 111000 the
        // 11.5 of its one programme. In the last case the total 8 splits into 3 for section 10000
        // and 5 for section 70000.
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
        // Chooses between the three groupings and has to be in place before the build, which works
        // out the codes from it.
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

// The annual register offers row kinds 10 and 20; certificate 6 has kind 11 alone and is left out.
// Kinds 1 and 2 of the register give the same list and the same details.
TEST_F(ZmReportsTest, TheEntriesOfferedFollowTheKind) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}), line("6", 2201010, 0, 2111, 11, {{"SUTVR", 1}})});
    changes({line("5", 2201010, 0, 4110, 20, {{"SUTVG", 4}}), line("8", 2201010, 0, 4110, 20, {{"SUTVG", 1}})},
            QStringLiteral("Zmink_26.dbf"));
    struct Case {
        int kind;
        QStringList offered;
        QStringList details;  // NOM|SKR|SUTVGR of the detail lines of certificate 5
    } cases[] = {
        {1, {"7|5|10", "7|5|20", "7|8|20"}, {"5|10|10", "5|20|4"}},
        {2, {"7|5|10", "7|5|20", "7|8|20"}, {"5|10|10", "5|20|4"}},
        {3, {}, {}},  // no repayment table: nothing to choose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        StandInRegister reg(c.kind);
        chg::ConsolidatedChanges build(reg);
        QStringList offered;
        // No row kind is given, so two entries match number 5 and the picker ends on the later
        // one. The report still holds both rows, 10 of kind 10 and 4 of kind 20, because the
        // certificate is taken by its number.
        answerPicker(QStringLiteral("5"), 0, &offered);
        // The result is false just where nothing can be chosen, so the expected value follows from
        // whether the case has details.
        EXPECT_EQ(build.acFormKoshtZmFV2(), !c.details.isEmpty());
        EXPECT_EQ(offered, c.offered);
        if (!c.details.isEmpty()) {
            // Subtotals carry UZLR -2, which leaves the rows of the spending units. They are
            // sorted by SKR so that the result does not depend on which source table was copied
            // first.
            EXPECT_EQ(dataRows(QStringLiteral("SELECT NOM, SKR, SUTVGR FROM \"ZminrTmp.Dbf\" WHERE UZLR <> -2 "
                                              "ORDER BY SKR")),
                      c.details);
        }
    }
}

// In certificate 5 the row of 2111 has general money alone and drops out, together with its 10 in
// the subtotals. The row of 2800 stays for its S102 of 3 although its SUTVGR is blank.
TEST_F(ZmReportsTest, TheSpecialFundReportsOnlyRowsWithASpecialFundAmount) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}), line("5", 2201010, 0, 2800, 10, {{"S102", 3}}),
             line("6", 2201010, 0, 2111, 10, {{"SUTVG", 1}})});
    StandInRegister reg;
    struct Case {
        const char* nom;
        QStringList lines;
    } cases[] = {
        {"5",
         {"2200000|0|0|1|0|-2||5|220|10||", "2201000|0|0|1|0|-2||5|220|10||",
          "2201010|0|0|1|0|-2||5|220|10||", "2201010|0|2800|1|0|-2||5|220|10||",
          "2201010|0|2800|3|11|6|5|5|220|10||"}},
        {"6", {}},  // no special-fund amount in the certificate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nom);
        chg::ConsolidatedChanges build(reg);
        answerPicker(QString::fromUtf8(c.nom));
        // The annual build must come first: it opens the picker and settles the certificate that
        // the next call reports on. The answer is queued once for both calls.
        ASSERT_TRUE(build.acFormKoshtZmFV2());
        build.acFormKoshtZmFV2Sf();
        EXPECT_EQ(annualLines(), c.lines);
        // Three lines have KEKVR 0, the two roll-ups and the programme, and each repeats the 3,
        // which makes 9. Over no lines SQL gives a null sum, read back as an empty text.
        EXPECT_EQ(dataRows(QStringLiteral("SELECT SUM(S102R) FROM \"ZminrTmp.Dbf\" WHERE KEKVR = 0")),
                  QStringList{c.lines.isEmpty() ? "" : "9"});
    }
}

// Only rows of the chosen fund count, for the codes as well as for the amounts. Department 2300000
// is listed through certificate 9 of fund 12 and stays blank, while 2400000 is missing because its
// one row is in fund 11. The row of kind 10 belongs to the annual register and is not offered.
TEST_F(ZmReportsTest, TheMonthlyRegisterReportsTheChosenFund) {
    // Fund 12 of certificate 5, and a department known only from certificate 9 of fund 12.
    changes({line("5", 2201010, 0, 2111, 11, {{"SUTVR", 10}, {"SUTV1", 10}}),
             line("5", 2201010, 0, 2111, 12, {{"SUTVR", 3}, {"SUTV1", 1}}),
             line("9", 2301010, 0, 2111, 12, {{"SUTVR", 8}}), line("9", 2401010, 0, 2111, 11, {{"SUTVR", 8}}),
             line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    StandInRegister reg;
    chg::ConsolidatedChanges build(reg);
    QStringList offered;
    // Certificate 5 exists in both funds, so the row kind is needed to pick the entry; the amounts
    // 3 and 1 then tell it from the 10 and 10 of fund 11.
    answerPicker(QStringLiteral("5"), 12, &offered);
    ASSERT_TRUE(build.acFormPlanZmZf());
    EXPECT_EQ(offered, (QStringList{"7|5|11", "7|5|12", "7|9|11", "7|9|12"}));
    EXPECT_EQ(rollUpCodes(), (QStringList{"2200000|0", "2300000|0", "2201000|0"}));
    EXPECT_EQ(planLines(), (QStringList{"2200000|0|0|-2|5|12|3|1", "2300000|0|0|-2|5|||", "2201000|0|0|-2|5|12|3|1",
                                        "2201010|0|0|-2|5|12|3|1", "2201010|0|2111|-2|5|12|3|1",
                                        "2201010|0|2111|6|5|12|3|1"}));
}

// An empty number makes the fixture reject the picker. Cancelling is the user's choice and stays
// silent, unlike a failed build, which shows a message.
TEST_F(ZmReportsTest, ClosingThePickerEndsTheBuildWithoutAMessage) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    StandInRegister reg;
    answerPicker(QString());
    ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.previews().isEmpty());
    // The work table is not created until a certificate has been chosen, so cancelling leaves no
    // empty table behind.
    EXPECT_FALSE(files::exists(path(chg::kZminrTmp)));
}

TEST_F(ZmReportsTest, AFailedBuildShowsItsMessageAndNoPreview) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    // Removed to force the failure after valid change rows are in place. The answered picker rules
    // out a cancelled choice as the reason for the missing preview.
    QFile::remove(path(QStringLiteral("Zzminr.Dbf")));
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    // An ASSERT, since the next line takes the first element and would read past the end of an
    // empty list.
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, est::kReportDataFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(ZmReportsTest, TheMainSpendingUnitsRegisterBuildsFromItsOwnTables) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    // Differs from the ministry's row in the amount alone, so the 4 in the result proves that the
    // profile decided which table was read.
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 4}})}, QStringLiteral("Zmglv_26.dbf"));
    StandInRegister reg(1, chg::mainUnitProfile());
    chg::ConsolidatedChanges build(reg);
    answerPicker(QStringLiteral("5"));
    ASSERT_TRUE(build.acFormKoshtZmFV2());
    EXPECT_EQ(dataRows(QStringLiteral("SELECT KPKR, KEKVR, SUTVGR FROM \"ZminrTmp.Dbf\" WHERE UZLR <> -2")),
              QStringList{"2201010|2111|4"});
}

// No change table is written at all. The annual and the monthly action must both end in the same
// message, and no answer to a picker is queued because the build does not get that far.
TEST_F(ZmReportsTest, WithoutTheAppropriationChangesTheBuildFails) {
    StandInRegister reg;
    for (auto action : {chg::acPrintKoshtZmFExecute, chg::acPrintPlanZmZfExecute}) {
        ui.clearShown();
        ia::guarded([&] { action(reg); });
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].text, est::kReportDataFailed);
        EXPECT_TRUE(ui.previews().isEmpty());
    }
}

// Kind 2 reports the appropriations beside the granted credits, so it fails without them even when
// the credits' table is there.
TEST_F(ZmReportsTest, KindTwoFailsWithoutTheAppropriationChanges) {
    // Only the granted credits are written. Their row would be enough for an entry in the picker,
    // so the failure has to come from the absent appropriations.
    changes({line("5", 2201010, 0, 2111, 20, {{"SUTVG", 10}})}, QStringLiteral("Zmink_26.dbf"));
    StandInRegister reg(2);
    ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, est::kReportDataFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(ZmReportsTest, TheIndividualBranchNeedsExactlyOneSpendingUnit) {
    // Sends the same print actions down their individual branch, where a certificate can speak for
    // one unit alone.
    settings().Vrosp = QStringLiteral("інд.");
    // Unit 11 appears in the annual rows and unit 12 in the monthly ones. Each action would find
    // one unit in its own rows, but the count covers the whole table, so both refuse with 2.
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}, 11), line("5", 2201010, 0, 2111, 12, {{"SUTVR", 1}}, 12)});
    StandInRegister reg;
    for (auto action : {chg::acPrintKoshtZmFExecute, chg::acPrintPlanZmZfExecute}) {
        ui.clearShown();
        ia::guarded([&] { action(reg); });
        ASSERT_EQ(ui.shown().size(), 1);
        // Both actions share this wording, the monthly one included. It differs by one word from
        // the refusal of the certificate actions, so the two texts cannot be swapped.
        EXPECT_EQ(ui.shown()[0].text,
                  "Зміни річного кошторису містить дані по 2 розпорядниках коштів. Звіт формуватися не буде!");
        EXPECT_TRUE(ui.previews().isEmpty());
    }
}

}  // namespace
}  // namespace chg_test
