#include "platform/text/Printable.h"

#include "platform/text/Codec.h"

#include <gtest/gtest.h>

namespace {

// QString::fromUcs4 drops a byte order mark, which is one of the cases.
QString fromUcs4(char32_t u) { return u > 0xFFFF ? QString::fromUcs4(&u, 1) : QString(QChar(char16_t(u))); }

TEST(Printable, ACharacterIsPrintableWhenCp1251HoldsItAndShowsIt) {
    const struct {
        char32_t ucs;
        bool printable;
        const char* what;
    } cases[] = {
        {U' ', true, "blank"},
        {U'A', true, "Latin letter"},
        {U'я', true, "Cyrillic letter"},
        {U'Ґ', true, "Ukrainian letter"},
        {U'№', true, "numero sign"},
        {U'€', true, "euro sign (0x88)"},
        {U'«', true, "guillemet"},
        {0x00A0, true, "no-break space"},
        {U'\t', false, "tab"},
        {U'\n', false, "line feed"},
        {0x1F, false, "unit separator"},
        {0x7F, false, "DEL"},
        {0x85, false, "C1 next line"},
        {0x98, false, "the hole of cp1251"},
        {0x9B, false, "C1 control"},
        {0xAD, false, "soft hyphen (format)"},
        {0x2028, false, "line separator"},
        {0x2029, false, "paragraph separator"},
        {0x200B, false, "zero-width space"},
        {0x200D, false, "zero-width joiner"},
        {0x200E, false, "left-to-right mark"},
        {0xFEFF, false, "byte order mark"},
        {0x0100, false, "Latin letter cp1251 lacks"},
        {0x4E2D, false, "CJK ideograph"},
        {0xD83D, false, "lone high surrogate"},
        {0xDE00, false, "lone low surrogate"},
        {0x1F600, false, "emoji"},
        {0x10FFFF, false, "last code point"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isPrintableCp1251(c.ucs), c.printable) << c.what;
        EXPECT_EQ(text::hasUnprintableCp1251(fromUcs4(c.ucs)), !c.printable) << c.what;
    }
    // Every byte of the page: printable exactly when it is neither a control (C0, DEL, the hole at
    // 0x98) nor the soft hyphen.
    for (int b = 0; b < 256; ++b) {
        const bool shows = b >= 0x20 && b != 0x7F && b != 0x98 && b != 0xAD;
        EXPECT_EQ(text::isPrintableCp1251(text::cp1251Char(uchar(b)).unicode()), shows) << "byte " << b;
    }
}

// What shows nothing where it stands (text copied from a web page or a word processor carries it
// inside words) is told apart from what shows something the page lacks.
TEST(Printable, ACharacterShowsNothingWhenItIsAnInvisibleFormatCharacter) {
    const struct {
        char32_t ucs;
        bool nothing;
        const char* what;
    } cases[] = {
        {0x00AD, true, "soft hyphen"},
        {0x200B, true, "zero-width space"},
        {0x200C, true, "zero-width non-joiner"},
        {0x200D, true, "zero-width joiner"},
        {0x2060, true, "word joiner"},
        {0xFEFF, true, "byte order mark"},
        {0x200E, true, "left-to-right mark"},
        {0x200F, true, "right-to-left mark"},
        {0x061C, true, "Arabic letter mark"},
        {0x202A, true, "left-to-right embedding"},
        {0x202C, true, "pop directional formatting"},
        {0x202E, true, "right-to-left override"},
        {0x2066, true, "left-to-right isolate"},
        {0x2069, true, "pop directional isolate"},
        {U' ', false, "blank"},
        {0x00A0, false, "no-break space"},
        {U'я', false, "Cyrillic letter"},
        {U'\t', false, "tab"},
        {0x7F, false, "DEL"},
        {0x98, false, "the hole of cp1251"},
        {0x2028, false, "line separator"},
        {0x202F, false, "narrow no-break space"},
        {0x2065, false, "unassigned before the isolates"},
        {0x4E2D, false, "CJK ideograph"},
        {0x1F600, false, "emoji"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::showsNothing(c.ucs), c.nothing) << c.what;
}

TEST(Printable, WhatShowsNothingIsDroppedAndAnyOtherUnprintableCharacterIsOneBlank) {
    const QString emoji = fromUcs4(0x1F600);
    const struct {
        QString in;
        bool keepLineFeeds;
        QString out;
    } cases[] = {
        {QStringLiteral("ТОВ «Ромашка» № 5"), false, QStringLiteral("ТОВ «Ромашка» № 5")},
        // A zero-width space is dropped, a line separator stands between words.
        {QStringLiteral("ТОВ\u200BРома\u2028шка"), false, QStringLiteral("ТОВРома шка")},
        {QStringLiteral("Рома\u00ADшка"), false, QStringLiteral("Ромашка")},
        {QStringLiteral("\uFEFF\u200EТОВ «Ром\u200Dаш\u2060ка»\u202A1\u202C\u2067א\u2069"), false,
         QStringLiteral("ТОВ «Ромашка»1 ")},
        {QStringLiteral("a\u00AD\nb"), true, QStringLiteral("a\nb")},
        {QStringLiteral("\u00AD\u200B"), false, QString()},
        {QStringLiteral("Рома\u00A0шка"), false, QStringLiteral("Рома\u00A0шка")},
        {QStringLiteral("ТОВ") + emoji + QStringLiteral("Ромашка"), false, QStringLiteral("ТОВ Ромашка")},
        {emoji + emoji, false, QStringLiteral("  ")},
        {QStringLiteral("a\x7F" "b\u0085c\u2029d"), false, QStringLiteral("a b c d")},
        {QStringLiteral("a\tb\r\nc"), false, QStringLiteral("a b  c")},
        {QStringLiteral("a\tb\nc\u2028d"), true, QStringLiteral("a b\nc d")},
        // Halves of a pair on their own are one character each.
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00), false, QStringLiteral("a b ")},
        {QString(QChar(0xDE00)) + QChar(0xD83D), false, QStringLiteral("  ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::blankUnprintableCp1251(c.in, c.keepLineFeeds), c.out) << c.in.toStdString();
        EXPECT_EQ(text::hasUnprintableCp1251(c.in, c.keepLineFeeds), c.in != c.out) << c.in.toStdString();
        EXPECT_FALSE(text::hasUnprintableCp1251(c.out, c.keepLineFeeds)) << c.in.toStdString();
    }
}

// A character the page lacks but has one of the same meaning for is that character, in its place;
// one with none is still one blank.
TEST(Printable, ACharacterWithANearOneInThePageBecomesIt) {
    const struct {
        QString in, out;
    } cases[] = {
        // The Ukrainian apostrophe of keyboards and official texts, and the primes, as ’.
        {QStringLiteral("обʼєкт"), QStringLiteral("об’єкт")},
        {QStringLiteral("Григорʼєв"), QStringLiteral("Григор’єв")},
        {QStringLiteral("пʹять м′ята"), QStringLiteral("п’ять м’ята")},
        {QStringLiteral("\u02BBа\u201B"), QStringLiteral("‘а‘")},
        {QStringLiteral("5\u2033 \u201Fа”"), QStringLiteral("5\" “а”")},
        // Hyphens and the minus as '-', the long dashes as '—'.
        {QStringLiteral("Іва\u2011Франківськ \u2010 \u2212 5\u2012 \u2043 \uFE63 \uFF0D"),
         QStringLiteral("Іва-Франківськ - - 5- - - -")},
        {QStringLiteral("\u2015 \u2E3A \u2E3B \uFE58"), QStringLiteral("— — — —")},
        // Spaces of other widths as a blank; the ones that do not break as the no-break space.
        {QStringLiteral("1\u2009000\u200A0\u2003\u3000\u205F"), QStringLiteral("1 000 0   ")},
        {QStringLiteral("1\u202F000\u2007грн"), QStringLiteral("1\u00A0000\u00A0грн")},
        {QStringLiteral("\uFF21\uFF42\uFF11\uFF07\uFF0C\uFF5E"), QStringLiteral("Ab1',~")},
        {QStringLiteral("1\u20442 3\u22154 5\u22366 7\u22178 9\u2024 \u02C6\u02DC"), QStringLiteral("1/2 3/4 5:6 7*8 9. ^~")},
        // No near character: one blank, as before (the hryvnia sign, an emoji).
        {QStringLiteral("5\u20B4 ") + fromUcs4(0x1F600) + QStringLiteral("!"), QStringLiteral("5   !")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::blankUnprintableCp1251(c.in), c.out) << c.in.toStdString();
        EXPECT_FALSE(text::hasUnprintableCp1251(c.out)) << c.in.toStdString();
        for (int pos = 0; pos <= c.in.size() && c.in.size() == c.out.size(); ++pos) {
            int moved = pos;
            text::blankUnprintableCp1251(c.in, false, &moved);
            EXPECT_EQ(moved, pos) << c.in.toStdString();  // one character for one: nothing moves
        }
    }
    // Only a character the page lacks has one; those it holds, and any other, have none.
    for (char32_t ucs : {char32_t(u'\''), char32_t(0x2019), char32_t(u'-'), char32_t(0x2014), char32_t(0x20B4),
                         char32_t(0x00AD), char32_t(0x1F600)})
        EXPECT_EQ(text::nearCp1251(ucs), 0) << int(ucs);
    for (char32_t ucs = 0; ucs < 0x10000; ++ucs)
        if (const char16_t near = text::nearCp1251(ucs)) {
            EXPECT_FALSE(text::isPrintableCp1251(ucs)) << int(ucs);
            EXPECT_TRUE(text::isPrintableCp1251(near)) << int(ucs);
        }
}

// A cursor keeps its place among the characters: after a pair that became one blank it stands one
// position earlier, before it where it was.
TEST(Printable, APositionKeepsItsPlaceAmongTheCharacters) {
    const QString in = QStringLiteral("ab") + fromUcs4(0x1F600) + QStringLiteral("c") + fromUcs4(0x1F680) + QStringLiteral("d");
    ASSERT_EQ(in.size(), 8);
    EXPECT_EQ(text::blankUnprintableCp1251(in), QStringLiteral("ab c d"));
    const struct {
        int before, after;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {8, 6}};
    for (const auto& c : cases) {
        int pos = c.before;
        text::blankUnprintableCp1251(in, false, &pos);
        EXPECT_EQ(pos, c.after) << "from " << c.before;
    }
    int pos = 3;
    EXPECT_EQ(text::blankUnprintableCp1251(QStringLiteral("a\tb"), false, &pos), QStringLiteral("a b"));
    EXPECT_EQ(pos, 3);
}

// A dropped character takes no place: a position after it moves back by one, one before it stays.
TEST(Printable, APositionAfterADroppedCharacterMovesBackWithTheText) {
    const QString in = QStringLiteral("Ро\u00ADма") + fromUcs4(0x1F600) + QStringLiteral("\u200Bшка");
    ASSERT_EQ(in.size(), 11);
    EXPECT_EQ(text::blankUnprintableCp1251(in), QStringLiteral("Рома шка"));
    const struct {
        int before, after;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {8, 5}, {9, 6}, {11, 8}};
    for (const auto& c : cases) {
        int pos = c.before;
        text::blankUnprintableCp1251(in, false, &pos);
        EXPECT_EQ(pos, c.after) << "from " << c.before;
    }
}

}  // namespace
