// The exchange files of the estimates register: the export with its check of sums, the import
// that reads the chosen file where it lies and checks it whole before it writes, and the
// individual split.

#include "data/BookFixture.h"
#include "estimates/KoshtFiles.h"
#include "estimates/KoshtFilesWork.h"
#include "estimates/clR_Kosht.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefFixture.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clKpol.h"
#include "support/LogCapture.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace {

using Row = QVariantMap;

// The name that yearTableName() gives for kind 1 on the date SetUp() sets, 14 May 2026; the two
// digits follow the year. Change that date and this constant, along with the literal names in the
// tests, has to change too.
const QString kYear = QStringLiteral("Zvdb_26.dbf");
// The import's box begins with these words, then "\r" and the reason. Tests compare the two parts
// separately, so the "\r" inside this text is part of the expected wording.
const QString kImportFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

// The export's question is built as head, problems, tail. Each problem text begins with its own
// "\r", so they are joined with no separator, the general fund before the special one.
const QString kQuestionHead = QStringLiteral("Виявлено помилки:\r");
const QString kQuestionTail = QStringLiteral("\r\rВи бажаєте виконати запис на змінний магнітний носій ?");
const QString kGeneral =
    QStringLiteral("\rСуми річного кошторису загального фонду\rне відповідають сумам помісячного плану!");
const QString kSpecial =
    QStringLiteral("\rСуми річного кошторису спеціального фонду\rне відповідають сумам помісячного плану!");

// Returns a copy of the layout, which lets a test bend one column without touching the schema. The
// name is also that of the template file in the data folder, which the export and the split open
// when they make their files.
QVector<dbf::Field> yearFields() { return schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields; }

// A row of the year table's layout from column names.
QVariantList yearRow(const Row& values, const QVector<dbf::Field>& fields = yearFields()) {
    QVariantList row;
    // Values are looked up by the exact column name. A column the map lacks gets an invalid
    // QVariant and is stored blank, while a map key with no such column is dropped without a sign,
    // so a misspelt key in a test shows up only as an empty field.
    for (const dbf::Field& f : fields)
        row << values.value(f.name);
    return row;
}

// Only SUTVG carries an amount here; the other amount columns stay blank until with() adds them.
// Mind the argument order: row(123, 2110, 10, 100, 101, 26) is KPOL 123, KEKV 2110, SK 10, SUTVG
// 100, KVK 101, UZL 26.
Row row(int kpol, int kekv, int sk, double sutvg, int kvk = 123, int uzl = 26) {
    return {{"BUDGET", "1000000000"}, {"SRK", 3}, {"KVK", kvk},   {"KPOL", kpol}, {"UZL", uzl},    {"VZL", 1},
            {"KPK", 1234567},         {"KFK", 0}, {"KEKV", kekv}, {"SK", sk},     {"SUTVG", sutvg}};
}
// Works on its own copy, so a row can be the base of several variants. A column already in the row
// is replaced, and calls nest to change several columns.
Row with(Row r, const char* column, const QVariant& value) {
    r.insert(QString::fromLatin1(column), value);
    return r;
}

// Several tests write the same path again and count on create() starting an empty table. The
// handle is closed when the function returns, before the register or a test opens the file.
void writeTable(const QString& path, const QList<Row>& rows, const QVector<dbf::Field>& fields = yearFields()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    dbf::DbfFile::create(path, fields);
    dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
    for (const Row& r : rows)
        file.append(yearRow(r, fields));
}

using tablefile::bytesOf;
using tablefile::fileRows;

// Overwrites one field of one record with raw bytes (text that is no number, say).
void patchField(const QString& path, qint64 record, const QString& column, const QByteArray& bytes) {
    // The byte position is header + record * recordLength + offset, all read from the file itself,
    // so altered layouts work too. `record` counts from 0, while the import's messages count from
    // 1: patchField(p, 1, ...) is reported as record 2.
    int offset = 0, length = 0, header = 0, recordLength = 0;
    {
        dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
        const dbf::Field& f = file.fields().at(file.fieldIndex(column));
        offset = f.offset;
        length = f.length;
        header = file.headerLength();
        recordLength = file.recordLength();
    }
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test runs on with the field unpatched.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(header + record * recordLength + offset);
    // Padding with truncation gives exactly the column's width, so the neighbouring fields stay
    // intact: "12.5" in the five-wide KPOL becomes "12.5" and one space.
    f.write(bytes.leftJustified(length, ' ', true));
}

// Gives the year layout with one column's type and width replaced, for files that look right but
// for that column. A name that matches no column returns the layout unchanged, and the test would
// then write a good file.
QVector<dbf::Field> fieldsChanged(const QString& column, char type, int length, int decimals) {
    QVector<dbf::Field> fields = yearFields();
    for (dbf::Field& f : fields)
        if (f.name == column) {
            f.type = type;
            f.length = length;
            f.decimals = decimals;
        }
    return fields;
}

// Common ground of the export, split and import tests: a fixed date, a data folder with its books,
// a folder playing the removable medium, and one register window. User input is scripted through
// `ui` before the action runs, because the action asks for it in the middle of its call.
class FilesTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        // The year tables are named by the current year, so without a fixed date the names ending
        // in 26 would hold in 2026 only.
        setToday(QDate(2026, 5, 14));
        settings().VidB = QStringLiteral("ДБ");
        settings().Vrosp = QStringLiteral("звед.");
        settings().SumK = QStringLiteral("грн.");
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2110, "a", "", ""}, {4110, "d", "", ""}, {4120, "f", "", ""}});
        medium = dir.filePath(QStringLiteral("medium"));
        QDir().mkpath(medium);
        home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        // QDir::homePath() follows HOME on Unix, and the save dialog is expected to start there.
        // Pointing it at a temporary folder keeps the tests off the real home directory.
        qputenv("HOME", home.toLocal8Bit());
    }
    void TearDown() override {
        // The window goes first. Left to the member's destructor, it would outlive the base
        // TearDown() and with it the surroundings it was opened in.
        reg.reset();
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    // The register on kind `kind` (its window makes the year table when missing), loaded.
    TfrmR_Kosht& open(int kind = 1, bool load = true) {
        // `kind` counts from 1 and the combo box from 0. On a second call the new window is built
        // before the assignment destroys the former one, so both exist for a moment.
        reg = std::make_unique<TfrmR_Kosht>();
        reg->cxNrgl->setCurrentIndex(kind - 1);
        if (load)
            reg->acExecExecute();
        // Drops what the load itself said, such as the warning about a table cut short, so that
        // later checks of ui.texts() see the tested action alone. The recorded file dialogs are
        // not dropped, which is why tests in a loop look at fileAsks().back().
        ui.clearShown();
        return *reg;
    }
    // Lists plain files only: neither subfolders such as TEMP nor names that begin with a dot.
    // Tests that care about leftover work files look for the dot names separately.
    QStringList dataFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // `medium` is where exports are saved and where imported files lie, and `home` stands in for
    // the user's home directory.
    QString medium, home;
    std::unique_ptr<TfrmR_Kosht> reg;
};

// --- export ------------------------------------------------------------------------------------

TEST_F(FilesTest, ExportWritesEveryRowAndCopiesItWhereTheUserSays) {
    // KVK 123 agrees: SUTVG 100 in the SK 10 row against SUTVR 100 in the SK 11 row. The third
    // row, with its KVK of 0, is what raises the question about the general fund.
    writeTable(path(kYear), {row(1, 2110, 10, 100), with(row(1, 2110, 11, 0), "SUTVR", 100),
                             with(row(2, 2111, 10, 5, 0), "SUTVR", 0)});
    // The KVK 0 row makes its own group: 5 annual against no monthly rows.
    open();
    // Yes to the question about the sums, so the export goes on despite the difference. Without
    // this answer scripted the run could not get as far as the file dialog.
    ui.answer(true);
    const QString target = medium + QStringLiteral("/Zvdb_26.dbf");
    ui.giveFileName(target);
    est::acSaveZvdbExecute(*reg);
    ASSERT_EQ(ui.fileAsks().size(), 1);
    const auto& ask = ui.fileAsks().front();
    EXPECT_EQ(ask.kind, "save");
    EXPECT_EQ(ask.caption, "Запис кошторису на змінний магнітний носій ");
    EXPECT_EQ(ask.startDir, QDir::homePath());
    EXPECT_EQ(ask.suggestedName, "Zvdb_26.dbf");
    // The order matters: first the question, then the success message, and nothing between or
    // after them.
    EXPECT_EQ(ui.texts(), QStringList({kQuestionHead + kGeneral + kQuestionTail,
                                       "Файл річного кошторису та помісячного плану " + target + " зформовано!"}));
    // The export makes two files, a working file in the data folder under the year table's name
    // with an "f" before it, and the copy at the chosen path. Both must hold all three rows, the
    // KVK 0 one included.
    EXPECT_EQ(fileRows(path("fZvdb_26.dbf")), fileRows(path(kYear)));
    EXPECT_EQ(fileRows(target), fileRows(path(kYear)));
    EXPECT_EQ(fileRows(target).size(), 3);
    // Equal rows do not prove an equal layout, so the column signature is compared as well.
    dbf::DbfFile made(target, dbf::DbfFile::ReadOnly);
    EXPECT_EQ(made.signature(), dbf::DbfFile::signatureOf(yearFields()));
}

// The year table cut short inside its last record: the register warns at its load, and "Запис" and
// the individual estimate still make their files of the whole records, each saying that its file
// lacks the records the header counts.
TEST_F(FilesTest, FilesMadeFromAYearTableCutShortSayWhatTheyLack) {
    writeTable(path(kYear), {row(123, 2110, 10, 100, 101, 26), row(123, 2111, 10, 200, 101, 26),
                             row(123, 2112, 10, 300, 101, 26)});
    // Two whole records and a piece of the third remain while the header goes on counting 3. These
    // are the two numbers the note below quotes.
    ASSERT_TRUE(tablefile::cutTable(path(kYear), 2, 13));
    fixture::fillBook(folder, QStringLiteral("Fpo.dbf"), {{1, 0, 101, 0, 0, 0, 123, 26, 1, 3, 0, "Школа", "Школа №1", "", ""}});
    // One note serves both operations: the export and the split each add the same text after their
    // own success message, with the table's path in native separators.
    const QString note = QStringLiteral("\r\nТаблицю %1 обірвано: заголовок каже 3 записи, а цілими у файлі є 2.\r\n"
                                        "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує "
                                        "заголовок, у ньому немає.\r\n"
                                        "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте "
                                        "файл знову.")
                             .arg(QDir::toNativeSeparators(path(kYear)));
    open();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 2);

    ui.answer(true);  // the sums of the plan, which the year table lacks
    const QString target = medium + QStringLiteral("/Zvdb_26.dbf");
    ui.giveFileName(target);
    est::acSaveZvdbExecute(*reg);
    ASSERT_FALSE(ui.texts().isEmpty());
    EXPECT_EQ(ui.texts().back(), "Файл річного кошторису та помісячного плану " + target + " зформовано!" + note);
    EXPECT_EQ(fileRows(target).size(), 2);

    ui.clearShown();
    // The split opens a modal dialog inside the call, so its handler has to be set beforehand.
    // BitBtn2 accepts the row that is current when the list opens; both whole records belong to
    // one unit, so no row needs choosing.
    ui.onModal([&](QDialog* d) {
        static_cast<TBookFrame*>(d)->BitBtn2->click();
        return d->result();
    });
    est::acPartAllExecute(*reg);
    const QString copy = folder + QStringLiteral("/TEMP/Zvdb_26.dbf");
    EXPECT_EQ(ui.texts(), QStringList{"Індивідуальний кошторис " + QDir::toNativeSeparators(copy) + " зформовано!" + note});
    EXPECT_EQ(fileRows(copy).size(), 2);
}

// The working file's name is "f", the year table's name and, under "інд.", the KPOL of the current
// budget row; the offered name is the same without the "f". The first case has a KPOL of 123 as
// well and shows that "звед." leaves it out. The KPOL is not padded here: 7 gives fZpdb_26_7.dbf.
TEST_F(FilesTest, ExportNamesFollowTheKindAndTheIndividualEstimate) {
    struct Case {
        int kind;
        const char* vrosp;
        QVariant budgetKpol;
        const char* made;
        const char* offered;
    } cases[] = {
        {1, "звед.", 123, "fZvdb_26.dbf", "Zvdb_26.dbf"},
        {1, "інд.", 123, "fZvdb_26_123.dbf", "Zvdb_26_123.dbf"},
        {2, "звед.", 123, "fZkdb_26.dbf", "Zkdb_26.dbf"},
        {3, "інд.", 7, "fZpdb_26_7.dbf", "Zpdb_26_7.dbf"},
    };
    // The budget table gets only the columns this test fills. Each case then refills it and calls
    // first(), so that the row with the KPOL in question is the current one.
    dm->dxMemR_ZPBudg.setFields({{"CODE", MemField::Text}, {"KVK", MemField::Integer}, {"KPOL", MemField::Integer}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        dm->dxMemR_ZPBudg.clear();
        dm->dxMemR_ZPBudg.appendRow({"1000000000", 123, c.budgetKpol});
        dm->dxMemR_ZPBudg.first();
        const QString table = TfrmR_Kosht::yearTableName(c.kind, today());
        // SK 0 belongs to none of the kinds' sums, so no question about differing sums comes up
        // and the file dialog is the only thing to script.
        writeTable(path(table), {row(1, 2110, 0, 10)});
        open(c.kind);
        ui.giveFileName(QString());  // cancelled: the file stays in the data folder, nothing is said
        est::acSaveZvdbExecute(*reg);
        ASSERT_FALSE(ui.fileAsks().isEmpty());
        EXPECT_EQ(ui.fileAsks().back().suggestedName, QString::fromLatin1(c.offered));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'\n').toStdString();
        EXPECT_EQ(fileRows(path(QString::fromLatin1(c.made))), fileRows(path(table)));
        ui.clearShown();
    }
}

TEST_F(FilesTest, ExportWithNothingLoadedSaysSoAndMakesNothing) {
    writeTable(path(kYear), {row(1, 2110, 10, 100)});
    open(1, false);
    // Taken after the window is open, because opening it may create the year table. Taken earlier,
    // the list would blame that file on the export.
    const QStringList before = dataFiles();
    est::acSaveZvdbExecute(*reg);
    est::acPartAllExecute(*reg);
    EXPECT_EQ(ui.texts(), QStringList({"Потрібно завантажити дані!", "Потрібно завантажити дані!"}));
    EXPECT_EQ(dataFiles(), before);
}

// The offered name is the year table's own: saved into the data folder (in any spelling of the
// path) or into NDI, the export is refused and the table stays byte for byte as it was.
TEST_F(FilesTest, ExportAimedAtALiveTableIsRefused) {
    writeTable(path(kYear), {row(123, 2111, 0, 1)});  // no row of the checked kinds: no question
    open();
    const QString book = ::files::resolve(folder + QStringLiteral("/NDI/Klstt.dbf"));
    // The path TEMP/../Zvdb_26.dbf leads to the table only if TEMP exists, since on Unix the
    // system walks through each folder named in a path.
    QDir().mkpath(path("TEMP"));
    const QString dataText = QStringLiteral("це папка даних програми");
    const QString ndiText = QStringLiteral("це папка довідників NDI");
    // Three spellings of the year table (its own path, another letter case, a detour through TEMP)
    // and one book in NDI. `chosen` is the text the user gives and the message repeats, `table`
    // the file whose bytes must not change, `place` the reason expected.
    struct Case {
        QString chosen, table, place;
    } cases[] = {
        {path(kYear), path(kYear), dataText},
        {path("ZVDB_26.DBF"), path(kYear), dataText},
        {path("TEMP/../Zvdb_26.dbf"), path(kYear), dataText},
        {folder + QStringLiteral("/ndi/klstt.dbf"), book, ndiText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const QByteArray before = bytesOf(c.table);
        ui.clearShown();
        ui.giveFileName(c.chosen);
        // Run through the action, as a click would do it, so that the refusal arrives as an
        // AppError box. Exactly one box means that no success message follows it.
        reg->acSaveZvdb->trigger();
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        EXPECT_EQ(ui.shown().front().text, "Файл " + c.chosen + " не записано: " + c.place +
                                               ", її таблиці експорт не замінює. Виберіть іншу папку.");
        EXPECT_EQ(bytesOf(c.table), before);
    }
    // The working file was still made, whole, and nothing else is left beside it.
    EXPECT_EQ(fileRows(path("fZvdb_26.dbf")), fileRows(path(kYear)));
    // A file with a name that begins with a dot would escape dataFiles(), so these are listed by
    // their own filter with hidden entries included.
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A file that cannot be read or made stops the export or the split in the standard error box,
// in Ukrainian, and nothing says the file was formed.
TEST_F(FilesTest, FailuresOfTheFilesShowTheirTextAndNoSuccess) {
    writeTable(path(kYear), {row(123, 2111, 0, 1)});  // no row of the checked kinds: no question
    open();
    // A plain file standing where the path needs a folder makes creation fail whatever rights the
    // user has, which a write-protected folder would not do for an administrator.
    const QString blocker = medium + QStringLiteral("/plain");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The cases depend on their order: the second removes the template and the third relies on its
    // being gone. The first needs the template, because it has to get as far as the chosen path.
    // The second scripts no file name, since the export must stop before it asks for one.
    struct Case {
        const char* name;
        std::function<void()> run;
        QString box;
    } cases[] = {
        {"export to a folder that cannot be",
         [&] {
             ui.giveFileName(blocker + QStringLiteral("/Zvdb_26.dbf"));
             reg->acSaveZvdb->trigger();
         },
         "Неможливо створити файл " + blocker + "/Zvdb_26.dbf"},
        {"export without the template",
         [&] {
             QFile::remove(path("Zzdb.Dbf"));
             reg->acSaveZvdb->trigger();
         },
         "Неможливо відкрити файл " + path("Zzdb.Dbf")},
        {"split without the template",
         [&] {
             ui.onModal([](QDialog* d) {
                 static_cast<TBookFrame*>(d)->BitBtn2->click();
                 return d->result();
             });
             reg->acPartAll->trigger();
         },
         "Неможливо відкрити файл " + path("Zzdb.Dbf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        EXPECT_EQ(ui.shown().front().text.toStdString(), ia::appErrorText(c.box).toStdString());
        // Checks that everything scripted was used: the first case really reached the file dialog
        // and the third really opened the list of units.
        EXPECT_TRUE(ui.scriptDone());
        ui.clearShown();
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/TEMP/Zvdb_26.dbf")));
    // No work file of a failed file is left in the data folder.
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A file that fails half-way leaves no file: an earlier export's working file stays as it was.
TEST_F(FilesTest, AFailedExportLeavesTheEarlierFileAndNoWorkFile) {
    // The first export makes a working file of two rows. The table is later rewritten with a
    // single row, so a second export that replaced the working file would change its bytes.
    writeTable(path(kYear), {row(123, 2111, 0, 1), row(123, 2111, 0, 2)});
    open();
    ui.giveFileName(QString());
    reg->acSaveZvdb->trigger();
    ASSERT_EQ(fileRows(path("fZvdb_26.dbf")).size(), 2);
    const QByteArray earlier = bytesOf(path("fZvdb_26.dbf"));

    // A template whose KEKV cannot hold the code is not the year table's: it is named with the
    // column, and nothing is made of it.
    QVector<dbf::Field> narrow = yearFields();
    // KEKV is four digits wide in the year table. With a width of 2 a code such as 2111 cannot be
    // stored, and the message has to give both widths, N 2 and N 4.
    for (dbf::Field& f : narrow)
        if (f.name == u"KEKV")
            f.length = 2;
    // The template on disk may be spelt in another letter case, so it is removed under its
    // resolved path. Otherwise the narrow template could end up beside the good one instead of
    // replacing it.
    QFile::remove(::files::resolve(path("Zzdb.Dbf")));
    writeTable(path("Zzdb.Dbf"), {}, narrow);
    writeTable(path(kYear), {row(123, 2111, 0, 5)});
    ui.clearShown();
    reg->acSaveZvdb->trigger();
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
    EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown().front().text.startsWith("Шаблон " + ::files::resolve(path("Zzdb.Dbf")) + " не такий"))
        << ui.shown().front().text.toStdString();
    EXPECT_TRUE(ui.shown().front().text.contains("поле KEKV має тип і ширину N 2, а має бути N 4"))
        << ui.shown().front().text.toStdString();
    EXPECT_EQ(ui.fileAsks().size(), 1);  // the first export's only
    EXPECT_EQ(bytesOf(path("fZvdb_26.dbf")), earlier);
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A template that does not read whole: named, nothing made, the earlier file kept, nothing offered.
TEST_F(FilesTest, ADamagedTemplateIsNamedAndNothingIsWritten) {
    writeTable(path(kYear), {row(123, 2111, 0, 1)});
    open();
    ui.giveFileName(QString());
    reg->acSaveZvdb->trigger();
    const QByteArray earlier = bytesOf(path("fZvdb_26.dbf"));
    ASSERT_FALSE(earlier.isEmpty());
    const QString templ = ::files::resolve(path("Zzdb.Dbf"));
    // The good bytes are put back before each kind of damage, so the damages do not pile up and
    // each case meets one fault only.
    const QByteArray sound = bytesOf(templ);
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(tablefile::damageTable(templ, how));
        ui.clearShown();
        // clearShown() keeps the recorded file dialogs, so the count before the export is
        // remembered. It must not grow, as a damaged template has to stop the export before the
        // user is asked for a name.
        const int asked = int(ui.fileAsks().size());
        reg->acSaveZvdb->trigger();
        ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join(u'\n').toStdString();
        EXPECT_TRUE(ui.shown().front().text.startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(templ)))
            << ui.shown().front().text.toStdString();
        EXPECT_EQ(ui.fileAsks().size(), asked);
        EXPECT_EQ(bytesOf(path("fZvdb_26.dbf")), earlier);
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// The check of sums: KVK by KVK, every KVK with rows on either side, each fund named once.
TEST_F(FilesTest, ExportChecksSumsOfEveryKvk) {
    // A monthly row has its amount in SUTVR, and its SK tells the fund. SUTVG is 0, so the row
    // adds nothing to the annual side.
    const auto plan = [](int sk, double sutvr, int kvk = 123) {
        return with(row(1, 2110, sk, 0, kvk), "SUTVR", sutvr);
    };
    // One annual row carries both funds, the general one in SUTVG and the special one in SUTVSG.
    // Its KEKV is 2111 while plan() uses 2110, and the agreeing cases still pass: the sums are not
    // compared code by code.
    const auto annual = [](int sk, double sutvg, double sutvsg, int kvk = 123) {
        return with(row(1, 2111, sk, sutvg, kvk), "SUTVSG", sutvsg);
    };
    // For kind 1 the annual rows have SK 10, the general monthly rows 11 and the special ones 12.
    // In the second case SUTVG 100 meets 100 under SK 11, but SUTVSG 100 meets 99 under SK 12, so
    // only the special fund is named. Rows with another kind's SK must not count: kind 2 ignores
    // the annual row of SK 10 and the monthly one of SK 24.
    struct Case {
        const char* name;
        int kind;
        QList<Row> rows;
        QString problems;  // empty: no question
    } cases[] = {
        {"general fund only, agreeing", 1, {annual(10, 100, 0), plan(11, 100)}, {}},
        {"special fund 100.00 against 99.00", 1, {annual(10, 100, 100), plan(11, 100), plan(12, 99)}, kSpecial},
        {"second KVK differs",
         1,
         {annual(10, 100, 0, 101), plan(11, 100, 101), annual(10, 100, 0, 202), plan(11, 90, 202)},
         kGeneral},
        {"annual rows without monthly rows",
         1,
         {annual(10, 100, 0, 101), plan(11, 100, 101), annual(10, 30, 0, 202)},
         kGeneral},
        {"monthly rows without annual rows", 1, {plan(12, 5, 303)}, kSpecial},
        {"both funds in several KVKs, each named once",
         1,
         {annual(10, 1, 2, 101), annual(10, 3, 4, 202), plan(11, 9, 303), plan(12, 9, 303)},
         kGeneral + kSpecial},
        {"kind 2 takes 20, 22, 23",
         2,
         {annual(20, 10, 5), plan(22, 10), plan(23, 5), annual(10, 99, 99), plan(24, 7)},
         {}},
        {"kind 2 differs", 2, {annual(20, 10, 5), plan(22, 10), plan(23, 4)}, kSpecial},
        {"kind 3 takes 21, 24, 25", 3, {annual(21, 10, 5), plan(24, 10), plan(25, 5), plan(22, 1)}, {}},
        {"kind 3 differs", 3, {annual(21, 10, 5), plan(24, 11), plan(25, 5)}, kGeneral},
        {"kopecks count", 1, {annual(10, 100.01, 0), plan(11, 100)}, kGeneral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = TfrmR_Kosht::yearTableName(c.kind, today());
        const QString made = u'f' + table;
        writeTable(path(table), c.rows);
        // Cases of one kind share a working file. Removing the former one makes its presence
        // afterwards speak for this case alone.
        QFile::remove(path(made));
        open(c.kind);
        if (c.problems.isEmpty()) {
            ui.giveFileName(QString());
            est::acSaveZvdbExecute(*reg);
            EXPECT_TRUE(ui.texts().isEmpty());
            EXPECT_TRUE(QFile::exists(path(made)));
        } else {
            ui.answer(false);  // No stops before any file is made
            est::acSaveZvdbExecute(*reg);
            EXPECT_EQ(ui.texts(), QStringList{kQuestionHead + c.problems + kQuestionTail});
            // value(0) gives a default entry when no box was shown, so the case fails by
            // comparison instead of reading past the end of the list.
            EXPECT_EQ(ui.shown().value(0).kind, ia::BoxKind::Warning);
            EXPECT_FALSE(QFile::exists(path(made)));
        }
        // An answer or a file name left unused means the export took another path than the case
        // expects, even if the files look right.
        EXPECT_TRUE(ui.scriptDone());
        ui.clearShown();
    }
}

// --- import ------------------------------------------------------------------------------------

class FilesImportTest : public FilesTest {
protected:
    // The file bears the year table's own name but lies outside the data folder, so the tests can
    // tell reading it in place from copying it in.
    QString chosen() const { return medium + QStringLiteral("/Zvdb_26.dbf"); }
    // Runs the import of `file` and says whether the data folder is as it was: the year table byte
    // for byte, no file added.
    void importFile(const QString& file) {
        // The name is scripted first because the import asks for it during the call. An empty one
        // stands for a cancelled dialog.
        ui.giveFileName(file);
        est::acAddllAllExecute(*reg);
    }
    // The stored rows: KVK|KPOL|UZL|KEKV|SK|BUDGET|SRK|VZL|SUTVG|SUTVR|SUTV12.
    QStringList stored() {
        // The query has no ORDER BY: the expected lists count on the table's record order, with
        // appended rows at the end. A blank column leaves nothing between its bars, which sets it
        // apart from a stored 0.
        return dataRows(
            QStringLiteral("SELECT KVK, KPOL, UZL, KEKV, SK, BUDGET, SRK, VZL, SUTVG, SUTVR, SUTV12 FROM ") +
            sql::Connection::tableName(kYear));
    }
};

TEST_F(FilesImportTest, OpenDialogListsTheKindsFilesAndCancelDoesNothing) {
    for (int kind : {1, 2, 3}) {
        // The dialog is offered without loading the grid first, unlike the export, which refuses
        // to run until data is loaded.
        open(kind, false);
        const QStringList before = dataFiles();
        importFile(QString());
        ASSERT_FALSE(ui.fileAsks().isEmpty());
        const auto& ask = ui.fileAsks().back();
        EXPECT_EQ(ask.kind, "open");
        EXPECT_EQ(ask.caption, "Файл кошторису та плану асигнувань в форматі Dbf");
        EXPECT_EQ(ask.startDir, "a:");
        const char* prefix[] = {"Zvdb_", "Zkdb_", "Zpdb_"};
        // The two question marks stand for the year's digits, so files of other years are listed
        // too, but only those of the chosen kind.
        EXPECT_EQ(ask.filter,
                  QStringLiteral("Файл бази даних (*.dbf)|") + QString::fromLatin1(prefix[kind - 1]) + "??.dbf");
        EXPECT_TRUE(ui.texts().isEmpty());
        EXPECT_EQ(dataFiles(), before);
    }
}

TEST_F(FilesImportTest, MatchingRowsTakeTheAmountsOthersAreAppended) {
    const Row a = row(1, 2111, 10, 100);
    const Row b = row(1, 2120, 10, 50);
    const Row c = row(1, 2210, 10, 7, 0);  // KVK 0: not a live row
    writeTable(path(kYear), {a, b, b, c});
    const QByteArray tableBefore = bytesOf(path(kYear));
    // a: its amounts change, BUDGET, SRK, KVK and VZL stay; b: both stored rows change; c: appended
    // beside the row that is not live; d: differs from a only in UZL, appended.
    Row fa = with(with(with(with(row(1, 2111, 10, 111, 999), "BUDGET", "2222222222"), "SRK", 1), "VZL", 9), "SUTVR", 3);
    fa = with(fa, "SUTV12", 4);
    const Row fb = with(row(1, 2120, 10, 55), "SUTV12", 6);
    const Row fc = row(1, 2210, 10, 8, 124);
    const Row fd = row(1, 2111, 10, 12, 123, 27);
    writeTable(chosen(), {fa, fb, fc, fd});
    const QByteArray fileBefore = bytesOf(chosen());
    open();
    const QStringList before = dataFiles();

    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД кошторису !"});
    // The four stored rows keep their places and the two appended ones follow in the file's order.
    // The row with KVK 0 keeps its 7, and the file's 8 goes into a new row with KVK 124.
    EXPECT_EQ(stored(), QStringList({"123|1|26|2111|10|1000000000|3|1|111|3|4", "123|1|26|2120|10|1000000000|3|1|55||6",
                                     "123|1|26|2120|10|1000000000|3|1|55||6", "0|1|26|2210|10|1000000000|3|1|7||",
                                     "124|1|26|2210|10|1000000000|3|1|8||", "123|1|27|2111|10|1000000000|3|1|12||"}));
    // The chosen file is read where it lies and stays as it was; the only file added is the backup.
    EXPECT_EQ(bytesOf(chosen()), fileBefore);
    QStringList expected = before;
    expected << "Zvdb_26.bak";
    // Both lists are sorted in the same way, because the backup's name was simply added at the end
    // of the expected one.
    expected.sort(Qt::CaseInsensitive);
    QStringList after = dataFiles();
    after.sort(Qt::CaseInsensitive);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(bytesOf(path("Zvdb_26.bak")), tableBefore);
    // The grid is not reloaded.
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 4);

    // A second run updates the same rows, the appended ones too, and appends nothing; the backup
    // is made again.
    const QStringList once = stored();
    const QByteArray afterFirst = bytesOf(path(kYear));
    ui.clearShown();
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД кошторису !"});
    EXPECT_EQ(stored(), once);
    // The backup holds the table as it stood just before the latest import, here the result of the
    // first run. The original table is no longer in it.
    EXPECT_EQ(bytesOf(path("Zvdb_26.bak")), afterFirst);
}

TEST_F(FilesImportTest, KeyRepeatedInTheFileUpdatesTheRowItsFirstOccurrenceAppended) {
    writeTable(path(kYear), {row(1, 2111, 10, 100)});
    // For KPOL 2 the first row is appended with 1 and the second finds it and sets 2, so one row
    // remains. The two rows for KPOL 3 have KVK 0 and both stay, with 3 and 4. The import
    // therefore has to look among the rows it has just added as well.
    writeTable(chosen(), {row(2, 2111, 10, 1), row(2, 2111, 10, 2), row(3, 2111, 10, 3, 0), row(3, 2111, 10, 4, 0)});
    open();
    importFile(chosen());
    // A row appended with KVK 0 is not live, so the next one of its key is appended too.
    EXPECT_EQ(stored(), QStringList({"123|1|26|2111|10|1000000000|3|1|100||", "123|2|26|2111|10|1000000000|3|1|2||",
                                     "0|3|26|2111|10|1000000000|3|1|3||", "0|3|26|2111|10|1000000000|3|1|4||"}));
}

TEST_F(FilesImportTest, BlankCodesMatchStoredBlankOrZeroCodes) {
    // Tried in both directions: a stored blank KFK against 0 in the file, and a stored 0 against a
    // blank in the file. Both rows are updated, to 6 and 5, and nothing is appended.
    Row blank = row(1, 2111, 10, 100);
    blank.remove("KFK");
    writeTable(path(kYear), {blank, row(1, 2112, 10, 100)});
    Row fileBlank = row(1, 2112, 10, 5);
    fileBlank.remove("KFK");
    writeTable(chosen(), {row(1, 2111, 10, 6), fileBlank});
    open();
    importFile(chosen());
    EXPECT_EQ(stored(), QStringList({"123|1|26|2111|10|1000000000|3|1|6||", "123|1|26|2112|10|1000000000|3|1|5||"}));
}

TEST_F(FilesImportTest, FileWithoutRowsWritesNothing) {
    writeTable(path(kYear), {row(1, 2111, 10, 100)});
    writeTable(chosen(), {});
    open();
    // The unchanged list also proves that no backup is made when there is nothing to import.
    const QStringList before = dataFiles();
    const QByteArray table = bytesOf(path(kYear));
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані на магнітному носії відсутні !"});
    EXPECT_EQ(dataFiles(), before);
    EXPECT_EQ(bytesOf(path(kYear)), table);
}

// Every bad file is refused whole before anything is written: no row, no backup.
TEST_F(FilesImportTest, BadFilesWriteNothing) {
    const Row good = row(5, 2111, 10, 10);
    // Each case builds one bad file and gives two texts to look for: `why` in the check's
    // exception and in the log, `says` in the box the user sees. The first rows of many files are
    // good, so a case also shows that one bad record refuses the whole file.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* why;   // in the check's technical text
        const char* says;  // in the box, after the import's own words
    } cases[] = {
        {"garbage bytes",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("this is no table at all\n").repeated(40));
         },
         "dbf",
         "не є таблицею dBase"},
        {"truncated header",
         [&](const QString& p) {
             writeTable(p, {good});
             QFile f(p);
             // A dBase header takes 32 bytes and another 32 for each column, so 35 columns need
             // over 1100 bytes. At 100 the file ends among the column descriptions, before any
             // record.
             ASSERT_TRUE(f.resize(100));
         },
         "dbf",
         "а весь файл — лише 100 байтів"},
        {"a column missing",
         [&](const QString& p) {
             QVector<dbf::Field> fields = yearFields();
             fields.removeLast();  // SUTV12
             writeTable(p, {good}, fields);
         },
         "not the layout of Zvdb_26.dbf: no SUTV12 N(17.2)",
         "Поля файлу не такі, як у таблиці Zvdb_26.dbf: немає поля SUTV12 (N 17.2)."},
        {"another layout (a distribution file)",
         [](const QString& p) {
             // The box names the first five differences and counts the others ("та ще 48"), so a
             // file of a wholly different table does not fill the screen.
             const schema::TableDef* vdd = schema::findTable(QStringLiteral("Vdd.dbf"));
             schema::createTable(*vdd, p);
             dbf::DbfFile file(p, dbf::DbfFile::ReadWrite);
             file.append({123});
         },
         "not the layout of Zvdb_26.dbf: no ",
         "Поля файлу не такі, як у таблиці Zvdb_26.dbf: немає поля SRK (N 1.0); немає поля SUTVG (N 17.2); немає поля SUTVSG (N 17.2); немає поля SUTVS (N 17.2); немає поля S101 (N 17.2) та ще 48."},
        // A change file holds the 35 columns of the year table and three more: its change amounts
        // would overwrite the estimate's own.
        {"a change file, the year table's columns and more",
         [&](const QString& p) {
             const schema::TableDef* zmin = schema::findTable(QStringLiteral("Zmin.Dbf"));
             schema::createTable(*zmin, p);
             dbf::DbfFile file(p, dbf::DbfFile::ReadWrite);
             // The row is built from the change table's own columns: those it shares with the year
             // table are filled from `good`, NOM gets 7, and NR and DAT stay blank.
             file.append(yearRow(with(good, "NOM", "7"), zmin->fields));
         },
         "extra NOM C(10)",
         "зайве поле NR (N 6.0); зайве поле NOM (C 10); зайве поле DAT (D 8)."},
        {"a code stored as text",
         [&](const QString& p) { writeTable(p, {with(good, "KPOL", "5")}, fieldsChanged("KPOL", 'C', 5, 0)); },
         "KPOL C(5), not N(",
         "поле KPOL (C 5), а має бути (N 5.0)."},
        {"an amount stored as a date",
         [&](const QString& p) {
             writeTable(p, {with(good, "SUTVG", QDate(2026, 1, 1))}, fieldsChanged("SUTVG", 'D', 8, 0));
         },
         "SUTVG D(8), not N(17.2)",
         "поле SUTVG (D 8), а має бути (N 17.2)."},
        {"a key of a column with a decimal place",
         [&](const QString& p) {
             writeTable(p, {good, with(good, "KPOL", 12.5)}, fieldsChanged("KPOL", 'N', 7, 1));
         },
         "KPOL N(7.1), not N(",
         "поле KPOL (N 7.1), а має бути (N 5.0)."},
        {"a key holding 12.5",
         [&](const QString& p) {
             writeTable(p, {good, good});
             // The column keeps its proper N 5.0 layout and only the bytes of one record are
             // wrong, so the layout check passes and the reading of values has to catch it.
             patchField(p, 1, "KPOL", "12.5");
         },
         "record 2, field KPOL: \"12.5\" has more decimals than its field (0)",
         "значення «12.5» поля KPOL у записі 2 має більше десяткових знаків"},
        {"a key holding text that is no number",
         [&](const QString& p) {
             writeTable(p, {good, good});
             patchField(p, 1, "KPK", "abc");
         },
         "record 2, field KPK: \"abc\" is not a number",
         "значення «abc» поля KPK у записі 2 неможливо прочитати"},
        {"an amount holding text that is no number",
         [&](const QString& p) {
             writeTable(p, {good});
             patchField(p, 0, "SUTV3", "x1");
         },
         "record 1, field SUTV3: \"x1\" is not a number",
         "значення «x1» поля SUTV3 у записі 1 неможливо прочитати"},
        {"a file cut after 4 of its 11 records",
         [&](const QString& p) {
             QList<Row> rows;
             for (int i = 0; i < 11; ++i)
                 rows << row(10 + i, 2111, 10, i);
             writeTable(p, rows);
             // The header still counts 11, so the loss shows by comparing it with the four whole
             // records present. The box names the first record that is not whole, the fifth.
             fixture::cutAfterRecords(p, 4);
         },
         "holds 4 whole records of the 11",
         "він обривається на записі 5 з 11"},
        {"a header counting more records than a cleanly ending file holds",
         [&](const QString& p) {
             writeTable(p, {good, row(6, 2111, 10, 1), row(7, 2111, 10, 1)});
             // No record is torn here: the file ends exactly after the third one. Only the
             // header's 5 against the 3 present gives it away, so looking for a partial record at
             // the end would not be enough.
             fixture::setStoredCount(p, 5);
         },
         "holds 3 whole records of the 5",
         "він обривається на записі 4 з 5"},
        {"a header counting fewer records than the file holds",
         [&](const QString& p) {
             writeTable(p, {good, row(6, 2111, 10, 1), row(7, 2111, 10, 1)});
             // The opposite case. Going by the header alone, the import would take one record and
             // silently drop the other two.
             fixture::setStoredCount(p, 1);
         },
         "2 whole records follow the 1",
         "у ньому 3 записи, а в заголовку зазначено 1"},
        {"an amount of three decimals in a column of three",
         [&](const QString& p) {
             writeTable(p, {good, with(good, "SUTVG", -7.125)}, fieldsChanged("SUTVG", 'N', 20, 3));
         },
         "SUTVG N(20.3), not N(17.2)",
         "поле SUTVG (N 20.3), а має бути (N 17.2)."},
        {"an amount of three decimals in a column of two",
         [&](const QString& p) {
             writeTable(p, {good, good});
             // Eleven spaces and the six characters of -7.125 fill the 17 places of SUTVG,
             // right-aligned as numbers are stored. The column allows two decimals, so the third
             // one is refused and not rounded away.
             patchField(p, 1, "SUTVG", "           -7.125");
         },
         "record 2, field SUTVG: \"-7.125\" has more decimals than its field (2)",
         "значення «-7.125» поля SUTVG у записі 2 має більше десяткових знаків"},
        {"a code wider than its column",
         [&](const QString& p) {
             writeTable(p, {good, with(good, "KPOL", 1234567)}, fieldsChanged("KPOL", 'N', 7, 0));
         },
         "KPOL N(7), not N(",
         "поле KPOL (N 7.0), а має бути (N 5.0)."},
        {"a text longer than its column",
         [&](const QString& p) {
             writeTable(p, {good, with(good, "BUDGET", "123456789012345")}, fieldsChanged("BUDGET", 'C', 20, 0));
         },
         "BUDGET C(20), not C(",
         "поле BUDGET (C 20), а має бути (C 10)."},
        {"an amount too wide for its column",
         [&](const QString& p) {
             writeTable(p, {good, with(good, "SUTVR", 1e16)}, fieldsChanged("SUTVR", 'N', 20, 2));
         },
         "SUTVR N(20.2), not N(17.2)",
         "поле SUTVR (N 20.2), а має бути (N 17.2)."},
        {"columns wider than the year table's holding values that would fit",
         [&](const QString& p) {
             // The value 12.34 would fit the year table's own column. The file is refused for its
             // layout alone, and the box lists both widened columns in the table's order, BUDGET
             // before SUTVG.
             QVector<dbf::Field> fields = fieldsChanged("SUTVG", 'N', 20, 4);
             for (dbf::Field& f : fields)
                 if (f.name == u"BUDGET")
                     f.length = 30;
             writeTable(p, {with(good, "SUTVG", 12.34)}, fields);
         },
         "SUTVG N(20.4), not N(17.2)",
         "поле BUDGET (C 30), а має бути (C 10); поле SUTVG (N 20.4), а має бути (N 17.2)."},
        {"a level of a column with a decimal place",
         [&](const QString& p) { writeTable(p, {with(good, "SRK", 1.5)}, fieldsChanged("SRK", 'N', 4, 1)); },
         "SRK N(4.1), not N(1)",
         "поле SRK (N 4.1), а має бути (N 1.0)."},
        {"a departmental code with a fraction",
         [&](const QString& p) {
             // KVK does not take part in matching rows, yet it is written with appended ones, so
             // its value is checked as strictly as a key's.
             writeTable(p, {good});
             patchField(p, 0, "KVK", "1.5");
         },
         "record 1, field KVK: \"1.5\" has more decimals than its field (0)",
         "значення «1.5» поля KVK у записі 1 має більше десяткових знаків"},
    };
    writeTable(path(kYear), {row(1, 2111, 10, 100)});
    open();
    const QStringList before = dataFiles();
    const QByteArray table = bytesOf(path(kYear));
    // Taken once, before any case runs, and compared after each. A trace left by one import would
    // therefore fail that case and the ones after it.
    const auto snapshot = fixture::folderSnapshot(folder);
    LogCapture log;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Each case has a numbered folder of its own, so the file can keep the year table's name
        // and no case writes over the file of another.
        const QString file = medium + QStringLiteral("/%1/Zvdb_26.dbf").arg(++n);
        QDir().mkpath(QFileInfo(file).absolutePath());
        c.make(file);
        const QByteArray fileBefore = bytesOf(file);
        try {
            // The check is first called directly, to see its technical text, and then again
            // through the import, to see what the user is told. Only ImportCheckError is caught;
            // an exception of another type fails the test.
            est::files::readCheckedFile(QFileInfo(file).absolutePath(), QFileInfo(file).fileName(), path(kYear));
            ADD_FAILURE() << "the check let the file through";
        } catch (const est::files::ImportCheckError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.why))) << e.what();
        }
        importFile(file);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().front().kind, ia::BoxKind::AppError);
        // The import's own words, and on the next line why, as the user can follow it.
        const QString box = ui.shown().front().text;
        EXPECT_TRUE(box.startsWith(kImportFailed + "\r")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.says))) << box.toStdString();
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(bytesOf(path(kYear)), table);
        EXPECT_EQ(fixture::folderSnapshot(folder), snapshot);  // the data folder and NDI, byte for byte
        EXPECT_EQ(bytesOf(file), fileBefore);
        // The log says which file, and why, in the technical words.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains(QDir::toNativeSeparators(file))) << log.lines()[0].toStdString();
        EXPECT_TRUE(log.lines()[0].contains(QLatin1String(c.why))) << log.lines()[0].toStdString();
        ui.clearShown();
    }
}

// The year table's columns in another order and letter case are its layout all the same.
TEST_F(FilesImportTest, TheYearTablesColumnsInAnotherOrderAndCaseMerge) {
    writeTable(path(kYear), {row(1, 2111, 10, 100)});
    QVector<dbf::Field> fields = yearFields();
    std::reverse(fields.begin(), fields.end());
    for (dbf::Field& f : fields)
        f.name = f.name.toLower();
    // Written by hand instead of through writeTable(), which would look the lower-case names up in
    // maps keyed in upper case and store blank rows.
    dbf::DbfFile::create(chosen(), fields);
    {
        dbf::DbfFile file(chosen(), dbf::DbfFile::ReadWrite);
        // The first row matches the stored one and changes its SUTVG from 100 to 12.34. The second
        // has a new KPOL and is appended. Amounts landing in the wrong columns would show up here,
        // as the file's column order is reversed.
        for (const Row& r : {with(row(1, 2111, 10, 0), "SUTVG", 12.34), row(7, 2111, 10, 1)}) {
            QVariantList values;
            for (const dbf::Field& f : fields)
                values << r.value(f.name.toUpper());
            file.append(values);
        }
    }
    open();
    importFile(chosen());
    EXPECT_EQ(ui.texts(), QStringList{"Дані з магнітного носія дописано в БД кошторису !"});
    EXPECT_EQ(stored(),
              QStringList({"123|1|26|2111|10|1000000000|3|1|12.34||", "123|7|26|2111|10|1000000000|3|1|1||"}));
}

TEST_F(FilesImportTest, MissingYearTableFailsBeforeAnythingIsWritten) {
    writeTable(chosen(), {row(1, 2111, 10, 100)});
    open(1, false);
    // Opening the window creates a missing year table, so the table is removed only afterwards.
    // The list of files is taken later still, to show that the import does not create the table
    // again.
    QFile::remove(path(kYear));
    const QStringList before = dataFiles();
    LogCapture log;
    importFile(chosen());
    ASSERT_EQ(ui.texts().size(), 1);
    // The beginning and the end of the message are checked apart, because the path between them
    // depends on the temporary folder.
    EXPECT_TRUE(ui.texts()[0].startsWith(kImportFailed + "\rФайл ")) << ui.texts()[0].toStdString();
    EXPECT_TRUE(ui.texts()[0].endsWith("/Zvdb_26.dbf не знайдено.")) << ui.texts()[0].toStdString();
    EXPECT_EQ(dataFiles(), before);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("Zvdb_26.dbf"))) << log.lines()[0].toStdString();
}

// --- individual split --------------------------------------------------------------------------

TEST_F(FilesTest, SplitWritesTheRowsOfTheChosenKpolAndItsCopyInTemp) {
    // KPOL 123 occurs under two KVKs, 101 and 202, and twice under the first, so the test can tell
    // a split by KPOL from a split by the chosen unit.
    writeTable(path(kYear), {row(123, 2111, 10, 1, 101, 26), row(45, 2111, 10, 2, 101, 26),
                             row(123, 2112, 10, 3, 202, 27), row(123, 2111, 10, 4, 101, 26)});
    // Fpo: RM IPS KVK KOBL KRAJ KSEL KPOL UZL VZL SRK KRK NPO NPOP KOKPO DOK
    fixture::fillBook(folder, QStringLiteral("Fpo.dbf"),
                      {{1, 0, 101, 0, 0, 0, 123, 26, 1, 3, 0, "Школа", "Школа №1", "", ""},
                       {1, 0, 101, 0, 0, 0, 45, 99, 1, 3, 0, "Інша", "Інша установа", "", ""}});
    open();
    QStringList list;
    ui.onModal([&](QDialog* d) {
        auto* w = static_cast<TBookFrame*>(d);
        MemTable* units = w->cxGrid1->table();
        // The list is read while the dialog is open, inside the handler. Four rows give three
        // entries, since the first and the last belong to the same unit, and 45 comes before 123
        // although the table starts with 123.
        for (int r = 0; r < units->rowCount(); ++r)
            list << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(units->value(r, "Kpol").toString(), units->value(r, "Npopr").toString(),
                             units->value(r, "Kvk").toString(), units->value(r, "Uzl").toString(),
                             units->value(r, "Vzl").toString());
        // Row numbers count from 0, so this is the third entry. The rows under KVK 101 are still
        // expected in the file, because the choice supplies only the KPOL.
        units->setCurrentRow(2);  // KPOL 123 under KVK 202
        w->BitBtn2->click();
        return d->result();
    });
    est::acPartAllExecute(*reg);
    EXPECT_EQ(list, QStringList({"45||101|26|1", "123|Школа №1|101|26|1", "123||202|27|1"}));
    // Every row of KPOL 123, whatever its KVK or UZL.
    const QStringList all = fileRows(path(kYear));
    const QStringList expected{all[0], all[2], all[3]};
    // The file in the data folder has the KPOL padded to five digits, 123 as 00123, unlike the
    // names of the individual export. The copy in TEMP bears the year table's plain name, the form
    // the import's dialog lists.
    EXPECT_EQ(fileRows(path("Zvdb_26_00123.dbf")), expected);
    const QString copy = folder + QStringLiteral("/TEMP/Zvdb_26.dbf");
    EXPECT_EQ(fileRows(copy), expected);
    EXPECT_EQ(ui.texts(), QStringList{"Індивідуальний кошторис " + QDir::toNativeSeparators(copy) + " зформовано!"});
    dbf::DbfFile made(copy, dbf::DbfFile::ReadOnly);
    EXPECT_EQ(made.signature(), dbf::DbfFile::signatureOf(yearFields()));
}

TEST_F(FilesTest, SplitCancelledMakesNothing) {
    writeTable(path(kYear), {row(123, 2111, 10, 1)});
    open();
    const QStringList before = dataFiles();
    // The handler rejects the dialog without touching it, as closing the list would.
    ui.onModal([](QDialog*) { return int(QDialog::Rejected); });
    est::acPartAllExecute(*reg);
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(dataFiles(), before);
    // TEMP is a folder, which dataFiles() does not list, so it is checked on its own: a cancelled
    // split must not even create it.
    EXPECT_FALSE(QDir(folder + QStringLiteral("/TEMP")).exists());
}

}  // namespace
