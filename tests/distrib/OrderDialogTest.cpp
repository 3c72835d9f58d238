// The entry dialog of an order row: its filling from the register and the budget, the row it
// appends and has stored, the check before the save, the clear after it, the district codes that
// start from 0 with each dialog and a row whose filling failed.

#include "OrderFixture.h"

#include "data/Helpers.h"
#include "distrib/clOrder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <functional>

using namespace order_test;

namespace {

class OrderDialogTest : public OrderEntryTest {};

TEST_F(OrderDialogTest, OpeningTakesTheRegisterTheBudgetAndTheUnitFromTheBook) {
    struct Case {
        const char* what;
        qint64 kpol;
        const char* code;
        const char* polut;
    } cases[] = {{"in the book", 12, "1234567890", "Школа №1"}, {"not in the book", 55, "", ""}};
    for (const Case& c : cases) {
        fillMap("Budget.dbf", {{{"CODE", "2650000000"}, {"NAME", "Міський бюджет"}, {"KVK", 750}, {"KPOL", c.kpol},
                                {"TAG", 0}, {"NAVK", "Відділ освіти"}, {"VIDB", "ПКВМБ"}}});
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        TfrmR_Order& w = newOrder();
        TfrmOrder d;
        d.prefill();
        EXPECT_EQ(d.windowTitle(), "Введення розпорядження");
        EXPECT_EQ(d.cxNrgl->text(), "1");
        EXPECT_EQ(d.cxAccount->text(), "31420000000001");
        EXPECT_EQ(d.cxDagl->text(), w.cxDagl());
        EXPECT_EQ(d.OperDate->text(), "05.03.2026");
        EXPECT_EQ(d.cxKvk->text(), "750");
        EXPECT_EQ(d.cxKpol->text(), QString::number(c.kpol));
        EXPECT_EQ(d.cxCode->text(), QString::fromUtf8(c.code)) << c.what;
        EXPECT_EQ(d.cxPolut->text(), QString::fromUtf8(c.polut)) << c.what;
        EXPECT_EQ(d.cxMfo->text(), "311528");
        EXPECT_EQ(d.bpMFO->text(), "Банк одержувача");
        EXPECT_EQ(d.laKfk->text(), "КПК");
    }
}

TEST_F(OrderDialogTest, TheDepartmentsNameComesFromTheBudgetTheBookOrTheUnit) {
    struct Case {
        const char* navk;
        qint64 kvk;
        bool bookLoaded;
        const char* shown;
    } cases[] = {{"Відділ освіти", 750, true, "Відділ освіти"},
                 {"", 750, true, "Відділ освіти ради"},
                 {"", 999, true, "Управління освіти"},
                 {"", 750, false, ""}};
    for (const Case& c : cases) {
        fillMap("Budget.dbf", {{{"CODE", "2650000000"}, {"NAME", "Міський бюджет"}, {"KVK", c.kvk}, {"KPOL", 12},
                                {"TAG", 0}, {"NAVK", c.navk}, {"VIDB", "ПКВМБ"}}});
        load(dm->dxMemR_ZPBudg, dmsql::qrSelBudg);
        if (c.bookLoaded)
            load(dm->qrSelKVK_MB, dmsql::qrSelKVK_MB);
        else
            dm->qrSelKVK_MB.setFields({});
        newOrder();
        TfrmOrder d;
        d.prefill();
        EXPECT_EQ(d.Panel7->text(), QString::fromUtf8(c.shown)) << c.navk << c.kvk << c.bookLoaded;
    }
}

TEST_F(OrderDialogTest, TheSavedRowCarriesTheOrdersConstants) {
    struct Case {
        const char* vidB;
        const char* kpk;
        const char* kfk;
        qint64 bookCode;  // the account's programme code in the book
        const char* shown;  // the code as the dialog shows it, at its book's width
    } cases[] = {{"ПКВМБ", "1011010", "910", 1011010, "1011010"},
                 // 0611010 is stored as the number 611010: its typical programme is still 1010.
                 {"ПКВМБ", "611010", "910", 611010, "0611010"},
                 {"ТКВМБ", "", "910", 910, "000910"}};
    for (const Case& c : cases) {
        settings().VidB = QString::fromUtf8(c.vidB);
        fillAccounts(c.bookCode);
        makeOrders({});
        newOrder();
        auto d = filledDialog();
        EXPECT_EQ(d->cxKfk->text(), QString::fromUtf8(c.shown)) << c.vidB;
        ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('/').toStdString();
        EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу розпоряджень !"});
        EXPECT_EQ(stored("DK, MFOP, NOB, NAMER, KOKPOR, NRA, NRGL, DAGL, NLSA, SK, BUDGET, KVK, UZL, VZL, KPOL, "
                         "KOKPO, POLUT, NAZB, MFO, NLSK, KEKV, KPK, KFK, S0, FN, RIV, NAZ, KVKD"),
                  QStringList{QStringLiteral("10|311528|%1|%2|12||1|2026-03-05|31420000000001|1|2650000000|750|26|5|"
                                             "12|1234567890|%3|%4|311528|%5|2111|%6|%7|250.75|%8|1|Зарплата|0")
                                  .arg(UkrIToLatin("Казначейство"), UkrIToLatin("Управління освіти"),
                                       UkrIToLatin("Школа №1"), UkrIToLatin("Банк одержувача"), account,
                                       QString::fromUtf8(c.kpk), QString::fromUtf8(c.kfk), UkrIToLatin("Іваненко"))})
            << c.vidB;
        ui.clearShown();
    }
}

TEST_F(OrderDialogTest, AZeroAmountAloneIsRefused) {
    newOrder();
    auto d = filledDialog();
    d->cxS->setValue(Currency());
    EXPECT_FALSE(d->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().first().text, "Виявлено помилки:\r\n\r\nВідсутня сума !");
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    EXPECT_TRUE(stored("KOKPO").isEmpty());
}

TEST_F(OrderDialogTest, AfterASaveTheUnitStaysAndTheRowsFieldsAreEmpty) {
    newOrder();
    auto d = filledDialog();
    d->show();
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(d->acSaveExecute());
    QApplication::processEvents();
    EXPECT_EQ(d->cxKpol->text(), "12");
    EXPECT_EQ(d->cxCode->text(), "1234567890");
    EXPECT_EQ(d->cxPolut->text(), "Школа №1");
    EXPECT_EQ(d->cxKvk->text(), "750");
    EXPECT_EQ(d->cxMfo->text(), "311528");
    for (QLineEdit* e : {static_cast<QLineEdit*>(d->cxNlsk), static_cast<QLineEdit*>(d->cxKekv), d->cxNaz})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_TRUE(d->cxKfk->text().isEmpty());
    EXPECT_EQ(d->cxS->value().units(), 0);
    EXPECT_TRUE(d->cxKpol->hasFocus());
}

TEST_F(OrderDialogTest, TheDistrictCodesStartFromZeroWithEachDialog) {
    newOrder();
    {
        auto first = filledDialog();
        EXPECT_EQ(first->uzl(), 26);
        EXPECT_EQ(first->vzl(), 5);
        ASSERT_TRUE(first->acSaveExecute());
    }
    // Level 1: a row may go without an account, and then without the codes of the earlier one.
    auto second = filledDialog(false);
    EXPECT_EQ(second->uzl(), 0);
    ASSERT_TRUE(second->acSaveExecute()) << ui.texts().join('/').toStdString();
    EXPECT_EQ(stored("UZL, VZL"), (QStringList{"26|5", "0|0"}));
}

TEST_F(OrderDialogTest, ARowWhoseFillingFailedIsCancelled) {
    TfrmR_Order& w = newOrder();
    auto d = filledDialog();
    d->cxDagl->setText("31.02.2026");  // not a date
    EXPECT_FALSE(d->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
    EXPECT_EQ(dm->dxMemR_OR.state(), MemTable::State::Browse);
    EXPECT_TRUE(stored("KOKPO").isEmpty());
    EXPECT_EQ(w.cxNrgl(), "1");
}

// A name from the settings longer than its column is refused in the words of every writer (the
// field and its width) and where the name comes from, and nothing of the row reaches the working
// set or the table.
TEST_F(OrderDialogTest, ASettingsTextLongerThanItsColumnIsRefusedAndNothingIsStored) {
    const QString signer = QStringLiteral("Коваленко-Шевченко Олександра Володимирівна");  // 43
    const QString treasury =
        QStringLiteral("Головне управління Державної казначейської служби України у Київській області");  // 77
    const QString unit = QStringLiteral("Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста");
    struct Case {
        const char* field;
        QString Settings::*setting;
        QString value;
        const char* message;
    } cases[] = {
        {"NOB", &Settings::NameK, treasury,
         "Текст «Головне управління Державної казначейської служби України у Київській області» (77 символів) "
         "не вміщується в поле NOB (C 38).\rЦе значення взято з «Налаштування» («Найменування органу Варнейства»): "
         "скоротіть його там до 38 символів."},
        {"NAMER", &Settings::NameR, unit,
         "Текст «Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста» (72 символи) не "
         "вміщується в поле NAMER (C 38).\rЦе значення взято з «Налаштування» («Найменування розпорядника коштів»): скоротіть його там до 38 символів."},
        {"FN", &Settings::Ker, signer,
         "Текст «Коваленко-Шевченко Олександра Володимирівна» (43 символи) не вміщується в поле FN (C 25).\rЦе "
         "значення взято з «Налаштування» («Прізвище, ініціали керівника відомства»): скоротіть його там до 25 символів."},
        {"POB", &Settings::PBuh, signer + signer, nullptr},
    };
    for (const Case& c : cases) {
        makeOrders({});
        TfrmR_Order& w = newOrder();
        const QString kept = settings().*c.setting;
        settings().*c.setting = c.value;
        auto d = filledDialog();
        EXPECT_FALSE(d->acSaveExecute()) << c.field;
        ASSERT_EQ(ui.shown().size(), 1) << c.field;
        EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
        if (c.message)
            EXPECT_EQ(ui.shown().first().text.toStdString(), c.message);
        else
            EXPECT_TRUE(ui.shown().first().text.contains(QStringLiteral("в поле %1 (C 30)").arg(c.field)))
                << ui.shown().first().text.toStdString();
        EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0) << c.field;
        EXPECT_EQ(dm->dxMemR_OR.state(), MemTable::State::Browse);
        EXPECT_TRUE(stored("KOKPO").isEmpty()) << c.field;
        EXPECT_EQ(d->cxNaz->text(), "Зарплата");  // the dialog keeps what was typed
        // With the setting put right the same dialog stores the row.
        settings().*c.setting = kept;
        ui.clearShown();
        EXPECT_TRUE(d->acSaveExecute()) << c.field;
        EXPECT_EQ(stored("KOKPO"), QStringList{"1234567890"}) << c.field;
        ui.clearShown();
        (void)w;
    }
}

TEST_F(OrderDialogTest, AddOpensTheDialogFilled) {
    TfrmR_Order& w = newOrder();
    QString kpol, account;
    ui.onModal("frmOrder", [&](QDialog* dlg) {
        auto* d = static_cast<TfrmOrder*>(dlg);
        kpol = d->cxKpol->text();
        account = d->cxAccount->text();
        return int(QDialog::Rejected);
    });
    w.acInsertExecute();
    EXPECT_EQ(settings().FormMode, 1);
    EXPECT_EQ(kpol, "12");
    EXPECT_EQ(account, "31420000000001");
}

// Without an open register the dialog cannot be filled: it does not open and says why.
TEST_F(OrderDialogTest, ADialogThatCannotBeFilledDoesNotOpen) {
    ASSERT_EQ(ord::orderRegister(), nullptr);
    int opened = 0;
    ui.onModal("frmOrder", [&](QDialog*) {
        ++opened;
        return int(QDialog::Rejected);
    });
    EditOrder(1);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().first().kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown().first().text, "Реєстр розпоряджень не відкрито.");
    EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
}

// A typed account takes the programme, the unit and its district codes from its own row of the
// credit accounts, whatever list the book holds (the units the recipient code loaded, which carry
// no programme, or another account's row); an account outside the book fills in nothing and keeps
// no programme of an earlier one. F4 pressed in the account stops once the check has filled in
// the unit, and the next F4 stores what is shown.
TEST_F(OrderDialogTest, ATypedAccountTakesItsOwnRowOfTheCreditAccounts) {
    const auto keyed = [](const QString& head, const QString& tail) {
        for (int k = 0; k <= 9; ++k)
            if (IsAccountKeyValid("311528", head + QString::number(k) + tail))
                return head + QString::number(k) + tail;
        return QString();
    };
    const QString other = keyed("3542", "000000009");
    const QString outside = keyed("3543", "000000077");
    fillMap("AccDisKr.dbf", {{{"SK", 1}, {"UZL", 26}, {"VZL", 5}, {"MFOP", 311528}, {"ACCOUNT", account},
                              {"NAZ", "Школа №1"}, {"KPK", 1011010}, {"KPOL", 12}, {"KOKPO", "1234567890"}},
                             {{"SK", 1}, {"UZL", 26}, {"VZL", 6}, {"MFOP", 311528}, {"ACCOUNT", other},
                              {"NAZ", "Ліцей"}, {"KPK", 1011020}, {"KPOL", 201}, {"KOKPO", "123456789"}}});
    newOrder();
    TfrmOrder d;
    d.prefill();
    d.cxKekv->setText("2111");
    d.cxS->setValue(Currency::parse("10"));
    d.cxKpol->setText("12");
    ASSERT_EQ(d.cxKpolExit(), "");
    struct Case {
        const char* what;
        QString account;
        const char* kfk;
        const char* kpol;
        const char* polut;
        int vzl;
    } cases[] = {{"the unit's own account", account, "1011010", "12", "Школа №1", 5},
                 {"another unit's account", other, "1011020", "201", "Ліцей", 6},
                 {"an account outside the book", outside, "", "201", "Ліцей", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.cxNlsk->setText(c.account);
        EXPECT_EQ(d.cxNlskExit(), "");
        EXPECT_EQ(d.cxKfk->text(), c.kfk);
        EXPECT_EQ(d.cxKpol->text(), c.kpol);
        EXPECT_EQ(d.cxPolut->text(), c.polut);
        EXPECT_EQ(d.vzl(), c.vzl);
    }
    // Typed and saved with F4 from inside the account.
    d.cxNlsk->setText(account);
    d.cxNlsk->setFocus();
    ui.clearShown();
    d.acSave->trigger();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_TRUE(stored("KPOL").isEmpty());
    EXPECT_EQ(d.cxKfk->text(), "1011010");
    d.acSave->trigger();
    EXPECT_EQ(stored("NLSK, KPOL, KPK, KFK, VZL"), QStringList{account + "|12|1011010|910|5"})
        << ui.texts().join('/').toStdString();
}

TEST_F(OrderDialogTest, TheFieldsChecks) {
    newOrder();
    TfrmOrder d;
    d.prefill();
    d.cxKpol->setText(" 2 01");
    EXPECT_EQ(d.cxKpolExit(), "");
    EXPECT_EQ(d.cxPolut->text(), "Ліцей");
    d.cxKpol->setText("77");
    EXPECT_EQ(d.cxKpolExit(), "Код одержувача(КПОЛ) відсутній в довіднику AccDisKr.dbf !");
    d.cxKpol->setText(" ");
    EXPECT_EQ(d.cxKpolExit(), "Відсутній код одержувача(КПОЛ)!");
    d.cxKvk->setText("760");
    EXPECT_EQ(d.cxKvkExit(), "");
    EXPECT_EQ(d.Panel7->text(), "Культура");
    d.cxKvk->setText("1");
    EXPECT_EQ(d.cxKvkExit(), "Код відомства(КВК) відсутній в довіднику (Kvk_mb.dbf) !");
    d.cxNlsk->setText("354");
    EXPECT_EQ(d.cxNlskExit(), "Не повністю заданий рахунок!");
}

}  // namespace

namespace {

// The save stores the unit's EDRPOU code and name as the dialog shows them: typed over the book's
// after the account filled them in, they are stored as typed, whichever field F4 is pressed in;
// the unit's code is still looked up in the book, and one no longer there is refused.
TEST_F(OrderDialogTest, TheSaveStoresTheUnitsCodeAndNameAsShown) {
    struct Case {
        const char* what;
        std::function<void(TfrmOrder&)> before;  // what happens after the typing, before F4
        QStringList stored;
        QStringList texts;
    } cases[] = {
        {"typed over, F4 in the note", [](TfrmOrder&) {}, {"44012345|Власна назва одержувача|12"},
         {"Запис внесено в базу розпоряджень !"}},
        {"typed over, F4 in the name", [](TfrmOrder& d) { d.cxPolut->setFocus(); },
         {"44012345|Власна назва одержувача|12"}, {"Запис внесено в базу розпоряджень !"}},
        {"the unit gone from the book",
         [this](TfrmOrder&) {
             fillMap("AccDisKr.dbf", {{{"SK", 1}, {"UZL", 26}, {"VZL", 6}, {"MFOP", 311528},
                                       {"ACCOUNT", "35420000000009"}, {"NAZ", "Ліцей"}, {"KPK", 1011020},
                                       {"KPOL", 201}, {"KOKPO", "123456789"}}});
         },
         {}, {"Код одержувача(КПОЛ) відсутній в довіднику AccDisKr.dbf !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillAccounts(1011010);
        makeOrders({});
        newOrder();
        auto d = filledDialog();
        d->show();
        QApplication::setActiveWindow(d.get());
        ASSERT_EQ(d->cxCode->text(), "1234567890");
        d->cxCode->setText("44012345");
        ASSERT_EQ(d->cxCodeExit(), "");
        d->cxPolut->setText("Власна назва одержувача");
        ASSERT_EQ(d->cxPolutExit(), "");
        d->cxNaz->setFocus();
        c.before(*d);
        ui.clearShown();
        d->acSave->trigger();
        EXPECT_EQ(ui.texts(), c.texts);
        QStringList rows;
        for (QString r : stored("KOKPO, POLUT, KPOL"))
            rows << r.replace(UkrIToLatin("Власна назва одержувача"), "Власна назва одержувача");
        EXPECT_EQ(rows, c.stored);
        ui.clearShown();
    }
}

}  // namespace
