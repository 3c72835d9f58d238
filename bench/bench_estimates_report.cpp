// The report data of the estimate prints on a large year: a year table of 100,000 rows (40
// departments, 400 programme codes, 60 economic codes), each of the four builders from its
// template copies to its filled work table. The bar: under 2 s each, warm cache, one core.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtReportData.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <memory>

namespace {

constexpr int kDepartments = 40;
constexpr int kProgrammesPerDepartment = 10;  // 400 programme codes in all
constexpr int kEconomicCodes = 60;

// A year table of the registry's layout, every row of row kind `sk`, written straight to disk.
void writeYearTable(const QString& path, qint64 rows, int sk) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zzdb.Dbf"));
    if (!def)
        throw std::runtime_error("no layout");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    bench::RecordBatch batch(f);
    for (qint64 r = 0; r < rows; ++r) {
        const int department = int(r % kDepartments);
        const int programme = int((r / kDepartments) % kProgrammesPerDepartment);
        const int kvk = 201 + department;
        // Subdivisions 0..4 of the department, two programmes each.
        const qint64 kpk = qint64(kvk) * 10000 + (programme / 2) * 1000 + (programme % 2) * 10 + 10;
        QByteArray rec(len, ' ');
        for (const dbf::Field& fd : f.fields()) {
            const QString name = fd.name.toUpper();
            QVariant v;
            if (name == u"BUDGET")
                v = QStringLiteral("9900000000");
            else if (name == u"SRK")
                v = 3;
            else if (name == u"KVK")
                v = kvk;
            else if (name == u"KPOL")
                v = 1000 + int(r % 300);
            else if (name == u"UZL")
                v = 1 + int(r % 27);
            else if (name == u"VZL")
                v = int(r % 12);
            else if (name == u"KPK")
                v = kpk;
            else if (name == u"KFK")
                v = 0;
            else if (name == u"KEKV")
                v = 2000 + int((r / 7) % kEconomicCodes) * 10;
            else if (name == u"SK")
                v = sk;
            else if (fd.type == 'N')
                v = double(r % 10000) + 0.25;
            dbf::DbfFile::encode(fd, v, rec.data() + fd.offset, path);
        }
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    Folder() {
        rows = bench::benchRows(100000);
        schema::writeSkeleton(dir.path());
        // Annual rows of kind 1 for the estimate builders, general-fund plan rows of kind 2 for the plan builders.
        writeYearTable(dir.filePath(QStringLiteral("Zvdb_26.dbf")), rows, 10);
        writeYearTable(dir.filePath(QStringLiteral("Zkdb_26.dbf")), rows, 22);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Module : bench::DataModule {
    Module()
        : DataModule(folder().dir.path(), QDate(2026, 12, 16), [](Settings& s) {
              s.VidB = QStringLiteral("ДБ");
              s.BudgKind = QStringLiteral("ДБ");
          }) {}
    qint64 count(const QString& table) {
        sql::Query q(*data, QStringLiteral("SELECT COUNT(*) FROM ") + sql::Connection::tableName(table));
        q.exec();
        return q.value(0, 0).toLongLong();
    }
};

template <typename Build>
void runBuilder(benchmark::State& state, const QString& work, Build&& build) {
    folder();
    Module m;
    for (auto _ : state)
        build();
    state.counters["source"] = double(folder().rows);
    state.counters["lines"] = double(m.count(work));
    state.counters["rollups"] = double(m.count(est::kKpkTmp));
}

void BM_FormKoshtV2(benchmark::State& state) {
    runBuilder(state, est::kZdbrTmp, [] { est::acFormKoshtV2(1); });
}
BENCHMARK(BM_FormKoshtV2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormKoshtI(benchmark::State& state) {
    runBuilder(state, est::kZdbrTmp, [] { est::acFormKoshtI(1); });
}
BENCHMARK(BM_FormKoshtI)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormPlan(benchmark::State& state) {
    runBuilder(state, est::kZdbmTmp, [] { est::acFormPlan(2, QStringLiteral("ZF")); });
}
BENCHMARK(BM_FormPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormPlanI(benchmark::State& state) {
    runBuilder(state, est::kZdbmTmp, [] { est::acFormPlanI(2, QStringLiteral("ZF")); });
}
BENCHMARK(BM_FormPlanI)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
