// The register of changes by certificates on large tables of kind 1: a change table, an annual and
// a monthly certificate table of 100,000 rows each, under 2,000 certificates. The bars: the load of
// the three tabs, with every certificate and with one typed number, under 0.5 s each; the kind
// change (the scratch list of certificates and the filter rebuilt) under 1 s.
//
// Every figure runs through the register's own actions on a window that is built but not shown,
// with its grids on the working sets. MIR_BENCH_ROWS scales the tables down (CI runs each once on
// small tables).

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "bench_changes_session.h"
#include "changes/ChangesContext.h"
#include "changes/clR_KoshtZm.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCertificates = 2000;
const QDate kToday(2026, 5, 14);

// Writes `rows` records of the template's layout straight to disk: one record made through the
// registry's encoder, then per row only the fields that vary. Row i belongs to certificate
// i % 2000 (number "1000" + that), with a spending unit, an economic code and an amount of its own.
void writeTable(const QString& path, const QString& templ, qint64 rows, int sk) {
    const schema::TableDef* def = schema::findTable(templ);
    if (!def)
        throw std::runtime_error("no layout " + templ.toStdString());
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const QVector<dbf::Field>& fields = f.fields();
    auto field = [&](const QString& name) -> const dbf::Field* {
        for (const dbf::Field& fd : fields)
            if (fd.name.compare(name, Qt::CaseInsensitive) == 0)
                return &fd;
        return nullptr;
    };
    QByteArray base(f.recordLength(), ' ');
    const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3},  {"NR", 7},    {"KVK", 220},
                               {"UZL", 6},               {"VZL", 5},  {"KPK", 2201010}, {"KFK", 0},
                               {"SK", sk},               {"DATVV", QDate(2026, 3, 3)}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        if (const dbf::Field* fd = field(it.key()))
            dbf::DbfFile::encode(*fd, it.value(), base.data() + fd->offset, path);
    const dbf::Field* fNom = field(QStringLiteral("NOM")) ? field(QStringLiteral("NOM")) : field(QStringLiteral("NMIN"));
    const dbf::Field* fDat = field(QStringLiteral("DAT")) ? field(QStringLiteral("DAT")) : field(QStringLiteral("DTSP"));
    const dbf::Field* fKpol = field(QStringLiteral("KPOL"));
    const dbf::Field* fKekv = field(QStringLiteral("KEKV"));
    const dbf::Field* fSum = field(QStringLiteral("SUTVG")) ? field(QStringLiteral("SUTVG")) : field(QStringLiteral("SUTVR"));
    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const int cert = int(i % kCertificates);
        dbf::DbfFile::encode(*fNom, QString::number(1000 + cert), r + fNom->offset, path);
        dbf::DbfFile::encode(*fDat, kToday.addDays(-(cert % 120)), r + fDat->offset, path);
        if (fKpol)
            dbf::DbfFile::encode(*fKpol, 100 + int(i / kCertificates) % 500, r + fKpol->offset, path);
        dbf::DbfFile::encode(*fKekv, 2110 + int(i % 60) * 10, r + fKekv->offset, path);
        dbf::DbfFile::encode(*fSum, QVariant::fromValue(Currency::fromUnits((i % 100000 + 1) * 1000)), r + fSum->offset,
                             path);
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    Folder() {
        rows = bench::benchRows(100000);
        schema::writeSkeleton(dir.path());
        const chg::RegisterProfile& p = chg::ministryProfile();
        writeTable(dir.filePath(chg::changeTable(p, 1, kToday)), QStringLiteral("Zmin.Dbf"), rows, 10);
        writeTable(dir.filePath(chg::annualTable(p, 1, kToday)), QStringLiteral("Zdvdr.Dbf"), rows, 10);
        writeTable(dir.filePath(chg::monthlyTable(p, 1, kToday)), QStringLiteral("Zdvdm.Dbf"), rows, 11);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The data module on the folder and the register open on kind 1 (not shown).
struct Register : bench::ChangesRegister<TfrmR_KoshtZm> {
    Register() : ChangesRegister(folder().dir.path(), kToday) {}
};

qint64 loaded() {
    return qint64(dm->dxMemZminv_gg.rowCount()) + dm->dxMemDvdrv_gg.rowCount() + dm->dxMemDvdmv_gg.rowCount();
}

void count(benchmark::State& state, qint64 rows, qint64 expected) {
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    if (rows != expected)
        state.SkipWithError("the working sets do not hold the rows expected");
}

// The three tabs with every certificate.
void BM_LoadAllCertificates(benchmark::State& state) {
    folder();
    Register reg;
    for (auto _ : state)
        reg.load(TfrmR_KoshtZm::kAllCertificates);
    count(state, loaded(), 3 * folder().rows);
}
BENCHMARK(BM_LoadAllCertificates)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three tabs of one typed number.
void BM_LoadOneCertificate(benchmark::State& state) {
    folder();
    Register reg;
    for (auto _ : state)
        reg.load(QStringLiteral("1017"));
    const qint64 per = folder().rows / kCertificates + (folder().rows % kCertificates > 17 ? 1 : 0);
    count(state, loaded(), 3 * per);
}
BENCHMARK(BM_LoadOneCertificate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kind change: the tables checked, the scratch list of certificates and the filter rebuilt.
void BM_KindChange(benchmark::State& state) {
    folder();
    Register reg;
    for (auto _ : state)
        reg.w->cxNrglChange();
    const qint64 numbers = reg.w->cxNom->count() - 1;
    state.counters["certificates"] = double(numbers);
    if (numbers != qMin<qint64>(kCertificates, folder().rows))
        state.SkipWithError("the filter does not list every certificate");
}
BENCHMARK(BM_KindChange)->Unit(benchmark::kMillisecond)->UseRealTime();


// Where the time of the load goes: the change table's statement alone into a working set that no
// grid shows, with and without the certificate condition.
void BM_ChangeStatement(benchmark::State& state) {
    folder();
    Register reg;
    MemTable target;
    const QString table = sql::Connection::tableName(chg::changeTable(chg::ministryProfile(), 1, kToday));
    const QString sqlText = state.range(0) ? QStringLiteral("SELECT rowid AS RECNO, 0 AS RecId, * FROM %1 WHERE NOM LIKE :paNom").arg(table)
                                           : QStringLiteral("SELECT rowid AS RECNO, 0 AS RecId, * FROM %1").arg(table);
    const QVariantMap params =
        state.range(0) ? QVariantMap{{QStringLiteral("paNom"), QStringLiteral("_%")}} : QVariantMap{};
    for (auto _ : state)
        Tdm::load(target, dm->data(), sqlText, params);
    count(state, target.rowCount(), folder().rows);
}
BENCHMARK(BM_ChangeStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
