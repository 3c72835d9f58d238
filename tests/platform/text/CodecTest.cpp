#include "platform/text/Codec.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(Codec, EveryByteRoundTrips) {
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(text::toCp1251(text::fromCp1251(all)), all);
    EXPECT_EQ(text::toCp866(text::fromCp866(all)), all);
    EXPECT_EQ(text::fromCp1251(QByteArray("\x98", 1)), QString(QChar(0x98)));
    EXPECT_EQ(text::fromCp1251(QByteArray("\x07", 1)), QString(QChar(7)));
}

TEST(Codec, KnownLetters) {
    EXPECT_EQ(text::fromCp1251(QByteArray("\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4")), QStringLiteral("ІіЇїЄєҐґ"));
    EXPECT_EQ(text::toCp866(QStringLiteral("Абв")), QByteArray("\x80\xA1\xA2"));
    EXPECT_EQ(text::toCp866(QStringLiteral("Ї€")), QByteArray("\xF4?"));
}

TEST(Codec, SortsByCp1251Bytes) {
    const QStringList ordered = {QStringLiteral("Ґ"), QStringLiteral("Є"), QStringLiteral("Ї"),
                                 QStringLiteral("І"), QStringLiteral("А"), QStringLiteral("Аб"),
                                 QStringLiteral("Я"), QStringLiteral("а")};
    for (int i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(text::compareCp1251(ordered[i], ordered[i + 1]), 0) << i;
        EXPECT_GT(text::compareCp1251(ordered[i + 1], ordered[i]), 0) << i;
    }
    EXPECT_EQ(text::compareCp1251(QStringLiteral("Київ"), QStringLiteral("Київ")), 0);
}
