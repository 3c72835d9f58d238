// SELECT * of the payment-order table into an in-memory data set: records a second and the peak
// memory of the process against the table file's size. The steps before it show where the time
// goes: stepping the statement alone (SQLite and the table layer), then handing its rows to a sink
// that keeps nothing (reading the values back), then the whole load (the store). MIR_BENCH_ROWS
// shrinks the table.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchTables.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/sql/RowReader.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <memory>

namespace {

struct Table {
    QTemporaryDir dir;
    qint64 rows = 0;
    qint64 fileBytes = 0;

    Table() {
        rows = bench::benchRows(1000000);
        const QString path = dir.filePath(QStringLiteral("QV.dbf"));
        bench::writePayOrders(path, rows, 20);
        fileBytes = QFileInfo(path).size();
    }
};

Table& table() {
    static Table t;
    return t;
}

const QString kSelect = QStringLiteral("SELECT * FROM QV");

double peakRssBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

// SQLite and the table layer alone: every row stepped (each column decoded by the table layer and
// handed to SQLite), no value read back.
void BM_StepOnly(benchmark::State& state) {
    sql::Connection c(table().dir.path());
    sql::Query warm(c, QStringLiteral("SELECT COUNT(*) FROM QV"));
    warm.exec();  // makes the table known to the connection
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(c.handle(), "SELECT * FROM temp.\"QV\"", -1, &stmt, nullptr);
    if (!stmt) {
        state.SkipWithError(sqlite3_errmsg(c.handle()));
        return;
    }
    for (auto _ : state) {
        qint64 rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * table().rows);
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows read, with each cell looked at and nothing kept.
struct CountingSink final : sql::RowSink {
    int columns = 0;
    qint64 rows = 0;
    qint64 units = 0;
    void begin(const QVector<sql::Column>& c) override {
        columns = int(c.size());
        rows = 0;
    }
    void row(const sql::Cell* cells) override {
        for (int i = 0; i < columns; ++i)
            units += cells[i].kind == sql::Cell::Text ? cells[i].size : 1;
        ++rows;
    }
};

void BM_StreamOnly(benchmark::State& state) {
    sql::Connection c(table().dir.path());
    sql::Query q(c, kSelect);
    CountingSink sink;
    for (auto _ : state) {
        q.exec(sink);
        benchmark::DoNotOptimize(sink.units);
    }
    state.SetItemsProcessed(state.iterations() * table().rows);
}
BENCHMARK(BM_StreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every iteration loads into a new data set, so the peak is one load's and not two side by side.
void BM_SelectAllIntoMemTable(benchmark::State& state) {
    sql::Connection c(table().dir.path());
    sql::Query q(c, kSelect);
    const double before = peakRssBytes();
    for (auto _ : state) {
        auto t = std::make_unique<MemTable>();
        t->load(q);
        benchmark::DoNotOptimize(t->rowCount());
        state.PauseTiming();
        if (t->rowCount() != table().rows - table().rows / 50)  // every 50th record is deleted
            state.SkipWithError("wrong row count");
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * table().rows);
    const double peak = peakRssBytes();
    state.counters["file_MB"] = double(table().fileBytes) / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["rss_before_MB"] = before / 1e6;
    state.counters["peak_per_file"] = peak / double(table().fileBytes);
}
BENCHMARK(BM_SelectAllIntoMemTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
