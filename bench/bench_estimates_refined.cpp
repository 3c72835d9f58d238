// The refined estimate of a large budget: a year table of 100,000 rows and the changes of both
// registers of certificates, 10,000 rows each, summed per row key into the refined table, with
// the copy of the rows that came out negative. The bar: one build under 2 s on a warm cache.
//
// The build is timed whole (the gathering of base and change rows, the sum under the work name,
// the rename, the negative check), and its first run is reported apart as the cold one.
// MIR_BENCH_ROWS scales the tables down (CI runs it once on small tables): the change tables keep
// a tenth of the base table's rows each.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "estimates/KoshtUzBuild.h"
#include "platform/dbf/DbfFile.h"
#include "platform/sql/Connection.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <memory>
#include <stdexcept>

namespace {

const QDate kToday(2026, 5, 14);
constexpr int kProgrammes = 400;
constexpr int kCodes = 60;
constexpr int kUnits = 5;

struct Codes {
    int kvk, kpk, kpol, kekv;
};

// Row i of the base table: programme i % 400 of department (i % 40), economic code (i / 400) % 60,
// spending unit (i / 24000) % 5; a change row takes the codes of base row (j * 7) so that most
// changes meet a base row and a few keys are changed more than once.
Codes codesOf(qint64 i) {
    const int p = int(i % kProgrammes);
    Codes c;
    c.kvk = 101 + p % 40;
    c.kpk = c.kvk * 10000 + 1000 + (p / 40) * 10;
    c.kekv = 2110 + int((i / kProgrammes) % kCodes) * 10;
    c.kpol = c.kvk * 100 + int((i / (qint64(kProgrammes) * kCodes)) % kUnits);
    return c;
}

qint64 kopecksOf(qint64 i, int month) { return ((i * 7919 + month * 104729) % 1000000) + 100; }

// Writes `rows` rows of `layout`; `change` gives change rows (their date and sign) instead of base rows.
void writeTable(const QString& path, const QString& layout, qint64 rows, bool change, qint64 salt) {
    const schema::TableDef* def = schema::findTable(layout);
    if (!def)
        throw std::runtime_error("no layout " + layout.toStdString());
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const QVector<dbf::Field>& fields = f.fields();
    auto field = [&](const QString& name) -> const dbf::Field& {
        for (const dbf::Field& fd : fields)
            if (fd.name.compare(name, Qt::CaseInsensitive) == 0)
                return fd;
        throw std::runtime_error("no field " + name.toStdString());
    };
    QByteArray base(f.recordLength(), ' ');
    const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3}, {"UZL", 26}, {"VZL", 0}, {"KFK", 0}, {"SK", 10}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        dbf::DbfFile::encode(field(it.key()), it.value(), base.data() + field(it.key()).offset, path);
    if (change) {
        dbf::DbfFile::encode(field("NR"), 1, base.data() + field("NR").offset, path);
        dbf::DbfFile::encode(field("NOM"), "1", base.data() + field("NOM").offset, path);
    }
    const dbf::Field &fKVK = field("KVK"), &fKPOL = field("KPOL"), &fKPK = field("KPK"), &fKEKV = field("KEKV");
    const dbf::Field &fSUTVG = field("SUTVG"), &fS101 = field("S101"), &fSUTVR = field("SUTVR");
    const dbf::Field* fMonth[12];
    for (int m = 0; m < 12; ++m)
        fMonth[m] = &field(QStringLiteral("SUTV%1").arg(m + 1));
    const dbf::Field* fDat = change ? &field("DAT") : nullptr;

    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const Codes c = codesOf(change ? i * 7 + salt : i);
        dbf::DbfFile::encode(fKVK, c.kvk, r + fKVK.offset, path);
        dbf::DbfFile::encode(fKPOL, c.kpol, r + fKPOL.offset, path);
        dbf::DbfFile::encode(fKPK, c.kpk, r + fKPK.offset, path);
        dbf::DbfFile::encode(fKEKV, c.kekv, r + fKEKV.offset, path);
        // One change in 50 takes away more than any base row holds.
        const qint64 sign = change && (i % 2) ? -1 : 1;
        const qint64 scale = change && i % 50 == 0 ? -100 : sign;
        qint64 year = 0;
        for (int m = 0; m < 12; ++m) {
            const qint64 k = kopecksOf(i + salt, m + 1) * scale;
            year += k;
            dbf::DbfFile::encode(*fMonth[m], QVariant::fromValue(Currency::fromUnits(k * 100)), r + fMonth[m]->offset, path);
        }
        const QVariant total = QVariant::fromValue(Currency::fromUnits(year * 100));
        dbf::DbfFile::encode(fSUTVG, total, r + fSUTVG.offset, path);
        dbf::DbfFile::encode(fS101, total, r + fS101.offset, path);
        dbf::DbfFile::encode(fSUTVR, total, r + fSUTVR.offset, path);
        if (fDat)
            dbf::DbfFile::encode(*fDat, QDate(2026, 1, 1).addDays(int(i % 120)), r + fDat->offset, path);
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0, changes = 0;
    Folder() {
        rows = bench::benchRows(100000);
        changes = rows / 10;
        schema::writeSkeleton(dir.path());
        using est::uz::Certificates;
        writeTable(dir.filePath(est::uz::baseTable(1, kToday)), QStringLiteral("Zzdb.Dbf"), rows, false, 0);
        writeTable(dir.filePath(est::uz::changeTable(Certificates::Ministry, 1, kToday)), QStringLiteral("Zmin.Dbf"),
                   changes, true, 1);
        writeTable(dir.filePath(est::uz::changeTable(Certificates::MainUnit, 1, kToday)), QStringLiteral("Zmin.Dbf"),
                   changes, true, 3);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_RefinedBuild(benchmark::State& state) {
    Folder& f = folder();
    sql::Connection data(f.dir.path());
    bool negatives = false;
    bench::timeOnce(state, "cold_ms", [&] { negatives = est::uz::buildRefined(data, 1, kToday).negatives; });
    for (auto _ : state)
        benchmark::DoNotOptimize(est::uz::buildRefined(data, 1, kToday));
    state.counters["base_rows"] = double(f.rows);
    state.counters["change_rows"] = double(2 * f.changes);
    state.counters["negatives"] = negatives ? 1 : 0;
}
BENCHMARK(BM_RefinedBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
