// The exchange files of the estimates register on a big year table: 100,000 rows of 40
// departments, 400 programme codes and 60 economic codes. The bars:
//   export (the check of sums and the INSERT ... SELECT into the exchange file)     under 1.5 s;
//   import of a 20,000-row file, half of its rows matching stored rows and half new
//   (the whole check, then the merge into a work copy of the table, the backup and
//   the rename that puts the copy in place)                                         under 3 s.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table), the file with it
// (a fifth of the table).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "estimates/KoshtFilesWork.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

const QString kYear = QStringLiteral("Zvdb_26.dbf");

qint64 tableRows() { return bench::benchRows(100000); }
qint64 fileRows() { return std::max<qint64>(2, tableRows() / 5); }

// Row r of the scene: department, programme and economic code from r, so that every r below
// 960,000 has a key of its own; the row kinds cycle over annual, monthly general and special.
QVariant valueOf(const QString& name, qint64 r, double scale) {
    const int dept = int(r % 40);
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
        return 1000000 + int((r / 40) % 400) * 10;
    if (name == u"KFK")
        return 0;
    if (name == u"KEKV")
        return 2000 + int((r / 16000) % 60) * 10;
    if (name == u"SK")
        return 10 + int(r % 3);
    return scale * double(r % 997 + 1);  // the amounts
}

void writeRows(const QString& path, qint64 first, qint64 count, double scale, qint64 stride = 1) {
    dbf::DbfFile::create(path, schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 r = first + i * stride;
        QByteArray rec(len, ' ');
        for (const dbf::Field& fd : f.fields())
            dbf::DbfFile::encode(fd, valueOf(fd.name, r, scale), rec.data() + fd.offset, path);
        batch.add(rec);
    }
    batch.finish();
}

struct Scene {
    QTemporaryDir dir;
    QString data, medium, pristine;
    Scene() {
        data = dir.filePath(QStringLiteral("data"));
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(data);
        QDir().mkpath(medium);
        schema::writeSkeleton(data);
        pristine = dir.filePath(QStringLiteral("pristine.dbf"));
        writeRows(pristine, 0, tableRows(), 1.0);
        files::copyFile(pristine, QDir(data).filePath(kYear));
        // The file: stored keys spread over the whole table (new amounts), then as many new keys.
        const QString file = QDir(medium).filePath(kYear);
        const qint64 half = fileRows() / 2;
        writeRows(file, 0, half, 2.0, std::max<qint64>(1, tableRows() / std::max<qint64>(1, half)));
        dbf::DbfFile f(file, dbf::DbfFile::ReadWrite);
        for (qint64 i = 0; i < fileRows() - half; ++i) {
            QVariantList row;
            for (const dbf::Field& fd : f.fields())
                row << valueOf(fd.name, tableRows() + i, 3.0);
            f.append(row);
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_EstimateExport(benchmark::State& state) {
    Scene& s = scene();
    sql::Connection data(s.data);
    QString problems;
    for (auto _ : state) {
        problems = est::files::exportSumCheck(data, kYear, 1);
        est::files::writeYearFile(data, s.data, kYear, QStringLiteral("fZvdb_26.dbf"));
    }
    dbf::DbfFile made(QDir(s.data).filePath(QStringLiteral("fZvdb_26.dbf")), dbf::DbfFile::ReadOnly);
    if (made.recordCount() != tableRows())
        state.SkipWithError("the exchange file does not hold every row");
    state.counters["rows"] = double(made.recordCount());
    state.counters["question"] = problems.isEmpty() ? 0 : 1;
}
BENCHMARK(BM_EstimateExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateImport(benchmark::State& state) {
    Scene& s = scene();
    const QString year = QDir(s.data).filePath(kYear);
    int counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files::copyFile(s.pristine, year);
        state.ResumeTiming();
        const est::files::CheckedRows rows = est::files::readCheckedFile(s.medium, kYear, year);
        counted = est::files::mergeRows(s.data, kYear, QStringLiteral("Zvdb_26.bak"), rows);
    }
    dbf::DbfFile after(year, dbf::DbfFile::ReadOnly);
    const qint64 appended = after.recordCount() - tableRows();
    if (counted != fileRows() || appended != fileRows() - fileRows() / 2)
        state.SkipWithError("the merge did not update half and append half");
    // The table was replaced whole: the backup is the table as it was, and no work copy is left.
    if (dbf::DbfFile(QDir(s.data).filePath(QStringLiteral("Zvdb_26.bak")), dbf::DbfFile::ReadOnly).recordCount() !=
            tableRows() ||
        !QDir(s.data).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty())
        state.SkipWithError("the backup or the work copy is not as a whole replacement leaves them");
    state.counters["file_rows"] = counted;
    state.counters["appended"] = double(appended);
}
BENCHMARK(BM_EstimateImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check alone (read in place, every column and value), the part of the import before the merge.
void BM_EstimateImportCheck(benchmark::State& state) {
    Scene& s = scene();
    const QString year = QDir(s.data).filePath(kYear);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = est::files::readCheckedFile(s.medium, kYear, year).rows.size();
    state.counters["file_rows"] = double(rows);
}
BENCHMARK(BM_EstimateImportCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
