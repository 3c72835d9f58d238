#include "data/Settings.h"

#include "platform/ini/IniFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Codec.h"
#include "platform/text/FieldFit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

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

// A value of the settings that a row refuses says where it comes from and how long it may be; a
// value that fits, a refusal of something else and a key the documents do not store pass as they are.
TEST_F(SettingsTest, AValueTheRowRefusesSaysItComesFromTheSettings) {
    MemTable row;
    row.setFields({{"NAMER", MemField::Text, 38}, {"FN", MemField::Text, 25}});
    row.append();
    const auto put = [&](QString Settings::*key, const char* column) {
        putSetting(key, [&] { row.setValue(QString::fromLatin1(column), settings().*key); });
    };
    const QString name70(70, u'Ш');
    settings().NameR = name70;
    try {
        put(&Settings::NameR, "NAMER");
        ADD_FAILURE() << "not refused";
    } catch (const SettingDoesNotFit& e) {
        EXPECT_EQ(e.userMessage(), text::textTooLongMessage(name70, 70, "NAMER", 38) +
                                       "\rЦе значення взято з «Налаштування» («Найменування розпорядника коштів»): "
                                       "скоротіть його там до 38 символів.");
    }
    settings().Ker = QString(26, u'Я');
    try {
        putSettings({&Settings::PKer, &Settings::Ker}, [&] { row.setValue("FN", settings().Ker); });
        ADD_FAILURE() << "not refused";
    } catch (const SettingDoesNotFit& e) {
        EXPECT_TRUE(e.userMessage().endsWith("(«Прізвище, ініціали керівника відомства»): скоротіть його там до 25 символів."))
            << e.userMessage().toStdString();
    }

    settings().NameR = QStringLiteral("Школа №1") + QString(40, u' ');  // trailing blanks are not stored
    EXPECT_NO_THROW(put(&Settings::NameR, "NAMER"));
    // A value that fits and a row that fails for its own reasons: the row's refusal as it is.
    EXPECT_THROW(putSetting(&Settings::NameR, [] { throw std::runtime_error("another fault"); }), std::runtime_error);
    try {
        putSetting(&Settings::NameR, [] { throw std::runtime_error("another fault"); });
    } catch (const SettingDoesNotFit&) {
        ADD_FAILURE() << "a fitting value blamed";
    } catch (const std::runtime_error&) {
    }
    // Vik is printed, never stored in a column.
    settings().Vik = QString(300, u'В');
    EXPECT_EQ(storedSetting(&Settings::Vik), nullptr);
    EXPECT_THROW(putSetting(&Settings::Vik, [&] { row.setValue("FN", settings().Vik); }), MemTableError);
}

// Each key the documents store, with the narrowest column it goes into.
TEST(StoredSettings, WidthsAreThoseOfTheColumns) {
    QStringList out;
    for (const StoredSetting& s : storedSettings())
        out << QStringLiteral("%1:%2").arg(s.caption).arg(s.width);
    EXPECT_EQ(out, (QStringList{"Найменування розпорядника коштів:38", "Код за ЄДРПОУ розпорядника коштів:14",
                                "Посада керівника відомства:30", "Прізвище, ініціали керівника відомства:25",
                                "Посада головного бухгалтера:30", "Прізвище, ініціали головного бухгалтера:25",
                                "Найменування органу Варнейства:38", "Код за ЄДРПОУ органу Варнейства:14",
                                "Найменування банку:38"}));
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
