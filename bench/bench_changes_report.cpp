// The builders of the consolidated registers of changes on a change table of 100,000 rows under
// 2,000 certificates, 40 departments and 400 programme codes (half of the rows annual changes, SK
// 10, half monthly ones, SK 11 and 12). The bar: each builder, for one certificate, up to its
// filled work table, under 2 s. The certificate picker is answered at once (its window is built
// and closed inside the timing).
//
// The certificate of changes to the estimate for one programme (its lines up to the filled work
// table, no preview) is measured on the same table; its bar is 0.5 s.
//
// MIR_BENCH_ROWS scales the table down (CI runs each once on small tables).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDialog>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "changes/ChangesContext.h"
#include "changes/ZmReports.h"
#include "changes/ZmReportsI.h"
#include "changes/clNDov.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "schema/Schema.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCertificates = 2000;
constexpr int kDepartments = 40;
constexpr int kProgrammes = 400;
const QDate kToday(2026, 5, 14);
// The certificates reported: an even one holds annual rows only, an odd one monthly rows of SK 12.
const QString kAnnual = QStringLiteral("1008");
const QString kMonthly = QStringLiteral("1007");

// Row i: certificate i % 2000, department i % 40 (codes 101-140), programme i % 400 within it,
// an economic code and amounts of its own; even rows annual (SK 10), odd rows monthly (11 or 12).
void writeChanges(const QString& path, qint64 rows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zmin.Dbf"));
    if (!def)
        throw std::runtime_error("no layout Zmin.Dbf");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    auto field = [&](const char* name) -> const dbf::Field& {
        for (const dbf::Field& fd : f.fields())
            if (fd.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return fd;
        throw std::runtime_error(std::string("no field ") + name);
    };
    QByteArray base(f.recordLength(), ' ');
    const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3}, {"NR", 7},  {"KVK", 220},
                               {"UZL", 6},               {"VZL", 5}, {"KFK", 0}, {"DAT", kToday.addDays(-30)}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
        dbf::DbfFile::encode(field(it.key().toLatin1().constData()), it.value(),
                             base.data() + field(it.key().toLatin1().constData()).offset, path);
    const dbf::Field& fNom = field("NOM");
    const dbf::Field& fKpol = field("KPOL");
    const dbf::Field& fKpk = field("KPK");
    const dbf::Field& fKekv = field("KEKV");
    const dbf::Field& fSk = field("SK");
    const dbf::Field& fG = field("SUTVG");
    const dbf::Field& fSg = field("SUTVSG");
    const dbf::Field& fS101 = field("S101");
    const dbf::Field& fR = field("SUTVR");
    const dbf::Field& fR1 = field("SUTV1");
    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const int department = 101 + int(i % kDepartments);
        const int programme = int(i % kProgrammes) / kDepartments;  // 10 per department
        const auto money = [&](qint64 units) { return QVariant::fromValue(Currency::fromUnits(units)); };
        dbf::DbfFile::encode(fNom, QString::number(1000 + int(i % kCertificates)), r + fNom.offset, path);
        dbf::DbfFile::encode(fKpol, 100 + int(i / kCertificates) % 50, r + fKpol.offset, path);
        dbf::DbfFile::encode(fKpk, department * 10000 + programme * 100 + 10, r + fKpk.offset, path);
        dbf::DbfFile::encode(fKekv, 2110 + int(i % 60) * 10, r + fKekv.offset, path);
        if (i % 2 == 0) {
            dbf::DbfFile::encode(fSk, 10, r + fSk.offset, path);
            dbf::DbfFile::encode(fG, money((i % 1000 + 1) * 100), r + fG.offset, path);
            if (i % 3 == 0) {
                dbf::DbfFile::encode(fSg, money(500), r + fSg.offset, path);
                dbf::DbfFile::encode(fS101, money(500), r + fS101.offset, path);
            }
        } else {
            dbf::DbfFile::encode(fSk, i % 4 == 1 ? 11 : 12, r + fSk.offset, path);
            dbf::DbfFile::encode(fR, money((i % 1000 + 1) * 100), r + fR.offset, path);
            dbf::DbfFile::encode(fR1, money((i % 1000 + 1) * 100), r + fR1.offset, path);
        }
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
        writeChanges(dir.filePath(chg::changeTable(chg::ministryProfile(), 1, kToday)), rows);
        dbf::DbfFile::create(dir.filePath(chg::otherTable(chg::ministryProfile(), kToday)),
                             schema::findTable(QStringLiteral("Zzminf.Dbf"))->fields);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The open register as the builders see it: the Ministry's profile, kind 1.
class Register : public chg::ChangesWriter {
public:
    const chg::RegisterProfile& profile() const override { return chg::ministryProfile(); }
    int kind() const override { return 1; }
    QString kindText() const override { return chg::kindTexts().value(0); }
    void acSaveDExecute(QObject*, int, int, int, int, int, int, const QString&, const RowImage&) override {}
    void acSaveDRExecute(QObject*) override {}
    void acSaveDMExecute(QObject*) override {}
};

struct Session : bench::DataModule {
    Register reg;
    Session()
        : DataModule(folder().dir.path(), kToday, [](Settings& s) {
              s.VidB = QStringLiteral("ДБ");
              s.Vrosp = QStringLiteral("звед.");
          }) {}
    // The next picker confirms certificate `nom` of row kind `sk` (any when 0).
    void answer(const QString& nom, int sk) {
        ui.onModal(QStringLiteral("frmNDov"), [nom, sk](QDialog* d) {
            auto* w = static_cast<TfrmNDov*>(d);
            MemTable& t = w->cache();
            for (int r = 0; r < t.rowCount(); ++r)
                if (t.value(r, QStringLiteral("Nom")).toString() == nom &&
                    (sk == 0 || t.value(r, QStringLiteral("Sk")).toInt() == sk))
                    t.setCurrentRow(r);
            w->acOkExecute();
            return w->result();
        });
    }
    void check(bool chosen) {
        if (!chosen || !ui.shown().isEmpty())
            throw std::runtime_error("the build failed: " + ui.texts().join(' ').toStdString());
    }
};

void BM_AnnualBuilder(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        chg::ConsolidatedChanges build(s.reg);
        s.answer(kAnnual, 0);
        s.check(build.acFormKoshtZmFV2());
    }
    state.counters["rows"] = double(folder().rows);
}
BENCHMARK(BM_AnnualBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpecialFundBuilder(benchmark::State& state) {
    Session s;
    chg::ConsolidatedChanges build(s.reg);
    s.answer(kAnnual, 0);
    s.check(build.acFormKoshtZmFV2());
    for (auto _ : state)
        build.acFormKoshtZmFV2Sf();
    state.counters["rows"] = double(folder().rows);
}
BENCHMARK(BM_SpecialFundBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonthlyBuilder(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        chg::ConsolidatedChanges build(s.reg);
        s.answer(kMonthly, 12);
        s.check(build.acFormPlanZmZf());
    }
    state.counters["rows"] = double(folder().rows);
}
BENCHMARK(BM_MonthlyBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

// Certificate 1008 holds the annual rows of one programme (1090510).
void BM_CertificateBuilder(benchmark::State& state) {
    Session s;
    chg::ChosenCertificate c;
    c.nr = 7;
    c.nom = kAnnual;
    c.dat = kToday.addDays(-30);
    c.sk = 10;
    for (auto _ : state)
        chg::fillCertificateLines(chg::ministryProfile(), c, 1090510, 0);
    state.counters["rows"] = double(folder().rows);
}
BENCHMARK(BM_CertificateBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
