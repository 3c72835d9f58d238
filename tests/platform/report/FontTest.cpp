// Fonts: the office families print in the Liberation fonts, and the widths the layout measures are
// the widths Qt sets the same text in on a PDF device.

#include "platform/report/Font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace report;

// QFontInfo reports the font Qt actually matched, while QFont::family() would only echo the
// request, so this passes only where the Liberation fonts are available to Qt.
TEST(Fonts, OfficeFamiliesMapToTheLiberationFonts) {
    const struct {
        Family family;
        const char* resolved;
    } cases[] = {{Family::Arial, "Liberation Sans"},
                 {Family::TimesNewRoman, "Liberation Serif"},
                 {Family::CourierNew, "Liberation Mono"}};
    for (const auto& c : cases) {
        const QFont f = toQFont(Font(c.family, 9, true, true));
        EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.resolved));
        EXPECT_TRUE(QFontInfo(f).bold());
        EXPECT_TRUE(QFontInfo(f).italic());
        // The size is read from the QFont itself, so this checks the requested 9 points and not
        // the matched font.
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 9);
    }
}

TEST(Fonts, MeasuredWidthsAreWhatQtSetsOnAPdfDevice) {
    QTemporaryDir dir;
    QPdfWriter device(dir.filePath(QStringLiteral("m.pdf")));
    // The expected widths below divide by this same 1200, turning dots into millimetres. One dot
    // is 25.4 / 1200, about 0.021 mm, so the 0.001 tolerance fails a width that is off by even a
    // single dot.
    device.setResolution(1200);
    const QStringList texts{QStringLiteral("AVATAR To Wa fi"), QStringLiteral("Розподіл виділених асигнувань"),
                            QStringLiteral("1 234 567.89"), QStringLiteral("中文 and Latin")};  // the last falls back
    for (const Font& font : {Font(Family::Arial, 8), Font(Family::TimesNewRoman, 11, true, true), Font(Family::CourierNew, 6)})
        for (const QString& text : texts)
            EXPECT_NEAR(TextMetrics::instance().width(font, text),
                        QFontMetricsF(toQFont(font), &device).horizontalAdvance(text) * 25.4 / 1200, 0.001)
                << text.toStdString();
    EXPECT_EQ(TextMetrics::instance().width(Font(), QString()), 0);
    const double lh = TextMetrics::instance().lineHeight(Font(Family::Arial, 8));
    // 8 points are 8/72 inch, about 2.82 mm.
    EXPECT_GT(lh, 8 * 25.4 / 72);  // more than the size: a line has room between
    EXPECT_LT(TextMetrics::instance().ascent(Font(Family::Arial, 8)), lh);
}

TEST(Fonts, WrappingBreaksAtBlanksAndAtLineBreaks) {
    TextMetrics& m = TextMetrics::instance();
    const Font f(Family::Arial, 8);
    // A CR LF pair counts as one break, otherwise an empty line would appear after the first word.
    // At 100 mm the width causes no breaks of its own.
    EXPECT_EQ(m.wrap(f, QStringLiteral("перший\r\nдругий\rтретій"), 100),
              (QStringList{"перший", "другий", "третій"}));
    const QStringList lines = m.wrap(f, QStringLiteral("Код програмної класифікації видатків та кредитування"), 30);
    EXPECT_GT(lines.size(), 1);
    // Joining with a single blank restores the text, so wrapping drops just the blank at each
    // break.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), QStringLiteral("Код програмної класифікації видатків та кредитування"));
    for (const QString& line : lines)
        EXPECT_LE(m.width(f, line), 30.001) << line.toStdString();
    // A word wider than the line is broken inside.
    const QStringList cut = m.wrap(f, QStringLiteral("0123456789012345678901234567890123456789"), 10);
    EXPECT_GT(cut.size(), 1);
    // Joined with nothing between, the pieces give the word back: no hyphen or blank is added at a
    // cut.
    EXPECT_EQ(cut.join(QString()), QStringLiteral("0123456789012345678901234567890123456789"));
}
