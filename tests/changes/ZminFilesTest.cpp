// The exchange files of the registers of changes: the export of marked certificates, the import
// that reads the chosen file where it lies and checks it whole before it writes, and the split of
// an individual file.

#include "ChangesFixture.h"

#include "changes/Register.h"
#include "changes/ZminFiles.h"
#include "changes/ZminFilesWork.h"
#include "changes/clNDov.h"
#include "platform/files/FileOps.h"
#include "platform/text/Codec.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/clBookFrame.h"
#include "support/LogCapture.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using chg_test::Row;

// The change table the ministry register uses for kind 1. It is also the table `storedRows()`
// reads when no other is named.
const QString kTable = QStringLiteral("Zminv_26.dbf");
// The import's own words, which open the box for a refused file. The reason follows after a
// further "\r", so the tests compare the start of the text with this string and look for the
// reason separately.
const QString kFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

// The expected layout comes from the schema entry of the template, so the files the tests build
// follow the schema. The widths quoted in the expected messages, such as N 17.2, are literals and
// must be changed by hand if the schema changes.
QVector<dbf::Field> changeFields() { return schema::findTable(QStringLiteral("Zmin.Dbf"))->fields; }

// The row is taken by value, so the caller's row stays as it was and calls can be nested:
// `with(with(change(...), "BUDGET", x), "SUTV12", 4)` gives one row with two columns replaced.
Row with(Row r, const char* column, const QVariant& value) {
    r.insert(QString::fromLatin1(column), value);
    return r;
}

// Builds a table from nothing: the layout is created first, then the file is reopened for writing
// and the rows are appended in order. The folder is made if it is not there. A different `fields`
// list gives a file with a foreign layout but the same rows.
void writeTable(const QString& path, const QList<Row>& rows, const QVector<dbf::Field>& fields = changeFields()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    dbf::DbfFile::create(path, fields);
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    for (const Row& r : rows) {
        // Values are looked up by field name and passed in the order of the fields. A column the
        // row lacks goes in as an invalid QVariant, and a row column without a field is dropped,
        // which is what lets the tests add or remove a column without touching the rows.
        QVariantList values;
        for (const dbf::Field& f : fields)
            values << r.value(f.name);
        file.append(values);
    }
}

using tablefile::bytesOf;
using tablefile::fileRows;

// Returns the change table's layout with one column redefined, e.g. KEKV as N 2 wide. A column
// name that is not in the layout leaves it unchanged without complaint, so a misspelt name would
// make a sound file where a bad one is wanted.
QVector<dbf::Field> fieldsChanged(const QString& column, char type, int length, int decimals) {
    QVector<dbf::Field> fields = changeFields();
    for (dbf::Field& f : fields)
        if (f.name == column) {
            f.type = type;
            f.length = length;
            f.decimals = decimals;
        }
    return fields;
}

// Holds one register form at a time together with two folders outside the data folder: `medium`,
// where exported files go and imported ones are chosen from, and `home`. The register must be
// opened with `open()` before an action is triggered through `reg`.
class ZminFilesTest : public chg_test::ChangesTest {
protected:
    // The base set-up comes first because `dir` is used right after it. HOME points into the
    // test's own folder, so whatever resolves the home folder through that variable stays out of
    // the real one.
    void SetUp() override {
        ChangesTest::SetUp();
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        registerChanges();
    }
    // The form is destroyed before the base tears down, so it does not outlive what the base class
    // set up for it.
    void TearDown() override {
        reg.reset();
        ChangesTest::TearDown();
    }

    // The register of `profile` on kind `kind`, loaded.
    TfrmR_KoshtZm& open(int kind = 1, bool load = true, const chg::RegisterProfile& profile = chg::ministryProfile()) {
        // The new form is built before the assignment destroys the former one, so the two exist
        // together for a moment. References returned by an earlier `open()` are dead afterwards.
        reg = std::make_unique<TfrmR_KoshtZm>(profile);
        // Kinds are counted from 1 and the combo box from 0: kind 3 is index 2. The kind is set
        // before loading, so the load runs with the kind asked for.
        reg->cxNrgl->setCurrentIndex(kind - 1);
        if (load)
            reg->acExecExecute();
        // Boxes shown while loading are dropped, so a test sees those of its own action only. The
        // record of file questions is kept, which is why tests that open several registers look at
        // `fileAsks().back()` or compare counts.
        ui.clearShown();
        return *reg;
    }
    // Plain files only, sorted by name: subfolders such as TEMP and NDI are not listed, and
    // neither are hidden files. Tests that care about a leftover dot file list the folder
    // themselves.
    QStringList dataFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }


    QString medium, home;
    std::unique_ptr<TfrmR_KoshtZm> reg;
};

// --- export ------------------------------------------------------------------------------------

TEST_F(ZminFilesTest, ExportWritesTheRowsOfTheMarkedCertificatesFromEveryUnit) {
    // Certificate "5'%" holds a quote and a percent sign: it is bound, never spliced.
    changes({change(1, "1", 2111, 10, 100), change(2, "2", 2111, 10, 200, 330), change(3, "5'%", 2110, 11, 300),
             change(4, "1", 2110, 11, 400, 440), change(5, "2", 2120, 10, 500)});
    open();
    // Filled with the certificates the picker offers. It is read after the trigger, since the
    // picker comes up while the action runs.
    QStringList offered;
    mark({"1", "5'%"}, true, &offered);
    const QString target = medium + QStringLiteral("/Zminv_26.dbf");
    // The answer to the file dialog has to be given before the trigger, because `trigger()`
    // returns only when the whole export has run.
    ui.giveFileName(target);
    reg->acExport->trigger();
    // Five rows give three entries of NR, NOM and date: rows 1 and 4 share certificate 1, rows 2
    // and 5 share certificate 2.
    EXPECT_EQ(offered, QStringList({"7|1|2026-03-02", "7|2|2026-03-02", "7|5'%|2026-03-02"}));
    ASSERT_EQ(ui.fileAsks().size(), 1);
    const auto& ask = ui.fileAsks().front();
    EXPECT_EQ(ask.kind, "save");
    EXPECT_EQ(ask.caption, "Зберегти документи в файлі DBF ");
    EXPECT_EQ(ask.suggestedName, "Zminv_26.dbf");
    EXPECT_EQ(ui.texts(), QStringList{"Файл змін річного кошторису та помісячного плану за довідками Мінфіну " +
                                      target + " зформовано!"});
    const QStringList all = fileRows(path(kTable));
    // Indexes count from 0: rows 0 and 3 belong to certificate 1 and row 2 to "5'%", while rows 1
    // and 4 belong to the unmarked certificate 2. The rows keep the table's order in the export.
    const QStringList expected{all[0], all[2], all[3]};
    EXPECT_EQ(fileRows(path("fZmnv_26.dbf")), expected);
    EXPECT_EQ(fileRows(target), expected);
    // Equal rows alone would not show a changed column type or width, so the layout of the
    // exported file is compared with the schema too.
    EXPECT_EQ(dbf::DbfFile(target, dbf::DbfFile::ReadOnly).signature(), dbf::DbfFile::signatureOf(changeFields()));
    // The marks taken are set back.
    EXPECT_EQ(dm->dxMemNDov.findRow(QStringLiteral("Op"), {4}), -1);
}

// The change table cut short inside its last record: the export still writes the whole records of
// the marked certificates, and its message says that the file lacks the record the header counts.
TEST_F(ZminFilesTest, ExportFromAChangeTableCutShortSaysWhatItLacks) {
    // The arguments of `change()` are KPOL, NOM, KEKV, SK, the amount SUTVG and, last and
    // optional, KVK, which is 220 when left out; the stored rows checked in the import tests show
    // the order.
    changes({change(1, "1", 2111, 10, 100), change(2, "2", 2111, 10, 200), change(3, "1", 2110, 11, 300)});
    // Two of the three records stay whole. The one that is broken belongs to certificate 1, so of
    // that certificate's two rows just the first can still be exported, and the file below has one
    // row.
    ASSERT_TRUE(tablefile::cutTable(path(kTable), 2, 9));
    open();
    mark({"1"}, true, nullptr);
    const QString target = medium + QStringLiteral("/Zminv_26.dbf");
    ui.giveFileName(target);
    reg->acExport->trigger();
    EXPECT_EQ(ui.texts(),
              QStringList{"Файл змін річного кошторису та помісячного плану за довідками Мінфіну " + target +
                          " зформовано!\r\nТаблицю " + QDir::toNativeSeparators(path(kTable)) +
                          " обірвано: заголовок каже 3 записи, а цілими у файлі є 2.\r\n"
                          "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому "
                          "немає.\r\n"
                          "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл знову."});
    EXPECT_EQ(fileRows(target).size(), 1);
}

// Runs the export for both registers with consolidated and individual estimates. The profile and
// kind pick the change table and the name of the file made in the data folder; with "інд." the
// name offered to the user also carries the KPOL of the current estimate.
TEST_F(ZminFilesTest, ExportNamesFollowTheRegisterTheKindAndTheIndividualEstimate) {
    struct Case {
        const chg::RegisterProfile* profile;
        int kind;
        const char* vrosp;
        const char* table;
        const char* made;
        const char* offered;
        const char* register_;
    } cases[] = {
        {&chg::ministryProfile(), 1, "звед.", "Zminv_26.dbf", "fZmnv_26.dbf", "Zminv_26.dbf", "Мінфіну"},
        {&chg::ministryProfile(), 1, "інд.", "Zminv_26.dbf", "fZmnv_26.dbf", "Zminv_26_123.dbf", "Мінфіну"},
        {&chg::ministryProfile(), 2, "звед.", "Zmink_26.dbf", "fZmnk_26.dbf", "Zmink_26.dbf", "Мінфіну"},
        {&chg::ministryProfile(), 3, "інд.", "Zminp_26.dbf", "fZmnp_26.dbf", "Zminp_26_123.dbf", "Мінфіну"},
        {&chg::mainUnitProfile(), 1, "звед.", "Zmglv_26.dbf", "fZmgv_26.dbf", "Zmglv_26.dbf", "ГРК"},
        {&chg::mainUnitProfile(), 3, "інд.", "Zmglp_26.dbf", "fZmgp_26.dbf", "Zmglp_26_123.dbf", "ГРК"},
    };
    // The current row of this table supplies the 123 in offered names such as Zminv_26_123.dbf.
    // With "звед." the same row is current, but the number is left out.
    dm->dxMemR_ZPBudg.setFields({{"CODE", MemField::Text}, {"KVK", MemField::Integer}, {"KPOL", MemField::Integer}});
    dm->dxMemR_ZPBudg.appendRow({"1000000000", 220, 123});
    dm->dxMemR_ZPBudg.first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The setting is in place before the register is opened and the export run, so it holds
        // for the whole case.
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        changes({change(1, "1", 2111, 10, 100), change(2, "2", 2111, 10, 200)}, QString::fromLatin1(c.table));
        open(c.kind, true, *c.profile);
        mark({"2"});
        const QString target = medium + u'/' + QString::fromLatin1(c.offered);
        ui.giveFileName(target);
        reg->acExport->trigger();
        ASSERT_FALSE(ui.fileAsks().isEmpty());
        // Questions pile up over the cases, so the last one is the one this case caused.
        EXPECT_EQ(ui.fileAsks().back().suggestedName, QString::fromLatin1(c.offered));
        EXPECT_EQ(ui.texts(), QStringList{"Файл змін річного кошторису та помісячного плану за довідками " +
                                          QString::fromUtf8(c.register_) + u' ' + target + " зформовано!"});
        // The table's second row, index 1, is the one of the marked certificate 2. The name of the
        // file in the data folder is the same with "звед." and "інд."; only the offered name
        // differs.
        EXPECT_EQ(fileRows(path(QString::fromLatin1(c.made))), QStringList{fileRows(path(c.table)).at(1)});
        ui.clearShown();
    }
}

// The consolidated export offers the change table's own name: saved into the data folder (in any
// spelling of its path) or into NDI it is refused, in both registers, and the table stays byte for
// byte as it was, whatever the answer to an overwrite question would have been.
TEST_F(ZminFilesTest, ExportAimedAtTheChangeTableOrABookIsRefused) {
    // With the consolidated estimate the offered name equals the change table's own, so accepting
    // it in the data folder aims straight at the table.
    settings().Vrosp = QStringLiteral("звед.");
    // TEMP has to exist, otherwise a path going through "TEMP/.." could not be followed on disk.
    QDir().mkpath(path("TEMP"));
    // A link beside the data folder gives a second path to the same files, one that comparing path
    // strings would not recognise.
    ASSERT_TRUE(QFile::link(folder, dir.filePath("alias")));
    for (const chg::RegisterProfile* profile : {&chg::ministryProfile(), &chg::mainUnitProfile()}) {
        const QString table = profile == &chg::ministryProfile() ? QStringLiteral("Zminv_26.dbf")
                                                                 : QStringLiteral("Zmglv_26.dbf");
        SCOPED_TRACE(table.toStdString());
        changes({change(1, "1", 2111, 10, 100), change(2, "2", 2111, 10, 200)}, table);
        // The book's real path on disk is looked up here, because the case that aims at it spells
        // both the folder and the file name with other letter case.
        const QString book = ::files::resolve(folder + QStringLiteral("/NDI/Klstt.dbf"));
        // `chosen` is the path as the user would give it, `file` the existing file it leads to,
        // and `place` the words the refusal uses for the folder. The box must repeat the path as
        // chosen, not the resolved one.
        struct Case {
            QString chosen, file, place;
        } cases[] = {
            {path(table), path(table), "папка даних програми"},
            {path("TEMP/../" + table.toUpper()), path(table), "папка даних програми"},
            {dir.filePath("alias") + u'/' + table, path(table), "папка даних програми"},
            {folder + "/ndi/KLSTT.dbf", book, "папка довідників NDI"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.chosen.toStdString());
            const QByteArray before = bytesOf(c.file);
            open(1, true, *profile);
            mark({"1"});
            ui.giveFileName(c.chosen);
            reg->acExport->trigger();
            ASSERT_FALSE(ui.fileAsks().isEmpty());
            EXPECT_EQ(ui.fileAsks().back().suggestedName, table);
            // One box in all: the refusal comes without an overwrite question before it and
            // without a success message after it.
            ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
            EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown().front().text, "Файл " + c.chosen + " не записано: це " + c.place +
                                                   ", її таблиці експорт не замінює. Виберіть іншу папку.");
            EXPECT_EQ(bytesOf(c.file), before);
            ui.clearShown();
        }
    }
}

// A working file that fails half-way leaves no file: an earlier one stays as it was.
TEST_F(ZminFilesTest, AFailedExportLeavesTheEarlierFileAndNoWorkFile) {
    changes({change(1, "1", 2111, 10, 100), change(2, "1", 2111, 10, 200)});
    open();
    mark({"1"});
    // An empty name means the save dialog was cancelled. The working file in the data folder is
    // made before the dialog is shown, so it exists afterwards with both rows and serves as the
    // earlier file.
    ui.giveFileName(QString());
    reg->acExport->trigger();
    ASSERT_EQ(fileRows(path("fZmnv_26.dbf")).size(), 2);
    const QByteArray earlier = bytesOf(path("fZmnv_26.dbf"));
    // A template whose KEKV cannot hold the code is not the changes' table: it is named with the
    // column, and nothing is made of it.
    QFile::remove(::files::resolve(path("Zmin.Dbf")));
    // KEKV becomes two characters wide, too narrow for 2111. The old template is removed first by
    // its resolved name, since its spelling on disk may differ from "Zmin.Dbf".
    dbf::DbfFile::create(path("Zmin.Dbf"), fieldsChanged("KEKV", 'N', 2, 0));
    open();
    mark({"1"});
    reg->acExport->trigger();
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown().front().text.startsWith("Шаблон " + ::files::resolve(path("Zmin.Dbf")) + " не такий"))
        << ui.shown().front().text.toStdString();
    EXPECT_TRUE(ui.shown().front().text.contains("поле KEKV має тип і ширину N 2, а має бути N 4"))
        << ui.shown().front().text.toStdString();
    // The single question is the one cancelled in the first run. It still counts because
    // `clearShown()` leaves the questions alone, so the second export stopped before asking for a
    // name.
    EXPECT_EQ(ui.fileAsks().size(), 1);
    EXPECT_EQ(bytesOf(path("fZmnv_26.dbf")), earlier);
    // Lists names that begin with a dot, hidden ones included, so an unfinished work file left
    // under such a name would show up.
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A template that does not read whole: named, nothing made, the earlier file kept, nothing offered.
TEST_F(ZminFilesTest, ADamagedTemplateIsNamedAndNothingIsWritten) {
    changes({change(1, "1", 2111, 10, 100)});
    open();
    mark({"1"});
    // The cancelled dialog again leaves a good working file in the data folder, to be compared
    // after each damaged run.
    ui.giveFileName(QString());
    reg->acExport->trigger();
    const QByteArray earlier = bytesOf(path("fZmnv_26.dbf"));
    ASSERT_FALSE(earlier.isEmpty());
    const QString templ = ::files::resolve(path("Zmin.Dbf"));
    // Kept so that each kind of damage starts from the whole template and not from the one spoilt
    // in the previous round.
    const QByteArray sound = bytesOf(templ);
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            // The inner block closes the file, and so flushes it, before `damageTable()` works on
            // the same path.
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(tablefile::damageTable(templ, how));
        open();
        mark({"1"});
        ui.clearShown();
        // Questions accumulate over the rounds, so the check is that the number does not grow. No
        // file name is given here, as the export must stop before it asks.
        const int asked = int(ui.fileAsks().size());
        reg->acExport->trigger();
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
        EXPECT_TRUE(ui.shown().front().text.startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(templ)))
            << ui.shown().front().text.toStdString();
        EXPECT_EQ(ui.fileAsks().size(), asked);
        EXPECT_EQ(bytesOf(path("fZmnv_26.dbf")), earlier);
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Three ways to stop early. A register that is not loaded and an empty selection each give a
// message, while closing the picker is the user's own choice and stays silent.
TEST_F(ZminFilesTest, ExportStopsWithoutAFileWhenNothingIsLoadedMarkedOrConfirmed) {
    struct Case {
        const char* name;
        bool load;
        QStringList marked;
        bool ok;
        QStringList texts;
    } cases[] = {
        {"nothing loaded", false, {}, true, {"Потрібно завантажити зміни кошторису та помісячного плану за довідками Мінфіну !"}},
        {"nothing marked", true, {}, true, {"Відсутні відмічені довідки для запису на магнітний носій !"}},
        {"the picker closed", true, {"1"}, false, {}},
    };
    changes({change(1, "1", 2111, 10, 100)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that do not load stop before the picker appears. `mark()` is skipped for them,
        // because an answer nobody asks for would make the `scriptDone()` check fail.
        open(1, c.load);
        const QStringList before = dataFiles();
        if (c.load)
            mark(c.marked, c.ok);
        reg->acExport->trigger();
        EXPECT_EQ(ui.texts(), c.texts);
        EXPECT_TRUE(ui.fileAsks().isEmpty());
        EXPECT_EQ(dataFiles(), before);
        EXPECT_TRUE(ui.scriptDone());
        ui.clearShown();
    }
}

// --- import ------------------------------------------------------------------------------------

class ZminImportTest : public ZminFilesTest {
protected:
    QString chosen() const { return medium + QStringLiteral("/Zminv_26.dbf"); }
    // Gives the open dialog its answer and runs the import to its end. An empty name cancels the
    // dialog. Certificates to be marked must be arranged with `mark()` beforehand, as the picker
    // appears during the trigger.
    void importFile(const QString& file) {
        ui.giveFileName(file);
        reg->acImport->trigger();
    }
    // The stored rows: KVK|KPOL|UZL|KEKV|SK|NOM|NR|BUDGET|SUTVG|SUTV12.
    QStringList storedRows(const QString& table = kTable) {
        return stored(table, QStringLiteral("KVK, KPOL, UZL, KEKV, SK, NOM, NR, BUDGET, SUTVG, SUTV12"));
    }
};

TEST_F(ZminImportTest, OpenDialogListsTheKindsFilesAndCancelDoesNothing) {
    struct Case {
        const chg::RegisterProfile* profile;
        int kind;
        const char* mask;
    } cases[] = {{&chg::ministryProfile(), 1, "Zminv_??.dbf"},
                 {&chg::ministryProfile(), 2, "Zmink_??.dbf"},
                 {&chg::ministryProfile(), 3, "Zminp_??.dbf"},
                 {&chg::mainUnitProfile(), 1, "Zmglv_??.dbf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The register is not loaded here, so the import asks for a file without needing loaded
        // data.
        open(c.kind, false, *c.profile);
        const QStringList before = dataFiles();
        importFile(QString());
        ASSERT_FALSE(ui.fileAsks().isEmpty());
        const auto& ask = ui.fileAsks().back();
        EXPECT_EQ(ask.kind, "open");
        EXPECT_EQ(ask.caption, "Файл змін кошторису та помісячного плану в форматі Dbf");
        EXPECT_EQ(ask.startDir, "a:");
        // The two question marks in the mask accept any two characters, so the dialog is not tied
        // to the "26" of the current table.
        EXPECT_EQ(ask.filter, "Файл бази даних (*.dbf)|" + QString::fromLatin1(c.mask));
        EXPECT_TRUE(ui.texts().isEmpty());
        EXPECT_EQ(dataFiles(), before);
        ui.clearShown();
    }
}

TEST_F(ZminImportTest, MarkedCertificatesMergeMatchingRowsTakeTheAmountsOthersAreAppended) {
    const Row a = change(1, "1", 2111, 10, 100);
    const Row b = change(2, "1", 2120, 10, 50);
    const Row dead = change(3, "1", 2210, 10, 7, 0);  // KVK 0: not a live row
    // Row b is stored twice on purpose: one file row that matches several stored rows must update
    // them all, not just the first.
    changes({a, b, b, dead});
    // Taken before the import, to be compared with the backup, which must hold the table as it was
    // before the merge.
    const QByteArray tableBefore = bytesOf(path(kTable));
    // fa: a's key, new amounts and other BUDGET/KVK (the amounts alone change); fb: both stored b
    // rows change; fdead: appended beside the row that is not live; fuzl and fnr differ from a only
    // in UZL or NR: appended; f2: certificate 2, not marked, not read.
    const Row fa = with(with(change(1, "1", 2111, 10, 111, 999), "BUDGET", "2222222222"), "SUTV12", 4);
    const Row fb = with(change(2, "1", 2120, 10, 55), "SUTV12", 6);
    const Row fdead = change(3, "1", 2210, 10, 8, 124);
    const Row fuzl = with(change(1, "1", 2111, 10, 12), "UZL", 9);
    const Row fnr = with(change(1, "1", 2111, 10, 13), "NR", 8);
    const Row f2 = change(1, "2", 2111, 10, 14);
    writeTable(chosen(), {fa, fb, fdead, fuzl, fnr, f2});
    const QByteArray fileBefore = bytesOf(chosen());
    open();
    const QStringList before = dataFiles();
    QStringList offered;
    // Marking goes by number: "1" takes both the certificate with NR 7 and the one with NR 8, so
    // fnr is imported as well.
    mark({"1"}, true, &offered);
    importFile(chosen());
    EXPECT_EQ(offered, QStringList({"7|1|2026-03-02", "8|1|2026-03-02", "7|2|2026-03-02"}));
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    // Four stored rows plus three appended. Row a goes from 100 to 111 but keeps KVK 220 and its
    // BUDGET although the file has 999 and 2222222222; both b rows go from 50 to 55; the row with
    // KVK 0 keeps its 7, and the file's 8 is appended with KVK 124.
    EXPECT_EQ(storedRows(), QStringList({"220|1|6|2111|10|1|7|1000000000|111|4", "220|2|6|2120|10|1|7|1000000000|55|6",
                                         "220|2|6|2120|10|1|7|1000000000|55|6", "0|3|6|2210|10|1|7|1000000000|7|",
                                         "124|3|6|2210|10|1|7|1000000000|8|", "220|1|9|2111|10|1|7|1000000000|12|",
                                         "220|1|6|2111|10|1|8|1000000000|13|"}));
    // The scratch table holds the marked certificate's rows as the file has them.
    EXPECT_EQ(fileRows(path("ZminTmp.Dbf")), fileRows(chosen()).mid(0, 5));
    // The chosen file is read where it lies and stays as it was: no import copy, only the backup
    // and the scratch table.
    EXPECT_EQ(bytesOf(chosen()), fileBefore);
    // Both lists are sorted without regard to case before comparison, because the two added names
    // would otherwise have to be put in the place the folder listing gives them. Joining them into
    // one text makes a failure readable.
    QStringList expected = before;
    expected << "Zminv_26.bak" << "ZminTmp.Dbf";
    expected.sort(Qt::CaseInsensitive);
    QStringList after = dataFiles();
    after.sort(Qt::CaseInsensitive);
    EXPECT_EQ(after.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_FALSE(QFile::exists(path("Zminv_2R.dbf")));
    EXPECT_EQ(bytesOf(path("Zminv_26.bak")), tableBefore);

    // A second run updates the same rows and appends nothing; the backup is made again.
    const QStringList once = storedRows();
    // The second run must back up the table as the first run left it, not keep the older backup.
    const QByteArray afterFirst = bytesOf(path(kTable));
    ui.clearShown();
    // The picker appears again on the second run and needs its own answer. By now the rows
    // appended in the first run are in the table, fdead's with KVK 124 among them, so each marked
    // file row finds its match and none is added.
    mark({"1"});
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    EXPECT_EQ(storedRows(), once);
    EXPECT_EQ(bytesOf(path("Zminv_26.bak")), afterFirst);
}

// A DOS file says so with code-page byte 0x26: its certificate numbers are offered and stored as
// the letters they are, not as the Windows letters of the same bytes ("Д-15", not "„-15").
TEST_F(ZminImportTest, ADosFileIsReadInItsOwnCodePage) {
    changes({});
    writeTable(chosen(), {change(1, "Д-15", 2111, 10, 100), change(2, "Д-15", 2120, 10, 50)});
    // The NOM bytes in cp866, and the header saying so.
    for (int record : {0, 1})
        fixture::patchRecordField(chosen(), record, "NOM", text::toCp866(QStringLiteral("Д-15")));
    {
        // Byte 29 of a dBase header is the code-page mark. The letter Д is byte 0x84 in cp866, and
        // Windows-1251 reads that byte as „, so without the mark the number would come out wrong.
        // The block closes the file before the import opens it.
        QFile f(chosen());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(29));
        f.write("\x26", 1);
    }
    open();
    QStringList offered;
    mark({"Д-15"}, true, &offered);
    importFile(chosen());
    EXPECT_EQ(offered, QStringList{"7|Д-15|2026-03-02"});
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    // The stored number reads back as Д-15, so the text was converted on the way into the table
    // rather than copied byte for byte.
    EXPECT_EQ(storedRows(), QStringList({"220|1|6|2111|10|Д-15|7|1000000000|100|", "220|2|6|2120|10|Д-15|7|1000000000|50|"}));
}

TEST_F(ZminImportTest, IntoAnEmptyTableEveryRowOfTheMarkedCertificatesIsAdded) {
    // Creates the change table with no rows, so there is nothing to match and each marked row is
    // appended.
    changes({});
    // "5'%" holds a quote and a percent sign and comes back as it is.
    writeTable(chosen(), {change(1, "5'%", 2111, 10, 1), change(2, "3", 2111, 10, 2), change(3, "5'%", 2110, 11, 3)});
    open();
    mark({"5'%", "3"});
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    // Whole rows are compared in file order, which covers the columns `storedRows()` leaves out.
    EXPECT_EQ(fileRows(path(kTable)), fileRows(chosen()));
}

TEST_F(ZminImportTest, TheMainUnitsRegisterUsesItsOwnTables) {
    changes({change(1, "1", 2111, 10, 100)}, QStringLiteral("Zmglv_26.dbf"));
    // The same row also goes into the ministry's table, so an import that touched the wrong
    // register's table would change its bytes.
    changes({change(1, "1", 2111, 10, 100)});
    const QByteArray ministry = bytesOf(path(kTable));
    writeTable(medium + QStringLiteral("/Zmglv_26.dbf"), {change(1, "1", 2111, 10, 5), change(2, "1", 2111, 10, 6)});
    open(1, true, chg::mainUnitProfile());
    mark({"1"});
    importFile(medium + QStringLiteral("/Zmglv_26.dbf"));
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
    // The stored row with KPOL 1 takes the amount 5 in place of 100, and the row with KPOL 2 has
    // no match and is appended.
    EXPECT_EQ(storedRows(QStringLiteral("Zmglv_26.dbf")),
              QStringList({"220|1|6|2111|10|1|7|1000000000|5|", "220|2|6|2111|10|1|7|1000000000|6|"}));
    EXPECT_TRUE(QFile::exists(path("Zmglv_26.bak")));
    EXPECT_EQ(fileRows(path("ZminGTmp.Dbf")).size(), 2);
    EXPECT_EQ(bytesOf(path(kTable)), ministry);
    EXPECT_FALSE(QFile::exists(path("Zminv_26.bak")));
}

TEST_F(ZminImportTest, OutcomesWithoutRowsToMerge) {
    struct Case {
        const char* name;
        QList<Row> file;
        QStringList marked;
        bool ok;
        QStringList texts;
    } cases[] = {
        {"a file without rows", {}, {}, true, {}},
        {"nothing marked", {change(1, "1", 2111, 10, 1)}, {}, true, {"Відсутні відмічені довідки для запису на магнітний носій !"}},
        {"the picker closed", {change(1, "1", 2111, 10, 1)}, {"1"}, false, {}},
    };
    changes({change(1, "1", 2111, 10, 100)});
    const QByteArray table = bytesOf(path(kTable));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any backup from before, so the check at the end of the round speaks of this case
        // alone.
        QFile::remove(path("Zminv_26.bak"));
        writeTable(chosen(), c.file);
        // A file without rows offers nothing to mark, so the picker is not shown and no answer is
        // prepared; an unused one would fail the `scriptDone()` check.
        if (!c.file.isEmpty())
            mark(c.marked, c.ok);
        importFile(chosen());
        EXPECT_EQ(ui.texts(), c.texts);
        EXPECT_EQ(bytesOf(path(kTable)), table);
        // Nothing to merge: no backup is taken.
        EXPECT_FALSE(QFile::exists(path("Zminv_26.bak")));
        EXPECT_TRUE(ui.scriptDone());
        ui.clearShown();
    }
}

TEST_F(ZminImportTest, MarkedCertificateWithoutRowsSaysTheMediumHasNone) {
    // Every certificate the picker lists has rows in the file, so the marked number that finds
    // none is put into the list by hand here.
    changes({change(1, "1", 2111, 10, 100)});
    writeTable(chosen(), {change(1, "9", 2111, 10, 1)});
    open();
    markAbsentCertificate();
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані на магнітному носії відсутні !"});
    // The stored row keeps its amount of 100: finding nothing to import leaves the table as it
    // was.
    EXPECT_EQ(storedRows(), QStringList{"220|1|6|2111|10|1|7|1000000000|100|"});
}

// Every bad file is refused whole before anything is written: no row, no backup.
TEST_F(ZminImportTest, BadFilesWriteNothing) {
    // A sound row, used as filler beside the bad one. Its KPOL 5 is not in the stored table, so if
    // it were merged it would show as an added row.
    const Row good = change(5, "1", 2111, 10, 10);
    // Each case makes one bad file and gives two texts for it: `why` is a part of the technical
    // wording, found in both the exception and the log, and `says` a part of what the user reads
    // in the box.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* why;  // in the check's technical text
        const char* says;  // in the box, after the import's own words
    } cases[] = {
        {"garbage bytes",
         [](const QString& p) {
             // 40 lines of 24 characters make 960 bytes, so there is enough to be read as a
             // header, but nothing in it makes sense as one.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("this is no table at all\n").repeated(40));
         },
         "dbf",
         "не є таблицею dBase."},
        {"truncated header",
         [&](const QString& p) {
             // A dBase header has 32 bytes of its own and then 32 for each field, so a cut at 100
             // bytes falls inside the description of the third field. The records and most of the
             // layout are gone.
             writeTable(p, {good});
             QFile f(p);
             ASSERT_TRUE(f.resize(100));
         },
         "dbf",
         "а весь файл — лише 100 байтів."},
        {"a column missing",
         [&](const QString& p) {
             // The row still carries its SUTV12 value, but `writeTable()` goes by the field list,
             // so the file is well formed and lacks just this column.
             QVector<dbf::Field> fields = changeFields();
             fields.removeLast();  // SUTV12
             writeTable(p, {good}, fields);
         },
         "no SUTV12 N(17.2)",
         "Поля файлу не такі, як у таблиці Zminv_26.dbf: немає поля SUTV12 (N 17.2)."},
        {"another layout (a certificate table)",
         [](const QString& p) {
             // A readable table of quite another kind. The box names the first five missing fields
             // and gives the rest as a count, so the message stays short however far the layouts
             // differ.
             chg_test::ChangesTest::makeTableAt(p, QStringLiteral("Zdvdr.Dbf"),
                                                {certificate("1", 2111, 10, 5)});
         },
         "not the layout of Zminv_26.dbf: ",
         "Поля файлу не такі, як у таблиці Zminv_26.dbf: немає поля SRK (N 1.0); немає поля NR (N 6.0); немає поля NOM (C 10); немає поля DAT (D 8); немає поля KPOL (N 5.0) та ще "},
        {"a column more than the change table's",
         [&](const QString& p) {
             // A surplus column is refused as well: the layouts must agree in both directions, not
             // merely contain what the import needs.
             QVector<dbf::Field> fields = changeFields();
             fields << dbf::Field{QStringLiteral("PRIM"), 'C', 20, 0, 0};
             writeTable(p, {good}, fields);
         },
         "extra PRIM C(20)",
         "Поля файлу не такі, як у таблиці Zminv_26.dbf: зайве поле PRIM (C 20)."},
        {"a KPOL of a column with a decimal place",
         [&](const QString& p) {
             // In a column of N 7.1 the value 12.5 is perfectly valid, so checking values against
             // the file's own fields would pass it. The layout check is what refuses this file.
             writeTable(p, {good, with(good, "KPOL", 12.5)}, fieldsChanged("KPOL", 'N', 7, 1));
         },
         "KPOL N(7.1), not N(",
         "поле KPOL (N 7.1), а має бути (N 5.0)."},
        {"a KPOL holding 12.5",
         [&](const QString& p) {
             // The layout is right this time and the fault lies in the bytes of one value.
             // `patchRecordField()` counts records from 0, while the messages count from 1: index
             // 1 here is record 2 in the texts.
             writeTable(p, {good, good});
             fixture::patchRecordField(p, 1, QStringLiteral("KPOL"), "12.5");
         },
         "record 2, field KPOL: \"12.5\" has more decimals than its field (0)",
         "значення «12.5» поля KPOL у записі 2 має більше десяткових знаків"},
        {"a NOM column wider than ten characters",
         [&](const QString& p) {
             // The number has eleven characters, one more than the change table's NOM can hold.
             // Refusing the wider column keeps it from being cut to a different certificate
             // number.
             writeTable(p, {good, with(good, "NOM", "12345678901")}, fieldsChanged("NOM", 'C', 20, 0));
         },
         "NOM C(20), not C(10)",
         "поле NOM (C 20), а має бути (C 10)."},
        {"a date stored as text",
         [&](const QString& p) { writeTable(p, {with(good, "DAT", "20260302")}, fieldsChanged("DAT", 'C', 8, 0)); },
         "DAT C(8), not D(8)",
         "поле DAT (C 8), а має бути (D 8)."},
        {"a file cut after 4 of its 6 records",
         [&](const QString& p) {
             // Six records are counted in the header and four are left, so the first one missing
             // is record 5, the one the box names.
             QList<Row> rows;
             for (int i = 0; i < 6; ++i)
                 rows << change(10 + i, "1", 2111, 10, i + 1);
             writeTable(p, rows);
             fixture::cutAfterRecords(p, 4);
         },
         "holds 4 whole records of the 6",
         "він обривається на записі 5 з 6."},
        {"a header counting more records than a cleanly ending file holds",
         [&](const QString& p) {
             // The file ends exactly after its second record, so nothing looks torn; only the
             // header's count of 3 shows that a record is lacking.
             writeTable(p, {good, good});
             fixture::setStoredCount(p, 3);
         },
         "holds 2 whole records of the 3",
         "він обривається на записі 3 з 3."},
        {"a header counting fewer records than the file holds",
         [&](const QString& p) {
             // The opposite case: the header counts 2 of 3 records. A reader that trusted the
             // count would silently leave out the third, so the file is refused.
             writeTable(p, {good, good, good});
             fixture::setStoredCount(p, 2);
         },
         "1 whole records follow the 2",
         "у ньому 3 записи, а в заголовку зазначено 2."},
        {"a date that is no date",
         [&](const QString& p) {
             // The text has the eight characters of a date field, so the length gives no hint and
             // the content has to be examined.
             writeTable(p, {good, good});
             fixture::patchRecordField(p, 1, QStringLiteral("DAT"), "2026AB01");
         },
         "record 2, field DAT: \"2026AB01\" is not a date",
         "значення «2026AB01» поля DAT у записі 2 неможливо прочитати."},
        {"an amount that is no number",
         [&](const QString& p) {
             // The messages quote the value without its leading blanks.
             writeTable(p, {good});
             fixture::patchRecordField(p, 0, QStringLiteral("SUTVG"), "      12a.45");
         },
         "record 1, field SUTVG: \"12a.45\" is not a number",
         "значення «12a.45» поля SUTVG у записі 1 неможливо прочитати."},
        {"an amount of three decimals in a column of three",
         [&](const QString& p) {
             // -7.125 is valid in a column of three decimals, so here too it is the layout that
             // refuses the file. The next case puts the same amount into a column of two.
             writeTable(p, {good, with(good, "SUTVG", -7.125)}, fieldsChanged("SUTVG", 'N', 20, 3));
         },
         "SUTVG N(20.3), not N(17.2)",
         "поле SUTVG (N 20.3), а має бути (N 17.2)."},
        {"an amount of three decimals in a column of two",
         [&](const QString& p) {
             // Three decimals fit into the width of the field as plain text. Taking the value over
             // would mean rounding an amount of money, so it is refused instead.
             writeTable(p, {good, good});
             fixture::patchRecordField(p, 1, QStringLiteral("SUTVG"), "           -7.125");
         },
         "record 2, field SUTVG: \"-7.125\" has more decimals than its field (2)",
         "значення «-7.125» поля SUTVG у записі 2 має більше десяткових знаків"},
    };
    changes({change(1, "1", 2111, 10, 100)});
    open();
    // These three are taken once, ahead of the loop. No case may write anything, so the same
    // starting state must hold after each of them, and a change made by one would also fail those
    // that follow.
    const QStringList before = dataFiles();
    const QByteArray table = bytesOf(path(kTable));
    const auto snapshot = fixture::folderSnapshot(folder);
    LogCapture log;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A numbered folder for each case keeps the table's usual file name while leaving no
        // remains of the previous bad file in the way.
        const QString file = medium + QStringLiteral("/%1/Zminv_26.dbf").arg(++n);
        QDir().mkpath(QFileInfo(file).absolutePath());
        c.make(file);
        const QByteArray fileBefore = bytesOf(file);
        // The check is first called directly, to see its technical text. Another type of exception
        // is not caught here and fails the test, as the import is expected to report an
        // `ImportCheckError`.
        try {
            chg::files::readChangeFile(QFileInfo(file).absolutePath(), QFileInfo(file).fileName(), path(kTable));
            ADD_FAILURE() << "the check let the file through";
        } catch (const est::files::ImportCheckError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.why))) << e.what();
        }
        // No certificates are arranged for marking: the refusal has to come before the picker is
        // shown.
        importFile(file);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        // The import's own words, and on the next line why, as the user can follow it.
        const QString box = ui.shown().front().text;
        EXPECT_TRUE(box.startsWith(kFailed + "\r")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.says))) << box.toStdString();
        // The register stays open over the cases, so a refused import also leaves it fit for the
        // next one.
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(bytesOf(path(kTable)), table);
        EXPECT_EQ(fixture::folderSnapshot(folder), snapshot);  // the data folder and NDI, byte for byte
        EXPECT_EQ(bytesOf(file), fileBefore);
        // The log says which file, and why, in the technical words.
        ASSERT_EQ(log.lines().size(), 1);
        // The log holds a single line, although the same file was also checked directly above: the
        // direct call only throws, and it is the import that logs.
        EXPECT_TRUE(log.lines()[0].contains(QDir::toNativeSeparators(file))) << log.lines()[0].toStdString();
        EXPECT_TRUE(log.lines()[0].contains(QLatin1String(c.why))) << log.lines()[0].toStdString();
        ui.clearShown();
    }
}

// Whatever the chosen file is called, it is read where it lies: names that a copy into the data
// folder would have turned into a template's name, and names with a blank or a quote.
TEST_F(ZminImportTest, ChosenNamesTouchNoOtherFileOfTheDataFolder) {
    changes({change(1, "1", 2111, 10, 100)});
    open();
    // Some of these names resemble templates of the data folder, and others hold a blank or an
    // apostrophe, which would matter if a name were put into a query or a copy's name.
    const QStringList names{"Zdvdq.dbf", "Orde.dbf", "ZmChX.dbf", "my file.dbf", "it's.dbf"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QStringList before = dataFiles();
        // The backup, the scratch table and the change table itself may change with an import, so
        // they are kept out of the comparisons. The first round creates the backup and the scratch
        // table, hence their removal from both lists.
        before.removeAll(QStringLiteral("Zminv_26.bak"));
        QMap<QString, QByteArray> contents;
        for (const QString& f : before)
            if (f != kTable && f != u"ZminTmp.Dbf")
                contents.insert(f, bytesOf(path(f)));
        const QString file = medium + u'/' + name;
        // The same certificate row is in each of the files. The first import appends it, and the
        // later ones find it and update it.
        writeTable(file, {change(7, "1", 2111, 10, 3)});
        const QByteArray fileBefore = bytesOf(file);
        mark({"1"});
        importFile(file);
        EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД змін кошторису !"});
        EXPECT_EQ(bytesOf(file), fileBefore);
        QStringList after = dataFiles();
        after.removeAll(QStringLiteral("Zminv_26.bak"));
        after.removeAll(QStringLiteral("ZminTmp.Dbf"));
        before.removeAll(QStringLiteral("ZminTmp.Dbf"));
        EXPECT_EQ(after, before);
        for (auto it = contents.cbegin(); it != contents.cend(); ++it)
            EXPECT_EQ(bytesOf(path(it.key())), it.value()) << it.key().toStdString();
        ui.clearShown();
    }
    // The stored row and the one appended row: five imports of the same key have not made five
    // rows.
    EXPECT_EQ(stored(kTable, QStringLiteral("KPOL")).size(), 2);
}

TEST_F(ZminImportTest, MissingChangeTableFailsBeforeAnythingIsWritten) {
    writeTable(chosen(), {change(1, "1", 2111, 10, 100)});
    // The register is opened without loading, as the table is removed right after.
    open(1, false);
    QFile::remove(path(kTable));
    // Listed after the removal, so the comparison below shows that the failed import neither
    // recreated the table nor left a backup or scratch table.
    const QStringList before = dataFiles();
    importFile(chosen());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith(kFailed + "\rФайл ")) << ui.texts()[0].toStdString();
    EXPECT_TRUE(ui.texts()[0].endsWith("/Zminv_26.dbf не знайдено.")) << ui.texts()[0].toStdString();
    EXPECT_EQ(dataFiles(), before);
}

// --- individual split --------------------------------------------------------------------------

TEST_F(ZminFilesTest, SplitWritesTheRowsOfTheChosenKpolAndItsCopyInTemp) {
    changes({change(123, "1", 2111, 10, 1, 101), change(45, "1", 2111, 10, 2, 101),
             with(change(123, "2", 2112, 10, 3, 202), "UZL", 27), change(123, "3", 2111, 10, 4, 101)});
    // Fpo: RM IPS KVK KOBL KRAJ KSEL KPOL UZL VZL SRK KRK NPO NPOP KOKPO DOK
    fixture::fillBook(folder, QStringLiteral("Fpo.dbf"),
                      {{1, 0, 101, 0, 0, 0, 123, 6, 5, 3, 0, "Школа", "Школа №1", "", ""},
                       {1, 0, 101, 0, 0, 0, 45, 99, 5, 3, 0, "Інша", "Інша установа", "", ""}});
    // The split expects TEMP to be there and does not make it; the next test covers its absence.
    QDir().mkpath(path("TEMP"));
    open();
    QStringList list;
    // The handler runs while the split has its list of units open, in the middle of the
    // `trigger()` below. It must close the dialog itself, which the click on BitBtn2 does. The
    // cast relies on the split showing no other dialog first.
    ui.onModal([&](QDialog* d) {
        auto* w = static_cast<TBookFrame*>(d);
        MemTable* units = w->cxGrid1->table();
        for (int r = 0; r < units->rowCount(); ++r)
            list << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(units->value(r, "Kvk").toString(), units->value(r, "Kpol").toString(),
                             units->value(r, "Uzl").toString(), units->value(r, "Vzl").toString(),
                             units->value(r, "Npopr").toString());
        // The row chosen is the one with KVK 202. The file must nevertheless hold the rows of KPOL
        // 123 with KVK 101 too, since the split goes by KPOL alone.
        units->setCurrentRow(units->findRow(QStringLiteral("Kvk"), {202}));
        w->BitBtn2->click();
        return d->result();
    });
    reg->acIndividual->trigger();
    // Sorted so that the check does not depend on the order in which the units are listed.
    list.sort();
    // Four rows make three units, as the first and the last share KVK 101, KPOL 123 and UZL 6.
    // Only that one gets its name from the book: for KPOL 45 the book has UZL 99 instead of 6, and
    // KVK 202 with UZL 27 is not in it, so those names stay empty.
    EXPECT_EQ(list, QStringList({"101|123|6|5|Школа №1", "101|45|6|5|", "202|123|27|5|"}));
    const QStringList all = fileRows(path(kTable));
    const QStringList expected{all[0], all[2], all[3]};
    // KPOL is padded with zeros to five digits in the file's name: 123 becomes 00123. The copy in
    // TEMP keeps the plain name of the change table instead.
    EXPECT_EQ(fileRows(path("Zminv_26_00123.dbf")), expected);
    const QString copy = folder + QStringLiteral("/TEMP/Zminv_26.dbf");
    EXPECT_EQ(fileRows(copy), expected);
    EXPECT_EQ(ui.texts(), QStringList{"Файл індивідуальних змін кошторису " + QDir::toNativeSeparators(copy) +
                                      " зформовано!"});
    EXPECT_EQ(dbf::DbfFile(copy, dbf::DbfFile::ReadOnly).signature(), dbf::DbfFile::signatureOf(changeFields()));
}

TEST_F(ZminFilesTest, SplitWithoutTempShowsTheCopysFailureAndKeepsTheIndividualFile) {
    changes({change(123, "1", 2111, 10, 1)});
    open();
    // Nothing is selected by hand: the table has one unit, and the click accepts the row that is
    // current when the dialog opens.
    ui.onModal([](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    reg->acIndividual->trigger();
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().front().text,
              ia::appErrorText("Неможливо створити файл " + QDir::toNativeSeparators(path("TEMP/Zminv_26.dbf"))));
    // The individual file is written before the copy, so it stays complete when the copy fails. It
    // equals the whole table because the only row belongs to the chosen KPOL.
    EXPECT_EQ(fileRows(path("Zminv_26_00123.dbf")), fileRows(path(kTable)));
    EXPECT_FALSE(QDir(path("TEMP")).exists());
}

TEST_F(ZminFilesTest, SplitCancelledOrNotLoadedMakesNothing) {
    changes({change(123, "1", 2111, 10, 1)});
    // TEMP exists here, so an empty folder at the end shows that the split wrote no copy, not that
    // it had nowhere to put one.
    QDir().mkpath(path("TEMP"));
    open(1, false);
    const QStringList before = dataFiles();
    reg->acIndividual->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Потрібно завантажити дані!"});
    open();
    // The dialog is rejected without touching its list, as when the user closes it.
    ui.onModal([](QDialog*) { return int(QDialog::Rejected); });
    reg->acIndividual->trigger();
    // The message about loading from the first half was cleared by `open()`, so this checks the
    // cancelled split alone: it says nothing.
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(dataFiles(), before);
    EXPECT_TRUE(QDir(path("TEMP")).isEmpty());
}

}  // namespace
