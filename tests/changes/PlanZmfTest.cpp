// The change window of the monthly plan: the row kind by the kind and the fund, its captions, the
// fund fixed in the edit modes, the sum of the months and the certificate's total, the duplicate
// key that includes the fund, and the save (F4 included) with the estimate amounts empty.

#include "KoshtZmfFixture.h"

#include "changes/clPlanZmf.h"
#include "platform/widgets/EntryButtons.h"
#include "support/SaveFromField.h"

#include <QAction>
#include <QLineEdit>

using namespace chg_test;

namespace {

// Adds nothing to ZmfTest; gtest names a suite after its class, so this gives the window's tests a
// suite name of their own on the shared fixture.
class PlanZmfTest : public ZmfTest {};

TEST_F(PlanZmfTest, TheRowKindFollowsTheKindAndTheFundWhileTheCaptionStays) {
    const struct {
        const chg::RegisterProfile* profile;
        // kind is the register's kind and mode the one the window opens in: 1 adds to the
        // Ministry's register, 11 to the main unit's.
        int kind, mode;
        const char* caption;
        // Row kinds expected with the first and the second radio item: 11 and 12 for kind 1, 22
        // and 23 for kind 2, 24 and 25 for kind 3, the same in both registers.
        const char *general, *special;
    } cases[] = {
        {&chg::ministryProfile(), 1, 1, "Зміни помісячного плану асигнувань за довідками Мінфіну", "11", "12"},
        {&chg::ministryProfile(), 2, 1, "Зміни помісячного плану надання кредитів за довідками Мінфіну ", "22", "23"},
        {&chg::ministryProfile(), 3, 1, "Зміни помісячног плану повернення кредитів за довідками Мінфіну", "24", "25"},
        {&chg::mainUnitProfile(), 2, 11, "Зміни помісячного плану надання кредитів за довідками ГРК", "22", "23"},
        {&chg::mainUnitProfile(), 3, 11, "Зміни помісячного плану повернення кредитів за довідками ГРК", "24", "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        openRegister(*c.profile, c.kind);
        auto w = window<TfrmPlanZmf>(c.mode);
        EXPECT_TRUE(w->cxRadioGroup1->isEnabled());
        EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 0);
        EXPECT_EQ(w->cxSk->text(), c.general);
        // The choice goes to the special fund and back, so the row kind must follow in both
        // directions. The caption is read after that, which shows that switching leaves it alone.
        w->cxRadioGroup1->setItemIndex(1);
        EXPECT_EQ(w->cxSk->text(), c.special);
        w->cxRadioGroup1->setItemIndex(0);
        EXPECT_EQ(w->cxSk->text(), c.general);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    }
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
}

TEST_F(PlanZmfTest, AStoredRowShowsItsFundWhichCannotBeChanged) {
    Row special = change(123, "7", 2110, 12, 0);
    special["SUTVR"] = 30;
    special["SUTV2"] = 30;
    // The row opened is the middle one, index 1. Its neighbours differ from it by the fund or by
    // the unit and the code, so a save that hit the wrong record would show in the stored list at
    // the end.
    changes({change(123, "7", 2110, 11, 0), special, change(5, "7", 2111, 12, 0)});
    openRegister();
    auto w = window<TfrmPlanZmf>(0, 1);
    EXPECT_EQ(w->windowTitle(), "Зміни помісячного плану асигнувань за довідками Мінфіну");
    EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 1);
    EXPECT_FALSE(w->cxRadioGroup1->isEnabled());
    EXPECT_EQ(w->cxSk->text(), "12");
    EXPECT_EQ(amount(w->cxSUTV[2]), 30);
    EXPECT_EQ(amount(w->cxSUTVR), 30);
    // The certificate's total counts the rows of the same unit, number and fund: here just this
    // row's 30, as the row of fund 11 and the row of unit 5 hold no amounts.
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 30);
    // The program may still set the choice; the stored row keeps its kind.
    w->cxRadioGroup1->setItemIndex(0);
    EXPECT_EQ(w->cxSk->text(), "12");
    w->cxSUTV[3]->setValue(whole(5));
    EXPECT_TRUE(leave(w->cxSUTV[3]));
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 35);
    EXPECT_TRUE(w->acSaveExecute());
    // Month 3 brings the year to 30 + 5 = 35. The neighbours keep their blank amounts, which a
    // stray write would have filled.
    EXPECT_EQ(stored("Zminv_26.dbf", "SK, SUTV2, SUTV3, SUTVR"), (QStringList{"11|||", "12|30|5|35", "12|||"}));
}

TEST_F(PlanZmfTest, TheMonthsMakeTheYearAndTheCertificateTotalGrowsByIt) {
    Row stored1 = change(123, "7", 2111, 11, 0);
    stored1["SUTVR"] = 40;
    Row otherFund = change(123, "7", 2111, 12, 0);
    otherFund["SUTVR"] = 1000;
    // Both rows carry 2111 while the test enters 2110, so they count in the certificate's totals
    // without being duplicates of the new row.
    changes({stored1, otherFund});
    openRegister();
    auto w = window<TfrmPlanZmf>(1);
    enterCodes(*w, "7", "2110");
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 40);
    w->cxSUTV[1]->setValue(whole(100));
    EXPECT_TRUE(leave(w->cxSUTV[1]));
    w->cxSUTV[12]->setValue(whole(50));
    EXPECT_TRUE(leave(w->cxSUTV[12]));
    EXPECT_EQ(amount(w->cxSUTVR), 150);
    // The 40 already stored for fund 11 plus the 150 being entered.
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 190);
    // The special fund has its own total.
    w->cxRadioGroup1->setItemIndex(1);
    // The same unsaved 150 now goes on top of the 1000 stored for fund 12; the 40 of the general
    // fund drops out.
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 1150);
    w->cxRadioGroup1->setItemIndex(0);
    ASSERT_TRUE(w->acSaveExecute());
    // After a save in add mode the amounts are cleared for the next row. The total still reads
    // 190, because the 150 now comes from the stored row instead of the window.
    EXPECT_EQ(amount(w->cxSUTVR), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 190);
    EXPECT_EQ(w->cxSk->text(), "11");
}

TEST_F(PlanZmfTest, TheSameKeyIsRefusedInTheSameFundAndTakenInTheOther) {
    // Unit, codes and certificate number match what enterCodes types below, and the fund matches
    // the window's first choice, so the first save meets a full duplicate.
    changes({change(123, "7", 2110, 11, 0)});
    openRegister();
    auto w = window<TfrmPlanZmf>(1);
    enterCodes(*w, "7", "2110");
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\n\nПо розпоряднику: 00123; КПК: 2201010; КФК: 0; КЕКВ: 2110; "
                                    "№ довідки: 7  показники змін місячного плану раніше внесені в базу!"});
    w->cxRadioGroup1->setItemIndex(1);
    // Typed again so that the second save surely carries the same code, and the fund is the one
    // part of the key that differs.
    w->cxKekv->setText("2110");
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("Zminv_26.dbf", "SK, KEKV"), (QStringList{"11|2110", "12|2110"}));
}

TEST_F(PlanZmfTest, F4InAMonthStoresTheYearOfTheMonthsAndNoEstimateAmounts) {
    const struct {
        const char *name, *nom;
        bool date;
        const char* refusal;
    } cases[] = {
        {"from inside a month", "7", true, ""},
        {"eleven characters", "12345678901", true,
         "Довжина номера довідки змін розпису не може перевищувати 10 символів."},
        {"empty date", "7", false, "Не вказано дату довідки змін розпису!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table; a row stored by an earlier case would otherwise
        // spoil the comparison with the whole table.
        changes({});
        openRegister();
        auto w = window<TfrmPlanZmf>(1);
        enterCodes(*w, "7", "2110");
        w->cxNdov->setText(QString::fromUtf8(c.nom));
        if (!c.date)
            w->Dat->setDate(QDate());
        // Neither month is left before the save, so the year 7 + 8 = 15 has to be right without
        // the leave step that other tests go through.
        w->cxSUTV[4]->setValue(whole(7));
        w->cxSUTV[5]->setValue(whole(8));
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_EQ(errors(), *c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        // An accepted row holds the estimate amounts as zeros, not blanks. A refused one must
        // leave the table without rows.
        EXPECT_EQ(stored("Zminv_26.dbf", "NOM, SK, SUTV4, SUTV5, SUTVR, SUTVG, SUTVSG, SUTVS, S101, SUTVD, SUTVI"),
                  *c.refusal ? QStringList() : QStringList{"7|11|7|8|15|0|0|0|0|0|0"});
    }
}

// A code typed and saved by F4 from inside its field, never left: refused with the field's own
// text, the focus kept on it, nothing stored; the row with its codes in their books is stored.
TEST_F(PlanZmfTest, F4FromACodeFieldChecksItAgainstItsBookAndStoresNothing) {
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {{"cxKekv", "9999", "Введений КЕКВ відсутній в довіднику!"},
                 {"cxKpk", "2209999", "Введений КПК відсутній в довіднику!"}};
    changes({});
    openRegister();
    auto w = window<TfrmPlanZmf>(1);
    enterCodes(*w, "7", "2110");
    w->cxSUTV[1]->setValue(whole(3));
    ASSERT_TRUE(leave(w->cxSUTV[1]));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = w->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        // Kept to be put back at the end of the pass, so that each case has a single wrong code
        // and the last save finds both codes right.
        const QString was = field->text();
        field->setText(QString::fromLatin1(c.text));
        // The save must come while the field still has the focus, since leaving it could run the
        // field's check before the save does.
        field->setFocus();
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_EQ(errors(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w->focusWidget(), field);
        EXPECT_TRUE(stored("Zminv_26.dbf", "KEKV").isEmpty());
        field->setText(was);
    }
    // With the codes restored and the focus in a month, the same action goes through. This shows
    // that the wrong code alone stopped the earlier saves.
    w->cxSUTV[1]->setFocus();
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("Zminv_26.dbf", "KPK, KEKV, SUTVR"), QStringList{"2201010|2110|3"});
}

TEST_F(PlanZmfTest, TheMainUnitsRegisterStoresIntoItsOwnTable) {
    // Makes the main unit's table alone. The Ministry's must still be absent at the end, so a save
    // aimed at the wrong register would be caught by the file it creates.
    changes({}, QStringLiteral("Zmglv_26.dbf"));
    openRegister(chg::mainUnitProfile());
    auto w = window<TfrmPlanZmf>(11);
    EXPECT_EQ(w->windowTitle(), "Зміни помісячного плану асигнувань за довідками ГРК");
    enterCodes(*w, "7", "2110");
    w->cxSUTV[1]->setValue(whole(3));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored("Zmglv_26.dbf", "NOM, SK, SUTVR"), QStringList{"7|11|3"});
    EXPECT_EQ(ui.texts().last(), chg::mainUnitProfile().changeInserted);
    EXPECT_FALSE(QFile::exists(path("Zminv_26.dbf")));
}

// A stored change row whose year is not the sum of its months: a save stores the year the window
// shows, from whatever month the keys are in (or the year), by F4 or «Зберегти»; a month changed
// takes the year with it.
TEST_F(PlanZmfTest, AStoredYearThatIsNotItsMonthsIsStoredAsShownWhateverFieldHasTheKeys) {
    using support::KeysBy;
    // The amounts below have hundredths, and this setting shows them; under "грн." they are shown
    // rounded to whole units.
    settings().SumK = QStringLiteral("коп.");
    Row edited = change(123, "7", 2110, 11, 0);
    // The twelve months of 100.01 add up to 1200.12, far from this year, so an unwanted recount
    // cannot pass unnoticed.
    edited["SUTVR"] = 9999.99;
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        edited[QStringLiteral("SUTV%1").arg(m)] = 100.01;
        months << QStringLiteral("cxSUTV%1").arg(m);
    }
    const QString columns = "SUTVR, SUTV1, SUTV6, SUTV12";
    // Each entry names the field that takes the keys, the way they get there and the way the save
    // is given.
    for (const support::SaveFrom& c : support::savesFrom(months, {"cxSUTVR"})) {
        SCOPED_TRACE(describe(c));
        changes({edited});
        // Read back before the window opens, so the row after the save is compared with the
        // table's own text and not with amounts formatted by hand.
        const QStringList asStored = stored("Zminv_26.dbf", columns);
        openRegister();
        auto w = window<TfrmPlanZmf>(0, 0);
        ASSERT_TRUE(showActive(w.get()));
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_TRUE(support::keysInto(field, c.keys));
        // Entering a field must not recount the year; only then can the save keep 9999.99.
        EXPECT_EQ(amount(w->cxSUTVR), 9999.99);
        ui.clearShown();
        support::saveBy(c.saved, w->bSave);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored("Zminv_26.dbf", columns), asStored);
    }

    changes({edited});
    openRegister();
    auto w = window<TfrmPlanZmf>(0, 0);
    ASSERT_TRUE(showActive(w.get()));
    ASSERT_TRUE(support::keysInto(w->cxSUTV[6], KeysBy::Click));
    // With the old amount selected, the typed 0 replaces it instead of being added to its digits.
    w->cxSUTV[6]->selectAll();
    typeText("0");
    // The year is summed afresh from the months: 11 x 100.01 = 1100.11. Taking the change off the
    // old year would give 9899.98. It is already right while the key is still in the month, before
    // F4.
    EXPECT_EQ(amount(w->cxSUTVR), 1100.11);
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("Zminv_26.dbf", "SUTVR, SUTV6"), QStringList{"1100.11|0"});
}

}  // namespace
