// The print forms of the second, programme-by-programme form of an individual estimate, read back
// from the page model: which lines print, their "x" marks, their fonts by code, the heading and the
// approval block.

#include "support/PrintChecks.h"
#include "data/BookFixture.h"
#include "data/CodeChecks.h"
#include "estimates/KoshtI2Data.h"
#include "estimates/KoshtI2Forms.h"
#include "estimates/KoshtReportData.h"
#include "platform/files/FileOps.h"
#include "platform/report/Document.h"
#include "refbooks/RefFixture.h"

#include <cmath>
#include <optional>

namespace {

using Row = QVariantMap;
const qint64 kKpk = 2201010;

// A line of a work table: the identity of the estimate, the code and amounts by name; a NULL
// `kvk` leaves the line out of every form.
Row line(qint64 kekv, const Row& amounts, QVariant kvk = 220) {
    // Amounts are laid over this identity, so a key given in `amounts` replaces a default of the
    // same name.
    Row r{{"BUDGETR", "1000000000"}, {"SRKR", 3}, {"KVKR", kvk}, {"KPOLR", 11}, {"UZLR", 5},
          {"VZLR", 1},               {"KPKR", kKpk}, {"KFKR", 70201}, {"KEKVR", kekv}, {"SKR", 10}};
    for (auto it = amounts.begin(); it != amounts.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}
// Takes QVariants so that a cell can be left NULL. The total is written as given, not added up
// here, which lets a test store figures that the builder would not produce.
Row funds(QVariant general, QVariant special, QVariant total) {
    return {{"SUTVGR", general}, {"SUTVSGR", special}, {"SUTVTGR", total}};
}

// Fixture for the print forms. It writes the work tables directly instead of calling the builders,
// fills the name tables that the heading is read from, and turns the last preview into short
// strings of text and style to compare.
class SecondFormPrints : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        // The titles take their year from today's date, so a fixed day keeps "на 2026 рік" true in
        // any year.
        setToday(QDate(2026, 5, 14));
        Settings& s = settings();
        s.VidB = QStringLiteral("ДБ");
        s.Vrosp = QStringLiteral("інд.");
        s.SumK = QStringLiteral("грн.");
        // Differs from the unit's name in Fpo.dbf on purpose: the heading is expected to show the
        // name from the book, not this default.
        s.NameR = QStringLiteral("Установа за замовчуванням");
        // The spaces around this value, and around the programme's name below, must be gone in the
        // printed heading.
        s.NReg = QStringLiteral(" м. Київ ");
        s.PKer = QStringLiteral("Головний лікар");
        s.Ker = QStringLiteral("П.П. Петренко");
        s.PKeru = QStringLiteral("Керівник");
        s.Keru = QStringLiteral("К.К. Керівна");
        s.PBuh = QStringLiteral("Головний бухгалтер");
        s.Buh = QStringLiteral("О.О. Бухова");
        const auto names = [](MemTable& t, const QString& key, qint64 code, const QString& name) {
            t.setFields({{key, MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
            t.appendRow({code, name});
        };
        // For the state budget the department is found in the programme table itself, under
        // 2200000 for KVK 220. The three tables give different names, so the heading test can tell
        // which one was read.
        names(module->dxMemR_ZPP, QStringLiteral("Kpk"), 2200000, QStringLiteral("Міністерство охорони здоров'я"));
        module->dxMemR_ZPP.appendRow({kKpk, QStringLiteral(" Лікувальні заклади ")});
        names(module->dxMemR_ZppMb, QStringLiteral("Kpk"), kKpk, QStringLiteral("Місцева програма"));
        names(module->dxMemR_ZPF, QStringLiteral("Kfk"), 70201, QStringLiteral("Загальноосвітні школи"));
        module->qrSelKVK_MB.setFields({{QStringLiteral("Kvk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
        module->qrSelKVK_MB.appendRow({220, QStringLiteral("Управління охорони здоров'я")});
        module->dxMemR_ZPBudg.setFields({{QStringLiteral("Name"), MemField::Text}, {QStringLiteral("NaVk"), MemField::Text}});
        module->dxMemR_ZPBudg.appendRow({QStringLiteral("Бюджет міста"), QString()});
        // Stands on the row just added; the heading test later changes NaVk in the current row.
        module->dxMemR_ZPBudg.first();
        fillMap(QStringLiteral("Fpo.dbf"), {{{"KPOL", 11}, {"UZL", 5}, {"NPOP", "Лікарня №1"}, {"KOKPO", "01234567"}}});
        fillMap(QStringLiteral("Klstt.dbf"), {{{"KEKV", 2110}, {"NA", "Оплата праці"}},
                                              {{"KEKV", 5000}, {"NA", "Нерозподілені видатки"}}});
    }
    void TearDown() override {
        // The date set for the test is shared state, so an empty date takes it back before the
        // next test runs.
        setToday(QDate());
        RefBookTest::TearDown();
    }

    // Writes the table that the estimate and the special-fund summary both read. Calling it again
    // puts new rows in place for the next preview.
    void estimate(const QList<Row>& rows) {
        makeTableAt(folder + u'/' + est::kZdbriTmp, QStringLiteral("Zzdbri.Dbf"), rows);
    }
    void plan(const QList<Row>& rows) {
        makeTableAt(folder + u'/' + est::kZdbmiTmp, QStringLiteral("Zzdbm.Dbf"), rows);
    }

    // Needs at least one preview: last() on an empty list is an error, which is why the tests
    // first assert the number of previews where a form might fail to print.
    const report::Document& lastDocument() const { return ui.previews().last().document; }
    QString titleText(const QString& element) const {
        QStringList parts;
        for (const auto& t : lastDocument().itemsTagged(QStringLiteral("title"), element))
            parts << t.item.text;
        return parts.join(u' ');
    }
    // Builds the style from "b", "i" and "c" in that order, so "bc" is bold and centred and "-" is
    // plain, left-aligned text.
    static QString style(const report::Item& item, bool centred = false) {
        const QString s = QString(item.font.bold ? "b" : "") + (item.font.italic ? "i" : "") + (centred ? "c" : "");
        return s.isEmpty() ? QStringLiteral("-") : s;
    }

    // Each detail line as "code|cells...|name style|code style", the cells of `columns` in order; a
    // name centred in its cell adds "c" to its style; a blank code has no style ("-").
    QStringList detailLines(const QStringList& columns) const {
        const report::Document& doc = lastDocument();
        QStringList out;
        const auto names = doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("name"));
        // A line is found by the text of its name, so a line printed without a name would be
        // missing from the result; named() gives the rows names for that reason.
        for (const auto& n : names) {
            if (n.item.kind != report::Item::Text)
                continue;  // the cell's frame
            // The page model has no rows, so cells belong together when they share the page and
            // their baselines lie within 0.5 of each other. Comparing the page matters, since
            // lines on different pages can have the same baseline. A cell that is not printed
            // comes back as an empty string.
            const auto at = [&](const QString& element) -> std::optional<report::Item> {
                for (const auto& t : doc.itemsTagged(QStringLiteral("detail"), element))
                    if (t.item.kind == report::Item::Text && t.page == n.page &&
                        std::abs(t.item.baseline - n.item.baseline) < 0.5)
                        return t.item;
                return std::nullopt;
            };
            QStringList cells;
            const std::optional<report::Item> code = at(QStringLiteral("code"));
            cells << (code ? code->text : QString());
            for (const QString& c : columns) {
                const std::optional<report::Item> i = at(c);
                cells << (i ? i->text : QString());
            }
            // A left-aligned name starts at the cell's edge by the margin; a centred one well inside.
            cells << style(n.item, n.item.rect.left() > 20) << (code ? style(*code) : QStringLiteral("-"));
            out << cells.join(u'|');
        }
        return out;
    }

    QList<Row> estimateLines() {
        return {line(10, funds(0, 5, 5)),
                line(11, funds(0, 5, 5)),
                line(12, funds(0, 0, 0)),
                line(13, funds(0, 5, 5)),
                line(25010000, funds(0, 5, 5)),
                line(25010100, funds(0, 5, 5)),
                line(14, funds(0, 0, 0)),
                line(15, funds(0, 0, 0)),
                line(11010000, funds(QVariant(), 3, 3)),
                line(16, funds(0, 0, 0)),
                line(17, funds(QVariant(), QVariant(), QVariant())),
                line(18, funds(0, 5, 5)),
                line(2000, funds(0, 5, 5)),
                line(2111, funds(0, 5, 5)),
                line(2113, funds(0, 0, 0)),
                line(2200, funds(0, 0, 0)),
                line(2210, funds(0, 0, 0)),
                line(2270, funds(0, 0, 0), QVariant()),
                line(4110, funds(0, 0, 0)),
                line(4111, funds(0, 0, 0)),
                line(4210, funds(0, 0, 0)),
                line(4220, funds(0, 0, 0)),
                line(9000, funds(1.5, 0, 1.5))};
    }
    // Names the line by its code, so that every line has a name to find it by.
    QList<Row> named(QList<Row> rows) {
        // The name carries the code, for instance "Рядок 2111". The estimate prints names from the
        // work table, so no book is needed for them.
        for (Row& r : rows)
            r.insert("NKEKVR", QStringLiteral("Рядок ") + r.value("KEKVR").toString());
        return rows;
    }
};

TEST_F(SecondFormPrints, EstimateMarksCellsThatDoNotApplyAndStylesLinesByCode) {
    estimate(named(estimateLines()));
    est::PreviewR_ikoshtPr2(kKpk, 70201);
    ASSERT_EQ(ui.previews().size(), 1) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    EXPECT_EQ(detailLines({"SUTVGR", "SUTVSGR", "SUTVTGR"}),
              (QStringList{"x|0|5|5|bc|b",       "x|0|x|0|-|-",         "x|x|5|5|-|-",
                           "25010000|x|5|5|i|i", "25010100|x|5|5|-|-",  "|x|0|0|i|-",
                           "|x|0|0|i|-",         "11010000|x|3|3|i|i",  "|x|0|0|i|-",
                           "|x|0|0|i|-",         "x|x|5|5|bc|b",        "2000|0|5|5|bc|b",
                           "2111|0|5|5|i|i",     "2113|0|0|0|i|i",      "2200|0|0|0|bi|bi",
                           "2210|0|0|0|-|-",     "4110|0|0|0|bc|b",     "4111|0|0|0|i|i",
                           "4210|0|0|0|bc|i",    "4220|0|0|0|-|-",      "9000|2|0|2|b|b"}));
    EXPECT_EQ(titleText("title"), "Кошторис на 2026 рік");
    EXPECT_EQ(titleText("approval.sum"), "Затверджений у сумі 5 грн.");
    EXPECT_EQ(titleText("approval.words"), AmountInWords(Currency::fromWhole(5)));
    EXPECT_EQ(titleText("approval.seal"), "М.П. \"____\" _________________20__ р.");
    EXPECT_EQ(titleText("institution"), "01234567 Лікарня №1");
    EXPECT_EQ(titleText("region"), "м. Київ");
    EXPECT_TRUE(lastDocument().itemsTagged("pageFooter").at(0).item.font.bold);
    EXPECT_EQ(lastDocument().pages.at(0).orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(ui.messageWindowVisible());
}

TEST_F(SecondFormPrints, KopecksShowWhereTheAmountHasThem) {
    // With this setting 1.5 prints as 1.50, but a whole 2 stays without decimals. 0.004 is less
    // than half a kopeck and prints as a plain 0, not 0.00. The approved sum follows the setting
    // as well.
    settings().SumK = QStringLiteral("коп.");
    estimate(named({line(10, funds(1.5, 2, 3.5)), line(2111, funds(0, 0.004, 0))}));
    est::PreviewR_ikoshtPr2(kKpk, 0);
    EXPECT_EQ(detailLines({"SUTVGR", "SUTVSGR", "SUTVTGR"}),
              (QStringList{"x|1.50|2|3.50|bc|b", "2111|0|0|0|i|i"}));
    EXPECT_EQ(titleText("approval.sum"), "Затверджений у сумі 3.50 грн.");
}

TEST_F(SecondFormPrints, SpecialFundSummaryKeepsItsOwnLines) {
    estimate(named(estimateLines()));
    est::PreviewR_ikoshtzsfPr2();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(detailLines({"SUTVSGR"}),
              (QStringList{"x|5|bc|b", "x|5|-|-", "x|5|bc|b", "2000|5|bc|b", "2111|5|i|i", "2113|0|i|i",
                           "2200|0|b|b", "2210|0|-|-", "4110|0|bc|b", "4111|0|i|i", "4210|0|bc|i", "4220|0|bc|i"}));
    EXPECT_EQ(titleText("title"), "Зведення показників спеціального фонду кошторису на 2026 рік");
    // This form has no approval block, so the element must be absent, not just empty.
    EXPECT_TRUE(lastDocument().itemsTagged("title", "approval.sum").isEmpty());
    EXPECT_EQ(lastDocument().pages.at(0).orientation(), QPageLayout::Landscape);

    // The receipts total alone, without any special-fund amount, still prints.
    estimate({line(10, funds(4, 0, 4))});
    est::PreviewR_ikoshtzsfPr2();
    EXPECT_EQ(ui.previews().size(), 2);
}

// The state budget ignores NaVk and takes the department from the programme table. For the local
// kinds a filled NaVk is the department's name, and an empty one falls back to the KVK table. The
// last kind prints the KFK in place of the programme, filled up to six digits: 70201 becomes
// 070201.
TEST_F(SecondFormPrints, HeadingNamesTheDepartmentAndTheProgrammeByBudgetKind) {
    struct Case {
        const char* vidB;
        const char* naVk;
        const char* kind;
        const char* kvkName;
        const char* code;
        const char* name;
    } cases[] = {
        {"ДБ", "Головне управління", "державний бюджет", "Міністерство охорони здоров'я", "2201010", "Лікувальні заклади"},
        {"ПКВМБ", "", "місцевий", "Управління охорони здоров'я", "2201010", "Місцева програма"},
        {"ТКВМБ", "Головне управління", "місцевий", "Головне управління", "070201", "Загальноосвітні школи"},
    };
    estimate(named({line(10, funds(1, 0, 1))}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vidB);
        settings().VidB = QString::fromUtf8(c.vidB);
        module->dxMemR_ZPBudg.setValue(QStringLiteral("NaVk"), QString::fromUtf8(c.naVk));
        // Stores the changed row before the form reads it, so that each case sees its own NaVk.
        module->dxMemR_ZPBudg.post();
        est::PreviewR_ikoshtPr2(kKpk, 70201);
        EXPECT_EQ(titleText("budgetKind"), QString::fromUtf8(c.kind));
        EXPECT_EQ(titleText("kvk.code"), "220");
        EXPECT_EQ(titleText("kvk"), QString::fromUtf8(c.kvkName));
        EXPECT_EQ(titleText("programme.code"), QString::fromUtf8(c.code));
        EXPECT_EQ(titleText("programme"), QString::fromUtf8(c.name));
    }
}

TEST_F(SecondFormPrints, PlanTitleApprovedSumGroupTotalAndFootnote) {
    settings().PKer = QStringLiteral("Директор");
    // A plan row with the same amount for January and for the year; its kind, 11 or 12, decides
    // whether the title names the general or the special fund.
    const auto planLine = [](qint64 kekv, int sk, double year) {
        Row r = line(kekv, {{"SUTVRR", year}, {"SUTV1R", year}});
        r.remove("SUTVGR");
        r["SKR"] = sk;
        return r;
    };
    struct Case {
        int sk;
        QList<Row> rows;
        const char* title;
        QStringList lines;  // code | January | year
        const char* total;
        bool footnote;
    } cases[] = {
        {11, {planLine(2110, 11, 100.5), planLine(5000, 11, 10)},
         "ПЛАН АСИГНУВАНЬ (ЗА ВИНЯТКОМ НАДАННЯ КРЕДИТІВ З БЮДЖЕТУ) ЗАГАЛЬНОГО ФОНДУ БЮДЖЕТУ на 2026 рік",
         {"2110|101|101", " 5000*|10|10"}, "110.50", true},
        {12, {planLine(2110, 12, 7)},
         "ПЛАН АСИГНУВАНЬ (ЗА ВИНЯТКОМ НАДАННЯ КРЕДИТІВ З БЮДЖЕТУ) СПЕЦІАЛЬНОГО ФОНДУ БЮДЖЕТУ на 2026 рік",
         {"2110|7|7"}, "7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sk);
        plan(c.rows);
        est::PreviewR_iplanPr2(kKpk, 0);
        ASSERT_FALSE(ui.previews().isEmpty());
        QStringList got;
        // Keeps the code and the two amounts and drops the name and code styles, which this test
        // does not compare.
        for (const QString& l : detailLines({"SUTV1R", "SUTVRR"}))
            got << l.section(u'|', 0, 2);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(titleText("title"), QString::fromUtf8(c.title));
        EXPECT_EQ(titleText("approval.sum"), QStringLiteral("Затверджений у сумі %1 грн.").arg(c.total));
        EXPECT_EQ(titleText("approval.seal"), "М.П. \"____\" ______________20___р.");
        QStringList footer;
        for (const auto& t : lastDocument().itemsTagged("kpol.footer"))
            if (t.item.kind == report::Item::Text)
                footer << t.item.text;
        // The footer's first two texts are its label and the January total; the line count tells
        // the two cases apart.
        EXPECT_EQ(footer.mid(0, 2), (QStringList{"УСЬОГО", c.lines.size() == 2 ? "111" : "7"}));
        EXPECT_EQ(lastDocument().itemsTagged("summary", "footnote").isEmpty(), !c.footnote);
    }
    // The last document is the one for kind 12. Its row has no name of its own, so "Оплата праці"
    // must have come from the book of economic codes, read through a copy in the working folder.
    QStringList planNames;
    for (const auto& t : lastDocument().itemsTagged("detail", "name"))
        if (t.item.kind == report::Item::Text)
            planNames << t.item.text;
    EXPECT_EQ(planNames, QStringList{"Оплата праці"});
    EXPECT_TRUE(files::exists(folder + QStringLiteral("/Klstt.Dbf")));  // the copy stays
}

// A negative approved sum (the changes may take more than the estimate held) prints as its figure,
// and in words as the words of its absolute value after "Мінус", on the estimate and on the plan.
TEST_F(SecondFormPrints, ANegativeApprovedSumPrintsItsFigureAndMinusWithTheWords) {
    // Negative halves round away from zero, and each cell rounds by itself: -34.5 gives -35 and
    // -234.5 gives -235, beside an unchanged -200.
    estimate(named({line(10, funds(-200, -34.5, -234.5)), line(2111, funds(-200, -34.5, -234.5))}));
    // The approved sum of the plan is -120.5 + 10 = -110.5, so a positive line lowers the amount
    // but not its sign.
    Row p1 = line(2110, {{"SUTVRR", -120.5}, {"SUTV1R", -120.5}}), p2 = line(5000, {{"SUTVRR", 10}, {"SUTV1R", 10}});
    for (Row* p : {&p1, &p2}) {
        p->remove("SUTVGR");
        p->insert("SKR", 11);
    }
    plan({p1, p2});
    est::PreviewR_ikoshtPr2(kKpk, 0);
    ASSERT_EQ(ui.previews().size(), 1) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    EXPECT_EQ(titleText("approval.sum"), "Затверджений у сумі -235 грн.");
    EXPECT_EQ(titleText("approval.words"), "Мінус Двісті тридцять чотири грн. 50 коп.");
    EXPECT_EQ(detailLines({"SUTVGR", "SUTVSGR", "SUTVTGR"}).last(), "2111|-200|-35|-235|i|i");

    est::PreviewR_iplanPr2(kKpk, 0);
    ASSERT_EQ(ui.previews().size(), 2) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    EXPECT_EQ(titleText("approval.sum"), "Затверджений у сумі -110.50 грн.");
    EXPECT_EQ(titleText("approval.words"), "Мінус Сто десять грн. 50 коп.");
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(SecondFormPrints, AnEmptyTableNamesBothCodes) {
    // The tables exist and have rows, but a NULL KVK keeps those rows out of the forms, which must
    // then count as empty.
    estimate({line(10, funds(1, 0, 1), QVariant())});
    plan({line(2110, {{"SUTVRR", 1}}, QVariant())});
    // The window is opened beforehand so that the last check means something: a form with nothing
    // to print must still close it.
    ui.showMessageWindow(QStringLiteral("..."));
    est::PreviewR_ikoshtPr2(kKpk, 70201);
    est::PreviewR_ikoshtzsfPr2();
    est::PreviewR_iplanPr2(kKpk, 0);
    QStringList texts;
    for (const Shown& s : ui.shown())
        texts << s.text;
    // Three forms are called but two messages come: the special-fund summary prints nothing and
    // says nothing. The two texts differ in the KFK each form was called with.
    EXPECT_EQ(texts, (QStringList{"По КПК: 2201010; КФК: 70201 інформація відсутня !",
                                  "По КПК: 2201010; КФК: 0 інформація відсутня !"}));
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_FALSE(ui.messageWindowVisible());
}

// Unlike an empty table, a work table that is not there gives the general failure message, and
// just once.
TEST_F(SecondFormPrints, AMissingWorkTableIsTold) {
    est::PreviewR_ikoshtPr2(kKpk, 0);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().text, est::kReportDataFailed);
    EXPECT_TRUE(ui.previews().isEmpty());
}

// The second-form estimate, its special-fund summary and its plan printed as they are handed over:
// the longest names the books allow and lines enough for more than a page; nothing cut (the
// programme name, the unit's name, the three-line caption of the programme line), no total or
// signature without its table.
TEST_F(SecondFormPrints, EveryFormPrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    // The widths come from the tables' own field definitions, so a widened field makes this test
    // print longer names without a change here.
    const QString unit = printcheck::longName(printcheck::fieldWidth("Fpo.dbf", "NPOP"), "Установа");
    const QString programme = printcheck::longName(printcheck::fieldWidth("Pklvid.dbf", "NAMEP"), "Програма");
    const QString position = printcheck::longName(125, "Посада");
    fillMap(QStringLiteral("Fpo.dbf"), {{{"KPOL", 11}, {"UZL", 5}, {"NPOP", unit}, {"KOKPO", "01234567"}}});
    module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
    module->dxMemR_ZPP.appendRow({kKpk, programme});
    Settings& st = settings();
    st.PKer = st.PKeru = st.PBuh = position;
    st.Ker = st.Keru = st.Buh = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");
    const QString lineName = printcheck::longName(printcheck::fieldWidth("Zzdbri.Dbf", "NKEKVR"), "Рядок");
    // The whole caption as one string, so that it can be checked however the form breaks it into
    // lines.
    const QString caption = QStringLiteral("код та назва програмної класифікації видатків та кредитування державного "
                                           "бюджету (код та назва тимчасової класифікації видатків та кредитування "
                                           "місцевих бюджетів)");

    QList<Row> rows, planRows;
    // Sixty consecutive codes, 2111 to 2170, push the table past one page. The amounts agree with
    // each other: for k = 0 they are 100 + 1 = 101, for k = 59 they are 159 + 60 = 219. 5000 is
    // not reached, so the plan prints without its footnote.
    for (int k = 0; k < 60; ++k) {
        Row r = line(2111 + k, funds(100 + k, k + 1, 101 + 2 * k));
        r["NKEKVR"] = lineName;
        rows << r;
        Row p = line(2111 + k, {{"SUTVRR", 100 + k}, {"SUTV1R", 100 + k}});
        p.remove("SUTVGR");
        p["SKR"] = 11;
        planRows << p;
    }
    estimate(rows);
    plan(planRows);
    est::PreviewR_ikoshtPr2(kKpk, 0);
    est::PreviewR_ikoshtzsfPr2();
    est::PreviewR_iplanPr2(kKpk, 0);
    ASSERT_EQ(ui.previews().size(), 3) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const report::Document& doc = ui.previews().at(i).document;
        // The unit, the programme, the position and the signature are asked of all three forms.
        // The line name and the caption go to the check for texts where they are printed, since
        // the plan rows above carry no line name.
        printcheck::expectHandedOverWhole(doc, {unit, programme, position, st.Ker});
        printcheck::expectWholeWherePrinted(doc, {lineName, caption});
    }
}

}  // namespace
