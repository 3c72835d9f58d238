// The folder change: both connections made and every reference cache loaded, on a data folder of
// the usual size (20,000 banks, 20,000 payment purposes, 50,000 programmes of which 5,000 belong to
// the budget's KVK, 1,000 economic codes, 2,000 budgets). The bar is 0.3 s. MIR_BENCH_ROWS caps
// every book at that many rows.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kBudg = QStringLiteral("0910100000-991-ПКВМБ-Обласний бюджет");

struct Folder {
    QTemporaryDir dir;
    qint64 cap = 0;

    int rows(int full) const { return int(std::min<qint64>(full, cap)); }

    // Fills one book by statements in a transaction, the way a bulk load is fastest.
    void fill(sql::Connection& c, const QString& insert, int count, const std::function<QVariantList(int)>& row,
              const QStringList& params) {
        sql::Query q(c, insert);
        c.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i) {
            const QVariantList values = row(i);
            for (int p = 0; p < params.size(); ++p)
                q.bind(params[p], values[p]);
            q.exec();
        }
        c.exec(QStringLiteral("COMMIT"));
    }

    Folder() {
        cap = bench::benchRows(50000);
        schema::writeSkeleton(dir.path());
        sql::Connection ndi(dir.path() + QStringLiteral("/NDI"));
        const QString name = QStringLiteral("Державна казначейська служба");  // fits every name column

        fill(ndi, QStringLiteral("INSERT INTO Bnk (MFO, NAZ, NCKS) VALUES (:a, :b, :c)"), rows(20000),
             [&](int i) { return QVariantList{300000 + i, name, QStringLiteral("12")}; }, {"a", "b", "c"});
        fill(ndi, QStringLiteral("INSERT INTO Bnp (NOM, NAP, NOMG) VALUES (:a, :b, :c)"), rows(20000),
             [&](int i) { return QVariantList{i + 1, name + name + name, 0}; }, {"a", "b", "c"});
        // The first tenth of the programmes belong to the budget's KVK 991.
        const int programmes = rows(50000);
        fill(ndi, QStringLiteral("INSERT INTO Pklvid (KPK, KFK, NAMEK, NAMEP, PRIM) VALUES (:a, :b, :c, :d, :e)"),
             programmes,
             [&](int i) {
                 const int kvk = i < programmes / 10 ? 991 : 100 + i % 880;
                 return QVariantList{kvk * 10000 + i % 10000, 111, name, name + name, QString()};
             },
             {"a", "b", "c", "d", "e"});
        fill(ndi, QStringLiteral("INSERT INTO KLstt (KEKV, NAMEK, NA, PRIM) VALUES (:a, :b, :c, :d)"), rows(1000),
             [&](int i) { return QVariantList{2000 + i, name, name + name, QString()}; }, {"a", "b", "c", "d"});
        fill(ndi,
             QStringLiteral("INSERT INTO Budget (CODE, NAME, KVK, KPOL, TAG, NAVK, VIDB) "
                            "VALUES (:a, :b, :c, :d, :e, :f, :g)"),
             rows(2000),
             [&](int i) {
                 const bool ours = i == rows(2000) / 2;
                 return QVariantList{ours ? QStringLiteral("0910100000") : QString::number(1000000000 + i),
                                     name, ours ? 991 : 100 + i % 880, 1000 + i, 0, name,
                                     QStringLiteral("ПКВМБ")};
             },
             {"a", "b", "c", "d", "e", "f", "g"});
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_FolderChange(benchmark::State& state) {
    Folder& f = folder();
    ia::ScriptedInteraction ui;
    resetSettings();
    setProgramFolder(f.dir.path());
    Tdm module;
    settings().BUDG = kBudg;
    for (auto _ : state) {
        // What the main window does on a folder change: both connections first, then the caches.
        auto data = std::make_unique<sql::Connection>(f.dir.path());
        auto ndi = std::make_unique<sql::Connection>(f.dir.path() + QStringLiteral("/NDI"));
        module.setConnections(ndi.get(), data.get());
        module.LoadDataFolder();
        benchmark::DoNotOptimize(module.dxMemR_ZPP.rowCount());
        module.setConnections(nullptr, nullptr);
    }
    if (!ui.shown().isEmpty())
        state.SkipWithError("a book failed to load");
    if (module.dxMemR_ZPBudg.text(QStringLiteral("Code")) != u"0910100000")
        state.SkipWithError("the budget was not found");
    state.counters["programmes"] = module.dxMemR_ZPP.rowCount();
    state.counters["banks"] = module.dxMemR_ZPB.rowCount();
    resetSettings();
}
BENCHMARK(BM_FolderChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
