// The inter-budget transfer window: its checks in their order (the empty KEKV1 refused after the
// amount), its KEKV1 exit, its builders and its row.

#include "PayBaseFixture.h"

namespace {
using Kind = orders::OrderKind;
}

class PaySubv : public PayTest {};

TEST_F(PaySubv, SaveChecksRunInTheirOrder) {
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(7)}, {"DA", QDate(2024, 2, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 7}}});
    auto w = window(Kind::Transfer);
    Settings& s = settings();
    const std::vector<SaveStep> steps = {
        {[&] {}, "Не вказано рахунок одержувача.", ""},
        {[&] {
             w->bMFO->setText(paytest::kBankMfo);
             w->bAccount->setText(paytest::badKey());
         },
         "Помилка значення рахунку.", "bAccount"},
        {[&] { w->bAccount->setText(paytest::recipient()); }, "Не вказано ідентифікаційний код одержувача.", ""},
        {[&] {
             w->bCode->setText(paytest::kCode);
             w->bName->setText("Сільрада");
         },
         "Не вказано призначення платежу.", ""},
        {[&] { w->Notes->setPlainText(QString(170, u'a')); },
         "Ви ввели призначення платежу довжиною 170 символів! Допустима довжина - 160 символів.", "Notes"},
        // No KPK check; no commitment; no passport.
        {[&] {
             w->Notes->setPlainText("Субвенція");
             w->KPK->clear();
             s.VidB = "ТКВМБ";
         },
         "Не вказано код функціональної класифікації!", ""},
        {[&] { s.VidB = "ДБ"; }, "Документ за №7, рахунок " + paytest::kPayer + " раніше введено в базу документів!",
         "cxBaseNum"},
        {[&] { w->cxBaseNum->setValue(8); }, "Не вірно вказано суму документа.", ""},
        {[&] { w->cS[0]->setValue(Currency::parse("600")); }, "Невірний код КЕКВ", "KEKV1"},
        // No "0" exemption: the code must be in the purpose.
        {[&] {
             w->KEKV[0]->setText("2620");
             ui.answer(true);
         },
         "В призначенні платежу помилкове або відсутнє значення КЕКВ: \r\n     2620 \r\nВи бажаєте виправити його?", "Notes"},
    };
    checkSaveSteps(*w, steps);
    // An amount above any commitment passes: there is no remainder test.
    w->cS[0]->setValue(Currency::parse("999999"));
    ui.answer(false);
    save(*w);
    EXPECT_EQ(rows("SELECT TRIM(ND), VZK, S, S1, KEKV, KEKV1, KEKV2, KEKV3, S2, S3, S4, KVK, KPK, NDOC, NDOCU, DATEDOC, "
                   "DATEDOCU FROM QV WHERE VZK = 5"),
              QStringList{"8|5|999999|999999|2620|0|0|0|0|0|0|21|0|||2024-03-15|2024-03-15"});
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(PaySubv, KekvExitWantsABookCodeAndHasNoDuplicateCheck) {
    auto w = window(Kind::Transfer);
    for (const char* code : {"", "0", "9999"}) {
        w->KEKV[0]->setText(code);
        ui.clearShown();
        EXPECT_FALSE(leave(w->KEKV[0])) << code;
        EXPECT_EQ(ui.texts(), QStringList{"Невірний код КЕКВ"});
    }
    w->KEKV[0]->setText("2620");
    EXPECT_TRUE(leave(w->KEKV[0]));
    // The amount: 0 refused; no total to follow.
    ui.clearShown();
    EXPECT_FALSE(leave(w->cS[0]));
    EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
    EXPECT_FALSE(w->Amount->isVisibleTo(w.get()));
    EXPECT_FALSE(w->KEKV[1]->isVisibleTo(w.get()));
    EXPECT_FALSE(w->nDoc->isVisibleTo(w.get()));
    EXPECT_FALSE(w->sbCreate->isVisibleTo(w.get()));
}

TEST_F(PaySubv, BuildersHaveNoAmountAfterTheCode) {
    auto w = window(Kind::Transfer);
    w->KEKV[0]->setText("2620");
    w->cS[0]->setValue(Currency::parse("600"));
    w->Notes->setPlainText("субвенція");
    w->sbCreate1Click();
    EXPECT_EQ(w->Notes->toPlainText(), "#2111010#,#2620#,##,##,#в т.ч.ПДВ-100,00#субвенція");
    w->Notes->setPlainText("субвенція");
    w->sbCreate2Click();
    EXPECT_EQ(w->Notes->toPlainText(), "#2111010#,#2620#,##,##,#без ПДВ#субвенція");
}

TEST_F(PaySubv, AnEditKeepsItsCachesAndStoresTheFundOfItsOwnAccount) {
    auto w = window(Kind::Transfer);
    fillValid(*w);
    w->acSaveExecute();
    reload();
    dm->dxMemR_ZP.first();
    // The register's accounts cache stands elsewhere; the window does not move it at opening.
    dm->dxMemR_ACC.locate("Account", {paytest::kPayerFund4});
    auto e = window(Kind::Transfer, 0);
    EXPECT_EQ(dm->dxMemR_ACC.text("Account"), paytest::kPayerFund4);
    EXPECT_EQ(e->KEKV[0]->text(), "2210");
    EXPECT_EQ(e->cS[0]->value(), Currency::parse("40"));
    EXPECT_EQ(e->kvk->text(), "21");
    e->cS[0]->setValue(Currency::parse("45"));
    e->acSaveExecute();
    EXPECT_EQ(rows("SELECT S, SK FROM QV"), QStringList{"45|1"});
}
