// The report data of the second, programme-by-programme form of an individual estimate: the
// lines its builders write, line by line, and the print menu's run over the programme codes.

#include "ReportDataFixture.h"

#include "data/Settings.h"
#include "estimates/KoshtI2Data.h"
#include "estimates/KoshtPrints.h"
#include "estimates/KoshtReportData.h"
#include "estimates/clR_Kosht.h"
#include "platform/files/FileOps.h"
#include "platform/report/Document.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>

using namespace rdtest;
using Call = ia::ScriptedInteraction::WindowCall;

namespace {

// The estimate's year table in the working folder. The builder and the print menu take their rows
// from it, and the last test deletes it to see how its absence is told.
const QString kZvdb = QStringLiteral("Zvdb_26.dbf");
const qint64 kKpk = 2201010;

// Fixture for the builders and the print menu: small reference books with known codes and names,
// one spending unit, and helpers that write the source tables and read the work tables back as
// strings. The expected lists in the tests follow from these books, so a change to a code or a
// name here can change the expected lines as well.
class SecondForm : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        // The menu tests need this value before they run: with another one in Vrosp the print
        // actions return without a preview or a message, as the last test shows.
        settings().Vrosp = QStringLiteral("інд.");
        QList<QVariantMap> book;
        // Twenty codes, of which the estimate shows seventeen: 2100, 4200 and 5000 are in the book
        // to prove that the builder leaves them out of the expenditure and credit lines.
        for (const auto& [code, name] : std::initializer_list<std::pair<int, const char*>>{
                 {2000, "Видатки"}, {2100, "Оплата праці і нарахування"}, {2110, "Оплата праці"},
                 {2111, "Заробітна плата"}, {2120, "Нарахування на оплату праці"}, {2200, "Використання товарів"},
                 {2210, "Предмети, матеріали"}, {2220, "Медикаменти"}, {2230, "Продукти харчування"},
                 {2270, "Комунальні послуги"}, {2271, "Теплопостачання"}, {2281, "Дослідження"},
                 {2282, "Окремі заходи"}, {2700, "Соціальне забезпечення"}, {4110, "Внутрішнє кредитування"},
                 {4111, "Надання кредитів"}, {4200, "Зовнішнє кредитування"}, {4210, "Надання зовнішніх кредитів"},
                 {5000, "Нерозподілені видатки"}, {9000, "Нерозподілені"}})
            book << QVariantMap{{"KEKV", code}, {"NA", QString::fromUtf8(name)}};
        fillMap(QStringLiteral("Klstt.dbf"), book);
        fillMap(QStringLiteral("kldoh.dbf"), {{{"KFK", 25010100}, {"NAMEP", "Плата за послуги"}},
                                              {{"KFK", 11010000}, {"NAMEP", "Податок на доходи"}},
                                              {{"KFK", 19010000}, {"NAMEP", "Екологічний податок"}}});
        fillMap(QStringLiteral("klfin.dbf"), {{{"KFB", 401000}, {"NAMEP", "Внутрішні запозичення"}},
                                              {{"KFB", 402000}, {"NAMEP", "Зовнішні запозичення"}}});
        fillMap(QStringLiteral("Fpo.dbf"), {{{"KPOL", 11}, {"UZL", 5}, {"NPOP", "Лікарня №1"}, {"KOKPO", "01234567"}}});
        // Both dialogs are answered with Rejected at once, so a menu action that opens one of them
        // goes on without a user.
        for (const char* name : {"TfrmKosht", "TfrmPlan"})
            ui.onModal(QString::fromLatin1(name), [](QDialog*) { return int(QDialog::Rejected); });
    }

    // The estimate's appropriations used by most tests: two economic codes of the programme, a plan
    // row and another programme, which the builder leaves out.
    QList<Row> appropriations(double other = 0) {
        // For kKpk the first two rows count: general fund 100 + 30 = 130, special fund 20,
        // together 150. The row of kind 11 belongs to the plan, and the 999 of programme 2201020
        // would stand out in a total if programmes were mixed. The argument `other` goes to SUTVI,
        // which decides whether other receipts are listed.
        return {with(row(kKpk, 0, 2111, 10, "SUTVG", 100), {{"SUTVSG", 20}, {"SUTVS", 20}, {"S101", 20}, {"SUTVI", other}}),
                row(kKpk, 0, 2210, 10, "SUTVG", 30), row(kKpk, 0, 2111, 11, "SUTVR", 100),
                row(2201020, 0, 2111, 10, "SUTVG", 999)};
    }
    static Row receipt(qint64 kfd, qint64 kfb, double amount) {
        return {{"BUDGET", "1000000000"}, {"SRK", 3}, {"KVK", 220}, {"KPOL", 11}, {"UZL", 5}, {"VZL", 1},
                {"KPK", kKpk}, {"KFK", 0}, {"KEKV", 0}, {"SK", 10}, {"KFD", kfd}, {"KFB", kfb}, {"SUTVF", amount}};
    }
    // Tests that leave SUTVI at zero can build the estimate without writing this table at all.
    void makeOtherReceipts(const QList<Row>& rows) {
        makeTableAt(path("Zvdbf_26.dbf"), QStringLiteral("Zzdbf.Dbf"), rows);
    }

    // Gives a line as code|row kind|general fund|special fund|total. An empty cell reads as
    // nothing between the bars and a zero as 0; the expected lists depend on that difference.
    QStringList lines() { return read(est::kZdbriTmp, QStringLiteral("KEKVR, SKR, SUTVGR, SUTVSGR, SUTVTGR")); }
    QStringList namedLines() {
        return read(est::kZdbriTmp, QStringLiteral("KEKVR, SKR, SUTVGR, SUTVSGR, SUTVTGR, NKEKVR"));
    }
    // The lines from `first` up to, not including, `end` (by their codes).
    QStringList section(const QStringList& all, const QString& first, const QString& end) {
        QStringList out;
        bool in = false;
        for (const QString& l : all) {
            const QString code = l.section(u'|', 0, 0);
            // The end code counts once the start has been met, so the same code earlier in the
            // list does not stop the search. If `first` is missing the result is empty; if `end`
            // is missing the section runs to the last line.
            if (code == end && in)
                break;
            in = in || code == first;
            if (in)
                out << l;
        }
        return out;
    }
    void run(void (*action)(TfrmR_Kosht&), TfrmR_Kosht& w) { ia::guarded([&] { action(w); }); }
};

TEST_F(SecondForm, EstimateListsReceiptsThenEveryEconomicCodeOfTheBook) {
    makeTable(kZvdb, appropriations());
    makeTable(QStringLiteral("Zkdb_26.dbf"), {row(kKpk, 0, 4111, 20, "SUTVG", 7), row(kKpk, 0, 4111, 22, "SUTVR", 7)});

    // The arguments are the programme, the KFK and the spending unit; acFormPlanI2 takes its own
    // in another order.
    est::acFormKoshtI2(kKpk, 0, 11);

    // 2200 takes the rows whose codes start with 22, here the 30 of 2210; 2000 takes those that
    // start with 2 and reaches 130. A code with rows keeps an empty cell for a fund without an
    // amount (30||30), while a code without rows gets three zeros. 4110 and 4111 carry kind 20
    // from the credits table; 4210 has no row there and shows kind 10.
    EXPECT_EQ(lines(), (QStringList{
        "10|10|137|20|157", "11|10|130|20|150", "12|10|137|0|137", "13|10|0|20|20",
        "25010000|10|0|20|20", "25010100|10|0|20|20", "25010200|10|0||", "25010300|10|0||", "25010400|10|0||",
        "25020000|10|0||", "25020100|10|0||", "25020200|10|0||", "25020300|10|0||",
        "14|10|0|0|0", "15|10|0|0|0", "16|10|0|0|0", "17|10|||", "18|10|137|20|157",
        // the groups sum every row whose code begins with their digits; items without a row are zeros
        "2000|10|130|20|150", "2110|10|100|20|120", "2111|10|100|20|120", "2120|10|0|0|0", "2200|10|30||30",
        "2210|10|30||30", "2220|10|0|0|0", "2230|10|0|0|0", "2270|10|0|0|0", "2271|10|0|0|0", "2281|10|0|0|0",
        "2282|10|0|0|0", "2700|10|0|0|0",
        // granted credits: 4200 and 5000 are not among them, 2100 not among the expenditures
        "4110|20|7||7", "4111|20|7||7", "4210|10|0|0|0", "9000|10|0|0|0"}));
    const QStringList named = read(est::kZdbriTmp, QStringLiteral("KEKVR, NKEKVR"));
    for (const char* expected : {"10|НАДХОДЖЕННЯ - усього", "25010000|", "25010100|Плата за послуги",
                                 "2120|Нарахування на оплату праці", "4210|Надання зовнішніх кредитів",
                                 "18|ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього"})
        EXPECT_TRUE(named.contains(QString::fromUtf8(expected))) << expected;
    // Every line carries the identity of the totals; a line of the source its own.
    EXPECT_EQ(read(est::kZdbriTmp, QStringLiteral("BUDGETR, KVKR, KPOLR, UZLR, KPKR, KFKR")).first(),
              "1000000000|220|11|5|2201010|0");
    // One row of totals for the estimate: 137 is 130 of appropriations plus 7 of credits.
    EXPECT_EQ(read(est::kZdbriTm, QStringLiteral("KVKR, KEKVR, SKR, SUTVGR, SUTVSGR, S101R")),
              QStringList{"220|0|10|137|20|20"});
    // The same 137 split by row kind: 130 of kind 10 and 7 of kind 20.
    EXPECT_EQ(read(est::kZdbriT, QStringLiteral("SKRR, SUTVGRR")), (QStringList{"10|130", "20|7"}));
    EXPECT_TRUE(files::exists(path("Klstt.Dbf")));
    EXPECT_TRUE(files::exists(path("kldoh.Dbf")));
    EXPECT_EQ(ui.windowCalls().first(),
              (Call{"showMessageWindow",
                    "КПК: 2201010. Формування даних для звіту про розподіл показників річного індивід. кошторису ..."}));
}

TEST_F(SecondForm, GroupLineSumsSeveralItemRowsWhileTheItemsKeepTheirOwn) {
    // Three items of the goods group with rows of their own, one of them in both funds, and an
    // item of a subgroup (2271 under 2270) that reaches the group too.
    makeTable(kZvdb, {row(kKpk, 0, 2111, 10, "SUTVG", 100), row(kKpk, 0, 2210, 10, "SUTVG", 30),
                      with(row(kKpk, 0, 2220, 10, "SUTVG", 5), {{"SUTVSG", 7}}), row(kKpk, 0, 2230, 10, "SUTVG", 2),
                      row(kKpk, 0, 2271, 10, "SUTVSG", 11)});
    est::acFormKoshtI2(kKpk, 0, 11);
    // The general fund of 2200 is 30 + 5 + 2 = 37 and its special fund 7 + 11 = 18, in all 55. The
    // 11 of 2271 is counted once in 2200, though 2270 shows it too: groups add up source rows, not
    // other lines.
    EXPECT_EQ(section(lines(), "2200", "2700"),
              (QStringList{"2200|10|37|18|55", "2210|10|30||30", "2220|10|5|7|12", "2230|10|2||2", "2270|10||11|11",
                           "2271|10||11|11", "2281|10|0|0|0", "2282|10|0|0|0"}));
}

TEST_F(SecondForm, NumberedLinesCarryTheirNamesAsStored) {
    // The texts are compared character by character, middle dots, doubled quotes and mixed
    // alphabets included, so tidying their spelling here or in the builder alone breaks the test.
    const std::pair<int, const char*> cases[] = {
        {11, "Надходження коштiв до спецiального фонду бюджету"},
        {12, "Надходження коштiв iз загального фонду бюджету"},
        {13, "Надходження коштiв iз спецiального фонду бюджету, у т.ч."},
        {14, "- iншi надходження, у т.ч."},
        {15, "-iншi доходи (розписати за кодами класифiкацi· доходiв)"},
        {16, "-фiнансування (розписати за кодами класифiкацi· фiнансування за типом боргового зобов\"язання)"},
        {17, "-повернення кредитiв до бюджету (розписати за кодами програмно· класифiкацi· видаткiв та кредитування, класифiкацi· кредитування"},
        {10, "НАДХОДЖЕННЯ - усього"},
        {18, "ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього"},
    };
    makeTable(kZvdb, appropriations());
    est::acFormKoshtI2(kKpk, 0, 11);
    const QStringList named = read(est::kZdbriTmp, QStringLiteral("KEKVR, NKEKVR"));
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(est::koshtI2LineName(code), QString::fromUtf8(name));
        EXPECT_TRUE(named.contains(QString::number(code) + u'|' + QString::fromUtf8(name)));
    }
}

TEST_F(SecondForm, WithoutGrantedCreditsTheTotalsAreTheAppropriationsAndCreditCodesAreZero) {
    makeTable(kZvdb, appropriations());
    est::acFormKoshtI2(kKpk, 0, 11);
    const QStringList all = lines();
    EXPECT_EQ(all.mid(0, 2), (QStringList{"10|10|130|20|150", "11|10|130|20|150"}));
    EXPECT_EQ(section(all, "4110", "9000"), (QStringList{"4110|10|0|0|0", "4111|10|0|0|0", "4210|10|0|0|0"}));
}

TEST_F(SecondForm, OtherReceiptsByIncomeAndFinancingCode) {
    struct Case {
        const char* name;
        double otherTotal;  // SUTVI of the estimate
        QList<Row> receipts;
        // The first case has a receipt of 5 but a zero SUTVI, so nothing is listed: the estimate's
        // own total decides. In the second, the two receipts of 11010000 merge into 5 + 6 = 11
        // and, with the 4 of 19010000, make up 15. In the third, the codes come out ascending
        // although 402000 was written first.
        QStringList expected;  // lines 14 .. 16 with their codes
    } cases[] = {
        {"no other receipts in the estimate", 0, {receipt(11010000, 0, 5)},
         {"14|10|0|0|0|", "15|10|0|0|0|" + est::koshtI2LineName(15), "16|10|0|0|0|" + est::koshtI2LineName(16)}},
        {"income only", 15, {receipt(11010000, 0, 5), receipt(19010000, 0, 4), receipt(11010000, 0, 6)},
         {"14|10|0|15|15|", "15|10||15|15|" + est::koshtI2LineName(15), "11010000|10||11|11|Податок на доходи",
          "19010000|10||4|4|Екологічний податок", "16|10|0|0|0|" + est::koshtI2LineName(16)}},
        {"financing only", 10, {receipt(0, 402000, 8), receipt(0, 401000, 2)},
         {"14|10|0|10|10|", "15|10|0|0|0|" + est::koshtI2LineName(15), "16|10||10|10|" + est::koshtI2LineName(16),
          "401000|10||2|2|Внутрішні запозичення", "402000|10||8|8|Зовнішні запозичення"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeTable(kZvdb, appropriations(c.otherTotal));
        makeOtherReceipts(c.receipts);
        est::acFormKoshtI2(kKpk, 0, 11);
        QStringList got = section(namedLines(), "14", "17");
        got[0] = got[0].section(u'|', 0, 4) + u'|';  // line 14's name is checked elsewhere
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SecondForm, FinancingNamesComeFromACopyOfTheBookTheBuilderMakes) {
    // The copy must not exist yet, or its presence after the run would prove nothing about the
    // builder.
    ASSERT_FALSE(files::exists(path("klfin.Dbf")));
    makeTable(kZvdb, appropriations(2));
    makeOtherReceipts({receipt(0, 401000, 2)});
    est::acFormKoshtI2(kKpk, 0, 11);
    EXPECT_TRUE(files::exists(path("klfin.Dbf")));
    EXPECT_EQ(section(namedLines(), "401000", "17"), QStringList{"401000|10||2|2|Внутрішні запозичення"});

    // An older copy is brought up to date; a newer one stays.
    fillMap(QStringLiteral("klfin.dbf"), {{{"KFB", 401000}, {"NAMEP", "Запозичення"}}});
    QFile copy(files::resolve(path("klfin.Dbf")));
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    // Both files are written within moments of each other, so their times might not differ;
    // setting the copy back a minute makes it clearly the older one. Qt needs the file open for
    // this, and ReadWrite keeps its contents.
    copy.setFileTime(QFileInfo(files::resolve(ndiPath("klfin.dbf"))).lastModified().addSecs(-60),
                     QFileDevice::FileModificationTime);
    copy.close();
    est::acFormKoshtI2(kKpk, 0, 11);
    EXPECT_EQ(section(namedLines(), "401000", "17"), QStringList{"401000|10||2|2|Запозичення"});
}

TEST_F(SecondForm, RepaidCreditsRowByRow) {
    struct Case {
        const char* name;
        QList<Row> repaid;  // nullopt: no table
        bool table;
        QStringList expected;
    } cases[] = {
        {"no table", {}, false, {"17|10|||"}},
        {"no rows of the kind", {row(kKpk, 0, 4111, 24, "SUTVR", 3)}, true, {"17|10|||"}},
        {"rows", {row(kKpk, 0, 4111, 21, "SUTVG", 3), with(row(kKpk, 0, 4110, 21, "SUTVG", 2), {{"SUTVSG", 1}}),
                  row(2201020, 0, 4110, 21, "SUTVG", 50)},
         true, {"17|21|5|1|6", "4110|21|2|1|3", "4111|21|3||3"}},
    };
    makeTable(kZvdb, appropriations());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the table first keeps the cases independent, so the one without a table holds
        // wherever it stands in the list.
        QFile::remove(path("Zpdb_26.dbf"));
        if (c.table)
            makeTable(QStringLiteral("Zpdb_26.dbf"), c.repaid);
        est::acFormKoshtI2(kKpk, 0, 11);
        EXPECT_EQ(section(lines(), "17", "18"), c.expected);
    }
    // Reads the work table left by the last case, so the case with repaid rows has to stay last.
    EXPECT_TRUE(read(est::kZdbriTmp, QStringLiteral("KEKVR, NKEKVR")).contains("4110|Внутрішнє кредитування"));
}

// Asks for kind 12. The 9 on 2120 is of kind 11 and the 40 on 2110 of kind 10, so neither shows:
// 2120 gets zeros and 2110 keeps its 12. 5000 has a row without a January amount, which leaves
// that cell empty rather than zero.
TEST_F(SecondForm, PlanHasTheNineLinesOfItsRowKind) {
    makeTable(kZvdb, {with(row(kKpk, 0, 2110, 12, "SUTVR", 12), {{"SUTV1", 12}}), row(kKpk, 0, 5000, 12, "SUTVR", 5),
                      row(kKpk, 0, 2120, 11, "SUTVR", 9), row(kKpk, 0, 2110, 10, "SUTVG", 40)});
    // With this budget kind the progress text names the KFK, here 0, instead of the programme
    // code.
    settings().VidB = QStringLiteral("ТКВМБ");
    est::acFormPlanI2(12, 11, 0, kKpk);
    EXPECT_EQ(read(est::kZdbmiTmp, QStringLiteral("KEKVR, SKR, KPOLR, SUTVRR, SUTV1R")),
              (QStringList{"2110|12|11|12|12", "2120|12|11|0|0", "2220|12|11|0|0", "2230|12|11|0|0", "2270|12|11|0|0",
                           "2281|12|11|0|0", "2282|12|11|0|0", "2700|12|11|0|0", "5000|12|11|5|"}));
    EXPECT_EQ(ui.windowCalls().first(),
              (Call{"showMessageWindow", "КФК: 0. Формування даних для індивідуального плану асигнувань загального фонду ..."}));
}

// --- the print menu

TEST_F(SecondForm, OneSpendingUnitPrintsEveryProgrammeInTurn) {
    makeTable(kZvdb, {row(2201030, 0, 2111, 10, "SUTVG", 3), row(kKpk, 0, 2111, 10, "SUTVG", 1),
                      row(2201020, 0, 2111, 10, "SUTVG", 2), row(2201040, 0, 2111, 11, "SUTVR", 4)});
    TfrmR_Kosht w;
    run(est::acPrintKoshtI2Execute, w);
    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    ASSERT_EQ(ui.previews().size(), 6);
    QStringList order;
    for (const auto& p : ui.previews())
        order << p.document.itemsTagged("title", "programme.code").at(0).item.text + u' ' +
                     (p.document.pages.at(0).orientation() == QPageLayout::Portrait ? "portrait" : "landscape");
    EXPECT_EQ(order, (QStringList{"2201010 portrait", "2201010 landscape", "2201020 portrait", "2201020 landscape",
                                  "2201030 portrait", "2201030 landscape"}));
    EXPECT_FALSE(ui.messageWindowVisible());
}

// A plan gives one preview per programme. Kind 11 finds 2201010 and 2201030, kind 12 finds
// 2201020; previews add up over both runs, hence 2 and then 3.
TEST_F(SecondForm, PlanEntriesPrintTheProgrammesWithRowsOfTheirKind) {
    makeTable(kZvdb, {row(kKpk, 0, 2110, 11, "SUTVR", 1), row(2201020, 0, 2110, 12, "SUTVR", 2),
                      row(2201030, 0, 2110, 11, "SUTVR", 3)});
    TfrmR_Kosht w;
    run(est::acPrintPlanI2_11Execute, w);
    EXPECT_EQ(ui.previews().size(), 2);
    run(est::acPrintPlanI2_12Execute, w);
    ASSERT_EQ(ui.previews().size(), 3);
    EXPECT_EQ(ui.previews().last().document.itemsTagged("title", "programme.code").at(0).item.text, "2201020");
}

TEST_F(SecondForm, MoreSpendingUnitsAreChosenFromAListAndACancelPrintsNothing) {
    makeTable(kZvdb, {row(kKpk, 0, 2111, 10, "SUTVG", 1), with(row(2201020, 0, 2111, 10, "SUTVG", 2), {{"KPOL", 12}})});
    TfrmR_Kosht w;
    int asked = 0;
    // The first answer cancels and the second accepts, so one handler serves both runs. After the
    // cancel there must be no window call either: the choice comes before any building starts.
    ui.onModal(QStringLiteral("frmKpol"), [&](QDialog* d) {
        ++asked;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Вибір розпорядника коштів "));
        return int(asked == 1 ? QDialog::Rejected : QDialog::Accepted);
    });
    run(est::acPrintKoshtI2Execute, w);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.windowCalls().isEmpty());
    run(est::acPrintKoshtI2Execute, w);  // the first unit, as the list opens on it
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(ui.previews().size(), 2);
    EXPECT_EQ(ui.previews().first().document.itemsTagged("title", "programme.code").at(0).item.text, "2201010");
}

TEST_F(SecondForm, AFailedBuilderSkipsItsProgrammeAndTheNextGoesOn) {
    // The second programme's total does not fit the line's amount column: its statement fails.
    makeTable(kZvdb, {row(kKpk, 0, 2111, 10, "SUTVG", 1),
                      with(row(2201020, 0, 2111, 10, "SUTVG", 60000000000000.0), {{"SUTVSG", 60000000000000.0}}),
                      row(2201030, 0, 2111, 10, "SUTVG", 3)});
    TfrmR_Kosht w;
    run(est::acPrintKoshtI2Execute, w);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, QStringLiteral("Error"), est::kReportDataFailed}}));
    QStringList codes;
    for (const auto& p : ui.previews())
        codes << p.document.itemsTagged("title", "programme.code").at(0).item.text;
    EXPECT_EQ(codes, (QStringList{"2201010", "2201010", "2201030", "2201030"}));
    EXPECT_FALSE(ui.messageWindowVisible());
}

// Changes may take more from a programme than its estimate held: its negative approved sum prints as
// its figure and as "Мінус" with the words of its absolute value, and the print goes on to the next
// programme.
TEST_F(SecondForm, ANegativeApprovedSumPrintsMinusWithItsWordsAndTheNextProgrammeFollows) {
    makeTable(kZvdb, {row(kKpk, 0, 2111, 10, "SUTVG", -234.5), row(2201020, 0, 2111, 10, "SUTVG", 5),
                      row(kKpk, 0, 2110, 11, "SUTVR", -110.5), row(2201020, 0, 2110, 11, "SUTVR", 5)});
    TfrmR_Kosht w;
    run(est::acPrintKoshtI2Execute, w);
    run(est::acPrintPlanI2_11Execute, w);
    EXPECT_TRUE(ui.shown().isEmpty()) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    ASSERT_EQ(ui.previews().size(), 6);
    const auto title = [&](int i, const char* element) {
        QStringList parts;
        for (const auto& t : ui.previews().at(i).document.itemsTagged("title", element))
            if (t.item.kind == report::Item::Text)
                parts << t.item.text;
        return parts.join(u' ');
    };
    QStringList got;
    // Previews 0 and 2 are the two estimates; 1 and 3 are the special-fund summaries, which have
    // no approval block; 4 and 5 are the plans. The estimate's figure rounds -234.5 to -235 while
    // its words keep the 50 kopecks; the plan's figure keeps them too.
    for (int i : {0, 2, 4, 5})
        got << title(i, "programme.code") + u'|' + title(i, "approval.sum") + u'|' + title(i, "approval.words");
    EXPECT_EQ(got, (QStringList{"2201010|Затверджений у сумі -235 грн.|Мінус Двісті тридцять чотири грн. 50 коп.",
                                "2201020|Затверджений у сумі 5 грн.|П'ять грн. 00 коп.",
                                "2201010|Затверджений у сумі -110.50 грн.|Мінус Сто десять грн. 50 коп.",
                                "2201020|Затверджений у сумі 5 грн.|П'ять грн. 00 коп."}));
}

TEST_F(SecondForm, OnlyTheIndividualEstimatePrintsAndAMissingYearTableIsTold) {
    makeTable(kZvdb, appropriations());
    TfrmR_Kosht w;
    // Neither the estimate nor the plan prints for this kind, and the work table is not created,
    // so the action stops before it calls the builder.
    settings().Vrosp = QStringLiteral("звед.");
    run(est::acPrintKoshtI2Execute, w);
    run(est::acPrintPlanI2_11Execute, w);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_FALSE(files::exists(path(est::kZdbriTmp)));

    settings().Vrosp = QStringLiteral("інд.");
    // Without the year table the menu cannot even list its programmes. This shows an application
    // error box, not the Error box of a single programme's failed builder.
    QFile::remove(path(kZvdb));
    run(est::acPrintKoshtI2Execute, w);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::AppError, ia::applicationTitle(), est::kReportDataFailed}}));
    EXPECT_TRUE(ui.previews().isEmpty());
}

}  // namespace
