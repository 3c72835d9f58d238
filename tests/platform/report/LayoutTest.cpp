// The band engine on small synthetic reports: band order, groups, hooks, paging and growth.

#include "ReportTestSupport.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

using namespace report;
using reporttest::line;
using reporttest::Rows;

namespace {

QStringList allTexts(const Document& doc) {
    QStringList result;
    for (int p = 0; p < doc.pageCount(); ++p)
        result << doc.texts(p);
    return result;
}

QList<int> range(int from, int to) {
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// A4 portrait, 10 mm margins: the body runs from 10 to 287 mm; a 5 mm page footer leaves 10..282.
void addPageFooter(Report& r) {
    Element& e = r.pageFooter.text(QStringLiteral("pageNumber"), QRectF(0, 0, 190, 5), QStringLiteral("Стор."));
    e.pageNumber = true;
}

// The rows under the page footer: one group over the first key, a 10 mm line "row N" a row and
// the group's footer "FOOTER".
Group& linesUnderAFooter(Report& r, Rows& rows) {
    rows.attach(r);
    addPageFooter(r);
    Rows* of = &rows;  // the caller's rows, which outlive the layout
    Group& g = r.addGroup(QStringLiteral("g"), [of] { return of->current().keys[0]; });
    line(r.addDetail(), QStringLiteral("d"), [of] { return QStringLiteral("row %1").arg(of->current().number); }, 10);
    g.footer.text(QStringLiteral("f"), QRectF(0, 0, 50, 10), QStringLiteral("FOOTER"));
    return g;
}

}  // namespace

// --- groups: order of headers, details and footers; footers see their group's last row

struct GroupCase {
    const char* name;
    QList<QStringList> keys;
    QStringList expected;
};

class GroupOrder : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupOrder, HeadersOuterFirstFootersInnerFirstOnTheLastRow) {
    const GroupCase& c = GetParam();
    Rows rows(c.keys);
    Report r;
    rows.attach(r);
    const int levels = int(c.keys.first().size());
    for (int l = 0; l < levels; ++l) {
        Group& g = r.addGroup(QStringLiteral("g%1").arg(l + 1), [&rows, l] { return rows.current().keys[l]; });
        line(g.header, QStringLiteral("h"), [&rows, l] { return QStringLiteral("H%1:%2").arg(l + 1).arg(rows.current().keys[l]); });
        line(g.footer, QStringLiteral("f"), [&rows, l] {
            return QStringLiteral("F%1:%2/%3").arg(l + 1).arg(rows.current().keys[l]).arg(rows.current().number);
        });
    }
    line(r.addDetail(), QStringLiteral("d"), [&rows] { return QStringLiteral("D%1").arg(rows.current().number); });

    const Document doc = r.layout();
    EXPECT_EQ(allTexts(doc), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GroupOrder,
    ::testing::Values(
        GroupCase{"one_row", {{"A"}}, {"H1:A", "D1", "F1:A/1"}},
        GroupCase{"A_A_B", {{"A"}, {"A"}, {"B"}}, {"H1:A", "D1", "D2", "F1:A/2", "H1:B", "D3", "F1:B/3"}},
        GroupCase{"outer_change_reopens_inner",
                  {{"A", "x"}, {"A", "y"}, {"B", "y"}},
                  {"H1:A", "H2:x", "D1", "F2:x/1", "H2:y", "D2", "F2:y/2", "F1:A/2", "H1:B", "H2:y", "D3", "F2:y/3",
                   "F1:B/3"}},
        GroupCase{"three_levels",
                  {{"A", "x", "1"}, {"A", "x", "1"}, {"A", "x", "2"}, {"B", "x", "2"}},
                  {"H1:A", "H2:x", "H3:1", "D1", "D2", "F3:1/2", "H3:2", "D3", "F3:2/3", "F2:x/3", "F1:A/3", "H1:B",
                   "H2:x", "H3:2", "D4", "F3:2/4", "F2:x/4", "F1:B/4"}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

// --- hooks

TEST(BandHooks, AVetoedBandStillRunsItsAfterPrintHookAndTotalsFollowIt) {
    Rows rows({{"A"}, {"A"}, {"B"}, {"B"}, {"C"}});
    Report r;
    rows.attach(r);
    Currency total;
    QStringList log;
    Group& g = r.addGroup(QStringLiteral("g"), [&] { return rows.current().keys[0]; });
    line(g.footer, QStringLiteral("sum"), [&] { return QStringLiteral("%1 total %2").arg(rows.current().keys[0], total.toString(0)); });
    g.footer.beforePrint = [&](BandPrint&) { return rows.current().keys[0] != QStringLiteral("B"); };
    g.footer.afterPrint = [&](bool printed) {
        log << QStringLiteral("F%1%2").arg(rows.current().keys[0]).arg(printed ? "+" : "-");
        total = Currency();
    };
    Band& d = r.addDetail();
    line(d, QStringLiteral("d"), [&] { return QStringLiteral("D%1").arg(rows.current().number); });
    d.beforePrint = [&](BandPrint&) { return rows.current().number % 2 == 1; };
    d.afterPrint = [&](bool printed) {
        log << QStringLiteral("D%1%2").arg(rows.current().number).arg(printed ? "+" : "-");
        total += rows.current().amount;
    };

    const Document doc = r.layout();
    EXPECT_EQ(allTexts(doc), (QStringList{"D1", "A total 3", "D3", "D5", "C total 5"}));
    EXPECT_EQ(log, (QStringList{"D1+", "D2-", "FA+", "D3+", "D4-", "FB-", "D5+", "FC+"}));
}

TEST(BandHooks, ChangesApplyToThisPrintingOnly) {
    Rows rows = Rows::count(3);
    Report r;
    rows.attach(r);
    Band& d = r.addDetail(QStringLiteral("row"), 10);
    d.field(QStringLiteral("v"), QRectF(0, 0, 100, 5), [&] { return QStringLiteral("value %1").arg(rows.current().number); });
    d.text(QStringLiteral("w"), QRectF(100, 0, 50, 5), QStringLiteral("extra"));
    d.beforePrint = [&](BandPrint& b) {
        if (rows.current().number != 2)
            return true;
        EXPECT_EQ(b[QStringLiteral("v")].text, QStringLiteral("value 2"));  // evaluated before the hook
        b[QStringLiteral("v")].text = QStringLiteral("changed");
        b[QStringLiteral("v")].font.bold = true;
        b[QStringLiteral("v")].align = Qt::AlignRight;
        b[QStringLiteral("v")].frame = AllSides;
        b[QStringLiteral("w")].visible = false;
        b[QStringLiteral("v")].rect.moveTop(3);
        return true;
    };

    const Document doc = r.layout();
    EXPECT_EQ(doc.texts(0), (QStringList{"value 1", "extra", "changed", "value 3", "extra"}));
    const auto v = doc.itemsTagged(QStringLiteral("row"), QStringLiteral("v"));
    ASSERT_EQ(v.size(), 4);  // three texts and the frame of the changed one
    EXPECT_FALSE(v[0].item.font.bold);
    EXPECT_TRUE(v[1].item.font.bold);
    EXPECT_NEAR(v[1].item.rect.right(), 10 + 100, 0.01);   // right-aligned in its box
    EXPECT_NEAR(v[1].item.rect.top(), 10 + 10 + 3, 0.01);  // second row, moved 3 mm down
    EXPECT_EQ(v[2].item.kind, Item::Box);
    EXPECT_FALSE(v[3].item.font.bold);
    EXPECT_NEAR(v[3].item.rect.left(), 10, 0.01);
}

TEST(BandHooks, AnUnknownElementNameIsAClearError) {
    Rows rows = Rows::count(1);
    Report r;
    rows.attach(r);
    Band& d = r.addDetail(QStringLiteral("DetailBand1"));
    line(d, QStringLiteral("v"), [] { return QStringLiteral("x"); });
    d.beforePrint = [](BandPrint& b) {
        b[QStringLiteral("missing")].text = QStringLiteral("y");
        return true;
    };
    try {
        r.layout();
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "report band \"DetailBand1\" has no element \"missing\"");
    }
    EXPECT_THROW(d.text(QStringLiteral("v"), QRectF(), QStringLiteral("again")), std::invalid_argument);
}

// --- pages

TEST(Paging, TitleOnPageOneColumnHeaderOnEveryPagePageNumbersRunOn) {
    Rows rows = Rows::count(60);
    Report r;
    rows.attach(r);
    line(r.title, QStringLiteral("t"), [&] { return QStringLiteral("TITLE first row %1").arg(rows.current().number); }, 20);
    r.columnHeader.text(QStringLiteral("c"), QRectF(0, 0, 100, 10), QStringLiteral("COLUMNS"));
    addPageFooter(r);
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 10);

    const Document doc = r.layout();
    // Page 1 holds 24 rows under a 20 mm title and a 10 mm header, later pages 26.
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.pagesOf(QStringLiteral("TITLE first row 1")), QList<int>{0});
    EXPECT_EQ(doc.pagesOf(QStringLiteral("COLUMNS")), range(0, 2));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(doc.pages[p].number, p + 1);
        EXPECT_EQ(doc.texts(p).last(), QStringLiteral("Стор.%1").arg(p + 1));
        const auto footer = doc.itemsTagged(QStringLiteral("pageFooter"));
        EXPECT_NEAR(footer[p].item.rect.top(), 282, 0.01);
    }
    EXPECT_EQ(doc.texts(0).mid(0, 3), (QStringList{"TITLE first row 1", "COLUMNS", "row 1"}));
    EXPECT_EQ(doc.texts(1).mid(0, 2), (QStringList{"COLUMNS", "row 25"}));
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 24")), 0);
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 50")), 1);
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 51")), 2);
}

TEST(Paging, GroupHeadersAreNotRepeatedOnANewPage) {
    Rows rows(QList<QStringList>(40, QStringList{"A"}));
    Report r;
    rows.attach(r);
    Group& g = r.addGroup(QStringLiteral("g"), [&] { return rows.current().keys[0]; });
    g.header.text(QStringLiteral("h"), QRectF(0, 0, 50, 10), QStringLiteral("HEAD"));
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 10);
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pagesOf(QStringLiteral("HEAD")), QList<int>{0});
}

TEST(Paging, NoRowsStillPrintsTitleHeaderSummaryAndFooter) {
    Rows rows;
    Report r;
    rows.attach(r);
    r.title.text(QStringLiteral("t"), QRectF(0, 0, 50, 5), QStringLiteral("TITLE"));
    r.columnHeader.text(QStringLiteral("c"), QRectF(0, 0, 50, 5), QStringLiteral("COLUMNS"));
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); });
    r.addSummary().text(QStringLiteral("s"), QRectF(0, 0, 50, 5), QStringLiteral("TOTAL"));
    addPageFooter(r);
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.texts(0), (QStringList{"TITLE", "COLUMNS", "TOTAL", "Стор.1"}));
}

struct KeepCase {
    const char* name;
    int rows;
    bool footerKeepsWithNext;
    bool summaryKeepsWithPrevious;
    int lastRowPage, footerPage, summaryPage;
};

class KeepTogether : public ::testing::TestWithParam<KeepCase> {};

// 27 rows of 10 mm fill the body of a page (10..280 of 282).
TEST_P(KeepTogether, ChainsMoveToTheNextPageWhole) {
    const KeepCase& c = GetParam();
    Rows rows(QList<QStringList>(c.rows, QStringList{"A"}));
    Report r;
    Group& g = linesUnderAFooter(r, rows);
    g.footer.keepWithNext = c.footerKeepsWithNext;
    g.footer.keepWithPrevious = false;  // the chains under test alone
    Band& s = r.addSummary();
    s.text(QStringLiteral("s"), QRectF(0, 0, 50, 10), QStringLiteral("SUMMARY"));
    s.keepWithPrevious = c.summaryKeepsWithPrevious;

    const Document doc = r.layout();
    EXPECT_EQ(doc.pageOf(QStringLiteral("row %1").arg(c.rows)), c.lastRowPage);
    EXPECT_EQ(doc.pageOf(QStringLiteral("FOOTER")), c.footerPage);
    EXPECT_EQ(doc.pageOf(QStringLiteral("SUMMARY")), c.summaryPage);
    EXPECT_EQ(doc.pages.last().items.last().text, QStringLiteral("Стор.%1").arg(doc.pageCount()));
}

INSTANTIATE_TEST_SUITE_P(
    Chains, KeepTogether,
    ::testing::Values(KeepCase{"footer_alone_fits", 26, false, false, 0, 0, 1},
                      KeepCase{"footer_kept_with_summary_moves", 26, true, false, 0, 1, 1},
                      KeepCase{"footer_and_summary_fit", 25, true, false, 0, 0, 0},
                      KeepCase{"summary_alone_moves", 27, false, false, 0, 1, 1},
                      KeepCase{"summary_pulls_last_line_along", 27, false, true, 0, 1, 1},
                      KeepCase{"summary_pulls_only_the_footer_it_follows", 26, true, true, 0, 1, 1}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    bool keepWithAnyNext;
    int footerAPage;
};

class KeepWithNamed : public ::testing::TestWithParam<LinkCase> {};

// A header and 25 rows of group A fill a page to 270 mm; A's footer fits (280), B's header does not.
TEST_P(KeepWithNamed, AFooterKeptWithTheSummaryDoesNotFollowTheNextGroupsHeader) {
    const LinkCase& c = GetParam();
    QList<QStringList> keys(25, QStringList{"A"});
    keys << QStringList{"B"};
    Rows rows(keys);
    Report r;
    rows.attach(r);
    addPageFooter(r);
    Group& g = r.addGroup(QStringLiteral("g"), [&] { return rows.current().keys[0]; });
    g.header.field(QStringLiteral("h"), QRectF(0, 0, 50, 10), [&] { return QStringLiteral("HEAD ") + rows.current().keys[0]; });
    g.footer.field(QStringLiteral("f"), QRectF(0, 0, 50, 10), [&] { return QStringLiteral("FOOT ") + rows.current().keys[0]; });
    g.footer.keepWithPrevious = false;  // the named link under test alone
    if (c.keepWithAnyNext)
        g.footer.keepWithNext = true;
    else
        g.footer.keepWith = {QStringLiteral("summary")};
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 10);
    r.addSummary().text(QStringLiteral("s"), QRectF(0, 0, 50, 10), QStringLiteral("SUMMARY"));

    const Document doc = r.layout();
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 25")), 0);
    EXPECT_EQ(doc.pageOf(QStringLiteral("FOOT A")), c.footerAPage);
    EXPECT_EQ(doc.pageOf(QStringLiteral("HEAD B")), 1);
    EXPECT_EQ(doc.pageOf(QStringLiteral("FOOT B")), doc.pageOf(QStringLiteral("SUMMARY")));
}

INSTANTIATE_TEST_SUITE_P(Links, KeepWithNamed,
                         ::testing::Values(LinkCase{"kept_with_whatever_follows", true, 1},
                                           LinkCase{"kept_with_the_summary_only", false, 0}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(Paging, SummaryKeptWithPreviousTakesTheLastDetailAlong) {
    Rows rows = Rows::count(27);
    Report r;
    rows.attach(r);
    addPageFooter(r);
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 10);
    Band& s = r.addSummary();
    s.text(QStringLiteral("s"), QRectF(0, 0, 50, 10), QStringLiteral("SUMMARY"));
    s.keepWithPrevious = true;
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 26")), 0);
    EXPECT_EQ(doc.texts(1), (QStringList{"row 27", "SUMMARY", "Стор.2"}));
}

// A full first page: the footer of the last group and the summary come kept with the line they
// close, so the next page starts with that line, never with a total or the signatures alone.
TEST(Paging, FootersAndSummariesAreKeptWithTheirLastLineByDefault) {
    Rows rows(QList<QStringList>(27, QStringList{"A"}));
    Report r;
    Group& g = linesUnderAFooter(r, rows);
    r.addSummary().text(QStringLiteral("s"), QRectF(0, 0, 50, 10), QStringLiteral("SIGNATURES"));
    EXPECT_TRUE(g.footer.keepWithPrevious);
    EXPECT_TRUE(r.summaries().front().keepWithPrevious);

    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.texts(1), (QStringList{"row 27", "FOOTER", "SIGNATURES", "Стор.2"}));
}

// Group A's header and 26 lines fill a page to 280 mm: B's header would still fit there, its first
// line would not. The header goes over with that line, never stands last on a page.
TEST(Paging, AGroupHeaderGoesOverWithItsFirstLineByDefault) {
    QList<QStringList> keys(26, QStringList{"A"});
    keys << QStringList{"B"} << QStringList{"B"};
    Rows rows(keys);
    Report r;
    rows.attach(r);
    addPageFooter(r);
    Group& g = r.addGroup(QStringLiteral("g"), [&] { return rows.current().keys[0]; });
    g.header.field(QStringLiteral("h"), QRectF(0, 0, 50, 10), [&] { return QStringLiteral("HEAD ") + rows.current().keys[0]; });
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 10);
    EXPECT_TRUE(g.header.keepWithNext);

    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 26")), 0);
    EXPECT_EQ(doc.texts(1), (QStringList{"HEAD B", "row 27", "row 28", "Стор.2"}));
}

TEST(Paging, AFullPageBandPrintsOneRowPerPage) {
    Rows rows = Rows::count(3);
    Report r;
    rows.attach(r);
    addPageFooter(r);
    Band& d = r.addDetail(QStringLiteral("order"));
    d.fullPage = true;
    d.field(QStringLiteral("copy1"), QRectF(0, 0, 100, 5), [&] { return QStringLiteral("copy 1 of %1").arg(rows.current().number); });
    d.hline(QStringLiteral("cut"), 0, 135, 190);
    d.field(QStringLiteral("copy2"), QRectF(0, 140, 100, 5), [&] { return QStringLiteral("copy 2 of %1").arg(rows.current().number); });
    const Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(doc.texts(p), (QStringList{QStringLiteral("copy 1 of %1").arg(p + 1),
                                             QStringLiteral("copy 2 of %1").arg(p + 1), QStringLiteral("Стор.%1").arg(p + 1)}));
}

TEST(Paging, ABandTallerThanAPageGetsAPageOfItsOwn) {
    Rows rows = Rows::count(3);
    Report r;
    rows.attach(r);
    line(r.addDetail(), QStringLiteral("d"), [&] { return QStringLiteral("row %1").arg(rows.current().number); }, 400);
    const Document doc = r.layout();
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.pageOf(QStringLiteral("row 3")), 2);
}

TEST(Paging, CompositeDocumentsStartEachPartOnANewPageAndNumberOn) {
    Rows first = Rows::count(30);
    Rows second = Rows::count(1);
    Report a, b;
    first.attach(a);
    second.attach(b);
    b.page.orientation = QPageLayout::Landscape;
    for (Report* r : {&a, &b}) {
        addPageFooter(*r);
        r->addDetail(QStringLiteral("d"), 10).text(QStringLiteral("d"), QRectF(0, 0, 50, 5), QStringLiteral("line"));
    }
    a.title.text(QStringLiteral("t"), QRectF(0, 0, 50, 5), QStringLiteral("PART ONE"));
    b.title.text(QStringLiteral("t"), QRectF(0, 0, 50, 5), QStringLiteral("PART TWO"));

    const Document doc = layout({&a, &b});
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.pageOf(QStringLiteral("PART TWO")), 2);
    EXPECT_EQ(doc.pages[2].orientation(), QPageLayout::Landscape);
    EXPECT_EQ(doc.pages[1].orientation(), QPageLayout::Portrait);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(doc.texts(p).last(), QStringLiteral("Стор.%1").arg(p + 1));
}

// --- growth

struct GrowCase {
    const char* name;
    int length;        // characters of the text
    int expectedLines;
};

class Growth : public ::testing::TestWithParam<GrowCase> {};

TEST_P(Growth, AGrownElementPushesWhatLiesBelowAndStretchesWhatSpansIt) {
    const GrowCase& c = GetParam();
    const Font font(Family::TimesNewRoman, 10);
    const double lh = TextMetrics::instance().lineHeight(font);
    Report r;
    Rows rows = Rows::count(1);
    rows.attach(r);
    Band& b = r.addDetail(QStringLiteral("b"));
    Element& name = b.text(QStringLiteral("name"), QRectF(20, 5, 150, lh),
                           QStringLiteral("word ").repeated(c.length / 5 + 1).left(c.length), font);
    name.lineThresholds = {10, 20};
    b.hline(QStringLiteral("rule"), 20, 5 + lh, 150);
    b.text(QStringLiteral("caption"), QRectF(20, 6 + lh, 150, 3), QStringLiteral("(caption)"), Font(Family::Arial, 6));
    b.box(QStringLiteral("frame"), QRectF(0, 5, 15, lh));       // spans the name's row: stretches
    b.text(QStringLiteral("above"), QRectF(0, 0, 15, 4), QStringLiteral("above"));  // above: stays
    r.addDetail(QStringLiteral("next"), 5).text(QStringLiteral("n"), QRectF(0, 0, 50, 5), QStringLiteral("NEXT"));

    const Document doc = r.layout();
    const double grow = (c.expectedLines - 1) * lh;
    const double top = 10;  // the band's top on the page
    // The text itself fits one line of the wide box; the box is what grows.
    EXPECT_EQ(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("name")).size(), 1);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("rule")).first().item.line.y1(), top + 5 + lh + grow, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("caption")).first().item.rect.top(), top + 6 + lh + grow, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("frame")).first().item.rect.height(), lh + grow, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("above")).first().item.rect.top(), top, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("next")).first().item.rect.top(), top + 9 + lh + grow, 0.01);
}

INSTANTIATE_TEST_SUITE_P(ByThresholds, Growth,
                         ::testing::Values(GrowCase{"up_to_first_threshold", 10, 1}, GrowCase{"past_first", 11, 2},
                                           GrowCase{"up_to_second", 20, 2}, GrowCase{"past_second", 21, 3},
                                           GrowCase{"far_past", 60, 3}),
                         [](const ::testing::TestParamInfo<GrowCase>& info) { return std::string(info.param.name); });

struct OverflowCase {
    const char* name;
    QString text;      // what the element prints
    double height;     // of its box, in lines
    int lines;         // lines it ends up with
};

class Overflow : public ::testing::TestWithParam<OverflowCase> {};

// Nothing is cut: a text wider than its box breaks at words and the box grows by the lines it
// needs; what reaches across its bottom stretches with it and the band grows.
TEST_P(Overflow, ATextWiderThanItsBoxWrapsAndGrowsItsBand) {
    const OverflowCase& c = GetParam();
    const Font font(Family::Arial, 8);
    const double lh = TextMetrics::instance().lineHeight(font);
    Report r;
    Rows rows = Rows::count(1);
    rows.attach(r);
    Band& b = r.addDetail(QStringLiteral("b"));
    Element& e = b.text(QStringLiteral("name"), QRectF(0, 0, 30, c.height * lh), c.text, font);
    e.padding = 0.5;
    e.frame = AllSides;
    b.text(QStringLiteral("beside"), QRectF(40, 0, 30, lh), QStringLiteral("beside"), font);
    b.hline(QStringLiteral("rule"), 0, c.height * lh, 70);
    r.addDetail(QStringLiteral("next"), 5).text(QStringLiteral("n"), QRectF(0, 0, 50, 5), QStringLiteral("NEXT"));

    const Document doc = r.layout();
    const auto shown = doc.itemsTagged(QStringLiteral("b"), QStringLiteral("name"));
    QStringList texts;
    for (const auto& t : shown) {
        if (t.item.kind != Item::Text)
            continue;
        texts << t.item.text;
        EXPECT_TRUE(t.item.clip.isNull()) << t.item.text.toStdString();
        EXPECT_LE(t.item.rect.width(), 29.01);
    }
    EXPECT_EQ(texts.size(), c.lines);
    // Every character is there, in order (blanks and breaks aside).
    const auto bare = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); };
    EXPECT_EQ(bare(texts.join(QString())), bare(c.text));
    const double height = qMax(c.height, double(c.lines)) * lh;
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("rule")).first().item.line.y1(), 10 + height, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("name")).first().item.rect.top(), 10, 0.01);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("next")).first().item.rect.top(), 10 + height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Overflow,
    ::testing::Values(
        OverflowCase{"fits", QStringLiteral("Назва"), 1, 1},
        OverflowCase{"long_name", QStringLiteral("Найменування розпорядника бюджетних коштів нижчого рівня та його код"), 1, 5},
        OverflowCase{"long_name_in_a_taller_box", QStringLiteral("Найменування розпорядника бюджетних коштів"), 4, 3},
        OverflowCase{"more_lines_than_the_box", QStringLiteral("код та назва\nтимчасової класифікації\nмісцевих бюджетів"), 2, 4},
        OverflowCase{"one_long_word", QStringLiteral("ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"), 1, 3}),
    [](const ::testing::TestParamInfo<OverflowCase>& info) { return std::string(info.param.name); });

// A figure broken over two lines reads as two figures: one too wide for its box is set in smaller
// type on one line, and only past the smallest type does it wrap. Words wrap as before; a band's
// own hook still decides whether it prints.
TEST(Overflow, AFigureTooWideForItsBoxIsSetSmallerOnOneLine) {
    const Font font(Family::Arial, 8);
    const struct {
        const char* text;
        bool printed;
        bool smaller;  // than the box's own type
        int lines;
    } cases[] = {
        {"1 234", true, false, 1},
        {"-9 999 999 999 999", true, true, 1},
        {"1 234 567 890.55 ", true, true, 1},  // a mask's trailing blank
        {"31.12.2026 31.12.2026", true, true, 1},
        {"-9 999 999 999 999 999 999 999 999", true, true, 2},  // too wide even at the smallest: wraps, never cut
        {"Сума дев'ять тисяч", true, false, 3},                  // words wrap in their own type
        {"-9 999 999 999 999", false, false, 0},                // the band's own hook still leaves it out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Report r;
        r.setData(1, [](int) {});
        Band& d = r.addDetail();
        d.field(QStringLiteral("amount"), QRectF(0, 0, 18, 4.5), [&c] { return QString::fromUtf8(c.text); }, font,
                Qt::AlignRight)
            .padding = 0.5;
        const bool printed = c.printed;
        d.beforePrint = [printed](BandPrint&) { return printed; };
        const Document doc = r.layout();
        const auto items = doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("amount"));
        ASSERT_EQ(items.size(), c.lines);
        if (!c.printed)
            continue;
        const double size = items.first().item.font.size;
        EXPECT_EQ(size < font.size, c.smaller) << size;
        EXPECT_GE(size, kSmallestFigure);
        for (const auto& i : items)
            EXPECT_TRUE(i.item.clip.isNull());
    }
}

// A document number ("ФЗ-01-1/2026-ТЕР") broken inside reads as two numbers: kept on one line it
// is set smaller, as a figure is; left to itself it breaks as any text.
TEST(Overflow, ATextKeptOnOneLineIsSetSmallerAsAFigureIs) {
    const Font font(Family::Arial, 7);
    for (const bool oneLine : {true, false}) {
        SCOPED_TRACE(oneLine);
        Report r;
        r.setData(1, [](int) {});
        Element& e = r.addDetail().text(QStringLiteral("number"), QRectF(0, 0, 16, 4.5),
                                        QStringLiteral("ФЗ-01-1/2026-ТЕР"), font, Qt::AlignHCenter);
        e.padding = 0.5;
        e.frame = AllSides;
        e.oneLine = oneLine;
        const Document doc = r.layout();
        QStringList lines;
        double size = 0;
        for (const auto& i : doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("number")))
            if (i.item.kind == Item::Text) {
                lines << i.item.text;
                size = i.item.font.size;
                EXPECT_TRUE(i.item.clip.isNull());
            }
        if (oneLine) {
            EXPECT_EQ(lines, QStringList{QStringLiteral("ФЗ-01-1/2026-ТЕР")});
            EXPECT_LT(size, font.size);
            EXPECT_GE(size, kSmallestFigure);
        } else {
            EXPECT_GT(lines.size(), 1);
        }
    }
}

// The cells of one table line keep one height: a cell that grew by a line closes its frame under
// the one beside it that grew by two, and so does a cell that did not grow.
TEST(Overflow, TheCellsOfOneLineShareItsHeight) {
    const Font font(Family::TimesNewRoman, 8);
    const double lh = TextMetrics::instance().lineHeight(font);
    Report r;
    r.setData(1, [](int) {});
    Band& d = r.addDetail(QStringLiteral("line"));
    const auto cell = [&](const char* name, double left, double width, const QString& text) {
        Element& e = d.text(QString::fromLatin1(name), QRectF(left, 0, width, lh), text, font);
        e.padding = 0.5;
        e.frame = AllSides;
    };
    cell("number", 0, 8, QStringLiteral("1"));
    cell("name", 8, 42, QStringLiteral("Управління освіти і науки міської ради"));
    cell("note", 50, 26, QStringLiteral("Заробітна плата працівників закладів освіти"));
    r.addDetail(QStringLiteral("next"), 5).text(QStringLiteral("n"), QRectF(0, 0, 50, 5), QStringLiteral("NEXT"));

    const Document doc = r.layout();
    const auto frameOf = [&doc](const char* name) {
        for (const auto& i : doc.itemsTagged(QStringLiteral("line"), QString::fromLatin1(name)))
            if (i.item.kind == Item::Box)
                return i.item.rect;
        return QRectF();
    };
    const auto linesOf = [&doc](const char* name) {
        int n = 0;
        for (const auto& i : doc.itemsTagged(QStringLiteral("line"), QString::fromLatin1(name)))
            n += i.item.kind == Item::Text;
        return n;
    };
    ASSERT_EQ(linesOf("name"), 2);
    ASSERT_EQ(linesOf("note"), 3);
    const QRectF note = frameOf("note");
    EXPECT_NEAR(note.height(), 3 * lh, 0.01);
    for (const char* name : {"number", "name"}) {
        EXPECT_NEAR(frameOf(name).top(), note.top(), 0.01) << name;
        EXPECT_NEAR(frameOf(name).bottom(), note.bottom(), 0.01) << name;
    }
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("next")).first().item.rect.top(), note.bottom(), 0.01);
}

// --- looking into a document

TEST(DocumentQueries, LinesGroupItemsByBaselineLeftToRight) {
    Report r;
    Rows rows = Rows::count(2);
    rows.attach(r);
    Band& d = r.addDetail(QStringLiteral("d"), 6);
    d.field(QStringLiteral("right"), QRectF(100, 0, 50, 5), [&] { return QStringLiteral("R%1").arg(rows.current().number); },
            Font(Family::Arial, 8), Qt::AlignRight);
    d.field(QStringLiteral("left"), QRectF(0, 0, 50, 5), [&] { return QStringLiteral("L%1").arg(rows.current().number); });
    d.field(QStringLiteral("mid"), QRectF(50, 0.2, 50, 5), [&] { return QStringLiteral("M%1").arg(rows.current().number); });
    const Document doc = r.layout();
    EXPECT_EQ(doc.lines(0), (QList<QStringList>{{"L1", "M1", "R1"}, {"L2", "M2", "R2"}}));
    EXPECT_EQ(doc.lineTexts(0), (QStringList{"L1 M1 R1", "L2 M2 R2"}));
    EXPECT_EQ(doc.pageOf(QStringLiteral("M2")), 0);
    EXPECT_EQ(doc.pageOf(QStringLiteral("nowhere")), -1);
    EXPECT_TRUE(doc.lines(5).isEmpty());
    const auto mids = doc.itemsTagged(QStringLiteral("d"), QStringLiteral("mid"));
    ASSERT_EQ(mids.size(), 2);
    EXPECT_EQ(mids[1].item.text, QStringLiteral("M2"));
    EXPECT_EQ(mids[1].page, 0);
}

TEST(DisplayText, ValuesPrintThroughTheirMask) {
    EXPECT_EQ(displayText(QVariant::fromValue(Currency::parse(QStringLiteral("1234567.5"))), QStringLiteral("### ### ### ##0.00")),
              QStringLiteral("1 234 567.50"));
    EXPECT_EQ(displayText(QVariant::fromValue(Currency::parse(QStringLiteral("12.5"))), QStringLiteral("0.00"), u','),
              QStringLiteral("12,50"));
    EXPECT_EQ(displayText(QVariant(qint64(42)), QStringLiteral("00000")), QStringLiteral("00042"));
    EXPECT_EQ(displayText(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(displayText(QVariant(1234.565), QStringLiteral("### ##0.00")), QStringLiteral("1 234.57"));
    EXPECT_EQ(displayText(QVariant(QDate(2010, 3, 5))), QStringLiteral("05.03.2010"));
    EXPECT_EQ(displayText(QVariant()), QString());
    EXPECT_EQ(displayText(QStringLiteral("text")), QStringLiteral("text"));
}
