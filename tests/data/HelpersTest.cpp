/*
 * Checks the free helper functions of the data layer, mostly by tables of inputs and expected
 * results: the default for nulls, the error box, the letter conversions, the folder check and the
 * bounds of months and quarters. The letter tests work on single bytes of the Windows page, since
 * the fix-ups are defined byte by byte. StoredUkrLetters is tested against the two fix-ups, which
 * must read its result back, so a change to one of the three has to be weighed against the others.
 * Tests that show a message first make a ScriptedInteraction, which records the boxes.
 */
#include "data/Helpers.h"

#include "platform/interaction/ScriptedInteraction.h"
#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {
// Builds a text from byte values of the Windows page, so that a case can name a byte such as 0x07
// that has no readable spelling in the source.
QString byteText(std::initializer_list<unsigned char> bytes) {
    QString s;
    for (unsigned char b : bytes)
        s += text::cp1251Char(b);
    return s;
}
}  // namespace

// Zero and the empty string are values and must come back unchanged; a test for "empty" instead of
// null would replace them.
TEST(VarNvl, OnlyNullTakesTheDefault) {
    EXPECT_EQ(VarNvl(QVariant(), 0), QVariant(0));
    EXPECT_EQ(VarNvl(QVariant(QMetaType::fromType<qint64>()), 7), QVariant(7));  // a typed NULL
    EXPECT_EQ(VarNvl(0, 5), QVariant(0));
    EXPECT_EQ(VarNvl(QString(""), "x"), QVariant(QString("")));
    EXPECT_EQ(VarNvl(QString("ПриватБанк"), QString()), QVariant(QString("ПриватБанк")));
}

TEST(ErrorMessage, ShowsTheErrorBox) {
    // ErrorMessage is not handed this object, so it has to be alive before the call to record the
    // box.
    ia::ScriptedInteraction ui;
    ErrorMessage("Не вказано суму");
    EXPECT_EQ(ui.shown(), (QList<ia::ScriptedInteraction::Shown>{{ia::BoxKind::Error, "Error", "Не вказано суму"}}));
}

namespace {
// Carries two texts, as the two bases allow: what() for the technical reason and userMessage() for
// the user. The box must show the second.
struct TableFault : std::runtime_error, text::UserError {
    TableFault() : std::runtime_error("Fpo.dbf: bad header") {}
    QString userMessage() const override { return "Файл Fpo.dbf пошкоджено"; }
};
}  // namespace

// An error with a userMessage() is shown by that text, a plain exception by its what().
TEST(ErrorMessage, ShowsAFailureInTheWordsForTheUser) {
    ia::ScriptedInteraction ui;
    ErrorMessage(TableFault());
    ErrorMessage(std::runtime_error("Не вказано код"));
    // No failure is needed for the case where nothing is thrown: the list of texts below would
    // then be one short.
    try {
        CheckDirectory("/no/such/folder", false);
    } catch (const DirectoryError& e) {
        ErrorMessage(e);
    }
    EXPECT_EQ(ui.texts(), QStringList({"Файл Fpo.dbf пошкоджено", "Не вказано код", "Відсутній каталог: /no/such/folder"}));
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::Error);
}

// Each character is replaced once, from the text as read, because results are themselves keys of
// the table. On the screen 0xB0 gives 0xAF and 0xAF gives 0xAA, so replacements run one after
// another over the whole text could turn 0xB0 into 0xAA.
TEST(FixUkrLetters, ReplacesEachByteOfTheTableAndNothingElse) {
    // byte read -> (FixUkrLetters, FixUkrLettersPrint)
    const std::map<unsigned char, std::pair<unsigned char, unsigned char>> table{
        {0x07, {0xBA, 0xBA}}, {0x5F, {0xB2, 0xB3}}, {0x95, {0xBF, 0xBF}}, {0xA1, {0xB2, 0xB2}}, {0xA2, {0xB3, 0xB3}},
        {0xAF, {0xAA, 0xAF}}, {0xB0, {0xAF, 0xAA}}, {0xB7, {0xBF, 0xBF}}, {0xBF, {0xBA, 0xBA}},
    };
    QString all;
    QString screen;
    QString print;
    for (int b = 0; b < 256; ++b) {
        all += text::cp1251Char(b);
        // A byte missing from the table is expected back unchanged, which is how the loop proves
        // that nothing else is touched.
        const auto it = table.find(b);
        screen += text::cp1251Char(it == table.end() ? b : it->second.first);
        print += text::cp1251Char(it == table.end() ? b : it->second.second);
    }
    const QString copy = all;
    EXPECT_EQ(FixUkrLetters(all), screen);
    EXPECT_EQ(FixUkrLettersPrint(all), print);
    EXPECT_EQ(all, copy);

    EXPECT_EQ(FixUkrLetters("_"), "І");
    EXPECT_EQ(FixUkrLettersPrint("_"), "і");
    EXPECT_EQ(FixUkrLetters(byteText({176})), "Ї");
    EXPECT_EQ(FixUkrLettersPrint(byteText({176})), "Є");
    EXPECT_EQ(FixUkrLetters("Київ"), "Києв");  // a genuine ї is taken for a stored є
}

// The letter ї cannot be stored as its own byte 0xBF, which both fix-ups read as є. It is stored
// as 0xB7, which both read as ї.
TEST(StoredUkrLetters, ATypedNameReadsBackAsTypedThroughTheFixUps) {
    const struct {
        QString typed;
        QString stored;  // as the table keeps it
        QString printed;  // what the print fix-up reads back
    } cases[] = {
        {"м.Київ", "м.Ки" + byteText({0xB7}) + "в", "м.Київ"},
        {"Тестової міської ради", "Тестово" + byteText({0xB7}) + " місько" + byteText({0xB7}) + " ради",
         "Тестової міської ради"},
        // The capital Ї on the treasury's byte: the screens read it back, the prints of
        // distributions and orders read that byte as Є.
        {"ЇЖАК", byteText({0xB0}) + "ЖАК", "ЄЖАК"},
        // є, Є, і and І are no stand-ins: kept and read back as they are.
        {"Євгенія Сергіївна є", "Євгенія Сергі" + byteText({0xB7}) + "вна є", "Євгенія Сергіївна є"},
        {"ІНШІ", "ІНШІ", "ІНШІ"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const QString stored = StoredUkrLetters(c.typed);
        EXPECT_EQ(stored, c.stored) << c.typed.toStdString();
        EXPECT_EQ(FixUkrLetters(stored), c.typed) << c.typed.toStdString();
        EXPECT_EQ(FixUkrLettersPrint(stored), c.printed) << c.typed.toStdString();
        // One character is stored for each one typed, so storing never lengthens a name.
        EXPECT_EQ(stored.size(), c.typed.size());
    }
    // What no byte reads back as cannot be kept: the Belarusian ў as у, the stand-ins a blank, so
    // the name never comes back with a letter the user did not type.
    EXPECT_EQ(StoredUkrLetters("Ўу_ў" + byteText({0x95, 0xB7, 0xB0, 0x07}) + "!"), "Уу у    !");
    // Every other character of the Windows page is kept, and reads back as it is.
    for (int b = 0; b < 256; ++b) {
        const QString c = byteText({static_cast<unsigned char>(b)});
        const QString kept = StoredUkrLetters(c);
        if (kept != " " && c != "ї" && c != "Ї" && c != "Ў" && c != "ў")
            EXPECT_EQ(FixUkrLetters(kept), c) << b;
    }
}

// File and field decide together, both in any letter case: Naz is fixed up in Bnk but not in
// Accounts, and in Budget NaVk is but Name is not.
TEST(IsFixedBookName, TheNamesThatTheWindowsReadThroughTheFixUps) {
    const struct {
        const char* file;
        const char* field;
        bool fixed;
    } cases[] = {
        {"Bnk.dbf", "Naz", true},          {"BNK.DBF", "NAZ", true},          {"Bnk.dbf", "Ncks", false},
        {"AccDisKr.dbf", "Naz", true},     {"AccDisKr.dbf", "Kokpo", false},  {"Klvid.dbf", "Namek", true},
        {"Klvid.dbf", "Namep", true},      {"Pklvid.dbf", "Namek", true},     {"Pklvid.dbf", "Namep", true},
        {"PklvidMb.dbf", "Namep", true},   {"Klstt.dbf", "Na", true},         {"Klstt.dbf", "Namek", true},
        {"Klstt.dbf", "Prim", false},      {"Kvk_Mb.dbf", "Namek", true},     {"Kvk_mb.dbf", "Namep", true},
        {"TPklvkmb.dbf", "Prim", true},    {"Uzl.dbf", "Namek", true},        {"Budget.dbf", "NaVk", true},
        {"BUDGET.DBF", "NAVK", true},
        // Read as they stand everywhere: kept as typed.
        {"Otrim.dbf", "Polut", false},     {"Accounts.dbf", "Naz", false},    {"AccDistr.dbf", "Naz", false},
        {"Bnp.dbf", "Nap", false},         {"Budget.dbf", "Name", false},     {"", "Naz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFixedBookName(c.file, c.field), c.fixed) << c.file << " " << c.field;
}

TEST(UkrIToLatin, OnlyTheUkrainianIChanges) {
    EXPECT_EQ(UkrIToLatin("Іваненко Ірина Іллівна, Вінниця"), "Iваненко Iрина Iллiвна, Вiнниця");
    EXPECT_EQ(UkrIToLatin("Ї ї Є є Ґ ґ"), "Ї ї Є є Ґ ґ");
}

TEST(WinToDosUkr, GivesTheDosProgramsBytes) {
    // The conversion loses information: Є and Ї share 0xF4, є and ї share 0xF5. The last literal
    // is split after \xFC because a hex escape takes in all hex digits that follow, and would
    // swallow the 5.
    const struct {
        QString in;
        QByteArray out;
    } cases[] = {
        {"Є", "\xF4"},
        {"є", "\xF5"},
        {"ї", "\xF5"},
        {"Ї", "\xF4"},
        {"і", "\xF7"},
        {"_", "\xF7"},
        {"!", "!"},  // a "!" of the text stays
        {byteText({7}), "\xF9"},
        {byteText({149}), "\xF9"},
        {"А", "\x80"},
        {"а", "\xA0"},
        {"№", "\xFC"},
        {"І", "I"},
        {"Ґ", "\x83"},
        {"ґ", "\xA3"},
        {"«x»", "\"x\""},
        {"Оплата згідно рах. №5!", QByteArray("\x8E\xAF\xAB\xA0\xE2\xA0 \xA7\xA3\xF7\xA4\xAD\xAE \xE0\xA0\xE5. \xFC" "5!")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinToDosUkr(c.in), c.out) << c.in.toStdString();
}

TEST(WinToDosUkr, KeepsTheLengthOfEveryText) {
    // Every character of the Windows page is one byte, those cp866 lacks ("…" as ".") included.
    QString all;
    for (int b = 0; b < 256; ++b)
        all += text::cp1251Char(b);
    // The characters of this page take one QString unit each, so both sizes are 256 only if no
    // character is dropped or written as two bytes.
    EXPECT_EQ(WinToDosUkr(all).size(), all.size());
    EXPECT_EQ(toOem(all).size(), all.size());
}

// Unlike WinToDosUkr, which writes і as 0xF7, toOem writes it as the Latin i. Ґ becomes Г in both.
TEST(ToOem, IsPlainCp866WithTheSameRuleForMissingLetters) {
    EXPECT_EQ(toOem("Київ, Ґанок!"), QByteArray("\x8A\xA8\xF5\xA2, \x83\xA0\xAD\xAE\xAA!"));
    EXPECT_EQ(toOem("Іван і «Ко»"), QByteArray("I\xA2\xA0\xAD i \"\x8A\xAE\""));
    // These characters exist in cp866, so toOem must agree with the plain conversion; і and Ґ are
    // not in the list because cp866 lacks them.
    for (QChar c : QString("АЯаяЁёЄєЇїЎў№0aZ !"))
        EXPECT_EQ(toOem(QString(c)), text::toCp866(QString(c))) << QString(c).toStdString();
    EXPECT_EQ(oemBytes(QChar(0x2014)), QByteArray("-"));
}

TEST(CheckDirectory, ExistingFolderPasses) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_NO_THROW(CheckDirectory(tmp.path(), false));
    EXPECT_NO_THROW(CheckDirectory(tmp.path(), true));
}

// The second argument tells whether a missing folder is made. Without it the call throws and
// creates nothing, not even the first parent "arc"; with it all three levels appear.
TEST(CheckDirectory, MissingFolderIsReportedOrMadeWithItsParents) {
    QTemporaryDir tmp;
    const QString missing = tmp.filePath("arc/2024/01");
    try {
        CheckDirectory(missing, false);
        // FAIL returns from the test and does not throw, so the catch below cannot take it for the
        // expected error.
        FAIL() << "no error";
    } catch (const DirectoryError& e) {
        EXPECT_EQ(e.kind(), DirectoryError::Missing);
        EXPECT_EQ(e.message(), "Відсутній каталог: " + missing);
    }
    EXPECT_FALSE(QDir(tmp.filePath("arc")).exists());

    CheckDirectory(missing, true);
    EXPECT_TRUE(QDir(missing).exists());
}

TEST(CheckDirectory, FolderThatCannotBeMadeIsReported) {
    QTemporaryDir tmp;
    QFile file(tmp.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    // The first path exists but is a file, so existence alone must not pass; the second would need
    // a folder inside that file.
    for (const QString& path : {tmp.filePath("plain"), tmp.filePath("plain/sub")}) {
        try {
            CheckDirectory(path, true);
            FAIL() << "no error for " << path.toStdString();
        } catch (const DirectoryError& e) {
            EXPECT_EQ(e.kind(), DirectoryError::CannotCreate);
            EXPECT_EQ(e.message(), "Помилка утворення каталогу: " + path);
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
        }
    }
    QFile check(tmp.filePath("plain"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "data");  // the file in the way is left alone
}

// 1900 is no leap year, being divisible by 100 but not by 400, while 2000 is one.
TEST(PeriodBounds, MonthsAndQuarters) {
    for (int day = 1; day <= 29; ++day) {
        EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, day)), QDate(2024, 2, 29));
        EXPECT_EQ(FirstDayOfMonth(QDate(2024, 2, day)), QDate(2024, 2, 1));
    }
    const struct {
        QDate date, first, last;
    } months[] = {
        {{2023, 2, 14}, {2023, 2, 1}, {2023, 2, 28}},
        {{1900, 2, 1}, {1900, 2, 1}, {1900, 2, 28}},
        {{2000, 2, 3}, {2000, 2, 1}, {2000, 2, 29}},
        {{2024, 4, 30}, {2024, 4, 1}, {2024, 4, 30}},
        {{2024, 12, 31}, {2024, 12, 1}, {2024, 12, 31}},
    };
    for (const auto& m : months) {
        EXPECT_EQ(FirstDayOfMonth(m.date), m.first) << m.date.toString().toStdString();
        EXPECT_EQ(LastDayOfMonth(m.date), m.last) << m.date.toString().toStdString();
    }
    // Quarters count from 1, and quarter q begins in month 3 * (q - 1) + 1: quarter 3 begins in
    // month 7 and ends with month 9.
    const struct {
        int year, quarter;
        QDate first, last;
    } quarters[] = {
        {2024, 1, {2024, 1, 1}, {2024, 3, 31}},
        {2024, 2, {2024, 4, 1}, {2024, 6, 30}},
        {2024, 3, {2024, 7, 1}, {2024, 9, 30}},
        {2023, 4, {2023, 10, 1}, {2023, 12, 31}},
    };
    for (const auto& q : quarters) {
        EXPECT_EQ(FirstDayOfQuarter(q.year, q.quarter), q.first) << q.year << "/" << q.quarter;
        EXPECT_EQ(LastDayOfQuarter(q.year, q.quarter), q.last) << q.year << "/" << q.quarter;
    }
}
