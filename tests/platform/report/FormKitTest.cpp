// The form kit: column grids, boxed captions, captioned fields that grow, approval and signature
// blocks, page numbers.

#include "ReportTestSupport.h"

#include "platform/report/FormKit.h"

#include <gtest/gtest.h>

using namespace report;
using reporttest::Rows;

namespace {

const Font kCell(Family::Arial, 8);
const Font kSmall(Family::CourierNew, 6);

// Lays out a report with one row and one detail band "b" that build fills in. With the page margin
// of 10, everything a test places in the band comes out shifted by 10 in both directions, which is
// the 10 in the expected positions. Layout finishes before this returns, so callbacks given to the
// band may refer to the caller's locals.
Document layoutBand(const std::function<void(Band&)>& build) {
    static Rows rows = Rows::count(1);
    Report r;
    rows.attach(r);
    build(r.addDetail(QStringLiteral("b")));
    return r.layout();
}

// A missing element gives a default Item, so the test fails on its comparisons instead of reading
// past the end of an empty list. For wrapped text this is just the first of several items.
Item first(const Document& doc, const QString& element) {
    const auto items = doc.itemsTagged(QStringLiteral("b"), element);
    return items.isEmpty() ? Item() : items.first().item;
}

}  // namespace

TEST(ColumnGrid, ColumnsShareTheirEdgesAndBadColumnsAreClearErrors) {
    // The edges fall at 5, 15, 35 and 65. The last argument of right, width and cell is a number
    // of columns: right(1, 2) covers columns 1 and 2 and ends at 65, and cell(1, 3, 4, 2) starts
    // at 15 and is 20 + 30 = 50 wide.
    const kit::ColumnGrid grid(5, {10, 20, 30});
    EXPECT_EQ(grid.left(0), 5);
    EXPECT_EQ(grid.left(2), 35);
    EXPECT_EQ(grid.right(1, 2), 65);
    EXPECT_EQ(grid.totalWidth(), 60);
    EXPECT_EQ(grid.cell(1, 3, 4, 2), QRectF(15, 3, 50, 4));
    // Caught by hand because EXPECT_THROW can't check the message. Two columns from column 2 would
    // need a column 3, but the last one is 2.
    try {
        grid.width(2, 2);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "column grid has no columns 2..3");
    }
    EXPECT_THROW(grid.left(4), std::out_of_range);

    const Document doc = layoutBand([&](Band& b) {
        grid.field(b, QStringLiteral("sum"), 2, 0, 5, [] { return QVariant::fromValue(Currency::fromWhole(1234)); }, kCell,
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("### ##0.00"), AllSides);
        grid.rules(b, QStringLiteral("edge"), 0, 5);
    });
    const Item sum = first(doc, QStringLiteral("sum"));
    EXPECT_EQ(sum.text, QStringLiteral("1 234.00"));
    // The text is right-aligned, so its right edge stops one cell padding short of the column edge
    // at 65.
    EXPECT_NEAR(sum.rect.right(), 10 + 65 - kit::kCellPadding, 0.01);  // page margin 10
    // Edge names count from 0, so with three columns edge3 is the line closing the grid on the
    // right.
    EXPECT_EQ(doc.itemsTagged(QStringLiteral("b"), QStringLiteral("edge3")).first().item.line,
              QLineF(10 + 65, 10, 10 + 65, 15));
}

TEST(CaptionGrid, CaptionsSpanColumnsAndRowsInFramedCells) {
    const kit::ColumnGrid grid(0, {15, 20, 20, 25});
    const Document doc = layoutBand([&](Band& b) {
        // The rows start at 0, 6 and 14 within the band. A caption takes its column and row first
        // and, at the end, how many columns and rows it spans: "code" covers two rows and is 6 + 8
        // = 14 high.
        kit::CaptionGrid head(grid, 0, {6, 8, 4});
        head.caption(b, QStringLiteral("code"), 0, 0, QStringLiteral("КПК"), kCell, 1, 2);
        head.caption(b, QStringLiteral("year"), 1, 0, QStringLiteral("Усього на рік, у т.ч."), kCell, 2);
        head.caption(b, QStringLiteral("general"), 1, 1, QStringLiteral("загальний фонд"), kCell);
        head.caption(b, QStringLiteral("special"), 2, 1, QStringLiteral("спеціальний фонд"), kCell);
        head.caption(b, QStringLiteral("total"), 3, 0, QStringLiteral("Разом на рік"), kCell, 1, 2);
        head.numbers(b, QStringLiteral("n"), 2, kSmall);
    });
    // The box and the text lines of a caption share one name, so the frame is picked out by its
    // kind.
    auto frame = [&](const QString& name) {
        for (const auto& t : doc.itemsTagged(QStringLiteral("b"), name))
            if (t.item.kind == Item::Box)
                return t.item.rect;
        return QRectF();
    };
    EXPECT_EQ(frame(QStringLiteral("code")), QRectF(10, 10, 15, 14));
    EXPECT_EQ(frame(QStringLiteral("year")), QRectF(25, 10, 40, 6));
    EXPECT_EQ(frame(QStringLiteral("special")), QRectF(45, 16, 20, 8));
    // The numbers count from 1, so n4 belongs to column 3: x is 10 + 15 + 20 + 20 = 65, and y is
    // 10 + 14 = 24.
    EXPECT_EQ(frame(QStringLiteral("n4")), QRectF(65, 24, 25, 4));
    // "спеціальний фонд" is wider than its cell: two centred lines inside it.
    const auto special = doc.itemsTagged(QStringLiteral("b"), QStringLiteral("special"));
    // Two text items and the frame. The assertion stops the test before the indexing below could
    // run past the end.
    ASSERT_EQ(special.size(), 3);
    EXPECT_EQ(special[0].item.text + QLatin1Char(' ') + special[1].item.text, QStringLiteral("спеціальний фонд"));
    // Column 2 runs from 45 to 65 on the page, so its middle is 55.
    EXPECT_NEAR(special[0].item.rect.center().x(), 55, 0.01);
    EXPECT_EQ(doc.lineTexts(0).last(), QStringLiteral("1 2 3 4"));
}

struct FieldCase {
    int length;
    // The number of lines the field's height allows for, not how many lines the text wraps into.
    int lines;
};

class CaptionedField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CaptionedField, GrowsByCharacterThresholdsAndPushesTheRestDown) {
    const FieldCase c = GetParam();
    const Font font(Family::TimesNewRoman, 9, true, true);
    const double lh = TextMetrics::instance().lineHeight(font);
    // The phrase with its blank is 18 characters, so 20 repeats give 360, the longest case. A
    // longer case would need more repeats, since left() returns the whole string when asked for
    // more than it has.
    const QString name = QStringLiteral("Управління освіти ").repeated(20).left(c.length);
    const Document doc = layoutBand([&](Band& b) {
        kit::Stack stack(b, 0, 0, 270);
        stack.captioned(QStringLiteral("unit"), [&] { return name; }, font,
                        QStringLiteral("(найменування головного розпорядника)"), kSmall, {125, 250});
        stack.text(QStringLiteral("below"), QStringLiteral("Код економічної класифікації"), kCell);
    });
    // The first line is always there, so only the extra ones push things down: 251 characters make
    // three lines and move the rule and the caption by two line heights.
    const double grow = (c.lines - 1) * lh;
    EXPECT_NEAR(first(doc, QStringLiteral("unit.rule")).line.y1(), 10 + lh + grow, 0.01);
    EXPECT_NEAR(first(doc, QStringLiteral("unit.caption")).rect.top(), 10 + lh + 0.2 + grow, 0.01);
    QStringList shown;
    for (const auto& t : doc.itemsTagged(QStringLiteral("b"), QStringLiteral("unit")))
        shown << t.item.text;
    // Cuts at 126 and 360 characters end in a blank, which doesn't show up in the printed lines,
    // hence the trimming.
    EXPECT_EQ(shown.join(QLatin1Char(' ')), name.trimmed());
    EXPECT_EQ(doc.texts(0).last(), QStringLiteral("Код економічної класифікації"));
}

// The height follows the thresholds (more than 125 characters: two lines, more than 250: three);
// the text itself wraps at the field's width.
INSTANTIATE_TEST_SUITE_P(Thresholds, CaptionedField,
                         ::testing::Values(FieldCase{125, 1}, FieldCase{126, 2}, FieldCase{250, 2}, FieldCase{251, 3},
                                           FieldCase{360, 3}));

TEST(Blocks, ApprovalBlockStacksItsLinesAndSignatureLinesShareABaseline) {
    const Document doc = layoutBand([&](Band& b) {
        kit::Stack approval(b, 150, 0, 100);
        approval.text(QStringLiteral("sum"), QStringLiteral("Затверджений у сумі 1 500 грн."), kCell);
        kit::addApproval(approval, QStringLiteral("approve"),
                         {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                          QStringLiteral("(підпис, ініціали, прізвище)"), QStringLiteral("М.П. \"____\" ______20___р.")},
                         {[] { return QStringLiteral("Начальник управління"); }, [] { return QStringLiteral("П.П. Петренко"); }},
                         kCell, kCell.withBold(), kSmall);
        // The stack's y() moves on with each line added, so it has to be read after the approval
        // block is complete for the signature line to start 5 below it.
        kit::addSignatureLine(b, QStringLiteral("head"), approval.y() + 5, {},
                              {[] { return QStringLiteral("Керівник"); }, [] { return QStringLiteral("І.І. Іваненко"); }},
                              QStringLiteral("(підпис)"), QStringLiteral("(ініціали, прізвище)"), kCell, kSmall);
    });
    // The post and the name each come just above the label that explains them. In the signature
    // line both texts share a baseline and so read as one line, as do the two labels under them.
    EXPECT_EQ(doc.lineTexts(0),
              (QStringList{"Затверджений у сумі 1 500 грн.", "\"ЗАТВЕРДЖУЮ\"", "Начальник управління", "( посада )",
                           "П.П. Петренко", "(підпис, ініціали, прізвище)", "М.П. \"____\" ______20___р.",
                           "Керівник І.І. Іваненко", "(підпис) (ініціали, прізвище)"}));
    const Item person = first(doc, QStringLiteral("head.person"));
    const Item rule = first(doc, QStringLiteral("head.person.rule"));
    EXPECT_NEAR(person.rect.center().x(), rule.line.center().x(), 0.01);
    EXPECT_NEAR(person.rect.bottom(), rule.line.y1(), 0.01);
}

TEST(Blocks, PageNumbersAndPrintDateSitAtTheChosenSide) {
    Rows rows = Rows::count(1);
    Report r;
    rows.attach(r);
    // The page is set up before it goes to the two helpers. The side margins differ, 8 and 3, so
    // mixing them up would fail the position checks below.
    r.page.orientation = QPageLayout::Landscape;
    r.page.margins = QMarginsF(8, 5, 3, 5);
    kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, kCell.withBold());
    kit::addPrintDate(r.pageFooter, r.page, Qt::AlignLeft, kCell, QDate(2024, 2, 9));
    const Document doc = r.layout();
    // The number was added first, but the line reads from left to right, so the date leads.
    // Passing a fixed date keeps this text the same on any day.
    EXPECT_EQ(doc.lineTexts(0), QStringList{"Віддрук. 09.02.2024 Стор.1"});
    const auto number = doc.itemsTagged(QStringLiteral("pageFooter"), QStringLiteral("pageNumber"));
    ASSERT_EQ(number.size(), 1);
    // A landscape A4 page is 297 wide, so the number ends at 294.
    EXPECT_NEAR(number[0].item.rect.right(), 297 - 3, 0.01);
    EXPECT_TRUE(number[0].item.font.bold);
    EXPECT_NEAR(doc.itemsTagged(QStringLiteral("pageFooter"), QStringLiteral("printDate"))[0].item.rect.left(), 8, 0.01);
}
