// The texts of the DOS exchange files: a character the DOS code page lacks is written as the
// nearest one it has, never as a "?" nobody typed.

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
        {"ТОВ «Ґава» — постачальник…", "ТОВ \"Гава\" - постачальник..."},
        {"“лапки” і „лапки“", "\"лапки\" i \"лапки\""},
        {"‘одинарні’ та ‚нижні‘", "'одинарнi' та 'нижнi'"},
        {"2024–2025", "2024-2025"},
        {"п’ять", "п'ять"},
        {"Хто? Що?", "Хто? Що?"},  // a "?" of the text stays a "?"
        {"№ 5, 10 %", "№ 5, 10 %"},
        {"Рома\u00ADшка", "Ромашка"},  // the soft hyphen shows nothing, and so gives nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos(toOem(c.in)), c.out) << c.in.toStdString();
        // The treasury's letters are the only difference of the other conversion.
        EXPECT_EQ(dos(WinToDosUkr(c.in)).replace(u'ў', u'i'), c.out) << c.in.toStdString();
    }
}

TEST(OemText, NoCharacterOfTheWindowsPageBecomesAQuestionMark) {
    // Whatever a table of ours can hold reaches the DOS file as something a reader recognises:
    // a "?" only for a "?", and no stray no-break space (the byte a missing character would fall
    // to).
    for (int b = 0; b < 256; ++b) {
        const QChar c = text::cp1251Char(b);
        for (const QByteArray& bytes : {toOem(QString(c)), WinToDosUkr(QString(c))}) {
            const QString read = dos(bytes);
            EXPECT_EQ(read.contains(u'?'), c == u'?') << "byte " << b;
            EXPECT_EQ(read.contains(QChar(0x00A0)), c == QChar(0x00A0)) << "byte " << b;
            if (c != QChar(0x00AD)) {
                EXPECT_FALSE(bytes.isEmpty()) << "byte " << b;
            }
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
        {u'…', "..."}, {u'•', "∙"}, {u'€', "EUR"}, {u'™', "TM"}, {u'©', "(C)"}, {u'®', "(R)"},
        {u'±', "+-"}, {u'І', "I"},  {u'і', "i"},  {u'Ґ', "Г"},  {u'ґ', "г"},  {u'Ѓ', "Г"},
        {u'Ќ', "К"},  {u'Ј', "J"},  {u'Љ', "Ль"}, {u'Њ', "Нь"}, {0x00AD, ""},
        {0xD83D, " "},  // half of an emoji, which no table holds: a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos(oemBytes(QChar(c.in))), QString::fromUtf8(c.out)) << c.out;
}

}  // namespace
