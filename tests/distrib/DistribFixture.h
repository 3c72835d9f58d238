#pragma once
// What the tests of the distribution dialogs and the exchange file start from: the books' fixture
// with a budget and the books the dialogs read, the clock fixed, Vdd.dbf with the rows a test
// gives, the working set loaded from it with the record number in a hidden column, and a register
// of our own whose writer stores the posted row through SQL and takes back a row it could not store.

#include "refbooks/RefFixture.h"

#include "data/clDm.h"
#include "data/CodeChecks.h"
#include "distrib/DistribContext.h"
#include "distrib/clDistrib.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "schema/Schema.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QVariantMap>

#include <memory>

#include <stdexcept>

namespace distrib_test {

inline const QDate kToday(2026, 3, 10);
inline const QString kRecNo = QStringLiteral("RECNO");
inline QVariant cash(const char* text) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(text))); }

inline QStringList vddColumns() {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(QStringLiteral("Vdd.dbf"))->fields)
        out << f.name;
    return out;
}

// The open register as the dialogs and the exchange file see it.
class FakeDistrib : public distr::DistribContext {
public:
    QString BaseNum() const override { return baseNum; }
    QString cxAccount() const override { return account; }
    QString cxDagl() const override { return dagl; }
    QString cxBudget() const override { return budget; }
    QString cxSk() const override { return sk; }

    void acSaveDExecute(QObject*) override {
        ++saves;
        MemTable& t = dm->dxMemR_DR;
        try {
            if (failNext) {
                failNext = false;
                throw std::runtime_error("Vdd.dbf cannot be written");
            }
            const QStringList columns = vddColumns();
            QStringList names;
            for (const QString& c : columns)
                names << ':' + c;
            sql::Query q(dm->data(), QStringLiteral("INSERT INTO Vdd (%1) VALUES (%2)")
                                         .arg(columns.join(", "), names.join(", ")));
            for (const QString& c : columns)
                q.bind(c, t.value(c));
            q.exec();
            t.setValue(kRecNo, q.lastInsertRecord());
            t.post();
        } catch (...) {
            t.removeCurrent();
            throw;
        }
    }

    QString baseNum = QStringLiteral("5");
    QString account = QStringLiteral("35413345123456");
    QString dagl = QStringLiteral("10.03.2026");
    QString budget = QStringLiteral("9900000000-101-Державний бюджет");
    QString sk = QStringLiteral("1-Загальний фонд");
    bool failNext = false;
    int saves = 0;
};

class DistribTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(kToday);
        Settings& s = settings();
        s.VidB = QStringLiteral("ДБ");
        s.BUDG = reg.budget;
        s.cxRiv = QStringLiteral("2");
        s.cxObl = QStringLiteral("26");
        fillMap("Budget.dbf", {{{"CODE", "9900000000"}, {"NAME", "Державний бюджет"}, {"KVK", 101}, {"KPOL", 123},
                                {"TAG", 0}, {"NAVK", ""}, {"VIDB", "ДБ"}}});
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        distr::setDistribRegister(&reg);
    }
    void TearDown() override {
        distr::setDistribRegister(nullptr);
        setToday(QDate());
        RefBookTest::TearDown();
    }

    // A row of a table given by column names, in the registry's column order.
    static QVariantList rowOf(const QString& table, const QVariantMap& values) {
        QVariantList row;
        for (const dbf::Field& f : schema::findTable(table)->fields)
            row << values.value(f.name);
        return row;
    }
    void fillMap(const QString& table, const QList<QVariantMap>& rows) {
        QList<QVariantList> list;
        for (const QVariantMap& r : rows)
            list << rowOf(table, r);
        fixture::fillBook(folder, table, list);
    }

    // A complete distribution row; `over` replaces or adds columns.
    static QVariantMap vddRow(const QVariantMap& over = {}) {
        QVariantMap r{{"KVK", 101},      {"DAGL", QDate(2026, 3, 10)}, {"NRGL", 5},  {"UZL", 26},
                      {"VZL", 5},        {"DK", 0},                    {"KOBL", 1},  {"KRAJ", 2},
                      {"KSEL", 3},       {"KTER", 0},                  {"NOB", "Житомирське ГУ"},
                      {"NRA", "Розпорядник"}, {"NLSA", "35413345123456"}, {"KOKPO", "12345678"},
                      {"KPOL", 201},     {"POLUT", "Школа №1 «Їжачок»"}, {"NAZB", "Банк"},
                      {"MFO", 311528},   {"NLSK", "35412000000001"}, {"KEKV", 2111}, {"KEKVD", 2110},
                      {"KFK", 70101},    {"KPK", 1011010},            {"KFKD", 0},  {"S0", cash("100.5")},
                      {"S1", cash("100.5")}, {"S2", cash("0")},       {"NAZ", "Примітка!"},
                      {"FN", "Іваненко І.І."}, {"PON", "Керівник"},   {"FB", "Петренко П.П."},
                      {"POB", "Головний бухгалтер"}, {"RIV", 2},     {"SK", 1},
                      {"BUDGET", "9900000000"}, {"KVKD", 0}};
        for (auto it = over.begin(); it != over.end(); ++it)
            r[it.key()] = it.value();
        return r;
    }

    // Vdd.dbf with these rows, and the working set loaded from it as the register loads it.
    void makeVdd(const QList<QVariantMap>& rows) {
        fillMap("Vdd.dbf", rows);
        loadWorkingSet();
    }
    void loadWorkingSet() {
        Tdm::load(dm->dxMemR_DR, *data, QStringLiteral("SELECT rowid AS %1, * FROM Vdd").arg(kRecNo));
    }
    // The rows of Vdd.dbf as "a|b|…" texts of the named columns, in record order.
    QStringList vddRows(const QStringList& columns) {
        sql::Query q(*data, QStringLiteral("SELECT %1 FROM Vdd").arg(columns.join(", ")));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(r, c);
                cells << cellText(v);
            }
            out << cells.join('|');
        }
        return out;
    }
    // A value as the tables of rows compare it: amounts with two decimals, dates in ISO form.
    static QString cellText(const QVariant& v) {
        if (v.userType() == qMetaTypeId<Currency>())
            return v.value<Currency>().toString(2);
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        return v.toString();
    }
    QList<int> states() const {
        QList<int> out;
        for (int r = 0; r < dm->dxMemR_DR.rowCount(); ++r)
            out << dm->dxMemR_DR.value(r, QStringLiteral("KVKD")).toInt();
        return out;
    }

    FakeDistrib reg;
};

// An account of `mfo`'s bank whose key digit (the 5th) is right.
inline QString validAccount(const QString& mfo) {
    for (int k = 0; k <= 9; ++k) {
        const QString acc = QStringLiteral("2600") + QString::number(k) + QStringLiteral("123456789");
        if (IsAccountKeyValid(mfo, acc))
            return acc;
    }
    return {};
}

// The books the entry dialogs read, Vdd.dbf empty, and a dialog of levels 2 and 3 filled.
class DistribEntryTest : public DistribTest {
protected:
    void SetUp() override {
        DistribTest::SetUp();
        reg.budget = QStringLiteral("9900000000");
        Settings& s = settings();
        s.MFOA = QStringLiteral("311528");
        s.NameA = QStringLiteral("Банк з налаштувань");
        s.Ker = QStringLiteral("Іванов");
        s.PKer = QStringLiteral("Керівник");
        s.Buh = QStringLiteral("Петрова");
        s.PBuh = QStringLiteral("Бухгалтер");
        fillMap("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}}, {{"KEKV", 2240}, {"NAMEK", "Послуги"}}});
        fillMap("Uzl.dbf", {{{"UZL", 26}, {"VZL", 0}, {"NAMEK", "ГУ області"}},
                            {{"UZL", 26}, {"VZL", 5}, {"NAMEK", "УК району"}},
                            {{"UZL", 6}, {"VZL", 0}, {"NAMEK", "ГУ іншої області"}}});
        fillMap("Bnk.dbf", {{{"MFO", 311528}, {"NAZ", "Банк одержувача"}}, {{"MFO", 300001}, {"NAZ", "Інший банк"}}});
        fillMap("Pklvid.dbf", {{{"KPK", 1011010}, {"KFK", 910}, {"NAMEK", "Загальна освіта"}}});
        fillMap("AccDistr.dbf", {{{"SK", 1}, {"ACCOUNT", "35413345123456"}, {"NAZ", "Розподіл"}, {"KPK", 1011010}}});
        fillMap("Fpo.dbf", {{{"KVK", 101}, {"KOBL", 18}, {"KRAJ", 4}, {"KSEL", 7}, {"KPOL", 201}, {"UZL", 26},
                             {"VZL", 5}, {"SRK", 3}, {"NPO", "Школа"}, {"KOKPO", "1234567890"}}});
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_Uzl, dmsql::qrSelUzl);
        load(dm->dxMemR_ZPB, dmsql::qrSelBNK);
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->dxMemAccD, dmsql::qrSelAccD);
        makeVdd({});
    }

    // The dialog of levels 2 and 3, prefilled, with a complete row typed in.
    std::unique_ptr<TfrmDistrib> filledDialog(int payment, const char* amount) {
        auto d = std::make_unique<TfrmDistrib>();
        d->prefill();
        d->cxRadioGroup1->setItemIndex(payment);
        d->cxKekv->setText("2111");
        d->cxVzl->setText("5");
        d->cxNra->setText("УК району");
        d->cxMfo->setText("311528");
        d->bpMFO->setText("Банк одержувача");
        d->cxNlsk->setText(validAccount("311528"));
        d->cxKpol->setText("201");
        d->cxCode->setText("1234567890");
        d->cxPolut->setText("Школа");
        d->cxS->setValue(Currency::parse(QString::fromLatin1(amount)));
        d->cxNaz->setText("Примітка і");
        return d;
    }
};

}  // namespace distrib_test
