#include "RefFixture.h"

#include "app/clNastr.h"
#include "platform/dbf/Template.h"
#include "platform/text/Codec.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clBookFrame.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clNDI.h"
#include "support/BookPick.h"
#include "support/FailingWrites.h"
#include "support/TableFiles.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

#include <cerrno>
#include <functional>

namespace {

class NdiTest : public RefBookTest {
protected:
    // A book of the registry written on a "medium" under `name`.
    QString onMedium(const QString& table, const QString& name, const QList<QVariantList>& rs) {
        const QString medium = dir.filePath("media");
        QDir().mkpath(medium);
        const QString path = medium + "/" + name;
        schema::createTable(*schema::findTable(table), path);
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        for (const QVariantList& r : rs)
            file.append(r);
        return path;
    }
    // The user's way in: "Файли DBF" on the file, then "Запис" and Yes.
    void install(const QString& path) {
        TfrmNDI w;
        ui.giveFileName(path);
        w.Action1Execute();
        ASSERT_TRUE(w.isLoaded()) << path.toStdString();
        ui.answer(true);
        w.Action4Execute();
        ASSERT_TRUE(ui.texts().last().endsWith(" записано в базу довідників!")) << ui.texts().join('|').toStdString();
    }
    static QStringList captions(const TfrmNDI& w) {
        QStringList out;
        for (const auto& c : w.mappedColumns())
            out << QStringLiteral("%1:%2:%3").arg(c.field, c.caption).arg(c.width);
        return out;
    }
};

TEST_F(NdiTest, ColumnsFollowTheFieldNames) {
    const struct {
        const char* table;
        const char* name;
        QStringList columns;
    } cases[] = {
        {"Bnk", "BNK.dbf", {"RecId:Номер з/п:0", "MFO:МФО:0", "NAZ:Назва:245", "NCKS:NCKS:0"}},
        {"Bnp", "Bnp.dbf", {"RecId:Номер з/п:0", "NOMG:Номер гр.:0", "NOM:Номер:60", "NAP:Назва:0"}},
        {"Pklvid", "Pklvid.dbf",
         {"RecId:Номер з/п:0", "KPK:Код пр.:0", "KFK:Код функ.:0", "NAMEK:Коротка назва:245", "NAMEP:Повна назва:0",
          "PRIM:Примітка:0"}},
        // The codes the columns above leave out (KFK, which the name replaced; UZL, VZL) show too.
        {"TPklvkmb", "TPklvkmb.dbf",
         {"RecId:Номер з/п:0", "KTPK:Код тип. пр.:0", "KFK:Код функ.:0", "NAMEK:Коротка назва:245",
          "NAMEP:Повна назва:0", "PRIM:Примітка:0"}},
        {"Uzl", "Uzl.dbf", {"RecId:Номер з/п:0", "UZL:УЗЛ:0", "VZL:ВЗЛ:0", "MFO:МФО:0", "NAMEK:Коротка назва:245"}},
    };
    for (const auto& k : cases) {
        TfrmNDI w;
        ui.giveFileName(onMedium(k.table, k.name, {}));
        w.Action1Execute();
        EXPECT_TRUE(w.isLoaded()) << k.name;
        EXPECT_EQ(captions(w), k.columns) << k.name;
    }
    EXPECT_EQ(ui.fileAsks().first().startDir, "a:");
    EXPECT_EQ(ui.fileAsks().first().filter, TfrmNDI::kFilter);
}

// The rows of a book are checked by their codes before it goes in: the grid shows them whole, at
// their book's width.
TEST_F(NdiTest, TheRowsShowTheirCodesWhole) {
    TfrmNDI w;
    ui.giveFileName(onMedium("TPklvkmb", "TPklvkmb.dbf", {{"0110", 70101, "Коротка", "Повна назва", ""}}));
    w.Action1Execute();
    ASSERT_TRUE(w.isLoaded());
    DataGrid* grid = w.findChild<DataGrid*>();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->shownRowCount(), 1);
    EXPECT_EQ(grid->cellText(0, grid->columnOf("KTPK")), "0110");
    EXPECT_EQ(grid->cellText(0, grid->columnOf("KFK")), "070101");
    EXPECT_EQ(grid->cutText(0, grid->columnOf("KFK")), "");
}

TEST_F(NdiTest, LoadsAndWritesAnyPlainFileName) {
    fill("Bnk", {{300001, "Старий", "1"}});
    const QString path = onMedium("Bnk", "bnk.DBF", {{300002, "Новий", "2"}, {300003, "Ще один", "3"}});
    TfrmNDI w;
    ui.giveFileName(path);
    w.Action1Execute();
    ASSERT_EQ(w.dxMemNDI.rowCount(), 2);
    EXPECT_EQ(w.dxMemNDI.value(1, "RecId").toInt(), 2);
    const QString medium = dir.filePath("media") + "/";
    EXPECT_EQ(ui.messageLines(), (QStringList{"Підготовка до роботи ...",
                                              "Встановлення зв\"язку з базою даних " + medium + " ...",
                                              "Завантаження довідника bnk.DBF ..."}));
    EXPECT_FALSE(ui.messageWindowVisible());

    ui.answer(true);
    w.Action4Execute();
    EXPECT_EQ(ui.texts().last(), "Файл " + medium + "bnk.DBF записано в базу довідників!");
    // The book of that name was replaced, in the letter case it has, and no second file appeared.
    EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), (QStringList{"300002", "300003"}));
    EXPECT_EQ(QDir(folder + "/NDI").entryList({"bnk.dbf"}, QDir::Files).size(), 1);

    // Blanks, Cyrillic letters and another extension; a new name keeps its spelling.
    const QString odd = onMedium("Bnp", "Призначення 2.dat", {{1, "Оплата", 0}});
    ui.giveFileName(odd);
    w.Action1Execute();
    ASSERT_TRUE(w.isLoaded());
    ui.answer(true);
    w.Action4Execute();
    EXPECT_TRUE(QFile::exists(folder + "/NDI/Призначення 2.dat"));
}

TEST_F(NdiTest, ABrokenFileGivesTheMessageAndNothingIsCopied) {
    const QString medium = dir.filePath("media");
    QDir().mkpath(medium);
    QFile bad(medium + "/BNK.dbf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table at all");
    bad.close();
    fill("Bnk", {{300001, "Старий", "1"}});
    TfrmNDI w;
    ui.giveFileName(bad.fileName());
    w.Action1Execute();
    EXPECT_FALSE(w.isLoaded());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith(TfrmNDI::kLoadError + "\r\n")) << ui.texts()[0].toStdString();
    EXPECT_FALSE(ui.messageWindowVisible());
    w.Action4Execute();  // nothing loaded: no question, no copy
    EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), QStringList{"300001"});
    EXPECT_TRUE(ui.scriptDone());
}

// A damaged book file is refused at opening with the window's own words, kept as they are, and on
// the line after them the file and what is wrong with it; nothing is loaded or installed.
TEST_F(NdiTest, ADamagedFileIsNamedWithWhatIsWrongOnTheLineAfterTheMessage) {
    fill("Bnk", {{300001, "Старий", "1"}});
    const struct {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* because;  // in the second line
    } cases[] = {
        {"not a table", [](const QString& p) { ASSERT_TRUE(tablefile::breakTable(p, tablefile::Broken::Garbage)); }, ""},
        {"wrong header length",
         [](const QString& p) { ASSERT_TRUE(tablefile::breakTable(p, tablefile::Broken::WrongHeaderLength)); }, ""},
        {"cut short", [](const QString& p) { fixture::cutAfterRecords(p, 1); }, "обривається на записі 2 з 2"},
        {"two fields of one name", [](const QString& p) { ASSERT_TRUE(tablefile::damageTable(p, tablefile::Damage::RepeatedName)); },
         "мають у заголовку файлу одну назву"},
        {"a name of 11 bytes", [](const QString& p) { ASSERT_TRUE(tablefile::damageTable(p, tablefile::Damage::NameWithoutZero)); },
         "займає в заголовку файлу всі 11 байтів"},
        {"an integer 8 bytes wide", [](const QString& p) { ASSERT_TRUE(tablefile::damageTable(p, tablefile::Damage::WideInteger)); },
         "має ширину 8, а читають його лише шириною 4"},
        {"decimals over the width",
         [](const QString& p) { ASSERT_TRUE(tablefile::damageTable(p, tablefile::Damage::DecimalsOverWidth)); },
         "після коми при ширині"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = onMedium("Bnk", "BNK.dbf", {{300002, "Новий", "2"}, {300003, "Ще один", "3"}});
        c.spoil(path);
        const auto before = fixture::folderSnapshot(folder);
        TfrmNDI w;
        ui.clearShown();
        ui.giveFileName(path);
        w.Action1Execute();
        EXPECT_FALSE(w.isLoaded());
        ASSERT_EQ(ui.texts().size(), 1);
        const QString told = ui.texts()[0];
        ASSERT_TRUE(told.startsWith(TfrmNDI::kLoadError + "\r\n")) << told.toStdString();
        EXPECT_EQ(TfrmNDI::kLoadError, "Неможливо загрузити файл\r помилкова структура або відсутні дрйвера");
        const QString why = told.mid(TfrmNDI::kLoadError.size() + 2);
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.because))) << why.toStdString();
        w.Action4Execute();  // nothing loaded: no question, no copy
        EXPECT_EQ(fixture::folderSnapshot(folder), before);
        EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), QStringList{"300001"});
        QFile::remove(path);
    }
}

// A book file that is not whole, or whose columns are not the book's, is refused before anything
// of NDI changes, and before the user is asked to put it in; the book it would have replaced still
// reads.
TEST_F(NdiTest, AFileNotOfTheBooksLayoutOrNotWholeIsNotInstalled) {
    fill("Bnk", {{300001, "Старий", "1"}});
    QVector<dbf::Field> textMfo = schema::findTable("Bnk")->fields;
    textMfo[0].type = 'C';
    const QString medium = dir.filePath("media");
    struct Case {
        const char* name;
        std::function<QString()> make;
        const char* because;  // in the user's text
    };
    const Case cases[] = {
        {"the economic codes' layout",
         [&] { return onMedium("Klstt", "BNK.dbf", {{2111, "Оплата праці", "", ""}}); },
         "його поля (назви, типи, довжини) не ті, що в довіднику BNK.dbf"},
        {"MFO as text",
         [&] {
             QDir().mkpath(medium + "/text");
             const QString path = medium + "/text/BNK.dbf";
             dbf::DbfFile::create(path, textMfo);
             dbf::DbfFile(path, dbf::DbfFile::ReadWrite).append({"bogus", "Банк", "1"});
             return path;
         },
         "його поля (назви, типи, довжини) не ті"},
        {"cut after it was opened",
         [&] {
             const QString path = onMedium("Bnk", "BNK.dbf", {{300002, "Новий", "2"}, {300003, "Ще один", "3"}});
             return path;
         },
         "обривається на записі 2 з 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        TfrmNDI w;
        ui.giveFileName(path);
        w.Action1Execute();
        ASSERT_TRUE(w.isLoaded());
        if (QString::fromLatin1(c.name).startsWith("cut"))
            fixture::cutAfterRecords(path, 1);
        const auto before = fixture::folderSnapshot(folder);
        ui.clearShown();
        w.ToolButton3->click();
        ASSERT_EQ(ui.shown().size(), 1);  // the refusal; no question first
        EXPECT_EQ(ui.shown().back().kind, ia::BoxKind::AppError);
        EXPECT_TRUE(ui.shown().back().text.contains(QString::fromUtf8(c.because))) << ui.shown().back().text.toStdString();
        EXPECT_EQ(fixture::folderSnapshot(folder), before);  // no book, no copy, no .bak changed
        EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), QStringList{"300001"});
    }

    // A file cut short is refused when it is opened already, with the window's load message.
    const QString cut = onMedium("Bnk", "BNK.dbf", {{300002, "Новий", "2"}, {300003, "Ще один", "3"}});
    fixture::cutAfterRecords(cut, 1);
    TfrmNDI w;
    ui.clearShown();
    ui.giveFileName(cut);
    w.Action1Execute();
    EXPECT_FALSE(w.isLoaded());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith(TfrmNDI::kLoadError + "\r\n")) << ui.texts()[0].toStdString();

    // A book not installed yet is measured by the layout the program knows for it.
    QFile::remove(folder + "/NDI/Bnk.dbf");
    const auto before = fixture::folderSnapshot(folder);
    EXPECT_THROW(TfrmNDI::installBook(onMedium("Klstt", "BNK.dbf", {}), folder + "/NDI"), dbf::DbfError);
    EXPECT_EQ(fixture::folderSnapshot(folder), before);
}

// A book file of the book's layout without a live row would empty the book: it is refused, with
// words that say so, before the question; the book and its backup stay.
TEST_F(NdiTest, ABookFileWithoutRowsIsRefused) {
    QList<QVariantList> thirty;
    for (int i = 0; i < 30; ++i)
        thirty << QVariantList{2111 + i, "Стаття", "Стаття бюджету", ""};
    fill("Klstt", thirty);
    QFile::copy(folder + "/NDI/Klstt.dbf", folder + "/NDI/Klstt.bak");
    const struct {
        const char* name;
        std::function<QString()> make;
    } cases[] = {
        {"no records", [&] { return onMedium("Klstt", "KLSTT.dbf", {}); }},
        {"only deleted records",
         [&] {
             const QString path = onMedium("Klstt", "KLSTT.dbf", {{2111, "Оплата праці", "", ""}});
             dbf::DbfFile(path, dbf::DbfFile::ReadWrite).setDeleted(0, true);
             return path;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        TfrmNDI w;
        ui.giveFileName(path);
        w.Action1Execute();
        ASSERT_TRUE(w.isLoaded());
        EXPECT_EQ(w.dxMemNDI.rowCount(), 0);
        const auto before = fixture::folderSnapshot(folder);
        ui.clearShown();
        w.ToolButton3->click();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text, "Файл " + QDir::toNativeSeparators(path) +
                                          " не внесено до бази довідників: у ньому немає жодного запису, і довідник "
                                          "KLSTT.dbf став би порожнім.");
        EXPECT_EQ(fixture::folderSnapshot(folder), before);  // the book and its backup as they were
        EXPECT_EQ(rows("SELECT count(*) FROM Klstt"), QStringList{"30"});
        EXPECT_THROW(TfrmNDI::installBook(path, folder + "/NDI"), dbf::DbfError);
        EXPECT_EQ(fixture::folderSnapshot(folder), before);
    }
}

// A book file marked as DOS text (byte 29) goes in as the Windows text every book is read in, and
// says so; a letter Windows text lacks refuses it rather than become another.
TEST_F(NdiTest, ADosBookIsInstalledInTheBooksCodePage) {
    fill("Klstt", {{2111, "Стара", "Стара назва", ""}});
    const auto dosBook = [&](const QString& folderName, const QString& na) {
        QDir().mkpath(dir.filePath("media/" + folderName));
        const QString path = onMedium("Klstt", folderName + "/KLSTT.dbf",
                                      {{2111, "Оплата", "x", "Прим."}, {2112, "Other", "y", ""}});
        fixture::patchRecordField(path, 0, "NA", text::toCp866(na));
        fixture::patchRecordField(path, 0, "NAMEK", text::toCp866(QStringLiteral("Оплата")));
        fixture::patchRecordField(path, 0, "PRIM", text::toCp866(QStringLiteral("Прим.")));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(29) && f.write("\x26", 1) == 1);
        return path;
    };
    // "Заробітна плата": cp866 has no "і"; a DOS writer puts the Latin "i" there.
    const QString good = dosBook("good", QStringLiteral("Заробiтна плата"));
    TfrmNDI w;
    ui.giveFileName(good);
    w.Action1Execute();
    ASSERT_TRUE(w.isLoaded());
    EXPECT_EQ(w.dxMemNDI.value(0, "NA").toString(), "Заробiтна плата");
    ui.clearShown();
    ui.answer(true);
    w.Action4Execute();
    EXPECT_EQ(ui.shown().size(), 2);  // the question and "записано"
    EXPECT_EQ(rows("SELECT KEKV, NAMEK, NA, PRIM FROM Klstt"),
              (QStringList{"2111|Оплата|Заробiтна плата|Прим.", "2112|Other|y|"}));
    const QByteArray installed = tablefile::bytesOf(folder + "/NDI/Klstt.dbf");
    EXPECT_EQ(quint8(installed.at(29)), 0x57);  // the books' own code page, as every book says
    EXPECT_TRUE(installed.contains(text::toCp1251(QStringLiteral("Заробiтна плата"))));
    EXPECT_TRUE(ui.scriptDone());

    // Box drawing has no place in Windows text.
    const QString bad = dosBook("bad", QStringLiteral("Оплата ═ праці"));
    TfrmNDI w2;
    ui.giveFileName(bad);
    w2.Action1Execute();
    ASSERT_TRUE(w2.isLoaded());
    const auto before = fixture::folderSnapshot(folder);
    ui.clearShown();
    w2.ToolButton3->click();
    ASSERT_EQ(ui.shown().size(), 1);  // the refusal; no question first
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_TRUE(ui.shown()[0].text.contains("символ «═» (запис 1, поле NA)")) << ui.shown()[0].text.toStdString();
    EXPECT_EQ(fixture::folderSnapshot(folder), before);
}

TEST_F(NdiTest, TheReplacedBookIsKeptBesideTheNewOne) {
    fill("Bnk", {{300001, "Старий", "1"}});
    const QString book = folder + "/NDI/Bnk.dbf";
    QFile old(book);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    const QString path = onMedium("Bnk", "BNK.dbf", {{300002, "Новий", "2"}});
    TfrmNDI::installBook(path, folder + "/NDI");
    QFile bak(folder + "/NDI/Bnk.bak");
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), oldBytes);
    EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), QStringList{"300002"});
    // Nothing else was left beside the book: no second spelling, no work file.
    EXPECT_EQ(QDir(folder + "/NDI").entryList({"bnk.*"}, QDir::Files), (QStringList{"Bnk.bak", "Bnk.dbf"}));
}

// A book that cannot be written (a full disk, no permission) is refused in words that name the
// book and say why, never the hidden work file written beside it; the book stays as it was.
TEST_F(NdiTest, ABookThatCannotBeWrittenIsNamedWithTheReason) {
    fill("Bnk", {{300001, "Старий", "1"}});
    const QString windowsBook = onMedium("Bnk", "BNK.dbf", {{300002, "Новий", "2"}});
    QDir().mkpath(dir.filePath("media/dos"));
    const QString dosBook = onMedium("Bnk", "dos/BNK.dbf", {{300003, "Dos", "3"}});
    {
        QFile f(dosBook);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(29) && f.write("\x26", 1) == 1);
    }
    const QString book = QDir::toNativeSeparators(folder + "/NDI/Bnk.dbf");
    const struct {
        const char* name;
        QString source;
        int error;
        QString says;
    } cases[] = {
        {"a full disk", windowsBook, ENOSPC,
         "на диску немає вільного місця. Звільніть місце на диску й повторіть дію."},
        {"no permission", windowsBook, EACCES, "немає прав доступу."},
        {"a DOS book on a full disk", dosBook, ENOSPC,
         "на диску немає вільного місця. Звільніть місце на диску й повторіть дію."},
    };
    const auto before = fixture::folderSnapshot(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmNDI w;
        ui.giveFileName(c.source);
        w.Action1Execute();
        ASSERT_TRUE(w.isLoaded());
        ui.clearShown();
        ui.answer(true);
        {
            const failtest::FailingWrite failing(1, c.error);
            w.ToolButton3->click();
            EXPECT_TRUE(failing.struck());
        }
        ASSERT_EQ(ui.shown().size(), 2);  // the question, then the refusal
        const QString box = ui.shown()[1].text;
        EXPECT_TRUE(box.contains(book + ": " + c.says)) << box.toStdString();
        EXPECT_FALSE(box.contains(".tmp")) << box.toStdString();
        EXPECT_EQ(fixture::folderSnapshot(folder), before);  // the old book, and no work file left
    }
}

// A book "Запис" has put in is in force at once: the settings' bank check and the economic codes'
// picker know its rows without a restart or another folder change.
TEST_F(NdiTest, AnInstalledBookIsInForceAtOnce) {
    module->LoadDataFolder();  // the program started on the empty database
    ASSERT_TRUE(module->dxMemR_ZPB.isEmpty());

    install(onMedium("Bnk", "BNK.dbf", {{820172, "ГУДКСУ у Вінницькій обл.", "1"}, {300001, "Інший", "2"}}));
    {
        TfrmNastr settingsWindow;
        ui.clearShown();
        settingsWindow.MFOA->setText("820172");
        EXPECT_TRUE(FocusCheck::of(settingsWindow.MFOA)->run()) << ui.texts().join('|').toStdString();
        EXPECT_EQ(settingsWindow.NameA->text(), "ГУДКСУ у Вінницькій обл.");
    }

    install(onMedium("Klstt", "KLSTT.dbf", {{2210, "Предмети", "", ""}, {2273, "Оплата електроенергії", "", ""}}));
    QStringList listed;
    ui.onModal(support::pickCodeInBook(listed, "2273"));  // down to the code, Enter
    const PickResult picked = SelectKEKVn("2273");
    EXPECT_EQ(listed, (QStringList{"2210", "2273"}));
    EXPECT_TRUE(picked.Confirmed);
    EXPECT_EQ(picked.Code, "2273");
}

// A sound book goes in over one that does not read (a header whose length is too high, a field of
// no length, a book cut inside its last record): it is measured by the program's own description
// of the book, the old file is kept beside it as found, its backup keeps what it held, nothing is
// said of records left in the table, and the new book reads back.
TEST_F(NdiTest, ASoundBookGoesInOverADamagedOne) {
    const QString book = folder + "/NDI/Klstt.dbf";
    const QString bak = folder + "/NDI/Klstt.bak";
    const struct {
        const char* name;
        std::function<bool(const QString&)> damage;
    } cases[] = {
        {"header length +7", [](const QString& p) { return tablefile::headerLengthPlus(p, 7); }},
        {"a field of zero length", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::ZeroLengthField); }},
        {"record length +1", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::RecordLengthPlusOne); }},
        {"cut inside its last record", [](const QString& p) {
             QFile f(p);
             return f.resize(f.size() - 5);
         }},
        {"a field typed X", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::UnknownType); }},
        {"a count lower than its records", [](const QString& p) { return tablefile::countLess(p, 1); }},
        {"two fields of one name", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::RepeatedName); }},
        {"a name of 11 bytes", [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::NameWithoutZero); }},
        {"decimals over the width",
         [](const QString& p) { return tablefile::damageTable(p, tablefile::Damage::DecimalsOverWidth); }},
    };
    QStringList told;
    dbf::setDamageTeller([&](const QString& text) { told << text; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir ndiDir(folder + "/NDI");
        for (const QString& e : ndiDir.entryList({"Klstt.dbf.damaged*"}, QDir::Files | QDir::Hidden))
            ndiDir.remove(e);
        fill("Klstt", {{2111, "Стара", "Стара назва", ""}, {2120, "Стара 2", "", ""}});
        {
            QFile f(bak);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("the backup of an earlier edition");
        }
        ASSERT_TRUE(c.damage(book));
        const QByteArray damaged = tablefile::bytesOf(book);
        const QString path = onMedium("Klstt", "KLSTT.dbf", {{2111, "Оплата праці", "", ""}, {2210, "Предмети", "", ""}});
        ui.clearShown();
        told.clear();

        TfrmNDI w;
        ui.giveFileName(path);
        w.Action1Execute();
        ASSERT_TRUE(w.isLoaded());
        ui.answer(true);
        w.Action4Execute();

        dbf::requireReadsWhole(book);
        EXPECT_EQ(rows("SELECT KEKV FROM Klstt"), (QStringList{"2111", "2210"}));
        EXPECT_EQ(tablefile::bytesOf(bak), "the backup of an earlier edition");
        EXPECT_EQ(tablefile::bytesOf(book + ".damaged"), damaged);
        EXPECT_EQ(told, QStringList());
        const QString text = ui.texts().last();
        EXPECT_TRUE(text.startsWith("Файл " + path + " записано в базу довідників!\r\nТаблицю " + book +
                                    " пошкоджено"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("Копію " + QDir::toNativeSeparators(bak) + " не замінено; файл у тому вигляді, в якому "
                                  "його знайдено, збережено як " + book + ".damaged."))
            << text.toStdString();
        for (const QString& t : ui.texts())
            EXPECT_FALSE(t.contains("лишаються в таблиці")) << t.toStdString();
        EXPECT_EQ(tablefile::hiddenFiles(folder + "/NDI"), QStringList());
    }
    dbf::setDamageTeller({});
}

}  // namespace
