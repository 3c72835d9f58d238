// The cash withdrawal window: the treasury as recipient, its account exit that keeps the book, its
// KEKV exits, its filtered chooser, its checks in order, and the stored passport carried through
// an edit.

#include "PayBaseFixture.h"

#include "data/Helpers.h"

namespace {
using Kind = orders::OrderKind;
}

class PayCash : public PayTest {
protected:
    QStringList treasuryBook() {
        return RefBookTest::rows(QStringLiteral("SELECT Mfop, Scep, Kokpo, Polut FROM Otrim WHERE Mfop = %1")
                                     .arg(paytest::kTreasuryMfo));
    }
};

TEST_F(PayCash, AccountExitTakesTheBooksRecipientOrAddsAValidAccount) {
    auto w = window(Kind::Cash);
    EXPECT_TRUE(dm->dxMemR_OTR.isEmpty());  // the treasury's bank has no recipients yet
    // A valid unknown account joins the book under the treasury's code and name.
    w->bAccount->setText(paytest::cashAccount());
    EXPECT_TRUE(leave(w->bAccount));
    EXPECT_EQ(treasuryBook(), QStringList{paytest::kTreasuryMfo + "|" + paytest::cashAccount() + "|" +
                                          paytest::kTreasuryCode + "|УДКСУ у районi"});
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);
    // A known account gives the book's code and name (the code is not part of the search).
    dm->dxMemR_OTR.setValue("Kokpo", "11112222");
    dm->dxMemR_OTR.setValue("Polut", "Каса");
    dm->dxMemR_OTR.post();
    EXPECT_TRUE(leave(w->bAccount));
    EXPECT_EQ(w->bCode->text(), "11112222");
    EXPECT_EQ(w->bName->text(), "Каса");
    // Five characters, and a bad key: the focus stays on the account.
    w->bAccount->setText("12345");
    ui.clearShown();
    EXPECT_FALSE(leave(w->bAccount));
    EXPECT_EQ(ui.texts(), (QStringList{"Не повністю заданий рахунок!", "Помилка значення рахунку!"}));
    EXPECT_EQ(w->focusWidget(), w->bAccount);
    // A failing INSERT: the account's own refusal, the cache as the book.
    w->bCode->setText(paytest::kTreasuryCode);
    w->bAccount->setText(paytest::withKey(paytest::kTreasuryMfo, "12000000000022"));
    auto readOnly = std::make_unique<sql::Connection>(folder + "/NDI", sql::Connection::ReadOnly);
    module->setConnections(readOnly.get(), data.get());
    ui.clearShown();
    EXPECT_FALSE(leave(w->bAccount));
    module->setConnections(ndi.get(), data.get());
    EXPECT_EQ(ui.texts(), QStringList{"Помилка значення рахунку!"});
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);
}

TEST_F(PayCash, KekvExitsWantBookCodesAndNoDuplicates) {
    auto w = window(Kind::Cash);
    // An empty KEKV1 next to an empty slot gets both texts; "0" is not in the book.
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[0]));
    EXPECT_EQ(ui.texts(), (QStringList{"Невірний код КЕКВ", "Забороняється повторно вводити КЕКВ!"}));
    w->KEKV[0]->setText("0");
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[0]));
    EXPECT_EQ(ui.texts().value(0), "Невірний код КЕКВ");
    w->KEKV[0]->setText("2210");
    EXPECT_TRUE(leave(w->KEKV[0]));
    w->KEKV[2]->setText("2210");
    ui.clearShown();
    EXPECT_FALSE(leave(w->KEKV[2]));
    EXPECT_EQ(ui.texts(), QStringList{"Забороняється повторно вводити КЕКВ!"});
}

TEST_F(PayCash, SaveChecksRunInTheirOrder) {
    auto w = window(Kind::Cash);
    Settings& s = settings();
    const std::vector<SaveStep> steps = {
        {[&] {}, "Не вказано рахунок одержувача.", ""},
        {[&] { w->bAccount->setText(paytest::offKey(paytest::cashAccount())); },
         "Помилка значення рахунку.", "bAccount"},
        {[&] { w->bAccount->setText(paytest::cashAccount()); }, "Не вказано призначення платежу.", ""},
        {[&] { w->Notes->setPlainText("Зарплата"); }, "Не вказано номер фінансового зобов\"язання.", ""},
        {[&] {
             w->KEKV[0]->setText("2210");
             w->nDoc->setText("F-1");  // not the treasury's
         },
         "Не вірно введено номер фінансового зобов\"язання!", "nDoc"},
        // Typed and never left: the save dates the order by its commitment and stops there.
        {[&] { w->nDoc->setText("C-1"); }, "", "DateDoc"},
        {[&] {
             s.VidB = "ПКВМБ";
             w->KPK->clear();
         },
         "Не вказано код програмної класифікації!", ""},
        {[&] {
             s.VidB = "ДБ";
             w->KPK->setText("2111010");
         },
         "Не вірно вказано суму документа.", ""},
        {[&] {
             w->cS[0]->setValue(Currency::parse("60"));
             leave(w->cS[0]);
             w->KEKV[1]->setText("2240");
             w->cS[1]->setValue(Currency::parse("5"));
             leave(w->cS[1]);
         },
         "УВАГА! Залишок коштiв фінзобов\"язання док.№ C-1 складає:\r\n    КЕКВ 2240:  0.00 грн.", ""},
        {[&] {
             w->KEKV[1]->clear();
             w->cS[1]->setValue(Currency());
             leave(w->cS[1]);
             ui.answer(false);
         },
         "В призначенні платежу помилкове або відсутнє значення КЕКВ: \r\n     2210 \r\nВи бажаєте виправити його?", ""},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].before();
        const QStringList texts = save(*w);
        EXPECT_EQ(texts.value(0), steps[i].text);
        if (!steps[i].focus.isEmpty()) {
            EXPECT_EQ(w->focusWidget()->objectName(), steps[i].focus);
        }
    }
    EXPECT_EQ(rows("SELECT VZK, S, NDOC, NDOCU, DATEDOC, DATEDOCU, MFO, KOKPO, POLUT, PRM1 FROM QV"),
              QStringList{"7|60|C-1|UC-1|2024-01-25|2024-01-20|" + paytest::kTreasuryMfo + "|" + paytest::kTreasuryCode +
                          "|УДКСУ у районi|"});  // the table keeps the Latin i
}

TEST_F(PayCash, ChooserListsOnlyTheTreasurysCommitmentsAndKeepsTheRecipient) {
    auto w = window(Kind::Cash);
    QStringList listed;
    ui.onModal("frmFinzb", [&](QDialog*) {
        for (int r = 0; r < w->dxMemR_ZFP->rowCount(); ++r)
            listed << w->dxMemR_ZFP->value(r, "NDOCF").toString();
        return int(QDialog::Accepted);
    });
    w->SpeedButton1Click();
    EXPECT_EQ(listed, QStringList{"C-1"});
    EXPECT_EQ(w->nDoc->text(), "C-1");
    EXPECT_EQ(w->bAccount->text(), paytest::cashAccount());
    EXPECT_EQ(w->bCode->text(), paytest::kTreasuryCode);
    EXPECT_EQ(w->bName->text(), "УДКСУ у районі");
    EXPECT_EQ(w->LegalDocNo, "UC-1");
    EXPECT_EQ(w->Amount->text(), "100.00");
    // The treasury without commitments of its own.
    fill("FINZB.dbf", {commitment("F-1", "U-1", QDate(2024, 1, 10), 2210, "100.00")});
    ui.clearShown();
    w->SpeedButton1Click();
    EXPECT_EQ(ui.texts(), QStringList{"Відсутні фінансові зобов\"язання по рахунку " + paytest::kPayer});
    // A commitment table that cannot be read: the cash window's one-message text.
    QFile f(schema::tablePath(*schema::findTable("FINZB.dbf"), folder));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a table");
    f.close();
    ui.clearShown();
    w->SpeedButton1Click();
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл\r\nпомилкова структура"});
}

TEST_F(PayCash, AnEditedOrderKeepsItsStoredPassportAndANewOneHasNone) {
    auto w = window(Kind::Cash);
    fillValid(*w);
    w->acSaveExecute();
    ASSERT_EQ(rows("SELECT PRM1 FROM QV"), QStringList{""});
    Tdm::execute(*data, "UPDATE QV SET PRM1 = '#фСН123456#'");
    reload();
    dm->dxMemR_ZP.first();
    auto e = window(Kind::Cash, 0);
    EXPECT_EQ(e->bGorod->text(), "#фСН123456#");
    EXPECT_FALSE(e->bGorod->isVisibleTo(e.get()));
    e->Notes->setPlainText("Оплата 2210 змінена");
    e->acSaveExecute();
    EXPECT_EQ(rows("SELECT PRM1, NAZ FROM QV"), QStringList{"#фСН123456#|Оплата 2210 змiнена"});
}

// The recipient's code and name are stored as the window shows them, though the user never types
// them: when the account's check, run by F4 pressed inside it, refills them from the book, the save
// stops with them on the screen and the next F4 stores them.
TEST_F(PayCash, F4StoresTheRecipientTheAccountFillsInOnlyOnceShown) {
    const QString other = paytest::withKey(paytest::kTreasuryMfo, QStringLiteral("12000000000029"));
    const QString treasury = paytest::kTreasuryMfo;
    const struct {
        const char* what;
        bool editing;  // re-saving the stored order rather than typing a new one
        std::function<void(TfrmPayBase&)> change;
        QString stored;
    } cases[] = {
        {"another account typed", false,
         [&](TfrmPayBase& w) {
             dm->InsertOtr(treasury.toLongLong(), other, "44012345", UkrIToLatin("Перейменований одержувач"), 0);
             load(dm->dxMemR_OTR, dmsql::qrSelOtr, {{"paMfop", treasury.toLongLong()}});
             QVariantMap toOther = cashCommitment("C-1", "UC-1", QDate(2024, 1, 20), 2210, "100.00");
             toOther["NLSK"] = other;
             toOther["EDRPOUK"] = "44012345";
             fill("FINZB.dbf", {cashCommitment("C-1", "UC-1", QDate(2024, 1, 20), 2210, "100.00"), toOther});
             w.bAccount->setText(other);
         },
         other + "|44012345|Перейменований одержувач"},
        {"the recipient renamed in the book", true,
         [&](TfrmPayBase&) {
             dm->UpdateOtrName(UkrIToLatin("Перейменований одержувач"), treasury.toLongLong(),
                               paytest::cashAccount(), paytest::kTreasuryCode);
             load(dm->dxMemR_OTR, dmsql::qrSelOtr, {{"paMfop", treasury.toLongLong()}});
         },
         paytest::cashAccount() + "|" + paytest::kTreasuryCode + "|Перейменований одержувач"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill("QV.dbf", {});
        reload();
        auto w = window(Kind::Cash);
        fillValid(*w);
        if (c.editing) {
            w->acSaveExecute();
            ASSERT_EQ(rows("SELECT NLSK FROM QV").size(), 1) << ui.texts().join('/').toStdString();
            reload();
            dm->dxMemR_ZP.first();
            w = window(Kind::Cash, 0);
        }
        const QString shownName = w->bName->text();
        c.change(*w);
        w->bAccount->setFocus();
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
        EXPECT_NE(w->bName->text(), shownName);
        const auto storedRecipient = [this] {
            QStringList out;
            for (QString r : rows("SELECT NLSK, KOKPO, POLUT FROM QV"))
                out << r.replace(UkrIToLatin("Перейменований одержувач"), "Перейменований одержувач");
            return out;
        };
        EXPECT_EQ(storedRecipient().size(), c.editing ? 1 : 0);
        EXPECT_FALSE(storedRecipient().contains(c.stored));
        w->acSave->trigger();
        EXPECT_EQ(storedRecipient(), QStringList{c.stored}) << ui.texts().join('/').toStdString();
    }
}
