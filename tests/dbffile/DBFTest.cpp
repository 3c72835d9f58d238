#include "dbffile/DBF.h"
#include "dbffile/XBase.h"

#include "DbfFixture.h"
#include "platform/text/Codec.h"

#include <QDate>

using namespace dbftest;

namespace {

template <class F>
QString errorOf(F f) {
    try {
        f();
    } catch (const ED& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QString ru(const char* utf8) { return QString::fromUtf8(utf8); }

class DBFTest : public ::testing::Test {
protected:
    QString path(const char* name = "plan2024.dbf") const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(DBFTest, TwentySixFieldsMakeTheRegistersTable) {
    writeFile(path(), QByteArray(5000, 'j'));  // replaced without asking
    TDBF t;
    t.setTableName(path());
    t.AddFieldDefs("Name", TDBF::ftCharacter, 38, 0);
    for (int i = 1; i < 26; ++i)
        t.AddFieldDefs(QStringLiteral("sum%1").arg(i), TDBF::ftNumeric, 15, i % 2 ? 2 : 0);
    t.CreateTable();
    EXPECT_TRUE(t.IsOpen());
    t.SetCodePage(0);
    t.Close();

    const QByteArray f = readFile(path());
    ASSERT_EQ(f.size(), 866);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f[0], 3);
    EXPECT_EQ(quint8(f[1]), today.year() - 1900);
    EXPECT_EQ(f[2], today.month());
    EXPECT_EQ(f[3], today.day());
    EXPECT_EQ(f.mid(4, 4), bin("\0\0\0\0"));
    EXPECT_EQ(f.mid(8, 2), bin("\x61\x03"));  // 865
    const int recordLength = 1 + 38 + 25 * 15;
    EXPECT_EQ(quint8(f[10]) | quint8(f[11]) << 8, recordLength);
    EXPECT_EQ(f.mid(12, 17), QByteArray(17, '\0'));
    EXPECT_EQ(f[29], 'W');
    EXPECT_EQ(f.mid(30, 2), bin("\0\0"));
    EXPECT_EQ(f.mid(32, 32), bin("NAME\0\0\0\0\0\0\0C\0\0\0\0\x26\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"));
    EXPECT_EQ(f.mid(64, 32), bin("SUM1\0\0\0\0\0\0\0N\0\0\0\0\x0f\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0"));
    EXPECT_EQ(f.mid(96 + 16, 2), bin("\x0f\0"));
    EXPECT_EQ(f[864], '\x0d');
    EXPECT_EQ(f[865], '\x1a');

    const QStringList read = readWithDbfread(path(), "cp1251");
    EXPECT_TRUE(read.isEmpty()) << read.join('\n').toStdString();
}

struct DefCase {
    const char* what;
    QString name;
    quint8 type, size, precision;
    QByteArray descriptor;  // name, type at 11, length at 16, decimals at 17; or the error
    const char* error;
};
void PrintTo(const DefCase& c, std::ostream* os) { *os << c.what; }


QByteArray descriptor(const QByteArray& name, char type, int length, int decimals) {
    QByteArray d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = char(length);
    d[17] = char(decimals);
    return d;
}

class DBFDefs : public DBFTest, public ::testing::WithParamInterface<DefCase> {};

TEST_P(DBFDefs, StoredOrRefused) {
    const DefCase& c = GetParam();
    TDBF t;
    t.setTableName(path());
    const QString error = errorOf([&] { t.AddFieldDefs(c.name, c.type, c.size, c.precision); });
    if (c.error) {
        EXPECT_EQ(error, ru(c.error)) << c.what;
        EXPECT_EQ(errorOf([&] { t.CreateTable(); }), ru("CreateTable: Не заданы описания полей")) << c.what;
        return;
    }
    ASSERT_EQ(error, "<no error>") << c.what;
    t.CreateTable();
    t.Close();
    EXPECT_EQ(readFile(path()).mid(32, 32), c.descriptor) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DBFDefs, ::testing::Values(
    DefCase{"12 characters, upper-cased", "abcdefghijkl", 4, 10, 0, descriptor("ABCDEFGHIJ", 'C', 10, 0), nullptr},
    DefCase{"Cyrillic name", ru("сума"), 3, 10, 2, descriptor(text::toCp1251(ru("СУМА")), 'N', 10, 2), nullptr},
    DefCase{"L is one byte", "F", 0, 5, 0, descriptor("F", 'L', 1, 0), nullptr},
    DefCase{"L of size 0", "F", 0, 0, 0, {}, "AddFieldDefs: Недопустимый размер поля"},
    DefCase{"D is eight bytes", "D", 1, 10, 3, descriptor("D", 'D', 8, 0), nullptr},
    DefCase{"F", "K", 2, 10, 2, descriptor("K", 'F', 10, 2), nullptr},
    DefCase{"N(15,13)", "S", 3, 15, 13, descriptor("S", 'N', 15, 13), nullptr},
    DefCase{"N(15,14)", "S", 3, 15, 14, {}, "AddFieldDefs: Недопустимое значение FldPrecision"},
    DefCase{"F(4,3)", "S", 2, 4, 3, {}, "AddFieldDefs: Недопустимое значение FldPrecision"},
    DefCase{"N(1,0)", "S", 3, 1, 0, descriptor("S", 'N', 1, 0), nullptr},
    DefCase{"N(1,1)", "S", 3, 1, 1, {}, "AddFieldDefs: Недопустимое значение FldPrecision"},
    DefCase{"C keeps no decimals", "C", 4, 254, 5, descriptor("C", 'C', 254, 0), nullptr},
    DefCase{"C of size 0", "C", 4, 0, 0, {}, "AddFieldDefs: Недопустимый размер поля"},
    DefCase{"unknown type", "X", 5, 10, 0, {}, "AddFieldDefs: Недопустимый тип поля"}));

TEST_F(DBFTest, TableNameMustBeADbf) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"/d/x.dbf", true},  {"/d/X.DBF", true},  {"/d/x.Dbf", true}, {"x.txt", false},
                 {"/d/x", false},     {"/d.dbf/x", false}, {"", false},        {"/d/x.dbf.bak", false}};
    for (const auto& c : cases) {
        TDBF t;
        EXPECT_EQ(errorOf([&] { t.setTableName(QString::fromUtf8(c.name)); }),
                  c.ok ? QStringLiteral("<no error>") : ru("TableName: Недопустимый тип файла"))
            << c.name;
        EXPECT_EQ(t.TableName(), c.ok ? QString::fromUtf8(c.name) : QString()) << c.name;
    }
}

TEST_F(DBFTest, RefusalsOfState) {
    TDBF t;
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), ru("CreateTable: Необходимо указать имя файла"));
    t.setTableName(path());
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), ru("CreateTable: Не заданы описания полей"));
    EXPECT_EQ(errorOf([&] { t.Open(); }), ru("Open: Не найден файл ") + path());
    EXPECT_EQ(errorOf([&] { t.Close(); }), ru("Close: Файл не открыт"));
    EXPECT_EQ(errorOf([&] { t.SetCodePage(0); }), ru("CodePage: Ошибка записи в заголовок файла"));

    t.AddFieldDefs("A", TDBF::ftCharacter, 5, 0);
    t.CreateTable();
    EXPECT_EQ(errorOf([&] { t.Open(); }), ru("Open: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), ru("CreateTable: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs("B", 4, 5, 0); }),
              ru("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
    EXPECT_EQ(errorOf([&] { t.setTableName(path("other.dbf")); }),
              ru("TableName: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { t.setExclusive(true); }), ru("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(t.TableName(), path());
    EXPECT_FALSE(t.Exclusive());

    t.Reopen();
    EXPECT_TRUE(t.IsOpen());
    t.Close();
    EXPECT_FALSE(t.IsOpen());
    // Close forgot the descriptions: a second table needs them again.
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), ru("CreateTable: Не заданы описания полей"));
    t.Reopen();
    EXPECT_TRUE(t.IsOpen());
}

TEST_F(DBFTest, CodePageByte) {
    TDBF t;
    t.setTableName(path());
    t.AddFieldDefs("A", TDBF::ftCharacter, 5, 0);
    t.CreateTable();
    const auto byte29 = [&] { return readFile(path())[29]; };
    EXPECT_EQ(byte29(), '\0');
    const struct {
        quint8 kind;
        char byte;
    } steps[] = {{1, '&'}, {7, '&'}, {0, 'W'}, {3, 'W'}, {2, '\0'}, {255, '\0'}, {1, '&'}};
    for (const auto& s : steps) {
        t.SetCodePage(s.kind);
        EXPECT_EQ(byte29(), s.byte) << int(s.kind);
    }
    // Open reads the kind back: an unknown kind keeps it.
    t.Close();
    t.Open();
    t.SetCodePage(9);
    EXPECT_EQ(byte29(), '&');
    EXPECT_EQ(readFile(path()).size(), 32 + 32 + 1 + 1);
}

TEST_F(DBFTest, ExclusiveOpenOfAFileInUse) {
    {
        TDBF t;
        t.setTableName(path());
        t.AddFieldDefs("A", TDBF::ftCharacter, 5, 0);
        t.CreateTable();
    }
    TDBF first, second, shared;
    for (TDBF* t : {&first, &second, &shared})
        t->setTableName(path());
    first.setExclusive(true);
    second.setExclusive(true);
    first.Open();
    EXPECT_EQ(errorOf([&] { second.Open(); }),
              ru("Файл ") + path() + ru(" невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой"));
    EXPECT_FALSE(second.IsOpen());
    shared.Open();  // a shared open takes no lock
    shared.Close();
    first.Close();
    second.Open();
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(DBFTest, BrokenFileRefusedOnOpen) {
    writeFile(path(), bin("\x03\x7c\x01\x02"));
    TDBF t;
    t.setTableName(path());
    // The user reads in Ukrainian which file could not be read.
    EXPECT_EQ(errorOf([&] { t.Open(); }), "Не вдалося прочитати заголовок таблиці " + path() + ".");
    EXPECT_FALSE(t.IsOpen());

    QByteArray table = makeTable({{"A", 'C', 5}}, {});
    putLe(table, 4, 1, 4);  // one record the file does not hold
    writeFile(path(), table);
    EXPECT_EQ(errorOf([&] { t.Open(); }), "Не вдалося прочитати перший запис таблиці " + path() +
                                              ": файл пошкоджено або він коротший, ніж зазначено в заголовку.");
    EXPECT_FALSE(t.IsOpen());

    // A header no reader of the program takes: the record length is not the sum of the fields, the
    // descriptors are not ended by 0x0D, the header length is one byte too high.
    QByteArray recordLength = makeTable({{"A", 'C', 5}}, {});
    putLe(recordLength, 10, 7, 2);
    QByteArray noTerminator = makeTable({{"A", 'C', 5}}, {});
    noTerminator[64] = ' ';
    // One byte too high over a record, its deletion mark taken for the header's; a field typed X;
    // records that read from two starts.
    QByteArray headerLength = makeTable({{"A", 'C', 5}}, {" abcde"});
    putLe(headerLength, 8, 66, 2);
    QByteArray unknownType = makeTable({{"A", 'C', 5}}, {});
    unknownType[32 + 11] = 'X';
    QByteArray twoStarts = makeTable({{"A", 'C', 5}, {"B", 'C', 20}},
                                     {" a0   r0                  ", " a1   r1                  ", " a2   r2                  "},
                                     3, false);
    putLe(twoStarts, 8, 32 * 2 + 33 + 10, 2);
    for (const QByteArray& bytes : {recordLength, noTerminator, headerLength, unknownType, twoStarts}) {
        writeFile(path(), bytes);
        const QString text = errorOf([&] { t.Open(); });
        EXPECT_TRUE(text.startsWith("Не вдалося прочитати заголовок таблиці " + path() + ":\r\nТаблицю " + path() +
                                    " пошкоджено"))
            << text.toStdString();
        EXPECT_FALSE(t.IsOpen());
        EXPECT_EQ(readFile(path()), bytes);
    }
}

// The header is judged with the file, as every other reader of the program judges it: 0x0D 0x0A
// after the descriptors (the line feed counted in the header) and an empty table whose header
// counts its end byte are opened.
TEST_F(DBFTest, TheHeaderIsJudgedWithTheFile) {
    QByteArray lineFeed = makeTable({{"A", 'C', 5}}, {" abcde", " fghij"});
    lineFeed.insert(65, '\n');
    putLe(lineFeed, 8, 66, 2);
    QByteArray endByte = makeTable({{"A", 'C', 5}}, {});
    putLe(endByte, 8, 66, 2);
    for (const QByteArray& bytes : {lineFeed, endByte}) {
        writeFile(path(), bytes);
        TDBF t;
        t.setTableName(path());
        EXPECT_EQ(errorOf([&] { t.Open(); }), "<no error>");
        EXPECT_TRUE(t.IsOpen());
        t.Close();
        EXPECT_EQ(readFile(path()), bytes);
    }
}

TEST_F(DBFTest, FilledByXBaseReadByDbfread) {
    TDBF t;
    t.setTableName(path());
    t.AddFieldDefs("NAME", TDBF::ftCharacter, 38, 0);
    t.AddFieldDefs("KOD", TDBF::ftNumeric, 10, 0);
    t.AddFieldDefs("SUMA", TDBF::ftNumeric, 15, 2);
    t.AddFieldDefs("DATA", TDBF::ftDate, 10, 0);
    t.AddFieldDefs("FLAG", TDBF::ftLogical, 1, 0);
    t.CreateTable();
    t.SetCodePage(0);
    if (t.IsOpen())
        t.Close();

    TXBase x;
    x.setFilename(path());
    x.setActive(true);
    ASSERT_TRUE(x.Active());
    const QList<QStringList> rows = {{ru("Школа №1 \"Зоря\""), "12345", "1234.56", "20240131", "T"},
                                     {ru("Ґанок і Їжак"), "7", "-0.05", "20241231", "F"}};
    for (const QStringList& row : rows) {
        x.Append();
        x.GotoRecord(x.RecordCount());
        x.SetFieldByName("NAME", row[0]);
        x.SetFieldByName("KOD", row[1]);
        x.SetFieldByName("SUMA", row[2]);
        x.SetFieldByName("DATA", row[3]);
        x.SetFieldByName("FLAG", row[4]);
        x.Post();
    }
    x.Append();  // left blank, as the export leaves its optional fields
    x.setActive(false);

    EXPECT_EQ(readWithDbfread(path(), "cp1251"),
              (QStringList{ru("Школа №1 \"Зоря\"|12345|1234.56|2024-01-31|True"),
                           ru("Ґанок і Їжак|7|-0.05|2024-12-31|False"), "|None|None|None|None"}));
}

}  // namespace
