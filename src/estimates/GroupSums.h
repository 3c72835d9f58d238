#pragma once
// What the report builders of the estimates and of the plans of use sum alike when they add up
// groups of rows in memory the way one SQL statement over the rows would: the largest identity
// values (MAX) and the amounts (SUM).

#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace est {

// The largest of two values as SQL's MAX takes it: NULL gives way, numbers by value, texts by
// their characters; with `dates`, dates by day.
QVariant sqlLarger(const QVariant& a, const QVariant& b, bool dates = false);

// An amount summed in kopecks, so that adding up group sums gives what one SUM over the rows
// gives; NULL (no value among the rows) until something is added.
struct KopeckSum {
    qint64 kop = 0;
    bool any = false;
    void add(const QVariant& v);
    QVariant value() const { return any ? QVariant(double(kop) / 100.0) : QVariant(); }
};

// The largest identity values and the sums over groups, accumulated.
struct GroupTotals {
    QVariantList largest;
    QVector<KopeckSum> sums;
    GroupTotals(int identities, int amounts) : largest(identities), sums(amounts) {}
    // Takes in one group's largest values and sums, as many as these hold.
    void add(const QVariantList& groupLargest, const QVariantList& groupSums);
    QVariantList sumValues() const;
};

}  // namespace est
