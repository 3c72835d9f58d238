#include "platform/text/Currency.h"

#include <cmath>

qint64 roundHalfAwayFromZero(qint64 units, qint64 step) {
    if (step <= 1)
        return units;
    const qint64 q = units / step;
    const qint64 r = units % step;  // same sign as units
    if (r >= 0 ? 2 * r >= step : -2 * r >= step)
        return (q + (units < 0 ? -1 : 1)) * step;
    return q * step;
}

Currency Currency::fromDouble(double x) { return fromUnits(std::llround(x * 1e4)); }

// Only ASCII digits: QChar::isDigit() also takes Arabic-Indic, fullwidth and other digits, whose
// code points are not '0' + value.
static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

Currency Currency::parse(const QString& text, bool* ok) {
    if (ok)
        *ok = false;
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Whole part, then up to 4 decimals kept exactly; one more digit decides the rounding.
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        if (whole > (INT64_MAX / kScale - 9) / 10)
            return {};  // out of range
        whole = whole * 10 + (s[i].unicode() - u'0');
        ++wholeDigits;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i, ++fracDigits) {
            const int d = s[i].unicode() - u'0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                roundUp = d >= 5;
        }
    }
    if (i != s.size() || wholeDigits + fracDigits == 0)
        return {};
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    qint64 units = whole * kScale + frac + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return fromUnits(negative ? -units : units);
}

Currency Currency::rounded(int decimals) const {
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    qint64 step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    return fromUnits(roundHalfAwayFromZero(m_units, step));
}

QString Currency::toString(int decimals) const {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    const qint64 u = rounded(decimals).m_units;
    const quint64 a = u < 0 ? quint64(-(u + 1)) + 1 : quint64(u);
    QString out = QString::number(a / kScale);
    if (decimals > 0) {
        QString f = QString::number(a % kScale).rightJustified(4, u'0');
        out += u'.' + f.left(decimals);
    }
    return u < 0 ? u'-' + out : out;
}
