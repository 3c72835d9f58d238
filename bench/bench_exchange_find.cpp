// The document search on the payment page of a large institution: QV.dbf of 1,000,000 orders in
// the registry's layout, twenty years of 50,000 orders each, every order of the budget's fund and
// payer accounts. The bars: a search with every criterion filled under 1 s; a search of one year
// with no optional criterion (the count, the sum and the list of its 50,000 orders) under 1.5 s.
// Both run through the window's own search; the split of the year's search (the twin of count and
// sum, the list into the working set) is measured beside it. MIR_BENCH_ROWS scales the table down
// (CI runs each once on a small table).

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "exchange/clFndR_Docum.h"
#include "platform/dbf/DbfFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "schema/Schema.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kYears = 20;
constexpr int kFirstYear = 2007;
constexpr int kSearchedYear = 2026;
constexpr int kAccounts = 997;

// The values of order `i` that the criteria look at.
QString docNo(qint64 i) { return QString::number(i % 100000 + 1).rightJustified(10, u' '); }
qint64 cents(qint64 i) { return (i * 7919) % 10000000 + 1; }
QString recipientAccount(qint64 i) { return QStringLiteral("26001%1").arg(i % 1000, 9, 10, QLatin1Char('0')); }
qint64 bank(qint64 i) { return 300000 + i % 1000; }
QString recipientCode(qint64 i) { return QStringLiteral("%1").arg(10000000 + i % 5000); }
QDate dateOf(qint64 i) { return QDate(kFirstYear + int(i % kYears), 1, 1).addDays((i / kYears) % 360); }

// Writes the table straight to disk: one record made through the registry's encoder, then per order
// only the fields that vary are encoded over it.
void writeOrders(const QString& path, qint64 rows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("QV"));
    if (!def)
        throw std::runtime_error("no layout of QV");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    const int len = f.recordLength();
    const QVector<dbf::Field>& fields = f.fields();
    auto index = [&](const char* name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        throw std::runtime_error(std::string("QV has no field ") + name);
    };
    QByteArray base(len, ' ');
    const QVariantMap fixed = {
        {"OP", 0},          {"MFOP", 820172},       {"KOKPOR", "02012345"}, {"RRAX", "00123"}, {"KVK", 1},
        {"KPK", 2301000},   {"KPOL", 123},          {"KFK", 1010},          {"KEKV", 2240},    {"NAZB", "ГУ ДКСУ"},
        {"POLUT", "ТОВ \"Постачальник\""},          {"NAZ", "Оплата за товари згідно договору"},
        {"VZK", 6},         {"SK", 1},              {"NAMER", "Установа"},  {"NREE", 1},       {"KV", 0}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        const dbf::Field& fd = fields[index(it.key().toLatin1().constData())];
        dbf::DbfFile::encode(fd, it.value(), base.data() + fd.offset, path);
    }
    const dbf::Field& fND = fields[index("ND")];
    const dbf::Field& fDA = fields[index("DA")];
    const dbf::Field& fNLSA = fields[index("NLSA")];
    const dbf::Field& fS = fields[index("S")];
    const dbf::Field& fS1 = fields[index("S1")];
    const dbf::Field& fMFO = fields[index("MFO")];
    const dbf::Field& fNLSK = fields[index("NLSK")];
    const dbf::Field& fKOKPO = fields[index("KOKPO")];
    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const QVariant s = QVariant::fromValue(Currency::fromUnits(cents(i) * 100));
        dbf::DbfFile::encode(fND, docNo(i), r + fND.offset, path);
        dbf::DbfFile::encode(fDA, dateOf(i), r + fDA.offset, path);
        dbf::DbfFile::encode(fNLSA, bench::accountNo(int(i % kAccounts)), r + fNLSA.offset, path);
        dbf::DbfFile::encode(fS, s, r + fS.offset, path);
        dbf::DbfFile::encode(fS1, s, r + fS1.offset, path);
        dbf::DbfFile::encode(fMFO, bank(i), r + fMFO.offset, path);
        dbf::DbfFile::encode(fNLSK, recipientAccount(i), r + fNLSK.offset, path);
        dbf::DbfFile::encode(fKOKPO, recipientCode(i), r + fKOKPO.offset, path);
        batch.add(rec);
    }
    batch.finish();
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    Folder() {
        rows = bench::benchRows(1000000);
        schema::writeSkeleton(dir.path());
        writeOrders(dir.filePath(QStringLiteral("QV.dbf")), rows);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The data module on the folder and the search window on its payment page, the year 2026 chosen.
struct Window : bench::DataModule {
    std::unique_ptr<TfrmFndR_Docum> w;
    Window()
        : DataModule(folder().dir.path(), QDate(kSearchedYear, 12, 16),
                     // a local budget: the accounts 354... are its payer accounts
                     [](Settings& s) { s.VidB = QString(); }) {
        w = std::make_unique<TfrmFndR_Docum>();
        w->FormShow();
        w->cbSK->setText(QStringLiteral("1"));
        w->PageControl1->setCurrentIndex(int(fnd::Page::Orders));
        w->cbPeriod->setCurrentIndex(int(fnd::PeriodKind::Year));
        w->cbSel->setCurrentIndex(w->cbSel->count() - 1);
        w->cbSelChange();
    }
    ~Window() { w.reset(); }
    void search() {
        w->acExecExecute();
        if (!ui.shown().isEmpty())
            throw std::runtime_error("the search failed: " + ui.texts().join(' ').toStdString());
    }
    // Fills every criterion of the payment page with the values of one order of the searched year.
    void fillCriteria() {
        const qint64 perYear = std::max<qint64>(1, folder().rows / kYears);
        const qint64 i = (kSearchedYear - kFirstYear) + qint64(kYears) * (1234 % perYear);
        w->aAccount->setText(bench::accountNo(int(i % kAccounts)));
        w->bAccount->setText(recipientAccount(i));
        w->bMfo->setText(QString::number(bank(i)));
        w->bCode->setText(recipientCode(i));
        w->Ndoc->setText(docNo(i).trimmed());
        w->Sum->setValue(Currency::fromUnits(cents(i) * 100));
        w->pKekv->setText(QStringLiteral("2240"));  // not a criterion of this page
    }
};

void report(benchmark::State& state, const Window& win) {
    state.counters["found"] = dm->dxMemR_ZP.rowCount();
    state.counters["rows"] = double(folder().rows);
    state.SetLabel(win.w->panelTotal->text().toStdString());
}

void BM_SearchEveryCriterion(benchmark::State& state) {
    folder();
    Window win;
    win.fillCriteria();
    for (auto _ : state)
        win.search();
    if (dm->dxMemR_ZP.rowCount() < 1)
        state.SkipWithError("the order of the criteria was not found");
    report(state, win);
}
BENCHMARK(BM_SearchEveryCriterion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchOneYear(benchmark::State& state) {
    folder();
    Window win;
    for (auto _ : state)
        win.search();
    report(state, win);
}
BENCHMARK(BM_SearchOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The split of the year's search: the twin alone, then the list alone.
void BM_SearchOneYearCountAndSum(benchmark::State& state) {
    folder();
    Window win;
    const fnd::Statements s = fnd::buildStatements(fnd::Page::Orders, QDate(kSearchedYear, 1, 1),
                                                   QDate(kSearchedYear, 12, 31), QStringLiteral("1"),
                                                   settings().VidB, fnd::Criteria());
    qint64 count = 0;
    for (auto _ : state) {
        sql::Query q(dm->data(), s.twin);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        count = q.value(0, QStringLiteral("vCnt")).toLongLong();
    }
    state.counters["found"] = double(count);
}
BENCHMARK(BM_SearchOneYearCountAndSum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchOneYearList(benchmark::State& state) {
    folder();
    Window win;
    const fnd::Statements s = fnd::buildStatements(fnd::Page::Orders, QDate(kSearchedYear, 1, 1),
                                                   QDate(kSearchedYear, 12, 31), QStringLiteral("1"),
                                                   settings().VidB, fnd::Criteria());
    for (auto _ : state)
        Tdm::load(dm->dxMemR_ZP, dm->data(), s.select, s.params);
    state.counters["found"] = dm->dxMemR_ZP.rowCount();
}
BENCHMARK(BM_SearchOneYearList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The windows are built but never shown.
int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
