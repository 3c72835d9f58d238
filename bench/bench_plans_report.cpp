// The report data of the plan-of-use prints on a big year table: 100,000 rows of five
// appropriation-level codes, 40 departments and 400 programme codes. The bars:
//   the consolidated annual builder of one KEKVB up to its filled line table   under 2 s;
//   the individual annual builder of one (KEKVB, KPK, KFK)                      under 0.5 s.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "plans/PlanReports.h"
#include "plans/clR_PlanV.h"
#include "platform/dbf/DbfFile.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

namespace {

const QDate kDay(2026, 12, 16);
const int kKekvb[] = {2281, 2282, 3210, 2610, 4113};
const int kAnnual[] = {2111, 2112, 2120, 2210, 2220, 2230, 2240, 2250, 2271, 2272, 2281, 2282, 2610, 2710, 2800, 3110};
const int kMonthly[] = {2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000};

qint64 tableRows() { return bench::benchRows(100000); }

// Department d (of 40) holds ten programmes; the row kinds cycle over annual, monthly general and
// special.
qint64 programmeOf(qint64 r) {
    const int prog = int((r / 40) % 10);
    const int dept = int(r % 40);
    return qint64(200 + dept) * 10000 + prog * 1000 + 10 * (prog % 3 + 1);
}

QVariant valueOf(const QString& name, qint64 r) {
    const int dept = int(r % 40);
    const int sk = 10 + int((r / 400) % 3);
    if (name == u"BUDGET")
        return QStringLiteral("1000000000");
    if (name == u"SRK")
        return 3;
    if (name == u"KVK")
        return 200 + dept;
    if (name == u"KPOL")
        return 1000 + dept;
    if (name == u"UZL")
        return 26;
    if (name == u"VZL")
        return dept % 20;
    if (name == u"KPK")
        return programmeOf(r);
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
    return sk == 10 ? 0.0 : double(r % 991 + 1);
}

struct Folder {
    QTemporaryDir dir;
    Folder() {
        schema::writeSkeleton(dir.path());
        const QString path = QDir(dir.path()).filePath(TfrmR_PlanV::yearTableName(kDay));
        dbf::DbfFile::create(path, schema::findTable(QStringLiteral("ZzPvdb.Dbf"))->fields);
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

void configure(Settings& s) {
    s.BudgKind = QStringLiteral("ДБ");
    s.VidB = QStringLiteral("ДБ");
}

void BM_PlanConsolidatedAnnual(benchmark::State& state) {
    folder();
    bench::DataModule m(folder().dir.path(), kDay, configure);
    try {
        for (auto _ : state)
            plans::acFormPlanVr(2281);
        state.counters["lines"] = double(countOf(*m.data, plans::kZpvdrTmp));
        state.counters["rows"] = double(tableRows());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PlanConsolidatedAnnual)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanIndividualAnnual(benchmark::State& state) {
    folder();
    bench::DataModule m(folder().dir.path(), kDay, configure);
    try {
        // The combination of the first row: its KEKVB and programme.
        const int kekvb = kKekvb[0];
        const qint64 kpk = programmeOf(0);
        for (auto _ : state)
            plans::formPlanVrI(kekvb, kpk, 0);
        state.counters["lines"] = double(countOf(*m.data, plans::kZpvriTmp));
        state.counters["rows"] = double(tableRows());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PlanIndividualAnnual)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
