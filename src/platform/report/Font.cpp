#include "platform/report/Font.h"

#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace report {

namespace {

quint64 fontKey(const Font& f) {
    return (quint64(std::llround(f.size * 100)) << 8) | (quint64(f.family) << 2) | (f.bold ? 2u : 0u) |
           (f.italic ? 1u : 0u);
}

QString normalisedBreaks(const QString& text) {
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString chopTrailingBlanks(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

}  // namespace

QString familyName(Family family) {
    switch (family) {
    case Family::Arial: return QStringLiteral("Liberation Sans");
    case Family::TimesNewRoman: return QStringLiteral("Liberation Serif");
    case Family::CourierNew: return QStringLiteral("Liberation Mono");
    }
    return QStringLiteral("Liberation Sans");
}

QFont toQFont(const Font& font) {
    QFont f(familyName(font.family));
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Plain advances, as the forms were always drawn: no kerning, no ligatures. It also spares the
    // shaper, which is most of the time spent on a long register.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setStyleHint(font.family == Family::CourierNew ? QFont::TypeWriter
                   : font.family == Family::TimesNewRoman ? QFont::Serif
                                                          : QFont::SansSerif);
    return f;
}

struct TextMetrics::Face {
    static constexpr quint32 kUnknown = 0xFFFFFFFFu;
    static constexpr char16_t kTableSize = 0x500;  // Latin and Cyrillic: nearly every character printed

    QFont font;
    QFontMetricsF metrics;
    QRawFont raw;  // at 1200 dpi
    QHash<int, QRawFont> rawAt;  // at the pixel sizes painters asked for (key: size in 1/64 px)
    std::vector<quint32> index = std::vector<quint32>(kTableSize, kUnknown);
    std::vector<double> advance = std::vector<double>(kTableSize, 0);
    QHash<char16_t, QPair<quint32, double>> others;

    Face(const QFont& f, const QPaintDevice* device) : font(f), metrics(f, device) {
        raw = QRawFont::fromFont(QFont(f, device));
    }

    // The glyph of `c` and its advance; glyph 0 when the font has none.
    QPair<quint32, double> glyph(char16_t c) {
        if (c < kTableSize && index[c] != kUnknown)
            return {index[c], advance[c]};
        if (c >= kTableSize) {
            auto it = others.constFind(c);
            if (it != others.constEnd())
                return *it;
        }
        quint32 g = 0;
        double a = 0;
        if (raw.isValid()) {
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
            if (glyphs.size() == 1) {
                g = glyphs.first();
                a = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics).value(0).x();
            }
        }
        if (c < kTableSize) {
            index[c] = g;
            advance[c] = a;
        } else {
            others.insert(c, {g, a});
        }
        return {g, a};
    }
};

TextMetrics& TextMetrics::instance() {
    static TextMetrics metrics;
    return metrics;
}

TextMetrics::TextMetrics() : m_device(8, 8, QImage::Format_ARGB32_Premultiplied) {
    const int dotsPerMetre = int(std::lround(kDpi / 0.0254));
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
}

TextMetrics::~TextMetrics() = default;

TextMetrics::Face& TextMetrics::face(const Font& font) {
    const quint64 key = fontKey(font);
    auto it = m_faces.constFind(key);
    if (it == m_faces.constEnd())
        it = m_faces.insert(key, std::make_shared<Face>(toQFont(font), &m_device));
    return **it;
}

bool TextMetrics::advances(Face& f, const QString& text, double* dots, QList<quint32>* indexes, QList<double>* steps) {
    double sum = 0;
    for (QChar c : text) {
        if (c.isSurrogate())
            return false;
        const auto [glyph, advance] = f.glyph(c.unicode());
        if (glyph == 0)
            return false;
        if (indexes)
            *indexes << glyph;
        if (steps)
            *steps << sum;
        sum += advance;
    }
    *dots = sum;
    return true;
}

double TextMetrics::width(const Font& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    Face& f = face(font);
    double dots = 0;
    if (!advances(f, text, &dots, nullptr, nullptr))
        dots = f.metrics.horizontalAdvance(text);
    return dots / kDotsPerMm;
}

double TextMetrics::lineHeight(const Font& font) { return face(font).metrics.lineSpacing() / kDotsPerMm; }

double TextMetrics::ascent(const Font& font) { return face(font).metrics.ascent() / kDotsPerMm; }

bool TextMetrics::glyphRun(const Font& font, const QString& text, double dotsPerMm, QGlyphRun* run) {
    Face& f = face(font);
    if (!f.raw.isValid())
        return false;
    QList<quint32> indexes;
    QList<double> steps;
    double dots = 0;
    indexes.reserve(text.size());
    steps.reserve(text.size());
    if (!advances(f, text, &dots, &indexes, &steps))
        return false;
    const double scale = dotsPerMm / kDotsPerMm;
    const int sizeKey = int(std::lround(f.raw.pixelSize() * scale * 64));
    auto it = f.rawAt.find(sizeKey);
    if (it == f.rawAt.end()) {
        QRawFont sized = f.raw;
        sized.setPixelSize(f.raw.pixelSize() * scale);
        it = f.rawAt.insert(sizeKey, sized);
    }
    QList<QPointF> positions;
    positions.reserve(steps.size());
    for (double x : steps)
        positions << QPointF(x * scale, 0);
    run->setRawFont(*it);
    run->setGlyphIndexes(indexes);
    run->setPositions(positions);
    return true;
}

QStringList TextMetrics::wrap(const Font& font, const QString& text, double width) {
    QStringList lines;
    const QString all = normalisedBreaks(text);
    const QStringList paragraphs = all.split(QLatin1Char('\n'));
    const double limit = width * kDotsPerMm;
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty() || this->width(font, paragraph) * kDotsPerMm <= limit) {
            lines << chopTrailingBlanks(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, toQFont(font), &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(limit);
            lines << chopTrailingBlanks(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace report
