#pragma once
// The one number formatter of grids, editors and prints. A mask is read the classic way:
//   "0"  a digit that always prints (leading or trailing zero if need be)
//   "#"  a digit that prints only when the number has one there
//   "."  the decimal point (the first one; later ones are ignored)
//   ","  anywhere in a section: group the whole part by three with a blank
//   ";"  separates the sections: positive;negative;zero. A negative section carries its own sign
//        ("#0.00;-#0.00"); without one a "-" is put before the first digit.
//   anything else prints as it stands. A literal between the digits of the whole part prints only
//   when a digit stands left of it, so "### ### ##0" gives "1 234" and "5", never "    5".
// Rounding is half away from zero, on Currency's exact units; a value that rounds to zero never
// shows a minus. The decimal point prints as "." unless the caller asks for another character
// (the bank form and payment purposes want ",").

#include "platform/text/Currency.h"

#include <QChar>
#include <QString>
#include <QVector>

namespace text {

class NumberFormat {
public:
    // An empty mask prints the value with as many decimals as it has (at most four).
    explicit NumberFormat(const QString& mask = QString());

    const QString& mask() const { return m_mask; }
    // Decimal places of the positive section (digits after its ".").
    int decimals() const;

    QString format(Currency value, QChar decimalPoint = u'.') const;
    QString format(qint64 value, QChar decimalPoint = u'.') const;

private:
    // One element of a section: a digit place or a literal text.
    struct Item {
        enum Kind { Zero, Hash, Literal } kind;
        QString text;  // for literals
    };
    struct Section {
        bool present = false;  // the mask has this section and it is not empty
        bool grouping = false;
        bool hasPoint = false;
        QVector<Item> whole;     // items before the decimal point, prefix literals included
        QVector<Item> fraction;  // items after it, trailing literals included
        int wholePlaces = 0;
        int minWhole = 0;        // places from the leftmost "0" of the whole part to the point
        int fracPlaces = 0;
        int minFrac = 0;         // places up to the rightmost "0" of the fraction
    };

    static Section parseSection(const QString& text);
    static QString render(const Section& s, quint64 units, bool minus, QChar decimalPoint);
    static QString general(Currency value, QChar decimalPoint);

    QString m_mask;
    Section m_sections[3];
};

// Shorthand for a one-off format.
QString formatNumber(Currency value, const QString& mask, QChar decimalPoint = u'.');

}  // namespace text
