// The print forms of the estimates register over the report work tables: the consolidated
// distribution of the estimate, its special-fund breakdown and the plan, and the individual
// estimate, breakdown and plan, read back from the page model.

#include "support/PrintChecks.h"
#include "data/BookFixture.h"
#include "estimates/KoshtFormCons.h"
#include "estimates/KoshtFormInd.h"
#include "estimates/KoshtFormParts.h"
#include "estimates/KoshtForms.h"
#include "estimates/KoshtReportData.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/report/Document.h"
#include "refbooks/RefFixture.h"

#include <tuple>

// The same printer as the other estimates tests' (one definition in the test program).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Row = QVariantMap;

// A line of a work table: identity, then amounts by name.
Row line(int srk, int kpol, int uzl, QVariant vzl, int kpk, int kfk, int kekv, int sk, const Row& amounts) {
    // All test lines share one budget and KVK 220, so they differ by unit, treasury body, codes
    // and amounts alone. vzl is a QVariant so that total() can leave the field empty instead of
    // writing 0, which is a real value: treasury body 14 below has VZL 0.
    Row r{{"BUDGETR", "9900000000"}, {"SRKR", srk}, {"KVKR", 220}, {"KPOLR", kpol}, {"UZLR", uzl},
          {"VZLR", vzl},             {"KPKR", kpk}, {"KFKR", kfk}, {"KEKVR", kekv}, {"SKR", sk}};
    // QMap::insert replaces an existing key, so an amount given under the name of an identity
    // field would silently overwrite that field. Amounts not named here are absent from the row.
    for (auto it = amounts.begin(); it != amounts.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}
// A budget-wide subtotal line of a consolidated table.
Row total(int kpk, int kfk, int kekv, int sk, const Row& amounts) {
    // KPOLR 0 and UZLR -2 belong to no unit or treasury body. The tests expect such a line to
    // print without a level, to show its zero amounts as 0, to get no group band and to stay out
    // of the group totals.
    return line(1, 0, -2, QVariant(), kpk, kfk, kekv, sk, amounts);
}

// Shared ground for the form tests: settings, in-memory books, two book files and helpers that
// write the work tables and read the printed pages back. A test writes ZdbrTmp.dbf or ZdbmTmp.dbf,
// calls an opener, and compares texts collected by band and element name. Expected strings depend
// on the values set in SetUp, so changing one of those values breaks tests that never mention it.
class FormsTest : public RefBookTest {
protected:
    // The base runs first, because the module, settings and folder used from here on come with the
    // base fixture.
    void SetUp() override {
        RefBookTest::SetUp();
        // The year in the titles comes from this date, so "на 2026 рік" holds whatever day the
        // tests are run. The year table Zvdb_26.dbf of the builders' test carries the same year in
        // its name.
        setToday(QDate(2026, 5, 14));
        Settings& s = settings();
        // The starting point is a state budget. Tests of local budgets overwrite both VidB and
        // BudgKind, or VidB alone where the form looks at nothing else for the result being
        // checked.
        s.VidB = QStringLiteral("ДБ");
        s.BudgKind = QStringLiteral("ДБ");
        // Whole hryvnias on the lines: 1234.56 prints as "1 235". Tests that need kopecks switch
        // this to "коп.".
        s.SumK = QStringLiteral("грн.");
        // With "0", treasury bodies 12 05 and 12 07 print as separate groups; one test sets "1" to
        // see them merged into "12".
        s.cxRiv = QStringLiteral("0");
        // This name is the fallback printed for the main unit when its KVK is found in none of the
        // books below.
        s.NameR = QStringLiteral("Установа за замовчуванням");
        s.PKer = QStringLiteral("Міністр");
        // The blanks around the name matter: the consolidated estimate is expected to hold a line
        // that is exactly "П.П. Петренко", so the form has to strip them.
        s.Ker = QStringLiteral("  П.П. Петренко ");
        s.PBuh = QStringLiteral("Головний бухгалтер");
        s.Buh = QStringLiteral("О.О. Бухова");
        s.PKeru = QStringLiteral("Керівник установи");
        s.Keru = QStringLiteral("К.К. Керівна");
        // The state budget's main unit is looked up here by programme code: KVK 220 finds its name
        // at 2200000, while KVK 221 has no row and falls back to NameR.
        module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer}, {QStringLiteral("Namep"), MemField::Text}});
        module->dxMemR_ZPP.appendRow({2200000, QStringLiteral("Міністерство освіти")});
        // For local budgets the main unit is found by KVK in this book, and the expected name is
        // Namep, not Namek. KVK 10 is its single row, so 220 is unknown here.
        module->qrSelKVK_MB.setFields({{QStringLiteral("Kvk"), MemField::Integer},
                                       {QStringLiteral("Namek"), MemField::Text},
                                       {QStringLiteral("Namep"), MemField::Text}});
        module->qrSelKVK_MB.appendRow({10, QStringLiteral("Освіта"), QStringLiteral("Управління освіти")});
        // A non-empty NaVk takes the place of the department's name under a local budget. It
        // starts empty, so tests that want the override have to set it.
        module->dxMemR_ZPBudg.setFields({{QStringLiteral("Name"), MemField::Text}, {QStringLiteral("NaVk"), MemField::Text}});
        module->dxMemR_ZPBudg.appendRow({QStringLiteral("Бюджет міста"), QString()});
        // Tests later call setValue and post without moving, so the table has to stand on its one
        // row from here on.
        module->dxMemR_ZPBudg.first();
        // The network: unit 101 under two treasury bodies, each with its own name.
        fill(QStringLiteral("Fpo.dbf"), {fpo(101, 12, QStringLiteral("Школа №1")), fpo(101, 14, QStringLiteral("Школа №1 (філія)")),
                                         fpo(102, 12, QStringLiteral("Школа №2"))});
        // Body 14 has VZL 0, against 5 for body 12, so the two differ in both parts of the key.
        // There is no row for 12 07, which one test uses for its code alone.
        fill(QStringLiteral("Uzl.dbf"), {uzl(12, 5, QStringLiteral("Управління ДКСУ у районі")),
                                         uzl(14, 0, QStringLiteral("Управління ДКСУ області"))});
    }
    // Undone in the reverse order of SetUp: the date goes first, then whatever the base fixture
    // holds.
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    // Values go in by position, so their order has to follow the fields of Fpo.dbf. The name is
    // written twice, at indexes 11 and 12; the test of the longest names shortens index 11 alone,
    // because that field is narrower.
    static QVariantList fpo(int kpol, int uzl, const QString& name) {
        return {QVariant(), QVariant(), 220, QVariant(), QVariant(), QVariant(), kpol, uzl, 5, 2, QVariant(), name, name,
                QVariant(), QVariant()};
    }
    // Positional as well: the treasury body's two-part key comes first, and the name is the
    // seventh value.
    static QVariantList uzl(int u, int v, const QString& name) {
        return {u, v, QVariant(), QVariant(), QVariant(), QVariant(), name};
    }

    // Work tables, the year table and the working copy of the treasury bodies' book are all looked
    // for in this folder. The source books are reached through ndiPath instead.
    QString path(const QString& name) const { return folder + u'/' + name; }

    // A work table with the layout of its template holding these rows.
    void makeWork(const QString& name, const QString& templ, const QList<Row>& rows) {
        // Several tests write the same table name again between prints and then expect the new
        // rows alone on the page, so a second call has to replace the table and not add to it.
        makeTableAt(path(name), templ, rows);
    }
    // The estimate and its special-fund breakdown, consolidated and individual alike, read this
    // one table, so one call feeds up to four forms. The estimate's SUM cell is SUTVGR plus
    // SUTVSGR and isn't stored in the rows.
    void makeZdbr(const QList<Row>& rows) { makeWork(QStringLiteral("ZdbrTmp.dbf"), QStringLiteral("Zzdbr.Dbf"), rows); }
    // The plan forms read this table. Their amounts are SUTVRR for the year and SUTV1R to SUTV12R
    // for the months.
    void makeZdbm(const QList<Row>& rows) { makeWork(QStringLiteral("ZdbmTmp.dbf"), QStringLiteral("Zzdbm.Dbf"), rows); }

    // The result refers into the list of recorded previews, and a further print appends to that
    // list. Tests therefore finish with one document before they print the next, or fetch it again
    // by its index.
    const report::Document& preview(int i = 0) const { return ui.previews().at(i).document; }
    // Lines of all pages go into one flat list, so a check with contains() doesn't depend on which
    // page a text landed on. It does compare whole lines, not parts of them.
    static QStringList lines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The texts of one band (all its printings) in page order.
    static QStringList bandTexts(const report::Document& doc, const QString& band, const QString& element = QString()) {
        // A text wrapped over several lines gives several entries here, which is why callers join
        // captions before comparing. With no element named, the texts of the whole band are taken.
        // Rules and other items that aren't text are skipped, so tests look for those through
        // itemsTagged directly.
        QStringList out;
        for (const report::Document::Tagged& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Each printing of a table band as one text: its cells left to right, blanks for empty cells
    // are not seen, so the texts are joined by "|".
    static QStringList rowsOf(const report::Document& doc, const QString& band) {
        // Rows are rebuilt from positions, because the page model stores single items. Each cell
        // is written as "element=text"; a blank cell leaves no trace, so
        // "level=3|code=2201010|SUTVGR=100|SUM=100" also states that SUTVSGR was empty.
        QStringList out;
        QList<report::Document::Tagged> items = doc.itemsTagged(band);
        QString current;
        // Page -1 stands for "no row begun yet"; real pages count from 0. The value of y doesn't
        // matter until the first text has set it.
        double y = -1;
        int page = -1;
        for (const report::Document::Tagged& t : items) {
            if (t.item.kind != report::Item::Text)
                continue;
            // Cells belong to one row while they share a page and their baselines lie within 0.5
            // of the row's first cell: 100.0 and 100.3 are one row, 100.0 and 112.0 are two. The
            // page is compared as well, since the last row of one page and the first of the next
            // could stand at equal heights. Items of a row have to arrive one after another.
            if (t.page != page || std::abs(t.item.baseline - y) > 0.5) {
                // At the very first text there is no finished row to store, and without this check
                // the list would start with an empty string.
                if (page >= 0)
                    out << current;
                current.clear();
                page = t.page;
                // The baseline is taken from the row's first cell and not moved by later ones, so
                // small offsets can't add up along a row.
                y = t.item.baseline;
            } else {
                current += u'|';
            }
            current += t.item.element + u'=' + t.item.text;
        }
        // A row is stored when the next one begins, so the last row has to be stored here. A band
        // that never printed leaves page at -1 and gives an empty list.
        if (page >= 0)
            out << current;
        return out;
    }
    // Each printing of a group's footer: its code, then its totals left to right, joined by "|".
    static QStringList footers(const report::Document& doc, const QString& group) {
        // The i-th printing of a footer is put together from the i-th text of each of its
        // elements. For unit 101 of estimateRows() this gives "(101)|1 500.56|10|1 510.56".
        const QString band = group + QStringLiteral(".footer");
        const QStringList codes = bandTexts(doc, band, QStringLiteral("code"));
        QStringList out;
        // Pairing by index works because totals print their zeros as 0, so no element skips a
        // footer. Were one left blank, later values would shift up to the wrong code, and value(i)
        // would give an empty string at the end instead of failing.
        for (int i = 0; i < codes.size(); ++i) {
            QStringList row{codes[i]};
            for (const QString& e : amountElements(doc, band))
                row << bandTexts(doc, band, e).value(i);
            out << row.join(u'|');
        }
        return out;
    }
    // The names of a band's amount cells, left to right.
    static QStringList amountElements(const report::Document& doc, const QString& band) {
        // A QMap iterates in ascending key order, so keying by the cell's right edge yields the
        // names from left to right without a separate sort. Two elements with the same right edge
        // would displace each other.
        QMap<double, QString> byX;
        // An element prints once per footer, and its first printing fixes its place; the check on
        // byX.values() passes over the repeats. The caption and the code are left out, since
        // footers() handles the code itself and tests read the caption separately.
        for (const report::Document::Tagged& t : doc.itemsTagged(band))
            if (t.item.kind == report::Item::Text && t.item.element != QStringLiteral("caption") &&
                t.item.element != QStringLiteral("code") && !byX.values().contains(t.item.element))
                byX.insert(t.item.rect.right(), t.item.element);
        return byX.values();
    }
    // Texts come in the order the boxes were shown and without their kind; a test that cares about
    // the kind reads ui.shown() itself.
    QStringList messages() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            out << s.text;
        return out;
    }
};

// A consolidated estimate of two units under one treasury body, behind three budget-wide lines.
QList<Row> estimateRows() {
    // The roll-ups agree with the lines: 1234.56 + 266 + 100 = 1600.56 for the programme, and
    // 1234.56 + 100 = 1334.56 for KEKV 2111. Row order matters too: roll-ups are rows 0 to 2 and
    // unit 101 has rows 3 and 4, which the test of the interrupted print relies on.
    return {total(2200000, 0, 0, 10, {{"SUTVGR", 1600.56}, {"SUTVSGR", 10}}),
            total(2201010, 0, 0, 10, {{"SUTVGR", 1600.56}, {"SUTVSGR", 10}}),
            total(2201010, 0, 2111, 10, {{"SUTVGR", 1334.56}}),
            line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 1234.56}}),
            line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVGR", 266}, {"SUTVSGR", 10}}),
            line(2, 102, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 100}})};
}

// Rounding is applied to each cell on its own: 1600.56 prints as 1 601, and its sum with 10,
// 1610.56, as 1 611. Footers print the same money with kopecks, and a roll-up shows an empty
// special fund as 0 where a unit's line leaves it blank.
TEST_F(FormsTest, ConsolidatedEstimatePrintsTheRollUpsFirstThenTheGroupsWithTheirTotals) {
    makeZdbr(estimateRows());
    // The window is opened beforehand, as it would be while the data is prepared. Otherwise the
    // later check that it isn't visible would pass without the opener having closed it.
    ui.showMessageWindow(QStringLiteral("Формування даних для звіту про розподіл показників річного кошторису ..."));
    ASSERT_TRUE(est::PreviewR_koshtPr());
    ASSERT_EQ(ui.previews().size(), 1);
    // Consolidated forms open at 100 percent; the individual ones are checked for 80.
    EXPECT_EQ(ui.previews()[0].zoomPercent, 100);
    const report::Document& doc = preview();
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    // The roll-up lines: no level, 0 printed; the lines of the units: level, blanks for 0.
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"code=2200000|SUTVGR=1 601|SUTVSGR=10|SUM=1 611",
                           "code=2201010|SUTVGR=1 601|SUTVSGR=10|SUM=1 611",
                           "code=2201010|kekv=2111|SUTVGR=1 335|SUTVSGR=0|SUM=1 335",
                           "level=3|code=2201010|kekv=2111|SUTVGR=1 235|SUM=1 235",
                           "level=3|code=2201010|kekv=2112|SUTVGR=266|SUTVSGR=10|SUM=276",
                           "level=2|code=2201010|kekv=2111|SUTVGR=100|SUM=100"}));
    // No group band around the budget-wide lines: one treasury body, two units.
    EXPECT_EQ(bandTexts(doc, "body.header", "code"), QStringList({"12 05"}));
    // The body's name comes from the book of treasury bodies, found by the key 12 and 5 of the
    // line.
    EXPECT_EQ(bandTexts(doc, "body.header", "name"), QStringList({"Управління ДКСУ у районі"}));
    EXPECT_EQ(bandTexts(doc, "unit.header", "kpol"), QStringList({"101", "102"}));
    EXPECT_EQ(bandTexts(doc, "unit.header", "name"), QStringList({"Школа №1", "Школа №2"}));
    // A unit's totals are the sums of its lines (kopecks shown in totals), the body's the sums of its units.
    EXPECT_EQ(footers(doc, "unit"), QStringList({"(101)|1 500.56|10|1 510.56", "(102)|100|0|100"}));
    // The caption is too long for one line of its cell, so its pieces are joined with blanks. Two
    // units give the phrase twice.
    EXPECT_EQ(bandTexts(doc, "unit.footer", "caption").join(u' '),
              QStringLiteral("Разом щодо розпорядника бюджетних коштів Разом щодо розпорядника бюджетних коштів"));
    // 1600.56 is 1500.56 from unit 101 plus 100 from unit 102. The three budget-wide lines stand
    // before the groups and repeat the same money, so counting them as well would inflate this
    // total several times over.
    EXPECT_EQ(footers(doc, "body"), QStringList({"(12 05)|1 600.56|10|1 610.56"}));
    EXPECT_EQ(bandTexts(doc, "body.footer", "caption"), QStringList({"Разом по органу Варнейства"}));
    EXPECT_TRUE(bandTexts(doc, "kvk.header").isEmpty());
    // The title, the approval block and the signature.
    const QStringList all = lines(doc);
    // Each text has to be a complete printed line, since contains() on a string list compares
    // whole entries. The date lines differ between forms in their underscores, so these strings
    // can't be shared among the tests.
    for (const char* text : {"\"ЗАТВЕРДЖУЮ\"", "Міністр", "( посада )", "П.П. Петренко", "(підпис, ініціали, прізвище)",
                             "М.П. \"____\" _________________20__ року", "Розподіл показників зведених кошторисів",
                             "на 2026 рік", "Код відомчої класифікації видатків та кредитування бюджету (КВК)",
                             "Міністерство освіти", "(найменування розпорядника бюджетних коштів)", "(грн)",
                             "Головний бухгалтер О.О. Бухова", "Стор.1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(bandTexts(doc, "title", "kvk"), QStringList({"220"}));
    // The opener said what it does and closed the message window.
    EXPECT_TRUE(ui.messageLines().contains(QStringLiteral("Формування звіту про розподіл показників звед. річного кошторису ...")));
    EXPECT_FALSE(ui.messageWindowVisible());
    // Success is silent: no box of any kind may have been shown along the way.
    EXPECT_TRUE(ui.shown().isEmpty());
}

// The code column of every form of the register prints the programme (or, under "ТКВМБ", the
// functional) code at its book's width, as the windows show it, on the roll-up lines too; the
// tables keep it as a number without the leading zero.
TEST_F(FormsTest, EveryFormPrintsItsCodesAtTheirBooksWidth) {
    // The amounts are the same on all lines, because codes alone are compared here. They must not
    // be zero, though: the special-fund form drops lines with no special fund, and the plan drops
    // lines with no year total.
    const Row est{{"SUTVGR", 10}, {"SUTVSGR", 5}};
    const Row plan{{"SUTVRR", 10}, {"SUTV1R", 10}};
    // A programme code is filled in for the usual kinds and a functional code under "ТКВМБ", with
    // the other one left at 0. The functional set has no line for a grand total, so all three of
    // its rows print as details.
    const auto rows = [](const Row& a, int sk, bool byKfk) {
        if (byKfk)
            return QList<Row>{total(0, 70000, 0, sk, a), total(0, 70101, 0, sk, a),
                              line(3, 101, 12, 5, 0, 70101, 2111, sk, a)};
        return QList<Row>{total(600000, 0, 0, sk, a), total(610000, 0, 0, sk, a), total(611010, 0, 0, sk, a),
                          line(3, 101, 12, 5, 611010, 0, 2111, sk, a)};
    };
    // Programme codes are padded to seven digits, so the stored 600000 prints as "0600000".
    // Functional codes are padded to six, so 70000 prints as "070000". The last code appears
    // twice: on its roll-up and on the unit's line.
    const QStringList byKpk{"0600000", "0610000", "0611010", "0611010"};
    const QStringList byKfk{"070000", "070101", "070101"};
    const QStringList individualKpk{"0600000", "0610000", "0611010", "0611010"};
    struct Case {
        // This label appears only in failure messages, where it tells which form broke.
        const char* form;
        bool byKfk;
        bool plan;
        std::function<bool()> preview;
        QStringList codes;
    } cases[] = {
        {"estimate", false, false, [] { return est::PreviewR_koshtPr(); }, byKpk},
        {"estimate ТКВМБ", true, false, [] { return est::PreviewR_koshtPr(); }, byKfk},
        {"special fund", false, false, [] { return est::PreviewR_koshtzsfPr(); }, byKpk},
        {"plan", false, true, [] { return est::PreviewR_planPr(); }, byKpk},
        {"plan ТКВМБ", true, true, [] { return est::PreviewR_planPr(); }, byKfk},
        {"individual estimate", false, false, [] { return est::PreviewR_ikoshtPr(); }, individualKpk},
    };
    // Both settings are assigned in each pass, so no case inherits the kind of budget from the one
    // before it.
    for (const Case& c : cases) {
        settings().VidB = c.byKfk ? QStringLiteral("ТКВМБ") : QStringLiteral("ДБ");
        settings().BudgKind = c.byKfk ? QStringLiteral("МБ") : QStringLiteral("ДБ");
        if (c.plan)
            makeZdbm(rows(plan, 11, c.byKfk));
        else
            makeZdbr(rows(est, 10, c.byKfk));
        // Previews pile up during the loop, so the count before the print is the index of the new
        // one.
        const int shown = int(ui.previews().size());
        ASSERT_TRUE(c.preview()) << c.form;
        // This is an ASSERT because the next line reads the preview at that index, which would be
        // out of range had nothing been added.
        ASSERT_EQ(ui.previews().size(), shown + 1) << c.form;
        EXPECT_EQ(bandTexts(preview(shown), "detail", "code"), c.codes) << c.form;
    }
}

// In "грн." a cell is rounded to whole hryvnias: 1234.49 gives "1 234" and 1234.56 gives "1 235".
// In "коп." two decimals show unless the amount is whole, so 1234.00 is "1 234". A zero is blank
// unless the caller asks for it.
TEST_F(FormsTest, AmountCellsFollowTheKopeckSettingWhileTotalsAlwaysShowTheirKopecks) {
    struct Case {
        const char* sumK;
        double value;
        // Roll-up lines of the consolidated forms print their zeros and lines of units don't; this
        // flag is that difference.
        bool zeroShows;
        const char* cell;
    };
    // The value 0.4 shows that the rounded figure decides on the blank: it isn't zero itself, but
    // it rounds to 0 and prints nothing.
    const Case cases[] = {{"грн.", 1234.56, false, "1 235"}, {"грн.", 1234.49, false, "1 234"},
                          {"грн.", 0.4, false, ""},          {"грн.", 0, true, "0"},
                          {"коп.", 1234.50, false, "1 234.50"}, {"коп.", 1234.00, false, "1 234"},
                          {"коп.", 0, false, ""},            {"коп.", 0, true, "0"},
                          {"коп.", -5.25, false, "-5.25"}};
    for (const Case& c : cases) {
        settings().SumK = QString::fromUtf8(c.sumK);
        EXPECT_EQ(est::forms::amountCell(Currency::fromDouble(c.value), c.zeroShows), QString::fromUtf8(c.cell))
            << c.sumK << " " << c.value;
        // Totals do not look at the setting.
        EXPECT_EQ(est::forms::totalText(Currency::fromDouble(1234.56)), QStringLiteral("1 234.56"));
        // A whole total drops its decimals, so "1 235" in a footer means exactly 1235.00 and not a
        // rounded figure.
        EXPECT_EQ(est::forms::totalText(Currency::fromDouble(1235.00)), QStringLiteral("1 235"));
    }
}

// Special fund 0 leaves its cell blank on the first line, while 0.5 prints as "0.50". The footer
// adds 1234.50 and 1234.00 to 2 468.50, and with the 0.50 the sum is exactly 2469, hence no
// decimals there.
TEST_F(FormsTest, KopecksOnTheLinesOfTheConsolidatedEstimate) {
    settings().SumK = QStringLiteral("коп.");
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 1234.50}, {"SUTVSGR", 0}}),
              line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVGR", 1234.00}, {"SUTVSGR", 0.5}})});
    ASSERT_TRUE(est::PreviewR_koshtPr());
    EXPECT_EQ(rowsOf(preview(), "detail"),
              QStringList({"level=3|code=2201010|kekv=2111|SUTVGR=1 234.50|SUM=1 234.50",
                           "level=3|code=2201010|kekv=2112|SUTVGR=1 234|SUTVSGR=0.50|SUM=1 234.50"}));
    EXPECT_EQ(footers(preview(), "unit"), QStringList({"(101)|2 468.50|0.50|2 469"}));
}

// The first row has programme, functional code and KEKV all at 0. Under "ТКВМБ" it becomes the
// departmental header and is left out of the details, so four rows give three detail lines.
TEST_F(FormsTest, TheGrandTotalOfTkvmbPrintsOnlyInTheDepartmentalHeader) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().BudgKind = QStringLiteral("МБ");
    // setValue changes the current row of the table, the one SetUp moved to, and post completes
    // the edit before the form reads it.
    module->dxMemR_ZPBudg.setValue(QStringLiteral("NaVk"), QStringLiteral("Головне управління"));
    module->dxMemR_ZPBudg.post();
    makeZdbr({total(0, 0, 0, 10, {{"SUTVGR", 300}}), total(0, 10000, 0, 10, {{"SUTVGR", 300}}),
              total(0, 10116, 0, 10, {{"SUTVGR", 300}}),
              line(3, 101, 12, 5, 0, 10116, 2111, 10, {{"SUTVGR", 300}})});
    ASSERT_TRUE(est::PreviewR_koshtPr());
    const report::Document& doc = preview();
    EXPECT_EQ(bandTexts(doc, "kvk.header", "caption").join(u' '),
              QStringLiteral("Разом щодо головного розпорядника бюджетних коштів"));
    // Three elements are read one by one and concatenated in column order. The special fund is
    // expected as "0", since a header prints its zeros as roll-up lines do.
    EXPECT_EQ(bandTexts(doc, "kvk.header", "SUTVGR") + bandTexts(doc, "kvk.header", "SUTVSGR") +
                  bandTexts(doc, "kvk.header", "SUM"),
              QStringList({"300", "0", "300"}));
    // The functional code in the code column; the grand total is no line.
    EXPECT_EQ(rowsOf(doc, "detail"), QStringList({"code=010000|SUTVGR=300|SUTVSGR=0|SUM=300",
                                                  "code=010116|SUTVGR=300|SUTVSGR=0|SUM=300",
                                                  "level=3|code=010116|kekv=2111|SUTVGR=300|SUM=300"}));
    EXPECT_EQ(bandTexts(doc, "title", "kvkName"), QStringList({"Головне управління"}));
    // Other kinds have no departmental header.
    settings().VidB = QStringLiteral("ПКВМБ");
    // The same work table is printed again, with nothing but the setting changed. All four rows
    // are then details, the one without codes included.
    ASSERT_TRUE(est::PreviewR_koshtPr());
    EXPECT_TRUE(bandTexts(preview(1), "kvk.header").isEmpty());
    EXPECT_EQ(rowsOf(preview(1), "detail").size(), 4);
}

// Two sources are tried before the fallback. A local budget takes NaVk if it is filled, otherwise
// its department by KVK; a state budget looks for the programme of that KVK. NameR is used when
// the search finds nothing.
TEST_F(FormsTest, TheMainUnitsNameComesFromTheBooksOfItsKind) {
    struct Case {
        const char* vidB;
        int kvk;
        const char* naVk;
        const char* name;
    };
    // The last two cases differ in NaVk alone: KVK 11 is unknown either way, so the name that
    // appears can come from nowhere else.
    const Case cases[] = {{"ДБ", 220, "", "Міністерство освіти"},
                          {"ДБ", 221, "", "Установа за замовчуванням"},
                          {"ПКВМБ", 10, "", "Управління освіти"},
                          {"ПКВМБ", 11, "", "Установа за замовчуванням"},
                          {"ПКВМБ", 11, "Головне управління", "Головне управління"}};
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidB);
        // The one row is rewritten in each pass, so a case with an empty string also clears what
        // an earlier case put there.
        module->dxMemR_ZPBudg.setValue(QStringLiteral("NaVk"), QString::fromUtf8(c.naVk));
        module->dxMemR_ZPBudg.post();
        // Comparing with std::string makes this a comparison of contents; two const char pointers
        // would be compared by address.
        EXPECT_EQ(est::forms::mainUnitName(c.kvk, c.vidB == std::string("ДБ"), c.vidB != std::string("ДБ")),
                  QString::fromUtf8(c.name))
            << c.vidB << " " << c.kvk;
    }
}

// With cxRiv "0" the key is both numbers, so 12 05 and 12 07 are two bodies. With "1" the second
// number is dropped: one body "12", one footer with 10 + 20 = 30, and the name of the body on its
// first line.
TEST_F(FormsTest, UnderCxRivOneARegionIsOneTreasuryBody) {
    QList<Row> rows{line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 10}}),
                    line(3, 102, 12, 7, 2201010, 0, 2111, 10, {{"SUTVGR", 20}})};
    // One table serves both prints, so the difference in grouping can come only from the setting
    // changed between them.
    makeZdbr(rows);
    ASSERT_TRUE(est::PreviewR_koshtPr());
    EXPECT_EQ(bandTexts(preview(0), "body.header", "code"), QStringList({"12 05", "12 07"}));
    settings().cxRiv = QStringLiteral("1");
    ASSERT_TRUE(est::PreviewR_koshtPr());
    EXPECT_EQ(bandTexts(preview(1), "body.header", "code"), QStringList({"12"}));
    EXPECT_EQ(bandTexts(preview(1), "body.header", "name"), QStringList({"Управління ДКСУ у районі"}));
    EXPECT_EQ(footers(preview(1), "body"), QStringList({"(12)|30|0|30"}));
}

// Unit number 101 stands in the book twice, once for each treasury body. A lookup by the unit
// alone would give both headers the same name, so the search has to use the body's number too.
TEST_F(FormsTest, EachLineNamesTheUnitOfItsOwnTreasuryBody) {
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 10}}),
              line(3, 101, 14, 0, 2201010, 0, 2111, 10, {{"SUTVGR", 20}})});
    ASSERT_TRUE(est::PreviewR_koshtPr());
    EXPECT_EQ(bandTexts(preview(), "unit.header", "name"), QStringList({"Школа №1", "Школа №1 (філія)"}));
    EXPECT_EQ(bandTexts(preview(), "body.header", "name"),
              QStringList({"Управління ДКСУ у районі", "Управління ДКСУ області"}));
}

// At 86 characters the name passes the estimate's threshold, and the rule under it moves down. The
// special-fund form and the plan keep it in the same space, so their rules stay where they were.
TEST_F(FormsTest, ALongNameOfTheMainUnitTakesMoreLinesByTheFormsThresholds) {
    const QString longName = QString(86, u'Ж');
    // The forms are opened directly here and not through their openers, so the copy of the
    // treasury bodies' book has to be made by hand before open().
    est::forms::copyUzl(folder);
    auto ruleTop = [&](auto& form) {
        // The form is opened again for each measurement, so that a name changed in between reaches
        // the title.
        form.open(*data, QString());
        const report::Document doc = form.layout();
        return doc.itemsTagged("title", "kvkName.rule").at(0).item.rect.top();
    };
    // The special fund of 5 is there for the breakdown, which would otherwise have no line to
    // print.
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 10}, {"SUTVSGR", 5}})});
    makeZdbm({line(3, 101, 12, 5, 2201010, 0, 2111, 11, {{"SUTVRR", 10}})});
    TfrmR_koshtPr estimate;
    TfrmR_koshtzsfPr special;
    TfrmR_planPr plan;
    // These have to be measured before the name is replaced below, as they are what the later
    // positions are compared with.
    const double shortEstimate = ruleTop(estimate), shortSpecial = ruleTop(special), shortPlan = ruleTop(plan);
    // SetUp moves only the budget table to its first row, so this table is positioned here before
    // setValue. Its one row is the programme that names KVK 220.
    module->dxMemR_ZPP.first();
    module->dxMemR_ZPP.setValue(QStringLiteral("Namep"), longName);
    module->dxMemR_ZPP.post();
    // The margin of 2 asks for a real shift and not a rounding difference; the other two forms are
    // held to an equal position.
    EXPECT_GT(ruleTop(estimate), shortEstimate + 2);
    EXPECT_DOUBLE_EQ(ruleTop(special), shortSpecial);
    EXPECT_DOUBLE_EQ(ruleTop(plan), shortPlan);
}

// The line for KEKV 2111 has general-fund money alone and disappears. The remaining one splits as
// 50 = 30 + 15 + 5, with 30 made of S101R and S102R, and 15 of S203R.
TEST_F(FormsTest, TheSpecialFundBreakdownShowsTheLinesWithSpecialFundAmounts) {
    makeZdbr({total(2200000, 0, 0, 10, {{"SUTVGR", 100}, {"SUTVSGR", 50}, {"SUTVSR", 50}, {"S101R", 50}}),
              line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 100}}),
              line(3, 101, 12, 5, 2201010, 0, 2112, 10,
                             {{"SUTVSGR", 50}, {"SUTVSR", 30}, {"S101R", 20}, {"S102R", 10}, {"SUTVDR", 15}, {"S203R", 15},
                              {"SUTVIR", 5}})});
    // This call prints the estimate first and the breakdown second, hence preview(1) for the form
    // under test.
    est::PreviewKoshtForms(est::FormMode::Consolidated);
    ASSERT_EQ(ui.previews().size(), 2);
    const report::Document& doc = preview(1);
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"code=2200000|SUTVSGR=50|SUTVSR=50|S101R=50|S102R=0|S103R=0|S104R=0|SUTVDR=0|S201R=0|"
                           "S202R=0|S203R=0|SUTVIR=0",
                           "kekv=2112|level=3|code=2201010|SUTVSGR=50|SUTVSR=30|S101R=20|S102R=10|SUTVDR=15|S203R=15|"
                           "SUTVIR=5"}));
    EXPECT_EQ(bandTexts(doc, "unit.footer", "caption").join(u' '), QStringLiteral("Разом щодо розпор.бюдж.коштів"));
    // The amounts run in column order: the whole 50, then 30 with its four parts 20, 10, 0, 0,
    // then 15 with 0, 0, 15, then 5. The roll-up's 50 isn't added, or the first figure would be
    // 100.
    EXPECT_EQ(footers(doc, "unit"), QStringList({"(101)|50|30|20|10|0|0|15|0|0|15|5"}));
    const QStringList all = lines(doc);
    EXPECT_TRUE(all.contains(QStringLiteral("Зведення показників спеціального фонду на 2026 рік")));
    EXPECT_TRUE(all.contains(QStringLiteral("М.П. \"____\" _______________20___ року")));
    // Captions wrap inside narrow cells, so the pieces are joined without a separator before
    // searching. A blank between them would split the codes and words looked for.
    for (const char* caption : {"25010100", "25010400", "25020300", "Інші надходження", "Показ-ники"})
        EXPECT_TRUE(bandTexts(doc, "columnHeader").join(QString()).contains(QString::fromUtf8(caption))) << caption;
    // The copy of the treasury bodies' book went with the breakdown's preview.
    EXPECT_FALSE(files::exists(path("Uzl.Dbf")));
}

// A missing special fund is an ordinary case: the estimate still prints and no box appears.
// Removing the book copy is tied to the breakdown's own preview, so with no such preview the copy
// is still in the folder.
TEST_F(FormsTest, ABreakdownWithoutSpecialFundShowsNothingAndLeavesTheBookCopy) {
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 100}})});
    est::PreviewKoshtForms(est::FormMode::Consolidated);
    EXPECT_EQ(ui.previews().size(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(files::exists(path("Uzl.Dbf")));
}

// The tables exist but hold no rows, which differs from a missing table: the result is an
// information text and not a load error.
TEST_F(FormsTest, EmptyEstimateAndPlanSayThereIsNothing) {
    makeZdbr({});
    makeZdbm({});
    EXPECT_FALSE(est::PreviewR_koshtPr());
    EXPECT_FALSE(est::PreviewR_planPr());
    EXPECT_FALSE(est::PreviewR_ikoshtPr());
    EXPECT_FALSE(est::PreviewR_iplanPr());
    // Five openers refuse, yet four messages are expected below, because the breakdown returns
    // false without a word.
    EXPECT_FALSE(est::PreviewR_ikoshtzsfPr());
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_EQ(messages(), QStringList(4, est::kFormNoData));
    EXPECT_FALSE(ui.messageWindowVisible());
}

// Two different failures, a work table that isn't there and a book that can't be copied, have to
// end alike: false returned, one error box each, no preview, and the message window closed.
TEST_F(FormsTest, AMissingWorkTableOrBookFailsWithoutPreview) {
    ui.showMessageWindow(QStringLiteral("Формування даних ..."));
    EXPECT_FALSE(est::PreviewR_koshtPr());  // no ZdbrTmp.dbf
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 100}})});
    // The source book is deleted, not the copy in the work folder. The work table now exists, so
    // the book is the one thing left that can fail.
    QFile::remove(ndiPath("Uzl.dbf"));
    EXPECT_FALSE(est::PreviewR_ikoshtPr());  // no book to copy
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_EQ(ui.shown().size(), 2);
    for (const Shown& s : ui.shown()) {
        EXPECT_EQ(s.kind, ia::BoxKind::Error);
        // The text contains a bare carriage return as its line break, so the comparison fails if
        // it is changed to a newline.
        EXPECT_EQ(s.text, QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!"));
    }
    EXPECT_FALSE(ui.messageWindowVisible());
}

// Group totals are kept in the form while it prints, and an exception skips the point where a
// group ends. The next print therefore has to start them from 0 itself: if unit 101's first line
// survived, its footer would read 2 735.12 instead of 1 500.56.
TEST_F(FormsTest, APrintThatStoppedPartWayLeavesNothingInTheNextPrintsTotals) {
    makeZdbr(estimateRows());
    TfrmR_koshtPr form;
    est::forms::copyUzl(folder);
    // open() loads the rows and build() sets up the report. The row source is replaced only after
    // both, so neither of them can put another one over it.
    form.open(*data, QString());
    form.build();
    // The print stops on the second line of unit 101, after its first line was counted.
    const int rows = form.qrZdbrTmp.rowCount();
    // Rows 0 to 2 are the roll-ups and row 3 is unit 101's first line, so throwing at row 4 leaves
    // that unit half counted. Other rows are moved to as usual, so everything up to that point
    // prints normally.
    form.report.setData(rows, [&form](int row) {
        if (row == 4)
            throw std::runtime_error("stopped");
        form.moveTo(row);
    });
    EXPECT_THROW(form.report.layout(), std::runtime_error);
    // The call goes to the form this time and not to its report, and has to print all the rows
    // again in spite of the source set above.
    const report::Document doc = form.layout();
    EXPECT_EQ(footers(doc, "unit"), QStringList({"(101)|1 500.56|10|1 510.56", "(102)|100|0|100"}));
    EXPECT_EQ(footers(doc, "body"), QStringList({"(12 05)|1 600.56|10|1 610.56"}));
    // And a print after a whole one starts from 0 too.
    EXPECT_EQ(footers(form.layout(), "unit"), footers(doc, "unit"));
}

// A year total of 0 drops a line even if a month holds an amount: the 7 in SUTV1R appears neither
// in the details nor in the footer, where the month stays at 10.
TEST_F(FormsTest, ThePlanCountsAndPrintsOnlyLinesWithAYearTotal) {
    // The year total agrees with its months, 10 + 110 = 120.
    const Row months{{"SUTVRR", 120}, {"SUTV1R", 10}, {"SUTV12R", 110}};
    makeZdbm({total(2200000, 0, 0, 11, months),
              line(3, 101, 12, 5, 2201010, 0, 2111, 11, months),
              line(3, 101, 12, 5, 2201010, 0, 2112, 11, {{"SUTVRR", 0}, {"SUTV1R", 7}})});
    ui.showMessageWindow(QStringLiteral("Формування даних для звіту про розподіл показників звед. поміс. плану ..."));
    ASSERT_TRUE(est::PreviewR_planPr());
    const report::Document& doc = preview();
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"code=2200000|SUTVRR=120|SUTV1R=10|SUTV2R=0|SUTV3R=0|SUTV4R=0|SUTV5R=0|SUTV6R=0|SUTV7R=0|"
                           "SUTV8R=0|SUTV9R=0|SUTV10R=0|SUTV11R=0|SUTV12R=110",
                           "level=3|code=2201010|kekv=2111|SUTVRR=120|SUTV1R=10|SUTV12R=110"}));
    // Thirteen amounts follow the code: the year, then twelve months, ten of them 0. The roll-up
    // isn't added, so the year stays 120.
    EXPECT_EQ(footers(doc, "unit"), QStringList({"(101)|120|10|0|0|0|0|0|0|0|0|0|0|110"}));
    const QStringList all = lines(doc);
    EXPECT_TRUE(all.contains(
        QStringLiteral("Розподіл показників зведених планів асигнувань загального фонду державного бюджету")));
    EXPECT_TRUE(all.contains(QStringLiteral("(за винятком надання кредитів з державного бюджету)")));
    EXPECT_TRUE(all.contains(QStringLiteral("М.П. \"____\" ________________20__ року")));
    // The caption is searched by part, since a header cell may hold more than the month's name.
    EXPECT_FALSE(bandTexts(doc, "columnHeader").filter(QStringLiteral("грудень")).isEmpty());
    EXPECT_TRUE(ui.messageLines().contains(QStringLiteral("Формування звіту про розподіл показників звед. поміс. плану ...")));
    // The plan copies the book for itself and removes it after its preview.
    EXPECT_FALSE(files::exists(path("Uzl.Dbf")));

    // Under "ТКВМБ" the lines with a functional code print, also one without a year total.
    settings().VidB = QStringLiteral("ТКВМБ");
    // The second line again has a month but no year total. Under "ТКВМБ" it keeps its place with
    // level, code and KEKV, but its amounts stay blank, the 7 included.
    makeZdbm({line(3, 101, 12, 5, 0, 10116, 2111, 11, months),
              line(3, 101, 12, 5, 0, 10116, 2112, 11, {{"SUTVRR", 0}, {"SUTV1R", 7}})});
    ASSERT_TRUE(est::PreviewR_planPr());
    EXPECT_EQ(rowsOf(preview(1), "detail"),
              QStringList({"level=3|code=010116|kekv=2111|SUTVRR=120|SUTV1R=10|SUTV12R=110", "level=3|code=010116|kekv=2112"}));
    // The line that printed without amounts isn't counted either: the first month is 10 and not
    // 17.
    EXPECT_EQ(footers(preview(1), "unit"), QStringList({"(101)|120|10|0|0|0|0|0|0|0|0|0|0|110"}));
}

// The row kind chooses the wording: 11 for allocations of the general fund, 22 for granting
// credits, 24 for their repayment, 12 and 23 for the special fund. The flag switches between state
// and local budgets.
TEST_F(FormsTest, PlanTitlesFollowTheRowKindOfTheFirstLine) {
    struct Case {
        int skr;
        bool state;
        // Each list holds the three title lines from top to bottom. A title that needs fewer ends
        // in an empty string, so the year stands second or third depending on the kind.
        QStringList consolidated, individual;
    };
    const QString year = QStringLiteral("на 2026 рік");
    // This note belongs to the special-fund titles alone. Kind 11 has a different note, about
    // credits, and carries it in the consolidated plan but not in the individual one.
    const QString except = QStringLiteral("(за винятком власних надходжень бюджетних установ та відповідних видатків)");
    const Case cases[] = {
        {11, false,
         {"Розподіл показників зведених планів асигнувань загального фонду місцевих бюджетів",
          "(за винятком надання кредитів з місцевих бюджетів)", year},
         {"План асигнувань загального фонду місцевих бюджетів", year, ""}},
        {22, true,
         {"Розподіл показників зведених планів надання кредитів із загального фонду державного бюджету", year, ""},
         {"План надання кредитів із загального фонду державного бюджету", year, ""}},
        {24, false,
         {"Розподіл показників зведених планів повернення кредитів із загального фонду місцевих бюджетів", year, ""},
         {"План повернення кредитів із загального фонду місцевих бюджетів", year, ""}},
        {12, true,
         {"Розподіл показників зведених планів спеціального фонду державного бюджету", except, year},
         {"План спеціального фонду державного бюджету", except, year}},
        {23, false,
         {"Розподіл показників зведених планів спеціального фонду місцевих бюджетів", except, year},
         {"План спеціального фонду місцевих бюджетів", except, year}},
    };
    // Both functions are called directly, so the wording is tested without printing a page for
    // each kind.
    for (const Case& c : cases) {
        EXPECT_EQ(est::forms::consolidatedPlanTitle(c.skr, c.state, 2026), c.consolidated) << c.skr;
        EXPECT_EQ(est::forms::individualPlanTitle(c.skr, c.state, 2026), c.individual) << c.skr;
    }
    // On the page: a plan whose first line is of kind 23 carries the special-fund title.
    settings().VidB = QStringLiteral("ПКВМБ");
    // BudgKind is still "ДБ" from SetUp, and yet the title speaks of local budgets: for this form
    // VidB is what decides.
    makeZdbm({line(3, 101, 12, 5, 210150, 0, 2111, 23, {{"SUTVRR", 5}})});
    ASSERT_TRUE(est::PreviewR_planPr());
    EXPECT_EQ(bandTexts(preview(), "title", "title1"),
              QStringList({"Розподіл показників зведених планів спеціального фонду місцевих бюджетів"}));
    EXPECT_EQ(bandTexts(preview(), "title", "title3"), QStringList({year}));
}

// --- individual forms

// The estimate of unit 101: one roll-up over the department, two programmes with their lines.
QList<Row> individualRows(double a, double b) {
    // Roll-ups here carry the unit's own number and treasury body, unlike total(), and are known
    // by KEKV 0. The same money appears on up to three levels, so the approved sum has to take one
    // level: adding all the rows would give three times a + b.
    return {line(3, 101, 12, 5, 2200000, 0, 0, 10, {{"SUTVGR", a + b}}),
            line(3, 101, 12, 5, 2201010, 0, 0, 10, {{"SUTVGR", a}}),
            line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", a}}),
            line(3, 101, 12, 5, 2201020, 0, 0, 10, {{"SUTVGR", b}}),
            line(3, 101, 12, 5, 2201020, 0, 2111, 10, {{"SUTVGR", b}})};
}

// A second programme of 0 shows a difference from the consolidated form: its roll-up prints too,
// but its zero amounts stay blank.
TEST_F(FormsTest, IndividualEstimateOfTheStateBudget) {
    makeZdbr(individualRows(1234.56, 0));
    ui.showMessageWindow(QStringLiteral("Формування даних ..."));
    ASSERT_TRUE(est::PreviewR_ikoshtPr());
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews()[0].zoomPercent, 80);
    const report::Document& doc = preview();
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    EXPECT_EQ(rowsOf(doc, "detail"),
              QStringList({"code=2200000|SUTVGR=1 235|SUM=1 235", "code=2201010|SUTVGR=1 235|SUM=1 235",
                           "code=2201010|kekv=2111|SUTVGR=1 235|SUM=1 235", "code=2201020",
                           "code=2201020|kekv=2111"}));
    // The approved sum rounded to hryvnias, its words with the kopecks.
    EXPECT_EQ(bandTexts(doc, "title", "approval.sum"), QStringList({"Затверджений у сумі 1 235 грн."}));
    // The figure and the words deliberately disagree in precision: 1234.56 is rounded to 1 235 in
    // the figure, while the words keep its 56 kopecks.
    EXPECT_TRUE(bandTexts(doc, "title", "approval.words").join(u' ').endsWith(QStringLiteral("56 коп.")));
    // A state budget has an empty budget block.
    EXPECT_TRUE(bandTexts(doc, "title", "budgetKind").isEmpty());
    EXPECT_TRUE(bandTexts(doc, "title", "budgetKind.caption").isEmpty());
    EXPECT_TRUE(bandTexts(doc, "title", "budgetName.caption").isEmpty());
    // Rules aren't texts, so bandTexts would be empty for them in any case. Their absence has to
    // be checked on the tagged items themselves.
    EXPECT_TRUE(doc.itemsTagged("title", "budgetKind.rule").isEmpty());
    EXPECT_TRUE(doc.itemsTagged("title", "budgetName.rule").isEmpty());
    // The heading.
    EXPECT_EQ(bandTexts(doc, "title", "kvkName"), QStringList({"Міністерство освіти"}));
    EXPECT_EQ(bandTexts(doc, "title", "kpol"), QStringList({"101"}));
    EXPECT_EQ(bandTexts(doc, "title", "kpolName"), QStringList({"Школа №1"}));
    EXPECT_TRUE(doc.itemsTagged("title", "kpolName").at(0).item.font.italic);
    EXPECT_EQ(bandTexts(doc, "title", "uzl"), QStringList({"12 05"}));
    EXPECT_EQ(bandTexts(doc, "title", "uzlName"), QStringList({"Управління ДКСУ у районі"}));
    const QStringList all = lines(doc);
    for (const char* text : {"Кошторис", "на 2026 рік", "(грн.)", "М.П. \"____\" _________________20___р.",
                             "Керівник установи К.К. Керівна", "Головний бухгалтер О.О. Бухова",
                             "   \"____\" ___________________20___р.", "М.П.", "Стор.1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(doc.itemsTagged("pageFooter", "pageNumber").at(0).item.font.bold);
    EXPECT_FALSE(ui.messageWindowVisible());
    EXPECT_TRUE(ui.messageLines().contains(QStringLiteral("Формування звіту про розподіл показників річного кошторису ...")));
}

// The whole is 1234.50 in all three tables, but each holds it on different levels. The figure
// rounds up to 1 235, while the words keep 1234 hryvnias and 50 kopecks.
TEST_F(FormsTest, TheApprovedSumIsTheWholeEstimateUnderEveryKindOfBudget) {
    struct Case {
        const char* budgKind;
        const char* vidB;
        QList<Row> rows;
        const char* sum;
        const char* words;
        QStringList codes;
    };
    // "ДБ": one department, the roll-up line carries the whole.
    const QList<Row> db = individualRows(1000, 234.5);
    // "ПКВМБ": two programmes, no line above them.
    const QList<Row> pkvmb{line(3, 101, 12, 5, 210150, 0, 0, 10, {{"SUTVGR", 1000}}),
                           line(3, 101, 12, 5, 210150, 0, 2111, 10, {{"SUTVGR", 1000}}),
                           line(3, 101, 12, 5, 210160, 0, 0, 10, {{"SUTVGR", 200}, {"SUTVSGR", 34.5}}),
                           line(3, 101, 12, 5, 210160, 0, 2111, 10, {{"SUTVGR", 200}, {"SUTVSGR", 34.5}})};
    // "ТКВМБ": two sections.
    const QList<Row> tkvmb{line(3, 101, 12, 5, 0, 10000, 0, 10, {{"SUTVGR", 1000}}),
                           line(3, 101, 12, 5, 0, 10116, 0, 10, {{"SUTVGR", 1000}}),
                           line(3, 101, 12, 5, 0, 10116, 2111, 10, {{"SUTVGR", 1000}}),
                           line(3, 101, 12, 5, 0, 20000, 0, 10, {{"SUTVGR", 234.5}}),
                           line(3, 101, 12, 5, 0, 20100, 0, 10, {{"SUTVGR", 234.5}}),
                           line(3, 101, 12, 5, 0, 20100, 2111, 10, {{"SUTVGR", 234.5}})};
    // In "ДБ" the one department row holds 1234.5. In "ПКВМБ" two programme rows add up, 1000 +
    // 200 + 34.5, and in "ТКВМБ" two section rows, 1000 + 234.5. Deeper rows repeat these amounts;
    // taking just the first row would give 1000 in the last two cases.
    const Case cases[] = {
        {"ДБ", "ДБ", db, "1 235", "Одна тисяча двісті тридцять чотири грн. 50 коп.",
         {"2200000", "2201010", "2201010", "2201020", "2201020"}},
        {"МБ", "ПКВМБ", pkvmb, "1 235", "Одна тисяча двісті тридцять чотири грн. 50 коп.",
         {"0210150", "0210150", "0210160", "0210160"}},
        {"МБ", "ТКВМБ", tkvmb, "1 235", "Одна тисяча двісті тридцять чотири грн. 50 коп.",
         {"010000", "010116", "010116", "020000", "020100", "020100"}},
    };
    // One preview is added per case, so the counter follows its index.
    int n = 0;
    for (const Case& c : cases) {
        settings().BudgKind = QString::fromUtf8(c.budgKind);
        settings().VidB = QString::fromUtf8(c.vidB);
        makeZdbr(c.rows);
        ASSERT_TRUE(est::PreviewR_ikoshtPr()) << c.vidB;
        const report::Document& doc = preview(n++);
        EXPECT_EQ(bandTexts(doc, "title", "approval.sum"),
                  QStringList({QStringLiteral("Затверджений у сумі ") + QString::fromUtf8(c.sum) + QStringLiteral(" грн.")}))
            << c.vidB;
        EXPECT_EQ(bandTexts(doc, "title", "approval.words").join(u' '), QString::fromUtf8(c.words)) << c.vidB;
        QStringList codes = bandTexts(doc, "detail", "code");
        EXPECT_EQ(codes, c.codes) << c.vidB;
    }
}

// A local budget fills the block that a state budget leaves empty: the kind, the budget's name
// from dxMemR_ZPBudg, and a caption and rule under it.
TEST_F(FormsTest, TheLocalBudgetsBlockAndTheNameOfAMissingDepartment) {
    settings().BudgKind = QStringLiteral("МБ");
    settings().VidB = QStringLiteral("ПКВМБ");
    makeZdbr({line(3, 101, 12, 5, 210150, 0, 2111, 10, {{"SUTVGR", 10}})});
    ASSERT_TRUE(est::PreviewR_ikoshtPr());
    const report::Document& doc = preview();
    EXPECT_EQ(bandTexts(doc, "title", "budgetKind"), QStringList({"місцевий"}));
    EXPECT_EQ(bandTexts(doc, "title", "budgetKind.caption"), QStringList({"(вид бюджету)"}));
    EXPECT_EQ(bandTexts(doc, "title", "budgetName"), QStringList({"Бюджет міста"}));
    EXPECT_EQ(bandTexts(doc, "title", "budgetName.caption"), QStringList({"(назва бюджету)"}));
    // The rule has to be there exactly once; the state budget's test expects none.
    EXPECT_EQ(doc.itemsTagged("title", "budgetName.rule").size(), 1);
    // KVK 220 is not among the local budgets' departments.
    EXPECT_EQ(bandTexts(doc, "title", "kvkName"), QStringList({"Установа за замовчуванням"}));
}

// There is no roll-up in this table, so the approved sum is built from the lines: 1234.50 and
// 1234.00 - 2468.50 = -1234.50 make exactly 0. A zero estimate still prints its figure and its
// words.
TEST_F(FormsTest, IndividualKopecksZeroesAndALongPosition) {
    settings().SumK = QStringLiteral("коп.");
    // The position is cut to 125 characters, so 5 of these 130 never print.
    settings().PKer = QString(130, u'П');
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 1234.50}, {"SUTVSGR", 0}}),
              line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVGR", 1234.00}, {"SUTVSGR", -2468.5}})});
    ASSERT_TRUE(est::PreviewR_ikoshtPr());
    const report::Document& doc = preview();
    EXPECT_EQ(rowsOf(doc, "detail"), QStringList({"code=2201010|kekv=2111|SUTVGR=1 234.50|SUM=1 234.50",
                                                  "code=2201010|kekv=2112|SUTVGR=1 234|SUTVSGR=-2 468.50|SUM=-1 234.50"}));
    EXPECT_EQ(bandTexts(doc, "title", "approval.sum"), QStringList({"Затверджений у сумі 0 грн."}));
    EXPECT_EQ(bandTexts(doc, "title", "approval.words").join(u' '), QStringLiteral("Нуль грн. 00 коп."));
    // The position wraps over several lines of the title; joined without a separator, the pieces
    // have to give back exactly 125 letters.
    EXPECT_EQ(bandTexts(doc, "title", "approval.position").join(QString()), QString(125, u'П'));
}

// A half is rounded away from zero, so -234.5 prints as -235. The words are made from the amount
// without its sign, with "Мінус" put before them, which is why the next word keeps its capital
// letter.
TEST_F(FormsTest, ANegativeApprovedSumPrintsItsFigureAndMinusWithTheWords) {
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", -234.5}})});
    EXPECT_TRUE(est::PreviewR_ikoshtPr());
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_TRUE(ui.shown().isEmpty());
    const report::Document& doc = preview(0);
    EXPECT_EQ(bandTexts(doc, "title", "approval.sum"), QStringList({"Затверджений у сумі -235 грн."}));
    EXPECT_EQ(bandTexts(doc, "title", "approval.words").join(u' '),
              QStringLiteral("Мінус Двісті тридцять чотири грн. 50 коп."));
}

// The breakdown's approved sum is 50, the special fund alone, without the 9 of the general fund.
// The line for KEKV 2112 has no special fund and is dropped. Zeros are blank on the roll-up too,
// as in the individual estimate.
TEST_F(FormsTest, IndividualBreakdownAndPlan) {
    makeZdbr({line(3, 101, 12, 5, 2201010, 0, 0, 10, {{"SUTVGR", 9}, {"SUTVSGR", 50}, {"SUTVSR", 50}}),
              line(3, 101, 12, 5, 2201010, 0, 2111, 10, {{"SUTVGR", 9}, {"SUTVSGR", 50}, {"SUTVSR", 50}}),
              line(3, 101, 12, 5, 2201010, 0, 2112, 10, {{"SUTVGR", 100}})});
    est::PreviewKoshtForms(est::FormMode::Individual);
    ASSERT_EQ(ui.previews().size(), 2);
    const report::Document& zsf = preview(1);
    EXPECT_EQ(ui.previews()[1].zoomPercent, 80);
    EXPECT_EQ(zsf.pages[0].orientation(), QPageLayout::Landscape);
    EXPECT_EQ(rowsOf(zsf, "detail"), QStringList({"code=2201010|SUTVSGR=50|SUTVSR=50",
                                                  "code=2201010|kekv=2111|SUTVSGR=50|SUTVSR=50"}));
    EXPECT_EQ(bandTexts(zsf, "title", "approval.sum"), QStringList({"Затверджений у сумі 50 грн."}));
    EXPECT_TRUE(lines(zsf).contains(QStringLiteral("Зведення показників спеціального фонду на 2026 рік")));
    // Each pair of prints has to clean up after itself; the plan below makes its own copy of the
    // book and is checked for removing it as well.
    EXPECT_FALSE(files::exists(path("Uzl.Dbf")));

    // Row kind 12 on the first line is what gives the plan its special-fund title and the note
    // under it.
    makeZdbm({line(3, 101, 12, 5, 2201010, 0, 0, 12, {{"SUTVRR", 70}, {"SUTV3R", 70}}),
              line(3, 101, 12, 5, 2201010, 0, 2111, 12, {{"SUTVRR", 70}, {"SUTV3R", 70}})});
    // The mode goes through the text of the setting here, so the conversion is exercised together
    // with the print.
    est::PreviewPlanForm(est::formModeOf(QStringLiteral("інд.")));
    ASSERT_EQ(ui.previews().size(), 3);
    const report::Document& plan = preview(2);
    EXPECT_EQ(rowsOf(plan, "detail"), QStringList({"code=2201010|SUTVRR=70|SUTV3R=70",
                                                   "code=2201010|kekv=2111|SUTVRR=70|SUTV3R=70"}));
    EXPECT_EQ(bandTexts(plan, "title", "title1"), QStringList({"План спеціального фонду державного бюджету"}));
    EXPECT_EQ(bandTexts(plan, "title", "title2"),
              QStringList({"(за винятком власних надходжень бюджетних установ та відповідних видатків)"}));
    EXPECT_EQ(bandTexts(plan, "title", "title3"), QStringList({"на 2026 рік"}));
    EXPECT_EQ(bandTexts(plan, "title", "approval.sum"), QStringList({"Затверджений у сумі 70 грн."}));
    EXPECT_FALSE(files::exists(path("Uzl.Dbf")));
    EXPECT_TRUE(ui.shown().isEmpty());
}

// From the year table through the builders to the pages, in both modes of the estimate kind.
TEST_F(FormsTest, TheBuildersWorkTablesPrintInBothModes) {
    // The year table is created from its schema under the name expected for 2026, so it has to
    // agree with the date set in SetUp.
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zzdb.Dbf"));
    schema::createTable(*def, path(QStringLiteral("Zvdb_26.dbf")));
    {
        // The inner block ends the file object's life before the builders run, so the rows are
        // written and the file is closed by the time they open it.
        dbf::DbfFile file(path(QStringLiteral("Zvdb_26.dbf")), dbf::DbfFile::ReadWrite);
        for (const auto& [kekv, sum] : {std::pair{2111, 1000.0}, std::pair{2120, 220.4}}) {
            const Row r{{"BUDGET", "9900000000"}, {"SRK", 3},   {"KVK", 220},   {"KPOL", 101},  {"UZL", 12},
                        {"VZL", 5},               {"KPK", 2201010}, {"KFK", 0}, {"KEKV", kekv}, {"SK", 10},
                        {"SUTVG", sum}};
            // append() takes values by position, so they are collected in the order of the
            // schema's fields. Fields not named in r go in as empty variants.
            QVariantList values;
            for (const dbf::Field& f : def->fields)
                values << r.value(f.name);
            file.append(values);
        }
    }
    // Both modes print from the same work table, so each build has to be followed by its own print
    // before the next build replaces the rows.
    est::acFormKoshtV2(1);
    est::PreviewKoshtForms(est::FormMode::Consolidated);
    est::acFormKoshtI(1);
    est::PreviewKoshtForms(est::FormMode::Individual);
    ASSERT_EQ(ui.previews().size(), 2);  // no special fund: no breakdowns
    // Two source rows become seven lines: three roll-ups by programme level, one per KEKV for the
    // whole budget, and the two lines of the unit. 1000 + 220.40 prints as 1 220 here, and with
    // its kopecks in the footer below.
    EXPECT_EQ(rowsOf(preview(0), "detail"),
              QStringList({"code=2200000|SUTVGR=1 220|SUTVSGR=0|SUM=1 220", "code=2201000|SUTVGR=1 220|SUTVSGR=0|SUM=1 220",
                           "code=2201010|SUTVGR=1 220|SUTVSGR=0|SUM=1 220",
                           "code=2201010|kekv=2111|SUTVGR=1 000|SUTVSGR=0|SUM=1 000",
                           "code=2201010|kekv=2120|SUTVGR=220|SUTVSGR=0|SUM=220",
                           "level=3|code=2201010|kekv=2111|SUTVGR=1 000|SUM=1 000",
                           "level=3|code=2201010|kekv=2120|SUTVGR=220|SUM=220"}));
    EXPECT_EQ(footers(preview(0), "unit"), QStringList({"(101)|1 220.40|0|1 220.40"}));
    // The individual table has three roll-ups and two lines; it needs no budget-wide part, as it
    // covers one unit.
    EXPECT_EQ(bandTexts(preview(1), "detail", "code"),
              QStringList({"2200000", "2201000", "2201010", "2201010", "2201010"}));
    EXPECT_EQ(bandTexts(preview(1), "title", "approval.sum"), QStringList({"Затверджений у сумі 1 220 грн."}));
    EXPECT_EQ(bandTexts(preview(1), "title", "approval.words").join(u' '),
              QStringLiteral("Одна тисяча двісті двадцять грн. 40 коп."));
    EXPECT_EQ(bandTexts(preview(1), "title", "kpolName"), QStringList({"Школа №1"}));
    EXPECT_TRUE(ui.shown().isEmpty());
}

// These are the texts the setting holds, full stop included.
TEST_F(FormsTest, TheModeOfTheSetting) {
    EXPECT_EQ(est::formModeOf(QStringLiteral("звед.")), est::FormMode::Consolidated);
    EXPECT_EQ(est::formModeOf(QStringLiteral("інд.")), est::FormMode::Individual);
}

// Wherever a page of the consolidated estimate or plan breaks, a group line (a treasury body's, a
// spending unit's) goes to the next page with the first line under it: the first unit's lines grow
// one by one until the next groups' lines have stood at every place at the foot of a page.
TEST_F(FormsTest, AGroupLineGoesOverToTheNextPageWithItsFirstLine) {
    // Each step adds one line to the first unit and pushes the following groups down by one line.
    // A range of 31 lengths is used because the place where a page ends isn't known here and
    // differs between the three forms.
    for (int n = 30; n <= 60; ++n) {
        QList<Row> annual, monthly;
        // The second entry begins a new unit under the same treasury body, and the third a new
        // body and a new unit together, so both a single group line and two in a row reach the
        // foot of a page.
        for (const auto& [kpol, uzl, vzl, count] : {std::tuple{101, 12, 5, n}, std::tuple{102, 12, 5, 3},
                                                    std::tuple{101, 14, 0, 3}})
            for (int k = 0; k < count; ++k) {
                // Adding 1 to k keeps the special fund above 0 even on the first line, so the
                // breakdown prints as many lines as the estimate. The varying KEKV keeps the lines
                // apart.
                annual << line(3, kpol, uzl, vzl, 2201010, 0, 2100 + k, 10, {{"SUTVGR", 70 + k}, {"SUTVSGR", k + 1}});
                monthly << line(3, kpol, uzl, vzl, 2201010, 0, 2100 + k, 11, {{"SUTVRR", 70 + k}, {"SUTV3R", 70 + k}});
            }
        makeZdbr(annual);
        makeZdbm(monthly);
        // Previews of earlier lengths stay in the list, so the new three are counted from here.
        const int before = int(ui.previews().size());
        est::PreviewKoshtForms(est::FormMode::Consolidated);
        est::PreviewPlanForm(est::FormMode::Consolidated);
        // The three are the estimate, its breakdown and the plan. On failure the last box shown is
        // printed, since it usually holds the reason.
        ASSERT_EQ(int(ui.previews().size()), before + 3)
            << (ui.shown().isEmpty() ? "" : ui.shown().last().text.toStdString());
        for (int i = before; i < before + 3; ++i) {
            // With up to 93 documents checked in this test, a failure would be hard to place
            // without the length and the form in its trace.
            SCOPED_TRACE("lines of the first unit " + std::to_string(n) + ", form " + std::to_string(i - before));
            printcheck::expectNoGroupLineLast(preview(i));
            printcheck::expectNothingAlone(preview(i));
        }
    }
}

// The consolidated and individual estimate and plan forms printed as they are handed over: the
// longest names the books allow and lines enough for more than a page; nothing cut, no total or
// signature without its table.
TEST_F(FormsTest, EveryFormPrintsTheLongestNamesWholeAndKeepsItsSignaturesWithTheTable) {
    // The lengths are read from the book's own fields, so the test follows a field that is made
    // wider or narrower.
    const QString unit = printcheck::longName(printcheck::fieldWidth("Fpo.dbf", "NPOP"), "Установа");
    const QString body = printcheck::longName(printcheck::fieldWidth("Uzl.dbf", "NAMEK"), "Орган");
    const QString programme = printcheck::longName(printcheck::fieldWidth("Pklvid.dbf", "NAMEP"), "Програма");
    const QString position = printcheck::longName(125, "Посада");
    QVariantList f = fpo(101, 12, unit);
    // Index 11 is the narrower of the two name fields, so it gets as much of the name as fits;
    // index 12 keeps the full length.
    f[11] = unit.left(printcheck::fieldWidth("Fpo.dbf", "NPO"));
    fill(QStringLiteral("Fpo.dbf"), {f});
    fill(QStringLiteral("Uzl.dbf"), {uzl(12, 5, body)});
    // This row is added beside the one from SetUp, so the department keeps its short name and the
    // programme gets the long one.
    module->dxMemR_ZPP.appendRow({2201010, programme});
    Settings& st = settings();
    // The positions have 125 characters because longer ones are cut by the form, and a cut text
    // could not be found whole on the page.
    st.PKer = st.PKeru = st.PBuh = position;
    st.Ker = st.Keru = st.Buh = QStringLiteral("Іваненко-Петренко Олександра Володимирівна");

    // The roll-ups' 5000 isn't the sum of the 70 lines below. That does no harm here, since this
    // test looks at layout and never at amounts.
    QList<Row> annual{line(3, 101, 12, 5, 2200000, 0, 0, 10, {{"SUTVGR", 5000}, {"SUTVSGR", 50}, {"SUTVSR", 50}}),
                      line(3, 101, 12, 5, 2201010, 0, 0, 10, {{"SUTVGR", 5000}, {"SUTVSGR", 50}, {"SUTVSR", 50}})};
    QList<Row> monthly{line(3, 101, 12, 5, 2200000, 0, 0, 12, {{"SUTVRR", 5000}, {"SUTV3R", 5000}}),
                       line(3, 101, 12, 5, 2201010, 0, 0, 12, {{"SUTVRR", 5000}, {"SUTV3R", 5000}})};
    // Seventy lines are more than a page holds, so the signatures come after a page break and can
    // be checked for standing with part of the table.
    for (int k = 0; k < 70; ++k) {
        annual << line(3, 101, 12, 5, 2201010, 0, 2100 + k, 10, {{"SUTVGR", 70 + k}, {"SUTVSGR", k + 1}, {"SUTVSR", k + 1}});
        monthly << line(3, 101, 12, 5, 2201010, 0, 2100 + k, 12, {{"SUTVRR", 70 + k}, {"SUTV3R", 70 + k}});
    }
    makeZdbr(annual);
    makeZdbm(monthly);
    est::PreviewKoshtForms(est::FormMode::Individual);
    est::PreviewPlanForm(est::formModeOf(QStringLiteral("інд.")));
    ASSERT_EQ(ui.previews().size(), 3) << (ui.shown().isEmpty() ? "" : ui.shown().first().text.toStdString());
    // The list holds just the three individual forms at this point; the consolidated ones are
    // printed after this loop and checked in their own.
    for (int i = 0; i < ui.previews().size(); ++i) {
        SCOPED_TRACE(i);
        printcheck::expectHandedOverWhole(preview(i), {unit, position, st.Ker});
    }
    // The consolidated forms over the same lines: the unit and the treasury body in their group lines.
    est::PreviewKoshtForms(est::FormMode::Consolidated);
    // The same two tables are printed again without rebuilding. Their roll-ups carry a unit and a
    // treasury body, so in the consolidated forms they fall inside the groups.
    est::PreviewPlanForm(est::FormMode::Consolidated);
    ASSERT_EQ(ui.previews().size(), 6) << (ui.shown().isEmpty() ? "" : ui.shown().last().text.toStdString());
    // Their column captions break no word (the landscape forms' level column is the narrowest).
    QStringList captions;
    // Captions are taken from the form specifications themselves, so a changed heading is checked
    // without editing this test.
    for (auto spec : {est::forms::consolidatedEstimateSpec, est::forms::consolidatedSpecialSpec,
                      est::forms::consolidatedPlanSpec})
        for (const est::forms::HeaderCaption& c : spec().captions)
            captions << c.text;
    // Previews 3 to 5 are the consolidated forms; 0 to 2 were checked above.
    for (int i = 3; i < 6; ++i) {
        SCOPED_TRACE(i);
        // No text is demanded on the page as a whole here. The long names stand in group lines, so
        // the next check looks at them wherever they were printed.
        printcheck::expectHandedOverWhole(preview(i), {});
        printcheck::expectWholeWherePrinted(preview(i), {unit, body});
        printcheck::expectWordsWhole(preview(i), QStringLiteral("columnHeader"), captions);
    }
}

}  // namespace
