// The exchange file of orders: named after the first marked row's date, the 29 columns in the
// Windows code page with the texts through the Latin "i", the marks cleared only when every marked
// row is written, and a file that failed part way neither offered nor reported as formed.

#include "OrderFixture.h"

#include "data/Helpers.h"
#include "distrib/OrderFile.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"
#include "platform/text/Codec.h"
#include "support/TableFiles.h"

#include <QDir>
#include <QFile>

using namespace order_test;

namespace {

// Adds to the orders' fixture a way to read an exported file back from disk, so the tests judge
// what was written and not what the window holds.
class OrderFileTest : public OrderTest {
protected:
    // Returns the file's rows joined by "/", the cells of a row by "|": two rows read for one
    // column give "222/333". `columns` goes into the SELECT as it stands, so it may be one name or
    // a comma list.
    QString fileRows(const QString& path, const QString& columns) {
        // The connection is opened on the folder and the file is named in it as a table;
        // read-only, so looking at the export cannot change it.
        sql::Connection c(QFileInfo(path).absolutePath(), sql::Connection::ReadOnly);
        return textRows(c, QStringLiteral("SELECT %1 FROM %2")
                               .arg(columns, sql::Connection::fileTableName(QFileInfo(path).fileName())))
            .join('/');
    }
};

// Row 0 carries the other date and stays unmarked, so a name taken from the first row of the order
// would show. In the first case that would be fr090326.dbf, while the first marked row, of 5 March
// 2026, gives fr050326.dbf: day, month and two digits of the year.
TEST_F(OrderFileTest, TheFileIsNamedAfterTheFirstMarkedRowsDate) {
    struct Case {
        QDate first, other;
        const char* name;
    } cases[] = {{QDate(2026, 3, 5), QDate(2026, 3, 9), "fr050326.dbf"},
                 {QDate(2025, 12, 31), QDate(2026, 1, 2), "fr311225.dbf"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ord::orderFileName(c.first), QString::fromLatin1(c.name));
        // Order.dbf is filled anew for each case, and the order opened again after it, so no mark
        // or row of the earlier case counts.
        makeOrders({orderRow({{"KOKPO", "111"}, {"DAGL", c.other}}), orderRow({{"KOKPO", "222"}, {"DAGL", c.first}}),
                    orderRow({{"KOKPO", "333"}, {"DAGL", c.other}})});
        TfrmR_Order& w = openOrder("7");
        for (int r : {1, 2}) {
            dm->dxMemR_OR.setCurrentRow(r);
            w.acEnabledExecute();
        }
        // The empty name declines only the copy: the working file must still be in the data folder
        // afterwards, and the name suggested for the copy must be the same.
        ui.giveFileName("");  // the copy is not wanted
        w.acSaveVddExecute();
        const QString working = folder + u'/' + QString::fromLatin1(c.name);
        ASSERT_TRUE(QFile::exists(working)) << c.name;
        EXPECT_EQ(fileRows(working, "KOKPO"), "222/333");
        ASSERT_FALSE(ui.fileAsks().isEmpty());
        EXPECT_EQ(ui.fileAsks().last().suggestedName, QString::fromLatin1(c.name));
        ui.clearShown();
    }
}

// The first row has what is hard to carry over: a Cyrillic "і" and quotation marks in POLUT, a
// null NAZ and an empty NRA. The second is left unmarked and must not reach the file.
TEST_F(OrderFileTest, MarkedRowsGoInWithLatinIAndTheCopyIsFormed) {
    makeOrders({orderRow({{"KOKPO", "111"}, {"POLUT", "Ліцей «Іскра»"}, {"NAZ", QVariant()}, {"NRA", ""}}),
                orderRow({{"KOKPO", "222"}})});
    TfrmR_Order& w = openOrder("7");
    dm->dxMemR_OR.setCurrentRow(0);
    w.acEnabledExecute();
    const QString target = dir.filePath("out");
    QDir().mkpath(target);
    // The copy does not land at the path given here: a folder bearing the payer account's number
    // is put between, so out/fr010326.dbf becomes out/31420000000001/fr010326.dbf.
    ui.giveFileName(target + "/fr010326.dbf");
    w.acSaveVddExecute();

    // The columns of Order.dbf less MFOP and KVKD.
    const schema::TableDef* def = schema::findTable("Zorder1.Dbf");
    QStringList names;
    for (const dbf::Field& f : def->fields)
        names << f.name;
    EXPECT_EQ(names.size(), 29);
    EXPECT_FALSE(names.contains("MFOP"));
    EXPECT_FALSE(names.contains("KVKD"));

    const QString copy = target + "/31420000000001/fr010326.dbf";
    ASSERT_TRUE(QFile::exists(copy));
    // The null NAZ comes back as the empty cell between two bars, and the amount entered as 100.50
    // reads as 100.5.
    EXPECT_EQ(fileRows(copy, "KOKPO, POLUT, NAZ, NOB, FN, NAMER, S0, KEKV"),
              QStringLiteral("111|%1||%2|%3|%4|100.5|2111")
                  .arg(UkrIToLatin("Ліцей «Іскра»"), UkrIToLatin("Казначейство"), UkrIToLatin("Іваненко"),
                       UkrIToLatin("Управління")));
    // The Windows code page.
    QFile raw(copy);
    // A query hands back text already decoded, so the code page can be proved only on the file's
    // raw bytes.
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains(text::toCp1251(UkrIToLatin("Ліцей «Іскра»"))));
    // KVKD holds the mark: 4 for a marked row, 0 for others. It belongs to the working set and is
    // not among the file's columns.
    EXPECT_EQ(shown({"KVKD"}), (QStringList{"0", "0"}));
    EXPECT_EQ(ui.texts(), QStringList{"Файл розпорядження на виділення коштів " + QDir::toNativeSeparators(copy) +
                                      " зформовано!"});
}

// Order.dbf cut short inside its third record: the order loads its two whole rows, and the file
// made of them says that it lacks the record the header counts, naming the table.
TEST_F(OrderFileTest, AFileMadeFromOrdersCutShortSaysWhatItLacks) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}}), orderRow({{"KOKPO", "333"}})});
    ASSERT_TRUE(tablefile::cutTable(folder + "/Order.dbf", 2, 20));
    TfrmR_Order& w = openOrder("7");
    // The loop below marks rows 0 and 1, so both must have been loaded before it goes on.
    ASSERT_EQ(dm->dxMemR_OR.rowCount(), 2);
    for (int r : {0, 1}) {
        dm->dxMemR_OR.setCurrentRow(r);
        w.acEnabledExecute();
    }
    const QString target = dir.filePath("out");
    QDir().mkpath(target);
    // Drops whatever was shown while the cut table was being loaded, so that the texts compared
    // below come from the export alone.
    ui.clearShown();
    ui.giveFileName(target + "/fr010326.dbf");
    w.acSaveVddExecute();
    const QString copy = target + "/31420000000001/fr010326.dbf";
    EXPECT_EQ(fileRows(copy, "KOKPO"), "111/222");
    EXPECT_EQ(ui.texts(),
              QStringList{"Файл розпорядження на виділення коштів " + QDir::toNativeSeparators(copy) + " зформовано!\r\n" +
                          "Таблицю " + QDir::toNativeSeparators(folder + "/Order.dbf") +
                          " обірвано: заголовок каже 3 записи, а цілими у файлі є 2.\r\n"
                          "У файлі лише записи, що є в таблиці цілими: решти записів, що їх рахує заголовок, у ньому "
                          "немає.\r\n"
                          "Якщо записів має бути більше, відновіть таблицю з архівної копії й сформуйте файл знову."});
}

// Both rows have the fixture's date, 1 March 2026, and so share the name fr010326.dbf. The first
// export clears the mark of row 0, which leaves only row 1 marked for the second; the result is
// "222", not "111/222", with nothing appended to the earlier file.
TEST_F(OrderFileTest, AnotherExportOfTheSameDateReplacesTheWorkingFile) {
    makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}})});
    TfrmR_Order& w = openOrder("7");
    for (int r : {0, 1}) {
        dm->dxMemR_OR.setCurrentRow(r);
        w.acEnabledExecute();
        ui.giveFileName("");
        w.acSaveVddExecute();
    }
    EXPECT_EQ(fileRows(folder + "/fr010326.dbf", "KOKPO"), "222");
}

// Two different refusals: first no order is loaded at all, then order 7 is loaded but has no
// marked row. Both come before a file name is asked for.
TEST_F(OrderFileTest, NothingToWriteIsSaid) {
    TfrmR_Order& w = open();
    w.acSaveVddExecute();
    makeOrders({orderRow()});
    w.cxNrglEdit->setEditText("7");
    w.acExecExecute();
    w.acSaveVddExecute();
    EXPECT_EQ(ui.texts(), (QStringList{"Потрібно завантажити розпорядження !", "Відсутні відмічені записи розпорядження !"}));
    EXPECT_TRUE(ui.fileAsks().isEmpty());
}

TEST_F(OrderFileTest, AFileThatFailedKeepsTheMarksAndIsNotOffered) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
    } cases[] = {
        {"no template", [](const QString& f) { QFile::remove(f + "/Zorder1.Dbf"); }},
        {"a template of another layout",
         [](const QString& f) {
             // QFile::copy does not overwrite an existing file, so the template has to be removed
             // before another table takes its name.
             QFile::remove(f + "/Zorder1.Dbf");
             QFile::copy(f + "/Zvdd.Dbf", f + "/Zorder1.Dbf");
         }},
    };
    for (const Case& c : cases) {
        // Each case spoils the template on disk, so the data folder is made again before the rows
        // are written into it.
        fixture::makeDataFolder(folder);
        makeOrders({orderRow({{"KOKPO", "111"}}), orderRow({{"KOKPO", "222"}})});
        c.spoil(folder);
        TfrmR_Order& w = openOrder("7");
        w.acEnableAllExecute();
        ui.clearShown();
        w.acSaveVddExecute();
        ASSERT_EQ(ui.shown().size(), 1) << c.what;
        EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError) << c.what;
        EXPECT_FALSE(ui.shown().first().text.contains("зформовано")) << c.what;
        EXPECT_TRUE(ui.fileAsks().isEmpty()) << c.what;
        // Both rows keep their 4, so the export can be repeated without marking them again.
        EXPECT_EQ(shown({"KVKD"}), (QStringList{"4", "4"})) << c.what;
        // Neither the file nor its work file is left in the data folder.
        EXPECT_FALSE(files::exists(folder + "/fr010326.dbf")) << c.what;
        // Names starting with a dot are listed with the Hidden filter, as an ordinary listing
        // would pass over a work file left behind.
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList()) << c.what;
    }
}

// The copy never lands in the data folder, even through a folder bearing the account's name that
// leads there: Order.dbf stays byte for byte as it was.
TEST_F(OrderFileTest, ACopyAimedAtTheDataFolderIsRefused) {
    makeOrders({orderRow({{"KOKPO", "111"}})});
    TfrmR_Order& w = openOrder("7");
    dm->dxMemR_OR.setCurrentRow(0);
    w.acEnabledExecute();
    const QString via = dir.filePath("via");
    QDir().mkpath(via);
    // The link makes via/31420000000001 the data folder itself, so a comparison of the paths as
    // written would not notice where the copy goes.
    ASSERT_TRUE(QFile::link(folder, via + "/31420000000001"));
    const QString table = files::resolve(folder + "/Order.dbf");
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed so that the same object can be opened again after the export and read from the start.
    f.close();
    const QString chosen = via + "/31420000000001/Order.dbf";
    ui.giveFileName(chosen);
    w.acSaveVddExecute();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().first().text, "Файл " + chosen +
                                           " не записано: це папка даних програми, її таблиці експорт не замінює. "
                                           "Виберіть іншу папку.");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A template that does not read is named, and nothing is made of it or offered.
TEST_F(OrderFileTest, ADamagedTemplateIsNamedAndNothingIsWritten) {
    makeOrders({orderRow({{"KOKPO", "111"}})});
    TfrmR_Order& w = openOrder("7");
    const QString templ = files::resolve(folder + "/Zorder1.Dbf");
    // The sound bytes are kept because every kind of damage is applied to the same file, which is
    // put back first on each pass; otherwise the damages would pile up.
    const QByteArray sound = tablefile::bytesOf(templ);
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            // The inner block closes the file, and so flushes it, before the damage is done to it
            // by path.
            QFile f(templ);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(tablefile::damageTable(templ, how));
        dm->dxMemR_OR.setCurrentRow(0);
        // A failed export leaves the mark at 4, so the row is marked only when it is not marked
        // already.
        if (dm->dxMemR_OR.value(0, QStringLiteral("KVKD")).toInt() != 4)
            w.acEnabledExecute();
        ui.clearShown();
        // The number of questions is compared before and after, so those asked earlier do not
        // matter; the name queued next must stay unasked for.
        const qsizetype asked = ui.fileAsks().size();
        ui.giveFileName(dir.filePath("out") + "/fr010326.dbf");
        w.acSaveVddExecute();
        ASSERT_EQ(ui.shown().size(), 1);
        const QString text = ui.shown()[0].text;
        EXPECT_TRUE(text.startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(templ)))
            << text.toStdString();
        EXPECT_EQ(ui.fileAsks().size(), asked);
        EXPECT_FALSE(QFile::exists(folder + "/fr010326.dbf"));
        EXPECT_EQ(tablefile::hiddenFiles(folder), QStringList());
        EXPECT_EQ(shown({"KVKD"}), QStringList{"4"});
    }
}

}  // namespace
