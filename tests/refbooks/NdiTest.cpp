#include "RefFixture.h"

#include "refbooks/clNDI.h"

#include <QDir>
#include <QFile>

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
         {"RecId:Номер з/п:0", "KPK:Код пр.:0", "NAMEK:Коротка назва:245", "NAMEP:Повна назва:0", "PRIM:Примітка:0"}},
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
    EXPECT_EQ(ui.texts(), QStringList{TfrmNDI::kLoadError});
    EXPECT_FALSE(ui.messageWindowVisible());
    w.Action4Execute();  // nothing loaded: no question, no copy
    EXPECT_EQ(rows("SELECT Mfo FROM Bnk"), QStringList{"300001"});
    EXPECT_TRUE(ui.scriptDone());
}

}  // namespace
