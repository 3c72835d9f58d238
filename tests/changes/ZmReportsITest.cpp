// The builders of the individual registers of changes and of the certificates of changes: the
// roll-ups by the budget's kind, the certificate's lines in print order, the plan certificate's
// nine lines, the main spending unit's tables and the failures.

#include "ZmReportsFixture.h"

#include "changes/ZmReportsI.h"
#include "data/Helpers.h"
#include "estimates/KoshtReportData.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"

#include <QFile>

#include <gtest/gtest.h>

namespace chg_test {
namespace {

// Runs the individual registers and the certificate print actions against small hand-written
// tables and reads the resulting work tables back in row order, so both the content and the
// sequence of lines are pinned. A typical test writes change rows, queues the answer to the
// certificate picker, calls the builder with a StandInRegister and then compares the lines. The
// answer has to be queued before the call, because the picker opens inside it. SetUp supplies the
// estimate kind, the budget kind and the three code books; tests that need other settings change
// them afterwards.
class ZmReportsITest : public ZmReportsTest {
protected:
    void SetUp() override {
        ZmReportsTest::SetUp();
        // The certificate actions do nothing under a consolidated estimate, so without this
        // setting their tests would see neither a message nor a preview.
        settings().Vrosp = QStringLiteral("інд.");
        settings().BudgKind = QStringLiteral("ДБ");
        // Names for the NKEKVR column of the certificate. A code used in an expected line needs
        // its entry here: 2111 is expected as "Заробітна плата" and 4111 as "Кредит 1".
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2000, "", "Видатки", ""},     {2100, "", "Оплата праці", ""}, {2110, "", "Оплата", ""},
                           {2111, "", "Заробітна плата", ""}, {2120, "", "Нарахування", ""},
                           {2200, "", "Товари", ""},      {2210, "", "Предмети", ""},     {2220, "", "Медикаменти", ""},
                           {2230, "", "Харчування", ""},  {2270, "", "Комунальні", ""},   {2281, "", "Дослідження", ""},
                           {2282, "", "Окремі заходи", ""}, {2700, "", "Соцзабезпечення", ""},
                           {5000, "", "Технічний", ""},   {4110, "", "Кредити", ""},      {4111, "", "Кредит 1", ""}});
        // Income names, looked up for the own receipts (25010000, 25010100) and for the KFD codes
        // of the other receipts; the financing book below serves the KFB codes in the same way.
        fixture::fillBook(folder, QStringLiteral("kldoh.dbf"),
                          {{25010000, "Плата за послуги"}, {25010100, "Основна діяльність"}, {21010000, "Дохід"}});
        fixture::fillBook(folder, QStringLiteral("klfin.dbf"), {{401000, "Позики"}});
    }
    // Other-receipt changes of certificate `nom`: income code `kfd` or financing code `kfb`.
    static Row other(const QString& nom, qint64 kpk, int kfd, int kfb, double sutvf) {
        Row r = change(11, nom, 0, 10, 0);
        r.remove("SUTVG");
        r.remove("SUTVSG");
        r.remove("KEKV");
        r["KPK"] = kpk;
        r["KFD"] = kfd;
        r["KFB"] = kfb;
        r["SUTVF"] = sutvf;
        return r;
    }
    // Rows come back in the order they were written, so comparing this list also checks the print
    // order. SUTVTGR is the general and special amounts together, for example 125 and 25 give 150.
    QStringList certificateLines() {
        return read(chg::kZmnriTmp, QStringLiteral("KPKR, KEKVR, SUTVGR, SUTVSGR, SUTVTGR, NKEKVR"));
    }
};

// Stands in the expected texts where the word "класифікації" would have its "ї". The lists below
// must use this character, or the comparison fails on a text that looks almost the same.
const QString kMidDot = QString(QChar(0x00B7));

// The roll-up codes are gathered first and the lines follow from them: roll-ups, then a subtotal
// for each programme with KEKVR 0, then the detail rows in the order they were written. The first
// level takes departments from certificate 9 as well, hence 2300000, while the second level holds
// codes of certificate 5 alone, so 2301000 is absent. In the first case 110000 adds 10.5 and 1 to
// 11.5. In the second, 110150 and 110160 share the digits 0110, so both roll-ups show 100 + 50 =
// 150, and section 70000 keeps its 7 apart.
TEST_F(ZmReportsITest, IndividualRollUpsFollowTheBudgetKindAndCompareCodesAsNumbers) {
    struct Case {
        const char* budgKind;
        QList<Row> rows;
        QStringList codes;
        QStringList lines;
    } cases[] = {
        // Department 011's first roll-up (three digits) takes neither department 110 nor a code of
        // another certificate; a ten-thousand code known only from certificate 9 gets blank codes
        // and amounts.
        {"ДБ",
         {line("9", 2301010, 0, 2111, 10, {{"SUTVG", 7}}), line("5", 1101010, 0, 2111, 10, {{"SUTVG", 40}}),
          line("5", 111010, 0, 2111, 10, {{"SUTVG", 10.5}, {"SUTVSG", 2}}),
          line("5", 112020, 0, 2800, 10, {{"SUTVG", 1}})},
         {"110000|0", "1100000|0", "2300000|0", "111000|0", "112000|0", "1101000|0"},
         {"110000|0|0|3|11|6|5|5|220|10|11.5|2", "1100000|0|0|||||5||||", "2300000|0|0|||||5||||",
          "111000|0|0|3|11|6|5|5|220|10|10.5|2", "112000|0|0|3|11|6|5|5|220|10|1|",
          "1101000|0|0|3|11|6|5|5|220|10|40|", "111010|0|0|3|11|6|5|5|220|10|10.5|2",
          "112020|0|0|3|11|6|5|5|220|10|1|", "1101010|0|0|3|11|6|5|5|220|10|40|",
          "1101010|0|2111|3|11|6|5|5|220|10|40|", "111010|0|2111|3|11|6|5|5|220|10|10.5|2",
          "112020|0|2800|3|11|6|5|5|220|10|1|"}},
        // A local budget: each programme within its functional section, on four digits, so
        // department 01's 110150 takes neither department 11's 1100150 nor department 10's codes.
        {"МБ",
         {line("5", 1110150, 0, 2111, 10, {{"SUTVG", 300}}), line("5", 1010150, 0, 2111, 10, {{"SUTVG", 200}}),
          line("5", 110160, 0, 2111, 10, {{"SUTVG", 50}}), line("5", 110150, 0, 2111, 10, {{"SUTVG", 100}}),
          line("5", 110150, 70101, 2111, 10, {{"SUTVG", 7}}), line("5", 1100150, 0, 2111, 10, {{"SUTVG", 9}})},
         {"110150|0", "110150|70000", "110160|0", "1010150|0", "1100150|0", "1110150|0"},
         {"110150|0|0|3|11|6|5|5|220|10|150|", "110150|70000|0|3|11|6|5|5|220|10|7|",
          "110160|0|0|3|11|6|5|5|220|10|150|", "1010150|0|0|3|11|6|5|5|220|10|200|",
          "1100150|0|0|3|11|6|5|5|220|10|9|", "1110150|0|0|3|11|6|5|5|220|10|300|",
          "110150|0|0|3|11|6|5|5|220|10|100|", "110150|70101|0|3|11|6|5|5|220|10|7|",
          "110160|0|0|3|11|6|5|5|220|10|50|", "1010150|0|0|3|11|6|5|5|220|10|200|",
          "1100150|0|0|3|11|6|5|5|220|10|9|", "1110150|0|0|3|11|6|5|5|220|10|300|",
          "1110150|0|2111|3|11|6|5|5|220|10|300|", "1010150|0|2111|3|11|6|5|5|220|10|200|",
          "110160|0|2111|3|11|6|5|5|220|10|50|", "110150|0|2111|3|11|6|5|5|220|10|100|",
          "110150|70101|2111|3|11|6|5|5|220|10|7|", "1100150|0|2111|3|11|6|5|5|220|10|9|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budgKind);
        // The budget kind picks the grouping rule, so it must be set before the builder runs; it
        // replaces the value given in SetUp.
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        changes(c.rows);
        StandInRegister reg;
        answerPicker(QStringLiteral("5"));
        chg::acFormKoshtZmFI(reg);
        EXPECT_TRUE(settings().DialogConfirmed);
        // Checked apart from the lines, so that a failure tells whether the wrong codes were
        // gathered or the right codes were summed wrongly.
        EXPECT_EQ(rollUpCodes(), c.codes);
        EXPECT_EQ(annualLines(), c.lines);
    }
}

// Both funds of certificate 5 are offered as separate entries, and the picker is answered with row
// kind 12. The fund 11 amount of 3 must then be absent: each line shows 6, at roll-up, programme
// and detail level alike.
TEST_F(ZmReportsITest, TheMonthlyRegisterOffersBothFundsAndReportsTheChosenOne) {
    Row special = line("5", 2201010, 0, 2111, 12, {{"SUTVR", 6}, {"SUTV1", 6}});
    // A number different from the 7 of the other row, so that the NR column read at the end shows
    // which of the two entries was taken.
    special["NR"] = 8;
    changes({line("5", 2201010, 0, 2111, 11, {{"SUTVR", 3}, {"SUTV1", 3}}), special});
    StandInRegister reg;
    QStringList offered;
    answerPicker(QStringLiteral("5"), 12, &offered);
    chg::acFormPlanZmZfI(reg);
    EXPECT_EQ(offered, (QStringList{"7|5|11", "8|5|12"}));
    EXPECT_EQ(planLines(), (QStringList{"2200000|0|0|6|5|12|6|6", "2201000|0|0|6|5|12|6|6",
                                        "2201010|0|0|6|5|12|6|6", "2201010|0|2111|6|5|12|6|6"}));
    // Roll-up lines carry the NR of the chosen entry too, so all four lines hold 8 and not just
    // the detail line.
    EXPECT_EQ(read(chg::kZminmTmp, QStringLiteral("NR")), QStringList(4, QStringLiteral("8")));
}

// Three rows of certificate 5 make the totals: 100 + 30 - 5 = 125 general and 20 + 0 + 5 = 25
// special, together 150. Certificate 6 adds large amounts in both tables that would show at once
// if the number were not filtered. The own receipts repeat the first row's 20 under 25010000 and
// 25010100; the 5 of the third row has no SUTVS or S101 and does not reach them.
TEST_F(ZmReportsITest, TheCertificateWritesItsLinesInPrintOrder) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 100}, {"SUTVSG", 20}, {"SUTVS", 20}, {"S101", 20}}),
             line("5", 2201010, 0, 2120, 10, {{"SUTVG", 30}, {"SUTVSG", 0}}),
             line("5", 2201010, 0, 2210, 10, {{"SUTVG", -5}, {"SUTVSG", 5}}),
             line("6", 2201010, 0, 2111, 10, {{"SUTVG", 1000}})});
    makeTable(QStringLiteral("Zmnvf_26.dbf"), QStringLiteral("Zzminf.Dbf"),
              {other("5", 2201010, 21010000, 0, 3), other("5", 2201010, 0, 401000, 4), other("6", 2201010, 21010000, 0, 50)});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    // The literal goes through the same helper as the longer texts below, since the stored text is
    // compared letter by letter.
    const QString inTotal = UkrIToLatin(QStringLiteral("у тому числі:"));
    EXPECT_EQ(certificateLines(),
              (QStringList{
                  "2201010|10|125|25|150|НАДХОДЖЕННЯ - усього",
                  "2201010|18||||" + inTotal,
                  "2201010|25010000|0|20|20|Плата за послуги",
                  "2201010|25010100|0|20|20|Основна діяльність",
                  "2201010|14||3|3|" + UkrIToLatin("Доходи (розписати за кодами класифікаці" + kMidDot + " доходів бюджету)"),
                  "2201010|21010000||3|3|Дохід",
                  "2201010|15||4|4|" + UkrIToLatin("Фінансування(розписати за кодами класифікаці" + kMidDot +
                                                   " фінансування за типом боргового зобов\"язання)"),
                  "2201010|401000||4|4|Позики",
                  "2201010|16||||" + UkrIToLatin(chg::ministryProfile().repaymentMissing),
                  "2201010|17|125|25|150|ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього",
                  "2201010|18||||" + inTotal,
                  "2201010|2000|125|25|150|Видатки",
                  "2201010|2100|130|20|150|Оплата праці",
                  "2201010|2111|100|20|120|Заробітна плата",
                  "2201010|2120|30|0|30|Нарахування",
              }));
    // The code list still holds 2200 and 2210, yet the certificate above has no line for them: -5
    // general and 5 special add up to 0, and lines with a zero total are left out. Group 2100
    // stays with 130 + 20 = 150.
    EXPECT_EQ(read(chg::kKekvTmp, QStringLiteral("KEKVR")),
              (QStringList{"2000", "2100", "2111", "2120", "2200", "2210"}));
    EXPECT_EQ(chg::ministryProfile().repaymentMissing.size(), 143);
    EXPECT_EQ(ui.previews().size(), 1);
    // The ministry's profile leaves 1 here; the main spending unit's certificate leaves 11.
    EXPECT_EQ(settings().FormMode, 1);
}

TEST_F(ZmReportsITest, RepaymentsAndGrantedCreditsComeFromTheirTablesWhenPresent) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    changes({}, QStringLiteral("Zminp_26.dbf"));
    changes({line("5", 2201010, 0, 4111, 20, {{"SUTVG", 8}, {"SUTVSG", 1}}),
             line("5", 2201010, 0, 4110, 20, {{"SUTVG", 2}})},
            QStringLiteral("Zmink_26.dbf"));
    makeTable(QStringLiteral("Zmnvf_26.dbf"), QStringLiteral("Zzminf.Dbf"), {});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    const QStringList lines = read(chg::kZmnriTmp, QStringLiteral("KEKVR, SUTVGR, SUTVSGR, SUTVTGR, NKEKVR"));
    // With the table but no repayments the first text and blank amounts; the totals take the
    // granted credits; the credits close the certificate by code.
    EXPECT_EQ(lines.first(), "10|20|1|21|НАДХОДЖЕННЯ - усього");
    EXPECT_TRUE(lines.contains("16||||" + UkrIToLatin("повернення кредитів до бюджету (розписати за кодами програмно" +
                                                      kMidDot + " класифікаці" + kMidDot +
                                                      " видатків та кредитування, класифікаці" + kMidDot +
                                                      " кредитування")));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"4110|2||2|Кредити", "4111|8|1|9|Кредит 1"}));
}

// Trailing zeros give way to the SQL wildcard, so 2100 becomes 21% and matches 2110, 2111 and
// 2120. A code without a trailing zero, such as 2111, stays as it is and matches itself alone.
TEST_F(ZmReportsITest, TheKekvPatternsTakeTheCodesThatBeginWithTheGroup) {
    const struct {
        qint64 code;
        const char* pattern;
    } cases[] = {{2000, "2%"}, {2100, "21%"}, {2210, "221%"}, {2111, "2111"}, {9000, "9%"}, {2800, "28%"}};
    for (const auto& c : cases)
        EXPECT_EQ(chg::kekvPattern(c.code), QString::fromLatin1(c.pattern)) << c.code;
}

// An imported row whose functional code is blank belongs to the programme of code 0 with the others:
// one certificate, whose line holds both rows.
TEST_F(ZmReportsITest, ABlankFunctionalCodeIsCodeZeroInTheCertificate) {
    Row blank = line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}});
    // A null value and not 0. Grouping on the raw column would keep the two apart, as SQL does not
    // treat null as equal to 0, and would give two previews instead of one.
    blank["KFK"] = QVariant();
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 20}}), blank});
    makeTable(QStringLiteral("Zmnvf_26.dbf"), QStringLiteral("Zzminf.Dbf"), {});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    EXPECT_EQ(ui.previews().size(), 1);
    const QStringList lines = certificateLines();
    // 20 + 10 = 30 on one line. The pattern ends after the general amount, so the test does not
    // depend on how the special amount is written.
    EXPECT_EQ(lines.filter(QStringLiteral("2201010|2111|30|")).size(), 1) << lines.join(u'\n').toStdString();
}

// The programmes are handled one after the other, each with its own progress message and its own
// preview, after a single answer to the picker.
TEST_F(ZmReportsITest, ACertificateOverTwoProgrammesPreviewsEach) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}), line("5", 2201020, 0, 2111, 10, {{"SUTVG", 20}})});
    makeTable(QStringLiteral("Zmnvf_26.dbf"), QStringLiteral("Zzminf.Dbf"), {});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    EXPECT_EQ(ui.previews().size(), 2);
    QStringList shown;
    // Other calls to the message window are recorded in the same list, so the texts are filtered
    // by the name of the call.
    for (const auto& c : ui.windowCalls())
        if (c.call == QStringLiteral("showMessageWindow"))
            shown << c.text;
    EXPECT_EQ(shown, (QStringList{"КПК: 2201010. Формування даних для звіту про зміни індивідуального кошторису ...",
                                  "КПК: 2201020. Формування даних для звіту про зміни індивідуального кошторису ..."}));
    // The work table is filled anew for each programme; its first row now belongs to the second
    // one. The first programme's lines must therefore be previewed before the next build starts.
    EXPECT_EQ(read(chg::kZmnriTmp, QStringLiteral("KPKR")).first(), "2201020");
    EXPECT_FALSE(ui.messageWindowVisible());
}

// The nine codes are fixed and appear whether or not the certificate has rows for them. A code
// without rows gets 0 in the sums, while a code with rows keeps its unused months blank, as 5000
// does with 7, blank, blank, 7. Two rows of 2110 add up to 100 + 50 = 150, and the 999 of 2111 is
// not drawn into 2110, because codes are matched exactly here.
TEST_F(ZmReportsITest, ThePlanCertificateHasItsNineLinesAndAddsRowsOfOneCode) {
    changes({line("5", 2201010, 0, 2110, 11, {{"SUTVR", 100}, {"SUTV1", 100}}),
             line("5", 2201010, 0, 2111, 11, {{"SUTVR", 999}}),
             line("5", 2201010, 0, 2110, 11, {{"SUTVR", 50}, {"SUTV2", 50}}),
             line("5", 2201010, 0, 5000, 11, {{"SUTVR", 7}, {"SUTV12", 7}})});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintPlanZmZFI2Execute(reg); });
    EXPECT_EQ(read(chg::kZminmTmp, QStringLiteral("KEKVR, SKR, KVKR, SUTVRR, SUTV1R, SUTV2R, SUTV12R")),
              (QStringList{"2110|11|220|150|100|50|", "2120|11|220|0|0|0|0", "2220|11|220|0|0|0|0",
                           "2230|11|220|0|0|0|0", "2270|11|220|0|0|0|0", "2281|11|220|0|0|0|0",
                           "2282|11|220|0|0|0|0", "2700|11|220|0|0|0|0", "5000|11|220|7|||7"}));
    EXPECT_EQ(ui.previews().size(), 1);
}

TEST_F(ZmReportsITest, AFailedCertificateShowsItsMessageAndNoPreview) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    // Taken away after the changes are written, to make the build fail. The picker is still
    // answered, so a closed picker cannot be the reason for the missing preview.
    QFile::remove(path(QStringLiteral("Zzminri.Dbf")));
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, est::kReportDataFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
    // The progress window must be closed on the failure path as well, or it would stay on the
    // screen behind the message.
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(ZmReportsITest, TheCertificatesAreForOneSpendingUnitOfTheAppropriationsOnly) {
    // Unit 11 has a row of kind 10 and unit 12 a row of kind 11, so either kind alone names one
    // unit. Both actions still refuse with the number 2, which shows that the count runs over all
    // rows of the table.
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}, 11), line("5", 2201010, 0, 2111, 11, {{"SUTVR", 1}}, 12)});
    changes({line("5", 2201010, 0, 4111, 20, {{"SUTVG", 10}}, 11)}, QStringLiteral("Zmink_26.dbf"));
    StandInRegister credits(2);  // the count reads the appropriations whatever kind is shown
    for (auto action : {chg::acPrintKoshtZmI2Execute, chg::acPrintPlanZmZFI2Execute}) {
        // Messages add up across calls, so the list is emptied before each action to keep the
        // expected size at 1.
        ui.clearShown();
        ia::guarded([&] { action(credits); });
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].text, "Зміни кошторису містять дані по 2 розпорядниках коштів. Звіт формуватися не буде!");
    }
    // Under a consolidated estimate neither entry does anything.
    settings().Vrosp = QStringLiteral("звед.");
    ui.clearShown();
    for (auto action : {chg::acPrintKoshtZmI2Execute, chg::acPrintPlanZmZFI2Execute})
        ia::guarded([&] { action(credits); });
    // The table still names two units, so the absence of the refusal shows that the estimate kind
    // is tested before the units are counted.
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(ui.previews().isEmpty());
}

TEST_F(ZmReportsITest, TheMainSpendingUnitsCertificateReadsItsOwnTables) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 4}})}, QStringLiteral("Zmglv_26.dbf"));
    makeTable(QStringLiteral("Zmnvg_26.dbf"), QStringLiteral("Zzminf.Dbf"), {other("5", 2201010, 21010000, 0, 2)});
    StandInRegister reg(1, chg::mainUnitProfile());
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    const QStringList lines = read(chg::kZmnriTmp, QStringLiteral("KEKVR, SUTVGR, SUTVSGR, NKEKVR"));
    EXPECT_EQ(lines.first(), "10|4||НАДХОДЖЕННЯ - усього");
    // The 2 comes from Zmnvg_26.dbf, the main unit's counterpart of the Zmnvf_26.dbf used by the
    // ministry's certificates.
    EXPECT_TRUE(lines.contains("21010000||2|Дохід"));
    EXPECT_TRUE(lines.contains("16|||" + UkrIToLatin("Повернення кредитів до бюджету (розписати за кодами програмно" +
                                                     kMidDot + " класифікаці" + kMidDot +
                                                     " видатків та кредитування, класифікаці" + kMidDot +
                                                     " кредитування")));
    EXPECT_EQ(settings().FormMode, 11);
    EXPECT_EQ(ui.previews().size(), 1);
}

}  // namespace
}  // namespace chg_test
