#pragma once
// A data folder for the report data of the estimate prints: year tables of the year-table layout
// filled from rows given by column name, and the work tables read back as text.

#include "platform/dbf/DbfFile.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"

#include <QVariantMap>

#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace rdtest {

using Row = QVariantMap;

class ReportDataTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 5, 14));
        settings().VidB = QStringLiteral("ДБ");
        settings().BudgKind = QStringLiteral("ДБ");
        settings().Vrosp = QStringLiteral("звед.");
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    // A table of the year-table layout holding these rows.
    void makeTable(const QString& name, const QList<Row>& rows) {
        makeTableAt(path(name), QStringLiteral("Zzdb.Dbf"), rows);
    }

    // A year-table row: the codes, the row kind and one amount column; identity values that a
    // test does not care about are fixed.
    static Row row(qint64 kpk, qint64 kfk, int kekv, int sk, const char* amount, double value) {
        return {{"BUDGET", "1000000000"}, {"SRK", 3},   {"KVK", 220},   {"KPOL", 11},          {"UZL", 5},
                {"VZL", 1},               {"KPK", kpk}, {"KFK", kfk},   {"KEKV", kekv},        {"SK", sk},
                {QString::fromLatin1(amount), value}};
    }
    static Row with(Row r, std::initializer_list<std::pair<const char*, QVariant>> changes) {
        for (const auto& [k, v] : changes)
            r[QString::fromLatin1(k)] = v;
        return r;
    }

    // The rows of a table in record order, the columns joined by "|" (NULL as "").
    QStringList read(const QString& table, const QString& columns) {
        return dataRows(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, sql::Connection::tableName(table)));
    }
    QStringList annualRows() {
        return read(QStringLiteral("ZdbrTmp.dbf"), QStringLiteral("KPKR, KFKR, KEKVR, SRKR, KPOLR, UZLR, VZLR, SKR, SUTVGR"));
    }
    QStringList planRows() {
        return read(QStringLiteral("ZdbmTmp.dbf"), QStringLiteral("KPKR, KFKR, KEKVR, SRKR, KPOLR, UZLR, VZLR, SKR, SUTVRR"));
    }
    QStringList rollUpCodes() { return read(QStringLiteral("KpkTmp.Dbf"), QStringLiteral("KPKR, KFKR")); }
};

}  // namespace rdtest
