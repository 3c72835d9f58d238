#pragma once
// What the tests of the plan-of-use register start from: the books' fixture with the economic
// classification, the clock fixed, the year table made as the register makes it, rows of it
// given by column names, and the working set posted as an entry window posts it.

#include "plans/PlanContext.h"
#include "plans/clR_PlanV.h"
#include "platform/dbf/DbfFile.h"
#include "platform/widgets/Editors.h"
#include "refbooks/RefFixture.h"
#include "schema/Schema.h"

#include <QFile>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace plan_test {

using Row = QVariantMap;

class PlanTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 4, 7));
        settings().BudgKind = QStringLiteral("ДБ");
        settings().SumK = QStringLiteral("грн.");
        // The KEKVB codes, an annual-only code (2111) and a monthly-only one (2110).
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2110, "Оплата праці", "", ""},
                           {2111, "Заробітна плата", "", ""},
                           {2281, "Дослідження", "", ""},
                           {2282, "Окремі заходи", "", ""},
                           {2610, "Субсидії", "", ""},
                           {3210, "Капітальні трансферти", "", ""},
                           {4113, "Кредити", "", ""}});
    }
    void TearDown() override {
        setToday(QDate());
        RefBookTest::TearDown();
    }

    QString path(const QString& name) const { return folder + u'/' + name; }
    QString table() const { return TfrmR_PlanV::yearTableName(today()); }

    // The year table (made afresh through the register's own creation) holding these rows.
    void makeYear(const QList<Row>& rows) {
        QFile::remove(path(table()));
        TfrmR_PlanV::makeYearTable();
        dbf::DbfFile file(path(table()), dbf::DbfFile::ReadWrite);
        for (const Row& r : rows) {
            QVariantList values;
            for (const QString& c : TfrmR_PlanV::columns())
                values << r.value(c);
            file.append(values);
        }
    }

    // A row: unit `kpol` of department `kvk`, programme 1234567.
    static Row row(int kekvb, int kekv, int sk, double amount, int kpol = 123, int kvk = 100) {
        Row r{{"BUDGET", "2600000000"}, {"SRK", 3},       {"KVK", kvk},   {"KPOL", kpol},     {"UZL", 5},
              {"VZL", 1},               {"KPK", 1234567}, {"KFK", 0},     {"KEKVB", kekvb},   {"KEKV", kekv},
              {"SK", sk}};
        if (sk == 10) {
            r["SUTVG"] = amount;
        } else {
            r["SUTVR"] = amount;
            r["SUTV1"] = amount;
        }
        return r;
    }

    // The stored rows as "KVK|KPOL|KPK|KFK|KEKVB|KEKV|SK|SUTVG|SUTVR" in record order.
    QStringList stored() {
        return dataRows(QStringLiteral("SELECT KVK, KPOL, KPK, KFK, KEKVB, KEKV, SK, SUTVG, SUTVR FROM ") +
                        sql::Connection::tableName(table()));
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            out << s.text;
        return out;
    }

    // A register over the year table, its book set as at show.
    std::unique_ptr<TfrmR_PlanV> openRegister(const QString& kekvb = QString()) {
        auto w = std::make_unique<TfrmR_PlanV>();
        TfrmR_PlanV::makeYearTable();
        w->FormShow();
        w->cxKekvbEdit->setText(kekvb);
        ui.clearShown();
        return w;
    }
};

}  // namespace plan_test
