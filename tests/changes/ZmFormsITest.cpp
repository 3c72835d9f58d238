// The print forms of the individual registers of changes and of the certificates of changes,
// driven through the print actions: titles, which lines print, amounts, styles, totals.

#include "ZmReportsFixture.h"
#include "support/PrintChecks.h"

#include "changes/ZmFormsI.h"
#include "changes/ZmReportsI.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/report/Document.h"

#include <gtest/gtest.h>

namespace chg_test {
namespace {

// Drives the print actions for individual changes end to end and checks the documents they would
// show. A test writes change rows with changes(), prepares the picker's answer, runs a
// chg::ac...Execute action on a StandInRegister, then reads the captured previews and messages
// from ui. Rows, books and settings have to be in place before the action runs. The helpers read a
// preview as whole lines, or by band and element tag. Previews pile up within a test, so an index
// means the order in which forms were printed.
class ZmFormsITest : public ZmReportsTest {
protected:
    // The base fixture goes first because the lines below use its settings and folder. Tests may
    // replace any of this afterwards, as the one without certificate lines does with Klstt.dbf.
    void SetUp() override {
        ZmReportsTest::SetUp();
        settings().Vrosp = QStringLiteral("інд.");
        settings().BudgKind = QStringLiteral("ДБ");
        settings().NameR = QStringLiteral("Назва з настройок");
        // Each row is a code and its name; the certificates take the printed names from here. 2800
        // is left out, yet the annual register still prints a line for that code.
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2000, "", "Видатки", ""}, {2100, "", "Оплата праці", ""}, {2110, "", "Оплата", ""},
                           {2111, "", "Заробітна плата", ""}, {2120, "", "Нарахування", ""}, {2200, "", "Товари", ""},
                           {2210, "", "Предмети", ""}, {5000, "", "Технічний", ""}});
        // Created without rows. The main-unit test makes its own Zmnvg_26.dbf in the same way.
        makeTable(QStringLiteral("Zmnvf_26.dbf"), QStringLiteral("Zzminf.Dbf"), {});
    }
    // Pages are joined in order, so a check need not know on which page a line fell. The index
    // must name an existing preview, which is why tests assert the number of previews first.
    QStringList previewLines(int i) const {
        const report::Document& doc = ui.previews().at(i).document;
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The text items of an element of a band with their fonts, "text|b|i".
    QStringList styledTexts(int i, const QString& band, const QString& element) const {
        // Both separators are written whatever the font: bold gives "text|b|" and plain gives
        // "text||".
        QStringList out;
        for (const auto& t : ui.previews().at(i).document.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text + (t.item.font.bold ? "|b" : "|") + (t.item.font.italic ? "|i" : "|");
        return out;
    }
    QStringList texts(int i, const QString& band, const QString& element) const {
        QStringList out;
        for (const auto& t : ui.previews().at(i).document.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // One call can add two previews: the register, then its special fund if a row has special-fund
    // amounts. The picker's answer "5" matches the certificate number in the rows and has to be
    // ready before the action asks.
    void printAnnual() {
        StandInRegister reg;
        answerPicker(QStringLiteral("5"));
        ia::guarded([&] { chg::acPrintKoshtZmFExecute(reg); });
    }
    // The profile decides which tables are read and how the basis line is worded; the ministry's
    // is the default.
    void printCertificate(const chg::RegisterProfile& p = chg::ministryProfile()) {
        StandInRegister reg(1, p);
        answerPicker(QStringLiteral("5"));
        ia::guarded([&] { chg::acPrintKoshtZmI2Execute(reg); });
    }
};

TEST_F(ZmFormsITest, TheAnnualActionPreviewsTheRegisterThenItsSpecialFund) {
    // With "коп." a fraction is shown and a whole amount stays short: 1500.25 prints as "1
    // 500.25", 1500 as "1 500".
    settings().SumK = QStringLiteral("коп.");
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 1500}}),
             line("5", 2201010, 0, 2800, 10, {{"SUTVG", 1500.25}, {"SUTVSG", 266}, {"SUTVS", 266}, {"S101", 266}})});
    printAnnual();
    ASSERT_EQ(ui.previews().size(), 2);
    const QStringList annual = previewLines(0);
    EXPECT_TRUE(annual.contains("РЕЄСТР ЗМІН № 7 від 14 травня 2026р.")) << annual.join('\n').toStdString();
    EXPECT_TRUE(annual.contains("кошторису на 2026 рік"));
    EXPECT_TRUE(annual.contains("довідка № 5 від 02 березня 2026р."));
    EXPECT_TRUE(annual.contains("2201010 2111 1 500 1 500"));
    // The last column is the sum of both funds: 1500.25 + 266 = 1766.25.
    EXPECT_TRUE(annual.contains("2201010 2800 1 500.25 266 1 766.25"));
    EXPECT_TRUE(annual.contains("(грн.)"));
    // The special fund: only the line with a special-fund change.
    const QStringList special = previewLines(1);
    EXPECT_FALSE(special.contains("2201010 2111"));
    EXPECT_TRUE(special.contains("2201010 2800 266 266 266"));
    EXPECT_TRUE(special.contains("зведення показників спеціального фонду на 2026 рік"));
    // The special fund writes the currency without the full stop that the annual register has
    // after it.
    EXPECT_TRUE(special.contains("(грн)"));
    EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

TEST_F(ZmFormsITest, TheMonthlyRegisterHeadsByTheFund) {
    const struct {
        int sk;
        QStringList heading;
    } cases[] = {
        {11, {"плану асигнувань загального фонду державного бюджету", "на 2026 рік"}},
        {12, {"плану спеціального фонду державного бюджету",
              "(за винятком власних надходжень бюджетних установ та відповідних видатків)", "на 2026 рік"}},
    };
    for (const auto& c : cases) {
        // The same sk goes into the row and into the picker's answer, so the chosen fund has a row
        // to print.
        changes({line("5", 2201010, 0, 2111, c.sk, {{"SUTVR", 5}, {"SUTV1", 5}})});
        StandInRegister reg;
        answerPicker(QStringLiteral("5"), c.sk);
        // Previews of the earlier case are still in the list, so the new one is found at the count
        // taken before printing.
        const int before = int(ui.previews().size());
        ia::guarded([&] { chg::acPrintPlanZmZfExecute(reg); });
        ASSERT_EQ(ui.previews().size(), before + 1);
        QStringList heading;
        // A title element that does not print adds nothing to the list, so fund 11 yields two
        // headings and fund 12 three.
        for (int k = 1; k <= 3; ++k)
            heading << texts(before, "title", QStringLiteral("title%1").arg(k));
        EXPECT_EQ(heading, c.heading);
    }
}

TEST_F(ZmFormsITest, TheCertificatePrintsItsLinesWithStickyStyles) {
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 100}, {"SUTVSG", 20}, {"SUTVS", 20}}),
             line("5", 2201010, 0, 2120, 10, {{"SUTVSG", 30}}),
             line("5", 2201010, 0, 2210, 10, {{"SUTVG", 5}})});
    printCertificate();
    ASSERT_EQ(ui.previews().size(), 1);
    const QStringList lines = previewLines(0);
    EXPECT_EQ(texts(0, "title", "basis"), QStringList{"Згідно довідки Мінфіну № 5 від 02 березня 2026р."});
    // Line 18 has no code and no amounts; a receipt carries "x" in the general fund; a zero
    // general fund of an economic code shows 0.
    EXPECT_TRUE(lines.contains("у тому числi:"));
    EXPECT_TRUE(lines.contains("25010000 x   20 20"));
    EXPECT_TRUE(lines.contains("2120 Нарахування 0 30 30"));
    const QStringList names = styledTexts(0, "detail", "name");
    // The bar after the name stops "Оплата" from matching "Оплата праці", as both are in the book.
    // The result keeps that bar, so bold reads "|b|"; an unprinted name gives "missing".
    const auto styleOf = [&](const QString& text) {
        for (const QString& n : names)
            if (n.startsWith(text + '|'))
                return n.mid(text.size());
        return QString("missing");
    };
    EXPECT_EQ(styleOf("ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього"), "|b|");
    EXPECT_EQ(styleOf("Видатки"), "|b|");        // 2000 after 17 and 18
    EXPECT_EQ(styleOf("Оплата праці"), "|b|");   // 2100
    EXPECT_EQ(styleOf("Заробітна плата"), "||");  // 2111
    // A roll-up like 2100, yet plain: the style is carried over from the lines before it, so
    // adding or moving a line can change the look of those after it.
    EXPECT_EQ(styleOf("Товари"), "||");          // 2200 after 2111 and 2120
    EXPECT_EQ(styleOf("Плата"), "missing");
}

TEST_F(ZmFormsITest, TheBasisLineFollowsTheRegister) {
    // The main unit's rows go to Zmglv_26.dbf, named here instead of relying on the default table.
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})}, QStringLiteral("Zmglv_26.dbf"));
    makeTable(QStringLiteral("Zmnvg_26.dbf"), QStringLiteral("Zzminf.Dbf"), {});
    printCertificate(chg::mainUnitProfile());
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(texts(0, "title", "basis"), QStringList{"Згідно довідки головного розпорядника № 5 від 02 березня 2026р."});
}

TEST_F(ZmFormsITest, ThePlanCertificateTotalsAndMarksTheTechnicalCode) {
    // The amounts sit in the first and the twelfth month, so the total line shows both ends of the
    // year: 100, ten zeros, 7, and 100 + 7 = 107. Detail lines leave empty months blank, while the
    // total prints them as 0.
    changes({line("5", 2201010, 0, 2110, 11, {{"SUTVR", 100}, {"SUTV1", 100}}),
             line("5", 2201010, 0, 5000, 11, {{"SUTVR", 7}, {"SUTV12", 7}})});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintPlanZmZFI2Execute(reg); });
    ASSERT_EQ(ui.previews().size(), 1);
    const QStringList lines = previewLines(0);
    EXPECT_TRUE(lines.contains("2110 Оплата 100 100")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(" 5000* Технічний 7 7") || lines.contains("5000* Технічний 7 7"));
    EXPECT_TRUE(lines.contains("УСЬОГО 100 0 0 0 0 0 0 0 0 0 0 7 107"));
    EXPECT_FALSE(texts(0, "summary", "footnote").isEmpty());
}

TEST_F(ZmFormsITest, ACertificateWithoutLinesIsToldAndTheNextProgrammeGoesOn) {
    // The book holds none of the plan's nine codes: no line for either programme.
    fixture::fillBook(folder, QStringLiteral("Klstt.dbf"), {{2111, "", "Заробітна плата", ""}});
    // Two programmes, each with a change, so the second message proves that the first empty one
    // did not end the run.
    changes({line("5", 2201010, 0, 2111, 11, {{"SUTVR", 1}}), line("5", 2201020, 0, 2111, 11, {{"SUTVR", 2}})});
    StandInRegister reg;
    answerPicker(QStringLiteral("5"));
    ia::guarded([&] { chg::acPrintPlanZmZFI2Execute(reg); });
    EXPECT_TRUE(ui.previews().isEmpty());
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0].text, "По КПК: 2201010; КФК: 0 інформація відсутня !");
    EXPECT_EQ(ui.shown()[1].text, "По КПК: 2201020; КФК: 0 інформація відсутня !");
}

TEST_F(ZmFormsITest, ALocalBudgetWithoutItsKvkBookPrintsTheNameFromTheSettings) {
    settings().BudgKind = QStringLiteral("МБ");
    settings().VidB = QStringLiteral("ПКВМБ");
    // With no rows here, the name can only come from NameR in the settings.
    dm->qrSelKVK_MB.clear();
    changes({line("5", 2201010, 0, 2111, 10, {{"SUTVG", 10}})});
    printAnnual();
    printCertificate();
    ASSERT_EQ(ui.previews().size(), 2);  // the annual register (no special fund), the certificate
    EXPECT_EQ(texts(0, "title", "kvkName"), QStringList{"Назва з настройок"});
    // Under the local programme classification the code column carries the programme code.
    EXPECT_TRUE(previewLines(0).contains("2201010 2111 10 10")) << previewLines(0).join('\n').toStdString();
    // The certificate tags this name "kvk", where the register uses "kvkName".
    EXPECT_EQ(texts(1, "title", "kvk"), QStringList{"Назва з настройок"});
}

// Every form of the individual changes printed as it is handed over: the longest names the books
// allow, enough lines to fill more than a page; nothing cut, nothing closing a table left alone.
TEST_F(ZmFormsITest, EveryFormPrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    // Lengths come from the field widths, so the test follows the book if a field is widened.
    const QString unit = printcheck::longName(printcheck::fieldWidth("Fpo.dbf", "NPOP"), "Установа");
    const QString programme = printcheck::longName(printcheck::fieldWidth("Pklvid.dbf", "NAMEP"), "Програма");
    const int kekvWidth = printcheck::fieldWidth("Klstt.dbf", "NA");
    const QString position = printcheck::longName(125, "Посада");
    fillMap("Fpo.dbf", {{{"KVK", 220}, {"KPOL", 11}, {"UZL", 6}, {"VZL", 5}, {"SRK", 3}, {"NPOP", unit}, {"KOKPO", "12345678"}}});
    module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
    module->dxMemR_ZPP.appendRow({2201010, programme});
    // All three posts share one text, as do the three names below, so the same check holds
    // whichever signatures a form prints.
    settings().PKer = settings().PKeru = settings().PBuh = position;
    settings().Ker = settings().Keru = settings().Buh = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");

    QList<QVariantList> book;
    QStringList kekvNames;
    QList<Row> annual, monthly;
    int n = 0;
    for (int code : {2000, 2100, 2110, 2111, 2112, 2120, 2200, 2210, 2220, 2230, 2240, 2250, 2260, 2270, 2271, 2272,
                     2273, 2274, 2275, 2280, 2281, 2282, 2700, 2710, 2720, 2730, 2800, 3000, 3100, 3110, 3120, 3121,
                     3122, 3130, 3131, 3132, 3140, 3141, 3142, 3143, 3150, 3160, 3200, 3210, 3220, 3230, 3240, 5000}) {
        // The underscore closes the number, so "Стаття1_" is not the beginning of "Стаття10_" and
        // each name can be told apart.
        const QString name = printcheck::longName(kekvWidth, QStringLiteral("Стаття%1_").arg(++n));
        book << QVariantList{code, "", name, ""};
        kekvNames << name;
        annual << line("5", 2201010, 0, code, 10, {{"SUTVG", 1000 + n}, {"SUTVSG", n}, {"SUTVS", n}, {"S101", n}});
        // The year equals its months: for n = 3, 36 = 3 + 33.
        monthly << line("5", 2201010, 0, code, 11, {{"SUTVR", 12 * n}, {"SUTV1", n}, {"SUTV12", 11 * n}});
    }
    fixture::fillBook(folder, QStringLiteral("Klstt.dbf"), book);
    changes(annual + monthly);

    // The order fixes the indexes used below: 0 annual register, 1 its special fund, 2 estimate
    // certificate, 3 plan certificate, 4 monthly register.
    printAnnual();
    printCertificate();
    {
        StandInRegister reg;
        answerPicker(QStringLiteral("5"));
        ia::guarded([&] { chg::acPrintPlanZmZFI2Execute(reg); });
    }
    {
        StandInRegister reg;
        answerPicker(QStringLiteral("5"), 11);
        ia::guarded([&] { chg::acPrintPlanZmZfExecute(reg); });
    }
    // If a form is missing, the first message shown to the user is printed as the likely reason.
    ASSERT_EQ(ui.previews().size(), 5) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    const QStringList people{position, settings().Ker};
    for (int i = 0; i < ui.previews().size(); ++i) {
        SCOPED_TRACE(i);
        const report::Document& doc = ui.previews().at(i).document;
        QStringList whole = people;
        if (i == 2 || i == 3)  // the certificates name the unit and the programme
            whole << unit << programme;
        // The plan certificate has its nine lines and the special fund only the lines of that fund.
        printcheck::expectHandedOverWhole(doc, whole, i != 3 && i != 1);
        // Names are checked only where they appear, since not every form prints all 48 codes.
        printcheck::expectWholeWherePrinted(doc, kekvNames);
    }
    // The estimate certificate names the institution with its EDRPOU code, the plan certificate
    // by its name alone.
    EXPECT_TRUE(printcheck::bareText(ui.previews().at(2).document).contains("12345678"));
    EXPECT_FALSE(printcheck::bareText(ui.previews().at(3).document).contains("12345678"));
}

}  // namespace
}  // namespace chg_test
