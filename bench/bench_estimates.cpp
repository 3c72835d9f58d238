// The estimates register of a large budget: a year table of 100,000 rows (40 departments, 400
// programme codes, 60 economic codes) in the registry's layout of the year table. The bars: the
// register's load of the table into its working set, with the grid's model attached, under 0.5 s;
// one running total of the annual dialog over the table under 20 ms.
//
// The load runs through the register's own action. Beside it its parts are measured: the statement
// alone (the SQL rows), and the statement loaded into a working set that no grid shows, so that
// the figures say where the time goes. The running totals are the dialog's three statements (by
// department, by programme, by spending unit), with the values of one stored row. MIR_BENCH_ROWS
// scales the table down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtContext.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/sql/RowReader.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDepartments = 40;
constexpr int kProgrammes = 400;  // ten a department
constexpr int kCodes = 60;
constexpr int kUnits = 5;  // spending units of a department
constexpr int kSk = 10;    // the fund of every row of the allocations' table
const QDate kToday(2026, 5, 14);

// --- the year table ---------------------------------------------------------------------------
// Row i: programme i % 400, economic code (i / 400) % 60, spending unit (i / 24000) % 5 of the
// programme's department. So every (programme, code) pair holds about four rows, one a unit.

struct Codes {
    int kvk, kpk, kpol, kekv;
};

Codes codesOf(qint64 i) {
    const int p = int(i % kProgrammes);
    const int d = p % kDepartments;
    Codes c;
    c.kvk = 101 + d;
    c.kpk = c.kvk * 10000 + 1000 + (p / kDepartments) * 10;  // 1011010 .. 1401100
    c.kekv = 2110 + int((i / kProgrammes) % kCodes) * 10;   // 2110 .. 2700
    c.kpol = c.kvk * 100 + int((i / (qint64(kProgrammes) * kCodes)) % kUnits);
    return c;
}

// The month amounts of row i in kopecks; SUTVG and S101 are their sum.
qint64 monthKopecks(qint64 i, int month) { return ((i * 7919 + month * 104729) % 1000000) + 100; }

// Writes the table straight to disk: one record made through the registry's encoder, then per row
// only the fields that vary are encoded over it.
void writeYearTable(const QString& path, qint64 rows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zzdb.Dbf"));
    if (!def)
        throw std::runtime_error("no layout of the year table");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    const QVector<dbf::Field>& fields = f.fields();
    auto field = [&](const QString& name) -> const dbf::Field& {
        for (const dbf::Field& fd : fields)
            if (fd.name.compare(name, Qt::CaseInsensitive) == 0)
                return fd;
        throw std::runtime_error("the year table has no field " + name.toStdString());
    };
    QByteArray base(len, ' ');
    const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3}, {"UZL", 26}, {"VZL", 0}, {"KFK", 0}, {"SK", kSk},
                               {"SUTVSG", 0}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        const dbf::Field& fd = field(it.key());
        dbf::DbfFile::encode(fd, it.value(), base.data() + fd.offset, path);
    }
    const dbf::Field& fKVK = field(QStringLiteral("KVK"));
    const dbf::Field& fKPOL = field(QStringLiteral("KPOL"));
    const dbf::Field& fKPK = field(QStringLiteral("KPK"));
    const dbf::Field& fKEKV = field(QStringLiteral("KEKV"));
    const dbf::Field& fSUTVG = field(QStringLiteral("SUTVG"));
    const dbf::Field& fS101 = field(QStringLiteral("S101"));
    const dbf::Field* fMonth[12];
    for (int m = 0; m < 12; ++m)
        fMonth[m] = &field(QStringLiteral("SUTV%1").arg(m + 1));

    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const Codes c = codesOf(i);
        dbf::DbfFile::encode(fKVK, c.kvk, r + fKVK.offset, path);
        dbf::DbfFile::encode(fKPOL, c.kpol, r + fKPOL.offset, path);
        dbf::DbfFile::encode(fKPK, c.kpk, r + fKPK.offset, path);
        dbf::DbfFile::encode(fKEKV, c.kekv, r + fKEKV.offset, path);
        qint64 year = 0;
        for (int m = 0; m < 12; ++m) {
            const qint64 k = monthKopecks(i, m + 1);
            year += k;
            dbf::DbfFile::encode(*fMonth[m], QVariant::fromValue(Currency::fromUnits(k * 100)),
                                 r + fMonth[m]->offset, path);
        }
        const QVariant total = QVariant::fromValue(Currency::fromUnits(year * 100));
        dbf::DbfFile::encode(fSUTVG, total, r + fSUTVG.offset, path);
        dbf::DbfFile::encode(fS101, total, r + fS101.offset, path);
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    QString table;
    Folder() {
        rows = bench::benchRows(100000);
        schema::writeSkeleton(dir.path());
        table = TfrmR_Kosht::yearTableName(1, kToday);
        writeYearTable(dir.filePath(table), rows);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The data module on the folder and the register open on kind 1 (not shown).
struct Register : bench::DataModule {
    std::unique_ptr<TfrmR_Kosht> w;
    Register()
        : DataModule(folder().dir.path(), kToday, [](Settings& s) {
              s.VidB = QStringLiteral("ДБ");
              s.Vrosp = QStringLiteral("звед.");
              s.SumK = QStringLiteral("грн.");
          }) {
        w = std::make_unique<TfrmR_Kosht>();
        if (w->kind() != 1)
            throw std::runtime_error("the register did not open on kind 1");
    }
    ~Register() { w.reset(); }
    // A failed load shows its box and throws; the box's text goes with the exception.
    void load() {
        try {
            w->acExecExecute();
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("the load failed: ") + e.what() + " / " +
                                     ui.texts().join(' ').toStdString());
        }
    }
};

// The statement of the register's load of the year table.
QString loadStatement() {
    return QStringLiteral("SELECT rowid AS %1, 0 AS %2, * FROM %3")
        .arg(est::kRecNoColumn, est::kRecIdColumn, sql::Connection::tableName(folder().table));
}

void count(benchmark::State& state, qint64 loaded) {
    state.counters["rows"] = double(loaded);
    state.counters["rows/s"] = benchmark::Counter(double(loaded), benchmark::Counter::kIsIterationInvariantRate);
    if (loaded != folder().rows)
        state.SkipWithError("the working set does not hold every row of the table");
}

// The register's load: the action of its load button, the grid of tab 2 on the working set.
void BM_RegisterLoad(benchmark::State& state) {
    folder();
    Register reg;
    for (auto _ : state)
        reg.load();
    count(state, dm->dxMemZvdb_gg.rowCount());
}
BENCHMARK(BM_RegisterLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same statement into a working set that no grid shows.
void BM_LoadWithoutGrid(benchmark::State& state) {
    folder();
    Register reg;
    MemTable target;
    for (auto _ : state)
        Tdm::load(target, dm->data(), loadStatement());
    count(state, target.rowCount());
}
BENCHMARK(BM_LoadWithoutGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statement alone: its rows decoded into cells as the load receives them, and dropped.
struct CountingSink : sql::RowSink {
    qint64 rows = 0;
    int columns = 0;
    void begin(const QVector<sql::Column>& cols) override { columns = int(cols.size()); }
    void row(const sql::Cell*) override { ++rows; }
};

void BM_LoadStatementOnly(benchmark::State& state) {
    folder();
    Register reg;
    qint64 n = 0;
    for (auto _ : state) {
        sql::Query q(dm->data(), loadStatement());
        CountingSink sink;
        q.exec(sink);
        n = sink.rows;
    }
    count(state, n);
}
BENCHMARK(BM_LoadStatementOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- running totals of the annual dialog ----------------------------------------------------------

enum class By { Department, Programme, Unit };

// The dialog's statement of a total of `column` and its values for stored row `i`.
struct Total {
    QString sql;
    QVariantMap params;
};

Total totalOf(By by, qint64 i, const QString& column = QStringLiteral("SUTVG")) {
    const Codes c = codesOf(i);
    const QString table = sql::Connection::tableName(folder().table);
    switch (by) {
    case By::Department:
        return {QStringLiteral("SELECT SUM(%1) AS S_kvk FROM %2 WHERE Kvk = :paKvk AND Sk = :paSk").arg(column, table),
                {{"paKvk", c.kvk}, {"paSk", kSk}}};
    case By::Programme:
        return {QStringLiteral("SELECT SUM(%1) AS S_kpk FROM %2 WHERE Kpk = :paKpk AND Kfk = :paKfk AND Sk = :paSk")
                    .arg(column, table),
                {{"paKpk", c.kpk}, {"paKfk", 0}, {"paSk", kSk}}};
    case By::Unit:
        return {QStringLiteral("SELECT SUM(%1) AS S_kpol FROM %2 WHERE Kvk = :paKvk AND Kpol = :paKpol AND Sk = :paSk")
                    .arg(column, table),
                {{"paKvk", c.kvk}, {"paKpol", c.kpol}, {"paSk", kSk}}};
    }
    return {};
}

Currency run(sql::Connection& connection, const Total& t) {
    sql::Query q(connection, t.sql);
    for (auto it = t.params.cbegin(); it != t.params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return Currency::fromDouble(q.value(0, 0).toDouble());
}

// What the total of SUTVG must come to, counted from the generator.
Currency expected(By by, qint64 row) {
    const Codes want = codesOf(row);
    qint64 kop = 0;
    for (qint64 i = 0; i < folder().rows; ++i) {
        const Codes c = codesOf(i);
        const bool in = by == By::Department ? c.kvk == want.kvk
                        : by == By::Programme ? c.kpk == want.kpk
                                              : c.kvk == want.kvk && c.kpol == want.kpol;
        if (in)
            for (int m = 1; m <= 12; ++m)
                kop += monthKopecks(i, m);
    }
    return Currency::fromUnits(kop * 100);
}

// A connection that has read nothing but the table's layout: what the dialog meets after the
// register's load or a save, when no lookup of the table's columns has been kept yet.
std::unique_ptr<sql::Connection> freshConnection() {
    auto c = std::make_unique<sql::Connection>(folder().dir.path());
    sql::Query q(*c, QStringLiteral("SELECT KVK FROM %1 WHERE rowid = 1").arg(sql::Connection::tableName(folder().table)));
    q.exec();
    return c;
}

void checkTotal(benchmark::State& state, By by, qint64 row, Currency sum) {
    if (sum != expected(by, row))
        state.SkipWithError("the total does not match the table");
    state.SetLabel(sum.toString().toStdString());
}

// The total asked again and again on one connection, as the dialog does while the user moves
// between codes: from the second statement on the column is looked up through a kept index.
void runningTotal(benchmark::State& state, By by) {
    folder();
    Register reg;
    const qint64 row = folder().rows / 2;
    const Total t = totalOf(by, row);
    Currency sum;
    for (auto _ : state)
        sum = run(dm->data(), t);
    checkTotal(state, by, row, sum);
}

// The first total after the load or a save: a scan of the table.
void firstRunningTotal(benchmark::State& state, By by) {
    folder();
    const qint64 row = folder().rows / 2;
    const Total t = totalOf(by, row);
    Currency sum;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<sql::Connection> c = freshConnection();
        state.ResumeTiming();
        sum = run(*c, t);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    checkTotal(state, by, row, sum);
}

// The second total of the same kind after the load or a save: the statement that builds the
// column's index, which the totals after it use.
void secondRunningTotal(benchmark::State& state, By by) {
    folder();
    const qint64 row = folder().rows / 2;
    const Total t = totalOf(by, row);
    Currency sum;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<sql::Connection> c = freshConnection();
        run(*c, t);
        state.ResumeTiming();
        sum = run(*c, t);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    checkTotal(state, by, row, sum);
}

void BM_RunningTotalByDepartment(benchmark::State& state) { runningTotal(state, By::Department); }
void BM_RunningTotalByProgramme(benchmark::State& state) { runningTotal(state, By::Programme); }
void BM_RunningTotalByUnit(benchmark::State& state) { runningTotal(state, By::Unit); }
void BM_FirstRunningTotalByDepartment(benchmark::State& state) { firstRunningTotal(state, By::Department); }
void BM_FirstRunningTotalByProgramme(benchmark::State& state) { firstRunningTotal(state, By::Programme); }
void BM_FirstRunningTotalByUnit(benchmark::State& state) { firstRunningTotal(state, By::Unit); }
void BM_SecondRunningTotalByDepartment(benchmark::State& state) { secondRunningTotal(state, By::Department); }
void BM_SecondRunningTotalByProgramme(benchmark::State& state) { secondRunningTotal(state, By::Programme); }
void BM_SecondRunningTotalByUnit(benchmark::State& state) { secondRunningTotal(state, By::Unit); }
BENCHMARK(BM_RunningTotalByDepartment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunningTotalByProgramme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunningTotalByUnit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstRunningTotalByDepartment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstRunningTotalByProgramme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstRunningTotalByUnit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondRunningTotalByDepartment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondRunningTotalByProgramme)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondRunningTotalByUnit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The six totals the dialog reads when it opens on a stored row (the general and the special fund
// by department, programme and spending unit), the first after the load or a save.
void BM_TotalsOfAnEditedRow(benchmark::State& state) {
    folder();
    const qint64 row = folder().rows / 2;
    std::vector<Total> totals;
    for (By by : {By::Department, By::Programme, By::Unit})
        for (const char* column : {"SUTVG", "SUTVSG"})
            totals.push_back(totalOf(by, row, QString::fromLatin1(column)));
    Currency sum;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<sql::Connection> c = freshConnection();
        state.ResumeTiming();
        for (const Total& t : totals)
            sum += run(*c, t);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TotalsOfAnEditedRow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The windows are built but never shown.
int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
