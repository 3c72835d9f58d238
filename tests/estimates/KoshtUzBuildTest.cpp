// The build of the refined tables: base rows and change rows summed per key, the dates of the
// latest changes, the rows with negative amounts, repeated builds, the tables of each kind, and a
// build that fails before its sum is whole.

#include "KoshtUzFixture.h"

using namespace uz_test;
using est::uz::Certificates;

namespace {

const QString kKey = QStringLiteral("SRK, KVK, KPOL, KEKV, SK, SUTVG, SUTVSG, SUTV1, DAGL");

class KoshtUzBuild : public KoshtUzTest {
protected:
    est::uz::BuildResult build(int kind = 1) { return est::uz::buildRefined(*data, kind, kToday); }
};

TEST_F(KoshtUzBuild, WithoutChangesTheLiveBaseRowsAreSummedPerKeyOnFirstJanuary) {
    Row lowLevel = base(2111, 10, {{"SUTVG", 100.5}, {"SUTVSG", 7}});
    lowLevel["SRK"] = 2;
    makeBase({lowLevel, base(2111, 10, {{"SUTVG", 20}}), base(2120, 11, {{"SUTVG", 3}, {"SUTV1", 3}}),
              base(2210, 10, {{"SUTVG", 999}}, 0)});

    const est::uz::BuildResult r = build();

    EXPECT_EQ(r.refinedPath, path("UZvdb_26.dbf"));
    EXPECT_FALSE(r.negatives);
    // The rows differing only in SRK are one row with the larger level; KVK 0 is left out.
    EXPECT_EQ(refined(kKey), (QStringList{"3|101|123|2111|10|120.50|7.00||2026-01-01",
                                          "3|101|123|2120|11|3.00||3.00|2026-01-01"}));
    EXPECT_TRUE(read(est::uz::kNegativeTable, "KVK").isEmpty());
    EXPECT_FALSE(files::exists(path(est::uz::refinedWorkTable(1, kToday))));
}

TEST_F(KoshtUzBuild, ChangesOfBothRegistersAreAddedWithTheDateOfTheLatest) {
    makeBase({base(2111, 10, {{"SUTVG", 100}}), base(2120, 10, {{"SUTVG", 50}})});
    makeChanges(Certificates::Ministry, {change(2111, 10, QDate(2026, 2, 5), {{"SUTVG", 10}}),
                                         change(2120, 10, QDate(2025, 12, 20), {{"SUTVG", -5}}),
                                         change(2240, 10, QDate(2026, 2, 1), {{"SUTVG", 1}}, 0)});
    makeChanges(Certificates::MainUnit, {change(2111, 10, QDate(2026, 3, 1), {{"SUTVG", -30}, {"SUTVSG", 4}})});

    EXPECT_FALSE(build().negatives);

    // A change dated before the year keeps 1 January; a change row of KVK 0 is left out.
    EXPECT_EQ(refined(kKey), (QStringList{"3|101|123|2111|10|80.00|4.00||2026-03-01",
                                          "3|101|123|2120|10|45.00|||2026-01-01"}));
}

TEST_F(KoshtUzBuild, AReductionWithoutABaseRowIsARowOfItsOwnAndIsReportedAsNegative) {
    makeBase({base(2111, 10, {{"SUTVG", 100}})});
    Row other = change(2210, 20, QDate(2026, 2, 14), {{"SUTVSG", -12.25}, {"S101", -12.25}});
    other["UZL"] = 7;
    makeChanges(Certificates::MainUnit, {other});

    EXPECT_TRUE(build().negatives);

    EXPECT_EQ(refined("UZL, KEKV, SK, SUTVG, SUTVSG, S101, DAGL"),
              (QStringList{"6|2111|10|100.00|||2026-01-01", "7|2210|20||-12.25|-12.25|2026-02-14"}));
    // The negative row stays in the refined table and is copied apart.
    EXPECT_EQ(read(est::uz::kNegativeTable, "UZL, KEKV, SUTVSG, DAGL"), QStringList{"7|2210|-12.25|2026-02-14"});
}

TEST_F(KoshtUzBuild, ASecondBuildOverwritesTheWorkTablesAndGivesTheSameTable) {
    makeBase({base(2111, 10, {{"SUTVG", 100}})});
    makeChanges(Certificates::Ministry, {change(2111, 10, QDate(2026, 2, 5), {{"SUTVG", -150}})});
    build();
    const QByteArray first = bytes(path("UZvdb_26.dbf"));
    build();
    EXPECT_EQ(bytes(path("UZvdb_26.dbf")), first);
    EXPECT_EQ(read(est::uz::kWorkTable, "KVK").size(), 2);
    EXPECT_EQ(read(est::uz::kNegativeTable, "KVK").size(), 1);
}

TEST_F(KoshtUzBuild, EachKindReadsAndWritesItsOwnTables) {
    struct Case {
        int kind;
        const char* refinedName;
    } cases[] = {{1, "UZvdb_26.dbf"}, {2, "UZkdb_26.dbf"}, {3, "UZpdb_26.dbf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        makeBase({base(4110 + c.kind, 10, {{"SUTVG", 10 * c.kind}})}, c.kind);
        makeChanges(Certificates::MainUnit, {change(4110 + c.kind, 10, QDate(2026, 3, c.kind), {{"SUTVG", 1}})}, c.kind);
        EXPECT_EQ(est::uz::refinedTable(c.kind, kToday), QString::fromLatin1(c.refinedName));
        build(c.kind);
        EXPECT_EQ(refined("KEKV, SUTVG, DAGL", c.kind),
                  QStringList{QStringLiteral("%1|%2.00|2026-03-0%3").arg(4110 + c.kind).arg(10 * c.kind + 1).arg(c.kind)});
    }
    EXPECT_EQ(est::uz::changeTable(Certificates::Ministry, 2, kToday), "Zmink_26.dbf");
    EXPECT_EQ(est::uz::changeTable(Certificates::MainUnit, 3, kToday), "Zmglp_26.dbf");
    EXPECT_TRUE(est::uz::refinedTable(0, kToday).isEmpty());
}

TEST_F(KoshtUzBuild, ABuildThatFailsBeforeItsSumIsWholeLeavesThePreviousTable) {
    struct Case {
        const char* name;
        int kind;
        std::function<void()> spoil;
    } cases[] = {
        // A sum too wide for its column is refused part way through the insert.
        {"sum too wide", 1,
         [this] {
             makeChanges(Certificates::Ministry, {change(2111, 10, QDate(2026, 2, 1), {{"SUTVG", 99999999999999.0}}),
                                                  change(2111, 10, QDate(2026, 2, 2), {{"SUTVG", 99999999999999.0}})});
         }},
        // The refined template is unreadable once the work table is filled.
        {"template unreadable", 2,
         [this] {
             QFile f(path(est::uz::kRefinedTemplate));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("not a table at all");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeBase({base(2111, 10, {{"SUTVG", 100}}), base(2120, 10, {{"SUTVG", -1}})}, c.kind);
        build(c.kind);
        const QString target = path(est::uz::refinedTable(c.kind, kToday));
        const QByteArray before = bytes(target);
        ASSERT_FALSE(before.isEmpty());
        c.spoil();

        EXPECT_ANY_THROW(build(c.kind));

        EXPECT_EQ(bytes(target), before);
        EXPECT_FALSE(files::exists(path(est::uz::refinedWorkTable(c.kind, kToday))));
    }
}

TEST_F(KoshtUzBuild, SpendingUnitsAreTheDistinctCodesOfTheRefinedTable) {
    makeBase({base(2111, 10, {{"SUTVG", 1}}), base(2111, 10, {{"SUTVG", 1}}, 101, 124), base(2120, 10, {}, 101, 124)});
    build();
    EXPECT_EQ(est::uz::refinedSpendingUnits(*data, 1, kToday), 2);
    EXPECT_ANY_THROW(est::uz::refinedSpendingUnits(*data, 2, kToday));
}

}  // namespace
