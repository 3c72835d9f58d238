#pragma once
// What the tests of the registers of changes start from: the books' fixture with the clock fixed,
// the economic classification with a code of every subset, and helpers that make the change and
// certificate tables of a year with rows given by column names.

#include "changes/ChangesContext.h"
#include "changes/clNDov.h"
#include "changes/clR_KoshtZm.h"
#include "data/clDm.h"
#include "estimates/YearTableRows.h"
#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "support/RegisterDayFixture.h"
#include "schema/Schema.h"

#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace chg_test {

using Row = QVariantMap;

class ChangesTest : public RegisterDayTest {
protected:
    void SetUp() override {
        RegisterDayTest::SetUp();
        stateBudgetSummary();
        // 2111 annual only, 2110 monthly only, 4110/4111 granting, 4120/4121 repayment.
        fixture::fillBook(folder, QStringLiteral("Klstt.dbf"),
                          {{2110, "a", "", ""}, {2111, "b", "", ""}, {2800, "c", "", ""}, {4110, "d", "", ""},
                           {4111, "e", "", ""}, {4120, "f", "", ""}, {4121, "g", "", ""}});
        chg::changeEntryWindows() = {};
    }
    void TearDown() override {
        chg::changeEntryWindows() = {};
        chg::changeCommands() = {};
        RegisterDayTest::TearDown();
    }

    // A table of the template's layout holding these rows.
    void makeTable(const QString& name, const QString& templ, const QList<Row>& rows) {
        makeTableAt(path(name), templ, rows);
    }
    void changes(const QList<Row>& rows, const QString& name = QStringLiteral("Zminv_26.dbf")) {
        makeTable(name, QStringLiteral("Zmin.Dbf"), rows);
    }
    void annual(const QList<Row>& rows, const QString& name = QStringLiteral("Dvdrv_26.dbf")) {
        makeTable(name, QStringLiteral("Zdvdr.Dbf"), rows);
    }
    void monthly(const QList<Row>& rows, const QString& name = QStringLiteral("Dvdmv_26.dbf")) {
        makeTable(name, QStringLiteral("Zdvdm.Dbf"), rows);
    }

    // A change row of spending unit `kpol` under certificate `nom`.
    static Row change(int kpol, const QString& nom, int kekv, int sk, double sutvg, int kvk = 220) {
        return {{"BUDGET", "1000000000"}, {"SRK", 3},   {"NR", 7},     {"NOM", nom},       {"DAT", QDate(2026, 3, 2)},
                {"KVK", kvk},             {"KPOL", kpol}, {"UZL", 6},  {"VZL", 5},         {"KPK", 2201010},
                {"KFK", 0},               {"KEKV", kekv}, {"SK", sk},  {"SUTVG", sutvg},   {"SUTVSG", sutvg}};
    }
    // A certificate row (annual or monthly) of certificate `nom`.
    static Row certificate(const QString& nom, int kekv, int sk, double amount, int kvk = 220) {
        return {{"BUDGET", "1000000000"}, {"DATVV", QDate(2026, 3, 3)}, {"NMIN", nom},  {"DTSP", QDate(2026, 3, 1)},
                {"KVK", kvk},             {"KPK", 2201010},              {"KFK", 0},    {"KEKV", kekv},
                {"SK", sk},               {"SUTVG", amount},            {"SUTVSG", amount}, {"SUTVR", amount}};
    }

    // The stored rows of a table, the given columns as "a|b|c" (NULL as "").
    QStringList stored(const QString& table, const QString& columns) {
        return dataRows(QStringLiteral("SELECT %1 FROM %2").arg(columns, sql::Connection::tableName(table)));
    }
    // The same columns of every row of a working set.
    static QStringList working(const MemTable& t, const QString& columns) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns.split(u',')) {
                const QVariant v = t.value(r, c.trimmed());
                cells << (v.typeId() == qMetaTypeId<Currency>() ? QString::number(v.value<Currency>().toDouble())
                                                                 : v.toString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    // The next marking picker marks the certificates with these numbers and closes by OK (or
    // Вихід); `offered` gets the numbers it listed.
    void mark(const QStringList& numbers, bool ok = true, QStringList* offered = nullptr) {
        ui.onModal(QStringLiteral("frmNdovW"), [=](QDialog* d) {
            auto* w = static_cast<TfrmNdovW*>(d);
            MemTable& set = dm->dxMemNDov;
            for (int r = 0; r < set.rowCount(); ++r) {
                if (offered)
                    *offered << set.value(r, "Nr").toString() + u'|' + set.value(r, "Nom").toString() + u'|' +
                                    set.value(r, "Dat").toDate().toString(Qt::ISODate);
                if (numbers.contains(set.value(r, "Nom").toString())) {
                    set.setCurrentRow(r);
                    w->tbSelect->click();
                }
            }
            (ok ? static_cast<QAbstractButton*>(w->BitBtn2) : w->tbExit)->click();
            return w->result();
        });
    }
    // The next marking picker takes its first certificate as number 8, which no file given here
    // holds, marks it and closes by OK.
    void markAbsentCertificate() {
        ui.onModal(QStringLiteral("frmNdovW"), [](QDialog* d) {
            auto* w = static_cast<TfrmNdovW*>(d);
            MemTable& set = dm->dxMemNDov;
            set.first();
            set.edit();
            set.setValue(QStringLiteral("Nom"), QStringLiteral("8"));
            set.setValue(QStringLiteral("Op"), 4);
            set.post();
            w->BitBtn2->click();
            return w->result();
        });
    }

    // What an entry window does before it calls a writer: the values into a new or the current
    // row, posted.
    static void post(MemTable& set, const Row& values, bool append) {
        if (append)
            set.append();
        else
            set.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (set.fieldIndex(it.key()) >= 0)
                set.setValue(it.key(), it.value());
        set.post();
    }
    // The current row as an entry window reads it before its edit.
    static RowImage asRead(const MemTable& set) { return est::rowAsRead(set, set.currentRow()); }
};

}  // namespace chg_test
