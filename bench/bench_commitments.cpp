// The financial commitments' remainders of one account: 1,000 financial commitments among
// 100,000 rows of FINZB.dbf, over 1,000,000 payment orders in QV.dbf (three orders a commitment,
// the KEKV in a different slot each time). The build runs four slot statements a group, 4,000 in
// all, each finding its orders through the number's equality index that the data layer keeps
// between statements. The bar: under 2 s warm, one core. MIR_BENCH_ROWS scales the order table
// (and FINZB's other rows) down; CI runs it once on a small table.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "commitments/clR_ZalDoc.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "documents/DocumWriters.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/Editors.h"
#include "schema/Schema.h"

#include <QTabWidget>
#include <QThread>

#include <memory>

namespace {

const QString kAccount = QStringLiteral("35412000000001");
constexpr int kKekv = 2240;
constexpr int kCommitments = 1000;
constexpr int kOrdersEach = 3;

struct Folder {
    QTemporaryDir dir;
    qint64 orders = 0;
    Folder() {
        orders = std::max<qint64>(bench::benchRows(1000000), qint64(kCommitments) * kOrdersEach);
        schema::writeSkeleton(dir.path());
        bench::zal::writeFinancialCommitments(dir.filePath("FINZB.dbf"), schema::findTable("FINZB.dbf")->fields, kAccount,
                                         kKekv, kCommitments, orders / 10);
        bench::zal::writeCommitmentOrders(dir.filePath("QV.dbf"), schema::findTable("QV.dbf")->fields, orders, kAccount,
                                     kKekv, kCommitments, kOrdersEach);
        // The data layer keeps an index between statements only for a file whose times have
        // settled (older than the file system's clock granularity).
        QThread::msleep(100);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

struct Writers : docs::TDocumWriters {};

void BM_FinancialRemainders(benchmark::State& state) {
    folder();
    bench::DataModule m(folder().dir.path(), QDate(2026, 12, 16));
    Writers reg;
    reg.Account = kAccount;
    reg.FinDA = QDate(2026, 12, 31);
    docs::setDocumRegister(&reg);
    {
        TfrmR_ZalDoc window(2);
        window.KEKV->setText(QString::number(kKekv));
        for (auto _ : state)
            window.acZalZExecute();
        state.counters["lines"] = window.qrFinzbTmp.rowCount();
        state.counters["orders"] = double(folder().orders);
        if (!m.ui.shown().isEmpty())
            state.SkipWithError(m.ui.shown().front().text.toStdString().c_str());
    }
    docs::setDocumRegister(nullptr);
}
BENCHMARK(BM_FinancialRemainders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The windows are built but never shown.
int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
