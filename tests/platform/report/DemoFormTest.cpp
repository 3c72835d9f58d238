// A demonstration form that uses everything the print forms need from the engine: a composite
// document of a grouped register (title with an approval block and a growing name, boxed column
// captions, three nested groups with running totals, two detail bands, hooks that veto and restyle,
// keep-with-next footers, a summary with signatures, page numbers and the print date) and a
// one-order-per-page form with two copies, previewed at 80 % and written to PDF.

#include "ReportTestSupport.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/report/FormKit.h"
#include "platform/report/Painter.h"
#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <array>

using namespace report;

namespace {

// One row of the register's data. Region 0 marks a roll-up line, which prints without a number and
// without group bands, and an empty note means that the second detail band is skipped for the row.
struct Line {
    int region, office, unit, code;
    QString name;
    Currency general, special;
    QString note;
};

const Font kCaption(Family::TimesNewRoman, 8, true);
const Font kCell(Family::Arial, 8);
const Font kSmall(Family::CourierNew, 6);

// Holds the data, the two reports and the running state their closures share. Field functions and
// hooks capture this and run during layout, so the object must stay in place until layout ends.
// The build methods add bands to the member reports, so a form is laid out once and each test
// makes its own.
class DemoForm {
public:
    // The budget flag and the unit name are read by closures during layout, so a test sets them
    // before calling layoutDocument(). The lines and the order count are taken when the reports
    // are built.
    bool stateBudget = false;
    QString mainUnit = QStringLiteral("Головне управління освіти");
    QList<Line> lines;
    int orders = 3;

    DemoForm() {
        // Three roll-up lines first (region 0), as the work tables hold them, then the detail lines.
        const std::array<int, 5> codes{2000, 2100, 2110, 2111, 2210};
        for (int i = 0; i < 3; ++i)
            lines << Line{0, 0, 0, 2000, QStringLiteral("Усього"), Currency::fromWhole(1000), Currency(), QString()};
        // Region, office and unit are derived from i so that units change every 5 lines and
        // offices every 25. For example, i = 49 gives region 1, office 11, unit 1104; i = 50 opens
        // 2, 20, 2000; the last, i = 89, ends in 2, 21, 2102. The data must come sorted this way,
        // because a group breaks when its key changes.
        for (int i = 0; i < 90; ++i) {
            const int region = i < 50 ? 1 : 2;
            const int office = region * 10 + (i % 50) / 25;
            const int unit = office * 100 + (i % 25) / 5;
            // The general fund grows by 100.50 a line, as 10000 units make one whole. The special
            // fund is zero on every third line and a note comes on every seventh, starting with i
            // = 0, so the tests can work out both counts.
            lines << Line{region, office, unit, codes[i % 5], QStringLiteral("Видатки за кодом %1").arg(codes[i % 5]),
                          Currency::fromUnits((i + 1) * 1005000), i % 3 == 0 ? Currency() : Currency::fromWhole(10),
                          i % 7 == 0 ? QStringLiteral("(примітка до рядка %1)").arg(i + 1) : QString()};
        }
    }

    // Builds both parts and lays them out as one document.
    Document layoutDocument() {
        buildRegister();
        buildOrders();
        return report::layout({&m_register, &m_orders});
    }

    // The opener: the preview starts at 80 %.
    void preview() { ia::ui().showPreview(layoutDocument(), 80); }

private:
    // The current data row. The engine's callback in buildRegister() sets m_row, and the field
    // functions and hooks of the register read their row through here, so they take no argument.
    const Line& line() const { return lines[m_row]; }

    void buildRegister() {
        Report& r = m_register;
        r.page.orientation = QPageLayout::Landscape;
        r.page.margins = QMarginsF(10, 5, 6, 5);
        // The row count is fixed at this point, so lines must be filled before the report is
        // built. The callback only stores the index, and the closures fetch the values later.
        r.setData(int(lines.size()), [this](int i) { m_row = i; });

        // Title: approval block at the right, budget block at the left, the title, the main unit's
        // name growing to three lines by its length.
        Band& t = r.title;
        kit::Stack approval(t, 180, 0, 100);
        kit::addApproval(approval, QStringLiteral("approve"),
                         {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                          QStringLiteral("(підпис, ініціали, прізвище)"), QStringLiteral("М.П. \"____\" _________20___р.")},
                         {[] { return QStringLiteral("Начальник управління"); }, [] { return QStringLiteral("П.П. Петренко"); }},
                         kCell, kCell.withBold().withSize(10), kSmall);
        kit::CaptionedField budget{QStringLiteral("budget"), QRectF(0, 0, 80, 4), kCell, Qt::AlignHCenter | Qt::AlignBottom,
                                   QStringLiteral("(назва бюджету)"), kSmall, {}, kThin};
        // For a state budget the field returns an empty text. That alone would leave its rule and
        // caption standing, so the title's hook below hides those two.
        kit::addCaptionedField(t, budget, [this] { return stateBudget ? QString() : QStringLiteral("Обласний бюджет"); });
        // The title is printed on the first data row, which is a roll-up line, so this shows
        // region 0 and not the first real region.
        t.field(QStringLiteral("first"), QRectF(0, 10, 80, 4),
                [this] { return QStringLiteral("Перший орган: %1").arg(line().region); }, kCell);
        // The heading starts below the approval block, wherever that ends, so lengthening the
        // block pushes down the rest of the title placed from y. The width of 281 is a landscape
        // A4 sheet of 297 mm less the side margins of 10 and 6.
        double y = approval.y() + 2;
        t.text(QStringLiteral("heading"), QRectF(0, y, 281, 6), QStringLiteral("Розподіл показників зведених кошторисів"),
               Font(Family::TimesNewRoman, 12, true), Qt::AlignHCenter);
        t.text(QStringLiteral("year"), QRectF(0, y + 6, 281, 5), QStringLiteral("на 2024 рік"),
               Font(Family::TimesNewRoman, 11), Qt::AlignHCenter);
        // The limits 125 and 250 are numbers of characters at which the name is given a further
        // line. The usual short name keeps one line, while the 280-character name in the test
        // passes both limits and takes three.
        kit::CaptionedField unit{QStringLiteral("unit"), QRectF(0, y + 12, 281, 4.5),
                                 Font(Family::TimesNewRoman, 9, true, true), Qt::AlignLeft | Qt::AlignBottom,
                                 QStringLiteral("(найменування головного розпорядника)"), kSmall, {125, 250}};
        kit::addCaptionedField(t, unit, [this] { return mainUnit; });
        t.text(QStringLiteral("uah"), QRectF(0, y + 20, 281, 4), QStringLiteral("(грн.)"), kCell, Qt::AlignRight);
        // The hook works on the elements by name; "budget.rule" and "budget.caption" come from the
        // captioned field named "budget" above. Returning true lets the title itself print.
        t.beforePrint = [this](BandPrint& b) {
            b[QStringLiteral("budget.rule")].visible = !stateBudget;
            b[QStringLiteral("budget.caption")].visible = !stateBudget;
            return true;
        };

        // Column header: boxed captions over two rows, then the column numbers.
        kit::CaptionGrid head(m_grid, 0, {5, 8, 4});
        // The last two arguments are the columns and the rows a caption spans. "no" covers both
        // caption rows, while "year" covers two columns of the upper row and leaves the lower row
        // for the two funds beneath it.
        head.caption(r.columnHeader, QStringLiteral("no"), 0, 0, QStringLiteral("№ з/п"), kCaption, 1, 2);
        head.caption(r.columnHeader, QStringLiteral("code"), 1, 0, QStringLiteral("КЕКВ"), kCaption, 1, 2);
        head.caption(r.columnHeader, QStringLiteral("name"), 2, 0, QStringLiteral("Показники"), kCaption, 1, 2);
        head.caption(r.columnHeader, QStringLiteral("year"), 3, 0, QStringLiteral("Усього на рік, у т.ч."), kCaption, 2);
        head.caption(r.columnHeader, QStringLiteral("general"), 3, 1, QStringLiteral("загальний фонд"), kCaption);
        head.caption(r.columnHeader, QStringLiteral("special"), 4, 1, QStringLiteral("спеціальний фонд"), kCaption);
        head.caption(r.columnHeader, QStringLiteral("total"), 5, 0, QStringLiteral("Разом на рік"), kCaption, 1, 2);
        head.numbers(r.columnHeader, QStringLiteral("n"), 2, kSmall);

        // Groups: region, office, unit. The roll-up lines (region 0) print neither headers nor
        // footers, but their footers still clear the sums.
        const std::array<std::function<int()>, 3> keys{[this] { return line().region; }, [this] { return line().office; },
                                                       [this] { return line().unit; }};
        const QStringList headers{QStringLiteral("Орган %1"), QStringLiteral("Відділ %1"), QStringLiteral("Розпорядник %1")};
        const QStringList footers{QStringLiteral("Разом по органу (%1)"), QStringLiteral("Разом по відділу (%1)"),
                                  QStringLiteral("Разом щодо розпорядника (%1)")};
        // Levels run from the outermost, region, to the innermost, unit. The functions copy key
        // and text because keys, headers and footers are locals of this method and are gone by the
        // time layout calls them.
        for (int level = 0; level < 3; ++level) {
            Group& g = r.addGroup(QStringLiteral("level%1").arg(level + 1), [key = keys[level]] { return key(); });
            g.header.field(QStringLiteral("title"), QRectF(0, 0, 150, 4.5),
                           [key = keys[level], text = headers[level]] { return text.arg(key()); }, kCaption);
            // The caption spans the first three columns, so the three sums that follow fall under
            // the general, special and total columns, 3 to 5.
            m_grid.field(g.footer, QStringLiteral("caption"), 0, 0, 4.5,
                         [key = keys[level], text = footers[level]] { return text.arg(key()); }, kCaption,
                         Qt::AlignLeft | Qt::AlignVCenter, QString(), AllSides, 3);
            for (int fund = 0; fund < 3; ++fund)
                m_grid.field(g.footer, QStringLiteral("sum%1").arg(fund), 3 + fund, 0, 4.5,
                             [this, level, fund] { return QVariant::fromValue(m_totals[level][fund]); }, kCaption,
                             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("### ### ### ##0.00"), AllSides);
            auto printable = [this] { return line().region != 0; };
            g.header.beforePrint = [printable](BandPrint&) { return printable(); };
            g.footer.beforePrint = [printable](BandPrint&) { return printable(); };
            // The sums are cleared whatever the bool argument says, also after a footer that was
            // not printed. Otherwise the three roll-up lines would carry 3000.00 into the first
            // totals of region 1.
            g.footer.afterPrint = [this, level](bool) { m_totals[level].fill(Currency()); };
            // Printed on the page of the footer or summary that follows.
            g.footer.keepWith = {level == 0 ? QStringLiteral("summary") : QStringLiteral("level%1.footer").arg(level)};
        }

        // Detail: one line per row; zero special fund blank; the name's style by its code, a code
        // not in the table keeping the style of the line before.
        Band& d = r.addDetail(QStringLiteral("detail"));
        // The function counts as it goes, so it relies on being called once for each line. Roll-up
        // lines return an empty value without counting, and the first real line therefore gets
        // number 1.
        m_grid.field(d, QStringLiteral("no"), 0, 0, 4,
                     [this] { return line().region == 0 ? QVariant() : QVariant(++m_number); }, kCell, Qt::AlignCenter,
                     QString(), AllSides);
        m_grid.field(d, QStringLiteral("code"), 1, 0, 4, [this] { return line().code; }, kCell, Qt::AlignCenter, QString(), AllSides);
        m_grid.field(d, QStringLiteral("name"), 2, 0, 4, [this] { return line().name; }, kCell,
                     Qt::AlignLeft | Qt::AlignVCenter, QString(), AllSides);
        const QString mask = QStringLiteral("### ### ### ##0.00");
        m_grid.field(d, QStringLiteral("general"), 3, 0, 4, [this] { return QVariant::fromValue(line().general); }, kCell,
                     Qt::AlignRight | Qt::AlignVCenter, mask, AllSides);
        m_grid.field(d, QStringLiteral("special"), 4, 0, 4, [this] { return QVariant::fromValue(line().special); }, kCell,
                     Qt::AlignRight | Qt::AlignVCenter, mask, AllSides);
        m_grid.field(d, QStringLiteral("total"), 5, 0, 4,
                     [this] { return QVariant::fromValue(line().general + line().special); }, kCell,
                     Qt::AlignRight | Qt::AlignVCenter, mask, AllSides);
        // The texts are already filled in when this hook runs, so a zero amount can be blanked
        // here while its frame stays. Changes made through b hold for this printing only: the
        // thick pen of the roll-up lines does not reach the later ones.
        d.beforePrint = [this](BandPrint& b) {
            if (line().special.isZero())
                b[QStringLiteral("special")].text.clear();
            // m_style is a member so that it outlasts the line. The codes repeat as 2000, 2100,
            // 2110, 2111, 2210, so 2100 has no case of its own and takes the bold of the 2000
            // before it.
            switch (line().code) {
            case 2000: m_style = {true, false}; break;
            case 2110: m_style = {true, true}; break;
            case 2111: m_style = {false, true}; break;
            case 2210: m_style = {false, false}; break;
            default: break;  // keeps the style of the line printed before
            }
            b[QStringLiteral("name")].font.bold = m_style.first;
            b[QStringLiteral("name")].font.italic = m_style.second;
            if (line().region == 0)  // roll-up lines: a thick frame round the total
                b[QStringLiteral("total")].penWidth = kThick;
            return true;
        };
        // Each line is added to all three levels after it has printed, roll-up lines included. A
        // footer can then read its sums directly, and its own afterPrint clears only its level.
        d.afterPrint = [this](bool) {
            for (auto& level : m_totals) {
                level[0] += line().general;
                level[1] += line().special;
                level[2] += line().general + line().special;
            }
        };
        // A second line under a row that has a note.
        Band& note = r.addDetail(QStringLiteral("note"));
        // The note starts in the name column and spans four columns without a frame, so a long
        // remark can run under the amounts.
        m_grid.field(note, QStringLiteral("note"), 2, 0, 4, [this] { return line().note; }, kCell.withItalic(),
                     Qt::AlignLeft | Qt::AlignVCenter, QString(), NoSides, 4);
        // Returning false skips the whole band, so a row without a note takes up no space for it.
        note.beforePrint = [this](BandPrint&) { return !line().note.isEmpty(); };

        // Summary with the signatures, on the page of what precedes it.
        Band& s = r.addSummary(QStringLiteral("summary"));
        s.keepWithPrevious = true;
        // The returned position is where the first signature line ends; the second is placed 3 mm
        // below it and follows if the first one changes height.
        double sy = kit::addSignatureLine(s, QStringLiteral("head"), 3, {}, {[] { return QStringLiteral("Керівник"); },
                                                                             [] { return QStringLiteral("І.І. Іваненко"); }},
                                          QStringLiteral("(підпис)"), QStringLiteral("(ініціали, прізвище)"), kCell, kSmall);
        kit::addSignatureLine(s, QStringLiteral("accountant"), sy + 3, {},
                              {[] { return QStringLiteral("Головний бухгалтер"); }, [] { return QStringLiteral("О.О. Олененко"); }},
                              QStringLiteral("(підпис)"), QStringLiteral("(ініціали, прізвище)"), kCell, kSmall);

        kit::addPageNumber(r.pageFooter, r.page, Qt::AlignRight, Font(Family::CourierNew, 8, true));
        // The date is passed in rather than taken from the clock, so the footer text is the same
        // on every run and can be compared.
        kit::addPrintDate(r.pageFooter, r.page, Qt::AlignLeft, Font(Family::CourierNew, 8), QDate(2024, 3, 5));
    }

    // One order per page, two identical copies separated by a thin line.
    void buildOrders() {
        Report& r = m_orders;
        r.page.margins = QMarginsF(10, 5, 5, 5);
        // The order number is the row index plus one; the order's functions read only m_order, so
        // this report needs no list of data.
        r.setData(orders, [this](int i) { m_order = i + 1; });
        Band& d = r.addDetail(QStringLiteral("order"));
        d.fullPage = true;
        // Both copies are elements of one band, 140 mm apart. The prefix "c1." or "c2." keeps
        // their names distinct, so a test can pick an element of one copy.
        for (int copy = 0; copy < 2; ++copy) {
            const double top = copy * 140;
            const QString p = QStringLiteral("c%1.").arg(copy + 1);
            d.field(p + QStringLiteral("title"), QRectF(30, top, 110, 6),
                    [this] { return QStringLiteral("Платіжне доручення № %1").arg(m_order); }, Font(Family::Arial, 12, true),
                    Qt::AlignHCenter);
            // text() returns the element it added, so the frame and pen can be set on it
            // afterwards.
            Element& form = d.text(p + QStringLiteral("form"), QRectF(160, top, 25, 6), QStringLiteral("0410001"),
                                   Font(Family::Arial, 10), Qt::AlignCenter);
            form.frame = AllSides;
            form.penWidth = kThick;
            d.text(p + QStringLiteral("sumCaption"), QRectF(160, top + 20, 25, 5), QStringLiteral("Сума"), Font(Family::Arial, 10),
                   Qt::AlignHCenter);
            // The box has no bottom side and is drawn round the same place as the sum, which is a
            // separate element without a frame of its own.
            d.box(p + QStringLiteral("sumBox"), QRectF(160, top + 25, 25, 30), LeftSide | TopSide | RightSide);
            // Order 1 is 12345600 units, that is 1234.56, and with the mask and the decimal comma
            // it prints as "1 234,56". Order 3 gives "3 703,68".
            d.field(p + QStringLiteral("sum"), QRectF(160, top + 25, 25, 5),
                    [this] { return QVariant::fromValue(Currency::fromUnits(m_order * 12345600)); }, Font(Family::Arial, 10, true),
                    Qt::AlignRight, QStringLiteral("### ### ### ##0.00")).decimalPoint = u',';
            d.hline(p + QStringLiteral("rule"), 0, top + 60, 185, kThick);
            d.text(p + QStringLiteral("words"), QRectF(0, top + 62, 185, 5), QStringLiteral("Сума словами: дві тисячі гривень"),
                   Font(Family::Arial, 10, false, true));
            d.text(p + QStringLiteral("dr"), QRectF(0, top + 70, 20, 5), QStringLiteral("ДР"), Font(Family::CourierNew, 11));
        }
        // The line stands at 137, just above the second copy at 140, and is added outside the loop
        // because it belongs to neither copy.
        d.hline(QStringLiteral("cut"), 0, 137, 195, kThin);
        kit::addPageNumber(r.pageFooter, r.page, Qt::AlignLeft, kCell);
    }

    Report m_register;
    Report m_orders;
    // The widths of the six register columns. Captions, details, notes and group footers are all
    // placed by this one grid, so changing a width here keeps them aligned.
    kit::ColumnGrid m_grid{0, {12, 18, 111, 40, 40, 40}};
    int m_row = 0;
    int m_order = 0;
    // These running values are carried from line to line during layout and are not reset by the
    // build methods; they start right only because the form is new.
    int m_number = 0;
    std::pair<bool, bool> m_style{false, false};
    // Indexed by level, then by column: 0 is the general fund, 1 the special fund, 2 their sum.
    std::array<std::array<Currency, 3>, 3> m_totals{};
};

// Joins the lines of all pages in order, so a position in the list also counts the captions and
// page footers repeated at page breaks.
QStringList allLines(const Document& doc) {
    QStringList result;
    for (int p = 0; p < doc.pageCount(); ++p)
        result << doc.lineTexts(p);
    return result;
}

// Formats with the same mask as the register, so an expected text follows the form's own spacing
// and decimals.
QString money(qint64 units) { return text::formatNumber(Currency::fromUnits(units), QStringLiteral("### ### ### ##0.00")); }

}  // namespace

TEST(DemoForm, TheRegisterPartPrintsItsBandsInOrderWithTheirTotals) {
    DemoForm form;
    const Document doc = form.layoutDocument();
    // Each order takes exactly one page, so what is left belongs to the register. At least two
    // pages are required, otherwise the checks on repeated captions would prove nothing.
    const int registerPages = doc.pageCount() - form.orders;
    ASSERT_GE(registerPages, 2);

    // Title once, evaluated on the first row; column captions and numbers on every register page.
    EXPECT_EQ(doc.pagesOf(QStringLiteral("\"ЗАТВЕРДЖУЮ\"")), QList<int>{0});
    EXPECT_EQ(doc.pageOf(QStringLiteral("Перший орган: 0")), 0);
    QList<int> registerRange;
    for (int p = 0; p < registerPages; ++p) {
        registerRange << p;
        EXPECT_TRUE(doc.lineTexts(p).contains(QStringLiteral("1 2 3 4 5 6"))) << p;
        // The print date and the page number stand on one line at opposite edges, so the last line
        // of the page is checked by its beginning and its end.
        EXPECT_TRUE(doc.lineTexts(p).last().endsWith(QStringLiteral("Стор.%1").arg(p + 1)));
        EXPECT_TRUE(doc.lineTexts(p).last().startsWith(QStringLiteral("Віддрук. 05.03.2024")));
    }
    // Equality with the whole range also shows that the captions do not appear on the order pages.
    EXPECT_EQ(doc.pagesOf(QStringLiteral("Усього на рік, у т.ч.")), registerRange);

    // Roll-up lines print, but no header or footer of their group; the first printed footer sums
    // only the first unit's five lines.
    const QStringList lines = allLines(doc);
    EXPECT_FALSE(lines.contains(QStringLiteral("Орган 0")));
    const qsizetype firstHeader = lines.indexOf(QStringLiteral("Орган 1"));
    ASSERT_GT(firstHeader, 0);
    EXPECT_EQ(lines.mid(firstHeader, 3), (QStringList{"Орган 1", "Відділ 10", "Розпорядник 1000"}));
    // Recomputes the first unit from the rule in the constructor. The general fund is (1+2+3+4+5)
    // * 100.50 = 1507.50; the special fund is zero for i = 0 and 3, leaving three times 10.00;
    // together they make 1537.50.
    qint64 general = 0, special = 0;
    for (int i = 0; i < 5; ++i) {
        general += (i + 1) * 1005000;
        special += i % 3 == 0 ? 0 : 100000;
    }
    const QString unitFooter = QStringLiteral("Разом щодо розпорядника (1000) %1 %2 %3")
                                   .arg(money(general), money(special), money(general + special));
    EXPECT_EQ(lines[firstHeader + 3 + 5 + 1], unitFooter);  // five lines and one note after the headers
    // The special fund of the first line is zero and printed blank, so the line shows the general
    // amount and then the same amount again as the total.
    EXPECT_EQ(lines[firstHeader + 3],
              QStringLiteral("1 2000 Видатки за кодом 2000 %1 %1").arg(money(1005000)));

    // Footers inner first, each on the last line of its group; the next unit opens right after.
    ASSERT_GT(lines.indexOf(QStringLiteral("Розпорядник 1104")), 0);
    // The footer is looked for by its beginning because the sums follow on the same line.
    qsizetype regionFooter = 0;
    while (regionFooter < lines.size() && !lines[regionFooter].startsWith(QStringLiteral("Разом по органу (1)")))
        ++regionFooter;
    ASSERT_LT(regionFooter, lines.size());
    // Unit 1104 and office 11 are the last ones in region 1, so their footers must stand directly
    // before the region's, inner before outer.
    EXPECT_TRUE(lines[regionFooter - 2].startsWith(QStringLiteral("Разом щодо розпорядника (1104)")));
    EXPECT_TRUE(lines[regionFooter - 1].startsWith(QStringLiteral("Разом по відділу (11)")));
    EXPECT_EQ(lines.mid(regionFooter + 1, 3), (QStringList{"Орган 2", "Відділ 20", "Розпорядник 2000"}));

    // Chained footers and the summary stay together at the end.
    const int summaryPage = doc.pageOf(QStringLiteral("(ініціали, прізвище)"));
    EXPECT_EQ(summaryPage, registerPages - 1);
    // The last line belongs to unit 2102, office 21 and region 2, so these are the three footers
    // chained to the summary.
    EXPECT_EQ(doc.pageOf(QStringLiteral("Разом щодо розпорядника (2102)")), summaryPage);
    EXPECT_EQ(doc.pageOf(QStringLiteral("Разом по відділу (21)")), summaryPage);
    EXPECT_EQ(doc.pageOf(QStringLiteral("Разом по органу (2)")), summaryPage);
}

TEST(DemoForm, HooksVetoRestyleAndBlankPerLine) {
    DemoForm form;
    const Document doc = form.layoutDocument();
    QList<Document::Tagged> names;
    // A framed field leaves both its text and its frame among the tagged items, so only the texts
    // are kept. There is then one name per data line, and names[i] matches form.lines[i].
    for (const auto& t : doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("name")))
        if (t.item.kind == Item::Text)
            names << t;
    ASSERT_EQ(names.size(), form.lines.size());
    // The first three lines are the roll-up lines, so the check starts with the first detail line,
    // where the codes begin their cycle.
    for (qsizetype i = 3; i < names.size(); ++i) {
        const Font& f = names[i].item.font;
        switch (form.lines[i].code) {
        case 2000:
        case 2100:  // keeps the bold of the 2000 line before it
            EXPECT_TRUE(f.bold && !f.italic) << i;
            break;
        case 2110: EXPECT_TRUE(f.bold && f.italic) << i; break;
        case 2111: EXPECT_TRUE(!f.bold && f.italic) << i; break;
        default: EXPECT_TRUE(!f.bold && !f.italic) << i; break;
        }
    }
    // Counted from the data itself: 13 notes, and 33 zero amounts made up of the 3 roll-up lines
    // and 30 detail lines. That leaves 60 of the 93 lines with a special amount in print.
    int notes = 0, zeros = 0;
    for (const Line& l : form.lines) {
        notes += l.note.isEmpty() ? 0 : 1;
        zeros += l.special.isZero() ? 1 : 0;
    }
    EXPECT_EQ(doc.itemsTagged(QStringLiteral("note"), QStringLiteral("note")).size(), notes);
    int specialTexts = 0;
    for (const auto& t : doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("special")))
        specialTexts += t.item.kind == Item::Text ? 1 : 0;
    EXPECT_EQ(specialTexts, form.lines.size() - zeros);
    const auto totals = doc.itemsTagged(QStringLiteral("detail"), QStringLiteral("total"));
    EXPECT_EQ(totals[1].item.penWidth, kThick);  // the frame of the first roll-up line
    // The last detail line is back to the thin pen, which shows that the hook's change for the
    // roll-up lines did not stay with the element.
    EXPECT_EQ(totals.last().item.penWidth, kThin);

    // The budget block's rule and caption switched off for a state budget; a long name grows.
    DemoForm state;
    state.stateBudget = true;
    state.mainUnit = QStringLiteral("Міністерство освіти і науки ").repeated(10);  // 280 characters
    const Document other = state.layoutDocument();
    EXPECT_TRUE(other.itemsTagged(QStringLiteral("title"), QStringLiteral("budget.rule")).isEmpty());
    EXPECT_FALSE(doc.itemsTagged(QStringLiteral("title"), QStringLiteral("budget.rule")).isEmpty());
    // The metrics must use the same font as the unit field, because the distance is measured in
    // its line height. Growing from one line to three pushes the rule down by two lines.
    const double lh = TextMetrics::instance().lineHeight(Font(Family::TimesNewRoman, 9, true, true));
    EXPECT_NEAR(other.itemsTagged(QStringLiteral("title"), QStringLiteral("unit.rule"))[0].item.line.y1() -
                    doc.itemsTagged(QStringLiteral("title"), QStringLiteral("unit.rule"))[0].item.line.y1(),
                2 * lh, 0.01);
}

TEST(DemoForm, TheOrderPartGivesEachOrderAPageWithTwoCopiesNumberedOn) {
    DemoForm form;
    const Document doc = form.layoutDocument();
    const int first = doc.pageCount() - form.orders;
    for (int k = 1; k <= form.orders; ++k) {
        // The page index also gives the expected page number, p + 1, so the numbering must run on
        // from the register and not begin again at 1.
        const int p = first + k - 1;
        EXPECT_EQ(doc.pages[p].orientation(), QPageLayout::Portrait);
        const QStringList texts = doc.texts(p);
        EXPECT_EQ(texts.count(QStringLiteral("Платіжне доручення № %1").arg(k)), 2);
        EXPECT_EQ(texts.last(), QStringLiteral("Стор.%1").arg(p + 1));
    }
    EXPECT_EQ(doc.pageOf(QStringLiteral("1 234,56")), first);
    EXPECT_EQ(doc.pageOf(QStringLiteral("3 703,68")), first + 2);
    const auto sumBox = doc.itemsTagged(QStringLiteral("order"), QStringLiteral("c2.sumBox"));
    ASSERT_EQ(sumBox.size(), form.orders);
    EXPECT_EQ(sumBox[0].item.sides, unsigned(LeftSide | TopSide | RightSide));
    // The top margin of 5, the second copy's offset of 140 and the box's own 25 make 170 from the
    // top of the page.
    EXPECT_NEAR(sumBox[0].item.rect.top(), 5 + 140 + 25, 0.01);
    for (const auto& t : doc.itemsTagged(QStringLiteral("order"), QStringLiteral("c1.form"))) {
        if (t.item.kind == Item::Box) {
            EXPECT_EQ(t.item.penWidth, kThick);
        }
    }
}

TEST(DemoForm, TheOpenerPreviewsAt80PercentAndThePdfReadsInOrder) {
    // Must exist before preview() is called, as it takes the place of the real interface behind
    // ia::ui() and records the previews. The document below is a reference into that record, so ui
    // has to outlive it.
    ia::ScriptedInteraction ui;
    DemoForm form;
    form.preview();
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews()[0].zoomPercent, 80);
    const Document& doc = ui.previews()[0].document;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(doc, path, &error)) << error.toStdString();
    QProcess text;
    // Needs the pdftotext program on the search path; if it cannot be started, the wait returns
    // false and the test fails there. The final "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so the split can give one more, empty piece after
    // the last page; hence the check for at least the page count.
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), doc.pageCount());
    // The layout option pads the text with runs of blanks to keep columns in place; reducing them
    // to single blanks lets whole phrases be found.
    const QString first = pages[0].simplified();
    const QStringList inOrder{"\"ЗАТВЕРДЖУЮ\"", "Начальник управління", "Розподіл показників зведених кошторисів",
                              "на 2024 рік", "Головне управління освіти", "(грн.)", "Усього на рік, у т.ч.", "№ з/п",
                              "загальний фонд", "Орган 1", "Розпорядник 1000", "Стор.1"};
    // Each search starts behind the phrase found before, so the phrases must come in this order
    // and not merely be present. A missing one leaves the position unchanged, and the rest are
    // still checked.
    qsizetype at = 0;
    for (const QString& s : inOrder) {
        const qsizetype found = first.indexOf(s, at);
        EXPECT_GE(found, 0) << s.toStdString();
        if (found >= 0)
            at = found + s.size();
    }
    // The last page of the document is the third order, and both of its copies must be readable in
    // the PDF.
    EXPECT_EQ(pages[doc.pageCount() - 1].count(QStringLiteral("Платіжне доручення № 3")), 2);
}
