#include "platform/text/Words.h"

#include <QLocale>

namespace text {
namespace {

QString nounForm(qint64 n, const QString& one, const QString& few, const QString& many) {
    const qint64 m = n < 0 ? -(n % 100) : n % 100;
    if (m >= 11 && m <= 14)
        return many;
    switch (m % 10) {
    case 1: return one;
    case 2:
    case 3:
    case 4: return few;
    default: return many;
    }
}

}  // namespace

QString counted(qint64 n, const QString& one, const QString& few, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + nounForm(n, one, few, many);
}

QString shortDate(const QDate& date) {
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

}  // namespace text
