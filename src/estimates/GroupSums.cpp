/*
 * Merges the results of row groups into overall maxima and sums, position by position, with NULLs
 * skipped as SQL aggregates skip them.
 */
#include "estimates/GroupSums.h"

#include <QDate>
#include <QtGlobal>

namespace est {

QVariant sqlLarger(const QVariant& a, const QVariant& b, bool dates) {
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    // One text is enough for both values to be compared as text, so "9" is larger than "10".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() < b.toString() ? b : a;
    if (dates && (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate))
        return a.toDate() < b.toDate() ? b : a;
    return a.toDouble() < b.toDouble() ? b : a;
}

void KopeckSum::add(const QVariant& v) {
    if (v.isNull())
        return;
    // Each amount is rounded to whole kopecks before adding, so binary fractions do not pile up:
    // 0.1 and 0.2 become 10 + 20 = 30, read back as 0.3.
    kop += qRound64(v.toDouble() * 100.0);
    any = true;
}

void GroupTotals::add(const QVariantList& groupLargest, const QVariantList& groupSums) {
    for (int i = 0; i < largest.size(); ++i)
        largest[i] = sqlLarger(largest[i], groupLargest[i]);
    for (int i = 0; i < sums.size(); ++i)
        sums[i].add(groupSums[i]);
}

QVariantList GroupTotals::sumValues() const {
    QVariantList out;
    for (const KopeckSum& s : sums)
        out << s.value();
    return out;
}

}  // namespace est
