// The register of changes by the main spending unit's certificates on its own big change table of
// kind 1, Zmglv_26.dbf: 100,000 rows under 2,000 certificates (bench::writeChangeRows). It has no
// code path of its own; these are the Ministry's register's measurements run through this
// register's window, profile and files, with the same bars:
//   the load with every certificate and with one typed number                      under 0.5 s;
//   export of two marked certificates, from the marking list to the working file   under 1 s;
//   import of a 20,000-row file, every certificate marked, half of its rows matching
//   stored rows and half new (check, list, scratch table, merge into a work copy,
//   backup, rename)                                                                under 3 s;
//   the consolidated annual builder for one certificate, up to its work table      under 2 s.
// MIR_BENCH_ROWS scales the table down (CI runs each once on a small table), the file with it (a
// fifth of the table).

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "bench_changes_session.h"
#include "changes/ChangesContext.h"
#include "changes/ZmReports.h"
#include "changes/ZminFilesWork.h"
#include "changes/clNDov.h"
#include "changes/clR_KoshtZmGl.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const QDate kToday(2026, 5, 14);
const chg::RegisterProfile& profile() { return chg::mainUnitProfile(); }
QString table() { return chg::changeTable(profile(), 1, kToday); }  // Zmglv_26.dbf
qint64 tableRows() { return bench::benchRows(100000); }
qint64 fileRows() { return std::max<qint64>(2, tableRows() / 5); }

// The data folder with the change table (and a pristine copy the import starts from), and the
// medium's file: stored rows spread over the whole table with new amounts, then as many new rows.
struct Folder {
    QTemporaryDir dir;
    QString data, medium, pristine;
    Folder() {
        data = dir.filePath(QStringLiteral("data"));
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(data);
        QDir().mkpath(medium);
        schema::writeSkeleton(data);
        const QVector<dbf::Field>& layout = schema::findTable(QStringLiteral("Zmin.Dbf"))->fields;
        pristine = dir.filePath(QStringLiteral("pristine.dbf"));
        bench::writeChangeRows(pristine, layout, {{0, tableRows()}});
        files::copyFile(pristine, QDir(data).filePath(table()));
        const qint64 half = fileRows() / 2;
        bench::writeChangeRows(QDir(medium).filePath(table()), layout,
                               {{0, half, std::max<qint64>(1, tableRows() / half), 2},
                                {tableRows(), fileRows() - half, 1, 3}});
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The data module on the folder and this register's window open on kind 1 (not shown).
struct Session : bench::ChangesRegister<TfrmR_KoshtZmGl> {
    Session() : ChangesRegister(folder().data, kToday) {}
};

// How many rows of the table a certificate number holds.
qint64 rowsOf(sql::Connection& data, const QStringList& numbers) {
    qint64 n = 0;
    for (const QString& nom : numbers) {
        sql::Query q(data,
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOM = :n").arg(sql::Connection::tableName(table())));
        q.bind(QStringLiteral("n"), nom);
        q.exec();
        n += q.value(0, 0).toLongLong();
    }
    return n;
}

void BM_GlLoadAllCertificates(benchmark::State& state) {
    Session s;
    for (auto _ : state)
        s.load(TfrmR_KoshtZm::kAllCertificates);
    state.counters["rows"] = double(dm->dxMemZminv_gg.rowCount());
    if (dm->dxMemZminv_gg.rowCount() != tableRows())
        state.SkipWithError("the working set does not hold every row");
}
BENCHMARK(BM_GlLoadAllCertificates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlLoadOneCertificate(benchmark::State& state) {
    Session s;
    const QString nom = bench::changeCertificate(17);
    for (auto _ : state)
        s.load(nom);
    state.counters["rows"] = double(dm->dxMemZminv_gg.rowCount());
    if (dm->dxMemZminv_gg.rowCount() != rowsOf(*s.data, {nom}))
        state.SkipWithError("the working set does not hold the certificate's rows");
}
BENCHMARK(BM_GlLoadOneCertificate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list of every certificate of the table, two of them marked, and the working file filled.
void BM_GlExport(benchmark::State& state) {
    Folder& f = folder();
    sql::Connection data(f.data);
    const QString made = chg::files::workFileName(profile(), 1, kToday);  // fZmgv_26.dbf
    qsizetype listed = 0;
    QStringList marked;
    for (auto _ : state) {
        MemTable marks;
        chg::files::loadCertificates(marks, data, table(), false);
        listed = marks.rowCount();
        const int op = marks.field(QStringLiteral("Op"));
        marks.setValue(0, op, 4);
        marks.setValue(marks.rowCount() - 1, op, 4);
        marked = chg::files::takeMarked(marks);
        chg::files::writeCertificates(data, f.data, table(), made, marked);
    }
    dbf::DbfFile file(QDir(f.data).filePath(made), dbf::DbfFile::ReadOnly);
    if (file.recordCount() != rowsOf(data, marked))
        state.SkipWithError("the working file does not hold the two certificates' rows");
    state.counters["certificates"] = double(listed);
    state.counters["rows"] = double(file.recordCount());
}
BENCHMARK(BM_GlExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import after the file dialog, every certificate of the file marked; the table is
// put back as it was afterwards.
void BM_GlImport(benchmark::State& state) {
    Folder& f = folder();
    const QString path = QDir(f.data).filePath(table());
    const QString scratch = chg::files::exchangeNames(profile()).scratch;  // ZminGTmp.Dbf
    int counted = 0;
    qint64 appended = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files::copyFile(f.pristine, path);
        state.ResumeTiming();
        const est::files::CheckedRows rows = chg::files::readChangeFile(f.medium, table(), path);
        MemTable marks;
        {
            sql::Connection medium(f.medium, sql::Connection::ReadOnly);
            chg::files::loadCertificates(marks, medium, table(), true);
        }
        const int op = marks.field(QStringLiteral("Op"));
        for (int r = 0; r < marks.rowCount(); ++r)
            marks.setValue(r, op, 4);
        const est::files::CheckedRows chosen = chg::files::rowsOfCertificates(rows, chg::files::takeMarked(marks));
        chg::files::fillScratch(f.data, scratch, chosen);
        counted = chg::files::mergeChanges(f.data, table(), table().chopped(4) + QStringLiteral(".bak"), chosen);
    }
    appended = dbf::DbfFile(path, dbf::DbfFile::ReadOnly).recordCount() - tableRows();
    files::copyFile(f.pristine, path);
    if (counted != fileRows() || appended != fileRows() - fileRows() / 2)
        state.SkipWithError("the merge did not update half and append half");
    state.counters["file_rows"] = counted;
    state.counters["appended"] = double(appended);
}
BENCHMARK(BM_GlImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The consolidated annual builder of this register for one certificate of annual rows, the picker
// answered at once.
void BM_GlAnnualBuilder(benchmark::State& state) {
    Session s;
    const QString nom = bench::changeCertificate(8);
    for (auto _ : state) {
        chg::ConsolidatedChanges build(*s.w);
        s.ui.onModal(QStringLiteral("frmNDov"), [nom](QDialog* d) {
            auto* w = static_cast<TfrmNDov*>(d);
            MemTable& t = w->cache();
            for (int r = 0; r < t.rowCount(); ++r)
                if (t.value(r, QStringLiteral("Nom")).toString() == nom)
                    t.setCurrentRow(r);
            w->acOkExecute();
            return w->result();
        });
        if (!build.acFormKoshtZmFV2() || !s.ui.shown().isEmpty())
            throw std::runtime_error("the build failed: " + s.ui.texts().join(' ').toStdString());
    }
    state.counters["rows"] = double(tableRows());
}
BENCHMARK(BM_GlAnnualBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
