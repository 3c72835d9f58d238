#pragma once
// What the tests of the annual estimate and monthly plan dialogs start from: the books' fixture
// with the reference books the dialogs read, a year table of the kind made from the Zzdb template
// with the clock fixed, the working set loaded as the register loads it (the record number in a
// hidden column), and a register of our own whose writer stores the posted row through SQL by its
// record number, taking back a row it failed to store.

#include "refbooks/RefFixture.h"

#include "estimates/KoshtContext.h"
#include "estimates/clKoshtBase.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "schema/Schema.h"

#include <QLineEdit>
#include <QVariantMap>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace kosht_test {

inline const QDate kToday(2026, 3, 10);
inline Currency whole(qint64 v) { return Currency::fromWhole(v); }
inline QVariant cash(qint64 v) { return QVariant::fromValue(whole(v)); }

// The year table's columns in the template's order.
inline QStringList yearColumns() {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(QStringLiteral("Zzdb.Dbf"))->fields)
        out << f.name;
    return out;
}

// The register as the dialogs see it. Its writer keeps the working set in step with the table: a
// row it could not store leaves the set (added) or gets its stored values back (edited).
class FakeRegister : public est::KoshtContext {
public:
    struct Call {
        int kpol, kpk, kfk, kekv, sk;
        bool operator==(const Call&) const = default;
    };

    int kind() const override { return m_kind; }
    QString kindText() const override {
        static const char* const texts[] = {"1 - асигнування", "2 - надання кредитів", "3 - повернення кредитів"};
        return QString::fromUtf8(texts[m_kind - 1]);
    }

    void acSaveDExecute(QObject*, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk, const RowImage&) override {
        calls.push_back({OldKpol, OldKpk, OldKfk, OldKekv, OldSk});
        MemTable& t = dm->dxMemZvdb_gg;
        const QString table = sql::Connection::tableName(est::koshtYearTable(m_kind));
        const QStringList columns = yearColumns();
        const bool adding = settings().FormMode == 1;
        try {
            if (failNext) {
                failNext = false;
                throw std::runtime_error("the year table cannot be written");
            }
            if (adding) {
                QStringList names;
                for (const QString& c : columns)
                    names << ':' + c;
                sql::Query q(dm->data(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, columns.join(", "), names.join(", ")));
                for (const QString& c : columns)
                    q.bind(c, t.value(c));
                q.exec();
                t.setValue(est::kRecNoColumn, q.lastInsertRecord());
                t.post();
            } else {
                QStringList sets;
                for (const QString& c : columns)
                    if (c != u"KVK" && c != u"BUDGET")
                        sets << c + " = :" + c;
                sql::Query q(dm->data(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :rec AND KPOL = :oKpol AND "
                                                        "KPK = :oKpk AND KFK = :oKfk AND KEKV = :oKekv AND SK = :oSk")
                                             .arg(table, sets.join(", ")));
                for (const QString& c : columns)
                    if (c != u"KVK" && c != u"BUDGET")
                        q.bind(c, t.value(c));
                q.bind("rec", t.value(est::kRecNoColumn));
                q.bind("oKpol", OldKpol);
                q.bind("oKpk", OldKpk);
                q.bind("oKfk", OldKfk);
                q.bind("oKekv", OldKekv);
                q.bind("oSk", OldSk);
                q.exec();
                if (q.rowsAffected() == 0)
                    throw std::runtime_error("the edited record is gone");
            }
        } catch (...) {
            if (adding) {
                t.removeCurrent();
            } else {
                sql::Query q(dm->data(), QStringLiteral("SELECT * FROM %1 WHERE rowid = :rec").arg(table));
                q.bind("rec", t.value(est::kRecNoColumn));
                q.exec();
                for (const QString& c : columns)
                    t.setValue(c, q.value(0, c));
                t.post();
            }
            throw;
        }
    }

    int m_kind = 1;
    bool failNext = false;
    std::vector<Call> calls;
};

class KoshtTest : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(kToday);
        Settings& s = settings();
        s.VidB = QStringLiteral("ДБ");
        s.BUDG = QStringLiteral("9900000000-101-Державний бюджет");
        s.SumK = QStringLiteral("грн.");
        s.Vrosp = QStringLiteral("звед.");
        s.cxRiv = QStringLiteral("2");
        s.cxObl = QStringLiteral("0605");
        fillMap("Budget.dbf", {{{"CODE", "9900000000"}, {"NAME", "Державний бюджет"}, {"KVK", 101}, {"KPOL", 1},
                                {"TAG", 0}, {"NAVK", ""}, {"VIDB", "ДБ"}}});
        fillMap("Pklvid.dbf", {{{"KPK", 1010000}, {"KFK", 0}, {"NAMEK", "Міністерство освіти"}},
                               {{"KPK", 1011010}, {"KFK", 910}, {"NAMEK", "Загальна середня освіта"}},
                               {{"KPK", 1011020}, {"KFK", 920}, {"NAMEK", "Позашкільна освіта"}}});
        fillMap("PklvidMb.dbf", {{{"KPK", 1011010}, {"NAMEK", "Місцева освіта"}}});
        fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEK", "Дошкільна освіта"}}, {{"KFK", 70201}, {"NAMEK", "Школи"}}});
        fillMap("Klstt.dbf", {{{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                              {{"KEKV", 2120}, {"NAMEK", "Нарахування"}},
                              {{"KEKV", 2210}, {"NAMEK", "Предмети"}},
                              {{"KEKV", 2240}, {"NAMEK", "Послуги"}}});
        fillMap("Uzl.dbf", {{{"UZL", 6}, {"VZL", 0}, {"NAMEK", "Житомирське ГУ"}},
                            {{"UZL", 7}, {"VZL", 0}, {"NAMEK", "Закарпатське ГУ"}}});
        fillMap("Kvk_mb.dbf", {{{"KVK", 101}, {"NAMEK", "Освіта громади"}}});
        fillMap("Fpo.dbf", {{{"KVK", 101}, {"KPOL", 123}, {"UZL", 6}, {"VZL", 5}, {"SRK", 3}, {"NPO", "Ліцей"}},
                            {{"KVK", 101}, {"KPOL", 201}, {"UZL", 7}, {"VZL", 8}, {"SRK", 2}, {"NPO", "Школа 1"}},
                            {{"KVK", 101}, {"KPOL", 202}, {"UZL", 7}, {"VZL", 9}, {"SRK", 3}, {"NPO", "Школа 2"}}});
        loadCaches();
        makeYearTable();
        est::setKoshtRegister(&reg);
    }
    void TearDown() override {
        est::setKoshtRegister(nullptr);
        setToday(QDate());
        RefBookTest::TearDown();
    }

    void loadCaches() {
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->dxMemR_ZppMb, dmsql::qrSelKpkMb);
        load(dm->dxMemR_ZPF, dmsql::qrSelKFK);
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_Uzl, dmsql::qrSelUzl);
        load(dm->qrSelKVK_MB, dmsql::qrSelKVK_MB);
    }

    QString yearTable() const { return est::koshtYearTable(reg.m_kind); }
    QString yearPath() const { return folder + '/' + yearTable(); }
    // The year table of the kind, empty or with these rows, and the working set loaded from it.
    void makeYearTable(const QList<QVariantMap>& rows = {}) {
        schema::TableDef def = *schema::findTable(QStringLiteral("Zzdb.Dbf"));
        schema::createTable(def, yearPath());
        if (!rows.isEmpty()) {
            dbf::DbfFile file(yearPath(), dbf::DbfFile::ReadWrite);
            for (const QVariantMap& r : rows)
                file.append(rowOf(QStringLiteral("Zzdb.Dbf"), r));
        }
        reload();
    }
    void reload() {
        Tdm::load(dm->dxMemZvdb_gg, *data,
                  QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(est::kRecNoColumn, sql::Connection::tableName(yearTable())));
    }
    // A stored row: department 6, spending unit 123 of level 3, programme 1011010.
    static QVariantMap row(int sk, int kekv, const QVariantMap& amounts = {}, int kpol = 123) {
        QVariantMap r{{"BUDGET", "9900000000"}, {"SRK", 3}, {"KVK", 101}, {"KPOL", kpol}, {"UZL", 6}, {"VZL", 5},
                      {"KPK", 1011010},         {"KFK", 0},  {"KEKV", kekv}, {"SK", sk}};
        for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    QStringList storedRows(const QString& columns) {
        return dataRows(QStringLiteral("SELECT %1 FROM %2").arg(columns, sql::Connection::tableName(yearTable())));
    }
    // The same columns of every row of the working set.
    static QStringList working(const QString& columns) {
        QStringList out;
        const MemTable& t = dm->dxMemZvdb_gg;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const QString& c : columns.split(", ")) {
                const QVariant v = t.value(r, c);
                cells << (v.userType() == qMetaTypeId<Currency>() ? QString::number(v.value<Currency>().toDouble())
                                                                  : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    QStringList errors() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    // Leaving a field: its checks as focus leaving it runs them; true when let go.
    static bool leave(QWidget* field) {
        FocusCheck* check = FocusCheck::of(field);
        return !check || check->run();
    }
    // Types a code into a field and leaves it.
    static bool enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        return leave(field);
    }
    // The amount a field shows, as a whole number of hryvnias or with kopecks.
    static double amount(const MoneyEdit* e) { return e->value().toDouble(); }

    FakeRegister reg;
};

// One of the entry dialogs (the annual estimate or the monthly plan) opened as the register opens
// it: for a new row, or on a stored row of the working set.
template <class Dialog, int kDefaultKekv>
class KoshtDialogFixture : public KoshtTest {
protected:
    std::unique_ptr<Dialog> adding() {
        settings().FormMode = 1;
        auto w = std::make_unique<Dialog>(1);
        w->prepare();
        return w;
    }
    std::unique_ptr<Dialog> editing(int row) {
        dm->dxMemZvdb_gg.setCurrentRow(row);
        settings().FormMode = 0;
        auto w = std::make_unique<Dialog>(0);
        w->prepare();
        return w;
    }
    // A unit typed, then the department changed in its field and F4 pressed there: the
    // department's check takes its only unit into KPOL, and the save stops with it on the screen
    // instead of storing a unit the user never saw; the next F4 stores it. `amounts` gives the row
    // its amount.
    void f4FromTheDepartmentStoresItsUnitOnlyOnceShown(const std::function<void(Dialog&)>& amounts) {
        settings().cxRiv = QStringLiteral("1");
        auto w = adding();
        ASSERT_TRUE(enter(w->cxKpk, "1011010"));
        ASSERT_TRUE(enter(w->cxUzl, "7"));
        ASSERT_TRUE(enter(w->cxKpol, "201"));
        ASSERT_TRUE(enter(w->cxKekv, QString::number(kDefaultKekv)));
        amounts(*w);
        w->cxUzl->setText("6");
        w->cxUzl->setFocus();
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_TRUE(storedRows("KPOL").isEmpty());
        EXPECT_EQ(w->cxKpol->text(), "123");
        EXPECT_EQ(w->focusWidget(), w->cxUzl);
        w->acSave->trigger();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(storedRows("UZL, KPOL, SRK"), QStringList{"6|123|3"});
    }
    // The unit's level is stored as "Рівень розпорядника" shows it: when the check of the focused
    // field, or the save's look-up of the unit in the network, changes the level shown, the save
    // stops with it on the screen and the next F4 stores it. `amounts` gives the row its amount.
    void f4StoresTheUnitsLevelOnlyOnceShown(const std::function<void(Dialog&)>& amounts) {
        const struct {
            const char* what;
            std::function<QWidget*(Dialog&)> change;  // returns the field F4 is pressed in
            const char* srk;
            const char* stored;
        } cases[] = {
            {"another unit typed, F4 in its field",
             [](Dialog& w) {
                 w.cxKpol->setText("201");
                 return static_cast<QWidget*>(w.cxKpol);
             },
             "2", "7|201|2|8"},
            {"the unit's level changed in the network, F4 in another field",
             [](Dialog& w) {
                 MemTable& fpo = dm->dxMemR_FPO;
                 EXPECT_TRUE(fpo.locate("Kpol", {202}));
                 fpo.edit();
                 fpo.setValue("SRK", 2);
                 fpo.post();
                 return static_cast<QWidget*>(w.cxKekv);
             },
             "2", "7|202|2|9"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            makeYearTable();
            settings().cxRiv = QStringLiteral("2");
            settings().cxObl = QStringLiteral("06");
            auto w = adding();
            ASSERT_TRUE(enter(w->cxKpk, "1011010"));
            ASSERT_TRUE(enter(w->cxUzl, "7"));
            ASSERT_TRUE(enter(w->cxKpol, "202"));
            ASSERT_TRUE(enter(w->cxKekv, QString::number(kDefaultKekv)));
            amounts(*w);
            ASSERT_EQ(w->cxSrk->text(), "3");
            c.change(*w)->setFocus();
            ui.clearShown();
            w->acSave->trigger();
            EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
            EXPECT_TRUE(storedRows("KPOL").isEmpty());
            EXPECT_EQ(w->cxSrk->text(), c.srk);
            w->acSave->trigger();
            EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
            EXPECT_EQ(storedRows("UZL, KPOL, SRK, VZL"), QStringList{c.stored});
        }
    }
    // A new row with its codes entered and left: programme 1011010, department 6, unit 123.
    std::unique_ptr<Dialog> addingWithCodes(const QString& kekv = QString::number(kDefaultKekv)) {
        settings().cxRiv = QStringLiteral("1");
        auto w = adding();
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_TRUE(enter(w->cxUzl, "6"));
        EXPECT_TRUE(enter(w->cxKpol, "123"));
        EXPECT_TRUE(enter(w->cxKekv, kekv));
        return w;
    }
};

}  // namespace kosht_test

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
