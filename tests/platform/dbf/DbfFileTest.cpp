/*
 * Exercises the dBase table code at two levels: single field values through DbfFile::decode and
 * DbfFile::encode, and whole files through a DbfFile object. The value tests run from tables of
 * cases. The file tests create a small table in a temporary folder, often alter its raw bytes with
 * readAll and writeAll, open it again and compare both the values and the exact bytes. Much of the
 * arithmetic rests on the sample layout, whose header takes 193 bytes and whose records take 51.
 * Later tests replace a table while a writer has it open, fail chosen writes, and check header
 * verdicts against the Python reader dbfread.
 */
#include "DbfTestUtil.h"

#include "support/FailingWrites.h"

#include "platform/text/Codec.h"
#include "platform/text/Currency.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <thread>

using namespace dbf;
using namespace dbftest;

namespace {

// The length is taken up to the first zero byte, so a case that holds NULs, such as the one with
// trailing NULs, has to build its QByteArray with an explicit size instead.
QByteArray cp(const char* s) { return QByteArray(s); }
// Cyrillic letters take one byte each in this code page, so the eight characters of "Їжак ҐЄ "
// fill a C(8) field exactly, which their UTF-8 bytes would not.
QByteArray cpText(const QString& s) { return text::toCp1251(s); }

// ---- decoding -----------------------------------------------------------------------------------

struct DecodeCase {
    // Doubles as the test name once the generator below has replaced its blanks and signs, so
    // labels of one suite must still differ after that.
    const char* label;
    Field field;
    QByteArray bytes;  // the field's bytes
    // A null QVariant stands for a field that is blank or holds nothing readable.
    QVariant expected;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ReadsTheFieldAsItsValue) {
    const DecodeCase& c = GetParam();
    // A case whose bytes are shorter than its field would let decode read past the buffer, so the
    // table itself is checked before anything is decoded.
    ASSERT_EQ(c.bytes.size(), c.field.length);
    // decode is given the start of a whole record, not of the field, so a blank deletion mark goes
    // in front of the field's bytes.
    const QByteArray record = ' ' + c.bytes;
    const QVariant v = DbfFile::decode(c.field, record.constData());
    // Only nullness matters here. The type of a null value is left open, and the comparison of
    // types further down must not be reached.
    if (c.expected.isNull()) {
        EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        return;
    }
    // QVariant compares numbers across types, so a whole 42 would equal 42.0. The type is checked
    // first to keep N fields without decimals whole and those with decimals double.
    EXPECT_EQ(v.typeId(), c.expected.typeId()) << v.typeName();
    EXPECT_EQ(v, c.expected) << v.toString().toStdString();
}

// Byte 0x98 has no character in Windows-1251 and 0x01 is a control byte. The same text is expected
// from decode and given to encode, so the two suites together show that such bytes survive a round
// trip.
const QString kControl = text::fromCp1251(QByteArray("\x98\x01x", 3));

// Text loses its trailing blanks but keeps its leading ones. The field's decimals choose the type
// of a number: "12" in N(6,2) is the double 12.0, while "42" in N(5) is whole. Twenty digits go
// past the largest qint64, 9223372036854775807, so that case becomes a double. Unreadable content
// gives null and no error: stars, "1.2.3", or 20230229, a day that 2023 does not have. An M field
// comes back with its blanks untouched.
INSTANTIATE_TEST_SUITE_P(Fields, Decode, ::testing::Values(
    DecodeCase{"C padded", single('C', 6), cp("abc   "), QString("abc")},
    DecodeCase{"C leading blanks kept", single('C', 6), cp("  ab  "), QString("  ab")},
    DecodeCase{"C all blank", single('C', 6), cp("      "), QVariant()},
    DecodeCase{"C trailing NULs", single('C', 6), QByteArray("ab\0\0\0\0", 6), QString("ab")},
    DecodeCase{"C 0x98 and a control byte", single('C', 4), QByteArray("\x98\x01x ", 4), kControl},
    DecodeCase{"C Cyrillic", single('C', 8), cpText(QString::fromUtf8("Їжак ҐЄ ")), QString::fromUtf8("Їжак ҐЄ")},
    DecodeCase{"N whole", single('N', 5), cp("   42"), QVariant(qint64(42))},
    DecodeCase{"N negative", single('N', 5), cp("  -42"), QVariant(qint64(-42))},
    DecodeCase{"N17.2", single('N', 17, 2), cp("       1234567.89"), QVariant(1234567.89)},
    DecodeCase{"N 3 decimals", single('N', 8, 3), cp("  -1.005"), QVariant(-1.005)},
    DecodeCase{"N decimals with whole text", single('N', 6, 2), cp("    12"), QVariant(12.0)},
    DecodeCase{"N blank", single('N', 5), cp("     "), QVariant()},
    DecodeCase{"N not a number", single('N', 5), cp("1.2.3"), QVariant()},
    DecodeCase{"N overflow stars", single('N', 5), cp("*****"), QVariant()},
    DecodeCase{"F", single('F', 10, 4), cp("   -0.0001"), QVariant(-0.0001)},
    DecodeCase{"N 20 digits", single('N', 20), cp("12345678901234567890"), QVariant(12345678901234567890.0)},
    DecodeCase{"D valid", single('D', 8), cp("20240229"), QVariant(QDate(2024, 2, 29))},
    DecodeCase{"D blank", single('D', 8), cp("        "), QVariant()},
    DecodeCase{"D zeros", single('D', 8), cp("00000000"), QVariant()},
    DecodeCase{"D impossible", single('D', 8), cp("20230229"), QVariant()},
    DecodeCase{"L T", single('L', 1), cp("T"), QVariant(true)},
    DecodeCase{"L y", single('L', 1), cp("y"), QVariant(true)},
    DecodeCase{"L f", single('L', 1), cp("f"), QVariant(false)},
    DecodeCase{"L N", single('L', 1), cp("N"), QVariant(false)},
    DecodeCase{"L blank", single('L', 1), cp(" "), QVariant()},
    DecodeCase{"L ?", single('L', 1), cp("?"), QVariant()},
    DecodeCase{"M raw text", single('M', 10), cp("        12"), QString("        12")}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "N17.2"
        // becomes "N17_2". It also refuses duplicates, and "L ?" already turns into "L__", so a
        // label that differs from it only by another sign would clash.
        QString name = QString::fromLatin1(info.param.label);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber())
                ch = u'_';
        return name.toStdString();
    });

// ---- encoding -----------------------------------------------------------------------------------

struct EncodeCase {
    const char* label;
    Field field;
    QVariant value;
    // Has to be exactly as long as the field, blanks included, since the comparison takes in the
    // field's full width.
    QByteArray expected;
};

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, WritesTheFieldBytes) {
    const EncodeCase& c = GetParam();
    // The fill of '#' makes a byte that encode leaves unwritten stand out, and the extra byte in
    // front shows whether it wrote before the field.
    QByteArray record(c.field.length + 1, '#');
    // Unlike decode, encode is given the place of the field itself, so the pointer already stands
    // one byte into the record.
    DbfFile::encode(c.field, c.value, record.data() + 1, "t.dbf");
    EXPECT_EQ(record.mid(1), c.expected);
    EXPECT_EQ(record[0], '#');
}

INSTANTIATE_TEST_SUITE_P(Fields, Encode, ::testing::Values(
    EncodeCase{"C padded", single('C', 6), QString("abc"), cp("abc   ")},
    EncodeCase{"C leading blanks kept", single('C', 6), QString("  ab"), cp("  ab  ")},
    EncodeCase{"C trailing blanks dropped to fit", single('C', 4), QString("abcd   "), cp("abcd")},
    EncodeCase{"C Cyrillic", single('C', 9), QString::fromUtf8("ІіЇїЄєҐґ"), cpText(QString::fromUtf8("ІіЇїЄєҐґ "))},
    EncodeCase{"C 0x98 survives", single('C', 4), kControl, QByteArray("\x98\x01x ", 4)},
    EncodeCase{"C null", single('C', 3), QVariant(), cp("   ")},
    EncodeCase{"C number", single('C', 5), QVariant(qint64(17)), cp("17   ")},
    EncodeCase{"N whole", single('N', 5), QVariant(qint64(42)), cp("   42")},
    EncodeCase{"N negative", single('N', 5), QVariant(-42), cp("  -42")},
    EncodeCase{"N17.2 double", single('N', 17, 2), QVariant(1234567.891), cp("       1234567.89")},
    EncodeCase{"N17.2 integer", single('N', 17, 2), QVariant(qint64(5)), cp("             5.00")},
    EncodeCase{"N 3 decimals text", single('N', 8, 3), QString("1.0005"), cp("   1.001")},
    EncodeCase{"N 3 decimals text comma", single('N', 8, 3), QString(" -1,0005 "), cp("  -1.001")},
    EncodeCase{"round 2.675", single('N', 6, 2), QVariant(2.675), cp("  2.68")},
    EncodeCase{"round -2.675", single('N', 6, 2), QVariant(-2.675), cp(" -2.68")},
    EncodeCase{"round 1.005", single('N', 6, 2), QVariant(1.005), cp("  1.01")},
    EncodeCase{"round text 2.675", single('N', 6, 2), QString("2.675"), cp("  2.68")},
    EncodeCase{"round Currency", single('N', 6, 2), QVariant::fromValue(Currency::fromUnits(-26750)), cp(" -2.68")},
    EncodeCase{"round to whole", single('N', 4), QVariant(-2.5), cp("  -3")},
    EncodeCase{"tiny negative is zero", single('N', 5, 2), QVariant(-0.004), cp(" 0.00")},
    EncodeCase{"carry into a new digit", single('N', 6, 2), QString("99.995"), cp("100.00")},
    EncodeCase{"6 decimals", single('N', 12, 6), QVariant(0.1234565), cp("    0.123457")},
    EncodeCase{"6 decimals Currency", single('N', 12, 6), QVariant::fromValue(Currency::fromUnits(12345)), cp("    1.234500")},
    EncodeCase{"N blank", single('N', 5), QVariant(), cp("     ")},
    EncodeCase{"N blank text", single('N', 5), QString("  "), cp("     ")},
    EncodeCase{"N largest integer", single('N', 20), QVariant(std::numeric_limits<qint64>::max()), cp(" 9223372036854775807")},
    EncodeCase{"N smallest integer", single('N', 20), QVariant(std::numeric_limits<qint64>::min()), cp("-9223372036854775808")},
    EncodeCase{"N huge double", single('N', 20, 2), QVariant(1e15), cp(" 1000000000000000.00")},
    EncodeCase{"D QDate", single('D', 8), QVariant(QDate(2024, 1, 31)), cp("20240131")},
    EncodeCase{"D ISO text", single('D', 8), QString("2024-01-31"), cp("20240131")},
    EncodeCase{"D compact text", single('D', 8), QString("20240131"), cp("20240131")},
    EncodeCase{"D null", single('D', 8), QVariant(), cp("        ")},
    EncodeCase{"D invalid QDate", single('D', 8), QVariant(QDate()), cp("        ")},
    EncodeCase{"L true", single('L', 1), QVariant(true), cp("T")},
    EncodeCase{"L false", single('L', 1), QVariant(false), cp("F")},
    EncodeCase{"L text", single('L', 1), QString("y"), cp("T")},
    EncodeCase{"L null", single('L', 1), QVariant(), cp(" ")}),
    [](const auto& info) {
        // A sign still counts as a character after the replacement, which keeps "round 2.675" and
        // "round -2.675" apart as "round_2_675" and "round__2_675".
        QString name = QString::fromLatin1(info.param.label);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber())
                ch = u'_';
        return name.toStdString();
    });

struct BadValueCase {
    const char* label;
    Field field;
    QVariant value;
};

class BadValue : public ::testing::TestWithParam<BadValueCase> {};

// A refused value has to say where it was meant to go, so the path given to encode, which opens no
// file here, must come back both in file() and at the start of the message.
TEST_P(BadValue, IsRefusedNamingFileAndField) {
    const BadValueCase& c = GetParam();
    QByteArray record(c.field.length, '#');
    try {
        DbfFile::encode(c.field, c.value, record.data(), "/data/t.dbf");
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), "/data/t.dbf");
        EXPECT_TRUE(e.message().startsWith("/data/t.dbf: ")) << e.what();
        EXPECT_TRUE(e.what_().contains("F ")) << e.what();
    }
}

// Width is judged after rounding: 99.995 in N(5,2) becomes 100.00, six characters for five places.
// Leading blanks count towards the length of a text, so " abc" does not fit in C(3). Some values
// are refused although they could be converted: "1e3", a bool for a number, and the number
// 20240131 for a date, while the same digits as text are accepted.
INSTANTIATE_TEST_SUITE_P(Fields, BadValue, ::testing::Values(
    BadValueCase{"N too many digits", single('N', 5), QVariant(qint64(123456))},
    BadValueCase{"N negative too wide", single('N', 3), QVariant(-100)},
    BadValueCase{"N decimals make it too wide", single('N', 5, 2), QVariant(100.0)},
    BadValueCase{"N rounding makes it too wide", single('N', 5, 2), QVariant(99.995)},
    BadValueCase{"N text", single('N', 5), QString("abc")},
    BadValueCase{"N exponent", single('N', 5), QString("1e3")},
    BadValueCase{"N NaN", single('N', 5), QVariant(std::nan(""))},
    BadValueCase{"N bool", single('N', 5), QVariant(true)},
    BadValueCase{"C too long", single('C', 3), QString("abcd")},
    BadValueCase{"C too long after blanks", single('C', 3), QString(" abc")},
    BadValueCase{"D impossible", single('D', 8), QString("2024-02-30")},
    BadValueCase{"D other format", single('D', 8), QString("31.01.2024")},
    BadValueCase{"D number", single('D', 8), QVariant(20240131)},
    BadValueCase{"L word", single('L', 1), QString("maybe")},
    BadValueCase{"M not written", single('M', 10), QString("x")}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.label);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber())
                ch = u'_';
        return name.toStdString();
    });

// ---- files --------------------------------------------------------------------------------------

class DbfFileTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    // Creating replaces whatever has the name, so a second call with the same name gives a fresh
    // empty table. Tests that loop over cases rely on that. The new file has 194 bytes: 193 of
    // header and the end byte.
    QString sample(const QString& name = "t.dbf") {
        const QString p = pathOf(name);
        DbfFile::create(p, sampleLayout());
        return p;
    }

    QTemporaryDir m_dir;
};

// The order follows the fields of the sample layout: NAME, CNT, SUMA, DT, OK. An invalid QDate is
// written as a blank date, and the last value is a QVariant so that it too can be null.
QVariantList row(const QString& name, qint64 cnt, double sum, QDate dt, QVariant ok) {
    return {name, cnt, sum, dt, ok};
}

TEST_F(DbfFileTest, CreateWritesAnEmptyTable) {
    const QString p = pathOf("new.dbf");
    DbfFile::create(p, sampleLayout(), 0x26);
    const QByteArray b = readAll(p);
    // A 32-byte start, five descriptors of 32 bytes and the closing 0x0D make 193. The end byte
    // 0x1A follows directly because there are no records yet.
    const int headerLength = 32 + 5 * 32 + 1;
    ASSERT_EQ(b.size(), headerLength + 1);
    EXPECT_EQ(b[0], 3);
    const QDate today = QDate::currentDate();
    // The header keeps the year as one byte counted from 1900. It is read as unsigned because the
    // years from 2028 on no longer fit a signed char.
    EXPECT_EQ(quint8(b[1]) + 1900, today.year());
    EXPECT_EQ(b[2], today.month());
    EXPECT_EQ(b[3], today.day());
    EXPECT_EQ(le32At(b, 4), 0u);
    // Lengths are stored with the low byte first. The shift binds tighter than the bitwise or, so
    // only the second byte is moved up.
    EXPECT_EQ(quint8(b[8]) | quint8(b[9]) << 8, headerLength);
    // The first 1 is the deletion mark that starts a record, which makes the record length 51, one
    // more than the sum of the field widths.
    EXPECT_EQ(quint8(b[10]) | quint8(b[11]) << 8, 1 + 20 + 6 + 15 + 8 + 1);
    EXPECT_EQ(quint8(b[29]), 0x26);
    EXPECT_EQ(b[headerLength - 1], 0x0D);
    EXPECT_EQ(b[headerLength], 0x1A);
    EXPECT_EQ(b.mid(32, 11), QByteArray("NAME\0\0\0\0\0\0\0", 11));
    // SUMA is the third field, so its descriptor starts at 32 + 2 * 32 = 96. Within a descriptor
    // the type is at byte 11, the width at 16 and the decimals at 17.
    EXPECT_EQ(b[32 + 32 * 2 + 11], 'N');
    EXPECT_EQ(b[32 + 32 * 2 + 16], 15);
    EXPECT_EQ(b[32 + 32 * 2 + 17], 2);

    DbfFile f(p, DbfFile::ReadOnly);
    EXPECT_EQ(f.recordCount(), 0);
    EXPECT_EQ(f.header().language, 0x26);
    ASSERT_EQ(f.fields().size(), 5);
    EXPECT_EQ(f.fields()[0].offset, 1);
    // Offsets count from the deletion mark at 0, so SUMA comes after 1 + 20 + 6 bytes.
    EXPECT_EQ(f.fields()[2].offset, 27);
    // Field names are looked up without regard to case, and an unknown name gives -1 rather than
    // an error.
    EXPECT_EQ(f.fieldIndex("suma"), 2);
    EXPECT_EQ(f.fieldIndex("nope"), -1);
    // The left-over temporary file is gone.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DbfFileTest, CreateReplacesAnExistingFile) {
    const QString p = pathOf("t.dbf");
    writeAll(p, QByteArray(5000, 'x'));
    DbfFile::create(p, {field("A", 'C', 1)});
    EXPECT_EQ(readAll(p).size(), 32 + 32 + 1 + 1);

    // Another spelling of the name on disk is the file that gets replaced.
    const QString upper = pathOf("U.DBF");
    writeAll(upper, QByteArray(5000, 'x'));
    // The file system keeps u.dbf and U.DBF apart, so create itself has to find the existing
    // spelling. Otherwise the old 5000 bytes would stay in U.DBF and the folder would hold a third
    // file.
    DbfFile::create(pathOf("u.dbf"), {field("A", 'C', 1)});
    EXPECT_EQ(readAll(upper).size(), 32 + 32 + 1 + 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_THROW(DbfFile::create(pathOf("no/such/folder/x.dbf"), {field("A", 'C', 1)}), DbfError);
}

TEST_F(DbfFileTest, CreateRefusesBadLayouts) {
    // Each layout has one fault. A name of eleven characters leaves no room for the zero byte in
    // its 11-byte slot. "A" and "a" are the same name. N(5,4) cannot hold even 0.1234, which needs
    // six characters. M fields are read from existing tables but not created.
    const QVector<QVector<Field>> bad = {
        {},
        {field("", 'C', 5)},
        {field("ELEVENCHARS", 'C', 5)},
        {field("A B", 'C', 5)},
        {field("A", 'C', 5), field("a", 'N', 5)},
        {field("A", 'M', 10)},
        {field("A", 'C', 0)},
        {field("A", 'C', 255)},
        {field("A", 'N', 21)},
        {field("A", 'N', 5, 4)},
        {field("A", 'D', 7)},
        {field("A", 'L', 2)},
    };
    for (const auto& layout : bad) {
        const QString p = pathOf("bad.dbf");
        EXPECT_THROW(DbfFile::create(p, layout), DbfError) << layout.size();
        // The refusal must come before a file appears under the name. Since the cases share one
        // path, a file left by one of them would show here at once.
        EXPECT_FALSE(QFile::exists(p));
    }
}

TEST_F(DbfFileTest, RoundTripOfAppendReadUpdateDelete) {
    const QString p = sample();
    const QString name = QString::fromUtf8("Їжак і ґава");
    {
        DbfFile f(p, DbfFile::ReadWrite);
        // append returns the index of the new record, counted from 0.
        EXPECT_EQ(f.append(row(name, 42, 2.675, QDate(2024, 2, 29), true)), 0);
        EXPECT_EQ(f.append(row("  two", -7, -1.005, QDate(), false)), 1);
        EXPECT_EQ(f.append({QString("three")}), 2);  // the rest blank
        EXPECT_EQ(f.recordCount(), 3);
    }
    {
        DbfFile f(p, DbfFile::ReadOnly);
        ASSERT_EQ(f.recordCount(), 3);
        // The values come back as they were stored, not as they were given: 2.675 was rounded to
        // 2.68 on the way in, and in the next record -1.005 to -1.01.
        EXPECT_EQ(f.readValues(0), QVariantList({name, qint64(42), 2.68, QDate(2024, 2, 29), true}));
        EXPECT_EQ(f.readValues(1), QVariantList({"  two", qint64(-7), -1.01, QVariant(), false}));
        EXPECT_EQ(f.readValues(2), QVariantList({"three", QVariant(), QVariant(), QVariant(), QVariant()}));
        EXPECT_EQ(f.readRecord(0).mid(21, 6), "    42");
        EXPECT_EQ(f.header().year, QDate::currentDate().year());
    }
    {
        DbfFile f(p, DbfFile::ReadWrite);
        const QByteArray before = f.readRecord(1);
        // The first list holds field indexes and the second the values in the same order, so CNT
        // gets 9 and DT gets the date given as text.
        f.updateFields(1, {1, 3}, {qint64(9), QString("2023-12-31")});
        const QByteArray after = f.readRecord(1);
        EXPECT_EQ(after.left(21), before.left(21));      // mark and NAME
        // SUMA lies between the two changed fields. Its bytes must match exactly, so an update may
        // not decode the whole record and write it out afresh in another form.
        EXPECT_EQ(after.mid(27, 15), before.mid(27, 15));  // SUMA
        EXPECT_EQ(after.mid(50), before.mid(50));          // OK
        EXPECT_EQ(f.readValues(1), QVariantList({"  two", qint64(9), -1.01, QDate(2023, 12, 31), false}));

        // A value that does not fit leaves the record as it was.
        EXPECT_THROW(f.updateFields(1, {0, 1}, {QString("x"), qint64(1234567)}), DbfError);
        EXPECT_EQ(f.readRecord(1), after);

        f.setDeleted(1, true);
        EXPECT_TRUE(f.isDeleted(1));
        EXPECT_FALSE(f.isDeleted(0));
        EXPECT_TRUE(DbfFile::isDeletedRecord(f.readRecord(1).constData()));
        f.writeRecord(2, row("new", 1, 0.5, QDate(2000, 1, 1), false));
        f.setDeleted(2, true);
        f.writeRecord(2, row("newer", 1, 0.5, QDate(2000, 1, 1), false));
        EXPECT_TRUE(f.isDeleted(2));  // writing values keeps the mark
        f.setDeleted(2, false);
        EXPECT_FALSE(f.isDeleted(2));
        EXPECT_EQ(f.recordCount(), 3);
        EXPECT_THROW(f.readRecord(3), DbfError);
        EXPECT_THROW(f.writeRecord(3, {}), DbfError);
        EXPECT_THROW(f.setDeleted(-1, true), DbfError);
        // Six values for five fields are an error, while fewer values than fields leave the
        // remaining fields blank.
        EXPECT_THROW(f.append({1, 2, 3, 4, 5, 6}), DbfError);
    }
    const QByteArray b = readAll(p);
    EXPECT_EQ(le32At(b, 4), 3u);
    // The three appends add 3 * 51 bytes, and the updates, marks and rewrites add none, because
    // they work in place: 193 + 153 + 1 = 347.
    EXPECT_EQ(b.size(), 193 + 3 * 51 + 1);
    EXPECT_EQ(b.back(), 0x1A);
    DbfFile f(p, DbfFile::ReadOnly);
    EXPECT_EQ(f.readValues(2), QVariantList({"newer", qint64(1), 0.5, QDate(2000, 1, 1), false}));
    EXPECT_TRUE(f.isDeleted(1));
}

TEST_F(DbfFileTest, ReadRawReadsWholeRecordsUpToTheEnd) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        for (int i = 0; i < 10; ++i)
            f.append({QString::number(i)});
    }
    DbfFile f(p, DbfFile::ReadOnly);
    QByteArray buf(f.recordLength() * 4, '\0');
    // The result is the number of whole records copied, and it may be less than asked for: from
    // record 8 of 10 there are only two.
    EXPECT_EQ(f.readRaw(8, 4, buf.data()), 2);
    EXPECT_EQ(DbfFile::decode(f.fields()[0], buf.constData()), "8");
    // Records lie in the buffer one after another with their deletion marks, so each start is a
    // multiple of the record length and can be given to decode directly.
    EXPECT_EQ(DbfFile::decode(f.fields()[0], buf.constData() + f.recordLength()), "9");
    EXPECT_EQ(f.readRaw(10, 4, buf.data()), 0);
    // A start outside the table gives 0 here, where readRecord throws, so a reading loop can
    // simply stop on 0.
    EXPECT_EQ(f.readRaw(-1, 4, buf.data()), 0);
    EXPECT_EQ(f.readRaw(0, 4, buf.data()), 4);
    EXPECT_EQ(DbfFile::decode(f.fields()[0], buf.constData() + 3 * f.recordLength()), "3");
}

TEST_F(DbfFileTest, FinishStampsTodayAndEndsTheFile) {
    const QString p = sample();
    QByteArray b = readAll(p);
    // An old date makes the stamp visible: the year byte 80 reads as 1980, which today's date
    // cannot be mistaken for.
    b[1] = 80;  // 1980-01-01
    b[2] = 1;
    b[3] = 1;
    b.chop(1);  // no end byte
    writeAll(p, b);
    {
        DbfFile f(p, DbfFile::ReadWrite);
        EXPECT_EQ(f.header().year, 1980);
        f.append({QString("a")});
        f.finish();
        // The object's own copy of the header has to follow the file, without reopening it.
        EXPECT_EQ(f.header().year, QDate::currentDate().year());
    }
    b = readAll(p);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(quint8(b[1]) + 1900, today.year());
    EXPECT_EQ(b[2], today.month());
    EXPECT_EQ(b[3], today.day());
    EXPECT_EQ(b.size(), 193 + 51 + 1);
    EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(DbfFileTest, NothingWrittenLeavesTheFileAlone) {
    const QString p = sample();
    QByteArray b = readAll(p);
    // With the year set to 1980, a stamp made merely by opening for writing and closing again
    // would change the bytes and be noticed.
    b[1] = 80;
    writeAll(p, b);
    {
        DbfFile f(p, DbfFile::ReadWrite);
        EXPECT_EQ(f.recordCount(), 0);
    }
    EXPECT_EQ(readAll(p), b);
}

TEST_F(DbfFileTest, HeaderCountLargerThanTheDataIsClamped) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        for (int i = 0; i < 3; ++i)
            f.append({QString::number(i)});
    }
    QByteArray b = readAll(p);
    // The file holds 347 bytes, 154 after the header, which is three records of 51 and the end
    // byte. A count of 10 therefore promises seven records that are not there.
    setLe32(b, 4, 10);
    writeAll(p, b);
    {
        DbfFile f(p, DbfFile::ReadWrite);
        // storedCount keeps what the header says and recordCount gives what can be read. Callers
        // need the second, since index 3 already lies outside the table.
        EXPECT_EQ(f.header().storedCount, 10);
        EXPECT_EQ(f.recordCount(), 3);
        EXPECT_THROW(f.readRecord(3), DbfError);
        // The next record follows the real data, and the header count is put right.
        EXPECT_EQ(f.append({QString("3")}), 3);
        EXPECT_EQ(f.header().storedCount, 4);
    }
    b = readAll(p);
    EXPECT_EQ(le32At(b, 4), 4u);
    EXPECT_EQ(b.size(), 193 + 4 * 51 + 1);
    DbfFile f(p, DbfFile::ReadOnly);
    EXPECT_EQ(f.readValues(3).front(), "3");
}

TEST_F(DbfFileTest, MissingEndByteAndAHalfRecordAreTolerated) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.append({QString("a")});
        f.append({QString("b")});
    }
    QByteArray b = readAll(p);
    b.chop(1);
    writeAll(p, b);
    // The 102 bytes after the header are still two full records, so the missing end byte alone
    // costs nothing.
    EXPECT_EQ(DbfFile(p, DbfFile::ReadOnly).recordCount(), 2);
    // Now 92 bytes are left after the header: one record of 51 and 41 bytes of the second, which
    // is not counted.
    b.chop(10);  // the second record cut short
    writeAll(p, b);
    DbfFile f(p, DbfFile::ReadOnly);
    EXPECT_EQ(f.header().storedCount, 2);
    EXPECT_EQ(f.recordCount(), 1);
}

// Records after the count are those of a writer that died before it wrote the count. Once the
// first of them has replaced the end byte they are part of the table (every reader that stops at
// the end byte shows them); while the end byte is still in front of them, or when they are cut
// short, they are not, and the next record goes over them.
TEST_F(DbfFileTest, RecordsAfterTheCountCountUpToTheEndByte) {
    const struct {
        const char* label;
        std::function<void(QByteArray&)> change;
        // How many records the table has when it is opened, and so also the index the next append
        // must return.
        qint64 records;
    } cases[] = {
        {"whole records up to the end byte", [](QByteArray&) {}, 2},
        {"the end byte still before them", [](QByteArray& b) { b[193 + 51] = 0x1A; }, 1},
        {"the record cut short", [](QByteArray& b) { b.chop(11); }, 1},
        {"a byte that marks no record", [](QByteArray& b) { b[193 + 51] = 'x'; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = sample();
        {
            DbfFile f(p, DbfFile::ReadWrite);
            f.append({QString("a")});
            f.append({QString("b")});
        }
        QByteArray b = readAll(p);
        // Both records are in the file but the header admits only one, as if the writer had
        // stopped before updating the count. Each case then changes what follows the first record,
        // whose successor starts at byte 193 + 51 = 244.
        setLe32(b, 4, 1);
        c.change(b);
        writeAll(p, b);
        DbfFile f(p, DbfFile::ReadWrite);
        EXPECT_EQ(f.recordCount(), c.records);
        EXPECT_EQ(f.header().storedCount, 1);
        EXPECT_EQ(f.append({QString("c")}), c.records);
        EXPECT_EQ(f.readValues(c.records).front(), "c");
        // Where the second record counted, the new one follows "b". Where it did not, the new one
        // has taken its place and follows "a".
        EXPECT_EQ(f.readValues(c.records - 1).front(), c.records == 2 ? "b" : "a");
        const QByteArray after = readAll(p);
        EXPECT_EQ(le32At(after, 4), quint32(c.records + 1));
        // The end byte must stand right after the new last record: at 346 when two records
        // counted, at 295 when one did. Readers that go by the end byte then agree with the count.
        EXPECT_EQ(after.at(193 + (c.records + 1) * 51), 0x1A);
    }
}

// The text a user's box shows for each fault: Ukrainian, naming the file and the fault in words;
// what() keeps the technical text.
TEST_F(DbfFileTest, EveryFaultHasAUkrainianTextNamingTheFile) {
    const QString p = sample("Budget.dbf");
    const QString notTable = pathOf("notes.dbf");
    writeAll(notTable, QByteArray("just some text, not a table at all"));
    const QString damaged = pathOf("damaged.dbf");
    QByteArray b = readAll(p);
    // The fields with the mark take 51 bytes, so a stated record length of 52 contradicts the
    // descriptors. The damaged text expected below quotes both figures.
    setLe16(b, 10, 52);
    writeAll(damaged, b);
    const QString readOnly = pathOf("ro.dbf");
    DbfFile::create(readOnly, sampleLayout());
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    // File permissions do not hold the superuser back, so opening the read-only file would succeed
    // there and the case is left out of the list.
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* label;
        std::function<void()> run;
        Fault fault;
        QString text;
    };
    // The wording follows the user's view, not the program's: record index 0 is reported as record
    // 1, and the length of "Київ" as 4 characters, not bytes. A missing folder is named instead of
    // the file in it, since that is the first thing to put right.
    std::vector<Case> cases = {
        {"value too big", [&] { QByteArray r(3, ' '); DbfFile::encode(field("KVK", 'N', 3), qint64(1000), r.data() - 1, p); },
         Fault::BadValue, QString("Значення 1000 не вміщується в поле KVK (N 3.0) таблиці %1.").arg(p)},
        {"text too long", [&] { QByteArray r(3, ' '); DbfFile::encode(field("NAME", 'C', 3), QString("Київ"), r.data() - 1, p); },
         Fault::BadValue, QString("Текст «Київ» (4 символи) не вміщується в поле NAME (C 3) таблиці %1.").arg(p)},
        {"not a number", [&] { QByteArray r(15, ' '); DbfFile::encode(field("SUMA", 'N', 15, 2), QString("abc"), r.data() - 1, p); },
         Fault::BadValue, QString("Значення «abc» не є числом і не може бути записане в поле SUMA (N 15.2) таблиці %1.").arg(p)},
        {"not a date", [&] { QByteArray r(8, ' '); DbfFile::encode(field("DT", 'D', 8), QString("31.02"), r.data() - 1, p); },
         Fault::BadValue, QString("Значення «31.02» не є датою і не може бути записане в поле DT (D 8) таблиці %1.").arg(p)},
        {"missing file", [&] { DbfFile(pathOf("Otrim.dbf"), DbfFile::ReadOnly); },
         Fault::Missing, QString("Файл %1 не знайдено.").arg(pathOf("Otrim.dbf"))},
        {"missing folder", [&] { DbfFile(pathOf("NDI/Otrim.dbf"), DbfFile::ReadOnly); },
         Fault::Missing, QString("Папку %1 не знайдено.").arg(pathOf("NDI"))},
        {"not a table", [&] { DbfFile(notTable, DbfFile::ReadOnly); },
         Fault::NotATable, QString("Файл %1 не є таблицею dBase.").arg(notTable)},
        {"damaged", [&] { DbfFile(damaged, DbfFile::ReadOnly); },
         Fault::Damaged, QString("Таблицю %1 пошкоджено: довжина запису в її заголовку — 52 байти, а поля разом із позначкою вилучення займають 51 байт.").arg(damaged)},
        {"a folder", [&] { DbfFile(pathOf(""), DbfFile::ReadOnly); },
         Fault::NotATable, QString("%1 не є файлом таблиці.").arg(pathOf(""))},
        {"record past the end", [&] { DbfFile(p, DbfFile::ReadOnly).readRecord(0); },
         Fault::CannotRead, QString("Запису 1 у таблиці %1 немає: у ній 0 записів.").arg(p)},
    };
    if (!root)  // permissions do not stop root
        cases.push_back({"no access", [&] { DbfFile(readOnly, DbfFile::ReadWrite); }, Fault::CannotRead,
                         QString("Не вдається відкрити файл %1: немає прав доступу.").arg(readOnly)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            // Compared as std::string so that a mismatch prints as readable text.
            EXPECT_EQ(e.userMessage().toStdString(), c.text.toStdString());
            EXPECT_EQ(text::userMessageOf(e), c.text);
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());  // the technical text stays
        }
    }
}

// A table replaced by rename under TableLock: an append that waited for the lock writes to the
// new file, and nothing reaches the old one.
TEST_F(DbfFileTest, AnAppendWaitsForTheTableLockAndWritesToTheReplacement) {
    const QString p = sample("QV.dbf");
    DbfFile writer(p, DbfFile::ReadWrite);  // opened before the replacement, as another program would
    writer.append({QString("before")});
    const QString replacement = sample("QvTmp.dbf");
    DbfFile(replacement, DbfFile::ReadWrite).append({QString("kept")});
    // A second name of the file to be replaced, to see afterwards what reached it.
    ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(pathOf("old.dbf")).constData()), 0);

    std::atomic<bool> appended{false};
    qint64 index = -1;
    std::thread other;
    {
        // The lock is taken before the thread starts, so the append cannot slip in ahead of the
        // replacement.
        const TableLock lock(p);
        other = std::thread([&] {
            index = writer.append({QString("during")});
            appended = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Without the wait on the lock, 200 ms would be ample for one append, and the flag would
        // already be set.
        EXPECT_FALSE(appended);
        // From here the path names another file, while the writer still has the old one open. It
        // must notice this once it gets the lock.
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(p).constData()), 0);
    }
    // The join stands outside the block because the append can finish only after the lock is
    // released. Joining inside would wait forever. After it, index can be read without further
    // synchronisation.
    other.join();
    // The replacement already holds "kept" at 0, so the append returns 1. In the old file, with
    // "before" at 0, it would have returned 1 too, so the checks of inode and contents below are
    // what tell the two apart.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(writer.identity().inode, identityOf(p).inode);
    const DbfFile now(p, DbfFile::ReadOnly);
    ASSERT_EQ(now.recordCount(), 2);
    EXPECT_EQ(now.readValues(0).front(), "kept");
    EXPECT_EQ(now.readValues(1).front(), "during");
    const DbfFile old(pathOf("old.dbf"), DbfFile::ReadOnly);
    ASSERT_EQ(old.recordCount(), 1);
    EXPECT_EQ(old.readValues(0).front(), "before");
}

// A replacement of another layout is refused rather than filled with records of the old one.
TEST_F(DbfFileTest, AReplacementOfAnotherLayoutRefusesTheAppend) {
    const QString p = sample("QV.dbf");
    DbfFile writer(p, DbfFile::ReadWrite);
    const QString other = pathOf("other.dbf");
    DbfFile::create(other, {field("NAME", 'C', 30)});
    // The writer opened a table of five fields, and the path now leads to one with a single NAME
    // C(30). A 51-byte record put there would break its 31-byte records.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
    try {
        writer.append({QString("x")});
        ADD_FAILURE() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.fault(), Fault::Layout);
    }
    EXPECT_EQ(DbfFile(p, DbfFile::ReadOnly).recordCount(), 0);
}

// Byte-level variants of a good file, each broken in one way.
struct BrokenCase {
    const char* label;
    std::function<void(QByteArray&)> breakIt;
};

TEST_F(DbfFileTest, BrokenFilesRaiseDbfErrorNamingTheFile) {
    const QString good = sample("good.dbf");
    {
        DbfFile f(good, DbfFile::ReadWrite);
        f.append(row("x", 1, 1, QDate(2024, 1, 1), true));
    }
    const QByteArray original = readAll(good);
    // CNT is the second field, so its descriptor starts at byte 64. The cases spoil its name, type
    // at +11, width at +16 or decimals at +17.
    const int field2 = 32 + 32;  // descriptor of CNT
    const std::vector<BrokenCase> cases = {
        {"empty file", [](QByteArray& b) { b.clear(); }},
        {"short header", [](QByteArray& b) { b.truncate(20); }},
        {"unknown version", [](QByteArray& b) { b[0] = 0; }},
        {"header length too small", [](QByteArray& b) { setLe16(b, 8, 32); }},
        {"header length past the end", [](QByteArray& b) { setLe16(b, 8, 4000); }},
        {"field area past the end", [](QByteArray& b) { b.truncate(100); }},
        {"record length mismatch", [](QByteArray& b) { setLe16(b, 10, 52); }},
        {"zero length field", [=](QByteArray& b) { b[field2 + 16] = 0; }},
        {"bad type letter", [=](QByteArray& b) { b[field2 + 11] = 'x'; }},
        {"control byte in a name", [=](QByteArray& b) { b[field2 + 1] = 0x05; }},
        {"empty name", [=](QByteArray& b) { b[field2] = 0; }},
        {"no terminator", [](QByteArray& b) { b[192] = 'X'; }},
        {"too many decimals", [=](QByteArray& b) { b[field2 + 17] = 6; }},
        {"date of 9 bytes", [](QByteArray& b) {
             b[32 + 3 * 32 + 16] = 9;
             // The wider date would also make the record length wrong. Raising that to 52 leaves
             // the width of the date as the only fault.
             setLe16(b, 10, 52);
         }},
        {"no fields", [](QByteArray& b) {
             b[32] = 0x0D;
             setLe16(b, 8, 33);
         }},
    };
    for (const BrokenCase& c : cases) {
        QByteArray b = original;
        c.breakIt(b);
        const QString p = pathOf(QStringLiteral("broken.dbf"));
        writeAll(p, b);
        try {
            DbfFile f(p, DbfFile::ReadOnly);
            ADD_FAILURE() << c.label << ": opened";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.file(), p) << c.label;
            EXPECT_TRUE(e.message().startsWith(p + ": ")) << c.label << ": " << e.what();
            EXPECT_FALSE(e.what_().isEmpty()) << c.label;
        }
        // Refusing a file must not mend or stamp it.
        EXPECT_EQ(readAll(p), b) << c.label;  // nothing was touched
    }
    EXPECT_THROW(DbfFile(pathOf("missing.dbf"), DbfFile::ReadOnly), DbfError);
    // On Linux a folder can be opened for reading but not for writing, so the two modes fail at
    // different points, and both must end in a DbfError.
    EXPECT_THROW(DbfFile(m_dir.path(), DbfFile::ReadOnly), DbfError);
    EXPECT_THROW(DbfFile(m_dir.path(), DbfFile::ReadWrite), DbfError);
}

// A field type is one that this program reads (C, N, F, D and L by value, the rest as the bytes
// they hold) and that the standard readers read; at the one width their readers read a binary
// value in. Any other byte is a descriptor gone wrong: the table is damaged, named with the field,
// and left as it is. dbfread, a reader that owes nothing to this one, agrees on every case but
// FoxPro's varchar, whose length it does not read from where FoxPro keeps it.
TEST_F(DbfFileTest, FieldTypesAreThoseEveryReaderReads) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    const struct {
        char type;
        int length;
        // The version byte helps decide what a type letter means: B is accepted with a width of 10
        // under 0x8B and with 8 under 0x30, while 10 under 0x30 is refused.
        quint8 version;
        bool read;
    } cases[] = {
        {'C', 10, 0x03, true}, {'N', 5, 0x03, true},  {'F', 8, 0x03, true},  {'D', 8, 0x03, true},
        {'L', 1, 0x03, true},  {'M', 10, 0x83, true}, {'B', 10, 0x8B, true}, {'B', 8, 0x30, true},
        {'G', 10, 0x83, true}, {'P', 4, 0x30, true},  {'I', 4, 0x30, true},  {'Y', 8, 0x30, true},
        {'T', 8, 0x30, true},  {'O', 8, 0x8B, true},  {'@', 8, 0x8B, true},  {'+', 4, 0x8B, true},
        {'0', 1, 0x30, true},
        // Letters no reader knows, FoxPro's varchar, a small letter, a digit, a blank, a NUL.
        {'X', 5, 0x03, false}, {'A', 5, 0x03, false}, {'E', 5, 0x03, false}, {'H', 5, 0x03, false},
        {'J', 5, 0x03, false}, {'K', 5, 0x03, false}, {'Q', 5, 0x03, false}, {'R', 5, 0x03, false},
        {'S', 5, 0x03, false}, {'U', 5, 0x03, false}, {'W', 5, 0x03, false}, {'Z', 5, 0x03, false},
        {'V', 5, 0x30, false}, {'c', 5, 0x03, false}, {'1', 5, 0x03, false}, {' ', 5, 0x03, false},
        {'\0', 5, 0x03, false},
        // Binary values at another width than their readers read.
        {'I', 5, 0x30, false}, {'+', 2, 0x8B, false}, {'Y', 4, 0x30, false}, {'T', 10, 0x30, false},
        {'@', 4, 0x8B, false}, {'O', 4, 0x8B, false}, {'B', 10, 0x30, false},
    };
    QStringList files;
    for (const auto& c : cases) {
        const QString label = QStringLiteral("%1 (0x%2) of %3 in version 0x%4")
                                  .arg(QChar::fromLatin1(c.type))
                                  .arg(quint8(c.type), 2, 16, QLatin1Char('0'))
                                  .arg(c.length)
                                  .arg(c.version, 2, 16, QLatin1Char('0'));
        SCOPED_TRACE(label.toStdString());
        // NAME C(10), then the field of the case; no record.
        QByteArray b(32, '\0');
        b[0] = char(c.version);
        setLe16(b, 8, 32 + 2 * 32 + 1);
        // The record length is computed from the case, 1 for the mark, 10 for NAME and the field's
        // own width, so that a refusal can come only from the type or width under test.
        setLe16(b, 10, quint16(1 + 10 + c.length));
        QByteArray d(32, '\0');
        d.replace(0, 4, "NAME");
        d[11] = 'C';
        d[16] = 10;
        b += d;
        d.fill('\0');
        d.replace(0, 5, "VALUE");
        d[11] = c.type;
        d[16] = char(c.length);
        b += d;
        b += '\x0D';
        b += '\x1A';
        // Each case gets its own file name, because dbfread is run once at the end over all of
        // them.
        const QString p = pathOf(QStringLiteral("type%1.dbf").arg(files.size()));
        writeAll(p, b);
        files << p;
        if (c.read) {
            const DbfFile f(p, DbfFile::ReadOnly);
            EXPECT_EQ(f.fields().value(1).type, c.type);
            EXPECT_EQ(f.fields().value(1).length, c.length);
            continue;
        }
        try {
            DbfFile f(p, DbfFile::ReadOnly);
            ADD_FAILURE() << "opened";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.fault(), Fault::Damaged) << e.what();
            EXPECT_EQ(e.file(), p);
            EXPECT_TRUE(e.what_().startsWith(QStringLiteral("broken field descriptor 2 (VALUE): "))) << e.what();
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("Таблицю %1 пошкоджено: ").arg(p)))
                << e.userMessage().toStdString();
        }
        // The same bytes are refused without a file being opened, so the verdict belongs to the
        // header parser and not to the way DbfFile opens tables.
        EXPECT_THROW(parseHeader(b, b.size(), p), DbfError);
        EXPECT_EQ(readAll(p), b);
    }
    // What dbfread makes of each: "ok" or the error it raises.
    QProcess py;
    // The script prints one result for each path in the order given, so result i belongs to case
    // i. Missing memo files are ignored because none were made for the M, B and G cases, and
    // list() forces a full read.
    py.start(python, QStringList{"-c",
                                 "import sys, json, dbfread\n"
                                 "out = []\n"
                                 "for p in sys.argv[1:]:\n"
                                 "    try:\n"
                                 "        list(dbfread.DBF(p, ignore_missing_memofile=True))\n"
                                 "        out.append('ok')\n"
                                 "    except Exception as e:\n"
                                 "        out.append(type(e).__name__)\n"
                                 "print(json.dumps(out))\n"} +
                     files);
    ASSERT_TRUE(py.waitForFinished(60000));
    const QJsonArray read = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    // If the script fails, the JSON is empty. Stopping here shows its error output and keeps the
    // loop from comparing nothing.
    ASSERT_EQ(read.size(), qsizetype(std::size(cases))) << py.readAllStandardError().toStdString();
    for (qsizetype i = 0; i < read.size(); ++i) {
        const auto& c = cases[i];
        // V is refused by this program but read by dbfread, so it is expected among the good ones.
        // Of the other refused cases, those with a width of 5 must fail in dbfread too. The
        // remaining wrong widths are not compared.
        const bool varchar = c.type == 'V' && c.length == 5;
        // FoxPro's B of 10 bytes and the widths dbfread does not check read as nothing in an empty table.
        if (c.read || varchar)
            EXPECT_EQ(read[i].toString(), "ok") << c.type << c.length;
        else if (c.length == 5 || c.type == 'I')
            EXPECT_NE(read[i].toString(), "ok") << c.type;
    }
}

// Every fault of a header is one judgement, told in one sentence that names the field and what is
// wrong with it: whoever opens the table (a reader, a writer, a whole replacement) meets the same
// words, and a replacement tells nothing of the file and keeps no copy of it before that.
// What dbfread makes of each file is checked too: the fields it reads, or the error it raises.
TEST_F(DbfFileTest, HeaderFaultsNameTheFieldAndWhatIsWrong) {
    const QString python = pythonWithDbfread();
    ASSERT_FALSE(python.isEmpty()) << "python3 with dbfread (python3-dbfread) is needed";
    // Two records of the sample layout: NAME C(20), CNT N(6), SUMA N(15.2), DT D(8), OK L(1).
    const QString base = sample("base.dbf");
    {
        DbfFile f(base, DbfFile::ReadWrite);
        f.append(row("a", 1, 1.5, QDate(2024, 1, 1), true));
        f.append(row("b", 2, 2.5, QDate(2024, 1, 2), false));
    }
    const QByteArray sound = readAll(base);
    // Fields are numbered from 1 here, as in the texts the user sees, so field 3 starts at 32 + 64
    // = 96.
    const auto descriptor = [](int field) { return 32 + 32 * (field - 1); };
    const auto name = [&](QByteArray& b, int field, const QByteArray& n) {
        // The name is padded with zero bytes or cut to exactly 11, which overwrites all that was
        // there before. A name of 11 characters fills the slot and leaves no closing zero, as one
        // of the cases needs.
        b.replace(descriptor(field), 11, n.leftJustified(11, '\0', true));
    };
    // Some cases break two rules and so fix which fault is named first. A date 10 bytes wide also
    // makes the stated record length of 51 wrong, yet the text must name the width of the field,
    // since that is the cause.
    const struct {
        const char* label;
        std::function<void(QByteArray&)> spoil;
        const char* says;     // after "Таблицю <file> пошкоджено: "; null: the file reads
        // Null means that dbfread's result is not compared. Where two fields share a name its
        // record keeps a single key, so CNT appears once in the expected list.
        const char* dbfread;  // the fields dbfread reads from a record, or the error it raises
    } cases[] = {
        {"sound", [](QByteArray&) {}, nullptr, "NAME,CNT,SUMA,DT,OK"},
        {"names padded with blanks to 11 bytes", [&](QByteArray& b) { name(b, 2, "CNT        "); }, nullptr,
         "NAME,CNT        ,SUMA,DT,OK"},
        {"two fields of one name", [&](QByteArray& b) { name(b, 3, "CNT"); },
         "два поля мають у заголовку файлу одну назву CNT (поля № 2 і № 3)", "NAME,CNT,DT,OK"},
        {"two fields of one name in other letters", [&](QByteArray& b) { name(b, 5, "name"); },
         "поля NAME (№ 1) і name (№ 5) мають у заголовку файлу одну назву: великі й малі літери в назвах полів "
         "не розрізняються",
         "NAME,CNT,SUMA,DT,name"},
        {"a name of 11 bytes with no zero byte", [&](QByteArray& b) { name(b, 1, "NAMEXXXXXXX"); },
         "назва поля NAMEXXXXXXX займає в заголовку файлу всі 11 байтів, без нульового байта в кінці, тож "
         "програми для таблиць dBase читають її по-різному",
         "NAMEXXXXXXX,CNT,SUMA,DT,OK"},
        {"a field with no name", [&](QByteArray& b) { name(b, 2, ""); }, "поле № 2 не має в заголовку файлу назви",
         "NAME,,SUMA,DT,OK"},
        {"a control byte in a name", [&](QByteArray& b) { name(b, 2, "C\x01T"); },
         "назва поля № 2 має в заголовку файлу керівний байт з кодом 1", nullptr},
        {"a width of 0", [&](QByteArray& b) { b[descriptor(3) + 16] = 0; }, "поле SUMA має ширину 0", nullptr},
        {"decimals over the width", [&](QByteArray& b) { b[descriptor(3) + 17] = 16; },
         "поле SUMA має 16 знаків після коми при ширині 15, тож число в ньому не вміщується", nullptr},
        {"decimals as many as the width", [&](QByteArray& b) { b[descriptor(2) + 17] = 6; },
         "поле CNT має 6 знаків після коми при ширині 6, тож число в ньому не вміщується", nullptr},
        {"an integer 8 bytes wide",
         [&](QByteArray& b) {
             b[descriptor(2) + 11] = 'I';
             b[descriptor(2) + 16] = 8;
             // CNT grows from 6 bytes to 8, so the record length goes from 51 to 53 and the width
             // of the integer stays the only fault.
             setLe16(b, 10, 53);
         },
         "поле CNT типу «I» має ширину 8, а читають його лише шириною 4", nullptr},
        {"a date 10 bytes wide", [&](QByteArray& b) { b[descriptor(4) + 16] = 10; },
         "поле DT типу «D» має ширину 10, а читають його лише шириною 8", nullptr},
        {"a record length 3 too high", [](QByteArray& b) { setLe16(b, 10, 54); },
         "довжина запису в її заголовку — 54 байти, а поля разом із позначкою вилучення займають 51 байт", nullptr},
        {"FoxPro's varchar", [&](QByteArray& b) { b[descriptor(1) + 11] = 'V'; },
         "поле NAME має в заголовку файлу тип «V» (поле змінної довжини з Visual FoxPro), якого ця програма не "
         "читає",
         "NAME,CNT,SUMA,DT,OK"},
        {"a type no reader knows", [&](QByteArray& b) { b[descriptor(1) + 11] = 'X'; },
         "поле NAME має в заголовку файлу тип «X», якого не читає жодна програма для таблиць dBase", nullptr},
        {"no 0x0D after the descriptors", [](QByteArray& b) { b[32 + 5 * 32] = ' '; },
         "опис полів у її заголовку не закінчується байтом 0x0D, яким має закінчуватися: після опису 5 полів "
         "його немає",
         nullptr},
        {"a header length too small", [](QByteArray& b) { setLe16(b, 8, 20); },
         "її заголовок каже, що сам займає 20 байтів, а найкоротший заголовок займає 33 байти", nullptr},
        {"a file shorter than its header", [](QByteArray& b) { b.truncate(100); },
         "її заголовок каже, що сам займає 193 байти, а весь файл — лише 100 байтів", nullptr},
        {"no field",
         [](QByteArray& b) {
             // What remains is the shortest possible header, 32 bytes and the 0x0D, with record
             // length 1 for the bare mark and a count of 0. No other figure in it is wrong, so the
             // lack of fields is what gets reported.
             b = b.left(32) + "\x0D\x1A";
             setLe16(b, 8, 33);
             setLe16(b, 10, 1);
             setLe32(b, 4, 0);
         },
         "у її заголовку не описано жодного поля", nullptr},
    };
    QStringList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = pathOf(QStringLiteral("case%1.dbf").arg(files.size()));
        QByteArray b = sound;
        c.spoil(b);
        writeAll(p, b);
        files << p;
        if (!c.says) {
            EXPECT_NO_THROW(DbfFile(p, DbfFile::ReadOnly));
            continue;
        }
        const QString says = QStringLiteral("Таблицю %1 пошкоджено: %2.").arg(p, QString::fromUtf8(c.says));
        // Opening for writing must give the same sentence as opening for reading, and neither may
        // alter the file.
        for (const DbfFile::Mode mode : {DbfFile::ReadOnly, DbfFile::ReadWrite}) {
            try {
                DbfFile f(p, mode);
                ADD_FAILURE() << "opened";
            } catch (const DbfError& e) {
                EXPECT_EQ(e.fault(), Fault::Damaged) << e.what();
                EXPECT_EQ(e.userMessage(), says);
            }
        }
        try {
            parseHeader(b, b.size(), p);
            ADD_FAILURE() << "parsed";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.userMessage(), says);
        }
        // A replacement that keeps the records tells nothing of the file and keeps no copy: what
        // reads the records names the header, once.
        QStringList told;
        // The teller refers to a list that lives only for this round, so it has to be unset again
        // before the round ends.
        setDamageTeller([&](const QString& text) { told << text; });
        // The lock is taken and released within this one statement. With KeepsRecords a broken
        // header does not stop it, and the checks after it make sure that it also said nothing,
        // copied nothing and changed nothing.
        EXPECT_NO_THROW(TableLock(p, TableLock::KeepsRecords));
        setDamageTeller(nullptr);
        EXPECT_EQ(told, QStringList());
        EXPECT_FALSE(QFile::exists(p + ".damaged"));
        EXPECT_EQ(readAll(p), b);
    }
    // What dbfread makes of each: the fields of the first record, or the error it raises.
    QProcess py;
    py.start(python, QStringList{"-c",
                                 "import sys, json, dbfread\n"
                                 "out = []\n"
                                 "for p in sys.argv[1:]:\n"
                                 "    try:\n"
                                 "        rows = list(dbfread.DBF(p, ignorecase=False))\n"
                                 "        out.append(','.join(rows[0].keys()) if rows else 'no rows')\n"
                                 "    except Exception as e:\n"
                                 "        out.append(type(e).__name__)\n"
                                 "print(json.dumps(out))\n"} +
                     files);
    ASSERT_TRUE(py.waitForFinished(60000));
    const QJsonArray read = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(read.size(), qsizetype(std::size(cases))) << py.readAllStandardError().toStdString();
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (cases[i].dbfread) {
            EXPECT_EQ(read[i].toString(), QString::fromUtf8(cases[i].dbfread)) << cases[i].label;
        }
    }
}

TEST_F(DbfFileTest, WritersThatDifferAreRead) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.append(row("x", 1, 1, QDate(2024, 1, 1), true));
    }
    QByteArray b = readAll(p);
    // Extra bytes between 0x0D and the data, as FoxPro and others leave them.
    QByteArray padded = b.left(193) + QByteArray(7, '\0') + b.mid(193);
    setLe16(padded, 8, 200);
    writeAll(p, padded);
    {
        DbfFile f(p, DbfFile::ReadOnly);
        EXPECT_EQ(f.headerLength(), 200);
        EXPECT_EQ(f.readValues(0).front(), "x");
    }
    // A long text field with its high length byte in the decimals byte, and names padded by blanks.
    QByteArray longText = b.left(32 + 32) + "\x0D";
    // 300 does not fit in one byte: the low part, 44, goes into the width byte and the high part,
    // 1, into the decimals byte, which a text field has no other use for. Read back, 44 + 1 * 256
    // is 300.
    longText[32 + 16] = char(300 & 0xFF);
    longText[32 + 17] = char(300 >> 8);
    // Byte 4 of the name was the zero after "NAME". As a blank it must be trimmed, or the field
    // would be called "NAME ".
    longText[32 + 4] = ' ';
    setLe16(longText, 8, 65);
    setLe16(longText, 10, 301);
    setLe32(longText, 4, 1);
    // One record of 301 bytes: the mark, 299 letters and a closing letter, so that nothing at the
    // end can be trimmed and the full 300 characters must come back.
    longText += ' ' + QByteArray(299, 'a') + 'b';
    writeAll(p, longText);
    DbfFile f(p, DbfFile::ReadOnly);
    ASSERT_EQ(f.fields().size(), 1);
    EXPECT_EQ(f.fields()[0].name, "NAME");
    EXPECT_EQ(f.fields()[0].length, 300);
    EXPECT_EQ(f.readValues(0).front().toString().size(), 300);
}

TEST_F(DbfFileTest, ReadOnlyRefusesEveryWrite) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.append({QString("a")});
    }
    const QByteArray before = readAll(p);
    DbfFile f(p, DbfFile::ReadOnly);
    const QByteArray record(f.recordLength(), ' ');
    EXPECT_THROW(f.append({QString("b")}), DbfError);
    EXPECT_THROW(f.appendRaw(record.constData()), DbfError);
    EXPECT_THROW(f.writeRecord(0, {QString("b")}), DbfError);
    EXPECT_THROW(f.updateFields(0, {0}, {QString("b")}), DbfError);
    EXPECT_THROW(f.setDeleted(0, true), DbfError);
    // finish would stamp the date and so counts as a write, even when no record has been changed.
    EXPECT_THROW(f.finish(), DbfError);
    EXPECT_EQ(readAll(p), before);
}

TEST_F(DbfFileTest, AppendsFromTwoObjectsAreAllKept) {
    const QString p = sample();
    DbfFile a(p, DbfFile::ReadWrite);
    DbfFile b(p, DbfFile::ReadWrite);
    for (int i = 0; i < 5; ++i) {
        // Each append has to look at the file again, because the other object has added a record
        // since. The indexes therefore interleave: a gets 0, 2, 4 and b gets 1, 3, 5.
        EXPECT_EQ(a.append({QString("a%1").arg(i)}), 2 * i);
        EXPECT_EQ(b.append({QString("b%1").arg(i)}), 2 * i + 1);
    }
    // The last append came from b, so a still knows only nine records until it reads the header
    // again.
    a.refresh();
    EXPECT_EQ(a.recordCount(), 10);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.readValues(2 * i).front(), QString("a%1").arg(i));
        EXPECT_EQ(a.readValues(2 * i + 1).front(), QString("b%1").arg(i));
    }
}

TEST_F(DbfFileTest, ConcurrentAppendersNeverTearTheCount) {
    const QString p = sample();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Every thread opens the table for itself, so the appends are kept apart by the
            // table's own locking and not by a shared object.
            DbfFile f(p, DbfFile::ReadWrite);
            for (int i = 0; i < kEach; ++i)
                f.append({QString("%1-%2").arg(t).arg(i), qint64(t)});
        });
    for (auto& th : threads)
        th.join();
    DbfFile f(p, DbfFile::ReadOnly);
    ASSERT_EQ(f.recordCount(), kThreads * kEach);
    EXPECT_EQ(f.header().storedCount, kThreads * kEach);
    std::set<QString> seen;
    for (qint64 i = 0; i < f.recordCount(); ++i)
        seen.insert(f.readValues(i).front().toString());
    // Each record has a name of its own, so 800 different names prove that no append went over
    // another one. The count alone would not show that.
    EXPECT_EQ(int(seen.size()), kThreads * kEach);
    EXPECT_EQ(readAll(p).back(), 0x1A);
}

TEST_F(DbfFileTest, MovedFileKeepsWorking) {
    const QString p = sample();
    DbfFile a(p, DbfFile::ReadWrite);
    a.append({QString("a")});
    DbfFile b(std::move(a));
    b.append({QString("b")});
    DbfFile c(sample("other.dbf"), DbfFile::ReadOnly);
    // c already has another table open, read-only. The assignment must drop that and take over the
    // file of b together with its two records.
    c = std::move(b);
    EXPECT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.readValues(1).front(), "b");
}

TEST_F(DbfFileTest, IdentityFollowsTheFile) {
    const QString p = sample();
    // A missing file gives the default identity and no error.
    EXPECT_EQ(identityOf(pathOf("missing.dbf")), FileIdentity());
    const FileIdentity before = identityOf(p);
    EXPECT_NE(before.inode, 0u);
    EXPECT_EQ(before.size, 194);
    {
        DbfFile f(p, DbfFile::ReadWrite);
        EXPECT_EQ(f.identity(), before);
        f.append({QString("a")});
        // The object's own write changes the file's size, so its identity is brought up to date
        // with the append. Otherwise it would take its own change for someone else's.
        EXPECT_EQ(f.identity(), identityOf(p));
    }
    const FileIdentity after = identityOf(p);
    EXPECT_EQ(after.size, 194 + 51);
    EXPECT_EQ(after.inode, before.inode);
    DbfFile::create(p, sampleLayout());  // replaced: a new file
    EXPECT_NE(identityOf(p), after);
}

TEST_F(DbfFileTest, SignatureCoversNamesTypesLengthsAndDecimals) {
    const QVector<Field> base = {field("A", 'C', 5), field("B", 'N', 10, 2)};
    QVector<Field> lower = base;
    lower[0].name = "a";
    // Names differing only in case give one signature, in line with the lookup of fields, which
    // ignores case as well.
    EXPECT_EQ(DbfFile::signatureOf(base), DbfFile::signatureOf(lower));
    // Each round changes one property and leaves the rest, so a property missing from the
    // signature is named by its k.
    for (int k = 0; k < 4; ++k) {
        QVector<Field> other = base;
        switch (k) {
        case 0: other[1].name = "C"; break;
        case 1: other[1].type = 'F'; break;
        case 2: other[1].length = 11; break;
        case 3: other[1].decimals = 3; break;
        }
        EXPECT_NE(DbfFile::signatureOf(base), DbfFile::signatureOf(other)) << k;
    }
    const QString p = pathOf("s.dbf");
    DbfFile::create(p, base);
    EXPECT_EQ(DbfFile(p, DbfFile::ReadOnly).signature(), DbfFile::signatureOf(base));
}

// ---- writes that cannot be finished -------------------------------------------------------------

// Each write of a change fails in turn, as on a full disk or a failing medium, whole or after a
// part of its bytes went in: the change throws a fault that names the file and why, and the file
// is byte for byte as it was, so readers that trust the count and readers that stop at the end
// byte see the same table, with no torn tail.
TEST_F(DbfFileTest, AWriteThatFailsLeavesTheFileAsItWas) {
    const QString noSpace = "на диску немає вільного місця. Звільніть місце на диску й повторіть дію.";
    const struct {
        const char* label;
        int error;
        qint64 kept;  // bytes of the failing write that reach the file
        QString says;
    } failures[] = {
        {"no space", ENOSPC, 0, noSpace},
        {"no space after a part", ENOSPC, 7, noSpace},
        {"a quota", EDQUOT, 2, noSpace},
        {"the medium", EIO, 0, "помилка введення-виведення диска."},
    };
    const struct {
        const char* label;
        bool endByte;  // the file ends with 0x1A before the change
        std::function<void(DbfFile&)> change;
        // Also checks that the failures below cover the whole change: the loop must find exactly
        // this many writes. Three appended records take as many writes as one, and a file without
        // its end byte needs one more.
        int writes;  // the change's writes when none fails
    } changes[] = {
        {"append", true, [](DbfFile& f) { f.append(row("new", 1, 1.5, QDate(2024, 1, 1), true)); }, 3},
        {"append of several", true, [](DbfFile& f) { QByteArray r(3 * 51, ' '); f.appendRaw(r.constData(), 3); }, 3},
        {"append to a file without its end byte", false, [](DbfFile& f) { f.append({QString("new")}); }, 4},
        {"update", true, [](DbfFile& f) { f.updateFields(1, {0, 2}, {QString("changed"), 99.5}); }, 1},
        {"record", true, [](DbfFile& f) { f.writeRecord(0, row("again", 2, 2.5, QDate(), false)); }, 1},
        {"delete", true, [](DbfFile& f) { f.setDeleted(0, true); }, 1},
        {"stamp", false, [](DbfFile& f) { f.finish(); }, 2},
    };
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.append(row("one", 1, 1.0, QDate(2024, 1, 5), true));
        f.append(row("two", 2, 2.0, QDate(2024, 1, 6), false));
    }
    QByteArray stamped = readAll(p);
    // 99 reads as 1999, so an append that stamps today's date and then fails must put this byte
    // back as well.
    stamped[1] = char(99);  // a stamp that the change of the date shows
    for (const auto& c : changes) {
        // chopped returns a copy, so stamped keeps its end byte for the changes that come later in
        // the list.
        const QByteArray before = c.endByte ? stamped : stamped.chopped(1);
        for (const auto& how : failures) {
            SCOPED_TRACE(std::string(c.label) + ", " + how.label);
            int nth = 1;
            // Tries the failure at write 1, 2, 3 and so on until the change gets through
            // untouched. An append of three writes fails in rounds 1 to 3 and succeeds in round 4,
            // so nth - 1 is the number of its writes.
            for (;; ++nth) {
                // Each round starts from the same bytes and a newly opened object, so nothing from
                // the previous failure carries over.
                writeAll(p, before);
                DbfFile f(p, DbfFile::ReadWrite);
                // Set up after the table is opened, so that only the writes of the change are
                // counted. It stays in force until the round ends.
                const failtest::FailingWrite failing(nth, how.error, how.kept, "t.dbf");
                try {
                    c.change(f);
                    // Success is accepted only if the planned failure was never reached. A failure
                    // that struck and was swallowed would show here.
                    EXPECT_FALSE(failing.struck()) << "write " << nth;
                    break;
                } catch (const DbfError& e) {
                    EXPECT_TRUE(failing.struck()) << "write " << nth;
                    EXPECT_EQ(e.fault(), Fault::CannotWrite);
                    EXPECT_TRUE(e.isWriteFailure());
                    EXPECT_EQ(e.userMessage(), "Файл " + p + " не записано: " + how.says);
                }
                EXPECT_EQ(readAll(p), before) << "write " << nth;
                // The object has to go back as well: a count of 3 after a failed append would make
                // its next write leave a gap.
                EXPECT_EQ(f.recordCount(), 2);
            }
            EXPECT_EQ(nth - 1, c.writes);
        }
    }
}

// What a statement wrote taken back when a later write of it fails: records changed in place get
// their bytes again; appended records are cut off, or marked deleted where another writer has
// appended after them.
TEST_F(DbfFileTest, UndoTakesBackTheWritesSinceItBegan) {
    const QString p = sample();
    {
        DbfFile f(p, DbfFile::ReadWrite);
        for (const char* name : {"one", "two", "three"})
            f.append({QString(name), 1});
    }
    const QByteArray before = readAll(p);
    // Opens the table afresh and lists the names in order, with a star before each record marked
    // deleted, so that one string shows both content and marks.
    const auto names = [&] {
        QStringList out;
        const DbfFile f(p, DbfFile::ReadOnly);
        for (qint64 i = 0; i < f.recordCount(); ++i)
            out << (f.isDeleted(i) ? "*" : "") + f.readValues(i).front().toString();
        return out.join(',');
    };
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.beginUndo();
        f.updateFields(0, {0}, {QString("changed")});
        f.setDeleted(1, true);
        f.append({QString("four")});
        f.appendRaw(QByteArray(2 * 51, ' ').constData(), 2);
        // Record 3 was itself appended after beginUndo. Its old bytes must not be put back past
        // the restored end of the table, as the comparison of the whole file shows.
        f.updateFields(3, {1}, {7});
        f.undoWrites();
        // The object that did the undo must know the shorter count without a refresh.
        EXPECT_EQ(f.recordCount(), 3);
    }
    EXPECT_EQ(readAll(p), before);
    {
        DbfFile f(p, DbfFile::ReadWrite);
        f.beginUndo();
        f.append({QString("mine")});
        // A second object adds its record at 4, between "mine" at 3 and "mine too" at 5. Cutting
        // the file back to three records would now destroy it.
        DbfFile(p, DbfFile::ReadWrite).append({QString("other")});
        f.append({QString("mine too")});
        f.undoWrites();
        // The undo of writes that stood is nothing.
        f.append({QString("kept")});
        // Ends the chance to take the append back, so the undo that follows finds nothing to do.
        f.keepWrites();
        f.undoWrites();
    }
    // "mine too" was last and is cut off. "mine" has "other" behind it, so it stays in place and
    // is only marked deleted. "kept" then goes to index 5, which the cut had freed.
    EXPECT_EQ(names(), "one,two,three,*mine,other,kept");
}

}  // namespace
