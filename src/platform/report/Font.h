#pragma once
// Fonts of the print forms and the one place where text is measured.
//
// The forms were drawn in Arial, Times New Roman and Courier New; we print them in the Liberation
// fonts, which have the same metrics, and name those explicitly so that a machine whose fontconfig
// aliases point elsewhere still prints with the widths the layouts were made for.
//
// Text is measured on a fixed 1200 dpi device, never on the screen, so the same document lays out
// the same way on every machine and the pages of the preview, the printer and a PDF agree.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace report {

enum class Family { Arial, TimesNewRoman, CourierNew };

struct Font {
    Family family = Family::Arial;
    double size = 8;  // points
    bool bold = false;
    bool italic = false;

    Font() = default;
    Font(Family f, double pointSize, bool isBold = false, bool isItalic = false)
        : family(f), size(pointSize), bold(isBold), italic(isItalic) {}
    bool operator==(const Font&) const = default;

    Font withBold(bool on = true) const { Font f = *this; f.bold = on; return f; }
    Font withItalic(bool on = true) const { Font f = *this; f.italic = on; return f; }
    Font withSize(double points) const { Font f = *this; f.size = points; return f; }
};

// "Liberation Sans", "Liberation Serif" or "Liberation Mono".
QString familyName(Family family);
// The Qt font that prints `font` (point size, no hinting so that every device agrees on widths).
QFont toQFont(const Font& font);

// Widths and heights in millimetres, measured at 1200 dpi. Needs a QGuiApplication.
class TextMetrics {
public:
    static TextMetrics& instance();

    double width(const Font& font, const QString& text);
    double lineHeight(const Font& font);  // the distance between two lines of a wrapped text
    double ascent(const Font& font);
    // `text` broken into lines no wider than `width` (at word boundaries, inside a word only when it
    // does not fit alone). "\r\n", "\r" and "\n" break a line. Trailing blanks of a line are dropped.
    QStringList wrap(const Font& font, const QString& text, double width);

    static constexpr double kDpi = 1200;
    static constexpr double kDotsPerMm = kDpi / 25.4;

private:
    TextMetrics();
    const QFontMetricsF& metrics(const Font& font);

    QImage m_device;
    QHash<quint64, QFontMetricsF> m_metrics;
};

}  // namespace report
