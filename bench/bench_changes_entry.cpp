// The change window of the estimate on a change table of 100,000 rows under 2,000 certificates.
// The bars: what an add opens with (the defaults of the last stored row; the running totals of
// the certificate read when its number is left) and one save (the checks of the number and the
// date with their totals, the duplicate test, the insert by the register's writer, the totals read
// again by the clear): under 0.1 s each. Beside it, the other-receipt changes window of one
// change row over a table of 20,000 receipts, its list with the names of the codes and the code
// book read on opening: under 0.1 s.
//
// Every figure runs through the window itself (built, never shown) over the register of the
// Ministry's certificates open on kind 1. MIR_BENCH_ROWS scales the table down (CI runs each once
// on small tables).

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "BenchTables.h"
#include "bench_changes_session.h"
#include "changes/ChangesContext.h"
#include "changes/clKoshtZmf.h"
#include "changes/clR_KoshtZm.h"
#include "changes/clSutvfZm.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "schema/Schema.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCertificates = 2000;
const QDate kToday(2026, 5, 14);

// The change table: row i belongs to certificate i % 2000 (number "1000" + that), with a
// spending unit, an economic code and an amount of its own.
void writeChanges(const QString& path, qint64 rows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zmin.Dbf"));
    if (!def)
        throw std::runtime_error("no layout of the change table");
    dbf::DbfFile::create(path, def->fields);
    dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
    auto field = [&](const char* name) -> const dbf::Field& {
        for (const dbf::Field& fd : f.fields())
            if (fd.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return fd;
        throw std::runtime_error(std::string("no column ") + name);
    };
    QByteArray base(f.recordLength(), ' ');
    const QVariantMap fixed = {{"BUDGET", "1000000000"}, {"SRK", 3}, {"NR", 7},          {"KVK", 220},
                               {"UZL", 6},               {"VZL", 5}, {"KPK", 2201010},   {"KFK", 0},
                               {"SK", 10},               {"SUTVSG", 0}};
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        const dbf::Field& fd = field(it.key().toLatin1().constData());
        dbf::DbfFile::encode(fd, it.value(), base.data() + fd.offset, path);
    }
    const dbf::Field& fNom = field("NOM");
    const dbf::Field& fDat = field("DAT");
    const dbf::Field& fKpol = field("KPOL");
    const dbf::Field& fKekv = field("KEKV");
    const dbf::Field& fSum = field("SUTVG");
    bench::RecordBatch batch(f);
    for (qint64 i = 0; i < rows; ++i) {
        QByteArray rec = base;
        char* r = rec.data();
        const int cert = int(i % kCertificates);
        dbf::DbfFile::encode(fNom, QString::number(1000 + cert), r + fNom.offset, path);
        dbf::DbfFile::encode(fDat, kToday.addDays(-(cert % 120)), r + fDat.offset, path);
        dbf::DbfFile::encode(fKpol, 100 + int(i / kCertificates) % 500, r + fKpol.offset, path);
        dbf::DbfFile::encode(fKekv, 2110 + int(i % 60) * 10, r + fKekv.offset, path);
        dbf::DbfFile::encode(fSum, QVariant::fromValue(Currency::fromUnits((i % 100000 + 1) * 1000)), r + fSum.offset,
                             path);
        batch.add(rec);
    }
    batch.finish();
}

// The books the window reads: the budget, one programme, the economic codes of the table, one
// department, and the network of the 500 spending units of the table.
void writeBooks(const QString& folderPath) {
    for (const char* book : {"Budget.dbf", "Pklvid.dbf", "Uzl.dbf", "Klstt.dbf", "Fpo.dbf"}) {
        const schema::TableDef* def = schema::findTable(QString::fromLatin1(book));
        if (!def)
            throw std::runtime_error(std::string("no layout of ") + book);
        schema::createTable(*def, schema::tablePath(*def, folderPath));
    }
    sql::Connection ndi(folderPath + QStringLiteral("/NDI"));
    sql::Connection data(folderPath);
    auto run = [&](const QString& text, const QVariantList& values) {
        // The network lies in the data folder, the other books in NDI.
        sql::Query q(text.contains(QLatin1String("INTO Fpo")) ? data : ndi, text);
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral("v%1").arg(i), values[i]);
        q.exec();
    };
    run(QStringLiteral("INSERT INTO Budget (CODE, NAME, KVK, KPOL, TAG, NAVK, VIDB) VALUES (:v0, :v1, :v2, :v3, :v4, "
                       ":v5, :v6)"),
        {"1000000000", "Обласний бюджет", 220, 1, 0, "", "ДБ"});
    run(QStringLiteral("INSERT INTO Pklvid (KPK, KFK, NAMEK) VALUES (:v0, :v1, :v2)"), {2201010, 910, "Школи"});
    run(QStringLiteral("INSERT INTO Uzl (UZL, VZL, NAMEK) VALUES (:v0, :v1, :v2)"), {6, 0, "Житомирське ГУ"});
    for (int k = 0; k < 60; ++k)
        run(QStringLiteral("INSERT INTO KLstt (KEKV, NAMEK) VALUES (:v0, :v1)"), {2110 + k * 10, "Код"});
    for (int u = 0; u < 500; ++u)
        run(QStringLiteral("INSERT INTO Fpo (KVK, KPOL, UZL, VZL, SRK, NPO) VALUES (:v0, :v1, :v2, :v3, :v4, :v5)"),
            {220, 100 + u, 6, 5, 3, "Заклад"});
}

// The other-receipt changes: receipt i belongs to the change row of certificate i % 2000 and
// spending unit 100 + (i / 2000) % 10, under one of its income codes. The income book (in NDI, and
// its copy in the data folder that the list takes the names from) holds 1,000 codes.
constexpr int kIncomeCodes = 1000;
qint64 incomeCode(int n) { return 11010000 + qint64(n) * 100; }

void writeReceipts(const QString& folderPath, qint64 rows) {
    const schema::TableDef* def = schema::findTable(QStringLiteral("Zzminf.Dbf"));
    const schema::TableDef* book = schema::findTable(QStringLiteral("kldoh.dbf"));
    if (!def || !book)
        throw std::runtime_error("no layout of the receipts or of the income book");
    const QString table = chg::otherTable(chg::ministryProfile(), kToday);
    schema::createTable(*def, folderPath + QLatin1Char('/') + table);
    schema::createTable(*book, schema::tablePath(*book, folderPath));
    schema::createTable(*book, folderPath + QStringLiteral("/kldoh.dbf"));
    sql::Connection data(folderPath);
    sql::Connection ndi(folderPath + QStringLiteral("/NDI"));
    for (sql::Connection* c : {&data, &ndi}) {
        sql::Query q(*c, QStringLiteral("INSERT INTO kldoh (KFK, NAMEP) VALUES (:k, :n)"));
        for (int k = 0; k < kIncomeCodes; ++k) {
            q.bind(QStringLiteral("k"), incomeCode(k));
            q.bind(QStringLiteral("n"), QStringLiteral("Дохід %1").arg(k));
            q.exec();
        }
    }
    sql::Query q(data, QStringLiteral("INSERT INTO %1 (BUDGET, SRK, NR, NOM, DAT, KVK, KPOL, UZL, VZL, KPK, KFK, "
                                      "KEKV, SK, KFD, KFB, SUTVF) VALUES ('1000000000', 3, 7, :nom, :dat, 220, :kpol, "
                                      "6, 5, 2201010, 0, 2110, 10, :kfd, 0, :sum)")
                           .arg(sql::Connection::tableName(table)));
    for (qint64 i = 0; i < rows; ++i) {
        const int cert = int(i % kCertificates);
        q.bind(QStringLiteral("nom"), QString::number(1000 + cert));
        q.bind(QStringLiteral("dat"), kToday.addDays(-(cert % 120)));
        q.bind(QStringLiteral("kpol"), 100 + int(i / kCertificates) % 10);
        q.bind(QStringLiteral("kfd"), incomeCode(int(i / kCertificates) % kIncomeCodes));
        q.bind(QStringLiteral("sum"), QVariant::fromValue(Currency::fromWhole(i % 1000 + 1)));
        q.exec();
    }
}

struct Folder {
    QTemporaryDir dir;
    qint64 rows = 0;
    qint64 receipts = 0;
    Folder() {
        rows = bench::benchRows(100000);
        receipts = std::max<qint64>(rows / 5, kCertificates);
        schema::writeSkeleton(dir.path());
        writeChanges(dir.filePath(chg::changeTable(chg::ministryProfile(), 1, kToday)), rows);
        writeBooks(dir.path());
        writeReceipts(dir.path(), receipts);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// The data module on the folder, its caches, and the register open on kind 1 (not shown).
struct Register : bench::DataModule {
    std::unique_ptr<TfrmR_KoshtZm> w;
    Register()
        : DataModule(folder().dir.path(), kToday, [](Settings& s) {
              bench::changesSettings(s);
              s.BUDG = QStringLiteral("1000000000-220-Обласний бюджет");
              s.cxRiv = QStringLiteral("2");
              s.cxObl = QStringLiteral("06");
          }) {
        w = std::make_unique<TfrmR_KoshtZm>();
        Tdm::load(dm->dxMemR_ZPBudg, *ndi, dmsql::qrSelBudg);
        Tdm::load(dm->dxMemR_ZPP, *ndi, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
        Tdm::load(dm->dxMemR_Uzl, *ndi, dmsql::qrSelUzl);
        w->cxNom->setEditText(QStringLiteral("1017"));
        w->acExecExecute();
        settings().FormMode = 1;
    }
    ~Register() { w.reset(); }
};

void check(benchmark::State& state, bool ok, const Register& reg, const char* what) {
    if (!ok || !reg.ui.shown().isEmpty())
        state.SkipWithError((std::string(what) + ": " + reg.ui.texts().join(' ').toStdString()).c_str());
}

// An add opens: the window built and filled with the defaults of the last stored row and the
// department's network.
void BM_AddOpens(benchmark::State& state) {
    folder();
    Register reg;
    QString nom;
    for (auto _ : state) {
        TfrmKoshtZmf w(dm->dxMemZminv_gg, 1);
        w.prepare();
        nom = w.cxNdov->text();
    }
    state.counters["rows"] = double(folder().rows);
    check(state, nom == QString::number(1000 + (folder().rows - 1) % kCertificates), reg, "the defaults");
}
BENCHMARK(BM_AddOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

// The running totals of the certificate, read when its number is left.
void BM_NumberLeft(benchmark::State& state) {
    folder();
    Register reg;
    TfrmKoshtZmf w(dm->dxMemZminv_gg, 1);
    w.prepare();
    w.cxNdov->setText(QStringLiteral("1017"));
    QString refusal;
    for (auto _ : state)
        refusal = w.cxNdovExit();
    check(state, refusal.isEmpty() && w.cxCurrencyEdit10->value() != Currency(), reg, "the totals");
}
BENCHMARK(BM_NumberLeft)->Unit(benchmark::kMillisecond)->UseRealTime();

// One save of a new row: the checks of the number and the date, the check of the row with the
// duplicate test, the insert by the writer, the totals read again.
void BM_Save(benchmark::State& state) {
    folder();
    Register reg;
    TfrmKoshtZmf w(dm->dxMemZminv_gg, 1);
    w.prepare();
    w.Dat->setDate(kToday);
    w.cxKpk->setText(QStringLiteral("2201010"));
    w.cxKpol->setText(QStringLiteral("100"));
    w.cxSrk->setText(QStringLiteral("3"));
    bool ok = true;
    // The table keeps the rows of the runs before.
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A certificate of its own each time: never a duplicate.
        w.cxNdov->setText(QStringLiteral("B%1").arg(n++));
        w.cxKekv->setText(QStringLiteral("2110"));
        w.cxSUTVG->setValue(Currency::fromWhole(5));
        reg.ui.clearShown();
        state.ResumeTiming();
        const bool saved = w.acSaveExecute();
        state.PauseTiming();
        ok = saved && ok;
        // The writer says the row was added; nothing else may be shown.
        if (reg.ui.shown().size() != 1)
            ok = false;
        reg.ui.clearShown();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(folder().rows + n);
    check(state, ok, reg, "the save");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

// The other-receipt changes window of one change row opens: its receipts under every economic
// code of the certificate with the names of their codes, and the income book.
void BM_OtherReceiptsLoad(benchmark::State& state) {
    folder();
    Register reg;
    TfrmSutvfZm::ChangeRow row;
    row.budget = QStringLiteral("1000000000");
    row.sk = 10;
    row.nr = 7;
    row.nom = QStringLiteral("1017");
    row.dat = kToday;
    row.uzl = 6;
    row.srk = 3;
    row.kvk = 220;
    row.kpol = 100;
    row.kpk = 2201010;
    row.kekv = 2110;
    int listed = 0;
    for (auto _ : state) {
        TfrmSutvfZm w(1, row);
        w.load();
        listed = w.list.rowCount();
    }
    state.counters["receipts"] = double(folder().receipts);
    state.counters["listed"] = listed;
    check(state, listed > 0 && dm->dxMemR_DF.rowCount() == kIncomeCodes, reg, "the list");
}
BENCHMARK(BM_OtherReceiptsLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
