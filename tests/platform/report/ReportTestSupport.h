#pragma once
// A small data set for the report tests: rows of up to three key columns, a number and an amount,
// with a cursor the engine moves.

#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace reporttest {

struct Row {
    QStringList keys;
    int number = 0;  // 1-based row number
    Currency amount;
    QString note;
};

class Rows {
public:
    Rows() = default;
    explicit Rows(const QList<QStringList>& keys) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            add(keys[i], Currency::fromWhole(i + 1));
    }
    static Rows count(int n) {
        Rows r;
        for (int i = 0; i < n; ++i)
            r.add({}, Currency::fromWhole(i + 1));
        return r;
    }
    void add(const QStringList& keys, Currency amount, const QString& note = QString()) {
        m_rows << Row{keys, int(m_rows.size()) + 1, amount, note};
    }
    void attach(report::Report& r) {
        r.setData(int(m_rows.size()), [this](int row) { m_current = row; });
    }
    const Row& current() const { return m_rows.at(m_current); }
    int size() const { return int(m_rows.size()); }
    int currentIndex() const { return m_current; }

private:
    QList<Row> m_rows;
    int m_current = -1;
};

// A one-line text element across the body.
inline report::Element& line(report::Band& band, const QString& name, std::function<QVariant()> value,
                             double height = 5) {
    return band.field(name, QRectF(0, 0, 150, height), std::move(value), report::Font(report::Family::Arial, 8));
}

}  // namespace reporttest
