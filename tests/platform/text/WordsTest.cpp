#include "platform/text/FieldFit.h"
#include "platform/text/Words.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(Words, ACountTakesTheUkrainianFormOfItsNoun) {
    const struct {
        qint64 n;
        const char* expected;
    } cases[] = {
        {0, "0 записів"},    {1, "1 запис"},     {2, "2 записи"},     {3, "3 записи"},    {4, "4 записи"},
        {5, "5 записів"},    {10, "10 записів"}, {11, "11 записів"},  {12, "12 записів"}, {14, "14 записів"},
        {15, "15 записів"},  {21, "21 запис"},   {22, "22 записи"},   {25, "25 записів"}, {41, "41 запис"},
        {101, "101 запис"},  {111, "111 записів"}, {112, "112 записів"}, {122, "122 записи"},
        {1000001, "1000001 запис"}, {-1, "-1 запис"}, {-12, "-12 записів"}, {-23, "-23 записи"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::counted(c.n, "запис", "записи", "записів"), QString::fromUtf8(c.expected)) << c.n;
}

TEST(Words, TheTextTooLongMessageCountsItsCharactersInUkrainian) {
    const struct {
        qsizetype length;
        const char* count;
    } cases[] = {{41, "(41 символ)"}, {42, "(42 символи)"}, {45, "(45 символів)"}, {111, "(111 символів)"}};
    for (const auto& c : cases) {
        const QString message = text::textTooLongMessage(QStringLiteral("%1 текст %2"), c.length, "NAMER", 38);
        EXPECT_EQ(message, QStringLiteral("Текст «%1 текст %2» ") + QString::fromUtf8(c.count) +
                               QStringLiteral(" не вміщується в поле NAMER (C 38)."))
            << message.toStdString();
    }
}

TEST(Words, AShortDateIsTheLocalesShortDate) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    EXPECT_EQ(text::shortDate(QDate(2026, 12, 17)), "17.12.26");
    EXPECT_EQ(text::shortDate(QDate(2024, 3, 5)), "05.03.24");
    EXPECT_EQ(text::shortDate(QDate()), "");
    QLocale::setDefault(before);
}
