// The order on other clients' accounts: its checks in order (passport, then the amount with its
// own text, then the number), its appending builders, and an edit that keeps the stored codes.

#include "PayBaseFixture.h"

namespace {
using Kind = orders::OrderKind;
}

class PayOther : public PayTest {};

TEST_F(PayOther, SaveChecksRunInTheirOrder) {
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(7)}, {"DA", QDate(2024, 2, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 6}}});
    auto w = window(Kind::Other);
    const std::vector<SaveStep> steps = {
        {[&] {
             w->bMFO->setText(paytest::kBankMfo);
             w->bAccount->setText(paytest::badKey());
         },
         "Помилка значення рахунку.", "bMFO"},
        {[&] {
             w->bAccount->setText(paytest::recipient());
             w->bCode->setText("0000000000");
             w->bName->setText("Петренко П.П.");
             w->Notes->setPlainText("Повернення коштів");
         },
         "Не задано номер паспорта фізичної особи, якій не присвоєний ідентифікаційний код !", ""},
        {[&] { w->Dop->setText("#фСН123456#"); }, "Не вірно вказано суму документу.", ""},
        {[&] { w->AmountEdit->setValue(Currency::parse("1200")); },
         "Документ за №7, рахунок " + paytest::kPayer + " раніше введено в базу документів!", "cxBaseNum"},
    };
    checkSaveSteps(*w, steps);
    // No commitment, code, remainder or KEKV question.
    w->cxBaseNum->setValue(8);
    EXPECT_EQ(save(*w), QStringList{"Додано документ за №8 від 15.03.24."});
    EXPECT_EQ(rows("SELECT VZK, S, S1, KEKV, S2, PRM1, DATEDOC, DATEDOCU, RRAX, NDOC, NDOCU FROM QV WHERE VZK = 2"),
              QStringList{"2|1200|1200|0|0|#фСН123456#|2024-03-15|2024-03-15|||"});
}

TEST_F(PayOther, BuildersAppendThePayerAndTheVatWithAPoint) {
    auto w = window(Kind::Other);
    w->AmountEdit->setValue(Currency::parse("1200"));
    w->Notes->setPlainText("Повернення");
    w->sbCreate1Click();
    w->sbCreate1Click();
    EXPECT_EQ(w->Notes->toPlainText(), "ПоверненняЗа Школа №1За Школа №1");
    w->Notes->setPlainText("Повернення");
    w->sbCreate2Click();
    EXPECT_EQ(w->Notes->toPlainText(), "Повернення,ПДВ-200.00грн.");
    EXPECT_FALSE(w->sbCreate->isVisibleTo(w.get()));
    EXPECT_FALSE(w->KEKV[0]->isVisibleTo(w.get()));
    EXPECT_FALSE(w->nDoc->isVisibleTo(w.get()));
}

TEST_F(PayOther, AnEditKeepsTheStoredCodesAndAnotherCodeEmptiesThePassport) {
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(3)}, {"DA", QDate(2024, 3, 1)}, {"NLSA", paytest::kPayer},
                     {"VZK", 2}, {"S", 10.0}, {"S1", 10.0}, {"KVK", 555}, {"KPK", 1234567}, {"KFK", 99}, {"KPOL", 77},
                     {"RRAX", "000000000077"}, {"NDOC", "N-1"}, {"NDOCU", "U-9"}, {"MFO", paytest::kBankMfo.toLongLong()},
                     {"NLSK", paytest::recipient()}, {"KOKPO", "0000000000"}, {"POLUT", "Петренко"},
                     {"NAZ", "Повернення"}, {"PRM1", "#фСН1#"}}});
    reload();
    dm->dxMemR_ZP.first();
    auto e = window(Kind::Other, 0);
    EXPECT_TRUE(e->Dop->isEnabled());
    EXPECT_EQ(e->Dop->text(), "#фСН1#");
    EXPECT_EQ(e->AmountEdit->value(), Currency::parse("10"));
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);
    // Another code: the passport is emptied and closed, and PRM1 is not written.
    e->bCode->setText(paytest::kCode);
    leave(e->bCode);
    EXPECT_FALSE(e->Dop->isEnabled());
    EXPECT_EQ(e->Dop->text(), "");
    e->AmountEdit->setValue(Currency::parse("12"));
    e->acSaveExecute();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(rows("SELECT S, S1, KVK, KPK, KFK, KPOL, RRAX, NDOC, NDOCU, PRM1, KOKPO FROM QV"),
              QStringList{"12|12|555|1234567|99|77|000000000077|N-1|U-9|#фСН1#|" + paytest::kCode});
}
