// The print forms of the consolidated registers of changes, driven through the print actions:
// which lines print, how amounts show, the titles by budget kind and row kind, the copy of the
// treasury bodies' book.

#include "ZmReportsFixture.h"

#include "changes/ZmForms.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"

#include <gtest/gtest.h>

namespace chg_test {
namespace {

class ZmFormsTest : public ZmReportsTest {
protected:
    // Every line of every page of a preview.
    QStringList previewLines(int i) const {
        const report::Document& doc = ui.previews().at(i).document;
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The lines of a preview that start with `start`.
    QStringList linesStarting(int i, const QString& start) const {
        QStringList out;
        for (const QString& l : previewLines(i))
            if (l.startsWith(start))
                out << l;
        return out;
    }
    // Certificate 5 of one spending unit: 1234.50 to the general fund of 2111, 266 to the special fund
    // of 2800; department 230 is known only from certificate 9.
    static QList<Row> annualRows() {
        return {line("9", 2301010, 0, 2111, 10, {{"SUTVG", 7}}),
                line("5", 2201010, 0, 2111, 10, {{"SUTVG", 1234.5}}),
                line("5", 2201010, 0, 2800, 10, {{"SUTVG", 0}, {"SUTVSG", 266}, {"SUTVS", 266}, {"S101", 266}})};
    }
    void printAnnual() {
        StandInRegister reg;
        answerPicker(QStringLiteral("5"));
        ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    }
    void printPlan(int sk) {
        StandInRegister reg;
        answerPicker(QStringLiteral("5"), sk);
        ia::guarded([&] { chg::acPrintPlanZmZfExecute(reg); });
    }
};

TEST_F(ZmFormsTest, TheAnnualActionPreviewsTheGeneralThenTheSpecialFundRegister) {
    changes(annualRows());
    printAnnual();
    ASSERT_EQ(ui.previews().size(), 2);
    // A roll-up without rows of the certificate does not print; a zero prints "0" on a subtotal
    // and nothing on a change row; lines in whole hryvnias, the group sums with their kopecks.
    const QStringList general = previewLines(0);
    const int subtotals = int(general.indexOf("2200000 1 235 266 1 501"));
    ASSERT_GE(subtotals, 0);
    EXPECT_EQ(general.mid(subtotals, 6), (QStringList{"2200000 1 235 266 1 501", "2201000 1 235 266 1 501",
                                                      "2201010 1 235 266 1 501", "2201010 2111 1 235 0 1 235",
                                                      "2201010 2800 0 266 266", "06 6 05"}));
    EXPECT_EQ(linesStarting(0, "3 "), (QStringList{"3 2201010 2111 1 235 1 235", "3 2201010 2800 266 266"}));
    EXPECT_TRUE(previewLines(0).contains("Разом щодо розпорядника бюдж.коштів (11) 1 234.50 266 1 500.50"));
    EXPECT_TRUE(previewLines(0).contains("Разом по органу Варнейства (6 05) 1 234.50 266 1 500.50"));
    EXPECT_TRUE(previewLines(0).contains("РЕЄСТР ЗМІН № 7 від 14 травня 2026р."));
    EXPECT_TRUE(previewLines(0).contains("розподілу показників зведених кошторисів на 2026 рік"));
    // The state budget's general register names the certificate and leaves the budget block blank.
    EXPECT_EQ(linesStarting(0, "( згідно"), QStringList{"( згідно з довідкою № 5 від 02 березня 2026р.)"});
    EXPECT_TRUE(linesStarting(0, "(код бюджету)").isEmpty());
    // The special fund: its own rows only, and the certificate line.
    EXPECT_EQ(linesStarting(1, "2800 "), (QStringList{"2800 2201010 266 266 266 0 0 0 0 0 0 0 0", "2800 3 2201010 266 266 266"}));
    EXPECT_TRUE(previewLines(1).contains("зведення показників спеціального фонду на 2026 рік"));
    EXPECT_TRUE(previewLines(1).contains("( згідно з довідкою № 5 від 02 березня 2026р.)"));
    // The special-fund form removes the copy of the treasury bodies' book the general one made.
    EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(ZmFormsTest, AmountsShowKopecksOnlyUnderKopecksWhileSumsAlwaysDo) {
    struct Case {
        const char* sumK;
        const char* line;
        const char* unitSum;
    } cases[] = {
        {"коп.", "3 2201010 2111 1 234.50 1 234.50", "Разом щодо розпорядника бюдж.коштів (11) 1 234.50 266 1 500.50"},
        {"грн.", "3 2201010 2111 1 235 1 235", "Разом щодо розпорядника бюдж.коштів (11) 1 234.50 266 1 500.50"},
    };
    changes(annualRows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        const int first = int(ui.previews().size());
        printAnnual();
        ASSERT_EQ(ui.previews().size(), first + 2);
        EXPECT_TRUE(previewLines(first).contains(QString::fromUtf8(c.line)));
        EXPECT_TRUE(previewLines(first).contains("3 2201010 2800 266 266"));
        EXPECT_TRUE(previewLines(first).contains(QString::fromUtf8(c.unitSum)));
    }
}

TEST_F(ZmFormsTest, UnderTheFunctionalClassificationTheDepartmentHeaderCarriesTheBudgetTotal) {
    settings().VidB = QStringLiteral("ТКВМБ");
    changes({line("5", 0, 10116, 2111, 10, {{"SUTVG", 100}}), line("5", 0, 70101, 2111, 10, {{"SUTVG", 20}, {"SUTVSG", 5}})});
    printAnnual();
    ASSERT_EQ(ui.previews().size(), 2);
    const QStringList lines = previewLines(0);
    const int header = int(lines.indexOf("Разом щодо головного розпорядника бюджетних коштів 120 5 125"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(lines.mid(header + 1, 3), (QStringList{"010000 100 0 100", "010116 100 0 100", "010116 2111 100 0 100"}));
    EXPECT_TRUE(linesStarting(0, "0 ").isEmpty());
    // Outside the state budget the budget block prints and the general register names no certificate.
    EXPECT_EQ(linesStarting(0, "(код бюджету)").size(), 1);
    EXPECT_TRUE(linesStarting(0, "( згідно").isEmpty());
}

TEST_F(ZmFormsTest, ByRegionTwoDistrictsFormOneTreasuryBody) {
    settings().cxRiv = QStringLiteral("1");
    Row other = line("5", 2201010, 0, 2800, 10, {{"SUTVG", 5}}, 12);
    other["VZL"] = 7;
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}}), other});
    printAnnual();
    ASSERT_EQ(ui.previews().size(), 1);  // and no special-fund register: nothing to show
    EXPECT_EQ(linesStarting(0, "Разом по органу Варнейства"), QStringList{"Разом по органу Варнейства (6 07) 15 0 15"});
    EXPECT_EQ(linesStarting(0, "Разом щодо розпорядника").size(), 2);
}

TEST_F(ZmFormsTest, TheMonthlyTitleFollowsTheRowKindOfTheFund) {
    struct Case {
        const char* vidB;
        int kind, sk;
        QStringList title;
    } cases[] = {
        {"ДБ", 1, 11,
         {"розподілу показників зведених планів асигнувань загального фонду державного бюджету",
          "(за винятком надання кредитів з державного бюджету)", "на 2026 рік"}},
        {"ДБ", 2, 23,
         {"розподілу показників зведених планів спеціального фонду державного бюджету",
          "(за винятком власних надходжень бюджетних установ та відповідних видатків)", "на 2026 рік"}},
        {"ПКВМБ", 2, 22, {"розподілу показників зведених планів надання кредитів із загального фонду місцевих бюджетів",
                          "на 2026 рік"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sk);
        settings().VidB = QString::fromUtf8(c.vidB);
        changes({line("5", 2201010, 0, 4110, c.sk, {{"SUTVR", 12.5}, {"SUTV1", 12.5}})},
                c.kind == 1 ? QStringLiteral("Zminv_26.dbf") : QStringLiteral("Zmink_26.dbf"));
        const int preview = int(ui.previews().size());
        StandInRegister reg(c.kind);
        answerPicker(QStringLiteral("5"), c.sk);
        ia::guarded([&] { chg::acPrintPlanZmZfExecute(reg); });
        ASSERT_EQ(ui.previews().size(), preview + 1);
        const QStringList lines = previewLines(preview);
        const int first = int(lines.indexOf(c.title[0]));
        ASSERT_GE(first, 0);
        EXPECT_EQ(lines.mid(first, c.title.size()), c.title);
        EXPECT_TRUE(lines.contains("3 2201010 4110 13 13"));
        EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
    }
}

TEST_F(ZmFormsTest, AnEmptyRegisterIsToldExceptForTheSpecialFund) {
    files::copyFile(path(QStringLiteral("Zzminr.Dbf")), path(chg::kZminrTmp));
    files::copyFile(path(QStringLiteral("Zzminm.Dbf")), path(chg::kZminmTmp));
    chg::PrintR_koshtZm();
    chg::PrintR_koshtZmZsf();
    chg::PrintR_PlanZm();
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0].text, "Інформація відсутня !");
    EXPECT_EQ(ui.shown()[1].text, "Інформація відсутня !");
    EXPECT_TRUE(ui.previews().isEmpty());
    // The copy goes only after a preview: an empty register leaves it.
    EXPECT_TRUE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

TEST_F(ZmFormsTest, ALongDepartmentNameTakesThreeLinesInTheGeneralRegisterAndTwoInTheSpecialFund) {
    QString longName;
    while (longName.size() < 171)
        longName += QStringLiteral("назва ");
    changes(annualRows());
    for (const QString& name : {QStringLiteral("Міністерство"), longName.left(171)}) {
        module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
        module->dxMemR_ZPP.appendRow({2200000, name});
        printAnnual();
    }
    ASSERT_EQ(ui.previews().size(), 4);
    // How far the caption under the name moves down with the long name.
    const auto captionTop = [&](int i) {
        const auto items = ui.previews().at(i).document.itemsTagged(QStringLiteral("title"), QStringLiteral("kvkName.caption"));
        return items.isEmpty() ? -1.0 : items.first().item.rect.top();
    };
    const double general = captionTop(2) - captionTop(0);
    const double special = captionTop(3) - captionTop(1);
    EXPECT_GT(special, 0);
    EXPECT_NEAR(general, 2 * special, 0.01);
}

}  // namespace
}  // namespace chg_test
