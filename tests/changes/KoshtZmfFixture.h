#pragma once
// What the tests of the change windows of the estimate and the plan start from: the register of
// changes open below them (the Ministry's or the main spending unit's), the books the windows
// read, and helpers that type into a field and leave it as the user would.

#include "ChangesFixture.h"

#include "changes/clKoshtZmBase.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <ostream>

namespace chg_test {

class ZmfTest : public ChangesTest {
protected:
    void SetUp() override {
        ChangesTest::SetUp();
        Settings& s = settings();
        s.BUDG = QStringLiteral("1000000000-220-Обласний бюджет");
        s.cxRiv = QStringLiteral("1");
        s.cxObl = QStringLiteral("0605");
        fillMap("Budget.dbf", {{{"CODE", "1000000000"}, {"NAME", "Обласний бюджет"}, {"KVK", 220}, {"KPOL", 1},
                                {"TAG", 0}, {"NAVK", ""}, {"VIDB", "ДБ"}}});
        fillMap("Pklvid.dbf", {{{"KPK", 2200000}, {"KFK", 0}, {"NAMEK", "Управління освіти"}},
                               {{"KPK", 2201010}, {"KFK", 910}, {"NAMEK", "Школи"}}});
        fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEK", "Дошкільна освіта"}}});
        fillMap("Uzl.dbf", {{{"UZL", 6}, {"VZL", 0}, {"NAMEK", "Житомирське ГУ"}},
                            {{"UZL", 7}, {"VZL", 0}, {"NAMEK", "Закарпатське ГУ"}}});
        fillMap("Fpo.dbf", {{{"KVK", 220}, {"KPOL", 123}, {"UZL", 6}, {"VZL", 5}, {"SRK", 3}, {"NPO", "Ліцей"}},
                            {{"KVK", 220}, {"KPOL", 201}, {"UZL", 7}, {"VZL", 8}, {"SRK", 2}, {"NPO", "Школа 1"}},
                            {{"KVK", 220}, {"KPOL", 202}, {"UZL", 7}, {"VZL", 9}, {"SRK", 3}, {"NPO", "Школа 2"}}});
    }
    void TearDown() override {
        reg.reset();
        ChangesTest::TearDown();
    }

    // Opens the register of `profile` on kind `kind` with its change rows loaded, and the books.
    TfrmR_KoshtZm& openRegister(const chg::RegisterProfile& profile = chg::ministryProfile(), int kind = 1) {
        reg = std::make_unique<TfrmR_KoshtZm>(profile);
        reg->cxNrgl->setCurrentIndex(kind - 1);
        reg->acExecExecute();
        Tdm::load(dm->dxMemR_ZPBudg, *ndi, dmsql::qrSelBudg);
        Tdm::load(dm->dxMemR_ZPP, *ndi, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        Tdm::load(dm->dxMemR_ZppMb, *ndi, dmsql::qrSelKpkMb);
        Tdm::load(dm->dxMemR_ZPF, *ndi, dmsql::qrSelKFK);
        Tdm::load(dm->dxMemR_ZPK, *ndi, dmsql::qrSelKEKV);
        Tdm::load(dm->dxMemR_Uzl, *ndi, dmsql::qrSelUzl);
        Tdm::load(dm->qrSelKVK_MB, *ndi, dmsql::qrSelKVK_MB);
        return *reg;
    }

    // A window of the class opened as its entry function opens it.
    template <class W>
    std::unique_ptr<W> window(int mode, int row = -1) {
        if (row >= 0)
            dm->dxMemZminv_gg.setCurrentRow(row);
        settings().FormMode = mode;
        auto w = std::make_unique<W>(dm->dxMemZminv_gg, mode);
        w->prepare();
        return w;
    }
    // The codes of a row entered and left: programme 2201010, department 6 (unit 123), `kekv`,
    // certificate `nom` of 2 March.
    template <class W>
    static void enterCodes(W& w, const QString& nom, const QString& kekv) {
        EXPECT_TRUE(enter(w.cxNdov, nom));
        w.Dat->setDate(QDate(2026, 3, 2));
        EXPECT_TRUE(enter(w.cxKpk, "2201010"));
        EXPECT_TRUE(enter(w.cxUzl, "6"));
        EXPECT_TRUE(enter(w.cxKekv, kekv));
    }

    QStringList errors() const {
        QStringList out;
        for (const Shown& s : ui.shown())
            if (s.kind == ia::BoxKind::Error || s.kind == ia::BoxKind::AppError)
                out << s.text;
        return out;
    }
    static bool leave(QWidget* field) {
        FocusCheck* check = FocusCheck::of(field);
        return !check || check->run();
    }
    static bool enter(QLineEdit* field, const QString& text) {
        field->setText(text);
        return leave(field);
    }
    static double amount(const MoneyEdit* e) { return e->value().toDouble(); }
    static Currency whole(qint64 v) { return Currency::fromWhole(v); }

    std::unique_ptr<TfrmR_KoshtZm> reg;
};

}  // namespace chg_test

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
