#pragma once
// Money: a 64-bit count of 1/10000 units, as the program has always held amounts in memory.
// Amounts are parsed from and formatted to decimal text exactly; the only doorway from double is
// fromDouble() (a value read back from SQL REAL), which rounds to the nearest 1/10000.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class Currency {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 units) { Currency c; c.m_units = units; return c; }
    static constexpr Currency fromWhole(qint64 whole) { return fromUnits(whole * kScale); }
    // llround(x * 1e4): the value SQL hands back for a numeric column.
    static Currency fromDouble(double x);
    // Exact parse of decimal text: optional blanks, sign, digits, '.' or ',' and up to any number of
    // decimals (digits past the fourth are rounded half away from zero). Blank text is not a number.
    static Currency parse(const QString& text, bool* ok = nullptr);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    // Rounded half away from zero to `decimals` (0..4) places.
    Currency rounded(int decimals) const;
    // Plain decimal text with exactly `decimals` places (rounded first), '.' as separator, no grouping.
    QString toString(int decimals = 2) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr Currency operator-() const { return fromUnits(-m_units); }
    constexpr Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    constexpr Currency operator*(qint64 n) const { return fromUnits(m_units * n); }
    Currency& operator+=(Currency o) { m_units += o.m_units; return *this; }
    Currency& operator-=(Currency o) { m_units -= o.m_units; return *this; }
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Currency)

// Rounds a non-negative or negative count of units to a multiple of `step` half away from zero.
qint64 roundHalfAwayFromZero(qint64 units, qint64 step);
