// SQL over table files: the scans, fills and look-ups the registers, exchange files and print forms
// lean on. Figures are records (or rows) per second; MIR_BENCH_ROWS shrinks the big table.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "BenchTables.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Query.h"

#include <sqlite3.h>

namespace {

constexpr int kAccounts = 20;
// A table of the same shape with many accounts (250 orders each on a million), for the series of
// one-key statements a print runs.
constexpr int kManyAccounts = 4000;

struct Tables {
    QTemporaryDir dir;
    qint64 rows = 0;
    int bookRows = 10000;
    int refRows = 2000;
    qint64 updateRows = 0;  // of Upd.dbf, every 50th deleted

    Tables() {
        rows = bench::benchRows(1000000);
        if (rows < 100000) {
            bookRows = int(qMin<qint64>(10000, rows));
            refRows = int(qMin<qint64>(2000, rows));
        }
        bench::writePayOrders(dir.filePath(QStringLiteral("QV.dbf")), rows, kAccounts);
        bench::writePayOrders(dir.filePath(QStringLiteral("Zplat.dbf")), 0, kAccounts);
        bench::writePayOrders(dir.filePath(QStringLiteral("Accs.dbf")), rows, kManyAccounts);
        bench::writeBook(dir.filePath(QStringLiteral("Book.dbf")), bookRows);
        bench::writeRefs(dir.filePath(QStringLiteral("Refs.dbf")), refRows, bookRows);
        updateRows = qMin<qint64>(100000, rows);
        bench::writePayOrders(dir.filePath(QStringLiteral("Upd.dbf")), updateRows, kAccounts);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

Tables& tables() {
    static Tables t;
    return t;
}

void freshCopy(const char* templ, const char* target) {
    files::copyFile(tables().path(templ), tables().path(target));
}

void BM_CountSumWhere(benchmark::State& state) {
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("SELECT COUNT(*), SUM(S) FROM QV WHERE NLSA = :a AND OP <> 3"));
    q.bind(QStringLiteral("a"), bench::accountNo(3));
    for (auto _ : state) {
        q.exec();
        benchmark::DoNotOptimize(q.value(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * tables().rows);
}
BENCHMARK(BM_CountSumWhere)->Unit(benchmark::kMillisecond)->UseRealTime();

// 4,000 statements, each the sum of one account: the first statement scans, the second builds the
// column's index, the others share it. A fresh connection per iteration, so the build is counted.
// Items are statements.
void BM_SumPerKeySeries(benchmark::State& state) {
    QStringList keys;
    for (int i = 0; i < kManyAccounts; ++i)
        keys << bench::accountNo(int((qint64(i) * 7919) % kManyAccounts));
    for (auto _ : state) {
        sql::Connection c(tables().dir.path());
        sql::Query q(c, QStringLiteral("SELECT SUM(S) FROM Accs WHERE NLSA = :a"));
        for (const QString& key : keys) {
            q.bind(QStringLiteral("a"), key);
            q.exec();
            benchmark::DoNotOptimize(q.value(0, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kManyAccounts);
}
BENCHMARK(BM_SumPerKeySeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectAll(benchmark::State& state) {
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("SELECT * FROM QV"));
    for (auto _ : state) {
        q.exec();
        benchmark::DoNotOptimize(q.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * tables().rows);
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan without building QVariant rows: every column is decoded by the table layer and
// handed to SQLite, and the loop touches each value. Shows what the layer itself costs, apart
// from the result rows a Query keeps.
void BM_SelectAllDecodedOnly(benchmark::State& state) {
    sql::Connection c(tables().dir.path());
    sql::Query warm(c, QStringLiteral("SELECT COUNT(*) FROM QV"));
    warm.exec();  // makes the table known to the connection
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(c.handle(), "SELECT * FROM temp.\"QV\"", -1, &stmt, nullptr);
    if (!stmt) {
        state.SkipWithError(sqlite3_errmsg(c.handle()));
        return;
    }
    for (auto _ : state) {
        qint64 bytes = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
                sqlite3_value* v = sqlite3_column_value(stmt, i);
                bytes += sqlite3_value_type(v) == SQLITE_TEXT ? sqlite3_value_bytes16(v) : 8;
            }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * tables().rows);
}
BENCHMARK(BM_SelectAllDecodedOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* kColumns = "OP, ND, DA, MFOP, NLSA, KOKPOR, KPK, S, KEKV, NAZB, MFO, NLSK, POLUT, NAZ, SK";

void BM_InsertSelect(benchmark::State& state) {
    const qint64 n = qMin<qint64>(100000, tables().rows / 2);
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("INSERT INTO \"Work.dbf\" (%1) SELECT %1 FROM QV LIMIT %2")
                        .arg(QString::fromLatin1(kColumns))
                        .arg(n));
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy("Zplat.dbf", "Work.dbf");
        state.ResumeTiming();
        q.exec();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsertSingleInTransaction(benchmark::State& state) {
    const qint64 n = qMin<qint64>(100000, tables().rows);
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("INSERT INTO \"Work.dbf\" (OP, ND, DA, NLSA, S, KEKV, POLUT, NAZ, SK) "
                                   "VALUES (0, :nd, :da, :nlsa, :s, :kekv, :polut, :naz, 1)"));
    const QDate day(2026, 3, 15);
    const QString account = bench::accountNo(1);
    const QString name = QStringLiteral("ТОВ \"Постачальник\"");
    const QString purpose = QStringLiteral("Оплата за товари згідно з договором");
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy("Zplat.dbf", "Work.dbf");
        state.ResumeTiming();
        c.exec(QStringLiteral("BEGIN"));
        for (qint64 i = 0; i < n; ++i) {
            q.bind(QStringLiteral("nd"), QString::number(i + 1).rightJustified(10));
            q.bind(QStringLiteral("da"), day);
            q.bind(QStringLiteral("nlsa"), account);
            q.bind(QStringLiteral("s"), double(i % 100000) / 100.0);
            q.bind(QStringLiteral("kekv"), 2210);
            q.bind(QStringLiteral("polut"), name);
            q.bind(QStringLiteral("naz"), purpose);
            q.exec();
        }
        c.exec(QStringLiteral("COMMIT"));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertSingleInTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

// One statement changing every live record of a 100,000-record table in place (an account's
// change, a mark set on a whole register): the records are written where they lie, one field each.
// Every iteration changes each record again. Items are the table's records.
void BM_UpdateInPlace(benchmark::State& state) {
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("UPDATE Upd SET S = S + 1"));
    for (auto _ : state) {
        q.exec();
        benchmark::DoNotOptimize(q.rowsAffected());
    }
    state.SetItemsProcessed(state.iterations() * tables().updateRows);
}
BENCHMARK(BM_UpdateInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorrelatedSubselect(benchmark::State& state) {
    sql::Connection c(tables().dir.path());
    sql::Query q(c, QStringLiteral("SELECT r.KOD, r.S, (SELECT b.NAME FROM Book b WHERE b.KOD = r.KOD) AS NAME "
                                   "FROM Refs r ORDER BY r.KOD"));
    for (auto _ : state) {
        q.exec();
        benchmark::DoNotOptimize(q.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * tables().refRows);
}
BENCHMARK(BM_CorrelatedSubselect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
