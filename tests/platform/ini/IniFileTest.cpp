#include "platform/ini/IniFile.h"

#include "support/FailingWrites.h"

#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("DBConnection");

QByteArray cp(const char* utf8) { return text::toCp1251(QString::fromUtf8(utf8)); }
// Byte strings with NULs inside.
template <size_t N>
QByteArray bin(const char (&s)[N]) { return QByteArray(s, N - 1); }

class IniFileTest : public ::testing::Test {
protected:
    QString file(const char* name = "QZ5Svr.INI") const { return m_dir.filePath(QString::fromLatin1(name)); }
    void put(const QByteArray& bytes, const char* name = "QZ5Svr.INI") const {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const char* name = "QZ5Svr.INI") const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

struct ReadCase {
    const char* what;
    QByteArray content;
    const char* section;
    const char* key;
    QByteArray expected;  // UTF-8; "<default>" when the default must come back
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }


class IniRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, GivesValueOrDefault) {
    const ReadCase& c = GetParam();
    put(c.content);
    const QString got = IniFile(file()).readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                                   QStringLiteral("<default>"));
    EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what;
}

const QByteArray kMegaLine(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, ::testing::Values(
    ReadCase{"cp1251 value", cp("[DBConnection]\r\nNameR=Школа №5\r\n"), "DBConnection", "NameR", "Школа №5"},
    ReadCase{"names without case", "[dbconnection]\nnamer=x\n", "DBConnection", "NAMER", "x"},
    ReadCase{"Cyrillic key without case", cp("[S]\r\nКлюч=1\r\n"), "s", "КЛЮЧ", "1"},
    ReadCase{"blanks around key and value", "[S]\r\n \t NameR  =   a  b \t \r\n", "S", "NameR", "a  b"},
    ReadCase{"blanks in the header", "  [ S ]  \r\nK=v\r\n", "S", "K", "v"},
    ReadCase{"double quotes stripped once", cp("[S]\r\nK=\"\"ТОВ \"Зоря\"\"\"\r\n"), "S", "K", "\"ТОВ \"Зоря\"\""},
    ReadCase{"single quotes", "[S]\r\nK='x y'\r\n", "S", "K", "x y"},
    ReadCase{"quotes inside blanks", "[S]\r\nK=  \"x\"  \r\n", "S", "K", "x"},
    ReadCase{"mismatched quotes kept", "[S]\r\nK=\"x'\r\n", "S", "K", "\"x'"},
    ReadCase{"quote at one end kept", "[S]\r\nK=\"x\r\n", "S", "K", "\"x"},
    ReadCase{"a lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
    ReadCase{"empty quotes", "[S]\r\nK=\"\"\r\n", "S", "K", ""},
    ReadCase{"empty value is not the default", "[S]\r\nK=\r\n", "S", "K", ""},
    ReadCase{"'=' inside the value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
    ReadCase{"first of two keys", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1"},
    ReadCase{"second section of that name", "[S]\r\nA=1\r\n[T]\r\nK=0\r\n[s]\r\nK=2\r\n", "S", "K", "2"},
    ReadCase{"header without ']'", "[S\nK=v\n", "S", "K", "v"},
    ReadCase{"no line end at all", "[S]\r\nK=v", "S", "K", "v"},
    ReadCase{"NUL bytes and junk around", bin("\0\0\xff\xfe junk\n[S]\nK=v\0w\n\x01\x02"), "S", "K", bin("v\0w")},
    ReadCase{"missing key", "[S]\r\nA=1\r\n", "S", "K", "<default>"},
    ReadCase{"missing section", "[T]\r\nK=1\r\n", "S", "K", "<default>"},
    ReadCase{"key of the next section", "[S]\r\n[T]\r\nK=1\r\n", "S", "K", "<default>"},
    ReadCase{"key before any header", "K=1\r\n[S]\r\n", "S", "K", "<default>"},
    ReadCase{"commented key", "[S]\r\n;K=1\r\n  ; K=2\r\n", "S", "K", "<default>"},
    ReadCase{"line without '='", "[S]\r\nK\r\n", "S", "K", "<default>"},
    ReadCase{"empty file", "", "S", "K", "<default>"},
    ReadCase{"binary junk", bin("\x1a\x00\x0d\x0a\xff[=]=\x00\x80\x0d\x0d"), "S", "K", "<default>"},
    ReadCase{"megabyte line before the key", "[S]\r\n" + kMegaLine + "\r\nK=v\r\n", "S", "K", "v"},
    ReadCase{"megabyte header", "[" + kMegaLine + "\r\nK=v\r\n", "S", "K", "<default>"}));

TEST_F(IniFileTest, MegabyteValueReadsWhole) {
    put("[S]\nK=" + kMegaLine + "\n");
    EXPECT_EQ(IniFile(file()).readString("S", "K").size(), kMegaLine.size());
}

TEST_F(IniFileTest, NoFileOrAFolderGivesDefaults) {
    EXPECT_EQ(IniFile(file("none.ini")).readString(kSection, "SumK", QString::fromUtf8("грн.")),
              QString::fromUtf8("грн."));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ini"));
    EXPECT_EQ(IniFile(file("folder.ini")).readString(kSection, "SumK", "d"), "d");
    EXPECT_FALSE(IniFile(file("folder.ini")).writeString(kSection, "SumK", "x"));
    EXPECT_TRUE(QFileInfo(file("folder.ini")).isDir());
}

TEST_F(IniFileTest, FileNameFoundWithoutCase) {
    put("[S]\nK=1\n", "qz5svr.ini");
    IniFile ini(file());
    EXPECT_EQ(ini.readString("S", "K"), "1");
    ASSERT_TRUE(ini.writeString("S", "K", "2"));
    EXPECT_EQ(get("qz5svr.ini"), "[S]\nK=2\n");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"qz5svr.ini"});
}

TEST_F(IniFileTest, NewFileIsCp1251WithCrlfInTheGivenOrder) {
    IniFile ini(file());
    ASSERT_TRUE(ini.writeStrings(kSection, {{"NReg", QString::fromUtf8("м. Київ")},
                                            {"DVik", "1"},
                                            {"SumK", QString::fromUtf8("коп.")},
                                            {"Vrosp", QString::fromUtf8("звед.")}}));
    EXPECT_EQ(get(), cp("[DBConnection]\r\nNReg=м. Київ\r\nDVik=1\r\nSumK=коп.\r\nVrosp=звед.\r\n"));
    EXPECT_EQ(ini.readString(kSection, "sumk"), QString::fromUtf8("коп."));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"QZ5Svr.INI"});
}

struct WriteCase {
    const char* what;
    QByteArray before;
    QList<QPair<QString, QString>> writes;  // all into section "S"
    QByteArray after;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }


class IniWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItWrites) {
    const WriteCase& c = GetParam();
    put(c.before);
    IniFile ini(file());
    ASSERT_TRUE(ini.writeStrings("S", c.writes)) << c.what << ": " << ini.errorString().toStdString();
    EXPECT_EQ(get(), c.after) << c.what;
    for (const auto& [k, v] : c.writes)
        EXPECT_EQ(ini.readString("S", k, "<default>"), v.trimmed()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, ::testing::Values(
    WriteCase{"in place, the rest untouched",
              "; top\r\n[T]\r\nK=x\r\n\r\n[S]\r\n  K = old \r\nL=1\r\n\r\n[U]\r\nZ=1\r\n",
              {{"K", "new"}, {"N", "2"}},
              "; top\r\n[T]\r\nK=x\r\n\r\n[S]\r\n  K = new\r\nL=1\r\nN=2\r\n\r\n[U]\r\nZ=1\r\n"},
    WriteCase{"the key's spelling stays", "[s]\r\nnamer=a\r\n", {{"NameR", "b"}}, "[s]\r\nnamer=b\r\n"},
    WriteCase{"LF file stays LF", "[S]\nA=1\n", {{"B", "2"}, {"A", "3"}}, "[S]\nA=3\nB=2\n"},
    WriteCase{"last line without its end", "[S]\r\nA=1", {{"B", "2"}}, "[S]\r\nA=1\r\nB=2\r\n"},
    WriteCase{"replaced last line keeps having none", "[S]\nA=1", {{"A", "2"}}, "[S]\nA=2"},
    WriteCase{"new keys in the order given", "[S]\r\n", {{"C", "3"}, {"A", "1"}, {"B", "2"}},
              "[S]\r\nC=3\r\nA=1\r\nB=2\r\n"},
    WriteCase{"section without keys", "[S]\r\n; note\r\n[T]\r\n", {{"A", "1"}},
              "[S]\r\nA=1\r\n; note\r\n[T]\r\n"},
    WriteCase{"new section after the others", "[T]\r\nA=1\r\n", {{"K", "v"}}, "[T]\r\nA=1\r\n\r\n[S]\r\nK=v\r\n"},
    WriteCase{"new section after a blank line", "[T]\nA=1\n\n", {{"K", "v"}}, "[T]\nA=1\n\n[S]\nK=v\n"},
    WriteCase{"commented key is not the key", "[S]\r\n;K=1\r\n", {{"K", "2"}}, "[S]\r\nK=2\r\n;K=1\r\n"},
    WriteCase{"junk kept byte for byte", bin("\xff\x00junk\n[S]\nK=1\n\x1a"), {{"K", "2"}},
              bin("\xff\x00junk\n[S]\nK=2\n\x1a")}));

// Keys that already read back as they would be written: the file is not written at all (a full
// disk or a read-only folder cannot fail it), and it keeps every byte. One key that differs, or is
// missing, rewrites it.
TEST_F(IniFileTest, AWriteThatChangesNothingWritesNothing) {
    const QByteArray before = cp("[T]\r\nA=0\r\n[DBConnection]\r\n  NameR = \"\"Зоря\"\" \r\nsumk=грн.\r\nB=\r\n");
    const QString quoted = QString::fromUtf8("\"\"Зоря\"\"");
    const struct {
        const char* what;
        QString section;
        QList<QPair<QString, QString>> writes;
        bool written;
    } cases[] = {
        {"the same values", kSection, {{"NameR", quoted}, {"SumK", "грн."}}, false},
        {"blanks around a value", kSection, {{"SumK", " грн.  "}}, false},
        {"an empty value", kSection, {{"B", ""}}, false},
        {"the key spelled otherwise", kSection, {{"SUMK", "грн."}}, false},
        {"one of them changed", kSection, {{"NameR", quoted}, {"SumK", "коп."}}, true},
        {"the quotes changed", kSection, {{"NameR", QString::fromUtf8("\"Зоря\"")}}, true},
        {"a key the section lacks", kSection, {{"A", "0"}}, true},
        {"a section the file lacks", "New", {{"B", ""}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(before);
        IniFile ini(file());
        {
            const failtest::FailingWrite failing(1, ENOSPC);
            EXPECT_EQ(ini.writeStrings(c.section, c.writes), !c.written);
            EXPECT_EQ(failing.struck(), c.written);
        }
        EXPECT_EQ(get(), before);
        if (c.written) {
            ASSERT_TRUE(ini.writeStrings(c.section, c.writes));
            EXPECT_NE(get(), before);
        }
    }
}

TEST_F(IniFileTest, ExtraQuotesLetAQuotedNameSurvive) {
    IniFile ini(file());
    const QString name = QString::fromUtf8("\"ТОВ Зоря\"");
    ASSERT_TRUE(ini.writeString(kSection, "NameR", '"' + name + '"'));
    EXPECT_EQ(ini.readString(kSection, "NameR"), name);
    ASSERT_TRUE(ini.writeString(kSection, "NameR", "'x"));
    EXPECT_EQ(ini.readString(kSection, "NameR"), "'x");
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFile) {
    const QByteArray before = "[S]\r\nK=1\r\n";
    const QList<QPair<QString, QList<QPair<QString, QString>>>> bad = {
        {"S", {{"K", "2"}, {"A=B", "1"}}},
        {"S", {{"K", "two\r\nlines"}}},
        {"S", {{"K", "a\nb"}}},
        {"S", {{" ", "1"}}},
        {"S", {{"[X]", "1"}}},
        {"S", {{";K", "1"}}},
        {"S]", {{"K", "1"}}},
        {"", {{"K", "1"}}},
    };
    for (const auto& [section, writes] : bad) {
        put(before);
        IniFile ini(file());
        EXPECT_FALSE(ini.writeStrings(section, writes)) << section.toStdString();
        EXPECT_FALSE(ini.errorString().isEmpty());
        EXPECT_EQ(get(), before) << section.toStdString();
    }
    IniFile missingFolder(m_dir.filePath("no/such/folder/x.ini"));
    EXPECT_FALSE(missingFolder.writeString("S", "K", "1"));
    EXPECT_FALSE(missingFolder.errorString().isEmpty());
}

TEST_F(IniFileTest, AFailedWriteIsToldInWordsForTheUser) {
    QDir(m_dir.path()).mkdir("Folder.INI");
    const QString missing = m_dir.filePath("no/such");
    const struct {
        QString path;
        QString section, key, value;
        QString says;  // the fault, after the file's name
    } cases[] = {
        {file(), "S", "K", "a\r\nb", "значення параметра K займає більше одного рядка"},
        {file(), "S", "A=B", "1", "неприпустима назва параметра «A=B»"},
        {file(), "S]", "K", "1", "неприпустима назва розділу «S]»"},
        {file("Folder.INI"), "S", "K", "1", "на його місці стоїть папка"},
        {missing + "/x.ini", "S", "K", "1", "папку " + missing + " не знайдено"},
    };
    for (const auto& c : cases) {
        IniFile ini(c.path);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
        EXPECT_EQ(ini.userErrorString(), "Файл налаштувань " + c.path + " не записано: " + c.says);
        EXPECT_FALSE(ini.errorString().isEmpty());
    }
    IniFile good(file());
    EXPECT_TRUE(good.writeString("S", "K", "1"));
    EXPECT_TRUE(good.userErrorString().isEmpty());
}

// A settings file the disk cannot take: the write is refused in words that say why, the file keeps
// its settings and no work file stays behind.
TEST_F(IniFileTest, AWriteTheDiskCannotTakeLeavesTheFileAndSaysWhy) {
    put("[DBConnection]\r\nNameR=old\r\n");
    const struct {
        int error;
        qint64 kept;
        QString says;
    } failures[] = {
        {ENOSPC, 0, "на диску немає вільного місця. Звільніть місце на диску й повторіть дію."},
        {EDQUOT, 5, "на диску немає вільного місця. Звільніть місце на диску й повторіть дію."},
        {EIO, 3, "помилка введення-виведення диска."},
    };
    for (const auto& how : failures) {
        IniFile ini(file());
        {
            const failtest::FailingWrite failing(1, how.error, how.kept);
            EXPECT_FALSE(ini.writeString(kSection, "NameR", "new"));
            EXPECT_TRUE(failing.struck());
        }
        EXPECT_EQ(ini.userErrorString(), "Файл налаштувань " + file() + " не записано: " + how.says);
        EXPECT_EQ(get(), "[DBConnection]\r\nNameR=old\r\n");
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QZ5Svr.INI"});
    }
}

}  // namespace
