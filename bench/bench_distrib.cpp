// The exchange file of the distributions: 5,000 marked rows written into the working file (the
// text conversions to the DOS code page and the record appends), starting from a fresh copy of the
// template each time. The bar: under 1 s on one core. MIR_BENCH_ROWS sizes the rows.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "dbffile/XBase.h"
#include "distrib/DistribFile.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

namespace {

qint64 markedRows() { return bench::benchRows(5000); }

// Working rows with the columns of Vdd.dbf, texts with Ukrainian letters that the file converts.
void fillRows(MemTable& t, qint64 count) {
    QVector<MemField> fields;
    for (const dbf::Field& f : schema::findTable(QStringLiteral("Vdd.dbf"))->fields) {
        MemField m;
        m.name = f.name;
        if (f.type == 'D')
            m.type = MemField::Date;
        else if (f.type == 'N')
            m.type = f.decimals > 0 ? MemField::Money : MemField::Integer;
        m.size = f.length;
        m.decimals = f.decimals;
        fields << m;
    }
    t.setFields(fields);
    const QDate day(2026, 3, 10);
    for (qint64 r = 0; r < count; ++r) {
        QVariantList row;
        for (const MemField& f : fields) {
            const QString& n = f.name;
            if (f.type == MemField::Date)
                row << day;
            else if (n == u"KVKD")
                row << 4;
            else if (n == u"SK")
                row << (r % 2 ? 7 : 1);
            else if (f.type == MemField::Money)
                row << QVariant::fromValue(Currency::parse(QString::number(r % 9973 + 1) + QStringLiteral(".25")));
            else if (f.type == MemField::Integer)
                row << int(r % (f.size >= 3 ? 997 : f.size == 2 ? 97 : 9) + 1);
            else if (n == u"NLSK" || n == u"NLSA")
                row << QStringLiteral("35413345123456");
            else if (n == u"BUDGET")
                row << QStringLiteral("1000000000");
            else
                row << QStringLiteral("Розподіл і ґрунт №%1 «Їжак»").arg(r).left(f.size > 0 ? f.size : 40);
        }
        t.appendRow(row);
    }
}

void BM_VddFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString tmpl = dir.filePath(QStringLiteral("Zvdd.Dbf"));
    dbf::DbfFile::create(tmpl, schema::findTable(QStringLiteral("Zvdd.Dbf"))->fields);
    MemTable rows;
    fillRows(rows, markedRows());
    const QString working = distr::vddWorkingFile(dir.path(), QStringLiteral("35413345123456"));
    auto writeAll = [&] {
        files::copyFile(tmpl, working);
        TXBase file;
        file.setFilename(working);
        file.setActive(true);
        for (int r = 0; r < rows.rowCount(); ++r) {
            file.Append();
            file.GotoRecord(file.RecordCount());
            distr::writeVddRecord(file, rows, r);
            file.Post();
        }
        file.setActive(false);
    };
    bench::timeOnce(state, "first_ms", writeAll);
    for (auto _ : state)
        writeAll();
    state.counters["rows"] = double(rows.rowCount());
}
BENCHMARK(BM_VddFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
