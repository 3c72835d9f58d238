// The print forms of the plans of use, read from the page model of each recorded preview.

#include "support/PrintChecks.h"
#include "PlanFixture.h"

#include "data/CodeChecks.h"
#include "data/Settings.h"
#include "plans/PlanForms.h"
#include "plans/PlanReports.h"
#include "platform/files/FileOps.h"
#include "platform/report/Document.h"

#include <tuple>

using namespace plan_test;

namespace {

// Tests form a year table, run a print form and read the recorded preview. annual() and monthly()
// drive the consolidated forms for KEKVB 2281; the individual forms are started through their own
// print actions after makeYear().
class PlanForms : public PlanTest {
protected:
    // The book is set again with the group codes 2000, 2100 and 2200 beside the detail codes,
    // because the forms print a line for each level under its name from the book. The base SetUp
    // goes first, as it provides the folder, the clock and the settings.
    void SetUp() override {
        PlanTest::SetUp();
        settings().VidB = QStringLiteral("ДБ");
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{17, "", "", ""},
                           {2000, "Видатки", "Видатки", ""},
                           {2100, "Оплата праці і нарахування", "Оплата праці і нарахування", ""},
                           {2110, "Оплата праці", "Оплата праці", ""},
                           {2111, "Заробітна плата", "Заробітна плата", ""},
                           {2200, "Товари", "Товари", ""},
                           {2210, "Предмети", "Предмети", ""},
                           {2281, "Дослідження", "Дослідження", ""}});
    }

    // Builds on row() and replaces its programme 1234567 with the given codes. The special amount
    // is stored for SK 10 only; for a monthly row it is ignored.
    static Row plan(qint64 kpk, qint64 kfk, int kekv, int sk, double general, double special = 0, int kpol = 123,
                    int vzl = 1) {
        Row r = row(2281, kekv, sk, general, kpol);
        r["KPK"] = kpk;
        r["KFK"] = kfk;
        r["VZL"] = vzl;
        if (sk == 10)
            r["SUTVSG"] = special;
        return r;
    }

    const report::Document& preview(int i = 0) const { return ui.previews().at(i).document; }
    const report::Document& last() const { return ui.previews().last().document; }
    // Texts come in the order of the page model, so a test can pick the parts of a footer by
    // position with mid().
    static QStringList bandTexts(const report::Document& doc, const QString& band, const QString& element = QString()) {
        QStringList out;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Each printing of a band as "element=text|…", its text items left to right.
    static QStringList rowsOf(const report::Document& doc, const QString& band) {
        QStringList out;
        QString current;
        double y = -1;
        int page = -1;
        for (const report::Document::Tagged& t : doc.itemsTagged(band)) {
            if (t.item.kind != report::Item::Text)
                continue;
            // A new row starts on another page or where the baseline moves by more than 0.5: items
            // at 100.0 and 100.3 share a row, one at 112 opens the next. The page is compared too,
            // since a row at the same height overleaf would otherwise be joined on.
            if (t.page != page || std::abs(t.item.baseline - y) > 0.5) {
                // Page -1 means that nothing has been gathered yet, which keeps an empty string
                // from heading the list.
                if (page >= 0)
                    out << current;
                current.clear();
                page = t.page;
                y = t.item.baseline;
            } else {
                current += u'|';
            }
            current += t.item.element + u'=' + t.item.text.trimmed();
        }
        // The loop stores a row only when the next one begins, so the last one is added here. A
        // band without text gives an empty list.
        if (page >= 0)
            out << current;
        return out;
    }
    static QStringList allLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The order matters: the first call fills the work table from the year table and the second
    // prints from that work table. The function returns nothing because a googletest ASSERT can
    // stand only in a void function.
    void annual(const QList<Row>& rows) {
        makeYear(rows);
        plans::acFormPlanVr(2281);
        plans::PreviewR_PlanVrPr(2281);
        ASSERT_FALSE(ui.previews().isEmpty());
    }
    // The same two steps for the monthly plan. It makes the year table anew, so rows given to an
    // earlier annual() call do not carry over.
    void monthly(const QList<Row>& rows) {
        makeYear(rows);
        plans::acFormPlanVm(2281);
        plans::PreviewR_planVmPr(2281);
        ASSERT_FALSE(ui.previews().isEmpty());
    }
};

TEST_F(PlanForms, ConsolidatedLocalBudgetShowsTheBudgetTotalInTheMainUnitHeader) {
    settings().BudgKind = QStringLiteral("МБ");
    // Units 123 and 124 share the functional code: 100 + 50 = 150 general, 0 + 20 = 20 special,
    // 170 together. The budget total and the 010000 line show these sums, while the unit's own
    // line shows its 100.
    annual({plan(0, 10116, 2111, 10, 100, 0), plan(0, 10116, 2111, 10, 50, 20, 124)});
    const report::Document& doc = last();
    EXPECT_EQ(bandTexts(doc, "kvk.header"),
              (QStringList{"Разом щодо головного розпорядника бюджетних коштів", "150", "20", "170"}));
    const QStringList details = rowsOf(doc, "detail");
    // The programme code of these rows is 0, and no detail line may print a bare zero as its code.
    for (const QString& d : details)
        EXPECT_FALSE(d.contains(QStringLiteral("code=0|"))) << d.toStdString();
    // A zero special fund: "0" on a subtotal line, blank on a detail line.
    EXPECT_EQ(details.first(), "code=010000|SUTVGR=150|SUTVSGR=20|SUM=170");
    EXPECT_TRUE(details.contains("level=3|code=010116|kekv=Заробітна плата|SUTVGR=100|SUM=100"));
    EXPECT_TRUE(details.contains("code=010116|kekv=Заробітна плата|SUTVGR=150|SUTVSGR=20|SUM=170"));
    EXPECT_EQ(bandTexts(doc, "title", "budgetKind"), QStringList{"місцевий"});
}

TEST_F(PlanForms, ConsolidatedStateBudgetStartsWithTheDepartmentLineAndABlankBudgetBlock) {
    annual({plan(2201010, 0, 2111, 10, 1500.5)});
    const report::Document& doc = last();
    EXPECT_EQ(rowsOf(doc, "detail").first(), "code=2200000|SUTVGR=1 501|SUTVSGR=0|SUM=1 501");
    EXPECT_TRUE(bandTexts(doc, "kvk.header").isEmpty());
    // The elements may be present but must carry no text, so their texts are joined and compared
    // with an empty string.
    for (const char* e : {"budgetKind", "budgetName", "budgetKind.caption"})
        EXPECT_EQ(bandTexts(doc, "title", e).join(QString()), QString()) << e;
    // The lines in whole hryvnias, the footers with their kopecks whatever SumK says.
    EXPECT_EQ(bandTexts(doc, "unit.footer").mid(1), (QStringList{"(123)", "1 500.50", "0", "1 500.50"}));
    EXPECT_TRUE(allLines(doc).join(u'\n').contains(QStringLiteral("на 2026 рік")));
}

// The code column prints the code as its book writes it, on the roll-up lines too: the functional
// code of a local budget at six digits, the programme code of the state budget at seven.
TEST_F(PlanForms, TheCodesPrintAtTheirBooksWidth) {
    // The codes are stored as numbers, without leading zeros: 70101 has to print as 070101 and
    // 611010 as 0611010. The roll-up lines above them are filled out with zeros at the same width.
    struct Case {
        const char* kind;
        int kpk, kfk;
        QStringList codes;  // the distinct codes of the code column, in print order
    } cases[] = {
        {"МБ", 0, 70101, {"070000", "070101"}},
        {"ДБ", 611010, 0, {"0610000", "0611000", "0611010"}},
    };
    for (const Case& c : cases) {
        settings().BudgKind = QString::fromUtf8(c.kind);
        annual({plan(c.kpk, c.kfk, 2111, 10, 100, 0)});
        QStringList codes = bandTexts(last(), "detail", "code");
        // Several lines print the same code. Dropping the repeats keeps the first of each, so the
        // order of print is still checked.
        codes.removeDuplicates();
        EXPECT_EQ(codes, c.codes) << c.kind;
    }
}

// Units 123 and 124 belong to body 5, districts 1 and 2. With cxRiv "2" each district has its own
// footer; with "1" there is one footer for both, which carries the second district, 02.
TEST_F(PlanForms, ARegionalNetworkMergesTheDistrictsOfATreasuryBody) {
    for (const QString& riv : {QStringLiteral("2"), QStringLiteral("1")}) {
        settings().cxRiv = riv;
        annual({plan(2201010, 0, 2111, 10, 10, 0, 123, 1), plan(2201010, 0, 2111, 10, 20, 0, 124, 2)});
        const QStringList bodies = bandTexts(last(), "body.footer", "code");
        EXPECT_EQ(bodies, riv == "1" ? QStringList{"(5 02)"} : QStringList({"(5 01)", "(5 02)"})) << riv.toStdString();
    }
}

TEST_F(PlanForms, TheMainUnitNameTakesLinesByItsLength) {
    // Measures the height of the name by what lies below it: the more lines the department name
    // takes, the lower the rule under it stands.
    const auto ruleTop = [this](bool isAnnual, int length) {
        // A narrow letter: the lines follow the length alone while the name fits them (a name
        // wider than its lines grows further rather than be cut).
        settings().NameR = QString(length, u'і');
        if (isAnnual)
            annual({plan(2201010, 0, 2111, 10, 1)});
        else
            monthly({plan(2201010, 0, 2111, 11, 1)});
        return last().itemsTagged("title", "kvkName.rule").at(0).item.rect.top();
    };
    // The two forms switch at different lengths. From 20 to 140 letters the annual form moves down
    // a step and the monthly one stays; at 300 the annual form is two steps down and the monthly
    // one.
    const double a1 = ruleTop(true, 20), a2 = ruleTop(true, 140), a3 = ruleTop(true, 300);
    const double m1 = ruleTop(false, 20), m2 = ruleTop(false, 140), m3 = ruleTop(false, 300);
    EXPECT_GT(a2, a1);
    // The rule must move by the same step each time. The heights are floating-point numbers, so
    // they are compared with a tolerance of 0.01.
    EXPECT_NEAR(a3 - a2, a2 - a1, 0.01);
    EXPECT_NEAR(m2, m1, 0.01);
    EXPECT_NEAR(m3 - m1, a2 - a1, 0.01);
}

TEST_F(PlanForms, AMonthlyLineWithoutAYearAmountIsNeitherPrintedNorSummed) {
    // The row has 50 for January but a year amount of 0. If it were counted, January would come to
    // 150 instead of the 100 of the other row.
    Row zero = plan(2201010, 0, 2281, 11, 0);
    zero["SUTV1"] = 50;
    monthly({plan(2201010, 0, 2111, 11, 100), zero});
    const report::Document& doc = last();
    const QStringList unit = bandTexts(doc, "unit.footer");
    EXPECT_EQ(unit.mid(1, 3), (QStringList{"(123)", "100", "100"}));
    // Code 2281 bears the name looked for here in the book, so the absence of that name shows that
    // its line was left out.
    for (const QString& d : rowsOf(doc, "detail"))
        EXPECT_FALSE(d.contains(QStringLiteral("Дослідження"))) << d.toStdString();
}

// The special sums add up to 1234.50 + 0.25 = 1234.75: 1 235 on the lines, in full in the
// approval. The general sum is nought, printed as "x" on the first line and as 0 on the line below
// it.
TEST_F(PlanForms, IndividualAnnualShowsXForANoughtGeneralFundAndTheApprovedSumInWords) {
    settings().Vrosp = QStringLiteral("інд.");
    makeYear({plan(2201010, 0, 2111, 10, 0, 1234.5), plan(2201010, 0, 2210, 10, 0, 0.25)});
    plans::acPrintPlanVRIExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    const report::Document& doc = last();
    const QStringList details = rowsOf(doc, "detail");
    EXPECT_EQ(details.first(), "number=1|name=ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього|SUTVGR=x|SUTVSGR=1 235|SUTVTGR=1 235");
    EXPECT_TRUE(details.contains("number=1.1|name=Видатки|SUTVGR=0|SUTVSGR=1 235|SUTVTGR=1 235"));
    EXPECT_EQ(bandTexts(doc, "title", "approval.sum"), QStringList{"Затверджений у сумі 1 234.75 грн."});
    // The words are expected from the exact sum of 1234.75, kopecks included, not from the rounded
    // 1 235 of the lines.
    EXPECT_EQ(bandTexts(doc, "title", "approval.words").join(u' '), AmountInWords(Currency::fromDouble(1234.75)));
    EXPECT_EQ(settings().FormMode, 1);
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(PlanForms, IndividualAnnualStylesStickWhereNoRuleNamesTheCode) {
    settings().Vrosp = QStringLiteral("інд.");
    makeYear({plan(2201010, 0, 2111, 10, 1), plan(2201010, 0, 2210, 10, 1)});
    plans::acPrintPlanVRIExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    // Each line is noted as its name, a colon and the marks b for bold and i for italic; nothing
    // after the colon means a plain line. The list is compared whole and in order, because a
    // line's style may depend on the lines before it.
    QStringList styles;
    for (const report::Document::Tagged& t : last().itemsTagged("detail", "name"))
        if (t.item.kind == report::Item::Text)
            styles << QStringLiteral("%1:%2%3").arg(t.item.text, t.item.font.bold ? "b" : "", t.item.font.italic ? "i" : "");
    EXPECT_EQ(styles, (QStringList{"ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього:b", "Видатки:b", "Оплата праці і нарахування:b",
                                   "Оплата праці:bi", "Заробітна плата:i", "Товари:bi", "Предмети:"}));
}

// The sum 300 + 20.5 = 320.5 stands in the approval with its kopecks and rounds to 321 in the
// totals. row() puts the amount into January, so January equals the year and the other months
// print 0.
TEST_F(PlanForms, IndividualMonthlyEndsWithTheTotalsOfTheApprovedSum) {
    settings().Vrosp = QStringLiteral("інд.");
    makeYear({plan(2201010, 0, 2110, 11, 300), plan(2201010, 0, 2281, 11, 20.5)});
    plans::acPrintPlanVMIExecute();
    ASSERT_EQ(ui.previews().size(), 1);
    const report::Document& doc = last();
    EXPECT_EQ(bandTexts(doc, "title", "approval.sum"), QStringList{"Затверджений у сумі 320.50 грн."});
    EXPECT_EQ(rowsOf(doc, "summary").first(),
              "total.caption=УСЬОГО|SUTV1R=321|SUTV2R=0|SUTV3R=0|SUTV4R=0|SUTV5R=0|SUTV6R=0|SUTV7R=0|SUTV8R=0|"
              "SUTV9R=0|SUTV10R=0|SUTV11R=0|SUTV12R=0|SUTVRR=321");
    EXPECT_TRUE(rowsOf(doc, "detail").contains("name=Оплата праці|SUTV1R=300|SUTV2R=0|SUTV3R=0|SUTV4R=0|SUTV5R=0|"
                                               "SUTV6R=0|SUTV7R=0|SUTV8R=0|SUTV9R=0|SUTV10R=0|SUTV11R=0|SUTV12R=0|"
                                               "SUTVRR=300"));
    EXPECT_TRUE(files::exists(path(QStringLiteral("Klstt.Dbf"))));  // the monthly opener's copy stays
}

TEST_F(PlanForms, IndividualFormsOfALocalBudgetPrintTheFunctionalCodeAndItsName) {
    // BudgKind stays as the fixture set it; the loop changes VidB. The programme code of the rows
    // is 0, so the title has to take 10116 from KFK, print it as 010116 and find its name in the
    // memory table filled here.
    settings().Vrosp = QStringLiteral("інд.");
    module->dxMemR_ZPF.setFields({{QStringLiteral("Kfk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
    module->dxMemR_ZPF.appendRow({10116, QStringLiteral("Освіта")});
    for (const QString& vidB : {QStringLiteral("ПКВМБ"), QStringLiteral("ТКВМБ")}) {
        settings().VidB = vidB;
        // Previews from the first round are still in the list, so the two new ones are counted and
        // read from this index on.
        const int first = int(ui.previews().size());
        makeYear({plan(0, 10116, 2111, 10, 5), plan(0, 10116, 2111, 11, 5)});
        plans::acPrintPlanVRIExecute();
        plans::acPrintPlanVMIExecute();
        ASSERT_EQ(ui.previews().size(), first + 2);
        for (int i = first; i < first + 2; ++i)
            EXPECT_EQ(bandTexts(preview(i), "title", "code"), QStringList{"010116 Освіта"}) << vidB.toStdString();
    }
}

TEST_F(PlanForms, RunningSumsStartFromNoughtWithEveryLayout) {
    // Detail lines only, so no footer of the subtotal lines clears the sums before the first unit.
    const auto detail = [](int kekv, double amount) {
        // A row of the work table, with the R-suffixed columns, not of the year table. The test
        // writes the work table itself because the forming step would add subtotal lines.
        return Row{{"BUDGETR", "2600000000"}, {"SRKR", 3},     {"KVKR", 100},     {"KPOLR", 123},
                   {"UZLR", 5},               {"VZLR", 1},     {"KPKR", 2201010}, {"KFKR", 0},
                   {"KEKVBR", 2281},          {"KEKVR", kekv}, {"SKR", 10},       {"SUTVGR", amount}};
    };
    makeTableAt(path(plans::kZpvdrTmp), QStringLiteral("Zzpvdbr.Dbf"), {detail(2111, 10), detail(2210, 5)});
    // The form is opened directly instead of through the preview call, so the test puts the two
    // books beside the work table itself.
    for (const char* book : {"Uzl.Dbf", "Klstt.Dbf"})
        files::copyFile(files::resolve(folder + "/NDI/" + book), path(book));
    plans::TfrmR_PlanVCons form(true);
    form.open(*data);
    const report::Document first = form.layout();
    // A print that ended early: lines counted, no footer reached to clear them.
    report::BandPrint partial;
    // Running the first detail band's hook by hand leaves its counters and sums filled, as an
    // interrupted print would. The next layout has to clear them at its start.
    for (int i = 0; i < 3; ++i)
        form.report.details().front().beforePrint(partial);
    const report::Document second = form.layout();
    EXPECT_EQ(bandTexts(first, "unit.footer"), bandTexts(second, "unit.footer"));
    // The third text of the unit footer is its general sum: 10 + 5 = 15. Anything left over from
    // the calls above would make it larger.
    EXPECT_EQ(bandTexts(second, "unit.footer").mid(2, 1), QStringList{"15"});
}

TEST_F(PlanForms, AnEmptyWorkTableIsToldAndNotPreviewed) {
    // The opener is a plain function pointer. A lambda converts to one only without captures, so
    // every argument stands in the lambda itself.
    struct Case {
        const char* work;
        const char* templ;
        void (*open)();
        const char* text;
    };
    // The messages differ by form: the consolidated annual one names the KEKVB, the monthly one
    // gives no code, and both individual ones name the KPK and the KFK. Both monthly forms start
    // from the same template.
    for (const Case& c : {Case{"ZpvdrTmp.Dbf", "Zzpvdbr.Dbf", [] { plans::PreviewR_PlanVrPr(2281); },
                               "По КЕКВ: 2281 інформація відсутня !"},
                          Case{"ZpvdmTmp.Dbf", "Zzpvdbm.Dbf", [] { plans::PreviewR_planVmPr(2281); },
                               "Інформація відсутня !"},
                          Case{"ZpvriTmp.Dbf", "Zzpvri.Dbf", [] { plans::PreviewR_iPlanVrPr(2281, 2201010, 0, 1); },
                               "По КПК: 2201010; КФК: 0 інформація відсутня !"},
                          Case{"ZpvmiTmp.Dbf", "Zzpvdbm.Dbf", [] { plans::PreviewR_iPlanVmPr(2281, 2201010, 0); },
                               "По КПК: 2201010; КФК: 0 інформація відсутня !"}}) {
        // A copy of the empty template under the work table's name gives a table with the right
        // columns and no rows, without running the forming step.
        files::copyFile(files::resolve(path(c.templ)), path(c.work));
        ui.clearShown();
        c.open();
        EXPECT_EQ(ui.shown().size(), 1u);
        EXPECT_EQ(ui.shown().value(0).text, QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(ui.previews().isEmpty());
}

// The sum in words is made from 234.50 with "Мінус" put in front. No message may appear on the
// way, so a negative sum must not be treated as an error.
TEST_F(PlanForms, ANegativeApprovedSumPrintsMinusWithTheWordsOfItsAbsoluteValue) {
    settings().Vrosp = QStringLiteral("інд.");
    makeYear({plan(2201010, 0, 2111, 10, -234.5)});
    plans::acPrintPlanVRIExecute();
    ASSERT_FALSE(ui.previews().isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(bandTexts(last(), "title", "approval.words").join(u' '),
              QStringLiteral("Мінус Двісті тридцять чотири грн. 50 коп."));
    EXPECT_FALSE(ui.messageWindowVisible());
}

// Every plan-of-use form printed as it is handed over: the longest names the books allow and lines
// enough for more than a page; nothing cut, no total or signature without its table.
// Wherever a page of a consolidated plan breaks, a group line (a treasury body's, a spending
// unit's) goes to the next page with the first line under it: the first unit's lines grow one by
// one until the next groups' lines have stood at every place at the foot of a page.
TEST_F(PlanForms, AGroupLineGoesOverToTheNextPageWithItsFirstLine) {
    // Units 123 and 124 share treasury body 5 01 and unit 125 stands in 5 02, so the document has
    // both kinds of group change: from unit to unit within a body, and from one body to the next.
    fillMap("Fpo.dbf", {{{"KVK", 100}, {"KPOL", 123}, {"UZL", 5}, {"VZL", 1}, {"SRK", 3}, {"NPOP", "Школа №1"}},
                        {{"KVK", 100}, {"KPOL", 124}, {"UZL", 5}, {"VZL", 1}, {"SRK", 3}, {"NPOP", "Школа №2"}},
                        {{"KVK", 100}, {"KPOL", 125}, {"UZL", 5}, {"VZL", 2}, {"SRK", 3}, {"NPOP", "Школа №3"}}});
    QList<QVariantList> book;
    // The 60 codes run from 2110 to 2169, enough to give every line a name even when the first
    // unit has its most lines, 58.
    for (int k = 0; k < 60; ++k)
        book << QVariantList{2110 + k, QStringLiteral("Стаття %1").arg(k), QStringLiteral("Стаття %1").arg(k), ""};
    fixture::fillBook(folder, QStringLiteral("Klstt.dbf"), book);
    // The second and third units keep three detail lines each. Every round adds one to the first
    // unit and so pushes the groups behind it one line further down the page.
    for (int n = 40; n <= 58; ++n) {
        QList<Row> rows;
        for (const auto& [kpol, vzl, count] : {std::tuple{123, 1, n}, std::tuple{124, 1, 3}, std::tuple{125, 2, 3}})
            for (int k = 0; k < count; ++k)
                rows << plan(2201010, 0, 2110 + k, 10, 100 + k, k, kpol, vzl)
                     << plan(2201010, 0, 2110 + k, 11, 12 + k, 0, kpol, vzl);
        const int before = int(ui.previews().size());
        annual(rows);
        monthly(rows);
        ASSERT_EQ(int(ui.previews().size()), before + 2)
            << (ui.shown().isEmpty() ? "" : ui.shown().last().text.toStdString());
        // Each round adds two previews, the annual form at before and the monthly one after it, so
        // the trace names them form 0 and form 1.
        for (int i = before; i < before + 2; ++i) {
            SCOPED_TRACE("lines of the first unit " + std::to_string(n) + ", form " + std::to_string(i - before));
            printcheck::expectNoGroupLineLast(preview(i));
            printcheck::expectNothingAlone(preview(i));
        }
    }
}

TEST_F(PlanForms, EveryFormPrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    // The unit and programme names are as long as their table fields, taken from the tables' own
    // structure, so the test follows a field that is widened. The department and the position are
    // settings and get fixed lengths.
    const QString unit = printcheck::longName(printcheck::fieldWidth("Fpo.dbf", "NPOP"), "Установа");
    const QString programme = printcheck::longName(printcheck::fieldWidth("Pklvid.dbf", "NAMEP"), "Програма");
    const QString department = printcheck::longName(300, "Міністерство");
    const QString position = printcheck::longName(125, "Посада");
    fillMap("Fpo.dbf", {{{"KVK", 100}, {"KPOL", 123}, {"UZL", 5}, {"VZL", 1}, {"SRK", 3}, {"NPOP", unit}, {"KOKPO", "12345678"}}});
    module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
    module->dxMemR_ZPP.appendRow({2201010, programme});
    settings().NameR = department;
    settings().PKer = settings().PKeru = settings().PBuh = position;
    // All three signatories get one name, as the three positions above share one text, so a single
    // string each is enough to look for later.
    settings().Ker = settings().Keru = settings().Buh = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");

    const int kekvWidth = printcheck::fieldWidth("Klstt.dbf", "NA");
    QList<QVariantList> book{{17, "", "", ""}};
    QStringList kekvNames;
    QList<Row> rows;
    int n = 0;
    // The 27 codes hold groups and details together, which with names of full length gives the
    // forms enough lines to run over a page.
    for (int code : {2000, 2100, 2110, 2111, 2112, 2120, 2200, 2210, 2220, 2230, 2240, 2250, 2260, 2270, 2271, 2272,
                     2273, 2274, 2275, 2280, 2281, 2282, 2700, 2710, 2720, 2730, 2800}) {
        // The number in the name makes each one distinct, so a cut name can be traced to its
        // article.
        const QString name = printcheck::longName(kekvWidth, QStringLiteral("Стаття%1_").arg(++n));
        // NAMEK gets as much of the name as its own field holds, while NA gets it whole.
        book << QVariantList{code, name.left(printcheck::fieldWidth("Klstt.dbf", "NAMEK")), name, ""};
        kekvNames << name;
        // The amounts differ by article: the first has 1001 general and 1 special in the annual
        // row and 12 in the monthly one.
        rows << plan(2201010, 0, code, 10, 1000 + n, n) << plan(2201010, 0, code, 11, 12 * n);
    }
    fixture::fillBook(folder, QStringLiteral("Klstt.dbf"), book);

    annual(rows);
    monthly(rows);
    // The individual forms come after the consolidated ones, which fixes the numbering used below:
    // previews 0 and 1 are consolidated, 2 and 3 individual.
    settings().Vrosp = QStringLiteral("інд.");
    makeYear(rows);
    plans::acPrintPlanVRIExecute();
    plans::acPrintPlanVMIExecute();
    ASSERT_EQ(ui.previews().size(), 4) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    // The consolidated forms' column captions break no word.
    const QStringList captions{"Рівень розпорядника бюджетних коштів",
                               "Код програмної класифікації видатків та кредитування (КПКВК)",
                               "Код програм. класифікації видатків та кредитування (КПКВК)",
                               "Показники плану використання бюджетних коштів",
                               "Показники помісячного плану використання бюджетних коштів",
                               "Усього на рік, у т.ч. загальний фонд спеціальний фонд Разом на рік",
                               "У тому числі за місяцями",
                               "січень лютий березень квітень травень червень липень серпень вересень жовтень "
                               "листопад грудень"};
    // The captions are checked on the two consolidated forms alone, as the list holds their
    // wording.
    for (int i = 0; i < 2; ++i)
        printcheck::expectWordsWhole(preview(i), QStringLiteral("columnHeader"), captions);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const report::Document& doc = preview(i);
        QStringList whole{position, settings().Ker};
        // The consolidated forms are looked through for the department's name, the individual ones
        // for the unit's and the programme's. The position and the signatory's name are asked of
        // all four.
        whole << (i < 2 ? department : unit);
        if (i >= 2)
            whole << programme;
        printcheck::expectHandedOverWhole(doc, whole);
        printcheck::expectWholeWherePrinted(doc, kekvNames);
    }
}

}  // namespace
