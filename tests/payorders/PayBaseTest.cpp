// What the four payment-order windows share, run as one table over the kinds: opening, the save's
// account check and amount check by kind, the row each kind writes, Clear, the purpose length at
// save, a failed write, the fund code of the order's own account, and the keys.

#include "PayBaseFixture.h"

#include "support/FailingWrites.h"
#include "support/TableFiles.h"

#include "documents/orders/Register.h"
#include "documents/clR_Docum.h"
#include "platform/widgets/EnterAsTab.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>

namespace {

using Kind = orders::OrderKind;
const Kind kKinds[] = {Kind::Expenditure, Kind::Transfer, Kind::Cash, Kind::Other};

std::string kindName(Kind k) { return std::to_string(int(k)); }

}  // namespace

TEST_F(PayTest, NewOrderOpensWithTheRegistersNumberDateAndPayerAndTheKindsRecipient) {
    struct Case {
        Kind kind;
        const char* objectName;
        bool treasury;
        bool recipientsEmptied;
    } cases[] = {{Kind::Expenditure, "TfrmPayOrder", false, true},
                 {Kind::Transfer, "TfrmPaySubv", false, false},
                 {Kind::Cash, "TfrmPayCash", true, false},
                 {Kind::Other, "TfrmPayOther", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        loadCaches();
        auto w = window(c.kind);
        EXPECT_EQ(w->objectName(), c.objectName);
        EXPECT_EQ(w->cxBaseNum->value(), 7);
        EXPECT_EQ(w->BaseDate->date(), QDate(2024, 3, 15));
        EXPECT_EQ(w->OperDate->date(), QDate(2024, 3, 15));
        EXPECT_EQ(w->aAccount->text(), paytest::kPayer);
        EXPECT_EQ(w->aMfo->text(), paytest::kTreasuryMfo);
        EXPECT_EQ(w->apMFO->text(), "ГУДКСУ у м.Києві");
        EXPECT_EQ(w->aCode->text(), "02147345");
        EXPECT_EQ(w->aName->text(), "Школа №1");
        // The payer's fields show the settings: read-only, not disabled, so that a click on one
        // takes the keys to it.
        for (QLineEdit* e : {w->aMfo, w->aCode, w->aName}) {
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
            EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
        }
        EXPECT_TRUE(w->acClear->isEnabled());
        if (c.treasury) {
            EXPECT_EQ(w->bMFO->text(), paytest::kTreasuryMfo);
            EXPECT_EQ(w->bpMFO->text(), "ГУДКСУ у м.Києві");
            EXPECT_EQ(w->bCode->text(), paytest::kTreasuryCode);
            EXPECT_EQ(w->bName->text(), "УДКСУ у районі");
            for (QLineEdit* e : {static_cast<QLineEdit*>(w->bMFO), w->bCode, w->bName}) {
                EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
                EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
            }
        } else {
            EXPECT_EQ(w->bMFO->text(), "");
            EXPECT_EQ(dm->dxMemR_OTR.isEmpty(), c.recipientsEmptied);
        }
        if (c.kind != Kind::Other) {
            EXPECT_EQ(w->KPK->text(), "2111010");
            EXPECT_EQ(w->kvk->text(), "21");
            EXPECT_EQ(w->Kpol->text(), "4321");
        }
    }
    // A register on the period "День" dates new orders with its day.
    reg.Period = docs::PeriodKind::Day;
    reg.stDa = QDate(2024, 3, 1);
    for (Kind k : kKinds)
        EXPECT_EQ(window(k)->BaseDate->date(), QDate(2024, 3, 1)) << kindName(k);
}

TEST_F(PayTest, EachKindStoresANewOrderAsItsRowTableSays) {
    for (Kind k : kKinds) {
        auto w = window(k);
        fillValid(*w);
        w->cxBaseNum->setValue(10 + int(k));
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Додано документ за №%1 від 15.03.24.").arg(10 + int(k))})
            << kindName(k);
        // The window stays open for the next order with the number after it.
        EXPECT_EQ(w->cxBaseNum->value(), 11 + int(k));
    }
    const QString r = paytest::recipient();
    const QString cash = paytest::cashAccount();
    // ND|VZK|S|KEKV|S1|NLSK|NDOC|NDOCU|DATEDOCU|SK|KVK|KPK|KFK|RRAX|PRM1
    EXPECT_EQ(stored(), (QStringList{
                            "16|6|40|2210|40|" + r + "|F-1|U-1|2024-01-10|1|211|2111010|980|000000004321|",
                            "15|5|40|2210|40|" + r + "|||2024-03-15|1|21|2111010|980|000000004321|",
                            "17|7|40|2210|40|" + cash + "|C-1|UC-1|2024-01-20|1|211|2111010|980|000000004321|",
                            "12|2|40|0|40|" + r + "|||2024-03-15|1|0|0|0||",
                        }));
}

// The payer's programme 0611021 is kept as the number 611021: the panel shows it whole, and the
// order stores the number with the department 061 taken from the head of the whole code.
TEST_F(PayTest, APayersProgrammeShowsWithTheZeroOfItsDepartment) {
    RefBookTest::fill("Accounts.dbf", {{1, paytest::kPayer, "Школа", 611021, 0}});
    RefBookTest::fill("Pklvid.dbf", {{611021, 980, "Програма", "", ""}});
    loadCaches();
    for (Kind k : {Kind::Expenditure, Kind::Transfer, Kind::Cash})
        EXPECT_EQ(window(k)->KPK->text(), "0611021") << kindName(k);
    auto w = window(Kind::Expenditure);
    fillValid(*w);
    const QStringList said = save(*w);
    EXPECT_TRUE(said.value(0).startsWith("Додано документ за №7")) << said.join('/').toStdString();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().section(u'|', 10, 12), "61|611021|980");
}

TEST_F(PayTest, SaveCheckFourPutsTheFocusOnTheKindsField) {
    const struct {
        Kind kind;
        const char* focus;
    } cases[] = {{Kind::Expenditure, "bMFO"}, {Kind::Transfer, "bAccount"}, {Kind::Cash, "bAccount"}, {Kind::Other, "bMFO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        auto w = window(c.kind);
        fillValid(*w);
        // One digit off: the key no longer holds.
        QString bad = w->bAccount->text();
        bad[13] = bad[13] == u'9' ? u'8' : QChar(bad[13].unicode() + 1);
        w->bAccount->setText(bad);
        w->BaseDate->setFocus();
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{"Помилка значення рахунку."});
        EXPECT_EQ(w->focusWidget()->objectName(), c.focus);
        EXPECT_EQ(stored(), QStringList{});
    }
}

TEST_F(PayTest, AmountIsCheckedWithTheKindsTextBeforeOrAfterTheNumber) {
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(7)}, {"DA", QDate(2024, 1, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 6}}});
    const QString taken = QStringLiteral("Документ за №7, рахунок %1 раніше введено в базу документів!").arg(paytest::kPayer);
    const struct {
        Kind kind;
        const char* amountText;
        bool amountFirst;
    } cases[] = {{Kind::Expenditure, "Не вірно вказано суму документа.", false},
                 {Kind::Transfer, "Не вірно вказано суму документа.", false},
                 {Kind::Cash, "Не вірно вказано суму документа.", false},
                 {Kind::Other, "Не вірно вказано суму документу.", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        auto w = window(c.kind);
        fillValid(*w, QStringLiteral("0"));
        if (c.kind == Kind::Other)
            w->AmountEdit->setValue(Currency());
        w->BaseDate->setFocus();
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{c.amountFirst ? QString::fromUtf8(c.amountText) : taken});
        if (!c.amountFirst) {
            EXPECT_EQ(w->focusWidget(), w->cxBaseNum);
        }
        w->cxBaseNum->setValue(8);
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.amountText)});
    }
}

TEST_F(PayTest, ClearEmptiesWhatTheKindTypesAndKeepsTheRest) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        auto w = window(k);
        fillValid(*w);
        w->DateDoc->setDate(QDate(2024, 1, 1));
        w->acClearExecute();
        EXPECT_EQ(w->Notes->toPlainText(), "");
        EXPECT_EQ(w->bAccount->text(), "");
        EXPECT_EQ(w->cxBaseNum->value(), 7);
        EXPECT_EQ(w->aAccount->text(), paytest::kPayer);
        if (k == Kind::Cash) {
            EXPECT_EQ(w->bMFO->text(), paytest::kTreasuryMfo);
            EXPECT_EQ(w->bCode->text(), paytest::kTreasuryCode);
            EXPECT_EQ(w->bName->text(), "УДКСУ у районі");
        } else {
            EXPECT_EQ(w->bMFO->text(), "");
            EXPECT_EQ(w->bCode->text(), "");
            EXPECT_EQ(w->bName->text(), "");
        }
        if (k == Kind::Other) {
            EXPECT_TRUE(w->AmountEdit->value().isZero());
        } else {
            EXPECT_EQ(w->KEKV[0]->text(), "");
            EXPECT_TRUE(w->cS[0]->value().isZero());
            EXPECT_EQ(w->KPK->text(), "2111010");
        }
        if (k == Kind::Expenditure || k == Kind::Cash) {
            EXPECT_EQ(w->Amount->text(), "0.00");
            EXPECT_EQ(w->nDoc->text(), "");
            EXPECT_EQ(w->DateDoc->date(), QDate(2024, 3, 15));
        }
        EXPECT_EQ(w->focusWidget(), w->BaseDate);
    }
}

TEST_F(PayTest, PurposeLongerThanTheColumnIsRefusedAtSaveWhateverMadeIt) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        fill("QV.dbf", {});
        reload();
        auto w = window(k);
        fillValid(*w);
        // The previous purpose is put back by sbAdd whole, even past the memo's limit.
        reg.LastPurpose = QStringLiteral("2210 ") + QString(156, u'x');
        w->sbAddClick();
        ASSERT_EQ(w->Notes->toPlainText().size(), 161);
        w->BaseDate->setFocus();
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{"Ви ввели призначення платежу довжиною 161 символів! Допустима довжина - "
                                          "160 символів."});
        EXPECT_EQ(w->focusWidget(), w->Notes);
        EXPECT_EQ(stored(), QStringList{});
        // 160 passes.
        reg.LastPurpose.chop(1);
        w->sbAddClick();
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts().size(), 1);
        EXPECT_TRUE(ui.texts().value(0).startsWith("Додано документ")) << ui.texts().join('/').toStdString();
        EXPECT_EQ(rows("SELECT LENGTH(NAZ) FROM QV WHERE VZK = " + QString::number(int(k))), QStringList{"160"});
    }
}

// A name of the settings longer than its column is refused at the save in the words of every
// writer, the field and its width named, and where it comes from: nothing is stored, the working set holds no half row,
// the window keeps what was typed, and the same window stores the order once the name fits.
TEST_F(PayTest, ASettingsNameLongerThanItsColumnIsRefusedAtSaveAndNothingIsStored) {
    const QString unit = QStringLiteral("Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста");
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        fill("QV.dbf", {});
        reload();
        settings().NameR = unit;
        auto w = window(k);
        fillValid(*w);
        EXPECT_EQ(w->aName->text(), unit);  // shown whole, as the settings hold it
        w->BaseDate->setFocus();
        ui.clearShown();
        w->acSaveExecute();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text.toStdString(),
                  "Текст «Комунальний заклад загальної середньої освіти І-ІІІ ступенів № 125 міста» (72 символи) "
                  "не вміщується в поле NAMER (C 38).\rЦе значення взято з «Налаштування» («Найменування розпорядника коштів»): скоротіть його там до 38 символів.");
        EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
        EXPECT_EQ(dm->dxMemR_ZP.state(), MemTable::State::Browse);
        EXPECT_EQ(stored(), QStringList{});
        EXPECT_EQ(w->cxBaseNum->value(), 7);
        EXPECT_FALSE(w->Notes->toPlainText().isEmpty());

        settings().NameR = QStringLiteral("Школа №1");
        w->FormActivate();
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_TRUE(ui.texts().value(0).startsWith("Додано документ")) << ui.texts().join('/').toStdString();
        EXPECT_EQ(rows("SELECT NAMER FROM QV"), QStringList{"Школа №1"});
    }
}

// The cash order's recipient is the treasury body of the settings. Its name is shown whole (the
// field's limit is for typing), an account the book lacks does not join the book under a name the
// book cannot hold, and the save refuses it: no cut name in the book or in the order.
TEST_F(PayTest, ATreasuryNameLongerThanItsColumnIsShownWholeAndRefused) {
    const QString treasury =
        QStringLiteral("Головне управління Державної казначейської служби України у Київській області");
    const QString words = QStringLiteral("Текст «%1» (77 символів) не вміщується в поле %2 (C 38).");
    settings().NameK = treasury;
    fill("QV.dbf", {});
    reload();
    auto w = window(Kind::Cash);
    EXPECT_EQ(w->bName->text(), treasury);
    const QStringList book = RefBookTest::rows("SELECT SCEP, POLUT FROM Otrim");
    const int cached = dm->dxMemR_OTR.rowCount();
    ui.clearShown();
    type(w->bAccount, paytest::cashAccount());
    EXPECT_EQ(ui.texts(), QStringList{words.arg(treasury, "POLUT")});
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), cached);
    EXPECT_EQ(dm->dxMemR_OTR.state(), MemTable::State::Browse);
    EXPECT_EQ(RefBookTest::rows("SELECT SCEP, POLUT FROM Otrim"), book);

    fillValid(*w);
    w->BaseDate->setFocus();
    ui.clearShown();
    w->acSaveExecute();
    ASSERT_EQ(ui.shown().size(), 1) << ui.texts().join('/').toStdString();
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text, words.arg(treasury, "POLUT"));
    EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
    EXPECT_EQ(stored(), QStringList{});
}

TEST_F(PayTest, TypingOrPastingIntoThePurposeStopsAtTheLimitAndEnterMovesOn) {
    auto w = window(Kind::Expenditure);
    w->Notes->setPlainText(QString(158, u'a'));
    w->Notes->moveCursor(QTextCursor::End);
    for (const char* ch : {"b", "c", "d"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QString::fromLatin1(ch));
        QApplication::sendEvent(w->Notes, &press);
    }
    EXPECT_EQ(w->Notes->toPlainText(), QString(158, u'a') + "bc");
    w->Notes->setPlainText(QString(150, u'a'));
    w->Notes->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString(20, u'z'));
    w->Notes->paste();
    EXPECT_EQ(w->Notes->toPlainText(), QString(150, u'a') + QString(10, u'z'));
    EXPECT_EQ(w->Notes->maxLength(), 160);
    EXPECT_TRUE(EnterAsTab::movesFocus(w->Notes));
}

TEST_F(PayTest, AFailedWriteShowsTheErrorKeepsTheFieldsAndTheWorkingSetAsTheTable) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        auto w = window(k);
        fillValid(*w);
        // The data folder is read only meanwhile: the lookups read, the INSERT is refused.
        auto readOnly = std::make_unique<sql::Connection>(folder, sql::Connection::ReadOnly);
        module->setConnections(ndi.get(), readOnly.get());
        ui.clearShown();
        w->acSaveExecute();
        module->setConnections(ndi.get(), data.get());
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
        EXPECT_EQ(stored(), QStringList{});
        EXPECT_EQ(w->cxBaseNum->value(), 7);
        EXPECT_FALSE(w->bAccount->text().isEmpty());
        EXPECT_FALSE(w->Notes->toPlainText().isEmpty());
    }
}

// A disk that cannot take the order, at each write of its append: the save says that the disk is
// full and names the table instead of "Додано документ", keeps what was typed and the number it
// proposed, and stores nothing; once there is room the same save stores the order under it.
TEST_F(PayTest, AnOrderTheDiskCannotTakeIsRefusedAndKeptForTheNextSave) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        fill("QV.dbf", {});
        reload();
        auto w = window(k);
        fillValid(*w);
        const QString notes = w->Notes->toPlainText();
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(nth);
            ui.clearShown();
            {
                const failtest::FailingWrite failing(nth, ENOSPC, 3, "QV.dbf");
                w->acSaveExecute();
                EXPECT_TRUE(failing.struck());
            }
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
            EXPECT_EQ(ui.shown()[0].text, "Файл " + folder + "/QV.dbf не записано: на диску немає вільного місця. "
                                                             "Звільніть місце на диску й повторіть дію.");
            EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 0);
            EXPECT_EQ(stored(), QStringList{});
            EXPECT_EQ(w->cxBaseNum->value(), 7);
            EXPECT_EQ(w->Notes->toPlainText(), notes);
        }
        ui.clearShown();
        w->acSaveExecute();
        EXPECT_EQ(ui.texts(), QStringList{"Додано документ за №7 від " + w->BaseDate->date().toString("dd.MM.yy") + "."});
        EXPECT_EQ(stored().size(), 1);
        EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 1);
    }
}

TEST_F(PayTest, AFailedUpdateGivesTheEditedRowBackAndKeepsTheWindowOpen) {
    auto w = window(Kind::Other);
    fillValid(*w);
    w->acSaveExecute();
    reload();
    dm->dxMemR_ZP.first();
    auto e = window(Kind::Other, 0);
    e->Notes->setPlainText(QStringLiteral("Інше призначення"));
    auto readOnly = std::make_unique<sql::Connection>(folder, sql::Connection::ReadOnly);
    module->setConnections(ndi.get(), readOnly.get());
    ui.clearShown();
    e->acSaveExecute();
    module->setConnections(ndi.get(), data.get());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(e->result(), 0);
    EXPECT_EQ(e->Notes->toPlainText(), "Інше призначення");
    EXPECT_EQ(dm->dxMemR_ZP.text("NAZ"), "Оплата");
    EXPECT_EQ(dm->dxMemR_ZP.integer("OP"), 0);
    EXPECT_EQ(rows("SELECT NAZ, OP FROM QV"), QStringList{"Оплата|0"});
}

TEST_F(PayTest, FundCodeIsThatOfTheOrdersOwnAccountElseTheRegistersDigit) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(kindName(k));
        fill("QV.dbf", {});
        reload();
        // The register's accounts cache stands on the fund-4 account.
        auto w = window(k);
        dm->dxMemR_ACC.locate("Account", {paytest::kPayerFund4});
        fillValid(*w);
        w->acSaveExecute();
        EXPECT_EQ(rows("SELECT SK FROM QV"), QStringList{"1"});
        // A cache without the account: the register's fund digit.
        dm->dxMemR_ACC.clear();
        reg.FundDigit = "3";
        fillValid(*w);
        w->acSaveExecute();
        EXPECT_EQ(rows("SELECT SK FROM QV"), (QStringList{"1", "3"}));
        reg.FundDigit = "1";
        loadCaches();
    }
}

TEST_F(PayTest, KeysOfTheWindow) {
    for (Kind k : kKinds) {
        auto w = window(k);
        EXPECT_EQ(w->acSave->shortcut(), QKeySequence(Qt::Key_F4));
        EXPECT_EQ(w->acClear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Clear is unavailable while an order is changed.
        fillValid(*w);
        w->acSaveExecute();
        reload();
        dm->dxMemR_ZP.last();
        auto e = window(k, 0);
        EXPECT_FALSE(e->acClear->isEnabled());
        EXPECT_FALSE(e->bCut->isEnabled());
        // Esc (Закрити) closes without a question.
        e->bCancel->click();
        EXPECT_EQ(e->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(PayTest, ActivationPutsTheCurrentSettingsIntoTheEditedOrder) {
    auto w = window(Kind::Transfer);
    fillValid(*w);
    w->acSaveExecute();
    reload();
    dm->dxMemR_ZP.first();
    settings().NameR = QStringLiteral("Школа №2");
    setToday(QDate(2024, 3, 20));
    auto e = window(Kind::Transfer, 0);
    EXPECT_EQ(e->aName->text(), "Школа №2");
    e->acSaveExecute();
    EXPECT_EQ(rows("SELECT NAMER, DATERZ FROM QV"), QStringList{"Школа №2|2024-03-20"});
    EXPECT_EQ(e->result(), QDialog::Accepted);
}

// Through the register's command table, as its four new-order actions and its edit call them: an
// order of each kind added, then changed, ends in QV.dbf as the row tables say.
TEST_F(PayTest, OrdersOfEachKindAddedAndChangedThroughTheRegistersCommands) {
    registerPayOrders();
    // A cash order of last year: cash orders are numbered on from it, 6 being free this year.
    fill("QV.dbf", {{{"OP", 0}, {"ND", docs::padDocNo(5)}, {"DA", QDate(2023, 12, 5)}, {"NLSA", paytest::kPayer},
                     {"VZK", 7}, {"S", 1.0}}});
    reload();
    const docs::RegisterCommands& c = docs::registerCommands();
    const struct {
        Kind kind;
        const docs::RegisterCommands::Entry* entry;
        const char* window;
    } cases[] = {{Kind::Expenditure, &c.EditPayOrder, "TfrmPayOrder"},
                 {Kind::Transfer, &c.EditPaySubv, "TfrmPaySubv"},
                 {Kind::Cash, &c.EditPayCash, "TfrmPayCash"},
                 {Kind::Other, &c.EditPayOther, "TfrmPayOther"}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.window);
        reg.proposeDocNo(int(cs.kind));
        ui.onModal(cs.window, [this](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            fillValid(*w, QStringLiteral("25.50"));
            w->acSave->trigger();
            return int(QDialog::Rejected);
        });
        (*cs.entry)(dm->dxMemR_ZP, 1);
    }
    EXPECT_EQ(rows("SELECT TRIM(ND), VZK, S, OP FROM QV"),
              (QStringList{"5|7|1|0", "1|6|25.5|0", "2|5|25.5|0", "6|7|25.5|0", "3|2|25.5|0"}));
    // Each order changed: the amount raised to 30.00 through its own window.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.window);
        dm->dxMemR_ZP.last();
        dm->dxMemR_ZP.locate("VZK;DA", {qint64(int(cs.kind)), QDate(2024, 3, 15)});
        reg.rememberEdit(docs::DocTab::Orders);
        ui.onModal(cs.window, [](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            if (w->kind().typedAmount) {
                w->AmountEdit->setValue(Currency::parse("30"));
            } else {
                w->cS[0]->setValue(Currency::parse("30"));
                FocusCheck::of(w->cS[0])->run();
            }
            w->acSave->trigger();
            return w->result();
        });
        (*cs.entry)(dm->dxMemR_ZP, 0);
    }
    EXPECT_EQ(rows("SELECT TRIM(ND), VZK, S, S1, OP FROM QV"),
              (QStringList{"5|7|1||0", "1|6|30|30|0", "2|5|30|30|0", "6|7|30|30|0", "3|2|30|30|0"}));
    EXPECT_EQ(column(dm->dxMemR_ZP, "OP"), (QStringList{"0", "0", "0", "0", "0"}));
}

TEST_F(PayTest, EditorsTakeNoMoreThanTheirColumnsHold) {
    for (Kind k : kKinds) {
        auto w = window(k);
        if (k == Kind::Cash) {
            // The treasury's code and name come from the settings, never from typing.
            EXPECT_TRUE(w->bName->isReadOnly());
            for (QLineEdit* e : {static_cast<QLineEdit*>(w->bMFO), w->bCode, w->bName}) {
                EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
                EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
            }
        } else {
            EXPECT_EQ(w->bName->maxLength(), 38) << kindName(k);
            EXPECT_EQ(w->bCode->maxLength(), 14);
        }
        EXPECT_EQ(w->nDoc->maxLength(), 16);
        EXPECT_EQ(w->Dop->maxLength(), 15);
        EXPECT_EQ(w->Notes->maxLength(), 160);
        EXPECT_EQ(w->bMFO->digitsMask(), 6);
        EXPECT_EQ(w->bAccount->digitsMask(), 14);
        EXPECT_EQ(w->KEKV[0]->digitsMask(), 4);
        EXPECT_EQ(w->cS[0]->displayFormat(), "### ### ##0.00");
    }
}

TEST_F(PayTest, RecipientsThatCannotBeLoadedAtOpeningGiveTheKindsMessage) {
    const struct {
        Kind kind;
        const char* text;
    } cases[] = {{Kind::Expenditure, "Неможливо загрузити файл \r\nпомилкова структура"},
                 {Kind::Transfer, "Неможливо загрузити файл \r\nпомилкова структура"},
                 {Kind::Cash, "Неможливо загрузити файл #13 помилкова структура"},
                 {Kind::Other, "Неможливо загрузити файл\r\n помилкова структура або відсутній драйвер"}};
    int number = 7;
    for (const auto& c : cases) {
        auto w = window(c.kind);
        fillValid(*w);
        w->cxBaseNum->setValue(number++);
        w->acSaveExecute();
    }
    ASSERT_EQ(dm->dxMemR_ZP.rowCount(), 4);
    reload();
    QFile f(ndiPath("Otrim.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("broken");
    f.close();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        dm->dxMemR_ZP.setCurrentRow(row);
        ui.clearShown();
        auto e = window(cases[row].kind, 0);
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(cases[row].text)});
        // The window opens all the same, with the order in it.
        EXPECT_EQ(e->cxBaseNum->value(), 7 + row);
    }
}

// F4 pressed in a field the save then empties: the save's own move to the date is not the user
// leaving that field, so its exit check does not come after the success.
TEST_F(PayTest, TheFocusMoveOfASuccessfulSaveRunsNoExitCheck) {
    auto w = window(Kind::Expenditure);
    w->show();
    QApplication::setActiveWindow(w.get());
    fillValid(*w);
    w->cS[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ui.clearShown();
    w->acSave->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{"Додано документ за №7 від 15.03.24."});
    EXPECT_EQ(w->focusWidget(), w->BaseDate);
    // Leaving the emptied amount by the user is still checked.
    w->cS[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ui.clearShown();
    w->Notes->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{"Відсутня сума по КЕКВ!"});
    w->hide();
}

// Leaving the recipient's bank code reads that bank's recipients: a recipients' book that is there
// but does not read is named as a book that could not be read, with why; one that is not there as
// not found. Either way the checks against the recipients then name the book.
TEST_F(PayTest, LeavingTheBankCodeNamesARecipientsBookThatDoesNotReadAsUnread) {
    const QString book = ndiPath("Otrim.dbf");
    ASSERT_TRUE(QFile::copy(book, book + ".sound"));
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "wrong header length");
        if (missing)
            ASSERT_TRUE(QFile::remove(book));
        else
            ASSERT_TRUE(tablefile::breakTable(book, tablefile::Broken::WrongHeaderLength));
        auto w = window(Kind::Expenditure);
        ui.clearShown();
        w->bMFO->setText(paytest::kBankMfo);
        EXPECT_TRUE(leave(w->bMFO));
        ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join(" | ").toStdString();
        const QString told = ui.texts()[0];
        if (missing) {
            EXPECT_EQ(told, "Файл Otrim.dbf не знайдено!\r\nПеревірте його існування в папці ...\\NDI");
        } else {
            EXPECT_TRUE(told.startsWith("Не вдалося прочитати довідник Otrim.dbf.\r\n")) << told.toStdString();
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(book))) << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\nПеревірте цей файл у папці ...\\NDI")) << told.toStdString();
        }
        EXPECT_THROW(dm->requireBook(dm->dxMemR_OTR, "Scep"), BookUnreadError);
        QFile::remove(book);
        ASSERT_TRUE(QFile::copy(book + ".sound", book));
    }
    // The book reads again: the bank's recipients are there, and nothing is said.
    auto w = window(Kind::Expenditure);
    ui.clearShown();
    w->bMFO->setText(paytest::kBankMfo);
    EXPECT_TRUE(leave(w->bMFO));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 1);
    EXPECT_NO_THROW(dm->requireBook(dm->dxMemR_OTR, "Scep"));
}
