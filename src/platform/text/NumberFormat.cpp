#include "platform/text/NumberFormat.h"

namespace text {

namespace {

quint64 magnitude(qint64 units) { return units < 0 ? quint64(-(units + 1)) + 1 : quint64(units); }

quint64 stepFor(int decimals) {
    quint64 step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    return step;
}

// |units| rounded half away from zero to `decimals` places (0..4), still in 1/10000.
quint64 roundedMagnitude(quint64 units, int decimals) {
    if (decimals >= 4)
        return units;
    const quint64 step = stepFor(decimals);
    const quint64 r = units % step;
    return units - r + (2 * r >= step ? step : 0);
}

}  // namespace

NumberFormat::NumberFormat(const QString& mask) : m_mask(mask) {
    const QStringList parts = mask.split(u';');
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        if (!parts[i].isEmpty())
            m_sections[i] = parseSection(parts[i]);
}

NumberFormat::Section NumberFormat::parseSection(const QString& text) {
    Section s;
    s.present = true;
    auto addLiteral = [](QVector<Item>& items, QChar c) {
        if (!items.isEmpty() && items.last().kind == Item::Literal)
            items.last().text += c;
        else
            items.append(Item{Item::Literal, QString(c)});
    };
    for (QChar c : text) {
        QVector<Item>& items = s.hasPoint ? s.fraction : s.whole;
        if (c == u'0' || c == u'#') {
            items.append(Item{c == u'0' ? Item::Zero : Item::Hash, {}});
        } else if (c == u'.') {
            if (!s.hasPoint)
                s.hasPoint = true;
        } else if (c == u',') {
            s.grouping = true;
        } else {
            addLiteral(items, c);
        }
    }
    int place = 0, leftmostZero = 0;
    for (const Item& it : s.whole) {
        if (it.kind == Item::Literal)
            continue;
        ++place;
        if (it.kind == Item::Zero && leftmostZero == 0)
            leftmostZero = place;
    }
    s.wholePlaces = place;
    s.minWhole = leftmostZero ? s.wholePlaces - leftmostZero + 1 : 0;
    place = 0;
    for (const Item& it : s.fraction) {
        if (it.kind == Item::Literal)
            continue;
        ++place;
        if (it.kind == Item::Zero)
            s.minFrac = place;
    }
    s.fracPlaces = place;
    return s;
}

int NumberFormat::decimals() const { return m_sections[0].fracPlaces; }

QString NumberFormat::general(Currency value, QChar decimalPoint) {
    QString t = value.toString(4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    if (t == u"-0")
        t = QStringLiteral("0");
    return t.replace(u'.', decimalPoint);
}

// `units` is the magnitude, already rounded to the section's decimals.
QString NumberFormat::render(const Section& s, quint64 units, bool minus, QChar decimalPoint) {
    const quint64 whole = units / quint64(Currency::kScale);
    QString digits = whole ? QString::number(whole) : QString();
    if (digits.size() < s.minWhole)
        digits = QString(s.minWhole - digits.size(), u'0') + digits;
    if (s.grouping && digits.size() > 3) {
        QString grouped;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += u' ';
            grouped += digits[i];
        }
        digits = grouped;  // the blanks travel with the digits they separate
    }

    // Whole part: prefix literals, then the digit places with the literals between them, then the
    // literals after the last place. Places are filled from the right; the leftmost place takes
    // whatever digits are left over.
    qsizetype first = 0, last = s.whole.size() - 1;
    while (first < s.whole.size() && s.whole[first].kind == Item::Literal)
        ++first;
    while (last >= first && s.whole[last].kind == Item::Literal)
        --last;
    QString prefix, body, suffix;
    for (qsizetype i = 0; i < first; ++i)
        prefix += s.whole[i].text;
    for (qsizetype i = last + 1; i < s.whole.size(); ++i)
        suffix += s.whole[i].text;
    if (first > last) {
        body = digits;  // no digit place: the whole part still has to show somewhere
    } else {
        const qsizetype count = digits.size();
        qsizetype used = 0;  // characters of `digits` placed so far, from the right
        int placesLeft = s.wholePlaces;
        for (qsizetype i = last; i >= first; --i) {
            const Item& it = s.whole[i];
            if (it.kind == Item::Literal) {
                if (used < count)  // a digit stands left of it
                    body.prepend(it.text);
                continue;
            }
            if (--placesLeft == 0) {
                body.prepend(digits.left(count - used));
                used = count;
            } else if (used < count) {
                body.prepend(digits[count - 1 - used]);
                ++used;
            }
        }
    }
    QString out = prefix;
    if (minus)
        out += u'-';
    out += body + suffix;

    if (s.hasPoint || !s.fraction.isEmpty()) {
        const quint64 fracUnits = units % quint64(Currency::kScale);
        const QString all = QString::number(fracUnits).rightJustified(4, u'0');
        QString fracDigits;
        for (int k = 0; k < s.fracPlaces; ++k)
            fracDigits += k < 4 ? all[k] : u'0';
        qsizetype shown = fracDigits.size();
        while (shown > s.minFrac && fracDigits[shown - 1] == u'0')
            --shown;
        if (shown > 0 && s.hasPoint)
            out += decimalPoint;
        int place = 0;
        for (const Item& it : s.fraction) {
            if (it.kind == Item::Literal) {
                // Before a shown digit, or after the last place: print.
                if (place < shown || place >= s.fracPlaces)
                    out += it.text;
                continue;
            }
            if (place < shown)
                out += fracDigits[place];
            ++place;
        }
    }
    return out;
}

QString NumberFormat::format(Currency value, QChar decimalPoint) const {
    const Section& pos = m_sections[0];
    const Section& neg = m_sections[1];
    const Section& zero = m_sections[2];
    if (!pos.present && !neg.present && !zero.present)
        return general(value, decimalPoint);

    const quint64 mag = magnitude(value.units());
    if (value.units() < 0) {
        const Section& s = neg.present ? neg : pos;
        const quint64 r = roundedMagnitude(mag, s.fracPlaces);
        if (r != 0) {
            if (!s.present)
                return QLatin1Char('-') + general(Currency::fromUnits(qint64(r)), decimalPoint);
            return render(s, r, !neg.present, decimalPoint);
        }
    } else {
        const quint64 r = roundedMagnitude(mag, pos.fracPlaces);
        if (r != 0) {
            if (!pos.present)
                return general(Currency::fromUnits(qint64(r)), decimalPoint);
            return render(pos, r, false, decimalPoint);
        }
    }
    if (zero.present)
        return render(zero, 0, false, decimalPoint);
    if (pos.present)
        return render(pos, 0, false, decimalPoint);
    return general(Currency(), decimalPoint);
}

QString NumberFormat::format(qint64 value, QChar decimalPoint) const {
    return format(Currency::fromWhole(value), decimalPoint);
}

QString formatNumber(Currency value, const QString& mask, QChar decimalPoint) {
    return NumberFormat(mask).format(value, decimalPoint);
}

}  // namespace text
