// The print forms of the refined estimate, read from the refined table of the kind the refined
// estimate window has chosen (a stand-in window here), checked on the page model.

#include "KoshtUzPrintFixture.h"

#include "data/BookFixture.h"
#include "estimates/KoshtForms.h"
#include "estimates/KoshtUzForm.h"
#include "estimates/KoshtUzPrints.h"
#include "platform/files/FileOps.h"
#include "platform/report/Document.h"

#include <cmath>

// The same printer as the other estimates tests' (one definition in the test program).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using uzprint::Row;

using uzprint::line;

class KoshtUzPrintTest : public KoshtUzPrintBase {
protected:
    // The base SetUp comes first because it sets up what is filled here. NameR, the ministry's
    // names, the department's names and the budget's name all differ, so a form that takes the
    // main spending unit's name from the wrong source fails the title checks, which expect "220
    // МОН" for a state budget.
    void SetUp() override {
        KoshtUzPrintBase::SetUp();
        settings().NameR = QStringLiteral("Установа за замовчуванням");
        nameBooks(QStringLiteral("МОН"), QStringLiteral("Міністерство освіти"), QStringLiteral("Освіта"),
                  QStringLiteral("Управління освіти"), QStringLiteral("Бюджет міста"));
        fill(QStringLiteral("Fpo.dbf"), {fpo(101, QStringLiteral("Школа №1")), fpo(102, QStringLiteral("Школа №2"))});
        fill(QStringLiteral("Uzl.dbf"), {uzl(12, 0, QStringLiteral("Управління ДКСУ області")),
                                         uzl(12, 5, QStringLiteral("Управління ДКСУ у районі")),
                                         uzl(12, 6, QStringLiteral("Управління ДКСУ у місті"))});
    }

    // Values go in by position, so the nulls keep the places of the columns these tests leave
    // empty. Both units are booked under body 12/5 whatever body their refined lines carry; unit
    // 102 still has to be found by name when its line stands under 12/6.
    static QVariantList fpo(int kpol, const QString& name) {
        return {QVariant(), QVariant(), 220, QVariant(), QVariant(), QVariant(), kpol, 12, 5, 2, QVariant(), name, name,
                QVariant(), QVariant()};
    }
    // A row by column position: the two parts of the body's code, then the name in the seventh
    // place. A second part of 0 marks the main regional body, which the special-fund breakdown
    // names instead of the body of the lines.
    static QVariantList uzl(int u, int v, const QString& name) {
        return {u, v, QVariant(), QVariant(), QVariant(), QVariant(), name};
    }

    QString path(const QString& name) const { return folder + u'/' + name; }
    // The default name is the table of kind 1 for the clock's year, 2026. A test of another kind
    // has to pass that kind's file name, or the print will not find its rows.
    void makeRefined(const QList<Row>& rows, const QString& name = QStringLiteral("UZvdb_26.dbf")) {
        makeTableAt(path(name), QStringLiteral("Zzdbu.Dbf"), rows);
    }

    // The index counts from the start of the test: previews pile up across calls, and
    // ui.clearShown() empties the messages but leaves the previews alone.
    const report::Document& preview(int i = 0) const { return ui.previews().at(i).document; }
    static QStringList lines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // An empty element name stands for the whole band, which is how the column headings are read.
    // A caption that wraps comes back as several texts, so tests that expect wrapping join the
    // result with spaces before comparing.
    static QStringList bandTexts(const report::Document& doc, const QString& band, const QString& element) {
        QStringList out;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Each printing of a band as "element=text" cells left to right joined by "|" (empty cells
    // print nothing, so they are not seen).
    static QStringList rowsOf(const report::Document& doc, const QString& band, const QString& skip = QString()) {
        QStringList out;
        QString current;
        // Neither start value can match a real item, so the first text always opens a row, and the
        // page of -1 keeps an empty row from being stored ahead of it.
        double y = -1;
        int page = -1;
        for (const report::Document::Tagged& t : doc.itemsTagged(band)) {
            // With no name to skip, the empty default equals the name of an item that has none, so
            // unnamed texts are left out of the rows too.
            if (t.item.kind != report::Item::Text || t.item.element == skip)
                continue;
            // A text belongs to the current row while it is on the same page and its baseline is
            // within 0.5 of the row's first text. The page has to be compared as well, because the
            // last row of one page and the first of the next may share a baseline.
            if (t.page != page || std::abs(t.item.baseline - y) > 0.5) {
                if (page >= 0)
                    out << current;
                current.clear();
                page = t.page;
                y = t.item.baseline;
            } else {
                current += u'|';
            }
            current += t.item.element + u'=' + t.item.text;
        }
        // The loop stores a row when the next one begins, so the last row is still pending here. A
        // band that printed no text leaves page at -1 and gives an empty list.
        if (page >= 0)
            out << current;
        return out;
    }
    // Each printing of a group's footer: its code and its totals (blank ones are not seen), as
    // rowsOf shows them; its caption, which may wrap, is read on its own.
    static QStringList footers(const report::Document& doc, const QString& band) {
        // A wrapped caption has a second baseline, which rowsOf would take for a new row and so
        // split one footer into two; leaving the caption out keeps one string per footer.
        return rowsOf(doc, band, QStringLiteral("caption"));
    }
    // Gives the messages since the last ui.clearShown(), in the order shown, so a comparison with
    // a list checks their number as well as their text.
    QStringList messages() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            out << s.text;
        return out;
    }

};

const QString kNoData = QStringLiteral("Інформація відсутня !");
// Compared as a whole string, carriage return and spelling included, so the text here has to stay
// identical to the one the prints show.
const QString kLoadError = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

// Two units under one treasury body, a line of another row kind, a line of another body.
QList<Row> consolidatedRows() {
    // For row kind 10, unit 101 adds up to 1234.56 + 266 = 1500.56 in the general fund and 10 in
    // the special one. The 999 sits in row kind 20 and must stay out: unit 102 under body 12/5
    // would otherwise total 999 instead of 0. Unit 102 also has a line under 12/6, so it forms two
    // groups.
    return {line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 1234.56}}),
            line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVG", 266}, {"SUTVSG", 10}}),
            line(2, 102, 12, 5, 2201020, 0, 2111, 10, {}),
            line(3, 102, 12, 5, 2201020, 0, 2111, 20, {{"SUTVG", 999}}),
            line(2, 102, 12, 6, 2201020, 0, 2210, 10, {{"SUTVG", -40}})};
}

TEST_F(KoshtUzPrintTest, ConsolidatedEstimateGroupsByBodyAndUnitWithTheirTotals) {
    makeRefined(consolidatedRows());
    PreviewR_koshtUzPr();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
    const report::Document& doc = preview();
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    // Blanks for 0 in the funds, the sum always; negatives with their minus.
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"level=3|code=2201010|kekv=2111|SUTVGR=1 235|SUM=1 235",
                           "level=3|code=2201010|kekv=2112|SUTVGR=266|SUTVSGR=10|SUM=276",
                           "level=2|code=2201020|kekv=2111|SUM=0", "level=2|code=2201020|kekv=2210|SUTVGR=-40|SUM=-40"}));
    EXPECT_EQ(bandTexts(doc, "body.header", "code"), QStringList({"12 05", "12 06"}));
    EXPECT_EQ(bandTexts(doc, "body.header", "name"),
              QStringList({"Управління ДКСУ у районі", "Управління ДКСУ у місті"}));
    // Three headers for two units: a change of body closes the unit group as well, so unit 102 is
    // headed again under 12 06.
    EXPECT_EQ(bandTexts(doc, "unit.header", "name"), QStringList({"Школа №1", "Школа №2", "Школа №2"}));
    // Totals in whole hryvnias under "грн.".
    EXPECT_EQ(footers(doc, "unit.footer"),
              QStringList({"code=(101)|SUTVGR=1 501|SUTVSGR=10|SUM=1 511", "code=(102)|SUTVGR=0|SUTVSGR=0|SUM=0",
                           "code=(102)|SUTVGR=-40|SUTVSGR=0|SUM=-40"}));
    EXPECT_EQ(bandTexts(doc, "unit.footer", "caption").join(u' '),
              QStringList(3, QStringLiteral("Разом щодо розпорядника бюджетних коштів")).join(u' '));
    EXPECT_EQ(footers(doc, "body.footer"),
              QStringList({"code=(12 05)|SUTVGR=1 501|SUTVSGR=10|SUM=1 511", "code=(12 06)|SUTVGR=-40|SUTVSGR=0|SUM=-40"}));
    EXPECT_EQ(bandTexts(doc, "body.footer", "caption"),
              QStringList({"Разом по органу ТОРВ", "Разом по органу ТОРВ"}));
    const QStringList all = lines(doc);
    for (const char* text : {"9900000000-Бюджет міста", "Уточнений розподіл показників зведених кошторисів",
                             "на 04 травня 2026 р.", "220 МОН", "(грн.)",
                             "(код орг.ТОРВ) (найменування органу ТОРВ)", "(код розп.) (найменування розпорядника) ",
                             "Стор.1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(bandTexts(doc, "title", "kvk.code"), QStringList({"220"}));
    // The headings wrap within their cells, so the pieces are joined with spaces and compared as
    // one text; this fixes the order of the columns too.
    EXPECT_EQ(bandTexts(doc, "columnHeader", QString()).join(u' '),
              QStringLiteral("Рівень розпорядника бюджетних коштів КПК КЕКВ/ КККБ Усього на рік, у т.ч. загальний фонд "
                             "спеціальний фонд Разом на рік"));
    // The estimate leaves the copy of the book for the breakdown that follows it.
    EXPECT_TRUE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

// The same 1234.50 prints as "1234.50" in the line and as "1 234.50" in the footer. The total
// 1234.50 + 0.25 = 1 234.75 shows that kopecks are added across both funds.
TEST_F(KoshtUzPrintTest, KopecksOnConsolidatedLinesAreUngroupedWhileTotalsAreGrouped) {
    settings().SumK = QStringLiteral("коп.");
    makeRefined({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 1234.5}}),
                 line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVSG", 0.25}})});
    PreviewR_koshtUzPr();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(rowsOf(preview(), "detail"),
              QStringList({"level=3|code=2201010|kekv=2111|SUTVGR=1234.50|SUM=1234.50",
                           "level=3|code=2201010|kekv=2112|SUTVSGR=0.25|SUM=0.25"}));
    EXPECT_EQ(footers(preview(), "body.footer"),
              QStringList({"code=(12 05)|SUTVGR=1 234.50|SUTVSGR=0.25|SUM=1 234.75"}));
}

TEST_F(KoshtUzPrintTest, RegionalNetworkMakesOneGroupPerMainBody) {
    // With this setting the groups follow the first part of the body's code alone, so 12/5 and
    // 12/6 fall into one group headed "12" with no second part.
    settings().cxRiv = QStringLiteral("1");
    makeRefined({line(3, 101, 12, 6, 2201010, 0, 2111, 10, {{"SUTVG", 10}, {"SUTVSG", 5}}),
                 line(3, 102, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 20}, {"SUTVSG", 1}})});
    // The order matters: the estimate makes the copy of the treasury book and leaves it in place,
    // and the breakdown that follows removes it.
    PreviewR_koshtUzPr();
    PreviewR_koshtzsfUzPr();
    ASSERT_EQ(ui.previews().size(), 2);
    // The estimate names the body of the first line of the group, the breakdown the main one.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bandTexts(preview(i), "body.header", "code"), QStringList({"12"}));
        EXPECT_EQ(bandTexts(preview(i), "body.footer", "code"), QStringList({"(12)"}));
    }
    // The table holds the 12/6 line first, yet the name expected is that of 12/5: the first line
    // of the group is the first in print order, not in the order of the table.
    EXPECT_EQ(bandTexts(preview(0), "body.header", "name"), QStringList({"Управління ДКСУ у районі"}));
    EXPECT_EQ(bandTexts(preview(1), "body.header", "name"), QStringList({"Управління ДКСУ області"}));
    EXPECT_EQ(bandTexts(preview(1), "body.footer", "SUTVSGR"), QStringList({"6"}));
    // The breakdown removes the copy of the book once its preview is closed.
    EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

TEST_F(KoshtUzPrintTest, SpecialFundBreakdownOfConsolidatedEstimate) {
    makeRefined({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 100}}),
                 line(3, 101, 12, 5, 2201010, 0, 2112, 10,
                      {{"SUTVSG", 30}, {"SUTVS", 20}, {"S101", 20}, {"SUTVD", 10}, {"S203", 10}})});
    PreviewR_koshtUzPr();
    PreviewR_koshtzsfUzPr();
    ASSERT_EQ(ui.previews().size(), 2);
    const report::Document& doc = preview(1);
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
    // The 2111 line has a general-fund amount only and drops out of the breakdown. The remaining
    // line keeps its zero columns blank, while the unit's footer below prints 0 for SUTVIR.
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"level=3|code=2201010|kekv=2112|SUTVSGR=30|SUTVSR=20|S101R=20|SUTVDR=10|S203R=10"}));
    EXPECT_EQ(bandTexts(doc, "unit.footer", "caption").join(u' '), QStringLiteral("Разом щодо розпор.бюдж.коштів"));
    EXPECT_EQ(bandTexts(doc, "unit.footer", "SUTVIR"), QStringList({"0"}));
    const QStringList all = lines(doc);
    for (const char* text : {"Уточнені зведені показники спеціального фонду", "від 04 травня 2026 р.",
                             "(код розп.) (найменування розпорядника)"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    const QString head = bandTexts(doc, "columnHeader", QString()).join(u' ');
    for (const char* text : {"Разом за спеціальним фондом", "Плата за послуги, що надаються бюджетними установами",
                             "25010100", "25020300", "Інші джерела власних надходжень", "Інші надходження"})
        EXPECT_TRUE(head.contains(QString::fromUtf8(text))) << text;
}

// The estimate and its breakdown share a row kind for each kind of schedule, while the plan has a
// separate one for each fund. For example, kind 2 reads 20 for the estimate, 22 for the plan of
// fund 1 and 23 for the plan of fund 2.
TEST_F(KoshtUzPrintTest, RowKindFollowsTheKindOfScheduleAndTheFund) {
    using F = est::KoshtUzForm;
    struct Case {
        F::Variant variant;
        int fund;
        int sk[3];
    };
    const Case cases[] = {{F::Estimate, 0, {10, 20, 21}}, {F::SpecialFund, 0, {10, 20, 21}},
                          {F::Plan, 1, {11, 22, 24}},     {F::Plan, 2, {12, 23, 25}}};
    for (const Case& c : cases)
        for (int kind = 1; kind <= 3; ++kind)
            EXPECT_EQ(F::rowKind(c.variant, kind, c.fund), c.sk[kind - 1]) << c.variant << " " << kind;
    // The kind picks the start of the file name, and the 26 matches the fixed clock's year, so a
    // change of the clock in the base fixture would need new names here.
    EXPECT_EQ(est::koshtUzTable(2), QStringLiteral("UZkdb_26.dbf"));
    EXPECT_EQ(est::koshtUzTable(3), QStringLiteral("UZpdb_26.dbf"));
}

TEST_F(KoshtUzPrintTest, PlanReadsTheTableOfTheChosenKindAndTitlesByRowKind) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().BudgKind = QStringLiteral("МБ");
    const QString special = QStringLiteral("Уточнений розподіл показників зведених планів спеціального фонду місцевих бюджетів");
    struct Case {
        const char* kind;
        int fund;
        int sk;
        const char* title;
    };
    const Case cases[] = {
        {"1 - асигнування", 1, 11,
         "Уточнений розподіл показників зведених планів асигнувань загального фонду місцевих бюджетів"},
        {"2 - надання кредитів", 1, 22,
         "Уточнений розподіл показників зведених планів надання кредитів із загального фонду місцевих бюджетів"},
        {"3 - повернення кредитів", 1, 24,
         "Уточнений розподіл показників зведених планів повернення кредитів із загального фонду місцевих бюджетів"},
        {"1 - асигнування", 2, 12, nullptr},
        {"2 - надання кредитів", 2, 23, nullptr},
        {"3 - повернення кредитів", 2, 25, nullptr}};
    const char* tables[] = {"UZvdb_26.dbf", "UZkdb_26.dbf", "UZpdb_26.dbf"};
    // Each of the three tables gets lines of all six row kinds, and SUTVR holds sk * 10 + k, so
    // the printed figure tells both which row kind and which table were read. Kind 2 with fund 1
    // must print 22 * 10 + 1 = 221; 220 would mean the wrong table.
    for (int k = 0; k < 3; ++k) {
        QList<Row> rows;
        for (int sk : {11, 12, 22, 23, 24, 25})
            rows << line(3, 101, 12, 5, 0, 10116, sk == 11 ? 0 : 2111, sk, {{"SUTVR", sk * 10 + k}, {"SUTV1", sk}});
        makeRefined(rows, QString::fromLatin1(tables[k]));
    }
    for (const Case& c : cases) {
        ui.clearShown();
        window.kind = QString::fromUtf8(c.kind);
        const int before = int(ui.previews().size());
        PreviewR_planUzPr(c.fund);
        ASSERT_EQ(ui.previews().size(), before + 1) << c.kind << " " << c.fund;
        // The plan leaves the fund it was opened for in the settings' FormMode, and this is
        // checked after each print.
        EXPECT_EQ(settings().FormMode, c.fund);
        const report::Document& doc = ui.previews().back().document;
        // The leading digit of the window's text is the kind, and less one it is the index of the
        // table written above.
        const int k = QString::fromUtf8(c.kind).left(1).toInt() - 1;
        // Under "ТКВМБ" the code column shows the functional code; the plan's KEKV 0 is blank.
        EXPECT_EQ(rowsOf(doc, "detail"),
                  QStringList({QStringLiteral("level=3|code=010116|") + (c.sk == 11 ? QString() : QStringLiteral("kekv=2111|")) +
                               QStringLiteral("SUTVRR=%1|SUTV1R=%2").arg(c.sk * 10 + k).arg(c.sk)}));
        const QStringList all = lines(doc);
        EXPECT_TRUE(all.contains(c.title ? QString::fromUtf8(c.title) : special)) << c.kind << " " << c.fund;
        // Checked both ways: the line about the excluded own receipts must be there for fund 2 and
        // must be absent for fund 1.
        EXPECT_EQ(all.contains(QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)")),
                  c.fund == 2);
        EXPECT_TRUE(all.contains(QStringLiteral("на 04 травня 2026 р.")));
        EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
    }
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(KoshtUzPrintTest, NothingToPrintOrNothingToReadIsTold) {
    makeRefined({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 100}})});
    // No special-fund amount: the breakdown says so (and the copy of the book stays).
    PreviewR_koshtUzPr();
    // The table has no special-fund amount, so both breakdowns show a message and only the two
    // estimates give previews. A breakdown that stops this way does not reach the removal of the
    // copy, hence the file is still expected below.
    PreviewR_koshtzsfUzPr();
    PreviewR_ikoshtUzPr();
    PreviewR_ikoshtzsfUzPr();
    EXPECT_EQ(ui.previews().size(), 2);
    EXPECT_EQ(messages(), QStringList({kNoData, kNoData}));
    EXPECT_TRUE(files::exists(path(QStringLiteral("Uzl.Dbf"))));

    // No line of the row kind.
    ui.clearShown();
    // Kind 1 and fund 2 read row kind 12, while the table holds only row kind 10: the table opens
    // well but gives no lines, so the message is "no data" and not the load error.
    PreviewR_iplanUzPr(2);
    EXPECT_EQ(messages(), QStringList({kNoData}));

    // No window to take the kind from, a kind without a table, no refined table of the kind.
    struct Case {
        bool window;
        const char* kind;
    };
    // The third case has a valid kind whose table was never written in this test. It must give the
    // same message as a closed window or an empty kind, for the consolidated and the individual
    // estimate alike.
    for (const Case& c : {Case{false, "1"}, Case{true, ""}, Case{true, "3 - повернення кредитів"}}) {
        ui.clearShown();
        window.kind = QString::fromUtf8(c.kind);
        est::setKoshtUzRegister(c.window ? &window : nullptr);
        PreviewR_koshtUzPr();
        PreviewR_ikoshtUzPr();
        EXPECT_EQ(messages(), QStringList({kLoadError, kLoadError})) << c.window << " " << c.kind;
    }
    EXPECT_EQ(ui.previews().size(), 2);
}

TEST_F(KoshtUzPrintTest, APrintWithoutWindowOrKindMakesNoCopyOfTheBook) {
    // A good table of kind 1 is in place, so a load error below can come only from the window or
    // the kind, not from missing data.
    makeRefined(consolidatedRows());
    struct Opener {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the fund of a
        // plan is written into the lambda's body.
        void (*print)();
    } openers[] = {
        {"koshtUz", [] { PreviewR_koshtUzPr(); }},       {"koshtzsfUz", [] { PreviewR_koshtzsfUzPr(); }},
        {"planUz 1", [] { PreviewR_planUzPr(1); }},      {"planUz 2", [] { PreviewR_planUzPr(2); }},
        {"ikoshtUz", [] { PreviewR_ikoshtUzPr(); }},     {"ikoshtzsfUz", [] { PreviewR_ikoshtzsfUzPr(); }},
        {"iplanUz 1", [] { PreviewR_iplanUzPr(1); }},    {"iplanUz 2", [] { PreviewR_iplanUzPr(2); }},
    };
    struct Case {
        bool window;
        const char* kind;
    };
    for (const Case& c : {Case{false, "1 - асигнування"}, Case{true, ""}, Case{true, "4"}}) {
        window.kind = QString::fromUtf8(c.kind);
        est::setKoshtUzRegister(c.window ? &window : nullptr);
        for (const Opener& o : openers) {
            SCOPED_TRACE(std::string(o.name) + " window " + (c.window ? "open" : "closed") + " kind '" + c.kind + "'");
            // Makes sure that the previous opener left no copy behind; otherwise the check after
            // the print would blame the wrong one.
            ASSERT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
            ui.clearShown();
            o.print();
            EXPECT_EQ(messages(), QStringList({kLoadError}));
            EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
        }
    }
    EXPECT_TRUE(ui.previews().isEmpty());
}

// One unit, two programmes: the second all 0.
QList<Row> individualRows() {
    // The rows are out of programme order on purpose of the check: 2201010 comes both before and
    // after 2201020, and the print has to bring its two lines together. The 0.4 is less than half
    // a hryvnia, so it vanishes from a line in whole hryvnias but still counts in the totals.
    return {line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVG", 1234.56}}),
            line(3, 101, 12, 5, 2201020, 0, 2111, 10, {}),
            line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVSG", 0.4}})};
}

TEST_F(KoshtUzPrintTest, IndividualEstimateTotalsPerProgrammeAndUnit) {
    makeRefined(individualRows());
    PreviewR_ikoshtUzPr();
    ASSERT_EQ(ui.previews().size(), 1);
    const report::Document& doc = preview();
    EXPECT_EQ(ui.previews()[0].zoomPercent, 80);
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    // Lines in whole hryvnias, 0 blank; footers with kopecks; the running total 0 when 0.
    EXPECT_EQ(rowsOf(doc, "detail"), QStringList({"code=2201010|kekv=2111|SUTVGR=1 235|SUM=1 235",
                                                  "code=2201010|kekv=2112", "code=2201020|kekv=2111"}));
    // Footers add the exact amounts, not the rounded ones: 1234.56 + 0.40 = 1 234.96, although the
    // second line printed blank. The programme with no amounts leaves its fund columns blank and
    // prints 0 for the sum alone.
    EXPECT_EQ(footers(doc, "programme.footer"),
              QStringList({"code=(2201010)|SUTVGR=1 234.56|SUTVSGR=0.40|SUM=1 234.96", "code=(2201020)|SUM=0"}));
    EXPECT_EQ(bandTexts(doc, "programme.footer", "caption"), QStringList({"Разом по КПК", "Разом по КПК"}));
    EXPECT_EQ(footers(doc, "unit.footer"), QStringList({"code=(101)|SUTVGR=1 234.56|SUTVSGR=0.40|SUM=1 234.96"}));
    EXPECT_EQ(bandTexts(doc, "unit.footer", "caption").join(u' '), QStringLiteral("Разом по розп. бюдж. коштів"));
    const QStringList all = lines(doc);
    for (const char* text : {"9900000000-Бюджет міста", "Уточнений кошторис", "на 04 травня 2026 р.", "220 МОН",
                             "101 Школа №1", "12 05 Управління ДКСУ у районі", "(грн.)", "Стор.1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;

    // Under "коп." the lines show their kopecks only when they have them.
    settings().SumK = QStringLiteral("коп.");
    // The same table printed again under the other unit of money: the 0.40 that was blank above
    // now shows, and 1 234.56 is grouped here, unlike in the consolidated lines.
    PreviewR_ikoshtUzPr();
    ASSERT_EQ(ui.previews().size(), 2);
    EXPECT_EQ(rowsOf(preview(1), "detail").first(), QStringLiteral("code=2201010|kekv=2111|SUTVGR=1 234.56|SUM=1 234.56"));
    EXPECT_EQ(rowsOf(preview(1), "detail")[1], QStringLiteral("code=2201010|kekv=2112|SUTVSGR=0.40|SUM=0.40"));
}

TEST_F(KoshtUzPrintTest, IndividualSpecialFundNamesTheMainRegionalBody) {
    makeRefined({line(3, 101, 12, 6, 2201010, 0, 2112, 10, {{"SUTVSG", 30}, {"SUTVI", 30}})});
    PreviewR_ikoshtUzPr();
    PreviewR_ikoshtzsfUzPr();
    ASSERT_EQ(ui.previews().size(), 2);
    EXPECT_EQ(bandTexts(preview(0), "title", "uzl.name"), QStringList({"Управління ДКСУ у місті"}));
    // Only the name changes to the main regional body, 12/0; the code beside it remains that of
    // the lines, 12 06.
    EXPECT_EQ(bandTexts(preview(1), "title", "uzl.name"), QStringList({"Управління ДКСУ області"}));
    EXPECT_EQ(bandTexts(preview(1), "title", "uzl.code"), QStringList({"12 06"}));
    EXPECT_TRUE(lines(preview(1)).contains(QStringLiteral("Уточнені зведені показники спеціального фонду від 04 травня 2026 р.")));
    EXPECT_EQ(rowsOf(preview(1), "detail"), QStringList({"code=2201010|kekv=2112|SUTVSGR=30|SUTVIR=30"}));
    EXPECT_FALSE(files::exists(path(QStringLiteral("Uzl.Dbf"))));
}

TEST_F(KoshtUzPrintTest, TkvmbBreaksProgrammesOnTheFunctionalCode) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().BudgKind = QStringLiteral("МБ");
    // A departmental name in the budget's record takes the place of the book names in the title.
    // The edit has to be posted before the print for the record to hold it.
    module->dxMemR_ZPBudg.setValue(QStringLiteral("NaVk"), QStringLiteral("Головне управління"));
    module->dxMemR_ZPBudg.post();
    // The programme code is 0 in each line, so a break on it would give a single group. Breaking
    // on the functional code gives two, with totals 100 + 50 = 150 and 7, and the code is padded
    // to six digits: 10116 prints as 010116.
    makeRefined({line(3, 101, 12, 5, 0, 10116, 2111, 10, {{"SUTVG", 100}}),
                 line(3, 101, 12, 5, 0, 10116, 2112, 10, {{"SUTVG", 50}}),
                 line(3, 101, 12, 5, 0, 70101, 2111, 10, {{"SUTVG", 7}})});
    PreviewR_ikoshtUzPr();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(bandTexts(preview(), "programme.footer", "code"), QStringList({"(010116)", "(070101)"}));
    EXPECT_EQ(bandTexts(preview(), "programme.footer", "SUM"), QStringList({"150", "7"}));
    EXPECT_EQ(bandTexts(preview(), "title", "kvk.name"), QStringList({"Головне управління"}));
}

TEST_F(KoshtUzPrintTest, IndividualPlanTitles) {
    struct Case {
        const char* vidB;
        int fund;
        QStringList titles;
    };
    const Case cases[] = {
        {"ДБ", 1, {"Уточнений помісячний план асигнувань загального фонду державного бюджету", "на 04 травня 2026 р."}},
        {"МБ", 2,
         {"Уточнений помісячний план спеціального фонду місцевих бюджетів",
          "(за винятком власних надходжень бюджетних установ та відповідних видатків)", "на 04 травня 2026 р."}}};
    // One line for each fund's row kind, 11 and 12, so each plan finds exactly one line and prints
    // one programme footer. The first has KEKV 0, which must leave that cell blank.
    makeRefined({line(3, 101, 12, 5, 2201010, 0, 0, 11, {{"SUTVR", 12}, {"SUTV12", 12}}),
                 line(3, 101, 12, 5, 2201010, 0, 2111, 12, {{"SUTVR", 5}, {"SUTV3", 5}})});
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidB);
        PreviewR_iplanUzPr(c.fund);
        ASSERT_FALSE(ui.previews().isEmpty());
        const report::Document& doc = ui.previews().back().document;
        EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
        QStringList titles;
        // The special fund has three title lines and the general fund two; a title element that
        // printed nothing adds nothing to the list, so one loop serves both.
        for (int k = 1; k <= 3; ++k)
            titles << bandTexts(doc, "title", QStringLiteral("title%1").arg(k));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(bandTexts(doc, "programme.footer", "SUTVRR").size(), 1);
    }
    EXPECT_EQ(rowsOf(ui.previews()[0].document, "detail"), QStringList({"code=2201010|SUTVRR=12|SUTV12R=12"}));
}

TEST_F(KoshtUzPrintTest, PrintThatStoppedPartWayLeavesNothingInTheNext) {
    makeRefined(consolidatedRows());
    // The forms are opened directly here rather than through the PreviewR_ functions, so the test
    // makes the copy of the treasury book itself.
    est::forms::copyUzl(folder);
    sql::Connection& db = module->data();
    for (auto scope : {est::KoshtUzForm::Consolidated, est::KoshtUzForm::Individual}) {
        // A form that was never interrupted gives the expected document for the same table and row
        // kind.
        est::KoshtUzForm clean(scope, est::KoshtUzForm::Estimate);
        clean.open(db, QStringLiteral("UZvdb_26.dbf"), 10);
        const report::Document expected = clean.layout();

        est::KoshtUzForm form(scope, est::KoshtUzForm::Estimate);
        form.open(db, QStringLiteral("UZvdb_26.dbf"), 10);
        report::Band& detail = form.detailBand();
        // The band's own handler is kept so that the replacement can still call it. The first line
        // is thus counted into the running totals before the second one throws, which leaves the
        // form with half-built sums.
        const auto count = detail.beforePrint;
        int printed = 0;
        detail.beforePrint = [count, &printed](report::BandPrint& bp) {
            if (++printed == 2)
                throw std::runtime_error("stopped");
            return count(bp);
        };
        EXPECT_THROW(form.layout(), std::runtime_error);
        // The handler is put back and the same form object is laid out again. If the sums of the
        // stopped run were kept, unit 101's first footer would carry the first line's 1234.56
        // twice.
        detail.beforePrint = count;
        const report::Document again = form.layout();
        // A band that a scope does not have gives empty lists on both sides, so one list of names
        // serves the consolidated and the individual form.
        for (const char* band : {"unit.footer", "body.footer", "programme.footer"})
            EXPECT_EQ(rowsOf(again, QString::fromLatin1(band)), rowsOf(expected, QString::fromLatin1(band))) << band;
        EXPECT_EQ(lines(again), lines(expected));
    }
}

}  // namespace
