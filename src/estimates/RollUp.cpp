#include "estimates/RollUp.h"

#include "platform/sql/Query.h"

namespace est {

qint64 RollUp::scale() const {
    qint64 s = 1;
    for (int i = length; i < 7; ++i)
        s *= 10;
    return s;
}

bool RollUp::matches(qint64 kpk, qint64 kfk) const {
    const qint64 s = scale();
    if (code != 0 && kpk / s != code / s)
        return false;
    return !testKfk || (kfk / 10000) * 10000 == kfkr;
}

bool RollUp::matches(const QVariant& kpk, const QVariant& kfk) const {
    if (code != 0 && (kpk.isNull() || kpk.toLongLong() / scale() != code / scale()))
        return false;
    return !testKfk || (!kfk.isNull() && (kfk.toLongLong() / 10000) * 10000 == kfkr);
}

QString RollUp::condition(const QString& prefix, const QString& kpk, const QString& kfk) {
    // The flags are parameters rather than text variants so that one prepared statement serves
    // every roll-up code of a build.
    const QString p = QLatin1Char(':') + prefix;
    return QStringLiteral("((%1All = 1 OR INT(%2 / %1Scale) = %1Top) AND (%1NoKfk = 1 OR INT(%3 / 10000) * 10000 = %1Kfk))")
        .arg(p, kpk, kfk);
}

void RollUp::bind(sql::Query& query, const QString& prefix) const {
    const qint64 s = scale();
    query.bind(prefix + QStringLiteral("Scale"), s);
    query.bind(prefix + QStringLiteral("Top"), code / s);
    query.bind(prefix + QStringLiteral("All"), code == 0 ? 1 : 0);
    query.bind(prefix + QStringLiteral("Kfk"), kfkr);
    query.bind(prefix + QStringLiteral("NoKfk"), testKfk ? 0 : 1);
}

}  // namespace est
