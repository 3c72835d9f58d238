// Filling a workbook: a register of 20,000 rows and 30 columns (texts, amounts, dates, numbers)
// written into a template's block with a formula beside it and a totals row below, then saved as
// .xlsx. The bar is 3 s per report. MIR_BENCH_ROWS sets the number of rows.

#include "xlreport/XlRpt.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/workbook/Workbook.h"

// The tests' template builder, header-only.
#include "../tests/platform/workbook/WorkbookFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kColumns = 30;

int benchRows() {
    const char* v = std::getenv("MIR_BENCH_ROWS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 20000;
}

// A template: a title with the date, a header row, a one-row block A3:AD3 with formats and a formula
// beside it (AE3), an empty row and a totals row summing down to it.
QString makeTemplate(const QString& folder) {
    using namespace fixture;
    QStringList header, block;
    for (int c = 1; c <= kColumns; ++c) {
        const QString col = wb::columnName(c);
        header << str(col + u'2', QStringLiteral("Графа %1").arg(c), kBordered);
        block << blank(col + u'3', c % 3 == 2 ? kMoneyStyle : c % 6 == 3 ? kDateStyle : kBordered);
    }
    block << fml(QStringLiteral("AE3"), QStringLiteral("B3*2"), kMoneyStyle);
    Template t;
    t.sheets << Sheet{QStringLiteral("Реєстр"),
                      row(1, {str("A1", "Реєстр станом на %s", kBold)}) + row(2, header) + row(3, block) +
                          row(5, {str("A5", "Разом"), fml("B5", "SUM(B3:B4)", kMoneyStyle)}),
                      QString()};
    t.names << Name{QStringLiteral("Data"), QStringLiteral("Реєстр!$A$3:$AD$3")}
            << Name{QStringLiteral("Date"), QStringLiteral("Реєстр!$A$1")};
    const QString path = QDir(folder).filePath(QStringLiteral("Bench.xltx"));
    writeTemplate(path, t);
    return path;
}

std::unique_ptr<MemTable> makeRecords(int rows) {
    auto t = std::make_unique<MemTable>();
    QVector<MemField> fields;
    for (int c = 0; c < kColumns; ++c) {
        const MemField::Type type = c % 3 == 0 ? MemField::Text : c % 3 == 1 ? MemField::Money : (c % 6 == 2 ? MemField::Date : MemField::Integer);
        fields.append({QStringLiteral("F%1").arg(c), type, type == MemField::Text ? 40 : 0, type == MemField::Money ? 2 : 0});
    }
    t->setFields(fields);
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values.clear();
        for (int c = 0; c < kColumns; ++c) {
            switch (fields[c].type) {
            case MemField::Text: values << QStringLiteral("Документ %1-%2").arg(r).arg(c); break;
            case MemField::Money: values << QVariant::fromValue(Currency::fromUnits(qint64(r) * 12345 + c)); break;
            case MemField::Date: values << QDate(2024, 1, 1).addDays(r % 366); break;
            default: values << qint64(r * kColumns + c); break;
            }
        }
        t->appendRow(values);
    }
    t->first();
    return t;
}

void BM_FillAndSaveRegister(benchmark::State& state) {
    QTemporaryDir dir;
    ia::ScriptedInteraction ui;
    const QString tpl = makeTemplate(dir.path());
    SetReportsFolder(dir.filePath(QStringLiteral("out")));
    const int rows = benchRows();
    const auto records = makeRecords(rows);
    for (auto _ : state) {
        auto rep = TExcelReport::CreateWithNotifier(nullptr);
        rep->SetTemplate(tpl);
        rep->SetParam(QStringLiteral("Date"), {DateInWords(QDate(2024, 3, 5))});
        rep->SetDataSet(records.get());
        rep->Execute();  // its closing Finish writes the workbook
        state.PauseTiming();
        if (ui.openedWithShell().isEmpty() || !QFile::remove(ui.openedWithShell().last()))
            state.SkipWithError("no workbook was written");
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["cells"] = double(rows) * kColumns;
    SetReportsFolder(QString());
}

}  // namespace

BENCHMARK(BM_FillAndSaveRegister)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
