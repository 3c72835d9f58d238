// The report data of the plan-of-use prints: the line tables of the consolidated and individual
// builders, and what the print commands build, refuse and show.

#include "PlanFixture.h"

#include "data/Settings.h"
#include "plans/PlanReports.h"
#include "platform/files/FileOps.h"

#include <QFile>

using namespace plan_test;

namespace {

// Tests here write the year table with makeYear(), run one builder or print command, then read the
// work tables back as lines joined by bars or look at what `ui` recorded. Expected lists therefore
// check values and record order together.
class PlanReports : public PlanTest {
protected:
    void SetUp() override {
        // The base runs first, so that the settings below have the last word.
        PlanTest::SetUp();
        // The report runs its previews one after the other: nothing else is modal.
        settings().Vrosp = QStringLiteral("звед.");
        // The local budget tests change BudgKind and leave this setting as it is.
        settings().VidB = QStringLiteral("ДБ");
    }

    // A plan row of programme `kpk` / function `kfk`: `general` and `special` on an annual row, the
    // year and January on a monthly one.
    static Row plan(qint64 kpk, qint64 kfk, int kekvb, int kekv, int sk, double general, double special = 0,
                    int kpol = 123) {
        Row r = row(kekvb, kekv, sk, general, kpol);
        r["KPK"] = kpk;
        r["KFK"] = kfk;
        // SK 10 and 20 count as annual. With another SK the amounts stay where row() put them and
        // `special` is ignored.
        if (sk == 10 || sk == 20) {
            // An annual row must not carry the monthly amounts that row() may have set, or a
            // builder could sum them as well.
            r.remove("SUTVR");
            r.remove("SUTV1");
            r["SUTVG"] = general;
            r["SUTVSG"] = special;
        }
        return r;
    }

    QStringList read(const QString& table, const QString& columns) {
        // The rowid order is the order in which the builder wrote its records, so a changed write
        // order fails a test even when the sums are right.
        return dataRows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, sql::Connection::tableName(table)));
    }
    // Subtotal and detail lines as "KPKR|KFKR|KEKVR|SRKR|KPOLR|UZLR|VZLR|KEKVBR|SKR|amount".
    QStringList annualLines() {
        // An empty field leaves nothing between its bars: a subtotal with no VZLR reads
        // "...|-2||2281|...".
        return read(plans::kZpvdrTmp, QStringLiteral("KPKR, KFKR, KEKVR, SRKR, KPOLR, UZLR, VZLR, KEKVBR, SKR, SUTVGR"));
    }
    QStringList monthlyLines() {
        return read(plans::kZpvdmTmp, QStringLiteral("KPKR, KFKR, KEKVR, KVKR, SKR, SUTVRR"));
    }
    // Keeps the totals that stand above any KEKV. KEKVR is the third column of both the annual and
    // the monthly lines, so one filter serves both: "2201010|0|0|..." stays and
    // "2201010|0|2111|..." goes.
    QStringList rollUpLines(const QStringList& lines) {
        QStringList out;
        for (const QString& l : lines)
            if (l.section(u'|', 2, 2) == QStringLiteral("0"))
                out << l;
        return out;
    }
    // The order of `rows` matters, because the individual monthly report lists its codes in book
    // order.
    void book(const QList<QVariantList>& rows) { fixture::fillBook(folder, QStringLiteral("Klstt.dbf"), rows); }
    // Drops the box kind and title. A test that cares about them compares ui.shown() itself.
    QStringList shownTexts() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            out << s.text;
        return out;
    }
};

TEST_F(PlanReports, ConsolidatedAnnualOfAStateBudgetRollsUpByDepartmentAndGroup) {
    // Written in descending order: the code list still comes out ascending, level by level.
    makeYear({plan(2211010, 0, 2281, 2111, 10, 400), plan(2201020, 0, 2281, 2111, 10, 200),
              plan(2201010, 0, 2281, 2111, 10, 100), plan(2201010, 0, 2282, 2111, 10, 7),
              plan(2201010, 0, 2281, 2111, 11, 9)});
    // Only the three SK 10 rows of 2281 may count. The 7 belongs to KEKVB 2282 and the 9 to SK 11,
    // so 2201010 must come out as 100 and not as 107 or 109.
    plans::acFormPlanVr(2281);
    EXPECT_EQ(read(plans::kKpkTmp, QStringLiteral("KPKR, KFKR")),
              (QStringList{"2200000|0", "2210000|0", "2201000|0", "2211000|0"}));
    // Totals go from wide to narrow: 2200000 and 2201000 both give 100 + 200 = 300, then come the
    // full codes, then each code with its KEKV. The detail lines close the table in the order of
    // the source records, which is why they run downwards.
    EXPECT_EQ(annualLines(), (QStringList{
                                 // the department (3 digits); the second department's top code is passed over
                                 "2200000|0|0|1|0|-2||2281|10|300",
                                 "2201000|0|0|1|0|-2||2281|10|300",
                                 "2211000|0|0|1|0|-2||2281|10|400",
                                 "2201010|0|0|1|0|-2||2281|10|100",
                                 "2201020|0|0|1|0|-2||2281|10|200",
                                 "2211010|0|0|1|0|-2||2281|10|400",
                                 "2201010|0|2111|1|0|-2||2281|10|100",
                                 "2201020|0|2111|1|0|-2||2281|10|200",
                                 "2211010|0|2111|1|0|-2||2281|10|400",
                                 "2211010|0|2111|3|123|5|1|2281|10|400",
                                 "2201020|0|2111|3|123|5|1|2281|10|200",
                                 "2201010|0|2111|3|123|5|1|2281|10|100",
                             }));
    // The builder's selection keeps record order and holds 2201010 once, which shows that the rows
    // of the other KEKVB and SK were left out before any summing.
    EXPECT_EQ(read(plans::kZpvdbTm, QStringLiteral("KPK")), (QStringList{"2211010", "2201020", "2201010"}));
}

TEST_F(PlanReports, RollUpComparesCodesAsNumbersNotAsText) {
    // Department 011 stored without its leading zero (110000) beside department 110.
    makeYear({plan(1101010, 0, 2281, 2111, 10, 5), plan(110000, 0, 2281, 2111, 10, 3),
              plan(115000, 0, 2281, 2111, 10, 4)});
    plans::acFormPlanVr(2281);
    // 110000 sums 3 + 4 = 7, and the 5 of 1101010 stays out. Compared as text, both codes begin
    // with "110" and would fall together; the text order would also put 1101000 before 115000.
    EXPECT_EQ(rollUpLines(annualLines()).mid(0, 3), (QStringList{"110000|0|0|1|0|-2||2281|10|7",
                                                                "115000|0|0|1|0|-2||2281|10|4",
                                                                "1101000|0|0|1|0|-2||2281|10|5"}));
}

// `rollUps` holds just the leading roll-up lines, two for the annual builder and three for the
// monthly one.
struct FourthDigitCase {
    bool annual;
    QStringList rollUps;
};

class FourthDigitZero : public PlanReports, public ::testing::WithParamInterface<FourthDigitCase> {};

TEST_P(FourthDigitZero, AnnualPassesTheDepartmentCodeOverMonthlySumsItWithFourDigits) {
    // The SK has to suit the builder, since each one passes over rows of the other kind.
    const int sk = GetParam().annual ? 10 : 11;
    // Cut to four digits, 2200110 gives 2200000, the same number as the department code of both
    // rows. That clash is what the two builders treat differently.
    makeYear({plan(2200110, 0, 2281, 2111, sk, 10), plan(2201010, 0, 2281, 2111, sk, 20)});
    if (GetParam().annual) {
        plans::acFormPlanVr(2281);
        EXPECT_EQ(rollUpLines(annualLines()).mid(0, 2), GetParam().rollUps);
    } else {
        plans::acFormPlanVm(2281);
        EXPECT_EQ(rollUpLines(monthlyLines()).mid(0, 3), GetParam().rollUps);
    }
}

// Both kinds start with 10 + 20 = 30 for the department. The monthly builder then gives 2200000 a
// second line with the 10 of its four-digit group, while the annual one goes straight to 2201000
// with 20.
INSTANTIATE_TEST_SUITE_P(Kinds, FourthDigitZero,
                         ::testing::Values(FourthDigitCase{true, {"2200000|0|0|1|0|-2||2281|10|30",
                                                                  "2201000|0|0|1|0|-2||2281|10|20"}},
                                           FourthDigitCase{false, {"2200000|0|0|100|11|30", "2200000|0|0|100|11|10",
                                                                   "2201000|0|0|100|11|20"}}));

TEST_F(PlanReports, ConsolidatedOfALocalBudgetStartsWithTheBudgetTotal) {
    settings().BudgKind = QStringLiteral("МБ");
    // With KPK 0 the rows are grouped by KFK: 10116 rolls up into 10000 and 70101 into 70000. The
    // rows are given in descending order and the codes must still come out ascending.
    makeYear({plan(0, 70101, 2281, 2111, 10, 40, 1), plan(0, 10116, 2281, 2111, 10, 60, 2)});
    plans::acFormPlanVr(2281);
    // The first line has both codes 0 and holds 60 + 40 = 100. The special amounts 1 and 2 are not
    // among the columns read here.
    EXPECT_EQ(rollUpLines(annualLines()),
              (QStringList{"0|0|0|1|0|-2||2281|10|100", "0|10000|0|1|0|-2||2281|10|60", "0|70000|0|1|0|-2||2281|10|40",
                           "0|10116|0|1|0|-2||2281|10|60", "0|70101|0|1|0|-2||2281|10|40"}));
}

TEST_F(PlanReports, ConsolidatedMonthlyTakesCodesFromEveryKekvbAndLeavesTheirSumsEmpty) {
    settings().BudgKind = QStringLiteral("МБ");
    makeYear({plan(0, 10116, 2281, 2111, 11, 100), plan(0, 70101, 2282, 2111, 11, 50),
              plan(0, 10116, 2281, 2111, 10, 999)});
    plans::acFormPlanVm(2281);
    // 70101 exists under KEKVB 2282 alone, so its group 70000 is listed with empty fields and no
    // line of its own follows. The 999 is on an SK 10 row and stays out. The last two lines,
    // subtotal and detail, look alike because the columns read do not tell them apart.
    EXPECT_EQ(monthlyLines(), (QStringList{"0|0|0|100|11|100", "0|10000|0|100|11|100", "0|70000|0|||",
                                           "0|10116|0|100|11|100", "0|10116|2111|100|11|100", "0|10116|2111|100|11|100"}));
    EXPECT_TRUE(ui.messageWindowVisible());  // the opener closes it
}

TEST_F(PlanReports, IndividualAnnualWritesTheWholeCodeHierarchy) {
    book({{2000, "", "Видатки", ""},          {2100, "", "Оплата праці і нарахування", ""},
          {2110, "", "Оплата праці", ""},     {2111, "", "Заробітна плата", ""},
          {2120, "", "Нарахування", ""},      {2200, "", "Товари і послуги", ""},
          {2280, "", "Програми", ""},         {2281, "", "Дослідження", ""},
          {3000, "", "Капітальні видатки", ""}, {4100, "", "Внутрішнє кредитування", ""},
          {4110, "", "Надання кредитів", ""}, {4113, "", "Інші кредити", ""},
          {4210, "", "Зовнішні кредити", ""}});
    // The 77 (SK 11) and the 1000 of programme 2201020 are there to be left out.
    makeYear({plan(2201010, 0, 2281, 2111, 10, 100), plan(2201010, 0, 2281, 2120, 10, 50, 10),
              plan(2201010, 0, 2281, 2281, 10, 0, 30), plan(2201010, 0, 2281, 4113, 10, 5),
              plan(2201010, 0, 2281, 2111, 11, 77), plan(2201020, 0, 2281, 2111, 10, 1000)});
    // The credit plan nobody writes: its SK 20 rows count in the overall line only.
    makeTableAt(path(plans::creditTableName()), QStringLiteral("ZzPvdb.Dbf"),
                {plan(2201010, 0, 2281, 2111, 20, 1000), plan(2201010, 0, 2281, 2111, 10, 5000)});
    plans::formPlanVrI(2281, 2201010, 0);
    EXPECT_EQ(read(plans::kZpvriTmp, QStringLiteral("KEKVR, KPKR, SKR, SUTVGR, SUTVSGR, NKEKVR")),
              (QStringList{"17|2201010|10|1155|40|ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього",
                           "2000|2201010|10|150|40|Видатки",
                           "2100|2201010|10|150|10|Оплата праці і нарахування",
                           "2110|2201010|10|100|0|Оплата праці",
                           "2111|2201010|10|100|0|Заробітна плата",
                           "2120|2201010|10|50|10|Нарахування",
                           "2200|2201010|10|0|30|Товари і послуги",
                           "2280|2201010|10|0|30|Програми",
                           "2281|2201010|10|0|30|Дослідження",
                           "3000|2201010|10|0|0|Капітальні видатки",
                           "4110|2201010|10|5|0|Надання кредитів",
                           "4113|2201010|10|5|0|Інші кредити",
                           "4210|2201010|10|0|0|Зовнішні кредити"}));
    EXPECT_TRUE(files::exists(path(QStringLiteral("Klstt.Dbf"))));
}

TEST_F(PlanReports, IndividualMonthlyReportsTheFixedCodesInBookOrder) {
    book({{2282, "", "Окремі заходи", ""}, {2110, "", "Оплата праці", ""}, {2240, "", "Послуги", ""},
          {2700, "", "Соціальне забезпечення", ""}, {5000, "", "Інші", ""}});
    // Two rows share KEKV 2110, with 300 and 1, and 2240 has an amount although the report does
    // not list it.
    makeYear({plan(2201010, 0, 2281, 2110, 11, 300), plan(2201010, 0, 2281, 2240, 11, 20),
              plan(2201010, 0, 2281, 5000, 11, 7), plan(2201010, 0, 2281, 2110, 11, 1)});
    plans::formPlanVmI(2281, 2201010, 0);
    // 2110 shows 300 and not 301: the first matching row is taken, not a sum. SUTV2R is 0 for a
    // code with no plan row and empty for one whose row has no February amount.
    EXPECT_EQ(read(plans::kZpvmiTmp, QStringLiteral("KEKVR, KPOLR, KEKVBR, SKR, SUTVRR, SUTV1R, SUTV2R")),
              (QStringList{"2282|123|2281|11|0|0|0", "2110|123|2281|11|300|300|", "2700|123|2281|11|0|0|0",
                           "5000|123|2281|11|7|7|"}));
}

TEST_F(PlanReports, IndividualPrintsNeedAnIndividualPlanOfOneSpendingUnit) {
    // The two units sit on different KEKVB and different SK, so a count of 2 from both commands
    // shows that the whole table is counted and not just the rows to be printed.
    makeYear({plan(2201010, 0, 2281, 2111, 10, 1, 0, 1), plan(2201010, 0, 2282, 2110, 11, 1, 0, 2)});
    plans::acPrintPlanVRIExecute();
    // The plan kind is checked before the units are counted, so this one message is all that
    // appears.
    EXPECT_EQ(shownTexts(), QStringList{plans::kNotIndividual});
    settings().Vrosp = QStringLiteral("інд.");
    // The two texts differ in their first word, so each command is paired with its own.
    for (auto [command, text] :
         {std::pair{&plans::acPrintPlanVRIExecute,
                    "Плану використання містять дані по 2 розпорядниках коштів. Звіт формуватися не буде!"},
          std::pair{&plans::acPrintPlanVMIExecute,
                    "План використання містить дані по 2 розпорядниках коштів. Звіт формуватися не буде!"}}) {
        ui.clearShown();
        command();
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, QStringLiteral("Error"), QString::fromUtf8(text)}}));
    }
    // The refusal comes before the builder runs, so no work table is left.
    EXPECT_FALSE(files::exists(path(plans::kZpvriTmp)));
    EXPECT_TRUE(ui.previews().isEmpty());
}

TEST_F(PlanReports, ConsolidatedPrintPreviewsEachKekvbInTurn) {
    // 2282 is written first, yet the preview of 2281 must open first.
    makeYear({plan(2201010, 0, 2282, 2111, 10, 5), plan(2201010, 0, 2281, 2111, 10, 7)});
    plans::acPrintPlanVrExecute();
    ASSERT_EQ(ui.previews().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList texts = ui.previews()[i].document.lineTexts(0);
        EXPECT_TRUE(texts.join(u'\n').contains(i == 0 ? QStringLiteral("2281") : QStringLiteral("2282")));
        EXPECT_FALSE(texts.join(u'\n').contains(i == 0 ? QStringLiteral("2282") : QStringLiteral("2281")));
    }
    // The builder leaves the message window open, so the command has to close it.
    EXPECT_FALSE(ui.messageWindowVisible());
    // The copies of the books go after the preview.
    EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

TEST_F(PlanReports, AFailedBuilderShowsItsMessageAndOpensNoPreview) {
    makeYear({plan(2201010, 0, 2281, 2111, 10, 5)});
    // The annual builder needs this file, and without it the builder fails after the command has
    // started.
    QFile::remove(files::resolve(path(QStringLiteral("Zzpvdbr.Dbf"))));
    // ia::guarded() takes the exception that the command lets out, so the test can go on to check
    // the boxes.
    ia::guarded([] { plans::acPrintPlanVrExecute(); });
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].text, plans::kPlanReportFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
    // The message window must close on the failing path too.
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(PlanReports, TheRegistersPrintMenuRunsTheReports) {
    // One row of each kind under one KEKVB gives each command exactly one preview. Both rows have
    // the same KPOL, so the individual prints are not refused later.
    makeYear({plan(2201010, 0, 2281, 2111, 10, 5), plan(2201010, 0, 2281, 2110, 11, 5)});
    auto w = openRegister(QStringLiteral("2281"));
    w->acPrintPlanVr->trigger();
    w->acPrintPlanVm->trigger();
    EXPECT_EQ(ui.previews().size(), 2);
    // The individual commands refuse under the setting made in SetUp().
    settings().Vrosp = QStringLiteral("інд.");
    w->acPrintPlanVRI->trigger();
    w->acPrintPlanVMI->trigger();
    EXPECT_EQ(ui.previews().size(), 4);
    EXPECT_TRUE(ui.shown().isEmpty());
}

}  // namespace
