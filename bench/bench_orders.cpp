// The orders register on a large Order.dbf: loading one order by its number (a comparison of the
// number without its leading blanks, so the whole table is read) out of 100,000 rows, under 0.3 s,
// and the exchange file of 5,000 marked rows, under 1 s. MIR_BENCH_ROWS scales the table down (CI
// runs each once on a small table); the exchange file then holds a twentieth of its rows.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/clDm.h"
#include "distrib/OrderContext.h"
#include "distrib/OrderFile.h"
#include "distrib/clR_Order.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "schema/Schema.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kRowsPerOrder = 10;

void put(QByteArray& rec, const dbf::Field& f, const QByteArray& text, bool right) {
    const int n = std::min<int>(int(text.size()), f.length);
    char* dst = rec.data() + f.offset;
    std::memset(dst, ' ', f.length);
    std::memcpy(right ? dst + f.length - n : dst, text.constData(), n);
}

// Order.dbf: orders of ten rows each, their numbers right-aligned in every third order, then one
// large order (number 0) of `exchangeRows` rows for the exchange file.
void writeOrders(const QString& path, qint64 rows, qint64 exchangeRows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Order.dbf"));
    schema::createTable(*def, path);
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    QHash<QString, dbf::Field> f;
    for (const dbf::Field& x : file.fields())
        f.insert(x.name, x);
    bench::RecordBatch batch(file);
    QByteArray rec(file.recordLength(), ' ');
    const auto num = [&](const char* c, qint64 v) { put(rec, f[QString::fromLatin1(c)], QByteArray::number(v), true); };
    const auto text = [&](const char* c, const QByteArray& v) { put(rec, f[QString::fromLatin1(c)], v, false); };
    for (qint64 i = 0; i < rows + exchangeRows; ++i) {
        const bool exchange = i >= rows;
        const qint64 order = exchange ? 0 : i / kRowsPerOrder + 1;
        rec.fill(' ');
        num("KVK", 750);
        text("DAGL", "20260301");
        put(rec, f[QStringLiteral("NRGL")], QByteArray::number(order), order % 3 == 0);
        num("UZL", 26);
        num("VZL", 5);
        text("NOB", "Kaznachejstvo");
        num("MFOP", 311528);
        num("DK", 10);
        text("NLSA", "31420000000001");
        text("KOKPO", QByteArray::number(10000000 + i % 90000000));
        num("KPOL", 200 + i % 500);
        text("POLUT", "Shkola " + QByteArray::number(i % 1000));
        text("NAZB", "Bank");
        num("MFO", 311528);
        text("NLSK", "3541" + QByteArray::number(i).rightJustified(10, '0'));
        num("KEKV", 2111 + 10 * (i % 9));
        num("KFK", 910);
        num("KPK", 1011010);
        put(rec, f[QStringLiteral("S0")], QByteArray::number(i % 100000) + ".25", true);
        text("NAZ", "Primitka");
        text("FN", "Ivanenko");
        text("PON", "Nachalnyk");
        text("FB", "Petrenko");
        text("POB", "Buhgalter");
        num("RIV", 1);
        num("SK", 1);
        text("BUDGET", "2650000000");
        text("NAMER", "Upravlinnia osvity");
        num("KOKPOR", 12);
        num("KVKD", 0);
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = bench::benchRows(100000);
    qint64 exchangeRows = std::max<qint64>(1, rows / 20);
    Folder() {
        schema::writeSkeleton(dir.path());
        writeOrders(dir.filePath(QStringLiteral("Order.dbf")), rows, exchangeRows);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void configure(Settings& s) {
    s.VidB = QStringLiteral("ПКВМБ");
    s.cxObl = QStringLiteral("26");
    s.cxRiv = QStringLiteral("1");
    s.BUDG = QStringLiteral("2650000000-750-Міський бюджет");
}

void BM_LoadOneOrder(benchmark::State& state) {
    Folder& f = folder();
    bench::DataModule m(f.dir.path(), QDate(2026, 3, 5), configure);
    TfrmR_Order w;
    w.FormShow();
    const qint64 orders = std::max<qint64>(1, f.rows / kRowsPerOrder);
    const auto loadOne = [&](qint64 n) {
        w.cxNrglEdit->setEditText(QString::number(n));
        w.acExecExecute();
    };
    bench::timeOnce(state, "first_ms", [&] { loadOne(1); });
    qint64 n = 1;
    for (auto _ : state) {
        n = n % orders + 1;
        loadOne(n);
        benchmark::DoNotOptimize(dm->dxMemR_OR.rowCount());
    }
    state.counters["rows"] = double(dm->dxMemR_OR.rowCount());
    state.counters["table_rows"] = double(f.rows + f.exchangeRows);
}
BENCHMARK(BM_LoadOneOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExchangeFileOfMarkedRows(benchmark::State& state) {
    Folder& f = folder();
    bench::DataModule m(f.dir.path(), QDate(2026, 3, 5), configure);
    TfrmR_Order w;
    w.FormShow();
    w.cxNrglEdit->setEditText(QStringLiteral("0"));
    w.acExecExecute();
    for (auto _ : state) {
        state.PauseTiming();
        w.acEnableAllExecute();
        m.ui.giveFileName(QString());  // the copy elsewhere is not timed
        state.ResumeTiming();
        ord::acSaveOrderFile(w);
    }
    state.counters["marked_rows"] = double(dm->dxMemR_OR.rowCount());
}
BENCHMARK(BM_ExchangeFileOfMarkedRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
