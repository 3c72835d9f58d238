// The texts of the DOS exchange files: a character the DOS code page lacks is written as the
// nearest one it has, never as a "?" nobody typed, and always as one byte, so that a text keeps
// its length.

#include "data/Helpers.h"

#include "platform/text/Codec.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// What a DOS program reads of the bytes.
QString dos(const QByteArray& bytes) { return text::fromCp866(bytes); }

TEST(OemText, PunctuationTheDosPageLacksIsWrittenAsTheNearestItHas) {
    const struct {
        QString in, out;
    } cases[] = {
        {"ТОВ «Ґава» — постачальник…", "ТОВ \"Гава\" - постачальник."},
        {"“лапки” і „лапки“", "\"лапки\" i \"лапки\""},
        {"‘одинарні’ та ‚нижні‘", "'одинарнi' та 'нижнi'"},
        {"2024–2025", "2024-2025"},
        {"п’ять", "п'ять"},
        {"Хто? Що?", "Хто? Що?"},  // a "?" of the text stays a "?"
        {"№ 5, 10 %", "№ 5, 10 %"},
        {"Рома\u00ADшка", "Рома-шка"},  // the soft hyphen, a hyphen where the line breaks
        {"пʼять − 5", "п'ять - 5"},  // what no table holds goes as its near character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos(toOem(c.in)), c.out) << c.in.toStdString();
        // The treasury's letters are the only difference of the other conversion.
        EXPECT_EQ(dos(WinToDosUkr(c.in)).replace(u'ў', u'i'), c.out) << c.in.toStdString();
    }
}

TEST(OemText, EveryCharacterOfTheWindowsPageIsOneByteAndNoneAQuestionMark) {
    // Whatever a table of ours can hold reaches the DOS file as one byte a reader recognises:
    // a "?" only for a "?", and no stray no-break space (the byte a missing character would fall
    // to). A text so keeps its length, and one that fits its field in the table fits it in the
    // file.
    for (int b = 0; b < 256; ++b) {
        const QChar c = text::cp1251Char(b);
        for (const QByteArray& bytes : {toOem(QString(c)), WinToDosUkr(QString(c))}) {
            const QString read = dos(bytes);
            EXPECT_EQ(read.contains(u'?'), c == u'?') << "byte " << b;
            EXPECT_EQ(read.contains(QChar(0x00A0)), c == QChar(0x00A0)) << "byte " << b;
            EXPECT_EQ(bytes.size(), 1) << "byte " << b;
        }
    }
}

TEST(OemText, EachCharacterTheDosPageLacksHasItsNearestText) {
    const struct {
        char16_t in;
        const char* out;
    } cases[] = {
        {u'«', "\""}, {u'»', "\""}, {u'“', "\""}, {u'”', "\""}, {u'„', "\""}, {u'‘', "'"},
        {u'’', "'"},  {u'‚', "'"},  {u'‹', "'"},  {u'›', "'"},  {u'–', "-"},  {u'—', "-"},
        {u'…', "."},  {u'•', "∙"},  {u'€', "E"},  {u'™', "T"},  {u'©', "C"},  {u'®', "R"},
        {u'±', "+"},  {u'‰', "%"},  {u'§', "S"},  {u'¶', "P"},  {u'†', "+"},  {u'¬', "-"},
        {u'І', "I"},  {u'і', "i"},  {u'Ґ', "Г"},  {u'ґ', "г"},  {u'Ѓ', "Г"},  {u'Ќ', "К"},
        {u'Ј', "J"},  {u'Љ', "Л"},  {u'љ', "л"},  {u'Њ', "Н"},  {u'њ', "н"},  {u'Ђ', "Д"},
        {u'ђ', "д"},  {u'Џ', "Д"},  {u'џ', "д"},  {u'Ћ', "Ч"},  {0x00AD, "-"},
        // No table holds these; they have a near character all the same.
        {0x02BC, "'"}, {0x2011, "-"}, {0x2212, "-"}, {0x202F, "\u00A0"},
        {0xD83D, " "},  // half of an emoji, which no table holds: a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos(oemBytes(QChar(c.in))), QString::fromUtf8(c.out)) << c.out;
}

}  // namespace
