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
    f.setStyleHint(font.family == Family::CourierNew ? QFont::TypeWriter
                   : font.family == Family::TimesNewRoman ? QFont::Serif
                                                          : QFont::SansSerif);
    return f;
}

TextMetrics& TextMetrics::instance() {
    static TextMetrics metrics;
    return metrics;
}

TextMetrics::TextMetrics() : m_device(8, 8, QImage::Format_ARGB32_Premultiplied) {
    const int dotsPerMetre = int(std::lround(kDpi / 0.0254));
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
}

const QFontMetricsF& TextMetrics::metrics(const Font& font) {
    const quint64 key = fontKey(font);
    auto it = m_metrics.constFind(key);
    if (it == m_metrics.constEnd())
        it = m_metrics.insert(key, QFontMetricsF(toQFont(font), &m_device));
    return *it;
}

double TextMetrics::width(const Font& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    return metrics(font).horizontalAdvance(text) / kDotsPerMm;
}

double TextMetrics::lineHeight(const Font& font) { return metrics(font).lineSpacing() / kDotsPerMm; }

double TextMetrics::ascent(const Font& font) { return metrics(font).ascent() / kDotsPerMm; }

QStringList TextMetrics::wrap(const Font& font, const QString& text, double width) {
    QStringList lines;
    const QString all = normalisedBreaks(text);
    const QStringList paragraphs = all.split(QLatin1Char('\n'));
    const double limit = width * kDotsPerMm;
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty() || metrics(font).horizontalAdvance(paragraph) <= limit) {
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
