// The expenditure payment-order window: its save's checks in their order with their texts and
// focus, the legal commitment looked up again at the save, the remainder, the KEKV question, the
// field exits, the recipient book's upkeep, the purpose book and builders, the commitment chooser,
// and the number lookup of an edit.

#include "PayBaseFixture.h"

#include "support/KeyPress.h"
#include "support/MouseClick.h"

#include <QApplication>

namespace {
using Kind = orders::OrderKind;
const QString kPassport =
    QStringLiteral("Не задано номер паспорта фізичної особи, якій не присвоєний ідентифікаційний код !");
}  // namespace

class PayOrder : public PayTest {};

// The panels that show the order's codes and total, and the payer's fields, are read as read-only
// fields are: a click on one takes the keys to it, and digits typed then go nowhere, not into the
// slot's amount whose caret was left at its start (Home) nor into the purpose. F4 stores the total
// «Заг.сума» shows.
TEST_F(PayOrder, DigitsTypedAfterAClickOnAValuePanelOrAPayersFieldGoNowhere) {
    auto w = window(Kind::Expenditure);
    fillValid(*w, "100.00");
    ASSERT_TRUE(showActive(w.get()));
    const QString purpose = w->Notes->toPlainText();
    const auto shownText = [](QWidget* p) {
        if (auto* line = qobject_cast<QLineEdit*>(p))
            return line->text();
        return qobject_cast<QLabel*>(p)->text();
    };
    for (QWidget* shown : std::initializer_list<QWidget*>{w->Amount, w->KPK, w->kvk, w->Kpol, w->aMfo, w->apMFO,
                                                          w->aAccount, w->aCode, w->aName, w->OperDate}) {
        SCOPED_TRACE(shown->objectName().toStdString());
        ASSERT_TRUE(shown->isVisible());
        const QString before = shownText(shown);
        for (QWidget* typedIn : {static_cast<QWidget*>(w->cS[0]), static_cast<QWidget*>(w->Notes)}) {
            typedIn->setFocus(Qt::OtherFocusReason);
            pressKey(Qt::Key_Home);
            support::clickAsUser(shown);
            EXPECT_EQ(QApplication::focusWidget(), shown);
            typeText("2");
            EXPECT_EQ(w->cS[0]->value(), Currency::parse("100"));
            EXPECT_EQ(w->Notes->toPlainText(), purpose);
            EXPECT_EQ(shownText(shown), before);
        }
        EXPECT_FALSE(shown->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(w->Amount->text(), "100.00");
    ui.clearShown();
    pressKey(Qt::Key_F4);
    EXPECT_EQ(rows("SELECT S, S1 FROM QV"), QStringList{"100|100"}) << ui.texts().join('/').toStdString();
    w->hide();
}

TEST_F(PayOrder, SaveChecksRunInTheirOrderWithTheirTextsAndFocus) {
    // The number 7 is taken this year.
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(7)}, {"DA", QDate(2024, 1, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 2}}});
    reload();
    Settings& s = settings();
    auto w = window(Kind::Expenditure);
    const auto activateWith = [&](QString Settings::*key, const QString& value) {
        s.*key = value;
        w->FormActivate();
    };
    const QString nameA = s.NameA, edrpou = s.EDRPOU, nameR = s.NameR;
    const std::vector<SaveStep> steps = {
        {[&] { activateWith(&Settings::NameA, ""); }, "Не вказано МФО банку платника.", ""},
        {[&] {
             activateWith(&Settings::NameA, nameA);
             w->aAccount->clear();
         },
         "Не вказано рахунок платника.", ""},
        {[&] { w->aAccount->setText(paytest::kPayer); }, "Не вказано рахунок одержувача.", ""},
        {[&] {
             w->bMFO->setText(paytest::kBankMfo);
             w->bAccount->setText(paytest::badKey());
         },
         "Помилка значення рахунку.", "bMFO"},
        {[&] {
             w->bAccount->setText(paytest::recipient());
             activateWith(&Settings::EDRPOU, "");
         },
         "Не вказано ідентифікаційний код платника.", ""},
        {[&] {
             activateWith(&Settings::EDRPOU, edrpou);
             activateWith(&Settings::NameR, "");
         },
         "Не вказано назву платника (налаштування).", ""},
        {[&] { activateWith(&Settings::NameR, nameR); }, "Не вказано ідентифікаційний код одержувача.", ""},
        {[&] { w->bCode->setText(paytest::kCode); }, "Не вказано назву одержувача.", ""},
        {[&] { w->bName->setText("ТОВ Постачальник"); }, "Не вказано призначення платежу.", ""},
        {[&] { w->Notes->setPlainText(QString(161, u'я')); },
         "Ви ввели призначення платежу довжиною 161 символів! Допустима довжина - 160 символів.", "Notes"},
        {[&] {
             w->Notes->setPlainText("Оплата");
             w->KEKV[0]->setText("2210");
         },
         "Не вказано номер фінансового зобов\"язання.", ""},
        // Typed and never left: the save looks it up itself.
        {[&] { w->nDoc->setText("F-9"); }, "Не вірно введено номер фінансового зобов\"язання!", "nDoc"},
        // Typed and never left, a number of one commitment: the save dates the order by it and
        // stops there, for the user to see the date.
        {[&] { w->nDoc->setText("F-1"); }, "", "DateDoc"},
        {[&] { w->KPK->clear(); }, "Не вказано код програмної класифікації!", ""},
        {[&] {
             w->KPK->setText("2111010");
             s.VidB = "ТКВМБ";
         },
         "Не вказано код функціональної класифікації!", ""},
        {[&] {
             s.VidB = "ДБ";
             w->bCode->setText("0000000000");
             w->Dop->setText("СН123456");
         },
         kPassport, ""},
        {[&] { w->bCode->setText(paytest::kCode); },
         "Документ за №7, рахунок " + paytest::kPayer + " раніше введено в базу документів!", "cxBaseNum"},
        {[&] { w->cxBaseNum->setValue(8); }, "Не вірно вказано суму документа.", ""},
        {[&] {
             w->cS[0]->setValue(Currency::parse("100.01"));
             leave(w->cS[0]);
         },
         "УВАГА! Залишок коштiв фінзобов\"язання док.№ F-1 складає:\r\n    КЕКВ 2210:  100.00 грн.", ""},
        {[&] {
             w->cS[0]->setValue(Currency::parse("100.00"));
             leave(w->cS[0]);
             ui.answer(true);
         },
         "В призначенні платежу помилкове або відсутнє значення КЕКВ: \r\n     2210 \r\nВи бажаєте виправити його?",
         "Notes"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].before();
        EXPECT_EQ(save(*w), steps[i].text.isEmpty() ? QStringList() : QStringList{steps[i].text});
        if (!steps[i].focus.isEmpty()) {
            EXPECT_EQ(w->focusWidget()->objectName(), steps[i].focus);
        }
        EXPECT_EQ(rows("SELECT ND FROM QV").size(), 1);
    }
    // No to the question stores the order as it is.
    ui.answer(false);
    save(*w);
    EXPECT_EQ(rows("SELECT TRIM(ND), NAZ, S, NDOC, NDOCU FROM QV WHERE VZK = 6"), QStringList{"8|Оплата|100|F-1|U-1"});
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(PayOrder, CommitmentNumberIsNeededUnlessSlotOneIsFreeOfIt) {
    const struct {
        const char* kekv;
        bool stored;
    } cases[] = {{"0", true}, {"2620", true}, {"3220", true}, {"2210", false}};
    int number = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kekv);
        auto w = window(Kind::Expenditure);
        fillValid(*w);
        w->cxBaseNum->setValue(++number);
        w->nDoc->clear();
        w->KEKV[0]->setText(c.kekv);
        w->Notes->setPlainText(QStringLiteral("Оплата %1").arg(c.kekv));
        ui.clearShown();
        w->acSaveExecute();
        if (c.stored) {
            EXPECT_EQ(rows(QStringLiteral("SELECT NDOC, NDOCU, DATEDOCU FROM QV WHERE TRIM(ND) = '%1'").arg(number)),
                      QStringList{"||2024-03-15"});
        } else {
            EXPECT_EQ(ui.texts(), QStringList{"Не вказано номер фінансового зобов\"язання."});
        }
    }
}

TEST_F(PayOrder, TheLegalCommitmentIsThatOfTheCommitmentNamedAtTheSave) {
    auto w = window(Kind::Expenditure);
    fillValid(*w);  // commitment F-1 chosen by its exit: legal U-1
    w->acSaveExecute();
    // The next order names F-2, typed without leaving the field, and F4 is pressed there.
    w->KEKV[0]->setText("2210");
    type(w->bMFO, paytest::kBankMfo);
    type(w->bAccount, paytest::recipient());
    type(w->bCode, paytest::kCode);
    type(w->bName, "ТОВ Постачальник");
    w->cS[0]->setValue(Currency::parse("10"));
    leave(w->cS[0]);
    w->Notes->setPlainText("Оплата 2210");
    w->nDoc->setText("F-2");
    w->nDoc->setFocus();
    // Its check dates the order by F-2: the save stops for the user to see the date, the next stores.
    w->acSave->trigger();
    EXPECT_EQ(w->DateDoc->date(), QDate(2024, 2, 16));
    EXPECT_EQ(rows("SELECT ND FROM QV").size(), 1);
    w->acSave->trigger();
    EXPECT_EQ(rows("SELECT TRIM(ND), NDOC, NDOCU, DATEDOCU FROM QV"),
              (QStringList{"7|F-1|U-1|2024-01-10", "8|F-2|U-2|2024-02-11"}));
    // An unknown number is refused with the exit's text, the focus on it.
    fillValid(*w);
    w->nDoc->setText("F-404");
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Не вірно введено номер фінансового зобов\"язання!"});
    EXPECT_EQ(w->focusWidget(), w->nDoc);
    EXPECT_EQ(rows("SELECT ND FROM QV").size(), 2);
}

TEST_F(PayOrder, RemainderOfTheCommitmentCountsTheEditedOrdersOwnAmount) {
    // 100.00 passes, 100.01 does not.
    auto w = window(Kind::Expenditure);
    fillValid(*w, "100.01");
    ui.clearShown();
    w->acSaveExecute();
    EXPECT_EQ(ui.texts(), QStringList{"УВАГА! Залишок коштiв фінзобов\"язання док.№ F-1 складає:\r\n    КЕКВ 2210:  100.00 грн."});
    fillValid(*w, "60.00");
    w->acSaveExecute();
    EXPECT_EQ(rows("SELECT S FROM QV"), QStringList{"60"});
    // Its edit: 40.00 left, plus its own 60.00.
    reload();
    dm->dxMemR_ZP.first();
    for (const char* amount : {"100.01", "100.00"}) {
        auto e = window(Kind::Expenditure, 0);
        EXPECT_EQ(e->loaded[0], Currency::parse("60"));
        e->cS[0]->setValue(Currency::parse(amount));
        leave(e->cS[0]);
        ui.clearShown();
        e->acSaveExecute();
        if (QString(amount) == "100.01")
            EXPECT_EQ(ui.texts(), QStringList{"УВАГА! Залишок коштiв фінзобов\"язання док.№ F-1 складає:\r\n    КЕКВ 2210:  40.00 грн."});
        else
            EXPECT_EQ(e->result(), QDialog::Accepted);
    }
    EXPECT_EQ(rows("SELECT S, S1 FROM QV"), QStringList{"100|100"});
    // An account of fund 4 has no remainder test.
    reg.Account = paytest::kPayerFund4;
    fill("FINZB.dbf", {commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "100.00", paytest::kPayerFund4)});
    auto f = window(Kind::Expenditure);
    fillValid(*f, "5000");
    ui.clearShown();
    f->acSaveExecute();
    EXPECT_EQ(rows(QStringLiteral("SELECT S, SK FROM QV WHERE NLSA = '%1'").arg(paytest::kPayerFund4)), QStringList{"5000|4"});
}

TEST_F(PayOrder, SlotsExitsAndTheTotal) {
    auto w = window(Kind::Expenditure);
    // "0" passes unchecked; an empty KEKV1 fails the book and equals an empty slot.
    w->KEKV[0]->setText("0");
    EXPECT_TRUE(leave(w->KEKV[0]));
    w->KEKV[0]->clear();
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[0]));
    EXPECT_EQ(ui.texts(), (QStringList{"Невірний код КЕКВ!", "Забороняється повторно вводити КЕКВ!"}));
    w->KEKV[0]->setText("2210");
    EXPECT_TRUE(leave(w->KEKV[0]));
    // Slots 2..4 may stay empty or "0"; the same code twice is refused on the later.
    w->KEKV[1]->setText("0");
    EXPECT_TRUE(leave(w->KEKV[1]));
    w->KEKV[1]->setText("2210");
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[1]));
    EXPECT_EQ(ui.texts(), QStringList{"Забороняється повторно вводити КЕКВ!"});
    w->KEKV[1]->setText("9999");
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[1]));
    EXPECT_EQ(ui.texts(), QStringList{"Невірний код КЕКВ!"});
    w->KEKV[1]->clear();
    // Amounts: 0 in slot 1 is refused and leaves the total alone.
    ui.clearShown();
    EXPECT_FALSE(leave(w->cS[0]));
    EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
    EXPECT_EQ(w->Amount->text(), "0.00");
    w->cS[0]->setValue(Currency::parse("100"));
    EXPECT_TRUE(leave(w->cS[0]));
    w->cS[1]->setValue(Currency::parse("50"));
    ui.clearShown();
    EXPECT_FALSE(leave(w->cS[1]));
    EXPECT_EQ(ui.texts(), QStringList{"Відсутній КЕКВ при заданій сумі!"});
    EXPECT_EQ(w->focusWidget(), w->KEKV[1]);
    EXPECT_EQ(w->Amount->text(), "150.00");
    w->cS[0]->setValue(Currency::parse("80"));
    leave(w->cS[0]);
    EXPECT_EQ(w->Amount->text(), "130.00");
}

TEST_F(PayOrder, TheStoredTotalIsTheSumOfTheSlotsAndANegativeSlotIsRefused) {
    fill("FINZB.dbf", {commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "1000.00"),
                       commitment("F-1", "U-1", QDate(2024, 1, 10), 2240, "1000.00")});
    auto w = window(Kind::Expenditure);
    fillValid(*w, "1000.01");
    // The pick puts the commitment's remainder into slot 1; slot 2 keeps what it held.
    w->KEKV[1]->setText("2240");
    w->cS[1]->setValue(Currency::parse("50"));
    leave(w->cS[1]);
    EXPECT_EQ(w->Amount->text(), "1050.01");
    ui.onModal("frmFinzb", [&](QDialog*) {
        w->dxMemR_ZFP->locate("KEKV", {2210});
        return int(QDialog::Accepted);
    });
    w->SpeedButton1Click();
    EXPECT_EQ(w->cS[0]->value(), Currency::parse("1000"));
    EXPECT_EQ(w->Amount->text(), "1050.00");
    // Slot 1 typed over and saved with F4 from inside it: the total follows.
    w->Notes->setPlainText("Оплата 2210 2240");
    w->cS[0]->setFocus();
    w->cS[0]->setValue(Currency::parse("949.96"));
    EXPECT_EQ(w->Amount->text(), "999.96");
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(rows("SELECT S, S1, S2 FROM QV"), QStringList{"999.96|949.96|50"}) << ui.texts().join('/').toStdString();

    // A negative slot: refused on leaving it and by F4 from inside it or from another field.
    fillValid(*w, "100");
    w->KEKV[1]->setText("2240");
    w->cS[1]->setValue(Currency::parse("-30"));
    w->Notes->setPlainText("Оплата 2210 2240");
    ui.clearShown();
    EXPECT_FALSE(leave(w->cS[1]));
    EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
    for (QWidget* from : {static_cast<QWidget*>(w->cS[1]), static_cast<QWidget*>(w->BaseDate)}) {
        from->setFocus();
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
        EXPECT_EQ(w->focusWidget(), w->cS[1]);
    }
    EXPECT_EQ(rows("SELECT S FROM QV"), QStringList{"999.96"});
    // Slot 1 negative is refused as a zero one is.
    w->cS[1]->setValue(Currency());
    w->cS[0]->setValue(Currency::parse("-5"));
    ui.clearShown();
    EXPECT_FALSE(leave(w->cS[0]));
    EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
}

TEST_F(PayOrder, AnEditKeepsTheFundAndCommitmentOfItsOwnRowWhateverFundTheRegisterShows) {
    auto w = window(Kind::Expenditure);
    fillValid(*w, "60.00");
    w->acSaveExecute();
    ASSERT_EQ(rows("SELECT S, SK, NDOC, NDOCU FROM QV"), QStringList{"60|1|F-1|U-1"});
    // The register loaded on fund 1, then switched to fund 0 without reloading: its cache of
    // accounts holds fund 0 only.
    reg.FundDigit = QStringLiteral("0");
    load(dm->dxMemR_ACC, QStringLiteral("SELECT Sk, Account, Naz, Kpk, Tag FROM Accounts WHERE Sk = 0"));
    reload();
    dm->dxMemR_ZP.first();
    // 40.00 is left of F-1, plus the order's own 60.00: 100.01 is refused, F4 from the amount.
    auto e = window(Kind::Expenditure, 0);
    e->cS[0]->setFocus();
    e->cS[0]->setValue(Currency::parse("100.01"));
    ui.clearShown();
    e->acSave->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"УВАГА! Залишок коштiв фінзобов\"язання док.№ F-1 складає:\r\n    КЕКВ 2210:  40.00 грн."});
    EXPECT_EQ(rows("SELECT S, SK, NDOC, NDOCU FROM QV"), QStringList{"60|1|F-1|U-1"});
    e->cS[0]->setValue(Currency::parse("100.00"));
    ui.clearShown();
    e->acSave->trigger();
    EXPECT_EQ(e->result(), QDialog::Accepted) << ui.texts().join('/').toStdString();
    EXPECT_EQ(rows("SELECT S, SK, NDOC, NDOCU FROM QV"), QStringList{"100|1|F-1|U-1"});
}

TEST_F(PayOrder, ATypedCommitmentNumberTakesTheCommitmentsDateAndSeveralOpenTheChooser) {
    auto w = window(Kind::Expenditure);
    fillValid(*w, "10.00");
    // F-1 is dated five days after its legal commitment of 10.01.
    EXPECT_EQ(w->DateDoc->date(), QDate(2024, 1, 15));
    w->acSaveExecute();
    EXPECT_EQ(rows("SELECT NDOC, DATEDOC FROM QV"), QStringList{"F-1|2024-01-15"});
    // F-1 again with another date: typing the number opens the chooser on it, and the pick dates it.
    fill("FINZB.dbf", {commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "100.00"),
                       commitment("F-1", "U-9", QDate(2024, 3, 1), 2210, "300.00")});
    int listed = 0;
    ui.onModal("frmFinzb", [&](QDialog*) {
        listed = w->dxMemR_ZFP->rowCount();
        w->dxMemR_ZFP->locate("DATEDOCR", {QDate(2024, 3, 6)});
        return int(QDialog::Accepted);
    });
    ui.clearShown();
    fillValid(*w, "10.00");  // typing F-1 and leaving it opens the chooser
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(w->DateDoc->date(), QDate(2024, 3, 6));
    EXPECT_EQ(w->LegalDocNo, "U-9");
    w->Notes->setPlainText("Оплата 2210");
    w->cS[0]->setValue(Currency::parse("10"));
    w->acSaveExecute();
    EXPECT_EQ(rows("SELECT NDOC, NDOCU, DATEDOC FROM QV"),
              (QStringList{"F-1|U-1|2024-01-15", "F-1|U-9|2024-03-06"}))
        << ui.texts().join('/').toStdString();
}

// F4 from the number of two commitments: its check opens the chooser, and the pick fills in the
// recipient, slot 1 with that commitment's remainder and the date. The save stops there for the
// user to see it; the next F4 stores it. Closed without a pick, the number is refused, whether F4
// was pressed in it or elsewhere, and never stored with a date that names neither commitment; nor
// does the date a new order starts with (today) choose one of them.
TEST_F(PayOrder, F4FromANumberOfSeveralCommitmentsStoresOnlyThePickTheUserHasSeen) {
    // Dated 15.01 and today, 15.03.
    fill("FINZB.dbf", {commitment("ФЗ-20", "U-1", QDate(2024, 1, 10), 2210, "700.00"),
                       commitment("ФЗ-20", "U-2", QDate(2024, 3, 10), 2210, "1000.00")});
    auto w = window(Kind::Expenditure);
    int chooserRuns = 0;
    bool pick = false;
    ui.onModal("frmFinzb", [&](QDialog*) {
        ++chooserRuns;
        if (!pick)
            return int(QDialog::Rejected);
        w->dxMemR_ZFP->locate("DATEDOCR", {QDate(2024, 1, 15)});
        return int(QDialog::Accepted);
    });
    const auto typeOrder = [&] {
        type(w->bMFO, paytest::kBankMfo);
        type(w->bAccount, paytest::recipient());
        type(w->bCode, paytest::kCode);
        type(w->bName, "ТОВ Постачальник");
        type(w->KEKV[0], "2210");
        w->cS[0]->setValue(Currency::parse("10.00"));
        leave(w->cS[0]);
        w->Notes->setPlainText("Оплата 2210 10,00");
        w->nDoc->setText("ФЗ-20");
    };
    typeOrder();
    ASSERT_EQ(w->DateDoc->date(), QDate(2024, 3, 15));

    // The chooser closed with Esc.
    for (QWidget* from : {static_cast<QWidget*>(w->nDoc), static_cast<QWidget*>(w->BaseDate)}) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->setFocus();
        ui.clearShown();
        chooserRuns = 0;
        w->acSave->trigger();
        EXPECT_EQ(ui.texts(), QStringList{"Не вірно введено номер фінансового зобов\"язання!"});
        EXPECT_EQ(w->focusWidget(), w->nDoc);
        EXPECT_EQ(w->DateDoc->date(), QDate(2024, 3, 15));
        EXPECT_EQ(w->cS[0]->value(), Currency::parse("10"));
        // The check of the field opens the chooser; the save's own look only refuses.
        EXPECT_EQ(chooserRuns, from == w->nDoc ? 1 : 0);
        EXPECT_TRUE(stored().isEmpty());
    }

    // A pick: nothing is stored until the user has seen what it filled in.
    pick = true;
    chooserRuns = 0;
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_TRUE(stored().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_EQ(w->cS[0]->value(), Currency::parse("700"));
    EXPECT_EQ(w->DateDoc->date(), QDate(2024, 1, 15));
    EXPECT_EQ(w->focusWidget(), w->nDoc);
    // The second F4 finds the number settled by the pick: no chooser, the order is stored.
    w->acSave->trigger();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(rows("SELECT S, S1, NDOC, DATEDOC, NDOCU FROM QV"), QStringList{"700|700|ФЗ-20|2024-01-15|U-1"})
        << ui.texts().join('/').toStdString();
    // The next order of the same number starts on today's date again: the chooser, not U-2.
    ASSERT_EQ(w->DateDoc->date(), QDate(2024, 3, 15));
    typeOrder();
    pick = false;
    chooserRuns = 0;
    w->nDoc->setFocus();
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(ui.texts(), QStringList{"Не вірно введено номер фінансового зобов\"язання!"});
    EXPECT_EQ(stored().size(), 1);
}

// An amount in slots 2 to 4 without its code is refused at the save with the text its exit gives,
// the focus on the code, whatever field F4 was pressed in: nothing is stored under code 0.
TEST_F(PayOrder, ASlotAmountWithoutItsKekvIsRefusedAtTheSave) {
    for (const Kind kind : {Kind::Expenditure, Kind::Cash}) {
        for (int slot = 1; slot < 4; ++slot) {
            SCOPED_TRACE(QStringLiteral("%1 slot %2").arg(int(kind)).arg(slot + 1).toStdString());
            auto w = window(kind);
            fillValid(*w, "10.00");
            w->cS[slot]->setValue(Currency::parse("20.00"));
            EXPECT_FALSE(leave(w->cS[slot]));
            ui.clearShown();
            // F4 from the code field the exit sent the focus to, and from the amount.
            for (QWidget* from : {static_cast<QWidget*>(w->KEKV[slot]), static_cast<QWidget*>(w->cS[slot])}) {
                from->setFocus();
                ui.clearShown();
                w->acSave->trigger();
                EXPECT_EQ(ui.texts(), QStringList{"Відсутній КЕКВ при заданій сумі!"});
                EXPECT_EQ(w->focusWidget(), w->KEKV[slot]);
            }
            w->KEKV[slot]->setText("0");
            ui.clearShown();
            w->acSaveExecute();
            EXPECT_EQ(ui.texts(), QStringList{"Відсутній КЕКВ при заданій сумі!"});
            EXPECT_TRUE(stored().isEmpty());
        }
    }
}

TEST_F(PayOrder, ACommitmentNumberWithTheUkrainianIFindsItsStoredCommitment) {
    // The commitments store "і" as the Latin letter; the user types the Ukrainian one.
    fill("FINZB.dbf", {commitment("Дог-i/15", "Ю-i/1", QDate(2024, 1, 10), 2210, "100.00")});
    auto w = window(Kind::Expenditure);
    fillValid(*w, "60.00");
    type(w->nDoc, "Дог-і/15");
    EXPECT_EQ(w->LegalDocNo, "Ю-i/1");
    ui.clearShown();
    w->acSaveExecute();
    EXPECT_EQ(rows("SELECT S, NDOC, NDOCU FROM QV"), QStringList{"60|Дог-i/15|Ю-i/1"}) << ui.texts().join('/').toStdString();
    // The remainder counts that order: 40.00 left.
    fillValid(*w, "40.01");
    type(w->nDoc, "Дог-і/15");
    ui.clearShown();
    w->acSaveExecute();
    EXPECT_EQ(ui.texts(), QStringList{"УВАГА! Залишок коштiв фінзобов\"язання док.№ Дог-і/15 складає:\r\n    КЕКВ 2210:  40.00 грн."});
    EXPECT_EQ(rows("SELECT S FROM QV"), QStringList{"60"});
}

TEST_F(PayOrder, RecipientExits) {
    auto w = window(Kind::Expenditure);
    ui.clearShown();
    EXPECT_FALSE(leave(w->bMFO));
    w->bMFO->setText("999999");
    EXPECT_FALSE(leave(w->bMFO));
    EXPECT_EQ(ui.texts(), (QStringList{"Невірний код МФО", "Невірний код МФО"}));
    EXPECT_EQ(w->focusWidget(), w->bMFO);
    EXPECT_TRUE(dm->dxMemR_OTR.isEmpty());
    w->bMFO->setText(" " + paytest::kBankMfo + " ");
    EXPECT_TRUE(leave(w->bMFO));
    EXPECT_EQ(w->bMFO->text(), paytest::kBankMfo);
    EXPECT_EQ(w->bpMFO->text(), "АТ Банк");
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);
    // Exactly five characters are an incomplete account; four or six are not.
    for (const char* account : {"1234", "12345", "123456"}) {
        w->bAccount->setText(account);
        ui.clearShown();
        leave(w->bAccount);
        EXPECT_EQ(ui.texts().contains("Не повністю заданий рахунок!"), QString(account).size() == 5) << account;
    }
    // An unknown account with a bad key: the focus goes to the bank.
    w->bAccount->setText(paytest::badKey());
    ui.clearShown();
    EXPECT_FALSE(leave(w->bAccount));
    EXPECT_EQ(ui.texts(), QStringList{"Помилка значення рахунку!"});
    EXPECT_EQ(w->focusWidget(), w->bMFO);
    // A known account and code: the book's name.
    w->bAccount->setText(paytest::recipient());
    w->bCode->setText(paytest::kCode);
    EXPECT_TRUE(leave(w->bAccount));
    EXPECT_EQ(w->bName->text(), "ТОВ Постачальник");
    // The code: a bad check digit is refused; "0000000000" opens the passport.
    w->bCode->setText("12345670");
    ui.clearShown();
    EXPECT_FALSE(leave(w->bCode));
    EXPECT_EQ(ui.texts(), QStringList{"Помилка в ідентифікаційному коді одержувача"});
    w->bCode->setText("0000000000");
    leave(w->bCode);
    EXPECT_TRUE(w->Dop->isEnabled());
    w->Dop->setText(" СН 123456 ");
    ui.clearShown();
    EXPECT_FALSE(leave(w->Dop));
    EXPECT_EQ(w->Dop->text(), "СН123456");
    EXPECT_EQ(ui.texts(), QStringList{kPassport});
    w->Dop->setText("#фСН123456#");
    EXPECT_TRUE(leave(w->Dop));
    w->bCode->setText(paytest::kCode);
    leave(w->bCode);
    EXPECT_FALSE(w->Dop->isEnabled());
    EXPECT_EQ(w->Dop->text(), "");
    // The purpose: trimmed, line breaks removed, kept as the previous purpose.
    w->Notes->setPlainText("  Оплата\r\nза товар  ");
    EXPECT_TRUE(leave(w->Notes));
    EXPECT_EQ(w->Notes->toPlainText(), "Оплатаза товар");
    EXPECT_EQ(reg.LastPurpose, "Оплатаза товар");
}

TEST_F(PayOrder, RecipientBookKeepsWholeRecipientsAndAgreesWithItsCache) {
    auto w = window(Kind::Expenditure);
    type(w->bMFO, paytest::kBankMfo);
    const QString account = paytest::recipient2();
    const auto book = [&] {
        return RefBookTest::rows(QStringLiteral("SELECT Scep, Kokpo, Polut FROM Otrim WHERE Scep = '%1'").arg(account));
    };
    const auto cache = [&] {
        QStringList out;
        for (int r = 0; r < dm->dxMemR_OTR.rowCount(); ++r)
            if (dm->dxMemR_OTR.value(r, "Scep").toString() == account)
                out << dm->dxMemR_OTR.value(r, "Scep").toString() + "|" + dm->dxMemR_OTR.value(r, "Kokpo").toString() +
                           "|" + dm->dxMemR_OTR.value(r, "Polut").toString();
        return out;
    };
    // Without a code nothing is added.
    w->bAccount->setText(account);
    w->bName->setText("Новий одержувач");
    EXPECT_TRUE(leave(w->bName));
    EXPECT_EQ(book(), QStringList{});
    EXPECT_EQ(cache(), QStringList{});
    // A failing INSERT leaves the cache as the book.
    w->bCode->setText(paytest::kOtherCode);
    auto readOnly = std::make_unique<sql::Connection>(folder + "/NDI", sql::Connection::ReadOnly);
    module->setConnections(readOnly.get(), data.get());
    ui.clearShown();
    leave(w->bName);
    module->setConnections(ndi.get(), data.get());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(cache(), QStringList{});
    // Whole: added to both, the name with the Latin i.
    w->bName->setText("Ліцей");
    leave(w->bName);
    EXPECT_EQ(book(), QStringList{account + "|" + paytest::kOtherCode + "|Лiцей"});
    EXPECT_EQ(cache(), QStringList{account + "|" + paytest::kOtherCode + "|Ліцей"});
    // A failing rename gives the cache row its old name back.
    w->bName->setText("Гімназія");
    module->setConnections(readOnly.get(), data.get());
    ui.clearShown();
    leave(w->bName);
    module->setConnections(ndi.get(), data.get());
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(cache(), QStringList{account + "|" + paytest::kOtherCode + "|Ліцей"});
    // A rename that works changes both.
    leave(w->bName);
    EXPECT_EQ(book(), QStringList{account + "|" + paytest::kOtherCode + "|Гiмназiя"});
    EXPECT_EQ(cache(), QStringList{account + "|" + paytest::kOtherCode + "|Гімназія"});
}

TEST_F(PayOrder, PurposeBookAndPreviousPurpose) {
    auto w = window(Kind::Expenditure);
    // Two purposes stored one after the other get numbers of their own.
    for (const char* text : {"Перше призначення", "Друге призначення"}) {
        w->Notes->setPlainText(QString::fromUtf8(text) + "\r\n");
        ui.answer(true);
        ui.clearShown();
        w->sbSaveClick();
        EXPECT_EQ(ui.texts(), QStringList{"Ви бажаєте внести призначення \r\nплатежу в довідник?"});
    }
    ui.answer(false);
    w->sbSaveClick();
    EXPECT_EQ(RefBookTest::rows("SELECT Nom, Nap, Nomg FROM Bnp"),
              (QStringList{"1|Оплата за товари|0", "2|Перше призначення|0", "3|Друге призначення|0"}));
    EXPECT_EQ(dm->dxMemR_BNP.rowCount(), 3);
    // A failing INSERT takes the cache row back.
    auto readOnly = std::make_unique<sql::Connection>(folder + "/NDI", sql::Connection::ReadOnly);
    module->setConnections(readOnly.get(), data.get());
    ui.answer(true);
    EXPECT_FALSE(ia::guarded([&] { w->sbSaveClick(); }));
    module->setConnections(ndi.get(), data.get());
    EXPECT_EQ(dm->dxMemR_BNP.rowCount(), 3);
    // sbOpen appends the chosen purpose; sbAdd puts the previous one back.
    dm->dxMemR_BNP.first();
    ui.onModal([](QDialog*) { return int(QDialog::Accepted); });
    w->Notes->setPlainText("Рахунок 5. ");
    w->sbOpenClick();
    EXPECT_EQ(w->Notes->toPlainText(), "Рахунок 5. Оплата за товари");
    reg.LastPurpose = "Попереднє";
    w->sbAddClick();
    EXPECT_EQ(w->Notes->toPlainText(), "Попереднє");
}

TEST_F(PayOrder, Builders) {
    auto w = window(Kind::Expenditure);
    w->KPK->setText("2111");
    w->KEKV[0]->setText("2240");
    w->cS[0]->setValue(Currency::parse("1200.50"));
    leave(w->cS[0]);
    w->Notes->setPlainText("за договором");
    w->sbCreate1Click();
    EXPECT_EQ(w->Notes->toPlainText(), "#0002111#,#2240-1200,50#,##,##,#в т.ч.ПДВ-200,08#за договором");
    w->Notes->setPlainText("за договором");
    w->sbCreate2Click();
    EXPECT_EQ(w->Notes->toPlainText(), "#0002111#,#2240-1200,50#,##,##,#без ПДВ#за договором");
    w->sbCreateClick();
    EXPECT_EQ(w->Notes->toPlainText(), "*;101; ;КПКВК 0002111 КЕКВ 2240-1200,50");
}

TEST_F(PayOrder, ChooserListsTheAccountsCommitmentsAndTakesThePick) {
    auto w = window(Kind::Expenditure);
    // Without an account.
    w->aAccount->clear();
    ui.clearShown();
    w->SpeedButton1Click();
    EXPECT_EQ(ui.texts(), QStringList{"Для перегляду фінансових зобов\"язань потрібно задати рахунок!"});
    // An account without commitments.
    w->aAccount->setText(paytest::kPayerFund4);
    ui.clearShown();
    w->SpeedButton1Click();
    EXPECT_EQ(ui.texts(), QStringList{"Відсутні фінансові зобов\"язання по рахунку " + paytest::kPayerFund4});
    // The pick: the second commitment (F-2) with its remainder, whatever slot 2 holds.
    w->aAccount->setText(paytest::kPayer);
    w->KEKV[1]->setText("2240");
    w->cS[1]->setValue(Currency::parse("7"));
    leave(w->cS[1]);
    int listed = 0;
    ui.onModal("frmFinzb", [&](QDialog*) {
        listed = w->dxMemR_ZFP->rowCount();
        w->dxMemR_ZFP->locate("NDOCF", {"F-2"});
        return int(QDialog::Accepted);
    });
    w->SpeedButton1Click();
    EXPECT_EQ(listed, 3);  // the treasury's cash commitment is the payer's too
    EXPECT_EQ(w->nDoc->text(), "F-2");
    EXPECT_EQ(w->DateDoc->date(), QDate(2024, 2, 16));
    EXPECT_EQ(w->KEKV[0]->text(), "2210");
    EXPECT_EQ(w->cS[0]->value(), Currency::parse("500"));
    EXPECT_EQ(w->Amount->text(), "507.00");  // slot 2 keeps its amount, and the total counts it
    EXPECT_EQ(w->bAccount->text(), paytest::recipient());
    EXPECT_EQ(w->bCode->text(), paytest::kCode);
    EXPECT_EQ(w->bMFO->text(), paytest::kBankMfo);
    EXPECT_EQ(w->bpMFO->text(), "АТ Банк");
    EXPECT_EQ(w->bName->text(), "ТОВ Постачальник");
    EXPECT_EQ(w->kvk->text(), "21");
    EXPECT_EQ(w->LegalDocNo, "U-2");
    EXPECT_EQ(w->LegalDocDate, QDate(2024, 2, 11));
    EXPECT_EQ(w->dxMemR_ZFP->fieldCount(), 0);
    // The pick counts as the number's lookup: the save does not ask again.
    w->Notes->setPlainText("Оплата 2210 2240");
    w->cS[1]->setValue(Currency());
    w->KEKV[1]->clear();
    w->acSaveExecute();
    EXPECT_EQ(rows("SELECT NDOC, NDOCU, S FROM QV"), QStringList{"F-2|U-2|500"});
    // A cancelled pick changes nothing.
    ui.onModal("frmFinzb", [](QDialog*) { return int(QDialog::Rejected); });
    w->SpeedButton1Click();
    EXPECT_EQ(w->nDoc->text(), "");
}

TEST_F(PayOrder, ChooserThatCannotReadItsTablesSaysSoAndChangesNothing) {
    auto w = window(Kind::Expenditure);
    QFile::remove(schema::tablePath(*schema::findTable("ZfinzbP1.Dbf"), folder));
    w->nDoc->setText("keep");
    ui.clearShown();
    w->SpeedButton1Click();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
    EXPECT_EQ(w->nDoc->text(), "keep");
}

TEST_F(PayOrder, AnEditLooksTheNumberUpOnlyWhenItOrItsYearChanged) {
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(7)}, {"DA", QDate(2023, 6, 1)}, {"NLSA", paytest::kPayer}, {"VZK", 2}},
                    {{"OP", 0}, {"ND", docs::padDocNo(9)}, {"DA", QDate(2024, 1, 9)}, {"NLSA", paytest::kPayer}, {"VZK", 6}}});
    auto w = window(Kind::Expenditure);
    fillValid(*w);  // order 7 of 2024
    w->acSaveExecute();
    reload();
    dm->dxMemR_ZP.last();
    auto e = window(Kind::Expenditure, 0);
    EXPECT_EQ(e->cxBaseNum->value(), 7);
    EXPECT_EQ(e->nDoc->text(), "F-1");
    EXPECT_EQ(e->LegalDocNo, "U-1");
    // Kept number, kept year: not looked up. Moved into 2023, where 7 is taken: refused.
    e->BaseDate->setDate(QDate(2023, 12, 30));
    ui.clearShown();
    e->acSaveExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Документ за №7, рахунок " + paytest::kPayer + " раніше введено в базу документів!"});
    // Number 9 is taken in 2024.
    e->BaseDate->setDate(QDate(2024, 3, 1));
    e->cxBaseNum->setValue(9);
    ui.clearShown();
    e->acSaveExecute();
    EXPECT_EQ(ui.texts(), QStringList{"Документ за №9, рахунок " + paytest::kPayer + " раніше введено в базу документів!"});
    e->cxBaseNum->setValue(7);
    e->acSaveExecute();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_EQ(rows("SELECT TRIM(ND), DA, VZK FROM QV"),
              (QStringList{"7|2023-06-01|2", "9|2024-01-09|6", "7|2024-03-01|6"}));
}

TEST_F(PayOrder, AnEditedOrderMovesThePickersCachesToItsCodes) {
    auto w = window(Kind::Expenditure);
    fillValid(*w);
    w->acSaveExecute();
    reload();
    dm->dxMemR_ZP.first();
    dm->dxMemR_ZPK.first();
    dm->dxMemR_ZPB.first();
    dm->dxMemR_ACC.last();
    auto e = window(Kind::Expenditure, 0);
    EXPECT_EQ(dm->dxMemR_ZPK.integer("Kekv"), 2210);
    EXPECT_EQ(dm->dxMemR_ZPB.integer("Mfo"), paytest::kBankMfo.toLongLong());
    EXPECT_EQ(dm->dxMemR_ACC.text("Account"), paytest::kPayer);
    EXPECT_EQ(e->bName->text(), "ТОВ Постачальник");
    EXPECT_EQ(e->Amount->text(), "40.00");
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);  // the recipients of the order's bank
}
