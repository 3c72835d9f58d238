// The exchange files of the registers of changes on a big change table: 100,000 rows under 2,000
// certificates (50 rows each) of 40 spending units. The bars:
//   export of two marked certificates, from the marking list to the filled working file  under 1 s;
//   import of a 20,000-row file, all its certificates marked, half of its rows matching
//   stored rows and half new (the whole check, the list, the scratch table, then the
//   merge into a work copy of the table, the backup and the rename)                      under 3 s.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table), the file with it
// (a fifth of the table).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "changes/ZminFilesWork.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"

#include <algorithm>

namespace {

const QString kTable = QStringLiteral("Zminv_26.dbf");
constexpr int kRowsPerCertificate = 50;

qint64 tableRows() { return bench::benchRows(100000); }
qint64 fileRows() { return std::max<qint64>(2, tableRows() / 5); }

// Row r of the scene: certificate r / 50, and within it a programme code of its own, so that every
// row has a key of its own.
QVariant valueOf(const QString& name, qint64 r, double scale) {
    const int unit = int(r % 40);
    if (name == u"BUDGET")
        return QStringLiteral("1000000000");
    if (name == u"SRK")
        return 3;
    if (name == u"NR")
        return 7;
    if (name == u"NOM")
        return QString::number(r / kRowsPerCertificate + 1);
    if (name == u"DAT")
        return QDate(2026, 3, 1).addDays(int((r / kRowsPerCertificate) % 200));
    if (name == u"KVK")
        return 100 + unit;
    if (name == u"KPOL")
        return 1000 + unit;
    if (name == u"UZL")
        return 26;
    if (name == u"VZL")
        return unit % 20;
    if (name == u"KPK")
        return 1000000 + int(r % kRowsPerCertificate) * 10;
    if (name == u"KFK")
        return 0;
    if (name == u"KEKV")
        return 2110;
    if (name == u"SK")
        return 10 + int(r % 3);
    return scale * double(r % 997 + 1);  // the amounts
}

void writeRows(const QString& path, qint64 first, qint64 count, double scale, qint64 stride = 1) {
    dbf::DbfFile::create(path, schema::findTable(QStringLiteral("Zmin.Dbf"))->fields);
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
        files::copyFile(pristine, QDir(data).filePath(kTable));
        // The file: stored rows spread over the whole table (new amounts), then as many rows of
        // certificates the table does not hold.
        const QString file = QDir(medium).filePath(kTable);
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

void markAll(MemTable& marks) {
    const int op = marks.field(QStringLiteral("Op"));
    for (int r = 0; r < marks.rowCount(); ++r)
        marks.setValue(r, op, 4);
}

// The list of every certificate of the table, two of them marked, and the working file filled.
void BM_ChangesExport(benchmark::State& state) {
    Scene& s = scene();
    sql::Connection data(s.data);
    const QString made = QStringLiteral("fZmnv_26.dbf");
    qsizetype listed = 0;
    for (auto _ : state) {
        MemTable marks;
        chg::files::loadCertificates(marks, data, kTable, false);
        listed = marks.rowCount();
        const int op = marks.field(QStringLiteral("Op"));
        marks.setValue(0, op, 4);
        marks.setValue(marks.rowCount() - 1, op, 4);
        chg::files::writeCertificates(data, s.data, kTable, made, chg::files::takeMarked(marks));
    }
    dbf::DbfFile file(QDir(s.data).filePath(made), dbf::DbfFile::ReadOnly);
    const qint64 expected = std::min<qint64>(tableRows(), 2 * kRowsPerCertificate);
    if (file.recordCount() != expected)
        state.SkipWithError("the working file does not hold the two certificates' rows");
    state.counters["certificates"] = double(listed);
    state.counters["rows"] = double(file.recordCount());
}
BENCHMARK(BM_ChangesExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import after the file dialog, every certificate of the file marked.
void BM_ChangesImport(benchmark::State& state) {
    Scene& s = scene();
    const QString table = QDir(s.data).filePath(kTable);
    int counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files::copyFile(s.pristine, table);
        state.ResumeTiming();
        const est::files::CheckedRows rows = chg::files::readChangeFile(s.medium, kTable, table);
        MemTable marks;
        {
            sql::Connection medium(s.medium, sql::Connection::ReadOnly);
            chg::files::loadCertificates(marks, medium, kTable, true);
        }
        markAll(marks);
        const est::files::CheckedRows chosen = chg::files::rowsOfCertificates(rows, chg::files::takeMarked(marks));
        chg::files::fillScratch(s.data, QStringLiteral("ZminTmp.Dbf"), chosen);
        counted = chg::files::mergeChanges(s.data, kTable, QStringLiteral("Zminv_26.bak"), chosen);
    }
    dbf::DbfFile after(table, dbf::DbfFile::ReadOnly);
    const qint64 appended = after.recordCount() - tableRows();
    if (counted != fileRows() || appended != fileRows() - fileRows() / 2)
        state.SkipWithError("the merge did not update half and append half");
    state.counters["file_rows"] = counted;
    state.counters["appended"] = double(appended);
}
BENCHMARK(BM_ChangesImport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
