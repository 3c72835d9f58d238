#pragma once
// What the tests of the orders register, its entry dialog and its exchange file start from: the
// books' fixture with a local budget and the books the dialog reads, the clock fixed, Order.dbf with
// the rows a test gives, and the register's window.

#include "refbooks/RefFixture.h"

#include "data/CodeChecks.h"
#include "data/clDm.h"
#include "distrib/OrderContext.h"
#include "distrib/clOrder.h"
#include "distrib/clR_Order.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "schema/Schema.h"

#include <QComboBox>
#include <QLabel>
#include <QDate>
#include <QVariantMap>

#include <memory>

namespace order_test {

using Row = QVariantMap;

inline QVariant cash(const char* text) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(text))); }

// An account of `mfo`'s bank whose key digit (the 5th) is right.
inline QString validAccount(const QString& mfo) {
    for (int k = 0; k <= 9; ++k) {
        const QString acc = QStringLiteral("3541") + QString::number(k) + QStringLiteral("123456789");
        if (IsAccountKeyValid(mfo, acc))
            return acc;
    }
    return {};
}

class OrderTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 3, 5));
        Settings& s = settings();
        s.VidB = QStringLiteral("ПКВМБ");
        s.cxObl = QStringLiteral("26");
        s.cxRiv = QStringLiteral("1");
        s.BUDG = QStringLiteral("2650000000-750-Міський бюджет");
        s.NameTer = QStringLiteral("м. Житомир");
        s.MFOA = QStringLiteral("311528");
        s.NameA = QStringLiteral("Банк з налаштувань");
        s.NameK = QStringLiteral("Казначейство");
        s.NameR = QStringLiteral("Управління освіти");
        s.Ker = QStringLiteral("Іваненко");
        s.PKer = QStringLiteral("Начальник");
        s.Buh = QStringLiteral("Петренко");
        s.PBuh = QStringLiteral("Головний бухгалтер");
        fillMap("Budget.dbf", {{{"CODE", "2650000000"}, {"NAME", "Міський бюджет"}, {"KVK", 750}, {"KPOL", 12},
                                {"TAG", 0}, {"NAVK", "Відділ освіти"}, {"VIDB", "ПКВМБ"}}});
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        fillMap("AccDistr.dbf", {{{"SK", 1}, {"ACCOUNT", "31420000000001"}, {"NAZ", "Розпорядження"}, {"KPK", 1011010}},
                                 {{"SK", 7}, {"ACCOUNT", "31520000000002"}, {"NAZ", "Спецфонд"}, {"KPK", 1011010}},
                                 {{"SK", 1}, {"ACCOUNT", "35410000000003"}, {"NAZ", "Інший"}, {"KPK", 1011010}}});
        fillMap("Kvk_mb.dbf", {{{"KVK", 750}, {"NAMEK", "Освіта"}, {"NAMEP", "Відділ освіти ради"}},
                               {{"KVK", 760}, {"NAMEK", "Культура"}, {"NAMEP", "Відділ культури"}}});
        fillMap("Bnk.dbf", {{{"MFO", 311528}, {"NAZ", "Банк одержувача"}}, {{"MFO", 300001}, {"NAZ", "Інший банк"}}});
        fillMap("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}}, {{"KEKV", 2240}, {"NAMEK", "Послуги"}}});
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_ZPB, dmsql::qrSelBNK);
    }
    void TearDown() override {
        win.reset();
        setToday(QDate());
        RefBookTest::TearDown();
    }

    // A complete order row; `over` replaces or adds columns.
    static Row orderRow(const Row& over = {}) {
        Row r{{"KVK", 750},      {"DAGL", QDate(2026, 3, 1)}, {"NRGL", "7"},        {"UZL", 26},
              {"VZL", 5},        {"NOB", "Казначейство"},    {"MFOP", 311528},      {"DK", 10},
              {"NRA", ""},       {"NLSA", "31420000000001"}, {"KOKPO", "12345678"}, {"KPOL", 201},
              {"POLUT", "Школа"}, {"NAZB", "Банк"},          {"MFO", 311528},       {"NLSK", "35410000000001"},
              {"KEKV", 2111},    {"KFK", 910},               {"KPK", 1011010},      {"S0", cash("100.50")},
              {"NAZ", "Примітка"}, {"FN", "Іваненко"},       {"PON", "Начальник"},  {"FB", "Петренко"},
              {"POB", "Бухгалтер"}, {"RIV", 1},               {"SK", 1},             {"BUDGET", "2650000000"},
              {"NAMER", "Управління"}, {"KOKPOR", 12},       {"KVKD", 0}};
        for (auto it = over.begin(); it != over.end(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    void makeOrders(const QList<Row>& rows) { fillMap("Order.dbf", rows); }

    // The rows of Order.dbf as "a|b|…" texts of the named columns, in record order.
    QStringList stored(const QString& columns) {
        return dataRows(QStringLiteral("SELECT %1 FROM \"Order.dbf\"").arg(columns));
    }
    static QStringList shown(const QStringList& columns) {
        MemTable& ws = dm->dxMemR_OR;
        QStringList out;
        for (int r = 0; r < ws.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns)
                cells << ws.value(r, c).toString();
            out << cells.join('|');
        }
        return out;
    }

    TfrmR_Order& open() {
        win = std::make_unique<TfrmR_Order>();
        win->FormShow();
        return *win;
    }
    // "Завантажити" of order `num`.
    TfrmR_Order& openOrder(const QString& num) {
        TfrmR_Order& w = open();
        w.cxNrglEdit->setEditText(num);
        w.acExecExecute();
        return w;
    }

    std::unique_ptr<TfrmR_Order> win;
};

// The books the entry dialog reads, Order.dbf empty, a new order and a dialog filled.
class OrderEntryTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        account = validAccount("311528");
        fillAccounts(1011010);
        fillMap("TPklvkmb.dbf", {{{"KTPK", "1010"}, {"KFK", 910}, {"NAMEK", "Освіта"}}});
        fillMap("Klvid.dbf", {{{"KFK", 910}, {"NAMEK", "Загальна освіта"}}});
        load(dm->dxMemR_ZPF, dmsql::qrSelKFK);
        dm->reopenTPklvkmb();
        makeOrders({});
    }
    // The credit accounts; the first one's programme (a functional code under "ТКВМБ") is `kpk`.
    void fillAccounts(qint64 kpk) {
        fillMap("AccDisKr.dbf", {{{"SK", 1}, {"UZL", 26}, {"VZL", 5}, {"MFOP", 311528}, {"ACCOUNT", account},
                                  {"NAZ", "Школа №1"}, {"KPK", kpk}, {"KPOL", 12}, {"KOKPO", "1234567890"}},
                                 {{"SK", 1}, {"UZL", 26}, {"VZL", 6}, {"MFOP", 311528}, {"ACCOUNT", "35420000000009"},
                                  {"NAZ", "Ліцей"}, {"KPK", 1011020}, {"KPOL", 201}, {"KOKPO", "123456789"}}});
    }
    // The register with a new order on the payer account, as "Новий" and the account leave it.
    TfrmR_Order& newOrder() {
        TfrmR_Order& w = open();
        w.acNewExecute();
        w.cxAccountEdit->setText("31420000000001");
        w.cxAccountChange();
        ui.clearShown();
        return w;
    }
    // A dialog filled as "Додати" fills it, with a whole row typed in.
    std::unique_ptr<TfrmOrder> filledDialog(bool withAccount = true) {
        auto d = std::make_unique<TfrmOrder>();
        d->prefill();
        d->cxKekv->setText("2111");
        EXPECT_EQ(d->cxKekvExit(), "");
        if (withAccount) {
            d->cxNlsk->setText(account);
            dm->dxMemAccKr.locate("ACCOUNT", {account});
            EXPECT_EQ(d->cxNlskExit(), "");
        } else {
            d->cxKfk->setText("1011010");
        }
        d->cxS->setValue(Currency::parse("250.75"));
        d->cxNaz->setText("Зарплата");
        return d;
    }

    QString account;
};

}  // namespace order_test
