// The check and the exchange file of the plan of use on a big year table: 100,000 rows of five
// appropriation-level codes, 40 departments and 400 programme codes. The bars:
//   export (the comparison of sums and the INSERT ... SELECT into the exchange file)  under 1.5 s;
//   the check up to its filled work table                                            under 2 s.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "app/Maintenance.h"
#include "plans/PlanChecks.h"
#include "plans/clR_PlanV.h"
#include "platform/dbf/DbfFile.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

namespace {

const QDate kDay(2026, 12, 16);
const int kKekvb[] = {2281, 2282, 3210, 2610, 4113};
// Annual codes over every line of the fold and a few outside it; the monthly plan's own codes.
const int kAnnual[] = {2111, 2112, 2120, 2210, 2220, 2230, 2240, 2250, 2271, 2272, 2281, 2282, 2610, 2710, 2800, 3110};
const int kMonthly[] = {2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000};

qint64 tableRows() { return bench::benchRows(100000); }

// Row r: department, programme and code from r; the kinds cycle over annual, monthly general and
// special, so every department has both general-fund sides.
QVariant valueOf(const QString& name, qint64 r) {
    const int dept = int(r % 40);
    const int sk = 10 + int((r / 40) % 3);
    if (name == u"BUDGET")
        return QStringLiteral("1000000000");
    if (name == u"SRK")
        return 3;
    if (name == u"KVK")
        return 100 + dept;
    if (name == u"KPOL")
        return 1000 + dept;
    if (name == u"UZL")
        return 26;
    if (name == u"VZL")
        return dept % 20;
    if (name == u"KPK")
        return 1000000 + int((r / 120) % 400) * 10;
    if (name == u"KFK")
        return 0;
    if (name == u"KEKVB")
        return kKekvb[(r / 7) % 5];
    if (name == u"KEKV")
        return sk == 10 ? kAnnual[(r / 3) % 16] : kMonthly[(r / 3) % 9];
    if (name == u"SK")
        return sk;
    if (name == u"SUTVG" || name == u"SUTVSG")
        return sk == 10 ? double(r % 997 + 1) : 0.0;
    if (name == u"SUTVR")
        return sk == 10 ? 0.0 : double(r % 991 + 1) * 12;
    return sk == 10 ? 0.0 : double(r % 991 + 1);  // the months
}

struct Folder {
    QTemporaryDir dir;
    Folder() {
        schema::writeSkeleton(dir.path());
        const QString path = QDir(dir.path()).filePath(TfrmR_PlanV::yearTableName(kDay));
        dbf::DbfFile::create(path, schema::findTable(plans::kExchangeTemplate)->fields);
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        const int len = f.recordLength();
        bench::RecordBatch batch(f);
        for (qint64 r = 0; r < tableRows(); ++r) {
            QByteArray rec(len, ' ');
            for (const dbf::Field& fd : f.fields())
                dbf::DbfFile::encode(fd, valueOf(fd.name, r), rec.data() + fd.offset, path);
            batch.add(rec);
        }
        batch.finish();
        // The data layer keeps what it learns of a file only once its times have settled.
        QThread::msleep(100);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

qint64 countOf(sql::Connection& c, const QString& table) {
    sql::Query q(c, QStringLiteral("SELECT COUNT(*) FROM ") + sql::Connection::tableName(table));
    q.exec();
    return q.value(0, 0).toLongLong();
}

void BM_PlanExport(benchmark::State& state) {
    folder();
    bench::DataModule m(folder().dir.path(), kDay, [](Settings& s) { s.BudgKind = QStringLiteral("ДБ"); });
    try {
        qsizetype differing = 0;
        for (auto _ : state) {
            differing = plans::differingKvks().size();
            plans::writeExchangeFile();
        }
        const qint64 made = countOf(*m.data, plans::exchangeFileName(kDay));
        if (made != tableRows())
            state.SkipWithError("the exchange file does not hold every row");
        state.counters["rows"] = double(made);
        state.counters["differing_kvk"] = double(differing);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PlanExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanCheck(benchmark::State& state) {
    folder();
    bench::DataModule m(folder().dir.path(), kDay, [](Settings& s) { s.BudgKind = QStringLiteral("ДБ"); });
    try {
        for (auto _ : state)
            plans::fillCheck();
        state.counters["lines"] = double(countOf(*m.data, plans::kCheckTable));
        state.counters["rows"] = double(tableRows());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PlanCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
