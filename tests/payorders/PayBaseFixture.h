#pragma once
// The payment-order windows' fixture: the documents' fixture with the books the windows read (a
// treasury bank and a recipients' bank, recipients, economic codes, the payer's accounts of two
// funds, the current budget and its programmes, purposes), the settings of the payer and the
// treasury body, two financial commitments of the payer, and the register's writers standing for
// the open register.

#include "../documents/DocFixture.h"

#include "data/CodeChecks.h"
#include "documents/orders/clPayBase.h"
#include "documents/orders/clPayCash.h"
#include "documents/orders/clPayOrder.h"
#include "documents/orders/clPayOther.h"
#include "documents/orders/clPaySubv.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <vector>

#include <memory>

namespace paytest {

// An account of `mfo` made from 14 digits whose fifth digit is set to the key.
inline QString withKey(const QString& mfo, QString account) {
    for (int d = 0; d <= 9; ++d) {
        account[4] = QChar(u'0' + d);
        if (IsAccountKeyValid(mfo, account))
            return account;
    }
    return {};
}

inline const QString kTreasuryMfo = QStringLiteral("820172");
inline const QString kBankMfo = QStringLiteral("300465");
inline const QString kPayer = QStringLiteral("35111001000123");     // fund 1, programme 2111010
inline const QString kPayerFund4 = QStringLiteral("35124001000777");  // fund 4
inline const QString kCode = QStringLiteral("1234567890");
inline const QString kOtherCode = QStringLiteral("2233445566");
inline const QString kTreasuryCode = QStringLiteral("37567646");
inline QString recipient() { return withKey(kBankMfo, QStringLiteral("26000000001234")); }
inline QString recipient2() { return withKey(kBankMfo, QStringLiteral("26000000005678")); }
// An account with its key digit off by one.
inline QString offKey(QString a) {
    a[4] = QChar(u'0' + (a[4].unicode() - u'0' + 1) % 10);
    return a;
}
inline QString badKey() { return offKey(recipient()); }
inline QString cashAccount() { return withKey(kTreasuryMfo, QStringLiteral("12000000000011")); }

}  // namespace paytest

class PayTest : public DocTest {
protected:
    using Kind = orders::OrderKind;

    void SetUp() override {
        DocTest::SetUp();
        setToday(QDate(2024, 3, 15));
        Settings& s = settings();
        s.MFOA = paytest::kTreasuryMfo;
        s.NameA = QStringLiteral("ГУДКСУ у м.Києві");
        s.EDRPOU = QStringLiteral("02147345");
        s.NameR = QStringLiteral("Школа №1");
        s.NameK = QStringLiteral("УДКСУ у районі");
        s.EdrpouK = paytest::kTreasuryCode;
        s.VidB = QStringLiteral("ДБ");
        s.BUDG = QStringLiteral("9900000000-21-ДБ-Державний");

        RefBookTest::fill("Bnk.dbf", {{paytest::kTreasuryMfo.toLongLong(), "ГУДКСУ у м.Києві", ""},
                                      {paytest::kBankMfo.toLongLong(), "АТ Банк", ""}});
        RefBookTest::fill("Klstt.dbf", {{2210, "Предмети", "", ""}, {2240, "Послуги", "", ""},
                                        {2620, "Трансферти", "", ""}, {2800, "Інші", "", ""},
                                        {3220, "Капітальні", "", ""}});
        RefBookTest::fill("Otrim.dbf", {{paytest::kBankMfo.toLongLong(), paytest::recipient(), paytest::kCode,
                                         "ТОВ Постачальник", 0}});
        RefBookTest::fill("Accounts.dbf", {{1, paytest::kPayer, "Школа", 2111010, 0},
                                           {4, paytest::kPayerFund4, "Школа спец", 2111010, 0}});
        RefBookTest::fill("Budget.dbf", {{"9900000000", "Державний", 21, 4321, 0, "", "ДБ"}});
        RefBookTest::fill("Pklvid.dbf", {{2111010, 980, "Програма", "", ""}});
        RefBookTest::fill("Bnp.dbf", {{1, "Оплата за товари", 0}});
        loadCaches();

        // Two commitments of the payer to the recipient, and one to the treasury's cash account.
        fill("FINZB.dbf", {commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "100.00"),
                           commitment("F-2", "U-2", QDate(2024, 2, 11), 2210, "500.00"),
                           cashCommitment("C-1", "UC-1", QDate(2024, 1, 20), 2210, "100.00")});

        reg.Account = paytest::kPayer;
        reg.FundDigit = QStringLiteral("1");
        reg.Period = docs::PeriodKind::Month;
        reg.NewDocNo = docs::padDocNo(7);
        docs::setDocumRegister(&reg);
    }
    void TearDown() override {
        docs::setDocumRegister(nullptr);
        DocTest::TearDown();
    }

    void loadCaches() {
        load(dm->dxMemR_ZPB, dmsql::qrSelBNK);
        load(dm->dxMemR_ZPK, dmsql::qrSelKEKV);
        load(dm->dxMemR_ACC, QStringLiteral("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts"));
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        load(dm->dxMemR_ZPP, QStringLiteral("SELECT Kpk, Kfk, Namek, Namep, Prim FROM Pklvid"));
        load(dm->dxMemR_BNP, dmsql::qrSelBnp);
        load(dm->dxMemR_OTR, dmsql::qrSelOtr, {{"paMfop", paytest::kBankMfo.toLongLong()}});
    }

    static QVariantMap commitment(const QString& ndocf, const QString& ndoc, const QDate& date, int kekv,
                                  const char* sum, const QString& account = paytest::kPayer) {
        return {{"OP", 0},
                {"NP", 1},
                {"RRAX", account},
                {"KEKV", kekv},
                {"S", QString::fromLatin1(sum).toDouble()},
                {"NAZB", "АТ Банк"},
                {"MFOK", paytest::kBankMfo.toLongLong()},
                {"NLSK", paytest::recipient()},
                {"DATEDOC", date},
                {"NDOC", ndoc},
                {"DATEDOCF", date.addDays(5)},
                {"NDOCF", ndocf},
                {"EDRPOUK", paytest::kCode},
                {"POLUT", "ТОВ Постачальник"},
                {"KPK", 2111010},
                {"KVK", 21},
                {"KPOL", 4321},
                {"SK", 1}};
    }
    static QVariantMap cashCommitment(const QString& ndocf, const QString& ndoc, const QDate& date, int kekv,
                                      const char* sum) {
        QVariantMap m = commitment(ndocf, ndoc, date, kekv, sum);
        m["MFOK"] = paytest::kTreasuryMfo.toLongLong();
        m["NLSK"] = paytest::cashAccount();
        m["EDRPOUK"] = paytest::kTreasuryCode;
        return m;
    }

    // A window of the kind, opened on the working set as the register would open it.
    std::unique_ptr<TfrmPayBase> window(Kind kind, int mode = 1) {
        std::unique_ptr<TfrmPayBase> w;
        switch (kind) {
        case Kind::Expenditure: w = std::make_unique<TfrmPayOrder>(); break;
        case Kind::Transfer: w = std::make_unique<TfrmPaySubv>(); break;
        case Kind::Cash: w = std::make_unique<TfrmPayCash>(); break;
        case Kind::Other: w = std::make_unique<TfrmPayOther>(); break;
        }
        if (mode == 0)
            reg.rememberEdit(docs::DocTab::Orders);
        settings().FormMode = mode;
        w->open(dm->dxMemR_ZP, mode);
        w->FormActivate();
        return w;
    }

    // Saves with the focus parked on the number date, and gives the texts shown.
    QStringList save(TfrmPayBase& w) {
        w.BaseDate->setFocus();
        ui.clearShown();
        w.acSaveExecute();
        return ui.texts();
    }
    // One step of a save's checks: what is changed before the save, the one text the save shows and
    // the field that has the focus after it (empty: the focus is not checked).
    struct SaveStep {
        std::function<void()> before;
        QString text;
        QString focus;
    };
    // Runs the steps in their order on one window.
    void checkSaveSteps(TfrmPayBase& w, const std::vector<SaveStep>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            steps[i].before();
            EXPECT_EQ(save(w), QStringList{steps[i].text});
            if (!steps[i].focus.isEmpty()) {
                EXPECT_EQ(w.focusWidget()->objectName(), steps[i].focus);
            }
        }
    }

    // Leaves a field: its exit checks run; true when it let the user go.
    static bool leave(QWidget* field) {
        FocusCheck* c = FocusCheck::of(field);
        return c ? c->run() : true;
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        leave(field);
    }

    // Fills a new window with a recipient, a purpose, slot 1 and (where the kind has one) the
    // commitment F-1, so that its save passes every check.
    void fillValid(TfrmPayBase& w, const QString& amount = QStringLiteral("40.00")) {
        const Kind k = w.orderKind();
        if (k != Kind::Cash) {
            type(w.bMFO, paytest::kBankMfo);
            type(w.bAccount, paytest::recipient());
            type(w.bCode, paytest::kCode);
            type(w.bName, QStringLiteral("ТОВ Постачальник"));
        } else {
            type(w.bAccount, paytest::cashAccount());
        }
        if (k == Kind::Other) {
            w.AmountEdit->setValue(Currency::parse(amount));
            w.Notes->setPlainText(QStringLiteral("Оплата"));
            return;
        }
        type(w.KEKV[0], QStringLiteral("2210"));
        w.cS[0]->setValue(Currency::parse(amount));
        leave(w.cS[0]);
        w.Notes->setPlainText(QStringLiteral("Оплата 2210"));
        if (k == Kind::Expenditure)
            type(w.nDoc, QStringLiteral("F-1"));
        if (k == Kind::Cash)
            type(w.nDoc, QStringLiteral("C-1"));
    }

    // The order rows of QV.dbf: ND|VZK|S|KEKV|S1|NLSK|NDOC|NDOCU|DATEDOCU|SK|KVK|KPK|KFK|RRAX|PRM1
    QStringList stored() {
        return rows(QStringLiteral(
            "SELECT TRIM(ND), VZK, S, KEKV, S1, NLSK, NDOC, NDOCU, DATEDOCU, SK, KVK, KPK, KFK, RRAX, PRM1 FROM QV"));
    }
};
