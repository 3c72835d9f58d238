// The register's checks: the fold of annual codes, the work tables row by row, the three
// protocols on the page model, the supplied schedules and the failures.

#include "data/BookFixture.h"
#include "estimates/KoshtChecks.h"
#include "estimates/clKoshtZfCheckPr.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clRvSfCheckPr.h"
#include "estimates/clRvdbCheckPr.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "support/RegisterDayFixture.h"
#include "schema/Schema.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>

#include <ostream>

// Runs the estimate checks end to end on small DBF tables built in the test folder and compares
// the stored work tables, previewed documents and message boxes with literal values. Data goes
// from a year table, and for some checks a supplied schedule, through a fill step into a work
// table, which a preview function turns into a document. Settings, folder files and the recorded
// boxes and previews are shared state, so the year table is made before the register opens and
// boxes are cleared before the step under test. PrintTo stands in QString's global namespace,
// where GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Row = QVariantMap;
using BoxKind = ia::BoxKind;

// Year table behind kind index 0 of the register; index 1 reads Zkdb_26.dbf and index 2
// Zpdb_26.dbf.
const QString kZvdb = QStringLiteral("Zvdb_26.dbf");

// The using-declarations make makeTable and path public here, because the spoil lambdas of the
// failure tests call them through a plain ChecksTest reference.
class ChecksTest : public RegisterDayTest {
public:
    using RegisterDayTest::makeTable;
    using RegisterDayTest::path;

    // The baseline is the state budget in both settings. VidB decides whether the special-fund
    // schedule check follows and which programme column is printed, BudgKind whether amounts show
    // kopecks; tests of other budgets override one or both after this.
    void SetUp() override {
        RegisterDayTest::SetUp();
        settings().VidB = QStringLiteral("ДБ");
        settings().BudgKind = QStringLiteral("ДБ");
        settings().Vrosp = QStringLiteral("звед.");
        settings().NameR = QStringLiteral("Управління фінансів");
        cancelEntryDialogs();
    }

    // Each year table, whichever kind it serves, gets the layout of Zzdb.Dbf, so a test picks the
    // kind by file name alone.
    void makeYear(const QString& name, const QList<Row>& rows) {
        makeTable(name, schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields, rows);
    }
    // Unlike makeYear, the layout is looked up by the file's own name, so the name must be one the
    // schema lists as supplied, such as Rvdb_26.dbf.
    void makeSupplied(const QString& name, const QList<Row>& rows) {
        makeTable(name, schema::findSuppliedTable(name)->fields, rows);
    }

    // A row of the year table: unit 123 of department 100, programme 1234567.
    static Row year(int kekv, int sk, double annual, double special, double plan, int kpol = 123) {
        // SK tells what a row means: in kind 1, 10 is an annual estimate with its amounts in SUTVG
        // and SUTVSG, 11 the general-fund plan and 12 the special-fund plan, both with the amount
        // in SUTVR. Monthly and S columns are not set here; a test that needs them adds them to
        // the returned map.
        return {{"BUDGET", "2600000000"}, {"SRK", 3},      {"KVK", 100},      {"KPOL", kpol}, {"UZL", 5},
                {"VZL", 1},               {"KPK", 1234567}, {"KFK", 0},        {"KEKV", kekv}, {"SK", sk},
                {"SUTVG", annual},        {"SUTVSG", special}, {"SUTVR", plan}};
    }

    // The rows of a table in stored order as "a|b|c" (NULL as "").
    QStringList stored(const QString& table, const QString& columns) {
        // There is no ORDER BY on purpose of the comparison: the expected lists also pin the order
        // in which the fill step wrote its rows.
        return dataRows(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + sql::Connection::tableName(table));
    }

    // The texts of one element of a band over the whole previewed document.
    static QStringList tagged(const report::Document& doc, const QString& band, const QString& element) {
        // Items other than text are skipped, so rules or frames under the same tag don't disturb
        // the comparison. An element repeated in the band gives one entry per occurrence, in
        // document order.
        QStringList out;
        for (const auto& t : doc.itemsTagged(band, element))
            if (t.item.kind == report::Item::Text)
                out << t.item.text;
        return out;
    }
    // Pages are joined without a separator, so a search works wherever a page break falls.
    static QStringList allLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
    }
    // The texts cut at their element: a protocol must show every caption and amount whole.
    static QStringList clipped(const report::Document& doc) {
        // A non-null clip marks a text that did not fit. The element name is put before the text
        // so that a failed comparison with the empty list shows which column is too narrow.
        QStringList out;
        for (const report::Page& p : doc.pages)
            for (const report::Item& i : p.items)
                if (i.kind == report::Item::Text && !i.clip.isNull())
                    out << i.element + u':' + i.text;
        return out;
    }
    // Texts in the order shown; comparing the whole list also catches a box too many.
    QStringList boxTexts() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            out << s.text;
        return out;
    }

    // An open register on the year table already made.
    std::unique_ptr<TfrmR_Kosht> openRegister(int kindIndex = 0) {
        // The constructor starts on index 0, so the combo is touched just for the other kinds.
        // Boxes raised while opening are dropped, leaving those of the check itself; previews are
        // not cleared, which is why looping tests count them from a starting value.
        auto w = std::make_unique<TfrmR_Kosht>();
        if (kindIndex != 0)
            w->cxNrgl->setCurrentIndex(kindIndex);
        ui.clearShown();
        return w;
    }
};

// The expected strings of the fold test follow this column order, so a change here shifts each of
// them.
const QString kFundColumns =
    QStringLiteral("BUDGET, KVKR, KPOL, UZL, VZL, KPK, KFK, KEKVR, SKR, SUTVGR, SUTVSGR, SUTVRR");

// --- the fold --------------------------------------------------------------------------------------

TEST(ChecksFold, AnnualCodesFoldIntoThePlanCodes) {
    // The first rows hit the ends of ranges and single codes, the last ones sit just outside. For
    // example 2271 and 2275 fold into 2270, while 2270 itself and 2276 give 0, which means the row
    // is left out. A plan code is therefore not automatically a valid annual code.
    const struct {
        int annual;
        int plan;
    } cases[] = {
        {2210, 5000}, {2240, 5000}, {2250, 5000}, {2260, 5000}, {2410, 5000}, {2630, 5000}, {2800, 5000},
        {9000, 5000}, {2111, 2110}, {2112, 2110}, {2120, 2120}, {2220, 2220}, {2230, 2230}, {2271, 2270},
        {2275, 2270}, {2281, 2281}, {2282, 2282}, {2710, 2700}, {2730, 2700},
        // outside every range: no part in the fund checks
        {2310, 0},    {2110, 0},    {2211, 0},    {2270, 0},    {2276, 0},    {2700, 0},    {9001, 0},
        {2239, 0},    {2409, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(est::foldedCode(c.annual), c.plan) << c.annual;
    // The sequence of the fold table is checked as well as its content: 5000 comes first although
    // it is the largest code, and the work table lists its folded rows the same way.
    QVector<int> order;
    for (const est::FoldLine& l : est::foldTable())
        order << l.planCode;
    EXPECT_EQ(order, (QVector<int>{5000, 2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700}));
}

// --- the fund checks' work table -----------------------------------------------------------------

TEST_F(ChecksTest, KindOneFoldsAnnualRowsAndCopiesThePlanRowsOfTheFund) {
    // Rows 2800 and 2210 both fold into 5000, giving 100 + 50 = 150 general and 5 special; 2111
    // and 2112 give 30 + 20 = 50 under 2110. Row 2310 disappears, and unit 124 keeps a line of its
    // own because sums don't cross units.
    makeYear(kZvdb, {
                        year(2800, 10, 50, 5, 0),
                        year(2111, 10, 30, 0, 0),
                        year(2210, 10, 100, 0, 0),
                        year(2112, 10, 20, 0, 0),
                        year(2310, 10, 7, 0, 0),  // folds nowhere
                        year(5000, 11, 0, 0, 150),
                        year(5000, 12, 0, 0, 5),
                        year(2110, 11, 0, 0, 50),
                        year(2282, 10, 1, 0, 0, 124),
                    });
    // Common start of the expected rows: BUDGET and KVKR, the first two of kFundColumns.
    const QString b = QStringLiteral("2600000000|100|");
    // For the general fund the plan rows of kind 11 follow the folded annual rows, copied with
    // their code and amount unchanged.
    est::fillFundCheck(1, u'Z');
    EXPECT_EQ(stored(est::kFundCheckTable, kFundColumns),
              (QStringList{b + "123|5|1|1234567|0|5000|10|150|5|0", b + "123|5|1|1234567|0|2110|10|50|0|0",
                           b + "124|5|1|1234567|0|2282|10|1|0|0", b + "123|5|1|1234567|0|5000|11|0|0|150",
                           b + "123|5|1|1234567|0|2110|11|0|0|50"}));
    // The second fill must replace the first: the kind 11 rows are gone and the kind 12 row stands
    // in their place. The annual rows are identical, since each carries the amounts of both funds.
    est::fillFundCheck(1, u'S');
    EXPECT_EQ(stored(est::kFundCheckTable, kFundColumns),
              (QStringList{b + "123|5|1|1234567|0|5000|10|150|5|0", b + "123|5|1|1234567|0|2110|10|50|0|0",
                           b + "124|5|1|1234567|0|2282|10|1|0|0", b + "123|5|1|1234567|0|5000|12|0|0|5"}));
}

// Kind 2 pairs annual rows 20 with plan rows 22 or 23, kind 3 pairs 21 with 24 or 25, the second
// number being the special fund. Code 4111 must arrive unchanged, as these kinds bypass the fold.
TEST_F(ChecksTest, KindsTwoAndThreeCopyTheirRowsWithoutFold) {
    const struct {
        int kindIndex;
        const char* table;
        QChar fund;
        QStringList sks;  // the row kinds in the work table
    } cases[] = {
        {1, "Zkdb_26.dbf", u'Z', {"20", "22"}},
        {1, "Zkdb_26.dbf", u'S', {"20", "23"}},
        {2, "Zpdb_26.dbf", u'Z', {"21", "24"}},
        {2, "Zpdb_26.dbf", u'S', {"21", "25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QList<Row> rows;
        // The amount equals the row kind, so the last comparison proves that each copied row kept
        // its own amount. The kinds of the other tables are mixed in to show that they are
        // filtered out.
        for (int sk : {20, 21, 22, 23, 24, 25, 10, 11, 12})
            rows << year(4111, sk, sk, 0, 0);
        makeYear(QString::fromLatin1(c.table), rows);
        // The combo index counts from 0, the kind passed to the fill from 1.
        est::fillFundCheck(c.kindIndex + 1, c.fund);
        EXPECT_EQ(stored(est::kFundCheckTable, QStringLiteral("SKR")), c.sks);
        EXPECT_EQ(stored(est::kFundCheckTable, QStringLiteral("KEKVR, SUTVGR")),
                  (QStringList{"4111|" + c.sks[0], "4111|" + c.sks[1]}));
    }
}

// --- the fund protocol --------------------------------------------------------------------------

TEST_F(ChecksTest, GeneralFundProtocolPrintsOnlyTheLinesThatDiffer) {
    // The deviation is annual minus plan: 100 + 50 folded into 5000 against 140 leaves 10, against
    // 160 leaves -10. At 150 no line is printed, yet the protocol still appears with its totals.
    const struct {
        double plan;
        QStringList deviations;  // the printed lines' deviation
        const char* total;
    } cases[] = {
        {150, {}, "0"},
        {140, {"10"}, "10"},
        {160, {"-10"}, "-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        // The 999 belongs to the special-fund plan; if it leaked into the general check, the plan
        // total below would be wrong.
        makeYear(kZvdb, {year(2210, 10, 100, 0, 0), year(2800, 10, 50, 0, 0), year(5000, 11, 0, 0, c.plan),
                         year(5000, 12, 0, 0, 999)});
        auto w = openRegister();
        // Previews pile up over the loop, so the new one is recognised by the count growing by
        // exactly one.
        const int before = int(ui.previews().size());
        est::acCheckZfExecute(*w);
        EXPECT_TRUE(ui.shown().isEmpty()) << boxTexts().join('/').toStdString();
        ASSERT_EQ(ui.previews().size(), before + 1);
        const report::Document& doc = ui.previews().last().document;
        EXPECT_EQ(tagged(doc, "detail", "deviation"), c.deviations);
        // The annual total is 150 in all three cases, including the one without lines, so the
        // summary must add up agreeing lines too.
        EXPECT_EQ(tagged(doc, "summary", "annual"), QStringList{"150"});
        EXPECT_EQ(tagged(doc, "summary", "plan"), QStringList{QString::number(c.plan)});
        EXPECT_EQ(tagged(doc, "summary", "deviation"), QStringList{QString::fromLatin1(c.total)});
        EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    }
}

TEST_F(ChecksTest, FundProtocolTitleColumnsAndLine) {
    makeYear(kZvdb, {year(2111, 10, 100, 40, 0), year(2112, 10, 20, 0, 0), year(2110, 11, 0, 0, 100),
                     year(2110, 12, 0, 0, 30)});
    auto w = openRegister();
    est::acCheckZfExecute(*w);
    est::acCheckSfExecute(*w);
    ASSERT_EQ(ui.previews().size(), 2);
    // References into the preview list are taken after both checks have run, so no later preview
    // can move the documents they point to.
    const report::Document& z = ui.previews()[0].document;
    const QStringList lines = z.lineTexts(0);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"ПРОТОКОЛ відхилень", "річного кошторису від помісячного плану асигнувань",
                                            "( загальний фонд )", "(грн.)"}));
    EXPECT_TRUE(lines.contains("1 2 3 4 5 6 7 8 9")) << lines.join('\n').toStdString();
    EXPECT_EQ(tagged(z, "columnHeader", "caption5"), QStringList{"КПК"});
    // 2111 and 2112 make one 2110 line.
    EXPECT_EQ(allLines(z).filter("2110"), QStringList{"100 123 5 1 1234567 2110 120 100 20"});
    // The empty element name stands for footer texts that carry no name of their own.
    EXPECT_EQ(tagged(z, "pageFooter", QString()).join(' '), "Стор.1");
    EXPECT_EQ(clipped(z), QStringList());
    const report::Document& s = ui.previews()[1].document;
    EXPECT_EQ(s.lineTexts(0)[2], "( спеціальний фонд )");
    EXPECT_EQ(allLines(s).filter("2110"), QStringList{"100 123 5 1 1234567 2110 40 30 10"});
    // The state budget's kind 1 goes on to the special-fund schedule, missing here.
    EXPECT_EQ(boxTexts(), QStringList{est::kNoSpecialSchedule});
}

// The heading depends on the row kind alone: 10 to 12 give appropriations, 20, 22 and 23 the
// granting of credits, 21, 24 and 25 their repayment. Note that 21 goes with 24 and 25, not with
// its neighbours.
TEST_F(ChecksTest, TitleFollowsTheRowKindOfTheFirstLine) {
    const struct {
        int sk;
        const char* heading;
    } cases[] = {
        {10, "річного кошторису від помісячного плану асигнувань"},
        {11, "річного кошторису від помісячного плану асигнувань"},
        {12, "річного кошторису від помісячного плану асигнувань"},
        {20, "річного кошторису від помісячного плану надання кредитів"},
        {22, "річного кошторису від помісячного плану надання кредитів"},
        {23, "річного кошторису від помісячного плану надання кредитів"},
        {21, "річного кошторису від помісячного плану повернення кредитів"},
        {24, "річного кошторису від помісячного плану повернення кредитів"},
        {25, "річного кошторису від помісячного плану повернення кредитів"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmKoshtZfCheckPr::kindHeading(c.sk), QString::fromUtf8(c.heading)) << c.sk;

    // Kind 2 on screen: the title follows the first line's kind.
    makeYear(QStringLiteral("Zkdb_26.dbf"), {year(4111, 20, 10, 0, 0), year(4111, 22, 0, 0, 4)});
    // Index 1 opens the register on Zkdb_26.dbf. The annual row 20 and the plan row 22 share code
    // 4111 and print as one line, 10 - 4 = 6.
    auto w = openRegister(1);
    est::acCheckZfExecute(*w);
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews()[0].document.lineTexts(0)[1], "річного кошторису від помісячного плану надання кредитів");
    EXPECT_EQ(allLines(ui.previews()[0].document).filter("4111"), QStringList{"100 123 5 1 1234567 4111 10 4 6"});
}

// Two settings act separately: VidB picks the programme or the functional code for the fifth
// column, BudgKind picks the amount mask. The deviation is 100.5 - 100 = 0.5, printed as 0.50 for
// a local budget and as 1 by the whole-number mask of the state budget.
TEST_F(ChecksTest, ProgrammeColumnAndMasksFollowTheBudget) {
    Row line = year(2111, 10, 100.5, 0, 0);
    line["KFK"] = 250404;
    Row plan = year(2110, 11, 0, 0, 100);
    plan["KFK"] = 250404;
    makeYear(kZvdb, {line, plan});
    const struct {
        const char* vidb;
        const char* kind;
        const char* caption;
        const char* code;
        const char* deviation;
        const char* total;
    } cases[] = {
        {"ПКВМБ", "МБ", "КПК", "1234567", "0.50", "0.50"},
        {"ТКВМБ", "МБ", "КФК", "250404", "0.50", "0.50"},
        {"ДБ", "ДБ", "КПК", "1234567", "1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidb);
        settings().VidB = QString::fromUtf8(c.vidb);
        settings().BudgKind = QString::fromUtf8(c.kind);
        // The fill and the preview are called directly, without a register, so the loop tests the
        // document for each setting apart from the form and the follow-up schedule check.
        est::fillFundCheck(1, u'Z');
        ui.clearShown();
        PreviewKoshtZfCheckPr(QStringLiteral("Z"));
        const report::Document& doc = ui.previews().last().document;
        EXPECT_EQ(tagged(doc, "columnHeader", "caption5"), QStringList{QString::fromUtf8(c.caption)});
        EXPECT_EQ(tagged(doc, "detail", "programme"), QStringList{QString::fromUtf8(c.code)});
        EXPECT_EQ(tagged(doc, "detail", "deviation"), QStringList{QString::fromUtf8(c.deviation)});
        EXPECT_EQ(tagged(doc, "summary", "deviation"), QStringList{QString::fromUtf8(c.total)});
    }
}

// Leaving the keys out of the map stores no value in UZL and VZL. There is no plan row, so the
// line differs by 10 and is sure to be printed.
TEST_F(ChecksTest, NullCodesPrintAsZero) {
    Row a = year(2210, 10, 10, 0, 0);
    a.remove("UZL");
    a.remove("VZL");
    makeYear(kZvdb, {a});
    est::fillFundCheck(1, u'Z');
    PreviewKoshtZfCheckPr(QStringLiteral("Z"));
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(tagged(ui.previews()[0].document, "detail", "UZL"), QStringList{"0"});
    EXPECT_EQ(tagged(ui.previews()[0].document, "detail", "VZL"), QStringList{"0"});
}

// The year table has a row, but 2310 folds into no plan code, so the work table stays empty. That
// is a plain message, not a failure, and no preview opens.
TEST_F(ChecksTest, EmptyWorkTableSaysThereIsNothing) {
    makeYear(kZvdb, {year(2310, 10, 10, 0, 0)});
    auto w = openRegister();
    est::acCheckZfExecute(*w);
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList{"Інформація відсутня !"});
}

// Whatever breaks the fill, the user gets one common text. The special-fund check is used because
// it would otherwise go on to the schedule: a single box and no preview show that the run stops at
// the first failure.
TEST_F(ChecksTest, FundCheckFailuresShowTheirTextAndNoProtocol) {
    const struct {
        const char* what;
        std::function<void(ChecksTest&)> spoil;
    } cases[] = {
        {"template missing", [](ChecksTest& t) { QFile::remove(t.path("ZZdbch.Dbf")); }},
        {"year table missing", [](ChecksTest& t) { QFile::remove(t.path(kZvdb)); }},
        {"year table of another layout",
         [](ChecksTest& t) {
             t.makeTable(kZvdb, {dbf::Field{QStringLiteral("KVK"), 'N', 3, 0}}, {{{"KVK", 1}}});
         }},
        {"year table of garbage",
         [](ChecksTest& t) {
             // WriteOnly truncates the file, so the text replaces the whole table, header
             // included. A failed ASSERT here leaves the lambda, not the test.
             QFile f(t.path(kZvdb));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a table at all");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The year table and the template are made anew in each pass, because the case before has
        // removed or damaged one of them.
        makeYear(kZvdb, {year(2210, 10, 100, 0, 0)});
        schema::makeFixture(folder, {QStringLiteral("ZZdbch.Dbf")});
        auto w = openRegister();
        // The damage comes after the register has opened on a good table, so the failure belongs
        // to the check and not to the opening.
        c.spoil(*this);
        est::acCheckSfExecute(*w);
        EXPECT_TRUE(ui.previews().isEmpty());
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text, "Неможливо загрузити файл\r помилкова структура або невірні дані!");
    }
}

// --- the special-fund schedule ------------------------------------------------------------------

TEST_F(ChecksTest, SpecialFundScheduleWorkTableAndProtocol) {
    // Estimate rows of one programme are summed: S101 gives 50 + 20 = 70 and S102 gives 10. The
    // row with 1000 in S101 has no special amount and must not count, otherwise the total would
    // read 1070.
    Row a = year(2210, 10, 0, 60, 0);
    a["S101"] = 50;
    a["S102"] = 10;
    Row b = year(2800, 10, 0, 20, 0);
    b["S101"] = 20;
    Row generalOnly = year(2210, 10, 70, 0, 0);
    generalOnly["S101"] = 1000;  // SUTVSG 0: not an estimate of the special fund
    Row other = year(2210, 10, 0, 5, 0);
    other["KPK"] = 7654321;
    other["S203"] = 5;
    makeYear(kZvdb, {a, b, generalOnly, other, year(5000, 12, 0, 0, 80)});
    // Each code goes to its own column by lookup: 25010100 to the first, 25010200 to the second,
    // 25020200 to the sixth, 25020300 to the seventh. Code 25019999 belongs to none, so its row
    // must not reach the work table.
    makeSupplied(QStringLiteral("Rvsf_26.dbf"), {
                                                    {{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25010100}, {"S1", 75}},
                                                    {{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25020200}, {"S1", 3}},
                                                    {{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25020300}, {"S1", 9}},
                                                    {{"KVK", 100}, {"KPK", 1111111}, {"KFK", 25010200}, {"S1", 4}},
                                                    {{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25019999}, {"S1", 1}},
                                                });
    auto w = openRegister();
    est::acCheckSfExecute(*w);
    EXPECT_TRUE(ui.shown().isEmpty()) << boxTexts().join('/').toStdString();
    // The fund protocol comes first and the schedule protocol second, hence index 1 below.
    ASSERT_EQ(ui.previews().size(), 2);

    // Estimate rows come first, with KFK empty, SK 10 and the seven estimate columns filled or
    // NULL; the seven schedule columns after them are 0. Schedule rows follow with their KFK, no
    // SK and the halves swapped. The 5 from S203 lands in the seventh estimate column.
    EXPECT_EQ(stored(est::kSpecialCheckTable, QStringLiteral("*")),
              (QStringList{"100|1234567||10|70|10||||||0|0|0|0|0|0|0",
                           "100|7654321||10|||||||5|0|0|0|0|0|0|0",
                           "100|1234567|25010100||0|0|0|0|0|0|0|75|0|0|0|0|0|0",
                           "100|1111111|25010200||0|0|0|0|0|0|0|0|4|0|0|0|0|0",
                           "100|1234567|25020200||0|0|0|0|0|0|0|0|0|0|0|0|3|0",
                           "100|1234567|25020300||0|0|0|0|0|0|0|0|0|0|0|0|0|9"}));

    const report::Document& doc = ui.previews()[1].document;
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Portrait);
    const QStringList lines = allLines(doc);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Протокол відхилення",
                                            "кошторису спеціального фонду від розпису витрат головного розпорядника коштів",
                                            "КВК 100", "(грн.)"}));
    EXPECT_TRUE(lines.contains("25010100 25010200 25010300 25010400 25020100 25020200")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("25020300").isEmpty());
    // The protocol sorts by programme, although the work table holds 1111111 after the other two.
    EXPECT_EQ(tagged(doc, "schedule", "KPK"), (QStringList{"1111111", "1234567", "7654321"}));
    EXPECT_EQ(clipped(doc), QStringList());
    // The code 25020300 is in the work table but neither in the lines nor in the total.
    EXPECT_EQ(lines.mid(lines.indexOf("1111111 Розпис витрат 0 4 0 0 0 0")),
              (QStringList{"1111111 Розпис витрат 0 4 0 0 0 0", "Кошторис 0 0 0 0 0 0", "Відхилення 0 4 0 0 0 0",
                           "1234567 Розпис витрат 75 0 0 0 0 3", "Кошторис 70 10 0 0 0 0", "Відхилення 5 -10 0 0 0 3",
                           "7654321 Розпис витрат 0 0 0 0 0 0", "Кошторис 0 0 0 0 0 0", "Відхилення 0 0 0 0 0 0",
                           "Всього відхилення 5 -6 0 0 0 3", "Стор.1"}));
}

// BudgKind stays at the state budget throughout, so the cases show that VidB and the kind decide.
// In the last two cases the file is absent and nothing is said, because the schedule isn't needed
// there.
TEST_F(ChecksTest, SpecialFundScheduleOnlyForTheStateBudgetOfKindOne) {
    makeYear(kZvdb, {year(2210, 10, 0, 10, 0)});
    makeYear(QStringLiteral("Zkdb_26.dbf"), {year(4111, 20, 0, 10, 0)});
    const struct {
        const char* vidb;
        int kindIndex;
        bool withSchedule;
        int previews;
        QStringList texts;
    } cases[] = {
        {"ДБ", 0, false, 1,
         {"Перевірка кошторису на відповідність розпису витрат не можлива через відсутність файла розпису витрат СФ!"}},
        {"ДБ", 0, true, 2, {}},
        {"ПКВМБ", 0, true, 1, {}},
        {"ТКВМБ", 0, false, 1, {}},
        {"ДБ", 1, false, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vidb) + " " + std::to_string(c.kindIndex));
        settings().VidB = QString::fromUtf8(c.vidb);
        // A schedule made by an earlier case would hide the missing-file message, so it is removed
        // first.
        QFile::remove(path("Rvsf_26.dbf"));
        if (c.withSchedule)
            makeSupplied(QStringLiteral("Rvsf_26.dbf"), {{{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25010100}, {"S1", 10}}});
        auto w = openRegister(c.kindIndex);
        const int before = int(ui.previews().size());
        est::acCheckSfExecute(*w);
        EXPECT_EQ(ui.previews().size() - before, c.previews);
        EXPECT_EQ(boxTexts(), c.texts);
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(ui.shown()[0].kind, BoxKind::Error);
        }
    }
}

// --- the schedule of appropriations -------------------------------------------------------------

TEST_F(ChecksTest, ScheduleCheckNeedsLoadedDataAndTheSchedule) {
    // The two conditions are tested in the order the check applies them: first data loaded by
    // acExecExecute, then the presence of the schedule file.
    makeYear(kZvdb, {year(2210, 10, 10, 0, 0)});
    auto w = openRegister();
    est::acCheckRvExecute(*w);
    EXPECT_EQ(boxTexts(), QStringList{"Потрібно завантажити дані!"});
    ui.clearShown();
    w->acExecExecute();
    ui.clearShown();
    est::acCheckRvExecute(*w);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0], (Shown{BoxKind::Error, "Error", "Відсутній файл річного розпису видатків !"}));
    EXPECT_TRUE(ui.previews().isEmpty());
    // The missing schedule must be noticed before the work table is created, so no half-made file
    // is left behind.
    EXPECT_FALSE(files::exists(path(est::kScheduleCheckTable)));
}

// Estimate rows are summed over units, 100 + 5 = 105 for 2210, and the schedule is added with its
// sign reversed. Adding up the rows of one code and row kind then gives the deviation: 105 - 105 =
// 0 for 2210.
TEST_F(ChecksTest, ScheduleCheckWorkTableAndProtocol) {
    Row annual = year(2210, 10, 100, 20, 0);
    Row annual2 = year(2210, 10, 5, 0, 0, 124);  // another unit: summed by programme and code
    Row month = year(5000, 11, 0, 0, 40);
    month["SUTV1"] = 30;
    month["SUTV12"] = 10;
    Row extra = year(2240, 10, 8, 0, 0);  // no schedule row
    makeYear(kZvdb, {annual, month, annual2, extra});
    // The arguments after the row kind are the general amount, the special amount, the plan and
    // January; the other months stay NULL. The functional code 250404 is given so that the test
    // can see it dropped.
    const auto sched = [](int kekv, int sk, double g, double s, double r, double m1) {
        return Row{{"BUDGET", "2600000000"}, {"KVK", 100}, {"KPK", 1234567}, {"KFK", 250404}, {"KEKV", kekv},
                   {"SK", sk}, {"SUTVG", g}, {"SUTVSG", s}, {"SUTVR", r}, {"SUTV1", m1}};
    };
    makeSupplied(QStringLiteral("Rvdb_26.dbf"),
                 {sched(2210, 10, 105, 20, 0, 0), sched(5000, 11, 0, 0, 40, 40), sched(2800, 10, 3, 0, 0, 0)});
    auto w = openRegister();
    w->acExecExecute();
    ui.clearShown();
    est::acCheckRvExecute(*w);
    EXPECT_TRUE(ui.shown().isEmpty()) << boxTexts().join('/').toStdString();
    ASSERT_EQ(ui.previews().size(), 1);

    // Unit columns are empty because the sums cross units. KFK is 0 in the schedule rows as well,
    // though the file holds 250404: under this budget the match runs on KPK, and a differing KFK
    // would split lines that belong together.
    EXPECT_EQ(stored(est::kScheduleCheckTable,
                     QStringLiteral("BUDGET, SRKR, KVKR, KPOLR, UZLR, VZLR, KPK, KFK, KEKV, SK, SUTVGR, SUTVSGR, "
                                    "SUTVR, SUTV1R, SUTV12R")),
              (QStringList{"2600000000||100||||1234567|0|2210|10|105|20|0||",
                           "2600000000||100||||1234567|0|2240|10|8|0|0||",
                           "2600000000||100||||1234567|0|5000|11|0|0|40|30|10",
                           "2600000000||100||||1234567|0|2210|10|-105|-20|0|0|",
                           "2600000000||100||||1234567|0|5000|11|0|0|-40|-40|",
                           "2600000000||100||||1234567|0|2800|10|-3|0|0|0|"}));

    const report::Document& doc = ui.previews()[0].document;
    EXPECT_EQ(doc.pages[0].orientation(), QPageLayout::Landscape);
    const QStringList lines = allLines(doc);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"Бюджет 2600000000 100", "Управління фінансів",
                                            "Протокол відхилень кошторису від розпису",
                                            "( Сума відхилень (не введено \"-\", введено зайве \"+\") )", "(грн.)"}));
    EXPECT_EQ(tagged(doc, "columnHeader", "caption1"), QStringList{"КПК"});
    EXPECT_EQ(tagged(doc, "columnHeader", "number18"), QStringList{"18"});
    EXPECT_EQ(clipped(doc), QStringList());
    // Estimate minus schedule; the agreeing 2210 line is not printed; row kind 10 before 11.
    EXPECT_EQ(tagged(doc, "detail", "KEKV"), (QStringList{"2240", "2800", "5000"}));
    EXPECT_EQ(lines.filter(QRegularExpression("^1234567 ")),
              (QStringList{"1234567 2240 10 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                           "1234567 2800 10 -3 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                           "1234567 5000 11 0 0 0 -10 0 0 0 0 0 0 0 0 0 0 10"}));
}

}  // namespace

namespace {

// The mirror case of the previous test: KFK is the key and KPK is stored as 0 even for the
// schedule row that has 1234567. Without that the two rows would not meet in one line of 100.25 -
// 100 = 0.25.
TEST_F(ChecksTest, ScheduleCheckUnderTkvmbMatchesByFunctionalCodeInKopecks) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().BudgKind = QStringLiteral("МБ");
    Row annual = year(2210, 10, 100.25, 0, 0);
    annual["KPK"] = 0;
    annual["KFK"] = 250404;
    makeYear(kZvdb, {annual});
    makeSupplied(QStringLiteral("Rvdb_26.dbf"),
                 {{{"BUDGET", "2600000000"}, {"KVK", 100}, {"KPK", 1234567}, {"KFK", 250404}, {"KEKV", 2210},
                   {"SK", 10}, {"SUTVG", 100}}});
    auto w = openRegister();
    w->acExecExecute();
    ui.clearShown();
    est::acCheckRvExecute(*w);
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(stored(est::kScheduleCheckTable, QStringLiteral("KPK, KFK, SUTVGR")),
              (QStringList{"0|250404|100.25", "0|250404|-100"}));
    const report::Document& doc = ui.previews()[0].document;
    EXPECT_EQ(tagged(doc, "columnHeader", "caption1"), QStringList{"КФК"});
    EXPECT_EQ(allLines(doc).filter(QRegularExpression("^250404 ")),
              QStringList{"250404 2210 10 0.25 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"});
}

// Unlike the fund check, this one passes on the text of the failure itself. Where the wording
// comes from the data layer, the test asks just that it isn't empty and holds no SQL.
TEST_F(ChecksTest, ScheduleCheckFailuresShowTheirOwnTextAndNoProtocol) {
    const struct {
        const char* what;
        std::function<void(ChecksTest&)> spoil;
        const char* text;  // empty: whatever the data layer says
    } cases[] = {
        {"template missing", [](ChecksTest& t) { QFile::remove(t.path("ZzdbA.Dbf")); }, "Файл ZzdbA.Dbf не знайдено!"},
        {"schedule of another layout",
         [](ChecksTest& t) {
             t.makeTable(QStringLiteral("Rvdb_26.dbf"), {dbf::Field{QStringLiteral("KVK"), 'N', 3, 0}}, {{{"KVK", 1}}});
         },
         ""},
        {"year table gone", [](ChecksTest& t) { QFile::remove(t.path(kZvdb)); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeYear(kZvdb, {year(2210, 10, 100, 0, 0)});
        // An empty schedule is enough: the file has to exist to get past the missing-file message.
        makeSupplied(QStringLiteral("Rvdb_26.dbf"), {});
        schema::makeFixture(folder, {QStringLiteral("ZzdbA.Dbf")});
        auto w = openRegister();
        // The data must be loaded before the damage is done, or the check would stop at its
        // request to load data and not reach the failure under test.
        w->acExecExecute();
        ui.clearShown();
        c.spoil(*this);
        est::acCheckRvExecute(*w);
        EXPECT_TRUE(ui.previews().isEmpty());
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        // An empty expected text skips the exact comparison; the two checks after it still apply.
        if (*c.text) {
            EXPECT_EQ(ui.shown()[0].text, QString::fromUtf8(c.text));
        }
        EXPECT_FALSE(ui.shown()[0].text.contains("SELECT")) << ui.shown()[0].text.toStdString();
        EXPECT_FALSE(ui.shown()[0].text.isEmpty());
    }
}

// The schedule file exists, so the missing-file message doesn't apply, but its single column KVK
// makes the fill fail. The fund protocol shown before that must stay, followed by one error box.
TEST_F(ChecksTest, SpecialScheduleFailureComesAfterTheFundProtocol) {
    makeYear(kZvdb, {year(2210, 10, 0, 10, 0)});
    makeTable(QStringLiteral("Rvsf_26.dbf"), {dbf::Field{QStringLiteral("KVK"), 'N', 3, 0}}, {{{"KVK", 100}}});
    auto w = openRegister();
    est::acCheckSfExecute(*w);
    ASSERT_EQ(ui.previews().size(), 1);
    EXPECT_EQ(ui.previews()[0].document.lineTexts(0)[2], "( спеціальний фонд )");
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0], (Shown{BoxKind::AppError, ia::applicationTitle(), est::kCheckFailed}));
}

// VidB is left as the state budget and just BudgKind changes, which switches the mask. The
// deviation is 12 - 10.5 = 1.5 and prints as 2 in the whole mask.
TEST_F(ChecksTest, SpecialScheduleProtocolInKopecksForALocalBudget) {
    settings().BudgKind = QStringLiteral("МБ");
    Row a = year(2210, 10, 0, 10.5, 0);
    a["S101"] = 10.5;
    makeYear(kZvdb, {a});
    makeSupplied(QStringLiteral("Rvsf_26.dbf"), {{{"KVK", 100}, {"KPK", 1234567}, {"KFK", 25010100}, {"S1", 12}}});
    // Fill and preview are called directly, so the one document in the list is the schedule
    // protocol, without the fund protocol before it.
    est::fillSpecialScheduleCheck();
    PreviewRvSfCheckPr();
    ASSERT_EQ(ui.previews().size(), 1);
    const QStringList lines = allLines(ui.previews()[0].document);
    // The schedule and estimate rows in kopecks; the deviations and the total keep the whole mask.
    EXPECT_EQ(lines.mid(lines.indexOf("1234567 Розпис витрат 12.00 0.00 0.00 0.00 0.00 0.00"), 4),
              (QStringList{"1234567 Розпис витрат 12.00 0.00 0.00 0.00 0.00 0.00", "Кошторис 10.50 0.00 0.00 0.00 0.00 0.00",
                           "Відхилення 2 0 0 0 0 0", "Всього відхилення 2 0 0 0 0 0"}));
}

// The previews read nothing but their work tables, so empty ones made from the templates' layouts
// are enough, with no year table or register. Each preview must answer with its own box, hence
// three equal texts.
TEST_F(ChecksTest, ProtocolsWithoutLinesSayThereIsNothing) {
    schema::createTable(*schema::findTable(QStringLiteral("ZZdbch.Dbf")), path(est::kFundCheckTable));
    schema::createTable(*schema::findTable(QStringLiteral("ZZrvsf.Dbf")), path(est::kSpecialCheckTable));
    schema::createTable(*schema::findTable(QStringLiteral("ZzdbA.Dbf")), path(est::kScheduleCheckTable));
    PreviewKoshtZfCheckPr(QStringLiteral("Z"));
    PreviewRvSfCheckPr();
    PreviewRvdbCheckPr();
    EXPECT_TRUE(ui.previews().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList(3, QStringLiteral("Інформація відсутня !")));
}

}  // namespace
