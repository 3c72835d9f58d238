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
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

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
//
// A text is the sum of its characters' advances (no kerning, no ligatures, as the forms were
// always drawn), so widths come from a per-font table instead of the shaper, and a painter on a
// PDF device can put down the very glyphs that were measured.
class TextMetrics {
public:
    static TextMetrics& instance();
    ~TextMetrics();

    double width(const Font& font, const QString& text);
    double lineHeight(const Font& font);  // the distance between two lines of a wrapped text
    double ascent(const Font& font);
    // `text` broken into lines no wider than `width` (at word boundaries, inside a word only when it
    // does not fit alone). "\r\n", "\r" and "\n" break a line. Trailing blanks of a line are dropped.
    QStringList wrap(const Font& font, const QString& text, double width);

    // The glyphs of `text` set at `dotsPerMm`, positioned from the start of its baseline; false
    // when the font lacks one of its characters (the painter then leaves it to Qt's font fallback).
    bool glyphRun(const Font& font, const QString& text, double dotsPerMm, QGlyphRun* run);

    static constexpr double kDpi = 1200;
    static constexpr double kDotsPerMm = kDpi / 25.4;

private:
    struct Face;
    TextMetrics();
    Face& face(const Font& font);
    // Sums the advances (in 1200 dpi dots) of `text` into *dots and its glyphs into `indexes`
    // (when given); false when a character has no glyph of its own.
    bool advances(Face& face, const QString& text, double* dots, QList<quint32>* indexes, QList<double>* steps);

    QImage m_device;
    QHash<quint64, std::shared_ptr<Face>> m_faces;
};

}  // namespace report
