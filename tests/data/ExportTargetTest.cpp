// The file an export may write: never one of the data folder or of NDI, however its path is spelled,
// and a chosen folder that stands for the medium takes the account's folder inside it.

#include "data/ExportTarget.h"

#include "DataFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// checkExportTarget is given only the target, so the folders it protects must come from program
// state. The set-up provides it: the program folder from the base class, and a module connected to
// `folder` and to its NDI.
class ExportTargetTest : public DataFolderTest {
protected:
    void SetUp() override {
        // The base set-up goes first because it fills `folder`, and the module is made before
        // connectModule, which calls into it.
        DataFolderTest::SetUp();
        module = std::make_unique<Tdm>();
        connectModule(folder);
    }
    // The refusal's text for `target`, empty when it may be written.
    static QString refusal(const QString& target) {
        // Only ExportTargetError counts as a refusal; another exception leaves this helper and
        // fails the test.
        try {
            checkExportTarget(target);
            return {};
        } catch (const ExportTargetError& e) {
            return e.userMessage();
        }
    }
};

TEST_F(ExportTargetTest, TheDataFolderAndTheBooksAreRefusedInEverySpelling) {
    // This NDI lies outside the data folder, so the last case shows that the name NDI alone does
    // not refuse a target.
    QDir().mkpath(dir.filePath("medium/NDI"));
    QDir().mkpath(folder + "/TEMP");
    ASSERT_TRUE(QFile::link(folder, dir.filePath("alias")));
    const QString dataText = QStringLiteral(": це папка даних програми, її таблиці експорт не замінює. Виберіть іншу папку.");
    const QString ndiText = QStringLiteral(": це папка довідників NDI, її таблиці експорт не замінює. Виберіть іншу папку.");
    // The folder decides, not the file: new_export.dbf is refused although nothing here creates
    // it, while TEMP and an account's folder inside the data folder may be written.
    struct Case {
        QString target;
        QString tail;  // of the refusal; empty: written
    } cases[] = {
        {folder + "/Zplat.Dbf", dataText},
        {folder + "/ZPLAT.DBF", dataText},
        {folder + "/new_export.dbf", dataText},
        {folder + "/TEMP/../Zplat.Dbf", dataText},
        {folder + "/./Zplat.Dbf", dataText},
        {dir.filePath("BASE") + "/Zplat.Dbf", dataText},
        {dir.filePath("alias") + "/Zplat.Dbf", dataText},
        {folder + "/NDI/Bnk.dbf", ndiText},
        {folder + "/ndi/BNK.DBF", ndiText},
        {dir.filePath("alias") + "/NDI/../NDI/Kekv.dbf", ndiText},
        {folder + "/TEMP/Zplat.Dbf", QString()},
        {folder + "/35412000123456/Fp0012305032009.dbf", QString()},
        {dir.filePath("medium/Zplat.Dbf"), QString()},
        {dir.filePath("medium/NDI/Bnk.dbf"), QString()},
    };
    for (const Case& c : cases) {
        const QString text = refusal(c.target);
        // The refusal quotes the target as the caller spelled it, with its "..", link or letter
        // case, not the resolved path.
        if (c.tail.isEmpty())
            EXPECT_TRUE(text.isEmpty()) << c.target.toStdString() << ": " << text.toStdString();
        else
            EXPECT_EQ(text, "Файл " + c.target + " не записано" + c.tail) << c.target.toStdString();
    }
}

TEST(ExportTargetNames, TheAccountFolderIsMadeInsideTheChosenFolder) {
    const QString acc = QStringLiteral("35412000123456");
    struct Case {
        const char* chosen;
        const char* target;
    } cases[] = {
        {"/home/user/Fp0012305032009.dbf", "/home/user/35412000123456/Fp0012305032009.dbf"},
        {"/media/stick/exchange/deep/my.dbf", "/media/stick/exchange/deep/35412000123456/my.dbf"},
        {"/media/stick/35412000123456/my.dbf", "/media/stick/35412000123456/my.dbf"},
        {"/media/stick/3541200012345/my.dbf", "/media/stick/3541200012345/35412000123456/my.dbf"},
    };
    // The account's folder goes between the chosen folder and the file name, unless the chosen
    // folder already bears exactly that name. 3541200012345 is one digit short of the account, so
    // it still gets the folder inside it.
    for (const Case& c : cases)
        EXPECT_EQ(accountTarget(QString::fromUtf8(c.chosen), acc), QString::fromUtf8(c.target)) << c.chosen;
    // Blanks around the account are cut off before it becomes a folder name.
    EXPECT_EQ(accountTarget("/media/stick/x.dbf", " " + acc + " "), "/media/stick/" + acc + "/x.dbf");
}

}  // namespace
