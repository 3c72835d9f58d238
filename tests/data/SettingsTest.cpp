#include "data/Settings.h"

#include "platform/ini/IniFile.h"
#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        setProgramFolder(dir.path());
    }
    void TearDown() override { resetSettings(); }

    QString iniPath() const { return dir.filePath("QZ5Svr.INI"); }
    void writeIni(const QByteArray& cp1251) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1251);
    }
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The keys of the file in the order they stand.
    QStringList iniKeys() const {
        QStringList keys;
        for (const QByteArray& line : iniBytes().split('\n'))
            if (line.contains('='))
                keys << QString::fromLatin1(line.left(line.indexOf('=')));
        return keys;
    }

    QTemporaryDir dir;
};

TEST_F(SettingsTest, NoFileGivesEveryDefault) {
    LoadSettings();
    const Settings& s = settings();
    EXPECT_EQ(QDir::cleanPath(s.IniPath), QDir::cleanPath(iniPath()));
    const QMap<QString, QString> special{{"SumK", "грн."},
                                         {"Vrosp", "звед."},
                                         {"PKer", "Керівник"},
                                         {"PBuh", "Головний бухгалтер"},
                                         {"PKeru", "Керівник установи"}};
    ASSERT_EQ(settingKeys().size(), 22);
    for (const SettingKey& k : settingKeys())
        EXPECT_EQ(s.*k.value, special.value(k.key, "<невизначено>")) << k.key;
    EXPECT_EQ(s.BudgKind, "МБ");
    EXPECT_EQ(s.VidB, "");
    EXPECT_FALSE(s.BudgChosen);
}

TEST_F(SettingsTest, ReadsTheFileInCp1251AndDerivesTheBudget) {
    writeIni(text::toCp1251("[DBConnection]\r\nbudg=9900000000-750-ДБ-Державний бюджет\r\nNameR=\"\"ТОВ\"\"\r\n"
                            "SumK=коп.\r\n"));
    LoadSettings();
    EXPECT_EQ(settings().BUDG, "9900000000-750-ДБ-Державний бюджет");
    EXPECT_EQ(settings().BudgKind, "ДБ");
    EXPECT_EQ(settings().VidB, "ДБ");
    EXPECT_EQ(settings().NameR, "\"ТОВ\"");
    EXPECT_EQ(settings().SumK, "коп.");
    EXPECT_EQ(settings().PKer, "Керівник");
}

TEST(Budg, PartsAndDerivations) {
    const struct {
        QString budg;
        QString kind, vidb, code, kvkText;
        std::optional<qint64> kvk;
        QString printName, panel;
    } cases[] = {
        {"9900000000-750-ДБ-Держбюджет", "ДБ", "ДБ", "9900000000", "750", 750, "Держбюджет", "ДБ-Держбюджет"},
        {"9900000000-750-Держбюджет", "ДБ", "", "9900000000", "750", 750, "Держбюджет", "Держбюджет"},
        {"<невизначено>", "МБ", "", "<невизначено>", "", std::nullopt, "", ""},
        {"0910100000-991-ПКВМБ-Івано-Франківський", "МБ", "ПКВМБ", "0910100000", "991", 991, "Івано-Франківський",
         "ПКВМБ-Івано-Франківський"},
        {"0910100000-x1-ТКВМБ-Н", "МБ", "ТКВМБ", "0910100000", "x1", std::nullopt, "Н", "ТКВМБ-Н"},
        {"0910100000--ТКВМБ-Н", "МБ", "ТКВМБ", "0910100000", "", std::nullopt, "Н", "ТКВМБ-Н"},
        {"9900000000-750", "ДБ", "", "9900000000", "750", 750, "", ""},
        {"99000000001-750-ДБ-Н", "МБ", "ДБ", "99000000001", "750", 750, "Н", "ДБ-Н"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budg.toStdString());
        EXPECT_EQ(budgKindOf(budgCode(c.budg)), c.kind);
        EXPECT_EQ(budgVidb(c.budg), c.vidb);
        EXPECT_EQ(budgCode(c.budg), c.code);
        EXPECT_EQ(budgKvkText(c.budg), c.kvkText);
        EXPECT_EQ(budgKvk(c.budg), c.kvk);
        EXPECT_EQ(budgPrintName(c.budg, false), c.printName);
        EXPECT_EQ(budgAfterSecondDash(c.budg), c.panel);
    }
    // Once chosen, BUDG holds three parts and a hyphenated name still prints whole.
    EXPECT_EQ(budgPrintName("0910100000-991-Івано-Франківський", true), "Івано-Франківський");
}

TEST(Budg, NameForPrintingFollowsTheFormBudgHolds) {
    resetSettings();
    settings().BUDG = "0910100000-991-ПКВМБ-Івано-Франківський";
    EXPECT_EQ(BudgName(), "Івано-Франківський");
    setBudgChosen(budgThreeParts("0910100000", "991", "Івано-Франківський"));
    EXPECT_EQ(settings().BUDG, "0910100000-991-Івано-Франківський");
    EXPECT_EQ(BudgName(), "Івано-Франківський");
    resetSettings();
}

TEST_F(SettingsTest, OnlyNameRGetsTheExtraQuotesAndReadsBackWithItsOwn) {
    const struct {
        QString value;
        QByteArray written;  // NameR as it stands in the file
    } cases[] = {
        {"\"ТОВ\"", "\"\"ТОВ\"\""},
        {"\"ТОВ", "\"ТОВ"},
        {"'X'", "''X''"},
        {"ТОВ \"Зоря\"", "ТОВ \"Зоря\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QFile::remove(iniPath());
        LoadSettings();
        settings().NameR = c.value;
        settings().NameK = "\"Казначейство\"";
        ASSERT_TRUE(WriteNastrSettings());
        const QByteArray bytes = iniBytes();
        EXPECT_TRUE(bytes.contains("NameR=" + text::toCp1251(QString::fromUtf8(c.written)) + "\r\n")) << bytes.data();
        EXPECT_TRUE(bytes.contains("NameK=" + text::toCp1251("\"Казначейство\"") + "\r\n"));
        LoadSettings();
        EXPECT_EQ(settings().NameR, c.value);
        EXPECT_EQ(settings().NameK, "Казначейство");  // written unchanged, so the reader strips its quotes
    }
}

TEST_F(SettingsTest, WritersWriteTheirKeysInTheirOrder) {
    LoadSettings();
    ASSERT_TRUE(WriteNastrSettings());
    EXPECT_EQ(iniKeys(), QStringList({"NameR", "EDRPOU", "MFOA", "NameA", "EdrpouK", "NameK", "Ker", "PKer", "Buh",
                                      "Vik", "PBuh", "cxSrk", "cxRiv", "cxObl", "Keru", "PKeru"}));
    QFile::remove(iniPath());
    ASSERT_TRUE(WriteConfsumSettings());
    EXPECT_EQ(iniKeys(), QStringList({"NReg", "DVik", "SumK", "Vrosp"}));
    settings().NameTer = "Вінницька область";
    ASSERT_TRUE(WriteNameTer());
    EXPECT_EQ(IniFile(iniPath()).readString("DBConnection", "NameTer"), "Вінницька область");
}

TEST_F(SettingsTest, AWriteThatFailsSaysWhyAndKeepsMemory) {
    QDir(dir.path()).mkdir("QZ5Svr.INI");  // a folder where the file should be
    LoadSettings();
    settings().NReg = "Вінниця";
    QString error;
    EXPECT_FALSE(WriteConfsumSettings(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(error, "Файл налаштувань " + iniPath() + " не записано: на його місці стоїть папка");
    EXPECT_EQ(settings().NReg, "Вінниця");
}

TEST(MonthNames, GenitiveOneToTwelve) {
    const QStringList expected{"січня", "лютого", "березня", "квітня", "травня", "червня",
                               "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MonthNames[m], expected[m - 1]);
    EXPECT_THROW(MonthNames[0], std::out_of_range);
    EXPECT_THROW(MonthNames[13], std::out_of_range);
}

TEST(Clock, TestsCanSetToday) {
    setToday(QDate(2024, 2, 29));
    EXPECT_EQ(today(), QDate(2024, 2, 29));
    resetSettings();
    EXPECT_EQ(today(), QDate::currentDate());
}

}  // namespace
