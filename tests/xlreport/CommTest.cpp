// The plain routines of the report library, each with its edge cases.

#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"
#include "xlreport/XlUt.h"

#include "platform/text/Currency.h"

#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Column letters count in base 26 without a zero digit: 28 = 1*26 + 2 gives AB, 702 = 26*26 + 26
// gives ZZ, and 703 = 676 + 26 + 1 needs a third letter, AAA. Each flag puts its own dollar sign,
// absCol before the letters and absRow before the number, so row 3, column 52 with absCol alone
// gives $AZ3.
TEST(Comm, CellAddress) {
    const struct {
        int row, column;
        bool absRow, absCol;
        const char* expected;
    } cases[] = {
        {5, 28, false, false, "AB5"}, {1, 26, true, true, "$Z$1"}, {3, 52, false, true, "$AZ3"},
        {7, 27, false, false, "AA7"}, {1, 702, true, false, "ZZ$1"}, {2, 1, false, false, "A2"},
        {4, 703, false, false, "AAA4"},  // beyond ZZ the letters go on rather than turning to garbage
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellAddress(c.row, c.column, c.absRow, c.absCol), QString::fromLatin1(c.expected));
}

// The first `count` specifiers stay and each later one goes from its percent sign through its type
// letter, width included, so "x%2dy" with 0 becomes "xdy". "%%" is no specifier: it neither uses
// up the count nor is removed, and a lone percent sign at the end is left as it is.
TEST(Comm, DropSurplusSpecifiers) {
    const struct {
        const char* format;
        int count;
        const char* expected;
    } cases[] = {
        {"a%sb%dc", 1, "a%sbc"}, {"x%2dy", 0, "xdy"},       {"100%% of %s", 0, "100%% of "},
        {"%s and %s", 2, "%s and %s"}, {"%s and %s", 1, "%s and "}, {"end%", 0, "end%"},
        {"%%%s", 0, "%%"},        {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropSurplusSpecifiers(QString::fromUtf8(c.format), c.count), QString::fromUtf8(c.expected)) << c.format;
}

// A specifier that has run out of values gives nothing instead of an error, so "%s і %s" with one
// value ends after the blank. "%%" shrinks to one percent sign when there are values to fill in,
// but comes back unchanged with an empty list.
TEST(Comm, FormatProxyFillsSafely) {
    // Three decimals, so that "%.3f" must show them all while "%n" rounds to two and groups the
    // thousands. The plain doubles beside it pin the rounding: 1.005 gives 1.01 although its
    // binary value lies just below, 2.5 gives 3 and not the even 2, and -0.04 loses its sign with
    // its digits.
    const Currency money = Currency::parse("1234567.891");
    const struct {
        const char* format;
        QVariantList values;
        const char* expected;
    } cases[] = {
        {"Реєстр на %s", {QStringLiteral(" 5 березня 2024 р.")}, "Реєстр на  5 березня 2024 р."},
        {"%s і %s", {QStringLiteral("a")}, "a і "},
        {"%%", {}, "%%"},
        {"%s: 100%%", {QStringLiteral("x")}, "x: 100%"},
        {"[%5s|%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, "[   ab|cd   ]"},
        {"%.2s", {QStringLiteral("abcdef")}, "ab"},
        {"%d/%3d/%.4d/%x", {42, qint64(-7), 12, 255}, "42/ -7/0012/FF"},
        {"%f|%.0f|%.3f|%.1f", {1.005, 2.5, QVariant::fromValue(money), -0.04}, "1.01|3|1234567.891|0.0"},
        {"%n", {QVariant::fromValue(money)}, "1 234 567.89"},
        {"%m", {QVariant::fromValue(Currency::fromWhole(1500))}, "1 500.00 грн."},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%1:s-%0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b-a"},
        {"%*d", {4, 7}, "   7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatProxy(TOpenArrayProxy(c.values), QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.format;
}

// Values are not converted to suit the specifier: a whole number is refused by "%s" and even by
// "%f". An explicit index past the list, as in "%5:s" with two values, is an error too, unlike a
// plain specifier that merely finds no value left.
TEST(Comm, FormatProxyRefusesValuesOfTheWrongType) {
    const struct {
        const char* format;
        QVariantList values;
    } cases[] = {
        {"%d", {QStringLiteral("x")}}, {"%s", {42}}, {"%f", {42}}, {"%s", {QDate(2024, 1, 1)}},
        {"%s", {true}},                {"%q", {1}},  {"%p", {1}}, {"%1:s %5:s", {QStringLiteral("a"), QStringLiteral("b")}},
    };
    // ADD_FAILURE is reached only when the call returns. An exception of another type is not
    // caught here and fails the test by itself.
    for (const auto& c : cases) {
        try {
            FormatProxy(TOpenArrayProxy(c.values), QString::fromLatin1(c.format));
            ADD_FAILURE() << c.format << " was filled";
        } catch (const EConvertError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    try {
        FormatProxy(TOpenArrayProxy({42}), QStringLiteral("Сума: %s"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Format 'Сума: %s' invalid or incompatible with argument"));
    }
}

// Parts are compared as numbers, so 10.2 is below 10.10. When the common parts are equal the
// longer version is the greater, even if its extra part is zero: "10.0" is above "10". Blanks
// around the first version do not matter, and an empty or unreadable one ranks below "10".
TEST(Comm, CompareVersions) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"11.0", "10", 1}, {"10.0", "10", 1}, {"10", "10", 0},  {"9.0", "10", -1},
                 {"", "10", -1},    {" 16.0 ", "10", 1}, {"abc", "10", -1}, {"10.2", "10.10", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
    // The second version is held to more than the first: where an empty or non-numeric first one
    // just ranks low, here it throws, and the message names the argument at fault.
    for (const char* b : {"", "  ", "v10"}) {
        try {
            CompareVersions(QStringLiteral("10"), QString::fromLatin1(b));
            ADD_FAILURE() << "no error for " << b;
        } catch (const EVersionError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("versionY"));
        }
    }
}

// A hit counts only when both its neighbours are delimiters or an end of the text. Tab and line
// break bound a word although `delims` lacks them. In "RESET,SET" the hit inside RESET must not
// end the search, or the real word after the comma would be missed.
TEST(Comm, FindWordAndTheKeywordList) {
    const QString delims = QStringLiteral(" ,()");
    const struct {
        const char* word;
        const char* text;
        bool expected;
    } cases[] = {
        {"SET", "SET X", true},        {"SET", "OFFSET X", false},     {"SET", "RESET,SET", true},
        {"SET", "SETS", false},        {"SET", "A\tSET\nB", true},     {"SET", "", false},
        {"GO", "GO", true},            {"GO", "(GO)", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWord(QString::fromLatin1(c.word), QString::fromLatin1(c.text), delims, delims), c.expected)
            << c.word << " in " << c.text;

    // The list comes filled from its constructor. Find ignores case and returns the keyword met,
    // or an empty text when the query has none.
    const TQueryInjectionList keywords;
    EXPECT_EQ(keywords.size(), 19);
    const struct {
        const char* query;
        const char* keyword;
    } queries[] = {
        {"SELECT * FROM t", ""},
        {"select * from t; drop table t", "DROP"},
        {"SELECT offset, reset FROM t", ""},
        {"SELECT 1;update t set a=1", "UPDATE"},  // the list's last UPDATE is met first
        {"SELECT x_SET FROM t", "SET"},           // "_" is punctuation
        {"SELECT [USE] FROM t", "USE"},
    };
    for (const auto& q : queries)
        EXPECT_EQ(keywords.Find(QString::fromLatin1(q.query)), QString::fromLatin1(q.keyword)) << q.query;
}

// The result is the word or sign that refuses the query, empty when it may run. Leading comments
// and one closing semicolon are accepted, and a semicolon inside a literal does not count. After a
// closing semicolon even a mere comment is refused, and so is a WITH query, though it only reads.
TEST(Comm, TemplateQueryMustBeOneSelect) {
    const struct {
        const char* query;
        const char* refusal;
    } cases[] = {
        {"SELECT * FROM t", ""},
        {"  -- list\n select a FROM t ;  \n", ""},
        {"SELECT ';' AS x FROM t", ""},
        {"SELECT 1; SELECT 2", ";"},
        {"SELECT 1; -- more", ";"},
        {"PRAGMA table_info(t)", "PRAGMA"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", "WITH"},
        {"ATTACH DATABASE 'a' AS b", "ATTACH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateQueryRefusal(QString::fromLatin1(c.query)), QString::fromLatin1(c.refusal)) << c.query;
}

// Names are compared with those of the owner's children. The number starts at 1 and rises until
// the name is free; without an owner there is nothing to clash with and the name comes back as
// given.
TEST(Comm, UniqueComponentName) {
    QObject owner;
    EXPECT_EQ(UniqueComponentName(&owner, QStringLiteral("FrmGrid")), QStringLiteral("FrmGrid"));
    // The parent on the stack deletes its children, so neither object needs a delete.
    auto* a = new QObject(&owner);
    a->setObjectName(QStringLiteral("FrmGrid"));
    EXPECT_EQ(UniqueComponentName(&owner, QStringLiteral("FrmGrid")), QStringLiteral("FrmGrid_1"));
    auto* b = new QObject(&owner);
    b->setObjectName(QStringLiteral("FrmGrid_1"));
    EXPECT_EQ(UniqueComponentName(&owner, QStringLiteral("FrmGrid")), QStringLiteral("FrmGrid_2"));
    EXPECT_EQ(UniqueComponentName(nullptr, QStringLiteral("FrmGrid")), QStringLiteral("FrmGrid"));
}

// Day and year are padded with blanks to two and four places, hence the leading blank before 5 and
// the two blanks before 999.
TEST(Comm, TextsOfDatesUsersAndLines) {
    EXPECT_EQ(DateInWords(QDate(2024, 3, 5)), QStringLiteral(" 5 березня 2024 р."));
    EXPECT_EQ(DateInWords(QDate(2023, 12, 31)), QStringLiteral("31 грудня 2023 р."));
    EXPECT_EQ(DateInWords(QDate(999, 1, 10)), QStringLiteral("10 січня  999 р."));
    EXPECT_EQ(DateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), QStringLiteral("05.03.2024 07:08:09"));
    // A run of breaks becomes one blank, whether it is made of CR LF pairs or single characters.
    EXPECT_EQ(CrLfToSpace(QStringLiteral("a\r\nb\nc\r\n\r\nd")), QStringLiteral("a b\nc d"));
    // A line that ends in a blank before its break gives no double blank.
    EXPECT_EQ(CrLfToSpace(QStringLiteral("Неможливо загрузити файл \r\nпомилкова структура\r\nZvdb_26.dbf")),
              QStringLiteral("Неможливо загрузити файл помилкова структура Zvdb_26.dbf"));
    EXPECT_EQ(CrLfToSpace(QStringLiteral("файл \rпомилкова")), QStringLiteral("файл помилкова"));
    EXPECT_FALSE(CurrentUserName().isEmpty());
    EXPECT_LE(CurrentUserName().size(), 253);
    EXPECT_TRUE(AppDir().endsWith(u'/'));
    // Qt's AlignLeft is 0x01 and AlignTop 0x20, so the set's bits add up to 0x21.
    EXPECT_EQ(SetToInt(QFlags<Qt::AlignmentFlag>(Qt::AlignLeft | Qt::AlignTop)), 0x21);
}

TEST(Comm, FillDownRangesAndWriteChunks) {
    using Ranges = QVector<QPair<int, int>>;
    // Arguments are the first row and the number of rows; both ends of a range are included. Rows
    // 5 to 2504 split at 2004, which closes the first range and opens the second, because a fill
    // copies the top row of its range and needs one already filled. A single row leaves nothing to
    // fill. The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(FillDownRanges(5, 2500), (Ranges{{5, 2004}, {2004, 2504}}));
    EXPECT_EQ(FillDownRanges(3, 1), Ranges{});
    EXPECT_EQ(FillDownRanges(3, 2000), (Ranges{{3, 2002}}));
    // These pairs are an offset from zero and a count, not two ends, and they do not overlap: 4001
    // items give 4000 and then the 1 left over. An exact 4000 must not add an empty chunk.
    EXPECT_EQ(WriteChunks(4001), (Ranges{{0, 4000}, {4000, 1}}));
    EXPECT_EQ(WriteChunks(4000), (Ranges{{0, 4000}}));
    EXPECT_EQ(WriteChunks(0), Ranges{});
}
