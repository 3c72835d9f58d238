// The export's hot path on a large institution: QV.dbf of 1,000,000 orders (about 50,000 a year),
// one account holding 5,000 of them on one day. The bar: writing the 5,000 marked orders (the
// template copied over the working file, one INSERT per order, the copy into the account's folder
// on the medium) under 1 s. The load of that day and account is measured beside it.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table), the marked orders
// with it (one in 200).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "exchange/clExpR_Docum.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

const QString kAccount = QStringLiteral("35412000000001");
const QDate kDay(2026, 3, 5);
const QDate kFirstDay(2007, 1, 1);  // twenty years of about 50,000 orders each

qint64 totalRows() { return bench::benchRows(1000000); }
qint64 ourRows() { return std::max<qint64>(1, totalRows() / 200); }

// QV.dbf in the registry's layout, written straight to disk: every `every`-th order is ours on the
// day, the others belong to other accounts and spread over twenty years.
void writeOrders(const QString& path) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("QV"));
    if (!def)
        throw std::runtime_error("no layout of QV");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    const qint64 rows = totalRows();
    const qint64 every = std::max<qint64>(1, rows / ourRows());
    const qint64 days = kFirstDay.daysTo(QDate(2026, 12, 31)) + 1;
    bench::RecordBatch batch(f);
    for (qint64 r = 0; r < rows; ++r) {
        const bool ours = r % every == 0;
        QByteArray rec(len, ' ');
        for (const dbf::Field& fd : f.fields()) {
            const QString name = fd.name.toUpper();
            QVariant v;
            if (name == u"NLSA")
                v = ours ? kAccount : bench::accountNo(int(r % 997) + 1);
            else if (name == u"DA")
                v = ours ? kDay : kFirstDay.addDays(r % days);
            else if (fd.type == 'D')
                v = kFirstDay.addDays(r % days);
            else if (name == u"OP")
                v = ours ? 0 : (r % 7 == 0 ? 3 : 0);
            else if (name == u"ND")
                v = QString::number(r % 100000 + 1).rightJustified(10, u' ');
            else if (name == u"VZK")
                v = 6;
            else if (name == u"SK")
                v = 1;
            else if (name == u"NAZ")
                v = QStringLiteral("Оплата за послуги зв'язку згідно з рахунком №%1 від %2, у т.ч. ПДВ")
                        .arg(r % 100000)
                        .arg(kDay.toString(QStringLiteral("dd.MM.yyyy")));
            else if (fd.type == 'N') {
                const int digits = std::clamp(fd.length - (fd.decimals > 0 ? fd.decimals + 1 : 0) - 1, 0, 5);
                qint64 cap = 1;
                for (int d = 0; d < digits; ++d)
                    cap *= 10;
                v = fd.decimals > 0 ? QVariant(double(r % cap) + 0.25) : QVariant(qint64(r % cap));
            } else if (fd.type == 'C') {
                v = QStringLiteral("Одержувач і %1").arg(r % 5000).left(fd.length);
            }
            dbf::DbfFile::encode(fd, v, rec.data() + fd.offset, path);
        }
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    QString data, medium;
    Folder() {
        data = dir.filePath(QStringLiteral("data"));
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(data);
        QDir().mkpath(medium);
        schema::writeSkeleton(data);
        writeOrders(QDir(data).filePath(QStringLiteral("QV.dbf")));
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Module : bench::DataModule {
    Module() : DataModule(folder().data, QDate(2026, 12, 16), [](Settings& s) { s.VidB = QStringLiteral("ДБ"); }) {}
};

// The load of the day and the account: the three statements into the three working sets.
void BM_ExportLoadOfADay(benchmark::State& state) {
    folder();
    Module m;
    for (auto _ : state)
        xexp::loadDocuments(kDay, kAccount);
    state.counters["orders"] = double(m.module.dxMemR_ZP.rowCount());
}
BENCHMARK(BM_ExportLoadOfADay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The write of the marked orders: the template over fplat.dbf, the INSERTs, the copy to the medium.
void BM_ExportMarkedOrders(benchmark::State& state) {
    folder();
    Module m;
    xexp::loadDocuments(kDay, kAccount);
    MemTable& orders = m.module.dxMemR_ZP;
    QString written;
    for (auto _ : state) {
        state.PauseTiming();
        xexp::markAll(orders, true);
        m.ui.giveFileName(QDir(folder().medium).filePath(QStringLiteral("exchange/Fp.dbf")));
        m.ui.clearShown();
        state.ResumeTiming();
        written = xexp::writeMarked(xexp::Page::Orders, kAccount);
    }
    if (written.isEmpty())
        state.SkipWithError("nothing was written");
    state.counters["orders"] = double(orders.rowCount());
    state.counters["bytes"] = double(QFileInfo(written).size());
}
BENCHMARK(BM_ExportMarkedOrders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
