// The report data of the estimate prints: the roll-up match, and the work tables each builder
// fills, row by row.

#include "ReportDataFixture.h"

#include "estimates/KoshtReportData.h"
#include "estimates/RollUp.h"
#include "platform/files/FileOps.h"

#include <QFile>

using namespace rdtest;

namespace {

// Checks the RollUp match, then runs the estimate and plan builders against small year tables and
// compares the rows they leave in the work tables. The build tests follow one path: adjust
// settings() where the case needs it, write source rows with makeTable, call the builder, then
// read the results back in stored order. Expected rows are joined with "|", so row order and
// column order are part of what is checked. Settings and source tables have to be in place before
// the builder runs, because it reads both during the call.
const QString kZvdb = QStringLiteral("Zvdb_26.dbf");

// --- the roll-up match ------------------------------------------------------------------------

struct MatchCase {
    // Written as code, number of leading digits compared, functional section, and an optional flag
    // that switches the functional test off when false.
    est::RollUp rollUp;
    qint64 kpk, kfk;
    // One expected answer serves three checks: the integer overload, the QVariant overload and the
    // SQL condition.
    bool matches;
};

// Codes are compared as numbers after dividing by a power of ten: length 3 gives scale 10000, so
// 2209999 becomes 220 and matches 2200000, while 2210000 becomes 221 and does not. The scale
// assumes seven digits even for six-digit codes: at length 2 it is 100000, so 210150 becomes 2 and
// 2010150 becomes 20, which keeps departments 02 and 20 apart.
const MatchCase kMatchCases[] = {
    // seven-digit codes: departments (3 digits) and their subdivisions (4 digits)
    {{2200000, 3, 0}, 2200000, 0, true},
    {{2200000, 3, 0}, 2209999, 0, true},
    {{2200000, 3, 0}, 2210000, 0, false},
    {{2200000, 3, 0}, 2199999, 0, false},
    {{2201000, 4, 0}, 2201000, 0, true},
    {{2201000, 4, 0}, 2201999, 0, true},
    {{2201000, 4, 0}, 2202000, 0, false},
    {{2200000, 4, 0}, 2200010, 0, true},
    {{2200000, 4, 0}, 2201010, 0, false},
    // six-digit codes: stored without their leading zero
    {{200000, 2, 0}, 210150, 0, true},
    {{200000, 2, 0}, 299999, 0, true},
    {{200000, 2, 0}, 2010150, 0, false},  // department 20, not 02
    {{2000000, 2, 0}, 2010150, 0, true},
    {{2000000, 2, 0}, 210150, 0, false},  // department 02, not 20
    {{210000, 3, 0}, 210150, 0, true},
    {{210000, 3, 0}, 2101500, 0, false},
    {{210150, 4, 0}, 210160, 0, true},  // the common group of 210150 and 210160
    {{210150, 4, 0}, 211150, 0, false},
    // the functional code
    {{2200000, 3, 0}, 2200010, 10116, false},
    {{2200000, 3, 10000}, 2200010, 10116, true},
    {{2200000, 3, 10000}, 2200010, 20116, false},
    // code 0: every programme, with and without the functional test
    {{0, 4, 10000}, 0, 10117, true},
    {{0, 4, 10000}, 2201010, 10117, true},
    {{0, 4, 10000}, 0, 70101, false},
    {{0, 7, 0, false}, 2201010, 70101, true},
    {{0, 7, 0, false}, 210150, 0, true},
};

// The match test needs the fixture because it runs a query on a table; the RollUpCondition tests
// below need no table and use plain TEST.
class RollUpTest : public ReportDataTest {};

// Keeps the C++ match and the SQL condition in step, since changing one without the other would
// make the same case give two answers.
TEST_F(RollUpTest, MatchesByNumberInCodeAndInSql) {
    // The same cases through the SQL condition, one row per case in a table of the year-table layout.
    QList<Row> rows;
    // Rows are added in the order of kMatchCases, which lets the loop below address a case by its
    // rowid, counting from 1. Reordering or skipping rows here would pair cases with the wrong
    // data.
    for (const MatchCase& c : kMatchCases)
        rows << row(c.kpk, c.kfk, 2111, 10, "SUTVG", 1);
    makeTable(kZvdb, rows);
    // The statement is prepared once and run for each case with new parameters, so the condition
    // text must not depend on the roll-up's values; they enter through bind().
    sql::Query q(*data, QStringLiteral("SELECT rowid FROM %1 WHERE rowid = :rec AND %2")
                            .arg(sql::Connection::tableName(kZvdb), est::RollUp::condition()));
    int rec = 0;
    for (const MatchCase& c : kMatchCases) {
        ++rec;
        const QString what = QStringLiteral("(%1, %2, %3) on %4/%5").arg(c.rollUp.code).arg(c.rollUp.length).arg(c.rollUp.kfkr).arg(c.kpk).arg(c.kfk);
        EXPECT_EQ(c.rollUp.matches(c.kpk, c.kfk), c.matches) << what.toStdString();
        EXPECT_EQ(c.rollUp.matches(QVariant(c.kpk), QVariant(c.kfk)), c.matches) << what.toStdString();
        // The record number is bound here and the condition's own parameters by the roll-up; both
        // are needed before exec().
        q.bind(QStringLiteral("rec"), rec);
        c.rollUp.bind(q);
        q.exec();
        // The rowid test limits the result to one row at most, so a count of 1 means the condition
        // held and 0 means it did not.
        EXPECT_EQ(q.rowCount() == 1, c.matches) << "SQL " << what.toStdString();
    }
}

// A null is not treated as 0: with the functional test on, a null KFK fails even against section
// 0. A null passes only when its comparison is switched off, by code 0 for KPK and by the false
// flag for KFK, which is also how the OR branches in the SQL behave.
TEST(RollUpCondition, ANullCodeMatchesOnlyWhereItsTestDoesNotApply) {
    const QVariant null;
    EXPECT_FALSE((est::RollUp{2200000, 3, 0}.matches(null, QVariant(0))));
    EXPECT_TRUE((est::RollUp{0, 3, 0}.matches(null, QVariant(0))));
    EXPECT_FALSE((est::RollUp{0, 3, 0}.matches(QVariant(2200000), null)));
    EXPECT_TRUE((est::RollUp{0, 7, 0, false}.matches(null, null)));
}

// The prefix goes into every parameter name, so two conditions with different prefixes can stand
// in one statement without overwriting each other's values. The text is compared exactly, so a
// change of spacing in the condition fails here too.
TEST(RollUpCondition, TwoRollUpsInOneStatementTakeTheirOwnParameters) {
    EXPECT_EQ(est::RollUp::condition(QStringLiteral("a"), QStringLiteral("z.KPK"), QStringLiteral("z.KFK")),
              QStringLiteral("((:aAll = 1 OR INT(z.KPK / :aScale) = :aTop) AND (:aNoKfk = 1 OR INT(z.KFK / 10000) * 10000 = :aKfk))"));
    // The scale is ten to the power of seven minus the length: length 4 gives 1000, length 2 gives
    // 100000, and length 7 gives 1, which compares whole codes.
    EXPECT_EQ((est::RollUp{2201000, 4, 0}.scale()), 1000);
    EXPECT_EQ((est::RollUp{200000, 2, 0}.scale()), 100000);
    EXPECT_EQ((est::RollUp{0, 7, 0}.scale()), 1);
}

// --- the consolidated annual estimate --------------------------------------------------------

class ConsolidatedEstimate : public ReportDataTest {};

// The department sums all five accepted rows, 100 + 20 + 7 + 1000 + 3 = 1130, and subdivision 2201
// sums 100 + 20 + 7 + 3 = 130. Subtotals show SK 20 wherever a credit row takes part, because the
// largest SK of the group is kept; 2200010 has none and stays at 10.
TEST_F(ConsolidatedEstimate, StateBudgetRollsUpDepartmentAndSubdivisionAndPassesTheLowerDepartmentOver) {
    makeTable(kZvdb, {with(row(2201010, 0, 2111, 10, "SUTVG", 100), {{"KPOL", 11}, {"UZL", 5}}),
                      with(row(2201010, 0, 2120, 10, "SUTVG", 20), {{"KPOL", 12}, {"UZL", 6}, {"VZL", 2}}),
                      row(2201020, 0, 2111, 10, "SUTVG", 7),
                      row(2200010, 0, 2111, 10, "SUTVG", 1000),
                      row(2201010, 0, 2111, 11, "SUTVG", 99999)});  // a plan row: not in the estimate
    // Granted credits join the appropriations; the plan rows of that table do not.
    makeTable(QStringLiteral("Zkdb_26.dbf"), {row(2201020, 0, 2111, 20, "SUTVG", 3), row(2201020, 0, 2111, 22, "SUTVG", 5000)});

    est::acFormKoshtV2(1);

    // The upper level lists 2200000 at three digits and the lower level lists 2200000 and 2201000
    // at four. The repeated 2200000 stays in this list but gets no subtotal row, so the list is
    // longer than the set of roll-up rows.
    EXPECT_EQ(rollUpCodes(), (QStringList{"2200000|0", "2200000|0", "2201000|0"}));
    // The source table holds the accepted rows in file order, appropriations first and credits
    // after them; the detail rows at the end of the annual table keep this order.
    EXPECT_EQ(read(QStringLiteral("ZdbrTm.dbf"), QStringLiteral("KPK, KEKV, SK, SUTVG")),
              (QStringList{"2201010|2111|10|100", "2201010|2120|10|20", "2201020|2111|10|7", "2200010|2111|10|1000",
                           "2201020|2111|20|3"}));
    EXPECT_EQ(annualRows(), (QStringList{
                                // roll-ups: the department (3 digits), then its subdivision 2201 (4 digits)
                                "2200000|0|0|1|0|-2||20|1130",
                                "2201000|0|0|1|0|-2||20|130",
                                // programmes
                                "2200010|0|0|1|0|-2||10|1000",
                                "2201010|0|0|1|0|-2||10|120",
                                "2201020|0|0|1|0|-2||20|10",
                                // programmes by economic code
                                "2200010|0|2111|1|0|-2||10|1000",
                                "2201010|0|2111|1|0|-2||10|100",
                                "2201010|0|2120|1|0|-2||10|20",
                                "2201020|0|2111|1|0|-2||20|10",
                                // details
                                "2201010|0|2111|3|11|5|1|10|100",
                                "2201010|0|2120|3|12|6|2|10|20",
                                "2201020|0|2111|3|11|5|1|10|7",
                                "2200010|0|2111|3|11|5|1|10|1000",
                                "2201020|0|2111|3|11|5|1|20|3",
                            }));
}

// Each amount gets a different value from 1 to 12, so two swapped columns would show up in the
// comparison.
TEST_F(ConsolidatedEstimate, EveryAmountGoesToItsColumnAndSubtotalsCarryTheLargestBudgetAndKvk) {
    Row full = row(2201010, 0, 2111, 10, "SUTVG", 1);
    const QStringList stems{"SUTVG", "SUTVSG", "SUTVS", "S101", "S102", "S103", "S104", "SUTVD", "S201", "S202", "S203", "SUTVI"};
    for (int i = 0; i < stems.size(); ++i)
        full[stems[i]] = i + 1;
    // The second row adds nothing to the amounts but has the larger BUDGET and KVK, so the
    // subtotals must take their identities from it while their sums stay at 1 to 12.
    makeTable(kZvdb, {full, with(row(2201010, 0, 2111, 10, "SUTVG", 0), {{"BUDGET", "1000000007"}, {"KVK", 221}})});

    est::acFormKoshtV2(1);

    QStringList columns{"BUDGETR", "KVKR"};
    for (const QString& s : stems)
        columns << s + "R";
    const QStringList rows = read(QStringLiteral("ZdbrTmp.dbf"), columns.join(", "));
    ASSERT_EQ(rows.size(), 6);  // 2 roll-ups, 1 programme, 1 programme and KEKV, 2 details
    // The first four rows are sums over both source rows, so they carry the maxima 1000000007 and
    // 221; the detail row checked after the loop keeps its own 1000000000 and 220.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows[r], "1000000007|221|1|2|3|4|5|6|7|8|9|10|11|12") << r;
    EXPECT_EQ(rows[4], "1000000000|220|1|2|3|4|5|6|7|8|9|10|11|12");
}

// Departments are two digits here and subdivisions three, so the list holds 200000 and 2000000,
// then 210000 and 2010000. A comparison by leading characters would put 210150 and 2010150 in the
// same department, giving 11 instead of 1.
TEST_F(ConsolidatedEstimate, LocalProgrammeClassificationKeepsDepartmentsApart) {
    settings().VidB = QStringLiteral("ПКВМБ");
    // 210150 is department 02's code stored without its zero; 2010150 is department 20's.
    makeTable(kZvdb, {row(210150, 0, 2111, 10, "SUTVG", 1), row(2010150, 0, 2111, 10, "SUTVG", 10)});

    est::acFormKoshtV2(1);

    EXPECT_EQ(rollUpCodes(), (QStringList{"200000|0", "2000000|0", "210000|0", "2010000|0"}));
    const QStringList rows = annualRows();
    ASSERT_GE(rows.size(), 3);
    // Department 02 sums its own programme only; department 20, a second upper-level code, is
    // passed over; the subdivisions follow.
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"200000|0|0|1|0|-2||10|1", "210000|0|0|1|0|-2||10|1", "2010000|0|0|1|0|-2||10|10"}));
    // Three roll-ups, then two programmes, two programmes by economic code and two details.
    EXPECT_EQ(rows.size(), 3 + 2 + 2 + 2);
}

// Sections come from KFK by cutting the last four digits: 10116 and 10117 fall into 10000, giving
// 10 + 20 = 30, and 70101 falls into 70000. The grand total of 35 is a row of its own that does
// not appear among the roll-up codes.
TEST_F(ConsolidatedEstimate, FunctionalClassificationHasAGrandTotalThenOneRowPerSection) {
    settings().VidB = QStringLiteral("ТКВМБ");
    makeTable(kZvdb, {row(0, 10116, 2111, 10, "SUTVG", 10), row(0, 10117, 2111, 10, "SUTVG", 20),
                      row(0, 70101, 2111, 10, "SUTVG", 5)});

    est::acFormKoshtV2(1);

    EXPECT_EQ(rollUpCodes(), (QStringList{"0|10000", "0|70000"}));
    EXPECT_EQ(annualRows(), (QStringList{
                                "0|0|0|1|0|-2||10|35",
                                "0|10000|0|1|0|-2||10|30",
                                "0|70000|0|1|0|-2||10|5",
                                "0|10116|0|1|0|-2||10|10",
                                "0|10117|0|1|0|-2||10|20",
                                "0|70101|0|1|0|-2||10|5",
                                "0|10116|2111|1|0|-2||10|10",
                                "0|10117|2111|1|0|-2||10|20",
                                "0|70101|2111|1|0|-2||10|5",
                                "0|10116|2111|3|11|5|1|10|10",
                                "0|10117|2111|3|11|5|1|10|20",
                                "0|70101|2111|3|11|5|1|10|5",
                            }));
}

// Four codes are listed but only two become subtotals: 2210000 is passed over both as a second
// upper-level code and as a lower-level code that is a department. Programme 2210010 therefore
// appears in the programme and detail rows but in no roll-up.
TEST_F(ConsolidatedEstimate, ALastLowerLevelCodeThatIsADepartmentIsPassedOver) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1), row(2210010, 0, 2111, 10, "SUTVG", 2)});

    est::acFormKoshtV2(1);

    EXPECT_EQ(rollUpCodes(), (QStringList{"2200000|0", "2210000|0", "2201000|0", "2210000|0"}));
    const QStringList rows = annualRows();
    ASSERT_EQ(rows.size(), 2 + 2 + 2 + 2);
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"2200000|0|0|1|0|-2||10|1", "2201000|0|0|1|0|-2||10|1"}));
    EXPECT_EQ(rows[2], "2201010|0|0|1|0|-2||10|1");
}

// Kind 3 reads Zpdb_26.dbf, which is absent here. That is not an error for this builder: both work
// tables are still created, with no rows, and nothing is taken from the two tables that do exist.
// A missing Zvdb_26.dbf for kind 1 is a failure instead, as the failure cases show.
TEST_F(ConsolidatedEstimate, RepaidCreditsWithoutTheirTableGiveEmptyTables) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
    makeTable(QStringLiteral("Zkdb_26.dbf"), {row(2201010, 0, 2111, 20, "SUTVG", 1)});

    est::acFormKoshtV2(3);

    EXPECT_TRUE(files::exists(path("ZdbrTm.dbf")));
    EXPECT_TRUE(files::exists(path("ZdbrTmp.dbf")));
    EXPECT_EQ(read(QStringLiteral("ZdbrTm.dbf"), QStringLiteral("KPK")), QStringList());
    EXPECT_EQ(annualRows(), QStringList());
    EXPECT_EQ(rollUpCodes(), QStringList());
}

// Unlike kind 1, which joins two tables, kind 3 takes nothing from Zvdb_26.dbf. Of its own table
// it keeps SK 21, the annual row, and leaves out the plan row with SK 24.
TEST_F(ConsolidatedEstimate, RepaidCreditsComeFromTheirOwnTableOnly) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
    makeTable(QStringLiteral("Zpdb_26.dbf"), {row(2201010, 0, 2111, 21, "SUTVG", 4), row(2201010, 0, 2111, 24, "SUTVG", 9)});

    est::acFormKoshtV2(3);

    EXPECT_EQ(read(QStringLiteral("ZdbrTm.dbf"), QStringLiteral("KPK, SK, SUTVG")), QStringList{"2201010|21|4"});
    EXPECT_EQ(annualRows().first(), "2200000|0|0|1|0|-2||21|4");
}

// Runs the same build twice: rows left over from the first run would double the five annual rows
// and the two roll-up codes.
TEST_F(ConsolidatedEstimate, BuildsOfAnotherYearTableStartFromEmptyWorkTables) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
    est::acFormKoshtV2(1);
    est::acFormKoshtV2(1);
    EXPECT_EQ(annualRows().size(), 2 + 1 + 1 + 1);
    EXPECT_EQ(rollUpCodes().size(), 2);
}

// --- failures ------------------------------------------------------------------------------------

struct FailureCase {
    // More than a label: the loop below looks at the start of this text, and names beginning with
    // "year table" run without Zvdb_26.dbf. Renaming a case can change what it tests.
    const char* name;
    // Runs after the fixture is set up and the year table is in place or removed, just before the
    // build.
    std::function<void(ReportDataTest&)> breakIt;
    std::function<void()> build;
};

// Makes the two path helpers public so that the lambdas in the case table, which are not members,
// can call them. They receive the base type and cast it down, which is valid because the object
// passed in is the running BuilderFailure test.
class BuilderFailure : public ReportDataTest {
public:
    using ReportDataTest::path;
    using ReportDataTest::ndiPath;
};

// Whichever file is absent, the builder has to report it as ReportDataError with one common
// message for the user, so callers need to handle a single type.
TEST_F(BuilderFailure, EveryMissingPieceIsTheBuildersFailureWithTheUsersMessage) {
    const FailureCase cases[] = {
        {"year table", [](ReportDataTest&) {}, [] { est::acFormKoshtV2(1); }},
        {"year table (individual)", [](ReportDataTest&) {}, [] { est::acFormKoshtI(1); }},
        {"year table (plan)", [](ReportDataTest&) {}, [] { est::acFormPlan(2, "ZF"); }},
        {"work table template",
         [](ReportDataTest& t) { QFile::remove(static_cast<BuilderFailure&>(t).path("Zzdbr.Dbf")); },
         [] { est::acFormKoshtI(1); }},
        {"plan template",
         [](ReportDataTest& t) { QFile::remove(static_cast<BuilderFailure&>(t).path("Zzdbm.Dbf")); },
         [] { est::acFormPlanI(1, "SF"); }},
        {"source template",
         [](ReportDataTest& t) { QFile::remove(static_cast<BuilderFailure&>(t).path("Zzdb.Dbf")); },
         [] { est::acFormKoshtV2(1); }},
        {"roll-up template",
         [](ReportDataTest& t) { QFile::remove(static_cast<BuilderFailure&>(t).ndiPath("ZKpk.Dbf")); },
         [] { est::acFormPlan(1, "ZF"); }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once before the body, so each case first tears
        // down that state, or the previous case's, and then sets up anew. The last case is torn
        // down by the framework.
        TearDown();
        SetUp();
        if (QString::fromLatin1(c.name).startsWith("year table"))
            QFile::remove(path(kZvdb));
        else
            makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
        c.breakIt(*this);
        try {
            c.build();
            // Reached only if the build returns normally. An exception of another type is not
            // caught here, so it would fail the test and end the remaining cases.
            ADD_FAILURE() << "no failure";
        } catch (const est::ReportDataError& e) {
            // The message is checked against the constant and then, through userMessageOf, against
            // the literal text, so a change to the constant's wording is noticed as well. what()
            // only has to be non-empty.
            EXPECT_EQ(e.userMessage(), est::kReportDataFailed);
            EXPECT_EQ(text::userMessageOf(e), QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!"));
            EXPECT_STRNE(e.what(), "");
        }
    }
}

// The year table is present, so the missing classification is the one thing left that can make
// both consolidated builders throw.
TEST_F(BuilderFailure, AnUnknownClassificationIsAFailure) {
    settings().VidB.clear();
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 1)});
    EXPECT_THROW(est::acFormKoshtV2(1), est::ReportDataError);
    EXPECT_THROW(est::acFormPlan(1, "ZF"), est::ReportDataError);
}

// --- the individual annual estimate -------------------------------------------------------------

class IndividualEstimate : public ReportDataTest {};

// In a local budget each programme's own code becomes a roll-up, matched on four digits of seven:
// 210150 and 210160 both reduce to 210, so each subtotal is 50 + 5 = 55. The plan row of 900 stays
// out.
TEST_F(IndividualEstimate, LocalBudgetGivesEachProgrammeASubtotalOverTheirCommonGroup) {
    settings().BudgKind = QStringLiteral("МБ");
    makeTable(kZvdb, {with(row(210150, 0, 2111, 10, "SUTVG", 50), {{"KPOL", 7}, {"UZL", 3}, {"VZL", 2}, {"SRK", 2}, {"BUDGET", "1000000001"}}),
                      with(row(210160, 0, 2111, 10, "SUTVG", 5), {{"KPOL", 7}, {"UZL", 4}, {"VZL", 1}, {"SRK", 2}, {"BUDGET", "1000000002"}}),
                      with(row(210160, 0, 2111, 11, "SUTVG", 900), {{"KPOL", 7}})});

    est::acFormKoshtI(1);

    EXPECT_EQ(rollUpCodes(), (QStringList{"210150|0", "210160|0"}));
    EXPECT_EQ(annualRows(), (QStringList{
                                // both roll-ups sum both programmes; identities are the largest values
                                "210150|0|0|2|7|4|2|10|55",
                                "210160|0|0|2|7|4|2|10|55",
                                "210150|0|0|2|7|3|2|10|50",
                                "210160|0|0|2|7|4|1|10|5",
                                "210150|0|2111|2|7|3|2|10|50",
                                "210160|0|2111|2|7|4|1|10|5",
                            }));
    // Both subtotals take the larger budget code; the two programme rows that follow keep their
    // own.
    EXPECT_EQ(read(QStringLiteral("ZdbrTmp.dbf"), QStringLiteral("BUDGETR")).mid(0, 4),
              (QStringList{"1000000002", "1000000002", "1000000001", "1000000002"}));
}

// The department sums 100 + 1000 = 1100 and the subdivision only its own 100. Subtotals keep real
// identity values such as 3, 11, 5 and 1, where the consolidated estimate writes 1, 0, -2 and an
// empty field.
TEST_F(IndividualEstimate, StateBudgetStartsWithTheDepartmentAndPassesItsLowerLevelOver) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 10, "SUTVG", 100), row(2200010, 0, 2111, 10, "SUTVG", 1000),
                      row(2201020, 0, 2111, 20, "SUTVG", 7)});  // another kind's annual rows are not read

    est::acFormKoshtI(1);

    EXPECT_EQ(rollUpCodes(), (QStringList{"2200000|0", "2200000|0", "2201000|0"}));
    EXPECT_EQ(annualRows(), (QStringList{
                                "2200000|0|0|3|11|5|1|10|1100",
                                "2201000|0|0|3|11|5|1|10|100",
                                "2200010|0|0|3|11|5|1|10|1000",
                                "2201010|0|0|3|11|5|1|10|100",
                                "2201010|0|2111|3|11|5|1|10|100",
                                "2200010|0|2111|3|11|5|1|10|1000",
                            }));
}

// The row with SK 10 lies in the right table but has the wrong row kind, so both the table and the
// SK have to match. The four rows are two roll-ups, one programme and one detail; individual
// builds have no separate level by economic code.
TEST_F(IndividualEstimate, KindsReadTheirOwnTableAndRowKind) {
    makeTable(QStringLiteral("Zpdb_26.dbf"), {row(2201010, 0, 2111, 21, "SUTVG", 3), row(2201010, 0, 2111, 10, "SUTVG", 99)});
    est::acFormKoshtI(3);
    EXPECT_EQ(annualRows().first(), "2200000|0|0|3|11|5|1|21|3");
    EXPECT_EQ(annualRows().size(), 2 + 1 + 1);
}

// --- the monthly plans ------------------------------------------------------------------------

class Plans : public ReportDataTest {};

// Here 2200000 yields two rows with the same code: 1107 at three digits, covering everything, and
// 1000 at four digits, covering 2200 alone. The consolidated annual estimate would drop the
// second. Fund "ZF" selects SK 11, so the rows with SK 12 and 10 are left out.
TEST_F(Plans, ConsolidatedPlanHasNoPassOverSoTheLowerDepartmentGetsASecondSubtotal) {
    makeTable(kZvdb, {row(2201010, 0, 2111, 11, "SUTVR", 100), row(2201020, 0, 2111, 11, "SUTVR", 7),
                      row(2200010, 0, 2111, 11, "SUTVR", 1000), row(2200010, 0, 2111, 12, "SUTVR", 5),
                      row(2200010, 0, 2111, 10, "SUTVG", 5)});

    est::acFormPlan(1, QStringLiteral("ZF"));

    // The whole list of window calls is compared, so an extra call or a changed message text fails
    // too.
    EXPECT_EQ(ui.windowCalls(), (QList<ia::ScriptedInteraction::WindowCall>{
                                    {"showMessageWindow", "Формування даних для звіту про розподіл показників звед. поміс. плану ..."}}));
    EXPECT_EQ(rollUpCodes(), (QStringList{"2200000|0", "2200000|0", "2201000|0"}));
    EXPECT_EQ(planRows(), (QStringList{
                              "2200000|0|0|1|0|-2||11|1107",
                              "2200000|0|0|1|0|-2||11|1000",
                              "2201000|0|0|1|0|-2||11|107",
                              "2200010|0|0|1|0|-2||11|1000",
                              "2201010|0|0|1|0|-2||11|100",
                              "2201020|0|0|1|0|-2||11|7",
                              "2200010|0|2111|1|0|-2||11|1000",
                              "2201010|0|2111|1|0|-2||11|100",
                              "2201020|0|2111|1|0|-2||11|7",
                              "2201010|0|2111|3|11|5|1|11|100",
                              "2201020|0|2111|3|11|5|1|11|7",
                              "2200010|0|2111|3|11|5|1|11|1000",
                          }));
}

// Kind 2 with fund "SF" reads SK 23 from the credits table. With a single source row, every level
// from roll-up to detail must repeat the same figures, so one expected line serves all four rows.
TEST_F(Plans, EveryMonthGoesToItsColumn) {
    Row r = row(2201010, 0, 2111, 23, "SUTVR", 78);
    for (int m = 1; m <= 12; ++m)
        r[QStringLiteral("SUTV%1").arg(m)] = m;
    makeTable(QStringLiteral("Zkdb_26.dbf"), {r});

    est::acFormPlanI(2, QStringLiteral("SF"));

    QStringList columns{"SUTVRR"};
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("SUTV%1R").arg(m);
    const QStringList rows = read(QStringLiteral("ZdbmTmp.dbf"), columns.join(", "));
    ASSERT_EQ(rows.size(), 2 + 1 + 1);
    for (const QString& line : rows)
        EXPECT_EQ(line, "78|1|2|3|4|5|6|7|8|9|10|11|12");
}

// Only "ZF" selects the first plan row kind; the empty fund of kind 3 gives 25, the same as "SF".
// A kind outside 1 to 3 gives 0.
TEST_F(Plans, RowKindsFollowTheKindAndTheFund) {
    struct Case {
        int kind;
        const char* fund;
        int sk;
    } cases[] = {{1, "ZF", 11}, {1, "SF", 12}, {2, "ZF", 22}, {2, "SF", 23}, {3, "ZF", 24}, {3, "SF", 25}, {3, "", 25}};
    for (const Case& c : cases) {
        EXPECT_EQ(est::planRowKind(c.kind, QString::fromLatin1(c.fund)), c.sk) << c.kind << c.fund;
        EXPECT_EQ(est::annualRowKind(c.kind), c.kind == 1 ? 10 : c.kind == 2 ? 20 : 21);
    }
    EXPECT_EQ(est::planRowKind(4, "ZF"), 0);
    EXPECT_EQ(est::annualRowKind(0), 0);
}

// Both rows share KPK 210000 and section 10000, so they give one roll-up code, not two, and its
// subtotal is 4 + 6 = 10. The section is part of the key, and KFK 10116 and 10117 separate again
// at programme level.
TEST_F(Plans, IndividualPlanOfALocalBudgetHasSectionSubtotalsWithoutPassOver) {
    settings().BudgKind = QStringLiteral("МБ");
    makeTable(kZvdb, {with(row(210000, 10116, 2111, 12, "SUTVR", 4), {{"KPOL", 9}}),
                      with(row(210000, 10117, 2111, 12, "SUTVR", 6), {{"KPOL", 9}})});

    est::acFormPlanI(1, QStringLiteral("SF"));

    EXPECT_EQ(ui.windowCalls(), (QList<ia::ScriptedInteraction::WindowCall>{
                                    {"showMessageWindow", "Формування даних для звіту про розподіл показників поміс. плану ..."}}));
    EXPECT_EQ(rollUpCodes(), (QStringList{"210000|10000"}));
    EXPECT_EQ(planRows(), (QStringList{
                              "210000|10000|0|3|9|5|1|12|10",
                              "210000|10116|0|3|9|5|1|12|4",
                              "210000|10117|0|3|9|5|1|12|6",
                              "210000|10116|2111|3|9|5|1|12|4",
                              "210000|10117|2111|3|9|5|1|12|6",
                          }));
}

// The three rows carry KPOL 1, 2 and 2 under different SK values. Counting annual rows alone would
// give 1, so the expected 2 shows that plan rows count as well.
TEST_F(Plans, CountsTheSpendingUnitsOfEveryRowKind) {
    makeTable(kZvdb, {with(row(1, 0, 2111, 10, "SUTVG", 1), {{"KPOL", 1}}), with(row(1, 0, 2111, 12, "SUTVG", 1), {{"KPOL", 2}}),
                      with(row(1, 0, 2111, 11, "SUTVG", 1), {{"KPOL", 2}, {"BUDGET", "9900000000"}})});
    EXPECT_EQ(est::spendingUnitCount(1), 2);
    // An existing table without rows counts as 0, while the absent table of kind 3 throws; the
    // consolidated annual build, by contrast, accepts that absence.
    makeTable(QStringLiteral("Zkdb_26.dbf"), {});
    EXPECT_EQ(est::spendingUnitCount(2), 0);
    EXPECT_THROW(est::spendingUnitCount(3), est::ReportDataError);
}

}  // namespace
