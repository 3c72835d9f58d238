#pragma once
// What the tests of the refined estimate start from: a data folder from the schema registry with
// the clock fixed in 2026, base year tables and change tables of any kind built from rows given
// by column names, and the refined table read back row by row.

#include "refbooks/RefFixture.h"

#include "estimates/KoshtUzBuild.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "schema/Schema.h"

#include <QFile>

namespace uz_test {

inline const QDate kToday(2026, 3, 10);
using Row = QVariantMap;

class KoshtUzTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(kToday);
        settings().SumK = QStringLiteral("грн.");
        settings().Vrosp = QStringLiteral("звед.");
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    // A base row of unit 123 (level 3) in department 6/5, programme 1011010, with amounts.
    static Row base(int kekv, int sk, const Row& amounts = {}, int kvk = 101, int kpol = 123) {
        Row r{{"BUDGET", "9900000000"}, {"SRK", 3}, {"KVK", kvk}, {"KPOL", kpol}, {"UZL", 6}, {"VZL", 5},
              {"KPK", 1011010},         {"KFK", 0}, {"KEKV", kekv}, {"SK", sk}};
        for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    // A change row of the same key with its date.
    static Row change(int kekv, int sk, const QDate& dat, const Row& amounts = {}, int kvk = 101, int kpol = 123) {
        Row r = base(kekv, sk, amounts, kvk, kpol);
        r["DAT"] = dat;
        r["NR"] = 1;
        r["NOM"] = "1";
        return r;
    }
    void makeBase(const QList<Row>& rows, int kind = 1) {
        makeTableAt(path(est::uz::baseTable(kind, kToday)), QStringLiteral("Zzdb.Dbf"), rows);
    }
    void makeChanges(est::uz::Certificates by, const QList<Row>& rows, int kind = 1) {
        makeTableAt(path(est::uz::changeTable(by, kind, kToday)), QStringLiteral("Zmin.Dbf"), rows);
    }
    // The rows of a table as "col|col|…" (NULL as "", amounts as numbers).
    QStringList read(const QString& table, const QString& columns) {
        QStringList out;
        sql::Query q(*data, QStringLiteral("SELECT %1 FROM %2").arg(columns, sql::Connection::tableName(table)));
        q.exec();
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(r, c);
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList refined(const QString& columns, int kind = 1) { return read(est::uz::refinedTable(kind, kToday), columns); }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace uz_test
