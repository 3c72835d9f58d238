// The register's three checks up to their filled work tables, on a generated year table of
// 100,000 rows (40 departments, 400 programme codes, 60 economic codes; three annual rows to one
// monthly row of either fund), its schedule of appropriations (20,000 rows) and the special-fund
// schedule (4,000 rows). The bar: each check under 2 s warm, one core. MIR_BENCH_ROWS scales the
// year table (and the schedules with it) down; CI runs it once on a small table.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtChecks.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kDepartments = 40;
constexpr int kProgrammes = 400;

// Sixty annual codes: most fold into a plan code, a few (23xx, 3xxx) do not.
QVector<int> annualCodes() {
    // The 27 codes listed here are topped up by the loop below with 33 more, 3110 to 3430 in steps
    // of 10, which makes 60.
    QVector<int> codes{2111, 2112, 2120, 2210, 2220, 2230, 2240, 2250, 2260, 2271, 2272, 2273, 2274,
                       2275, 2281, 2282, 2410, 2420, 2610, 2620, 2630, 2710, 2720, 2730, 2800, 2310, 2320};
    for (int c = 3110; codes.size() < 60; c += 10)
        codes << c;
    return codes;
}
// The KEKV line of the year table indexes this array with a literal 9, so a change in its length
// must be made there too.
const int kPlanCodes[] = {5000, 2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700};

// Creates the table, reopens it for writing and appends one record per index. `make` names only
// the columns it cares about. The values are then collected in field order, and a column it did
// not set goes in as an invalid QVariant. A key that matches no field name is dropped without an
// error.
void writeRows(const QString& path, const QVector<dbf::Field>& fields, qint64 rows,
               const std::function<void(qint64, QVariantMap&)>& make) {
    dbf::DbfFile::create(path, fields, schema::kLanguage);
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    QVariantMap row;
    QVariantList values;
    for (qint64 i = 0; i < rows; ++i) {
        // Cleared for each record, or a monthly row would carry the SUTVG of the annual row before
        // it.
        row.clear();
        make(i, row);
        values.clear();
        for (const dbf::Field& f : fields)
            values << row.value(f.name);
        file.append(values);
    }
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    Folder() {
        // The floor of 1,000 keeps the derived tables filled at small scales: 200 schedule rows
        // and 40 special-fund rows.
        rows = std::max<qint64>(bench::benchRows(100000), 1000);
        schema::writeSkeleton(dir.path());
        const QVector<int> annual = annualCodes();
        const auto& yearFields = schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields;
        writeRows(dir.filePath(QStringLiteral("Zvdb_26.dbf")), yearFields, rows, [&](qint64 i, QVariantMap& r) {
            // Runs from 0 to 399. As 400 is a multiple of 40, each KPOL value stays with one KVK,
            // ten to a department: units 5 and 45 both give KVK 105.
            const int unit = int(i % (kDepartments * 10));
            const bool plan = i % 4 == 3;
            // Monthly rows alternate between the two kinds: row 3 gets 11, row 7 gets 12, row 11
            // gets 11 again.
            const int sk = plan ? (i % 8 == 3 ? 11 : 12) : 10;
            r[QStringLiteral("BUDGET")] = QStringLiteral("2600000000");
            r[QStringLiteral("SRK")] = 3;
            r[QStringLiteral("KVK")] = 100 + unit % kDepartments;
            r[QStringLiteral("KPOL")] = 1000 + unit;
            r[QStringLiteral("UZL")] = 1 + unit % 25;
            r[QStringLiteral("VZL")] = 1 + unit % 9;
            // The programme moves on every seven rows, out of step with the department, so
            // departments and programmes mix.
            r[QStringLiteral("KPK")] = 1000000 + int((i / 7) % kProgrammes) * 10;
            r[QStringLiteral("KFK")] = 0;
            // Monthly rows are i = 4k + 3, so i / 4 is k and they step through the nine plan codes
            // in turn: row 3 takes 5000, row 7 takes 2110.
            r[QStringLiteral("KEKV")] = plan ? kPlanCodes[(i / 4) % 9] : annual[int((i / 3) % annual.size())];
            r[QStringLiteral("SK")] = sk;
            const double amount = double(100 + i % 9000);
            if (plan) {
                r[QStringLiteral("SUTVR")] = amount;
                // The whole amount sits in one month, so the twelve months add up to SUTVR.
                r[QStringLiteral("SUTV1")] = amount;
            } else {
                r[QStringLiteral("SUTVG")] = amount;
                // Both columns get the same half: row 5 has 105 in SUTVG and 52.5 in each of
                // these.
                r[QStringLiteral("SUTVSG")] = i % 5 == 0 ? amount / 2 : 0.0;
                r[QStringLiteral("S101")] = i % 5 == 0 ? amount / 2 : 0.0;
            }
        });
        const qint64 scheduleRows = rows / 5;
        writeRows(dir.filePath(QStringLiteral("Rvdb_26.dbf")),
                  schema::findSuppliedTable(QStringLiteral("Rvdb_26.dbf"))->fields, scheduleRows,
                  [&](qint64 i, QVariantMap& r) {
                      r[QStringLiteral("BUDGET")] = QStringLiteral("2600000000");
                      // The three codes cycle by 40, 400 and 60, so a combination returns after
                      // 1,200 rows. At full size each one occurs 16 or 17 times.
                      r[QStringLiteral("KVK")] = 100 + int(i % kDepartments);
                      r[QStringLiteral("KPK")] = 1000000 + int(i % kProgrammes) * 10;
                      r[QStringLiteral("KFK")] = 0;
                      r[QStringLiteral("KEKV")] = annual[int(i % annual.size())];
                      r[QStringLiteral("SK")] = 10;
                      r[QStringLiteral("SUTVG")] = double(100 + i % 700);
                  });
        writeRows(dir.filePath(QStringLiteral("Rvsf_26.dbf")),
                  schema::findSuppliedTable(QStringLiteral("Rvsf_26.dbf"))->fields, rows / 25,
                  [&](qint64 i, QVariantMap& r) {
                      r[QStringLiteral("KVK")] = 100 + int(i % kDepartments);
                      r[QStringLiteral("KPK")] = 1000000 + int(i % kProgrammes) * 10;
                      // Needs at least seven codes in the list.
                      r[QStringLiteral("KFK")] = est::specialReceiptCodes()[int(i % 7)];
                      r[QStringLiteral("S1")] = double(10 + i % 300);
                  });
        // The data layer keeps what it learns of a file only once its times have settled.
        QThread::msleep(100);
    }
};

// Built on the first call and shared by the three benchmarks, so the tables are generated once per
// process.
Folder& folder() {
    static Folder f;
    return f;
}

qint64 workRows(sql::Connection& c, const QString& table) {
    sql::Query q(c, QStringLiteral("SELECT COUNT(*) FROM ") + sql::Connection::tableName(table));
    q.exec();
    return q.value(0, 0).toLongLong();
}

// Runs `fill` with a data module connected to the generated folder.
void runCheck(benchmark::State& state, const QString& table, const std::function<void()>& fill) {
    // Generates the tables ahead of the timed loop, so their cost stays out of the result.
    folder();
    bench::DataModule m(folder().dir.path(), QDate(2026, 12, 16), [](Settings& s) { s.VidB = QStringLiteral("ДБ"); });
    try {
        for (auto _ : state)
            fill();
        // Counted after the loop, so it shows what the last run left in the work table. A zero
        // here means the time measured a check that found nothing to write.
        state.counters["lines"] = double(workRows(*m.data, table));
        state.counters["rows"] = double(folder().rows);
    } catch (const std::exception& e) {
        // A failed check is reported as an error on its own benchmark, and the others still run.
        state.SkipWithError(e.what());
    }
}

void BM_CheckGeneralFund(benchmark::State& state) {
    runCheck(state, est::kFundCheckTable, [] { est::fillFundCheck(1, u'Z'); });
}
// Wall-clock time is reported, so waiting on the disk counts towards the bar.
BENCHMARK(BM_CheckGeneralFund)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckSpecialFundAndSchedule(benchmark::State& state) {
    // One iteration covers both fills, so the time is their sum.
    runCheck(state, est::kSpecialCheckTable, [] {
        est::fillFundCheck(1, u'S');
        est::fillSpecialScheduleCheck();
    });
}
BENCHMARK(BM_CheckSpecialFundAndSchedule)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckAppropriations(benchmark::State& state) {
    runCheck(state, est::kScheduleCheckTable, [] { est::fillScheduleCheck(1); });
}
BENCHMARK(BM_CheckAppropriations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The windows are built but never shown.
int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
