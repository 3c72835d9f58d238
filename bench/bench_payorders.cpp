// The payment-order windows' table work on a large institution: QV.dbf of 1,000,000 orders and
// FINZB.dbf of 200,000 rows of financial commitments, the payer account holding 1,000 commitments
// (of four economic codes each) and 20,000 four-slot orders that name them. The bars: the save's lookups of a four-slot order (the number
// lookup and the four remainders) under 0.2 s; the commitment chooser (the scratch table filled
// from both tables and grouped into the window's list) under 1.5 s. MIR_BENCH_ROWS scales the
// tables down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "documents/orders/PayOrderData.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

struct Folder {
    QTemporaryDir dir;
    bench::PayScene scene;
    Folder() {
        const qint64 orders = bench::benchRows(1000000);
        const qint64 commitments = std::max<qint64>(1, orders / 5);
        scene.commitments = int(std::max<qint64>(1, orders / 1000));
        scene.ordersNaming = std::max<qint64>(1, orders / 50);
        schema::writeSkeleton(dir.path());
        bench::writeOrdersOfCommitments(dir.filePath("QV.dbf"), schema::findTable("QV")->fields, orders, scene);
        bench::writeFinancialCommitments(dir.filePath("FINZB.dbf"), schema::findTable("FINZB")->fields, commitments,
                                         scene);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The save of a new order of four slots against commitment k: is its number free this year, and
// does each slot fit what is left of the commitment.
bool saveLookups(sql::Connection& data, const bench::PayScene& scene, int k) {
    const bool taken = orders::orderNumberTaken(data, scene.ordersNaming + 1, scene.account, QDate(scene.year, 6, 1));
    orders::Slots slots;
    for (int i = 0; i < 4; ++i)
        slots[i] = {QString::number(bench::commitmentKekv(i)), Currency::fromWhole(1), Currency()};
    const orders::CommitRef ref{scene.account, bench::commitmentNo(k), bench::commitmentRecipient(k)};
    return !taken && orders::checkRemainders(data, orders::OrderKind::Expenditure, ref, slots).isEmpty();
}

void BM_SaveLookupsOfAFourSlotOrder(benchmark::State& state) {
    Folder& f = folder();
    sql::Connection data(f.dir.path());
    // The first saves of a session pay for the indexes that the later ones share: a column looked
    // up by a second statement gets its index. Their times are reported apart from the warm ones.
    bool ok = false;
    bench::timeOnce(state, "first_ms", [&] { ok = saveLookups(data, f.scene, 0); });
    bench::timeOnce(state, "second_ms", [&] { ok = saveLookups(data, f.scene, 1); });
    int k = 1;
    for (auto _ : state) {
        k = (k + 1) % f.scene.commitments;
        ok = saveLookups(data, f.scene, k);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["passed"] = ok ? 1 : 0;
}
BENCHMARK(BM_SaveLookupsOfAFourSlotOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommitmentChooser(benchmark::State& state) {
    Folder& f = folder();
    sql::Connection data(f.dir.path());
    MemTable list;
    bench::timeOnce(state, "first_ms", [&] { orders::loadCommitmentChooser(data, f.scene.account, list); });
    bench::timeOnce(state, "second_ms", [&] { orders::loadCommitmentChooser(data, f.scene.account, list); });
    for (auto _ : state)
        orders::loadCommitmentChooser(data, f.scene.account, list);
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(BM_CommitmentChooser)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
