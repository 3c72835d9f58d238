// The document register's hot paths on a year of a large institution: QV.dbf of 1,000,000 orders,
// one account holding 20,000 of them in the current year; URZB.dbf and FINZB.dbf of 200,000 rows
// each, 5,000 of that account in the year. The bars: the register's load of a year (the three
// statements into the three working sets) under 0.5 s, the proposal of a new order number under
// 0.3 s. MIR_BENCH_ROWS scales every table down (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumWriters.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

const QString kAccount = QStringLiteral("35412000000001");
const QDate kYearStart(2026, 1, 1);

// Fills a table of the registry's layout straight on disk: one in `share` rows (spread evenly)
// belongs to our account in this year, the rest to other accounts or to last year.
void writeTable(const QString& path, const QString& tableName, qint64 rows, qint64 ours, const QString& accountField,
                const QString& dateField) {
    const schema::TableDef* def = schema::findTable(tableName);
    if (!def)
        throw std::runtime_error("no layout");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    const qint64 every = std::max<qint64>(1, rows / std::max<qint64>(1, ours));
    QByteArray batch;
    const qint64 batchRows = 4096;
    batch.reserve(int(len * batchRows));
    QVector<QVariant> values(def->fields.size());
    for (qint64 r = 0; r < rows; ++r) {
        const bool mine = r % every == 0;
        QByteArray rec(len, ' ');
        for (int i = 0; i < def->fields.size(); ++i) {
            const dbf::Field& fd = f.fields()[i];
            QVariant v;
            const QString name = fd.name.toUpper();
            if (name == accountField)
                v = mine ? kAccount : bench::accountNo(int(r % 997) + 1);
            else if (name == dateField || fd.type == 'D')
                v = (mine ? kYearStart : kYearStart.addYears(-1)).addDays(r % 360);
            else if (name == u"SK")
                v = 1;
            else if (name == u"OP")
                v = r % 7 == 0 ? 3 : 0;
            else if (name == u"VZK")
                v = 6;
            else if (name == u"ND" || name == u"NP")
                v = QString::number(r % 100000 + 1);
            else if (fd.type == 'N') {
                // As large as the field holds, up to five digits.
                const int digits = std::clamp(fd.length - (fd.decimals > 0 ? fd.decimals + 1 : 0) - 1, 0, 5);
                qint64 cap = 1;
                for (int d = 0; d < digits; ++d)
                    cap *= 10;
                v = fd.decimals > 0 ? QVariant(double(r % cap) + 0.25) : QVariant(qint64(r % cap));
            }
            else if (fd.type == 'C')
                v = QStringLiteral("Текст %1").arg(r % 5000).left(fd.length);
            dbf::DbfFile::encode(fd, v, rec.data() + fd.offset, path);
        }
        batch.append(rec);
        if (batch.size() >= len * batchRows) {
            f.appendRaw(batch.constData(), batch.size() / len);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        f.appendRaw(batch.constData(), batch.size() / len);
    f.finish();
}

struct Folder {
    QTemporaryDir dir;
    Folder() {
        const qint64 orders = bench::benchRows(1000000);
        const qint64 commitments = std::max<qint64>(1, orders / 5);
        schema::writeSkeleton(dir.path());
        writeTable(dir.filePath("QV.dbf"), QStringLiteral("QV"), orders, std::max<qint64>(1, orders / 50),
                   QStringLiteral("NLSA"), QStringLiteral("DA"));
        for (const char* t : {"URZB", "FINZB"})
            writeTable(dir.filePath(QString::fromLatin1(t) + ".dbf"), QString::fromLatin1(t), commitments,
                       std::max<qint64>(1, commitments / 40), QStringLiteral("RRAX"), QStringLiteral("DATER"));
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Module {
    ia::ScriptedInteraction ui;
    Tdm module;
    std::unique_ptr<sql::Connection> data, ndi;
    Module() {
        resetSettings();
        setToday(QDate(2026, 12, 16));
        data = std::make_unique<sql::Connection>(folder().dir.path());
        ndi = std::make_unique<sql::Connection>(folder().dir.path() + QStringLiteral("/NDI"));
        module.setConnections(ndi.get(), data.get());
    }
    ~Module() {
        module.setConnections(nullptr, nullptr);
        resetSettings();
    }
};

void BM_RegisterLoadOfAYear(benchmark::State& state) {
    folder();
    Module m;
    const QVariantMap params = {{"stDa", kYearStart}, {"FinDA", QDate(2026, 12, 31)}, {"acc", kAccount}, {"fund", 1}};
    for (auto _ : state) {
        Tdm::load(m.module.dxMemR_ZU, m.module.data(), docs::docsql::commitmentSelect(QStringLiteral("URZB")), params);
        Tdm::load(m.module.dxMemR_ZF, m.module.data(), docs::docsql::commitmentSelect(QStringLiteral("FINZB")), params);
        Tdm::load(m.module.dxMemR_ZP, m.module.data(), docs::docsql::qrSelR_ZP, params);
    }
    state.counters["legal"] = m.module.dxMemR_ZU.rowCount();
    state.counters["financial"] = m.module.dxMemR_ZF.rowCount();
    state.counters["orders"] = m.module.dxMemR_ZP.rowCount();
}
BENCHMARK(BM_RegisterLoadOfAYear)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Writers : docs::TDocumWriters {};

void BM_NewDocNo(benchmark::State& state) {
    folder();
    Module m;
    Writers w;
    w.Account = kAccount;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.proposeDocNo(6));
    state.SetLabel(w.NewDocNo.trimmed().toStdString());
}
BENCHMARK(BM_NewDocNo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
