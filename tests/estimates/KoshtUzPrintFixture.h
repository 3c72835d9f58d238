#pragma once
// What the tests of the refined estimate's prints start from: the clock and the settings of a
// state budget's department, a stand-in for the refined-estimate window's kind field, refined
// lines of department 220 built from their identity and amounts by name, and the working sets the
// prints take the ministry's, the department's and the budget's names from.

#include "estimates/KoshtUzPrints.h"
#include "refbooks/RefFixture.h"

#include <QVariantMap>

namespace uzprint {

using Row = QVariantMap;

// The window's kind field as the window shows it.
struct StandInWindow : est::KoshtUzContext {
    QString kind = QStringLiteral("1 - асигнування");
    QString cxNrgl() const override { return kind; }
};

// A refined line of department 220: identity, then amounts by name.
inline Row line(int srk, int kpol, int uzl, int vzl, int kpk, int kfk, int kekv, int sk, const Row& amounts) {
    Row r{{"BUDGET", "9900000000"}, {"SRK", srk}, {"KVK", 220}, {"KPOL", kpol}, {"UZL", uzl}, {"VZL", vzl},
          {"KPK", kpk},             {"KFK", kfk}, {"KEKV", kekv}, {"SK", sk},   {"DAGL", QDate(2026, 1, 1)}};
    for (auto it = amounts.begin(); it != amounts.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

}  // namespace uzprint

class KoshtUzPrintBase : public RefBookTest {
protected:
    void SetUp() override {
        RefBookTest::SetUp();
        setToday(QDate(2026, 5, 4));
        Settings& s = settings();
        s.VidB = QStringLiteral("ДБ");
        s.BudgKind = QStringLiteral("ДБ");
        s.SumK = QStringLiteral("грн.");
        s.cxRiv = QStringLiteral("0");
        est::setKoshtUzRegister(&window);
    }
    void TearDown() override {
        est::setKoshtUzRegister(nullptr);
        setToday(QDate());
        RefBookTest::TearDown();
    }

    // The names of ministry 2200000, of department 220 and of budget 9900000000 in the working
    // sets the prints read them from.
    void nameBooks(const QString& ministryShort, const QString& ministryFull, const QString& departmentShort,
                   const QString& departmentFull, const QString& budget) {
        module->dxMemR_ZPP.setFields({{QStringLiteral("Kpk"), MemField::Integer},
                                      {QStringLiteral("Namek"), MemField::Text},
                                      {QStringLiteral("Namep"), MemField::Text}});
        module->dxMemR_ZPP.appendRow({2200000, ministryShort, ministryFull});
        module->qrSelKVK_MB.setFields({{QStringLiteral("Kvk"), MemField::Integer},
                                       {QStringLiteral("Namek"), MemField::Text},
                                       {QStringLiteral("Namep"), MemField::Text}});
        module->qrSelKVK_MB.appendRow({220, departmentShort, departmentFull});
        module->dxMemR_ZPBudg.setFields({{QStringLiteral("Code"), MemField::Text},
                                         {QStringLiteral("Name"), MemField::Text},
                                         {QStringLiteral("NaVk"), MemField::Text}});
        module->dxMemR_ZPBudg.appendRow({QStringLiteral("9900000000"), budget, QString()});
        module->dxMemR_ZPBudg.first();
    }

    uzprint::StandInWindow window;
};
