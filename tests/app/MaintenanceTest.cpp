/*
 * Checks the commands that compact, archive and clear table files on a data folder made anew for
 * each test. A test writes tables with known deleted rows, keeps their bytes, runs a command and
 * compares the table, its backup or archive copy and the recorded messages with what was kept. The
 * bytes have to be taken first, because the commands replace the files in place. The rule running
 * through the tests is that a failure leaves the table as it was and is not reported as success.
 * One test lets other processes insert rows during compactions, and the closing part runs each
 * kind of damage against the commands that make copies.
 */
#include "app/Maintenance.h"

#include "app/EntryPoints.h"
#include "app/clClear.h"
#include "app/clMainForm.h"
#include "data/BookFixture.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "schema/Schema.h"
#include "support/TableFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Shown = ia::ScriptedInteraction::Shown;
using WindowCall = ia::ScriptedInteraction::WindowCall;

// Looks the name up through files::resolve, so a table is found on disk in another spelling as
// well. A file that cannot be opened gives an empty array, the same as an empty file, so where
// existence matters it is checked separately.
QByteArray bytesOf(const QString& path) {
    QFile f(files::resolve(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The records of a table file, raw; with `liveOnly` those not marked as deleted.
QList<QByteArray> recordsOf(const QString& path, bool liveOnly) {
    // The records come in file order and as raw bytes, so two lists are equal when the same rows
    // stand in the same order with the same content.
    const dbf::DbfFile file(files::resolve(path), dbf::DbfFile::ReadOnly);
    QList<QByteArray> out;
    for (qint64 i = 0; i < file.recordCount(); ++i) {
        if (!liveOnly || !file.isDeleted(i))
            out << file.readRecord(i);
    }
    return out;
}

// The files of a folder whose names equal `name` without regard to case.
QStringList spellings(const QString& folder, const QString& name) {
    // Where the file system tells cases apart, a command that writes qv.dbf beside QV.dbf leaves
    // two entries here; a result of one entry shows that the existing file was replaced.
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            out << e;
    return out;
}

// A value of row `i` (1..9) that fits the field.
QVariant valueFor(const dbf::Field& f, int i) {
    // The value depends on the row number, so rows can be told apart: row 3 gives ж3, 3 January,
    // false, and 3 or 3.25 depending on the decimals.
    switch (f.type) {
    case 'C':
        // A Cyrillic letter makes the text pass through the table's encoding; it is cut to the
        // width of the field, so a field of width 1 gets just the letter.
        return QStringLiteral("ж%1").arg(i).left(f.length);
    case 'D':
        return QDate(2024, 1, i);
    case 'L':
        return i % 2 == 0;
    default:
        if (f.decimals > 0)
            return i + 0.25;
        return i;
    }
}

// Gives each test its own data folder with the book folder NDI inside, a connection to each of the
// two, and a recorder for boxes and message window calls.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        // A fixed day, because the names of the year tables and of the archive folder come from
        // it: 15 May 2024 gives the suffix 24 and the folder 4.
        setToday(QDate(2024, 5, 15));
        folder = dir.filePath("base");
        fixture::makeDataFolder(folder);
        setProgramFolder(folder);
        ndiFolder = folder + "/NDI";
        // Two connections, since the tables lie in two folders: `data` works on the documents, the
        // year tables and Fpo.dbf, `ndi` on the other books.
        data = std::make_unique<sql::Connection>(folder);
        ndi = std::make_unique<sql::Connection>(ndiFolder);
    }
    // The entry points and the settings outlive a test, so they are put back here; otherwise the
    // next test would start with commands or values set by this one.
    void TearDown() override {
        entryPoints() = MainEntryPoints();
        resetSettings();
    }

    QString inData(const QString& name) const { return folder + "/" + name; }
    QString inNdi(const QString& name) const { return ndiFolder + "/" + name; }

    // Writes `path` afresh with the layout of `layout` and rows 1..rows, marking `deleted` (1-based).
    static void fillTable(const QString& path, const QString& layout, int rows, const QSet<int>& deleted = {}) {
        // The layout must be one the schema knows, because the result is dereferenced at once.
        // Callers name it with or without the extension, as in Vdd and Vdd.dbf, and the year
        // tables use layouts whose names differ from their files.
        schema::createTable(*schema::findTable(layout), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (int i = 1; i <= rows; ++i) {
            QVariantList values;
            for (const dbf::Field& f : file.fields())
                values << valueFor(f, i);
            // The position returned by append is used for the mark, so the 1-based numbers in
            // `deleted` need no conversion.
            const qint64 at = file.append(values);
            if (deleted.contains(i))
                file.setDeleted(at, true);
        }
    }

    // Checks one compacted table: its live records as they were, none deleted, the backup equal to
    // the old file byte for byte.
    static void expectCompacted(const QString& path, const QList<QByteArray>& live, const QByteArray& old,
                                const QString& bak) {
        SCOPED_TRACE(path.toStdString());
        // Reads the deleted rows too: equality with the live list then proves that the marked rows
        // are gone, that the rest kept their order, and that no new row is marked.
        EXPECT_EQ(recordsOf(path, false), live);
        EXPECT_EQ(bytesOf(bak), old);
    }

    // Declared first and so destroyed last: the connections below it are closed before the
    // temporary folder is removed.
    QTemporaryDir dir;
    QString folder, ndiFolder;
    ia::ScriptedInteraction ui;
    std::unique_ptr<sql::Connection> data, ndi;
};

// A backup takes the table's name with .Bak in place of the extension, or added when there is
// none. The year is two digits with the zero kept, so 2105 gives 05. The day folder counts from
// Sunday: 19 May 2024 is a Sunday and gives 1, the Saturday after it gives 7.
TEST(MaintenanceNames, BackupYearAndDayFolder) {
    EXPECT_EQ(bakName("QV.dbf"), "QV.Bak");
    EXPECT_EQ(bakName("Zvdb_24.dbf"), "Zvdb_24.Bak");
    EXPECT_EQ(bakName("Budget"), "Budget.Bak");
    EXPECT_EQ(yearDigits(QDate(2024, 1, 1)), "24");
    EXPECT_EQ(yearDigits(QDate(2105, 12, 31)), "05");
    const struct {
        QDate day;
        QString folder;
    } days[] = {{QDate(2024, 5, 19), "1"}, {QDate(2024, 5, 20), "2"}, {QDate(2024, 5, 22), "4"},
                {QDate(2024, 5, 25), "7"}};
    for (const auto& d : days)
        EXPECT_EQ(dayFolderName(d.day), d.folder) << d.day.toString(Qt::ISODate).toStdString();
}

TEST_F(MaintenanceTest, DocumentCompactionKeepsTheLiveRowsAndBacksUpEachTable) {
    // The deleted rows are placed to cover the edges: the first row, none at all, one in the
    // middle and the last, every row, and each second one.
    const struct {
        QString table, onDisk, bak;
        int rows;
        QSet<int> deleted;
    } tables[] = {
        {"Order.dbf", "Order.dbf", "Order.Bak", 4, {1}},
        {"Vdd.dbf", "Vdd.dbf", "Vdd.Bak", 3, {}},
        {"URZB.dbf", "URZB.dbf", "URZB.Bak", 5, {2, 5}},
        {"FINZB.dbf", "FINZB.dbf", "FINZB.Bak", 2, {1, 2}},
        // The table and its old backup in other spellings: each stays one file.
        {"QV.dbf", "qv.dbf", "qv.bak", 7, {2, 4, 6}},
    };
    // Just the spelling qv.dbf may remain, or the command could pick the other file and the test
    // would prove nothing about spellings.
    QFile::remove(inData("QV.dbf"));
    QFile(inData("qv.bak")).open(QIODevice::WriteOnly);
    QList<QList<QByteArray>> live;
    QList<QByteArray> old;
    for (const auto& t : tables) {
        fillTable(inData(t.onDisk), t.table, t.rows, t.deleted);
        // Rows and bytes are both taken before the command, for afterwards the file under this
        // name is another one.
        live << recordsOf(inData(t.onDisk), true);
        old << bytesOf(inData(t.onDisk));
    }

    CompressDocuments(*data);

    for (int i = 0; i < int(std::size(tables)); ++i) {
        expectCompacted(inData(tables[i].onDisk), live[i], old[i], inData(tables[i].bak));
        // The new table and the new backup take the spelling found on disk, and no second file
        // appears beside them.
        EXPECT_EQ(spellings(folder, tables[i].table), QStringList{tables[i].onDisk});
        EXPECT_EQ(spellings(folder, tables[i].bak), QStringList{tables[i].bak});
    }
    // Seven rows less the three deleted. The figure is stated so that the comparisons above cannot
    // agree on two empty lists.
    EXPECT_EQ(live[4].size(), 4);
    // Compaction fills a copy of the template, so the finished table has the template's layout.
    EXPECT_EQ(dbf::DbfFile(inData("qv.dbf"), dbf::DbfFile::ReadOnly).signature(),
              dbf::DbfFile(inData("Zplat.Dbf"), dbf::DbfFile::ReadOnly).signature());
    // The work tables are renamed into place or removed; one left behind would look like a table
    // of the folder.
    for (const char* work : {"OrderTmp.Dbf", "VddTmp.Dbf", "UrzbTmp.Dbf", "FinzbTmp.Dbf", "QvTmp.Dbf"})
        EXPECT_FALSE(files::exists(inData(work))) << work;
    // The groups run in this order: the first opens the message window, the others add a line, and
    // one call hides it at the end.
    EXPECT_EQ(ui.windowCalls(),
              (QList<WindowCall>{{"showMessageWindow", "Виконується стиснення бази розпоряджень!"},
                                 {"addMessageLine", "Виконується стиснення бази розподілів!"},
                                 {"addMessageLine", "Виконується стиснення бази юридичних зобов\"язань!"},
                                 {"addMessageLine", "Виконується стиснення бази фінанс. зобов\"язань!"},
                                 {"addMessageLine", "Виконується стиснення бази платіжних документів!"},
                                 {"hideMessageWindow", ""}}));
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Message, "MIRVOLKA", "Базу документів стиснуто успішно !"}}));

    // The connection reads the new files, not what it saw before.
    ui.clearShown();
    CompressDocuments(*data);
    // The second run finds no deleted rows, so the same four come through unchanged.
    EXPECT_EQ(recordsOf(inData("qv.dbf"), false), live[4]);
    EXPECT_EQ(ui.texts(), QStringList{"Базу документів стиснуто успішно !"});
}

// One group fails while the other four finish: the failed table keeps its bytes, the rest are
// compacted with backups, and the one box shown is the error.
TEST_F(MaintenanceTest, AFailedGroupLeavesItsTableWholeAndIsNeverReportedAsSuccess) {
    // The backup is blocked by a folder of the same name, a failure that strikes before the table
    // may be replaced.
    const struct {
        QString blocked;  // a folder where the group's backup must go
        QString failing;  // the table left as it was
        bool windowHidden;
    } cases[] = {
        {"Vdd.Bak", "Vdd.dbf", true},
        // The last group failing leaves the message window open, its error shown instead.
        {"QV.Bak", "QV.dbf", false},
    };
    const QStringList tables{"Order.dbf", "Vdd.dbf", "URZB.dbf", "FINZB.dbf", "QV.dbf"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked.toStdString());
        QMap<QString, QByteArray> old;
        QMap<QString, QList<QByteArray>> live;
        for (const QString& t : tables) {
            // Backups from the previous case would otherwise stand in the way of the folder made
            // below, and could pass for new ones.
            QFile::remove(inData(bakName(t)));
            fillTable(inData(t), t, 3, {2});
            old[t] = bytesOf(inData(t));
            live[t] = recordsOf(inData(t), true);
        }
        ASSERT_TRUE(QDir(folder).mkdir(c.blocked));
        // A recorder of its own for this case; from its declaration on it receives the boxes and
        // window calls, so the counts below start at zero.
        ia::ScriptedInteraction run;

        CompressDocuments(*data);

        for (const QString& t : tables) {
            if (t == c.failing)
                EXPECT_EQ(bytesOf(inData(t)), old[t]) << t.toStdString();
            else
                expectCompacted(inData(t), live[t], old[t], inData(bakName(t)));
        }
        // Compared as a whole list: the error is there and the message of success is not.
        EXPECT_EQ(run.shown(), (QList<Shown>{{ia::BoxKind::Message, "MIRVOLKA",
                                              "Не вдається створити файл " + QDir::toNativeSeparators(inData(c.blocked)) + "."}}));
        // Six calls are the opening, four added lines and the hiding. When the last group fails
        // the hiding does not come, which leaves five.
        EXPECT_EQ(run.windowCalls().size(), c.windowHidden ? 6 : 5);
        EXPECT_EQ(run.messageWindowVisible(), !c.windowHidden);
        // The blocking folder is taken away so that the next case can write this backup.
        ASSERT_TRUE(QDir(inData(c.blocked)).removeRecursively());
    }
}

// Whether a book is compacted depends on its template: with the template gone the book is passed
// over without a message, and the others still run.
TEST_F(MaintenanceTest, BookCompactionRunsWhereTheTemplateExists) {
    const QStringList allLines{
        "Виконується стиснення довідника рахунків(видат.)!",     "Виконується стиснення довідника рахунків (розп.)!",
        "Виконується стиснення довідника рахунків(розп.)!",      "Виконується стиснення довідника мережі(файл Fpo.dbf)!",
        "Виконується стиснення довідника отримувачів!",          "Виконується стиснення довідника фондів!",
        "Виконується стиснення довідника бюджетів!",             "Виконується стиснення довідника призн. платежу!"};
    // `ndiBook` tells which folder holds the table and its template; Fpo.dbf is the one that lies
    // in the data folder.
    const struct {
        QString table;
        bool ndiBook;
        QString templ;
    } books[] = {{"Accounts.dbf", true, "ZAccount.dbf"}, {"AccDistr.dbf", true, "ZAccount.dbf"},
                 {"AccDisKr.dbf", true, "ZAccDist.dbf"}, {"Fpo.dbf", false, "Zfpo.dbf"},
                 {"Otrim.dbf", true, "ZOtrim.dbf"},     {"Rsk.dbf", true, "ZRsk.dbf"},
                 {"Budget.dbf", true, "ZBudget.dbf"},   {"Bnp.dbf", true, "ZBnp.dbf"}};
    // ZAccount.dbf serves the first two books, so its absence takes both out. In the third case
    // Fpo and Bnp drop out as well, which leaves 2, 4, 5 and 6.
    const struct {
        QStringList missing;  // templates taken away
        QList<int> running;   // the books compacted
    } cases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{"ZBudget.dbf"}, {0, 1, 2, 3, 4, 5, 7}},
        {{"ZAccount.dbf", "Zfpo.dbf", "ZBnp.dbf"}, {2, 4, 5, 6}},
        {{"ZAccount.dbf", "ZAccDist.dbf", "Zfpo.dbf", "ZOtrim.dbf", "ZRsk.dbf", "ZBudget.dbf", "ZBnp.dbf"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.join(',').toStdString());
        fixture::makeDataFolder(folder);  // the templates back
        QList<QByteArray> old;
        QList<QList<QByteArray>> live;
        for (const auto& b : books) {
            const QString path = b.ndiBook ? inNdi(b.table) : inData(b.table);
            // Cuts the four characters of the extension, so Rsk.dbf leads to Rsk.Bak; the file is
            // removed in whatever spelling it has.
            QFile::remove(files::resolve(path.chopped(4) + ".Bak"));
            // Fpo's rows carry Ips 1..5; none is 3 after the deletion of row 3.
            fillTable(path, b.table, 5, {1, 3});
            old << bytesOf(path);
            // Taken from the file rather than written out by hand, so the expectation holds for
            // each of the eight layouts.
            live << recordsOf(path, true);
        }
        for (const QString& t : c.missing)
            QFile::remove(t == "Zfpo.dbf" ? inData(t) : inNdi(t));
        ia::ScriptedInteraction run;

        // Needs both connections, because Fpo.dbf lies in the data folder and the rest in NDI.
        CompressBooks(*ndi, *data);

        // The expected calls are built from the books that run: the first of them opens the window
        // whichever book it is, and the following ones add their lines.
        QList<WindowCall> calls;
        for (int i = 0; i < int(std::size(books)); ++i) {
            const auto& b = books[i];
            const QString path = b.ndiBook ? inNdi(b.table) : inData(b.table);
            const QString bak = path.chopped(4) + ".Bak";
            if (c.running.contains(i)) {
                expectCompacted(path, live[i], old[i], bak);
                calls << WindowCall{calls.isEmpty() ? "showMessageWindow" : "addMessageLine", allLines[i]};
            } else {
                // A book without its template must stay as it was, deleted rows included, and get
                // no backup.
                EXPECT_EQ(bytesOf(path), old[i]) << b.table.toStdString();
                EXPECT_FALSE(files::exists(bak)) << b.table.toStdString();
            }
        }
        // With every template gone there is nothing to do, so neither the message window nor the
        // closing box appears.
        if (!c.running.isEmpty())
            calls << WindowCall{"hideMessageWindow", ""};
        EXPECT_EQ(run.windowCalls(), calls);
        EXPECT_EQ(run.texts(), c.running.isEmpty() ? QStringList() : QStringList{"Базу довідників стиснуто успішно !"});
    }
}

// The network drops rows whose state is 3 even when they are not marked as deleted. A blank state
// is not 3, but a plain comparison with a blank value could lose such a row, so it is tried
// explicitly.
TEST_F(MaintenanceTest, TheNetworkKeepsRowsWithABlankState) {
    const QString path = inData("Fpo.dbf");
    {
        // The block closes the file before the compaction replaces it.
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        // Six rows with the states 0, 3, blank, 50, 3 and 1. The last column numbers them from 1
        // to 6, so the survivors can be identified.
        for (const QVariant& ips : {QVariant(0), QVariant(3), QVariant(), QVariant(50), QVariant(3), QVariant(1)})
            file.append({QVariant(), ips, 750, QVariant(), QVariant(), QVariant(), file.recordCount() + 1});
        // The sixth row has a state that would be kept, so it goes for its mark alone.
        file.setDeleted(5, true);
    }
    CompressBooks(*ndi, *data);
    QList<QVariant> states, units;
    const dbf::DbfFile file(path, dbf::DbfFile::ReadOnly);
    for (qint64 i = 0; i < file.recordCount(); ++i) {
        states << file.readValues(i)[1];
        units << file.readValues(i)[6];
    }
    // Rows 2 and 5 went for their state and row 6 for its mark. What remains is 1, 3 and 4, with
    // the blank still blank rather than turned into 0.
    EXPECT_EQ(states, (QList<QVariant>{qint64(0), QVariant(), qint64(50)}));
    EXPECT_EQ(units, (QList<QVariant>{qint64(1), qint64(3), qint64(4)}));
    EXPECT_EQ(ui.texts(), QStringList{"Базу довідників стиснуто успішно !"});
}

// The columns are matched by name and not by position, so a number does not land in a text field
// when the order differs from the template.
TEST_F(MaintenanceTest, ATableOfAnotherLayoutIsFilledByColumnName) {
    // An older Rsk.dbf: its columns in another order and without TAG.
    dbf::DbfFile::create(inNdi("Rsk.dbf"), {{"NSK", 'C', 40}, {"SK", 'N', 2}});
    {
        dbf::DbfFile file(inNdi("Rsk.dbf"), dbf::DbfFile::ReadWrite);
        file.append({"Загальний фонд", 1});
        file.append({"Вилучений", 9});
        file.append({"Спеціальний фонд", 2});
        // The positions count from zero, so this marks the second row, the one with 9.
        file.setDeleted(1, true);
    }
    const QByteArray old = bytesOf(inNdi("Rsk.dbf"));

    CompressBooks(*ndi, *data);

    const dbf::DbfFile file(inNdi("Rsk.dbf"), dbf::DbfFile::ReadOnly);
    // The result has the template's layout, not the one the table came with.
    EXPECT_EQ(file.signature(), dbf::DbfFile(inNdi("ZRsk.dbf"), dbf::DbfFile::ReadOnly).signature());
    ASSERT_EQ(file.recordCount(), 2);
    // The number stands first now, as in the template, and TAG is blank because the old table had
    // nothing to put there.
    EXPECT_EQ(file.readValues(0), (QVariantList{qint64(1), "Загальний фонд", QVariant()}));
    EXPECT_EQ(file.readValues(1), (QVariantList{qint64(2), "Спеціальний фонд", QVariant()}));
    // The backup keeps the old layout as well, since it is the old file itself.
    EXPECT_EQ(bytesOf(inNdi("Rsk.Bak")), old);
    EXPECT_EQ(ui.texts(), QStringList{"Базу довідників стиснуто успішно !"});
}

// Copying would lose data in both cases, a whole column or the end of a name, so the group has to
// fail rather than drop or cut anything.
TEST_F(MaintenanceTest, ATemplateThatCannotHoldTheTableLeavesTheTableAsItWas) {
    // Rsk.dbf with one more column than its template, or a name longer than the template's field.
    const struct {
        // Each case has its own layout and one row. The second row holds 55 letters, which its own
        // field of 60 takes.
        QVector<dbf::Field> layout;
        QVariantList row;
        QString error;  // a part of the message
    } cases[] = {
        {{{"SK", 'N', 2}, {"NSK", 'C', 40}, {"TAG", 'N', 2}, {"EXTRA", 'C', 5}},
         {1, "Загальний фонд", 0, "x"},
         "немає поля EXTRA таблиці Rsk.dbf"},
        {{{"SK", 'N', 2}, {"NSK", 'C', 60}, {"TAG", 'N', 2}}, {1, QString(55, u'ф'), 0}, "NSK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        QFile::remove(inNdi("Rsk.Bak"));
        dbf::DbfFile::create(inNdi("Rsk.dbf"), c.layout);
        // The temporary object closes the file at the end of this statement, so the bytes read
        // next are complete.
        dbf::DbfFile(inNdi("Rsk.dbf"), dbf::DbfFile::ReadWrite).append(c.row);
        const QByteArray old = bytesOf(inNdi("Rsk.dbf"));
        ia::ScriptedInteraction run;

        CompressBooks(*ndi, *data);

        EXPECT_EQ(bytesOf(inNdi("Rsk.dbf")), old);
        // The failure comes while the work table is being filled, before anything is done to the
        // table, so there is no backup to find.
        EXPECT_FALSE(files::exists(inNdi("Rsk.Bak")));
        EXPECT_FALSE(files::exists(inNdi("RskTmp.Dbf")));  // no work table is left in the folder
        EXPECT_TRUE(files::exists(inNdi("Budget.Bak")));  // the next group ran
        // Just the one box: the other groups finished, yet with one failure no success is
        // announced.
        ASSERT_EQ(run.shown().size(), 1);
        EXPECT_EQ(run.shown()[0].kind, ia::BoxKind::Message);
        EXPECT_TRUE(run.shown()[0].text.contains(c.error)) << run.shown()[0].text.toStdString();
        // The failing book is not the last in the order here, and the message window is hidden at
        // the end.
        EXPECT_EQ(run.windowCalls().last(), (WindowCall{"hideMessageWindow", ""}));
    }
}

// The table names carry the year of the set date, so with 2024 the files ending in _24 are taken
// and Zvdb_23.dbf keeps its bytes and gets no backup.
TEST_F(MaintenanceTest, YearTablesOfTheCurrentYearAreCompacted) {
    const QStringList lines{
        "Виконується стиснення бази річного кошторису та помісячного плану!",
        "Виконується стиснення бази змін зведеного кошторису та помісячного плану за довідками Мінфіну!",
        "Виконується стиснення бази змін зведеного кошторису та помісячного плану за довідками ГРК!",
        "Виконується стиснення бази інших надходжень ( інші доходи, фінансування )!"};
    // The setting Vrosp decides about the fourth group: with інд. the other receipts are
    // compacted, with звед. they are left alone.
    const struct {
        QString vrosp;
        bool otherReceipts;
    } cases[] = {{"інд.", true}, {"звед.", false}};
    // Only some of the year's tables exist; last year's are never touched.
    const struct {
        // The table name and its layout are listed apart, because several tables of a year share
        // one layout.
        QString table, layout;
        bool compacted;  // when its group runs
    } tables[] = {{"Zvdb_24.dbf", "Zzdb", true},    {"Zpdb_24.dbf", "Zzdb", true}, {"Zminv_24.dbf", "Zmin", true},
                  {"Zmglp_24.dbf", "Zmin", true},   {"Zvdbf_24.dbf", "Zzdbf", true},
                  {"Zvdb_23.dbf", "Zzdb", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vrosp.toStdString());
        settings().Vrosp = c.vrosp;
        QList<QByteArray> old;
        QList<QList<QByteArray>> live;
        for (const auto& t : tables) {
            QFile::remove(inData(bakName(t.table)));
            fillTable(inData(t.table), t.layout, 4, {1, 3});
            old << bytesOf(inData(t.table));
            live << recordsOf(inData(t.table), true);
        }
        ia::ScriptedInteraction run;

        CompressYearTables(*data);

        for (int i = 0; i < int(std::size(tables)); ++i) {
            // Last year's table is out in both cases; Zvdbf_24.dbf is in just when the other
            // receipts are.
            const bool compacted = tables[i].compacted && (tables[i].layout != "Zzdbf" || c.otherReceipts);
            if (compacted) {
                expectCompacted(inData(tables[i].table), live[i], old[i], inData(bakName(tables[i].table)));
            } else {
                EXPECT_EQ(bytesOf(inData(tables[i].table)), old[i]) << tables[i].table.toStdString();
                EXPECT_FALSE(files::exists(inData(bakName(tables[i].table))));
            }
        }
        // All four lines appear in both cases, also for the group that leaves its table alone, and
        // a year table that does not exist raises no error.
        EXPECT_EQ(run.windowCalls(), (QList<WindowCall>{{"showMessageWindow", lines[0]},
                                                        {"addMessageLine", lines[1]},
                                                        {"addMessageLine", lines[2]},
                                                        {"addMessageLine", lines[3]},
                                                        {"hideMessageWindow", ""}}));
        EXPECT_EQ(run.texts(), QStringList{"Базу кошторисів та помісячних планів стиснуто успішно !"});
    }

    // Each failed year group is shown, the next runs, and the end is no success.
    QFile::remove(inData("Zmin.Dbf"));
    // Declared after the loop, so it receives the messages of the failing run alone.
    ia::ScriptedInteraction failing;
    CompressYearTables(*data);
    const QString missing = "Файл " + QDir::toNativeSeparators(inData("Zmin.Dbf")) + " не знайдено.";
    // The same text twice: Zminv_24.dbf and Zmglp_24.dbf belong to two groups that use this one
    // template, and each group reports its own failure.
    EXPECT_EQ(failing.texts(), QStringList({missing, missing}));
    // The opening, three added lines and the hiding: the two failures did not stop the groups
    // after them.
    EXPECT_EQ(failing.windowCalls().size(), 5);
    EXPECT_TRUE(files::exists(inData("Zvdb_24.Bak")));
}

// Goes through the outcomes in turn: everything archived, one table absent, nothing archived, and
// no archive folder to write to.
TEST_F(MaintenanceTest, DocumentsAreArchivedUnderTheNamesOfTheList) {
    // The spelling of the list: on disk the tables are Vdd.dbf and Order.dbf, but their copies are
    // named VDD.dbf and ORDER.dbf.
    const QStringList names{"URZB.dbf", "FINZB.dbf", "QV.dbf", "VDD.dbf", "VDDARH.dbf", "ORDER.dbf"};
    fillTable(inData("Vdd.dbf"), "Vdd", 3);
    // One row is marked as deleted, because an archive copies the file as it is and must not
    // compact it on the way.
    fillTable(inData("Order.dbf"), "Order", 2, {1});
    // Last run's copy in another spelling is replaced, not doubled.
    ASSERT_TRUE(QDir(folder).mkdir("ARCHIVE"));
    // The content differs from the present Vdd.dbf, so a copy that was not replaced would show up
    // in the comparison.
    ASSERT_TRUE(QFile::copy(inData("Zvdd.Dbf"), inData("ARCHIVE/Vdd.dbf")));

    ArchiveDocuments(folder);

    for (const QString& n : names) {
        // One file for each name; the earlier Vdd.dbf must not stay beside the new VDD.dbf.
        EXPECT_EQ(spellings(inData("ARCHIVE"), n).size(), 1) << n.toStdString();
        EXPECT_EQ(bytesOf(inData("ARCHIVE/" + n)), bytesOf(inData(n))) << n.toStdString();
    }
    // The paths as this system writes them.
    EXPECT_EQ(ui.texts(), QStringList{"Базу документів збережено в архів!\r\nARCHIVE/URZB.dbf,\r\nARCHIVE/FINZB.dbf,\r\n"
                                      "ARCHIVE/QV.dbf,\r\nARCHIVE/VDD.dbf,\r\nARCHIVE/VDDARH.dbf,\r\nARCHIVE/ORDER.dbf"});

    // A missing table is left out and named; the others are archived all the same, and its
    // earlier copy stays.
    const QByteArray earlier = bytesOf(inData("ARCHIVE/FINZB.dbf"));
    // Taken away after a successful run, so that an earlier archive copy exists which could be
    // damaged.
    QFile::remove(inData("FINZB.dbf"));
    ui.clearShown();
    ArchiveDocuments(folder);
    for (const QString& n : names) {
        if (n != "FINZB.dbf")
            EXPECT_EQ(bytesOf(inData("ARCHIVE/" + n)), bytesOf(inData(n))) << n.toStdString();
    }
    // The absent table's copy from the first run is the last one there is, so it must come through
    // unchanged.
    EXPECT_EQ(bytesOf(inData("ARCHIVE/FINZB.dbf")), earlier);
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Message, "MIRVOLKA",
                                         "Базу документів збережено в архів частково!\r\nЗбережено:\r\n"
                                         "ARCHIVE/URZB.dbf,\r\nARCHIVE/QV.dbf,\r\nARCHIVE/VDD.dbf,\r\n"
                                         "ARCHIVE/VDDARH.dbf,\r\nARCHIVE/ORDER.dbf\r\nНе збережено:\r\nФайл " +
                                             QDir::toNativeSeparators(inData("FINZB.dbf")) +
                                             " не знайдено.\r\nЇхні копії, збережені в архіві раніше, залишено "
                                             "без змін."}}));
    // None saved: nothing is said to be.
    for (const QString& n : names)
        QFile::remove(files::resolve(inData(n)));
    ui.clearShown();
    ArchiveDocuments(folder);
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith("Базу документів в архів не збережено!\r\nНе збережено:\r\nФайл "))
        << ui.texts()[0].toStdString();
    // One line of error for each of the six tables: the first failure does not end the run.
    EXPECT_EQ(ui.texts()[0].count("не знайдено."), 6);
    // The search respects case, so it does not find the "Не збережено:" that the text does
    // contain.
    EXPECT_FALSE(ui.texts()[0].contains("Збережено:"));

    // An archive folder that cannot be made is the folder check's error; nothing is copied.
    ASSERT_TRUE(QDir(inData("ARCHIVE")).removeRecursively());
    // An ordinary file takes the name of the folder, so the folder cannot be made.
    QFile(inData("ARCHIVE")).open(QIODevice::WriteOnly);
    ui.clearShown();
    // Here the command throws instead of showing a box of its own; the caller has to turn the
    // exception into one.
    EXPECT_THROW(ArchiveDocuments(folder), DirectoryError);
    EXPECT_TRUE(ui.shown().isEmpty());
}

// The folder is named after the day of the week, so it is used again after seven days and holds
// the tables of the latest such day.
TEST_F(MaintenanceTest, YearTablesAreArchivedIntoTheFolderOfTheDay) {
    const QStringList tables{"Zvdb_24.dbf", "Zminv_24.dbf", "Zmglp_24.dbf"};
    const QDate sunday(2024, 5, 19);
    // Two Sundays, both with folder 1. The tables have 19 % 9 = 1 row on the first and 26 % 9 = 8
    // on the second, so a copy left from the first week cannot pass for a new one.
    for (const QDate& day : {sunday, sunday.addDays(7)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        setToday(day);
        for (const QString& t : tables)
            fillTable(inData(t), t.startsWith("Zvdb") ? "Zzdb" : "Zmin", day.day() % 9, {1});
        // A table of last year lies beside the others; the count of files in the folder shows that
        // it was not taken along.
        fillTable(inData("Zvdb_23.dbf"), "Zzdb", 1);
        ia::ScriptedInteraction run;

        ArchiveYearTables(folder);

        for (const QString& t : tables)
            EXPECT_EQ(bytesOf(inData("1/" + t)), bytesOf(inData(t))) << t.toStdString();
        EXPECT_EQ(QDir(inData("1")).entryList(QDir::Files).size(), tables.size());
        EXPECT_EQ(run.texts(), QStringList{"Базу кошторисів та поміс.планів збережено в архів до каталогу " +
                                          QDir::toNativeSeparators(inData("1")) + " "});
    }

    // A day folder that cannot be made is shown by the archive's own box; nothing is copied.
    setToday(sunday.addDays(1));
    // The day is now a Monday, whose folder is 2, and a file of that name stands in the way.
    QFile(inData("2")).open(QIODevice::WriteOnly);
    ia::ScriptedInteraction failing;
    ArchiveYearTables(folder);
    // Unlike the archive of the documents, this command shows the failure itself and returns
    // normally.
    EXPECT_EQ(failing.shown(), (QList<Shown>{{ia::BoxKind::Message, "MIRVOLKA",
                                         "Помилка утворення каталогу: " + inData("2")}}));
}

// Runs the window through nothing ticked, a No, two tables and all six. A cleared table becomes a
// copy of its template and its old bytes go to the backup; a table not ticked keeps its bytes.
TEST_F(MaintenanceTest, ClearingEmptiesTheTickedTablesInItsOrder) {
    // Ties each table to its check box, template and backup. The spellings differ between table
    // and backup, as in Vdd.dbf and VDD.Bak, and two tables share Zvdd.Dbf.
    const struct {
        QString table, bak, templ, box;
    } tables[] = {{"URZB.dbf", "URZB.Bak", "Zurzb1.Dbf", "cxCheckBox1"},
                  {"FINZB.dbf", "FINZB.Bak", "Zfinzb.Dbf", "cxCheckBox2"},
                  {"QV.dbf", "Qv.Bak", "Zplat.Dbf", "cxCheckBox3"},
                  {"Vdd.dbf", "VDD.Bak", "Zvdd.Dbf", "cxCheckBox4"},
                  {"Order.dbf", "ORDER.Bak", "Zorder.Dbf", "cxCheckBox5"},
                  {"VddArh.dbf", "VDDARH.Bak", "Zvdd.Dbf", "cxCheckBox6"}};
    // The list follows the command's own order and not that of the boxes: box 6 is VDDARH, yet it
    // comes before ORDER of box 5.
    const struct {
        QStringList ticked;
        bool yes;
        QStringList list;  // the lines of the message; empty: no question or No
    } cases[] = {
        {{}, true, {}},
        {{"cxCheckBox5", "cxCheckBox6"}, false, {}},
        {{"cxCheckBox5", "cxCheckBox6"}, true, {"VDDARH.dbf ", "ORDER.dbf "}},
        {{"cxCheckBox1", "cxCheckBox2", "cxCheckBox3", "cxCheckBox4", "cxCheckBox5", "cxCheckBox6"},
         true,
         {"URZB.dbf ", "FINZB.dbf ", "QV.dbf ", "VDD.dbf ", "VDDARH.dbf ", "ORDER.dbf "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.join(',').toStdString());
        QMap<QString, QByteArray> old;
        for (const auto& t : tables) {
            // Removes the backup in whatever spelling the last case left it, so that one found
            // later was made in this case.
            for (const QString& e : spellings(folder, t.bak))
                QFile::remove(inData(e));
            fillTable(inData(t.table), t.table, 3, {2});
            old[t.table] = bytesOf(inData(t.table));
        }
        QFile(inData("order.bak")).open(QIODevice::WriteOnly);  // last clearing's, in another spelling
        ia::ScriptedInteraction run;
        // With nothing ticked no question is asked, and an answer queued for it would remain
        // unused and fail the check of scriptDone().
        if (!c.ticked.isEmpty())
            run.answer(c.yes);
        // Runs while ShowClear waits in the window, so the boxes are ticked and the button pressed
        // inside this handler.
        run.onModal("frmClear", [&](QDialog* d) {
            auto* w = qobject_cast<TfrmClear*>(d);
            EXPECT_EQ(w->windowTitle(), "Виберіть базу для очищення");
            for (const QString& box : c.ticked)
                w->findChild<QCheckBox*>(box)->setChecked(true);
            w->btOK->click();
            // The window closes as accepted in all four cases, even with nothing ticked or after a
            // No.
            EXPECT_EQ(w->result(), QDialog::Accepted);
            return w->result();
        });

        ShowClear(folder);

        EXPECT_TRUE(run.scriptDone());
        // An empty list stands for both ways of clearing nothing, so the two need no separate
        // branches below.
        const bool cleared = !c.list.isEmpty();
        QStringList texts;
        if (!c.ticked.isEmpty())
            texts << "Ви дійсно бажаєте очистити відмічені бази документів?";
        if (cleared)
            texts << "Бази документів \r\n" + c.list.join("\r\n") + "\r\nочищено від записів!";
        EXPECT_EQ(run.texts(), texts);
        for (const auto& t : tables) {
            const bool ticked = cleared && c.ticked.contains(t.box);
            // A cleared table is the template byte for byte, and not merely a table without rows.
            EXPECT_EQ(bytesOf(inData(t.table)), ticked ? bytesOf(inData(t.templ)) : old[t.table]) << t.table.toStdString();
            if (ticked) {
                EXPECT_EQ(bytesOf(inData(t.bak)), old[t.table]) << t.bak.toStdString();
            }
            EXPECT_EQ(spellings(folder, t.table).size(), 1);
            // At most one: a table that was not cleared may have no backup, and order.bak must be
            // replaced rather than joined by ORDER.Bak.
            EXPECT_LE(spellings(folder, t.bak).size(), 1);
        }
    }
}

// The tables are cleared one after another, here URZB, QV and Vdd. QV is absent, so the run stops
// in the middle: the first stays cleared, the third is not reached.
TEST_F(MaintenanceTest, AFailedClearingStopsThereAndKeepsWhatWasCleared) {
    for (const char* t : {"URZB.dbf", "Vdd.dbf"})
        fillTable(inData(t), t, 2);
    const QByteArray oldVdd = bytesOf(inData("Vdd.dbf"));
    QFile::remove(inData("QV.dbf"));
    // The window is used without being shown; calling the handler of its button is enough.
    TfrmClear window(folder);
    window.cxCheckBox1->setChecked(true);
    window.cxCheckBox3->setChecked(true);
    window.cxCheckBox4->setChecked(true);
    ui.answer(true);

    window.btOKClick();

    EXPECT_EQ(bytesOf(inData("URZB.dbf")), bytesOf(inData("Zurzb1.Dbf")));
    // The failed step must not create the absent table from its template, nor a backup of
    // something that was not there.
    EXPECT_FALSE(files::exists(inData("QV.dbf")));
    EXPECT_FALSE(files::exists(inData("Qv.Bak")));
    EXPECT_EQ(bytesOf(inData("Vdd.dbf")), oldVdd);
    EXPECT_FALSE(files::exists(inData("VDD.Bak")));
    // The question and the error are the two boxes. The list of cleared tables is not shown,
    // although URZB was in fact cleared.
    EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Warning, "Warning",
                                         "Ви дійсно бажаєте очистити відмічені бази документів?"},
                                        {ia::BoxKind::Message, "MIRVOLKA",
                                         "Файл " + QDir::toNativeSeparators(inData("QV.dbf")) + " не знайдено."}}));
}

// A template that does not read whole (or is missing) stops the clearing before any table or
// backup is touched: cleared twice, URZB keeps its rows and URZB.Bak what it held; the template is
// named and nothing is said to be cleared.
TEST_F(MaintenanceTest, AClearingWithADamagedTemplateNamesItAndKeepsTablesAndBackups) {
    // Table and backup get different numbers of rows, 6 against 4 and 2 against 1, so a copy of
    // one over the other would change the bytes.
    fillTable(inData("URZB.dbf"), "URZB.dbf", 6);
    fillTable(inData("URZB.Bak"), "URZB.dbf", 4);
    fillTable(inData("QV.dbf"), "QV.dbf", 2);
    fillTable(inData("Qv.Bak"), "QV.dbf", 1);
    const QStringList kept{"URZB.dbf", "URZB.Bak", "QV.dbf", "Qv.Bak"};
    QMap<QString, QByteArray> before;
    for (const QString& f : kept)
        before[f] = bytesOf(inData(f));
    // Kept to bring the template back before each damage, because the damages are made one after
    // another in the same file.
    const QByteArray sound = bytesOf(inData("Zurzb1.Dbf"));
    const auto restore = [&] {
        QFile f(inData("Zurzb1.Dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sound);
    };
    const auto clearTwice = [&](const QString& why, const QString& told) {
        SCOPED_TRACE(why.toStdString());
        ia::ScriptedInteraction run;
        // The second round matters most: had the first emptied URZB.dbf, the second would copy
        // that empty table over the backup and the rows would be gone for good.
        for (int round = 0; round < 2; ++round) {
            TfrmClear window(folder);
            window.cxCheckBox1->setChecked(true);
            // The template of QV is in order, yet QV must stay untouched too, for the templates
            // are checked before the first table is changed.
            window.cxCheckBox3->setChecked(true);
            run.answer(true);
            window.btOKClick();
        }
        for (const QString& f : kept)
            EXPECT_EQ(bytesOf(inData(f)), before[f]) << f.toStdString();
        // The table itself reads well, so no copy of it as a damaged file may appear.
        EXPECT_FALSE(files::exists(inData("URZB.dbf.damaged")));
        // Two boxes in each round, the question and then the error, which puts the errors at 1 and
        // 3.
        ASSERT_EQ(run.shown().size(), 4);
        for (int i : {1, 3}) {
            EXPECT_TRUE(run.shown()[i].text.startsWith(told)) << run.shown()[i].text.toStdString();
            EXPECT_FALSE(run.shown()[i].text.contains("очищено")) << run.shown()[i].text.toStdString();
        }
    };
    for (tablefile::Damage how : tablefile::kDamages) {
        restore();
        ASSERT_TRUE(tablefile::damageTable(inData("Zurzb1.Dbf"), how));
        clearTwice(tablefile::damageName(how), "Не вдалося прочитати шаблон " +
                                                   QDir::toNativeSeparators(inData("Zurzb1.Dbf")) +
                                                   ", тож із нього нічого не створено і нічого не змінено.\r\n");
    }
    // An absent template is tried after the damaged ones; it has a wording of its own but the same
    // effect on the tables.
    QFile::remove(inData("Zurzb1.Dbf"));
    clearTwice("missing", "Файл " + QDir::toNativeSeparators(inData("Zurzb1.Dbf")) + " не знайдено.");
}

// A table that does not read is cleared (it is the way back), but never copied over its backup:
// the backup keeps what it held, the damaged file is kept beside the table as found and named,
// and the new table reads back. A table whose count is lower than its records is such a table:
// every reader but this program reads it short, so a backup of it would read short.
TEST_F(MaintenanceTest, ClearingADamagedTableKeepsItsBackupAndTheFileAsFound) {
    // Three tables that fail in different ways. In the last the header counts 4 records while the
    // file holds 6, and the message has to give both numbers.
    const struct {
        const char* name;
        std::function<bool(const QString&)> damage;
        QString says;
    } cases[] = {
        {"record length +1",
         [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::RecordLengthPlusOne); }, {}},
        {"a field typed X", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::UnknownType); },
         "має в заголовку файлу тип «X»"},
        {"a count 2 too low", [](const QString& p) { return tablefile::countLess(p, 2); },
         "її заголовок каже 4 записи, а у файлі їх 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy kept by the previous case is removed, so the one compared below must come from
        // this clearing.
        QFile::remove(inData("URZB.dbf.damaged"));
        // The table has 6 rows and the backup 4, so a backup overwritten by the damaged table
        // could not go unnoticed.
        fillTable(inData("URZB.dbf"), "URZB.dbf", 6);
        fillTable(inData("URZB.Bak"), "URZB.dbf", 4);
        ASSERT_TRUE(c.damage(inData("URZB.dbf")));
        // The bytes are taken after the damage, since the file must be kept exactly as it was
        // found.
        const QByteArray damaged = bytesOf(inData("URZB.dbf"));
        const QByteArray backup = bytesOf(inData("URZB.Bak"));
        ia::ScriptedInteraction run;
        TfrmClear window(folder);
        window.cxCheckBox1->setChecked(true);
        run.answer(true);

        window.btOKClick();

        EXPECT_EQ(bytesOf(inData("URZB.dbf")), bytesOf(inData("Zurzb1.Dbf")));
        EXPECT_EQ(bytesOf(inData("URZB.Bak")), backup);
        EXPECT_EQ(bytesOf(inData("URZB.dbf.damaged")), damaged);
        // The question and one report: the clearing succeeds, and the note about the damaged table
        // is part of the same box.
        ASSERT_EQ(run.shown().size(), 2);
        const QString text = run.shown()[1].text;
        EXPECT_TRUE(text.startsWith("Бази документів \r\nURZB.dbf \r\nочищено від записів!\r\nТаблицю ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains("Копію " + QDir::toNativeSeparators(inData("URZB.Bak")) + " не замінено")) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(inData("URZB.dbf.damaged")))) << text.toStdString();
        // Opens the new table and goes through its records, which shows that the file reads and
        // holds none.
        EXPECT_TRUE(recordsOf(inData("URZB.dbf"), false).isEmpty());
    }
}

// The compaction's work table is made from the template: one that does not read is named, not
// the work table, no work table is left, and the table stays as it was.
TEST_F(MaintenanceTest, ACompactionWithADamagedTemplateNamesTheTemplate) {
    // A deleted row is included so that a compaction that went through would change the bytes.
    fillTable(inData("URZB.dbf"), "URZB.dbf", 3, {2});
    const QByteArray old = bytesOf(inData("URZB.dbf"));
    const QByteArray sound = bytesOf(inData("Zurzb1.Dbf"));
    for (tablefile::Damage how : tablefile::kDamages) {
        SCOPED_TRACE(tablefile::damageName(how));
        {
            // The block closes the file, so the sound template is fully written before it is
            // damaged again.
            QFile f(inData("Zurzb1.Dbf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(tablefile::damageTable(inData("Zurzb1.Dbf"), how));
        ia::ScriptedInteraction run;

        CompressDocuments(*data);

        EXPECT_EQ(bytesOf(inData("URZB.dbf")), old);
        QStringList texts;
        for (const Shown& s : run.shown())
            texts << s.text;
        // A single box also means that no success was announced, though the other groups were
        // compacted.
        ASSERT_EQ(texts.size(), 1) << texts.join(" / ").toStdString();
        EXPECT_TRUE(texts[0].startsWith("Не вдалося прочитати шаблон " + QDir::toNativeSeparators(inData("Zurzb1.Dbf"))))
            << texts[0].toStdString();
        // The user can do nothing with the name of a work table that is already gone, so the
        // message must not point to it.
        EXPECT_FALSE(texts[0].contains("UrzbTmp", Qt::CaseInsensitive)) << texts[0].toStdString();
        EXPECT_TRUE(spellings(folder, "UrzbTmp.Dbf").isEmpty());
    }
}

// Another copy of the program inserts rows one by one while this one compacts the table: the
// compaction holds the table's lock from its first read through the rename, and an insert that
// waited for it goes to the new file, so every row acknowledged to a writer is in the table once.
TEST_F(MaintenanceTest, RowsInsertedDuringCompactionsAreAllKeptOnce) {
    // Writer and sequence number together identify a row, so afterwards each acknowledged insert
    // can be looked for by itself.
    const QVector<dbf::Field> layout{{"WRITER", 'N', 2}, {"SEQ", 'N', 9}};
    dbf::DbfFile::create(inData("ZLog.Dbf"), layout);
    dbf::DbfFile::create(inData("Log.dbf"), layout);
    constexpr int kWriters = 2, kCompactions = 20;

    // Shared with the writers: the stop flag. Each writer leaves the sequence numbers it had
    // acknowledged, and the first error it met, in a file of its own.
    auto* stop = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    // The memory is mapped as shared because fork() copies ordinary memory: a flag set by the
    // parent in a normal variable would not reach the writers.
    ASSERT_NE(stop, MAP_FAILED);
    // The mapping is raw memory; the atomic object has to be constructed in it before the first
    // fork.
    new (stop) std::atomic<int>(0);
    std::vector<pid_t> writers;
    for (int w = 1; w <= kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not return into the test framework, or the remaining tests would run in
        // it a second time; it leaves through _exit at the end of this block.
        if (pid == 0) {
            QStringList acked;
            QString error;
            {
                // Each writer opens its own connection after the fork, as another copy of the
                // program would, instead of sharing one inherited from the parent. The block
                // closes it before the process leaves.
                sql::Connection connection(folder);
                sql::Query insert(connection, "INSERT INTO Log (WRITER, SEQ) VALUES (:w, :s)");
                for (int seq = 1; stop->load() == 0; ++seq) {
                    insert.bind("w", w);
                    insert.bind("s", seq);
                    try {
                        insert.exec();
                        // Noted after exec() has returned, so a number in this list is an insert
                        // the writer was told had succeeded.
                        acked << QString::number(seq);
                    } catch (const std::exception& e) {
                        // The writer goes on after an error and keeps the first one, which the
                        // parent reports and treats as a failure.
                        if (error.isEmpty())
                            error = QString::fromUtf8(e.what());
                    }
                }
            }
            // The first line is the error, empty when there was none, and the second holds the
            // numbers separated by spaces.
            QFile out(dir.filePath(QString("acked%1.txt").arg(w)));
            if (out.open(QIODevice::WriteOnly))
                out.write((error + "\n" + acked.join(' ')).toUtf8());
            // Closed by hand, so that the text reaches the disk before _exit.
            out.close();
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    // Twenty rounds with a pause of 30 ms give the writers at least 600 ms to insert between and
    // during the compactions. The condition of the odd rounds, SEQ > 0, is true for every row
    // because the numbers start at 1, so neither way may drop anything.
    for (int i = 0; i < kCompactions; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Both ways of filling the work table: record by record and through a statement.
        compactTable(*data, "Log.dbf", "ZLog.Dbf", "LogTmp.Dbf", i % 2 == 0 ? QString() : QString("SEQ > 0"));
    }
    // The writers see the flag before their next insert, finish the one in hand and then write
    // their lists.
    stop->store(1);
    for (pid_t pid : writers) {
        int status = 0;
        // The lists are complete once the processes have ended, so waiting has to come before
        // reading. A writer that crashed is caught by its exit status.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::munmap(stop, sizeof(std::atomic<int>));

    // Counts how often each pair of writer and number stands in the table; a row copied twice
    // gives 2.
    std::map<std::pair<int, int>, int> present;
    {
        const dbf::DbfFile table(inData("Log.dbf"), dbf::DbfFile::ReadOnly);
        for (qint64 i = 0; i < table.recordCount(); ++i) {
            const QVariantList v = table.readValues(i);
            ++present[{v[0].toInt(), v[1].toInt()}];
        }
    }
    std::set<std::pair<int, int>> acked;
    for (int w = 1; w <= kWriters; ++w) {
        // The text has one line break, hence two parts even when both are empty.
        const QList<QByteArray> parts = bytesOf(dir.filePath(QString("acked%1.txt").arg(w))).split('\n');
        ASSERT_EQ(parts.size(), 2);
        EXPECT_TRUE(parts[0].isEmpty()) << "writer " << w << ": " << parts[0].toStdString();
        for (const QByteArray& seq : parts[1].split(' '))
            if (!seq.isEmpty())
                acked.insert({w, seq.toInt()});
    }
    qint64 missing = 0, twice = 0, rows = 0;
    for (const auto& key : acked) {
        const auto it = present.find(key);
        // The comparison adds 1 when the key is absent and 0 otherwise.
        missing += it == present.end();
        twice += it != present.end() && it->second > 1;
    }
    for (const auto& [key, n] : present)
        rows += n;
    std::cout << "rows acknowledged " << acked.size() << ", in the table " << rows << ", missing " << missing
              << ", more than once " << twice << "\n";
    // Without a single acknowledged insert the checks below would hold trivially.
    EXPECT_GT(acked.size(), 0u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(rows, qint64(acked.size()));  // and nothing that was not acknowledged
}

// A killed compaction leaves hidden copies beside the table; the next one removes those of the
// table's backup, those of its work table whose process is gone, and the work copies of the
// table that a killed import left.
TEST_F(MaintenanceTest, CompactionRemovesTheCopiesAKilledOneLeft) {
    // The smallest table that can be compacted, with one row, so that the cleaning runs within an
    // ordinary compaction.
    const QVector<dbf::Field> layout{{"NAME", 'C', 10}};
    dbf::DbfFile::create(inData("ZLog.Dbf"), layout);
    dbf::DbfFile::create(inData("Log.dbf"), layout);
    dbf::DbfFile(inData("Log.dbf"), dbf::DbfFile::ReadWrite).append({"a"});
    // The test's own number stands for a process that is still alive, and `gone` for one that has
    // ended.
    const QString own = QString::number(::getpid());
    const QString gone = "99999999";  // above any process number the system gives
    // A hidden copy is named by a dot, the file it is for, process and counter, then .tmp. Copies
    // of the backup go whoever made them and in any case of letters; those of the work table go
    // when their process has ended. A name without the leading dot or without the process part, or
    // one of another table, stays.
    const struct {
        QString name;
        bool removed;
    } cases[] = {
        {".Log.Bak." + gone + "-0.tmp", true},
        {".Log.Bak." + own + "-3.tmp", true},  // no backup is written while the table is locked
        {".LOG.BAK." + gone + "-12.tmp", true},
        {".LogTmp.Dbf." + gone + "-1.tmp", true},
        {".LogTmp.Dbf." + own + "-1.tmp", false},  // may be another table's compaction at work
        {".Other.Bak." + gone + "-1.tmp", false},
        {".Log.dbf." + gone + "-1.tmp", false},
        {".Log.Bak.tmp", false},
        {"Log.Bak." + gone + "-1.tmp", false},
        // The work copy of a killed import into the table: imports write it under the same lock.
        {".Log.dbf.merge." + own + "-2.tmp", true},
        {".Other.dbf.merge." + gone + "-2.tmp", false},
    };
    for (const auto& c : cases) {
        QFile f(inData(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // The last argument is left out, so no condition limits the rows that are copied.
    compactTable(*data, "Log.dbf", "ZLog.Dbf", "LogTmp.Dbf");

    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(inData(c.name)), !c.removed) << c.name.toStdString();
    // The cleaning must not cost the table its own row.
    EXPECT_EQ(recordsOf(inData("Log.dbf"), true).size(), 1);
}

// Checks the wiring from the menu entries to the commands: an action out of place would show the
// first line of another command.
TEST_F(MaintenanceTest, TheMainWindowsMenusRunTheCommandsOnItsFolder) {
    Tdm module;
    // The books' connection comes first and the one of the documents second, in the same order as
    // CompressBooks takes them.
    module.setConnections(ndi.get(), data.get());
    TfrmMainForm form;
    entryPoints() = MainEntryPoints();
    // Puts the maintenance commands into entry points just emptied, so what the menus run comes
    // from this call.
    installMaintenance(entryPoints());
    // A Sunday, so the archive of the year tables goes to folder 1, which the expected text names.
    setToday(QDate(2024, 5, 19));
    // Closes the clearing window with its own button; nothing is cleared and no box may follow.
    ui.onModal("frmClear", [](QDialog* d) {
        static_cast<TfrmClear*>(d)->btClose->click();
        return d->result();
    });
    // `service` holds the two compactions, the archive and the clearing of the documents and
    // books; positions 6 and 7 of `kosht` hold the same for the year tables.
    const struct {
        QAction* action;
        QString firstLine;  // of the message window, else the text shown
    } cases[] = {
        {form.service[0], "Виконується стиснення бази розпоряджень!"},
        {form.service[1], "Виконується стиснення довідника рахунків(видат.)!"},
        {form.service[2], "Базу документів збережено в архів!"},
        {form.service[3], ""},
        {form.kosht[6], "Виконується стиснення бази річного кошторису та помісячного плану!"},
        {form.kosht[7], "Базу кошторисів та поміс.планів збережено в архів до каталогу " +
                            QDir::toNativeSeparators(inData("1")) + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        ui.clearShown();
        const int calls = int(ui.windowCalls().size());
        c.action->trigger();
        const QList<WindowCall> made = ui.windowCalls().mid(calls);
        // The compactions are known by the first line of their message window, the archives by
        // their box, and the clearing by saying nothing.
        if (!made.isEmpty())
            EXPECT_EQ(made.first().text, c.firstLine);
        else if (!c.firstLine.isEmpty())
            EXPECT_TRUE(!ui.texts().isEmpty() && ui.texts()[0].startsWith(c.firstLine)) << ui.texts().join('|').toStdString();
        else
            EXPECT_TRUE(ui.shown().isEmpty());
    }
    EXPECT_TRUE(ui.unscripted().isEmpty());
}


// ---- a copy the user restores from is never replaced by a table that does not read ------------
//
// Every way a table file is found damaged, against every command that copies tables to the copies
// the user restores from: the archives of the documents and of the year tables, and the backups of
// the three compactions. The damaged table is one of six records.

struct TableDamage {
    // Ends up in the name of the generated test and is printed when a check fails; one check also
    // compares it to recognise a particular damage.
    std::string name;
    // Returns whether the damage could be made. The tests assert it, so a case does not pass on a
    // table that is still whole.
    std::function<bool(const QString&)> apply;
};

// GoogleTest finds this function through the type's namespace and prints the name instead of the
// raw bytes of the object.
void PrintTo(const TableDamage& d, std::ostream* out) { *out << d.name; }

// Builds the list once for the instantiation below: the kinds from the helpers first, then headers
// and counts that disagree with the file, cut files and a bad number.
std::vector<TableDamage> tableDamages() {
    std::vector<TableDamage> out;
    // `how` is captured by value, because the function is called long after the loop has ended.
    for (tablefile::Damage how : tablefile::kDamages)
        out.push_back({tablefile::damageName(how), [how](const QString& p) { return tablefile::damageTable(p, how); }});
    for (tablefile::Broken how : {tablefile::Broken::Empty, tablefile::Broken::Garbage,
                                  tablefile::Broken::WrongHeaderLength, tablefile::Broken::UnknownType})
        out.push_back({std::string("broken: ") + tablefile::brokenName(how),
                       [how](const QString& p) { return tablefile::breakTable(p, how); }});
    out.push_back({"header length +7", [](const QString& p) { return tablefile::headerLengthPlus(p, 7); }});
    // On six records these headers count 5 and 3, so a reader that trusts the header would lose
    // the last rows without noticing.
    for (int fewer : {1, 3})
        out.push_back({"a count " + std::to_string(fewer) + " too low",
                       [fewer](const QString& p) { return tablefile::countLess(p, fewer); }});
    out.push_back({"cut in its last record", [](const QString& p) { return tablefile::cutTable(p, 5, 3); }});
    out.push_back({"cut after its fourth record", [](const QString& p) { return tablefile::cutTable(p, 4); }});
    out.push_back({"a number that does not read", [](const QString& p) {
                       const dbf::DbfFile file(p, dbf::DbfFile::ReadOnly);
                       // Takes the first numeric field at least two characters wide, because the
                       // text 9x needs two places.
                       for (const dbf::Field& f : file.fields())
                           if (f.type == 'N' && f.length >= 2) {
                               const QString name = f.name;
                               fixture::patchRecordField(p, 2, name, "9x");  // a live record
                               return true;
                           }
                       // A layout without such a field gives false, which stops the test at its
                       // assertion.
                       return false;
                   }});
    return out;
}

// Joins the folder and helpers of MaintenanceTest with a parameter, so each test below runs once
// for every damage in the list.
class DamagedTableTest : public MaintenanceTest, public ::testing::WithParamInterface<TableDamage> {
protected:
    // Every text shown, one after another.
    static QString allTexts(const ia::ScriptedInteraction& run) { return run.texts().join(QStringLiteral(" / ")); }

    // What every command must do with the damaged table at `path`: its bytes are kept (the table
    // itself, or its copy beside it as found), and a box names it.
    void expectKeptAndNamed(const ia::ScriptedInteraction& run, const QString& path, const QByteArray& damaged) {
        // Both outcomes are accepted, since a command may leave the table alone or replace it and
        // keep the old bytes beside it. A change without that copy is the loss this check is there
        // for.
        const bool asFound = bytesOf(path) == damaged;
        EXPECT_TRUE(asFound || bytesOf(path + ".damaged") == damaged) << "the damaged file is lost";
        EXPECT_TRUE(allTexts(run).contains(QDir::toNativeSeparators(path))) << allTexts(run).toStdString();
    }
};

// Archives: the damaged table is left out, its earlier archive copy stays byte for byte, the others
// are archived anew, and the box names the table left out and says "збережено" of the others only.
TEST_P(DamagedTableTest, DocumentArchiveKeepsTheGoodCopy) {
    const QStringList names{"URZB.dbf", "FINZB.dbf", "QV.dbf", "VDD.dbf", "VDDARH.dbf", "ORDER.dbf"};
    // First a good archive is made; its copy of QV is the one that must outlive the damage.
    fillTable(inData("QV.dbf"), "QV.dbf", 6, {2});
    fillTable(inData("URZB.dbf"), "URZB.dbf", 2);
    ArchiveDocuments(folder);
    const QByteArray good = bytesOf(inData("ARCHIVE/QV.dbf"));
    // Makes sure the kept copy is the sound table, so that the comparison after the second run
    // means something.
    ASSERT_EQ(good, bytesOf(inData("QV.dbf")));
    // The others change since: their archive copies must follow.
    fillTable(inData("URZB.dbf"), "URZB.dbf", 4);
    fillTable(inData("Order.dbf"), "Order", 3);
    // Damaged after the first archive and before the second, the moment at which a plain copy
    // would replace the good file.
    ASSERT_TRUE(GetParam().apply(inData("QV.dbf")));
    const QByteArray damaged = bytesOf(inData("QV.dbf"));
    ia::ScriptedInteraction run;

    ArchiveDocuments(folder);

    EXPECT_EQ(bytesOf(inData("ARCHIVE/QV.dbf")), good);
    for (const QString& n : names) {
        // The other five must equal the present tables, which shows that one damaged table does
        // not stop the rest.
        if (n != "QV.dbf")
            EXPECT_EQ(bytesOf(inData("ARCHIVE/" + n)), bytesOf(inData(n))) << n.toStdString();
    }
    expectKeptAndNamed(run, inData("QV.dbf"), damaged);
    // The tables saved and the one left out share a single box.
    ASSERT_EQ(run.texts().size(), 1) << allTexts(run).toStdString();
    const QString text = run.texts()[0];
    EXPECT_TRUE(text.startsWith("Базу документів збережено в архів частково!\r\nЗбережено:\r\nARCHIVE/URZB.dbf,\r\n"
                                "ARCHIVE/FINZB.dbf,\r\nARCHIVE/VDD.dbf,\r\nARCHIVE/VDDARH.dbf,\r\nARCHIVE/ORDER.dbf\r\n"
                                "Не збережено:\r\n"))
        << text.toStdString();
    // The full path of the table does appear in the text as the one not saved; its archive path
    // would claim the opposite.
    EXPECT_FALSE(text.contains("ARCHIVE/QV.dbf")) << text.toStdString();
    // A copy that was begun and given up must not leave its temporary file in the archive.
    EXPECT_TRUE(tablefile::hiddenFiles(inData("ARCHIVE")).isEmpty());
}

// The same rule for the day folder: the good copy stays, the other table of the year is copied
// anew, and the message lists just that one as saved.
TEST_P(DamagedTableTest, YearTableArchiveKeepsTheGoodCopy) {
    // Worked out from the set date, a Wednesday, which gives folder 4.
    const QString day = inData(dayFolderName(today()));
    fillTable(inData("Zvdb_24.dbf"), "Zzdb", 6, {2});
    fillTable(inData("Zminv_24.dbf"), "Zmin", 2);
    ArchiveYearTables(folder);
    const QByteArray good = bytesOf(day + "/Zvdb_24.dbf");
    ASSERT_EQ(good, bytesOf(inData("Zvdb_24.dbf")));
    // Three rows now against two in the first archive, so an old copy of this table would not
    // match.
    fillTable(inData("Zminv_24.dbf"), "Zmin", 3);
    ASSERT_TRUE(GetParam().apply(inData("Zvdb_24.dbf")));
    const QByteArray damaged = bytesOf(inData("Zvdb_24.dbf"));
    ia::ScriptedInteraction run;

    ArchiveYearTables(folder);

    EXPECT_EQ(bytesOf(day + "/Zvdb_24.dbf"), good);
    EXPECT_EQ(bytesOf(day + "/Zminv_24.dbf"), bytesOf(inData("Zminv_24.dbf")));
    expectKeptAndNamed(run, inData("Zvdb_24.dbf"), damaged);
    ASSERT_EQ(run.texts().size(), 1) << allTexts(run).toStdString();
    EXPECT_TRUE(run.texts()[0].startsWith("До каталогу " + QDir::toNativeSeparators(day) +
                                          " збережено в архів: Zminv_24.dbf.\r\nНе збережено:\r\n"))
        << run.texts()[0].toStdString();
    EXPECT_TRUE(tablefile::hiddenFiles(day).isEmpty());
}

// Compactions: the backup stays byte for byte; the damaged table is left as it was (a header no
// reader takes) or compacted with its file kept beside it as found; the other tables are
// compacted and backed up; the box names the table.
TEST_P(DamagedTableTest, CompactionsKeepTheGoodBackup) {
    // Each command comes with one table to damage and another that must still be compacted. The
    // functions are stored and called later, after the damage has been made.
    const struct {
        const char* command;
        std::function<void()> run;
        QString table, layout;
        QString other, otherLayout;  // compacted in the same command
    } commands[] = {
        {"documents", [this] { CompressDocuments(*data); }, inData("QV.dbf"), "QV.dbf",
         inData("URZB.dbf"), "URZB.dbf"},
        {"books", [this] { CompressBooks(*ndi, *data); }, inNdi("Rsk.dbf"), "Rsk.dbf",
         inNdi("Budget.dbf"), "Budget.dbf"},
        {"year tables", [this] { CompressYearTables(*data); }, inData("Zvdb_24.dbf"), "Zzdb",
         inData("Zminv_24.dbf"), "Zmin"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const QString bak = c.table.chopped(4) + ".Bak";
        const QString otherBak = c.other.chopped(4) + ".Bak";
        QFile::remove(c.table + ".damaged");
        // Three rows against the six of the table, so the backup's bytes change if the damaged
        // table is written over it.
        fillTable(bak, c.layout, 3);  // a good backup of an earlier compaction
        const QByteArray goodBackup = bytesOf(bak);
        fillTable(c.table, c.layout, 6, {2});
        fillTable(c.other, c.otherLayout, 3, {1});
        const QByteArray other = bytesOf(c.other);
        // The other table's expected rows are read before the command, while its deleted row is
        // still there to be left out.
        const QList<QByteArray> otherLive = recordsOf(c.other, true);
        ASSERT_TRUE(GetParam().apply(c.table));
        const QByteArray damaged = bytesOf(c.table);
        ia::ScriptedInteraction run;

        c.run();

        EXPECT_EQ(bytesOf(bak), goodBackup);
        expectKeptAndNamed(run, c.table, damaged);
        // Different bytes mean that the table was compacted in spite of its damage. It must then
        // read whole, except for a number that does not read: that is a matter of one value, so
        // the rows may be carried over with it.
        if (bytesOf(c.table) != damaged) {
            // Compacted: the new table reads whole, and the box says that the backup was kept.
            EXPECT_TRUE(dbf::unreadableText(c.table).isEmpty() || GetParam().name == "a number that does not read")
                << dbf::unreadableText(c.table).toStdString();
            EXPECT_TRUE(allTexts(run).contains("Копію " + QDir::toNativeSeparators(bak) + " не замінено"))
                << allTexts(run).toStdString();
        }
        // The other table gets the full treatment, backup included, so the damage stays confined
        // to its own group.
        expectCompacted(c.other, otherLive, other, otherBak);
        // Looks into the folder of the table, which is NDI for the books and the data folder for
        // the other two commands.
        EXPECT_TRUE(tablefile::hiddenFiles(QFileInfo(c.table).path()).isEmpty());
    }
}

// Creates the tests for every damage; the last argument is the function that names them.
INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedTableTest, ::testing::ValuesIn(tableDamages()),
                         [](const ::testing::TestParamInfo<TableDamage>& info) {
                             // Test names may hold letters, digits and underscores, so other
                             // characters are replaced: "a count 1 too low" becomes
                             // a_count_1_too_low and the index.
                             std::string name;
                             // The cast to unsigned char is needed because std::isalnum is
                             // undefined for negative values, which a plain char can have.
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             // The index keeps two names apart that become equal once their other
                             // characters are replaced.
                             return name + "_" + std::to_string(info.index);
                         });

}  // namespace
