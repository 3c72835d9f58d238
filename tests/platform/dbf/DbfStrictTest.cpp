// The strict read of a file the program did not make: whole as its header says, every value
// readable, text in the code page byte 29 names.

#include "DbfTestUtil.h"

#include "platform/text/Codec.h"
#include "platform/text/Currency.h"

#include <QTemporaryDir>

#include <functional>

using namespace dbftest;

namespace {

// A table of the sample layout with `rows` records written by the data layer itself.
QByteArray wholeFile(const QString& path, int rows) {
    dbf::DbfFile::create(path, sampleLayout());
    {
        dbf::DbfFile f(path, dbf::DbfFile::ReadWrite);
        for (int i = 0; i < rows; ++i)
            f.append({QStringLiteral("row %1").arg(i + 1), i + 1, 10.25 * (i + 1), QDate(2026, 3, i + 1), true});
    }
    return readAll(path);
}

constexpr int kHeader = 32 + 5 * 32 + 1;
constexpr int kRecord = 1 + 20 + 6 + 15 + 8 + 1;

// What requireWhole() says of the file: "" when it passes, else the technical text of its refusal.
QString verdict(const QString& path) {
    try {
        dbf::DbfFile f(path, dbf::DbfFile::ReadOnly);
        f.requireWhole();
        return QString();
    } catch (const dbf::DbfError& e) {
        return e.what_();
    }
}

}  // namespace

TEST(DbfStrict, CountAndBodyMustAgree) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    const QByteArray whole = wholeFile(path, 5);
    ASSERT_EQ(whole.size(), kHeader + 5 * kRecord + 1);
    ASSERT_EQ(whole.back(), '\x1A');

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal;  // part of the technical text; null: the file passes
    };
    QByteArray moreCounted = whole;
    setLe32(moreCounted, 4, 7);
    QByteArray fewerCounted = whole;
    setLe32(fewerCounted, 4, 3);
    QByteArray deletedAfter = whole;
    setLe32(deletedAfter, 4, 4);
    deletedAfter[kHeader + 4 * kRecord] = '*';
    QByteArray garbageAfterEnd = whole + QByteArray(kRecord * 2, ' ');
    const Case cases[] = {
        {"whole", whole, nullptr},
        {"no end byte", whole.left(whole.size() - 1), nullptr},
        {"bytes after the end byte", garbageAfterEnd, nullptr},
        {"part of a record after the last one", whole.left(whole.size() - 1) + QByteArray(7, ' '), nullptr},
        {"cut after four records", whole.left(kHeader + 4 * kRecord), "holds 4 whole records of the 5"},
        {"cut inside the fifth record", whole.left(kHeader + 4 * kRecord + 10), "holds 4 whole records of the 5"},
        {"header counts more than the body", moreCounted, "holds 5 whole records of the 7"},
        {"header counts fewer than the body", fewerCounted, "2 whole records follow the 3"},
        {"a deleted record past the count", deletedAfter, "1 whole records follow the 4"},
    };
    for (const Case& c : cases) {
        writeAll(path, c.bytes);
        const QString got = verdict(path);
        if (!c.refusal)
            EXPECT_EQ(got.toStdString(), "") << c.name;
        else
            EXPECT_TRUE(got.contains(QLatin1String(c.refusal))) << c.name << ": " << got.toStdString();
    }

    // The tolerant read of the program's own tables is left as it was: the records past a short
    // count are part of the table there.
    writeAll(path, fewerCounted);
    EXPECT_EQ(dbf::DbfFile(path, dbf::DbfFile::ReadOnly).recordCount(), 5);
}

TEST(DbfStrict, EveryValueMustRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    const QByteArray whole = wholeFile(path, 3);
    const auto at = [](int record, int offset) { return kHeader + record * kRecord + offset; };
    // Field offsets: NAME 1, CNT 21, SUMA 27, DT 42, OK 50.
    struct Case {
        const char* name;
        int record, offset;
        QByteArray value;
        const char* refusal;
    };
    const Case cases[] = {
        {"a blank amount", 1, 27, QByteArray(15, ' '), nullptr},
        {"a blank date", 1, 42, QByteArray(8, ' '), nullptr},
        {"a zero date", 1, 42, "00000000", nullptr},
        {"a logical never set", 1, 50, "?", nullptr},
        {"a comma for the point", 1, 27, "          12,45", nullptr},
        {"text in an amount", 1, 27, "         12a.45", "record 2, field SUMA: \"12a.45\" is not a number"},
        {"two points", 2, 27, "         1.2.45", "record 3, field SUMA: \"1.2.45\" is not a number"},
        {"letters in a date", 0, 42, "2026AB01", "record 1, field DT: \"2026AB01\" is not a date"},
        {"no such day", 0, 42, "20260230", "record 1, field DT: \"20260230\" is not a date"},
        {"a stray logical", 2, 50, "X", "record 3, field OK: \"X\" is not a logical value"},
        {"text in a count", 1, 21, "  1O0 ", "record 2, field CNT: \"1O0\" is not a number"},
        // A value of more decimal places than its field reads only rounded: every reader would
        // show, sum or store another amount than the file holds.
        {"three decimals in a field of two", 1, 27, "         -7.125",
         "record 2, field SUMA: \"-7.125\" has more decimals than its field (2)"},
        {"three decimals behind a comma", 2, 27, "       2000,205",
         "record 3, field SUMA: \"2000,205\" has more decimals than its field (2)"},
        {"a fraction in a field without decimals", 0, 21, "   1.5", "record 1, field CNT: \"1.5\" has more decimals than its field (0)"},
        {"zeros past the field's decimals", 1, 27, "        -7.1200", nullptr},
        {"one decimal in a field of two", 1, 27, "           -7.1", nullptr},
        {"a point and no decimals in a whole field", 0, 21, "    1.", nullptr},
        // GDAL writes a number it has no value for as asterisks; every reader reads it empty.
        {"GDAL's empty amount", 1, 27, QByteArray(15, '*'), nullptr},
        {"GDAL's empty count", 2, 21, "******", nullptr},
        {"asterisks after digits", 2, 21, "  12**", "record 3, field CNT: \"12**\" is not a number"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = whole;
        bytes.replace(at(c.record, c.offset), c.value.size(), c.value);
        writeAll(path, bytes);
        const QString got = verdict(path);
        if (!c.refusal)
            EXPECT_EQ(got.toStdString(), "") << c.name;
        else
            EXPECT_EQ(got.toStdString(), c.refusal) << c.name;
    }

    // A deleted record is read by nobody: its values are not judged.
    QByteArray bytes = whole;
    bytes[at(1, 0)] = '*';
    bytes.replace(at(1, 27), 15, "         12a.45");
    writeAll(path, bytes);
    EXPECT_EQ(verdict(path).toStdString(), "");

    // The refusal of a rounded value says so in words, naming the record and the field.
    bytes = whole;
    bytes.replace(at(1, 27), 15, "         -7.125");
    writeAll(path, bytes);
    try {
        dbf::DbfFile(path, dbf::DbfFile::ReadOnly).requireWhole();
        ADD_FAILURE() << "not refused";
    } catch (const dbf::DbfError& e) {
        EXPECT_EQ(e.fault(), dbf::Fault::BadValue);
        EXPECT_EQ(e.userMessage(), QStringLiteral("Файл %1 пошкоджено: значення «-7.125» поля SUMA у записі 2 має більше "
                                                  "десяткових знаків, ніж поле (2): його неможливо прочитати без округлення.")
                                       .arg(path));
    }

    // The refusal is a value fault the user reads in words, naming the file, field and record.
    bytes = whole;
    bytes.replace(at(0, 42), 8, "2026AB01");
    writeAll(path, bytes);
    try {
        dbf::DbfFile(path, dbf::DbfFile::ReadOnly).requireWhole();
        FAIL() << "not refused";
    } catch (const dbf::DbfError& e) {
        EXPECT_EQ(e.fault(), dbf::Fault::BadValue);
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("поля DT у записі 1"))) << e.userMessage().toStdString();
    }
}

TEST(DbfStrict, CodePageByte) {
    struct Case {
        quint8 byte;
        dbf::CodePage unsaid;
        dbf::CodePage expected;
    };
    const Case cases[] = {
        {0x26, dbf::CodePage::Windows, dbf::CodePage::Dos},     {0x65, dbf::CodePage::Windows, dbf::CodePage::Dos},
        {0x57, dbf::CodePage::Dos, dbf::CodePage::Windows},     {0xC9, dbf::CodePage::Dos, dbf::CodePage::Windows},
        {0x03, dbf::CodePage::Dos, dbf::CodePage::Windows},     {0x00, dbf::CodePage::Dos, dbf::CodePage::Dos},
        {0x00, dbf::CodePage::Windows, dbf::CodePage::Windows},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbf::codePageOf(c.byte, c.unsaid), c.expected) << int(c.byte);

    // "Д-15" in cp866 is 84 2D 31 35; read as cp1251 it would be "„-15".
    const dbf::Field f = single('C', 6);
    const QByteArray record = QByteArray(" ") + text::toCp866(QStringLiteral("Д-15")) + "  ";
    EXPECT_EQ(dbf::DbfFile::decode(f, record.constData(), dbf::CodePage::Dos).toString(), QStringLiteral("Д-15"));
    EXPECT_EQ(dbf::DbfFile::decode(f, record.constData(), dbf::CodePage::Windows).toString(), QStringLiteral("„-15"));
    const QByteArray blank(7, ' ');
    EXPECT_TRUE(dbf::DbfFile::decode(f, blank.constData(), dbf::CodePage::Dos).isNull());
}

TEST(DbfStrict, DecimalsBeyondTheFieldAreNotRounded) {
    const dbf::Field money = single('N', 15, 2);
    const dbf::Field whole = single('N', 6);
    struct Case {
        const char* name;
        dbf::Field field;
        QVariant value;
        bool fits;
    };
    const Case cases[] = {
        {"two decimals", money, -7.12, true},
        {"three decimals", money, -7.125, false},
        {"a trailing zero", money, QStringLiteral("7.130"), true},
        {"three decimals as text", money, QStringLiteral("7.135"), false},
        {"a whole number", money, qint64(7), true},
        {"a large amount", money, 123456789012.34, true},
        {"a currency of two decimals", money, QVariant::fromValue(Currency::fromUnits(71200)), true},
        {"a currency of four decimals", money, QVariant::fromValue(Currency::fromUnits(71234)), false},
        {"a fraction into a whole field", whole, 1.5, false},
        {"null", money, QVariant(), true},
        {"a text field", single('C', 5), QStringLiteral("1.234"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbf::DbfFile::fitsDecimals(c.field, c.value), c.fits) << c.name;
}

// The layout an import or a book must have: the columns of the table it goes into, each of the same
// type, width and decimals; their order and the letter case of their names do not count.
TEST(DbfStrict, ColumnsDiffer) {
    using F = dbf::Field;
    const QVector<F> table{{"KPOL", 'N', 5, 0, 0}, {"NAME", 'C', 38, 0, 0}, {"SUTVG", 'N', 17, 2, 0}, {"DAT", 'D', 8, 0, 0}};
    const auto with = [&](const std::function<void(QVector<F>&)>& change) {
        QVector<F> out = table;
        change(out);
        return out;
    };
    struct Case {
        const char* name;
        QVector<F> file;
        const char* differ;
    };
    const Case cases[] = {
        {"the same", table, ""},
        {"another order and letter case",
         {{"sutvg", 'N', 17, 2, 0}, {"Dat", 'D', 8, 0, 0}, {"kpol", 'N', 5, 0, 0}, {"name", 'C', 38, 0, 0}},
         ""},
        {"a column more", with([](QVector<F>& f) { f << F{"NOM", 'C', 10, 0, 0}; }), "extra NOM C(10)"},
        {"a column less", with([](QVector<F>& f) { f.removeAt(1); }), "no NAME C(38)"},
        {"a wider text", with([](QVector<F>& f) { f[1].length = 50; }), "NAME C(50), not C(38)"},
        {"more decimals", with([](QVector<F>& f) { f[2].decimals = 3; }), "SUTVG N(17.3), not N(17.2)"},
        {"a float for a number", with([](QVector<F>& f) { f[2].type = 'F'; }), "SUTVG F(17.2), not N(17.2)"},
        {"a date as text", with([](QVector<F>& f) { f[3].type = 'C'; }), "DAT C(8), not D(8)"},
        {"a name given twice", with([](QVector<F>& f) { f << F{"kpol", 'N', 5, 0, 0}; }), "5 columns, not 4"},
        {"several at once", with([](QVector<F>& f) { f[0].length = 7; f.removeAt(3); f << F{"NR", 'N', 6, 0, 0}; }),
         "KPOL N(7), not N(5); no DAT D(8); extra NR N(6)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbf::DbfFile::columnsDiffer(c.file, table).toStdString(), c.differ) << c.name;
}
