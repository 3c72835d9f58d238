// The report data of the second, programme-by-programme form on a large year: a year table of
// 100,000 rows (40 spending units, 400 programme codes, 60 economic codes) with granted credits and
// 5,000 rows of other receipts; the estimate builder for one programme code of one spending unit,
// from its template copies to its filled lines. The bar: under 0.5 s, warm cache, one core.
// MIR_BENCH_ROWS scales the tables down (CI runs it once on a small table).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtI2Data.h"
#include "platform/dbf/DbfFile.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <functional>
#include <memory>

namespace {

constexpr int kUnits = 40;
constexpr int kProgrammesPerUnit = 10;  // 400 programme codes in all
constexpr int kEconomicCodes = 60;

// The economic classification: groups of thousands, hundreds and tens, each with two items.
QList<int> bookCodes() {
    QList<int> codes;
    for (int thousands : {2, 3, 4}) {
        codes << thousands * 1000;
        for (int hundreds = 1; hundreds <= 7; ++hundreds) {
            codes << thousands * 1000 + hundreds * 100;
            for (int tens = 1; tens <= 3; ++tens) {
                const int group = thousands * 1000 + hundreds * 100 + tens * 10;
                codes << group << group + 1 << group + 2;
            }
        }
    }
    codes << 5000 << 9000;
    return codes;
}

// The item codes the year table uses.
QList<int> itemCodes() {
    QList<int> items;
    for (int c : bookCodes())
        if (c % 10 != 0 && items.size() < kEconomicCodes)
            items << c;
    return items;
}

qint64 unitOf(qint64 r) { return 1000 + r % kUnits; }
qint64 programmeOf(qint64 r) {
    const qint64 unit = r % kUnits;
    const qint64 programme = (r / kUnits) % kProgrammesPerUnit;
    return (201 + unit) * 10000 + programme * 10 + 10;
}

// Writes a table of a registry layout, `rows` records, each field's value from `value(row, name)`.
void writeTable(const QString& path, const QString& layout, qint64 rows,
                const std::function<QVariant(qint64, const QString&, const dbf::Field&)>& value) {
    const schema::TableDef* def = schema::findTable(layout);
    if (!def)
        throw std::runtime_error("no layout");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    bench::RecordBatch batch(f);
    for (qint64 r = 0; r < rows; ++r) {
        QByteArray rec(len, ' ');
        for (const dbf::Field& fd : f.fields())
            dbf::DbfFile::encode(fd, value(r, fd.name.toUpper(), fd), rec.data() + fd.offset, path);
        batch.add(rec);
    }
    batch.finish();
}

// A row of a year table with row kind `sk`.
QVariant yearValue(qint64 r, const QString& name, const dbf::Field& fd, int sk) {
    static const QList<int> items = itemCodes();
    if (name == u"BUDGET")
        return QStringLiteral("9900000000");
    if (name == u"SRK")
        return 3;
    if (name == u"KVK")
        return 201 + int(r % kUnits);
    if (name == u"KPOL")
        return unitOf(r);
    if (name == u"UZL")
        return 1 + int(r % 27);
    if (name == u"VZL")
        return int(r % 12);
    if (name == u"KPK")
        return programmeOf(r);
    if (name == u"KFK")
        return 0;
    if (name == u"KEKV")
        return items[int((r / (kUnits * kProgrammesPerUnit)) % items.size())];
    if (name == u"SK")
        return sk;
    if (fd.type == 'N')
        return double(r % 10000) + 0.25;
    return {};
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    Folder() {
        rows = bench::benchRows(100000);
        schema::writeSkeleton(dir.path());
        writeTable(dir.filePath(QStringLiteral("Zvdb_26.dbf")), QStringLiteral("Zzdb.Dbf"), rows,
                   [](qint64 r, const QString& n, const dbf::Field& f) { return yearValue(r, n, f, 10); });
        writeTable(dir.filePath(QStringLiteral("Zkdb_26.dbf")), QStringLiteral("Zzdb.Dbf"), rows / 10,
                   [](qint64 r, const QString& n, const dbf::Field& f) { return yearValue(r, n, f, 20); });
        writeTable(dir.filePath(QStringLiteral("Zvdbf_26.dbf")), QStringLiteral("Zzdbf.Dbf"), rows / 20,
                   [](qint64 r, const QString& n, const dbf::Field& f) -> QVariant {
                       if (n == u"KFD")
                           return r % 3 == 0 ? 0 : 11010000 + int(r % 7) * 100;
                       if (n == u"KFB")
                           return r % 3 == 0 ? 401000 + int(r % 5) * 100 : 0;
                       if (n == u"SUTVF")
                           return double(r % 500) + 0.5;
                       return yearValue(r, n, f, 10);
                   });
        const QList<int> codes = bookCodes();
        writeTable(dir.filePath(QStringLiteral("NDI/Klstt.dbf")), QStringLiteral("Klstt.dbf"), codes.size(),
                   [&](qint64 r, const QString& n, const dbf::Field&) -> QVariant {
                       if (n == u"KEKV")
                           return codes[int(r)];
                       if (n == u"NA")
                           return QStringLiteral("Економічний код %1").arg(codes[int(r)]);
                       return {};
                   });
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Module : bench::DataModule {
    Module()
        : DataModule(folder().dir.path(), QDate(2026, 12, 16), [](Settings& s) {
              s.VidB = QStringLiteral("ДБ");
              s.Vrosp = QStringLiteral("інд.");
          }) {}
    qint64 count(const QString& table) {
        sql::Query q(*data, QStringLiteral("SELECT COUNT(*) FROM ") + sql::Connection::tableName(table));
        q.exec();
        return q.value(0, 0).toLongLong();
    }
};

void BM_FormKoshtI2(benchmark::State& state) {
    folder();
    Module m;
    // The programme of the first spending unit, as the print menu passes it.
    const qint64 kpk = programmeOf(0), kpol = unitOf(0);
    bench::timeOnce(state, "first_ms", [&] { est::acFormKoshtI2(kpk, 0, kpol); });
    for (auto _ : state)
        est::acFormKoshtI2(kpk, 0, kpol);
    state.counters["source"] = double(folder().rows);
    state.counters["lines"] = double(m.count(est::kZdbriTmp));
}
BENCHMARK(BM_FormKoshtI2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
