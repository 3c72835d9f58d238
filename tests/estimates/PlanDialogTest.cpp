// The monthly plan dialog: the row kind by kind of schedule and fund, the year's sum of the
// months, the running totals (and what a change of fund does to them), the duplicate test that
// also watches the fund, and the save with the year's sum worked out from the months.

#include "KoshtFixture.h"

#include "estimates/clPlan.h"
#include "platform/widgets/EntryButtons.h"
#include "support/SaveFromField.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using namespace kosht_test;

namespace {

// Drives the monthly plan dialog against a fake register and a small year table, then compares the
// fields shown with the rows stored. A test sets the kind, makes the table with the rows it needs,
// opens the dialog to add or to edit a row by its position, and enters months through month(). The
// kind has to be set before the dialog is opened, because row kind and caption are checked as they
// stand on opening. The fake register records the old key it is handed and can be told to fail,
// which shows what the dialog passes on and what it undoes.
class PlanDialogTest : public KoshtDialogFixture<TfrmPlan, 2111> {
protected:
    // Sets a month and then leaves its field, as a user moving on would. Tests about typing
    // without leaving must not use it: they call setText on the field and skip the leave.
    static void month(TfrmPlan& w, int m, qint64 v) {
        w.cxSUTV[m]->setValue(whole(v));
        EXPECT_TRUE(leave(w.cxSUTV[m]));
    }
    // The whole year sits in month 1, so a row built here has a year equal to the sum of its
    // months. Rows where the two differ are built with row() directly.
    static QVariantMap plan(int sk, int kekv, qint64 sutvr, int kpol = 123) {
        return row(sk, kekv, {{"SUTVR", cash(sutvr)}, {"SUTV1", cash(sutvr)}}, kpol);
    }
};

// The sequence of steps lives in the fixture. The lambda supplies the step that belongs to this
// dialog: 100 in month 1, with the field left afterwards.
TEST_F(PlanDialogTest, F4FromTheDepartmentStoresTheUnitItFillsInOnlyOnceShown) {
    f4FromTheDepartmentStoresItsUnitOnlyOnceShown([](TfrmPlan& w) { month(w, 1, 100); });
}

TEST_F(PlanDialogTest, F4StoresTheUnitsLevelOnlyOnceShown) {
    f4StoresTheUnitsLevelOnlyOnceShown([](TfrmPlan& w) { month(w, 1, 100); });
}

// Index 0 of the radio group is the general fund and index 1 the special one, so kind 2 gives 22
// and then 23. Going back to index 0 must restore the first code, which shows that the row kind is
// worked out anew on a change of fund.
TEST_F(PlanDialogTest, RowKindFollowsTheKindOfScheduleAndTheFund) {
    const struct {
        int kind;
        QString general, special, caption;
    } cases[] = {{1, "11", "12", "Помісячний план асигнувань"},
                 {2, "22", "23", "Помісячний план надання кредитів"},
                 {3, "24", "25", "Помісячний план повернення кредитів"}};
    for (const auto& c : cases) {
        reg.m_kind = c.kind;
        // The table is made again after the kind is set, so the dialog opened next finds a table
        // that belongs to that kind.
        makeYearTable();
        auto w = adding();
        EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 0);
        EXPECT_EQ(w->cxSk->text(), c.general);
        EXPECT_EQ(w->windowTitle(), c.caption);
        w->cxRadioGroup1->setItemIndex(1);
        EXPECT_EQ(w->cxSk->text(), c.special);
        w->cxRadioGroup1->setItemIndex(0);
        EXPECT_EQ(w->cxSk->text(), c.general);
    }
}

// The two rows differ in fund, 10 under 22 and 70 under 23, so a total of 10 or 70 tells which
// fund was counted, and 80 would mean both were. After the switch the KVK total is 70 at once,
// while the totals by programme and by unit drop to 0 until their own fields are left.
TEST_F(PlanDialogTest, ChoosingTheSpecialFundRerunsTheKvkTotalAndZeroesTheOtherTwo) {
    reg.m_kind = 2;
    makeYearTable({plan(22, 4110, 10), plan(23, 4110, 70)});
    auto w = addingWithCodes("2111");
    EXPECT_EQ(w->cxSk->text(), "22");
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 10);
    w->cxRadioGroup1->setItemIndex(1);
    EXPECT_EQ(w->cxSk->text(), "23");
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 70);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);
    // They stay 0 while the months change, until their fields are left again.
    month(*w, 1, 5);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 75);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);
    // Leaving the programme field runs its total over the stored rows, which gives 70. The 5 typed
    // into month 1 is not in it, although the KVK total above already reads 75.
    ASSERT_TRUE(leave(w->cxKpk));
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 70);
}

// Position 1 is the row of kind 25 with 30. The row of kind 24 with 1 is there to be left out: a
// total of 31 would mean the funds were mixed. On an edit the three totals already hold the row's
// own 30, so 10 in month 2 takes them to 40 and not to 70.
TEST_F(PlanDialogTest, AnExistingSpecialFundRowOpensWithItsFundAndCaption) {
    reg.m_kind = 3;
    makeYearTable({plan(24, 2111, 1), plan(25, 2111, 30)});
    auto w = editing(1);
    EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 1);
    EXPECT_EQ(w->cxSk->text(), "25");
    EXPECT_EQ(w->windowTitle(), "Помісячний план повернення кредитів");
    EXPECT_EQ(amount(w->cxSUTV[1]), 30);
    EXPECT_EQ(amount(w->cxSUTVR), 30);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 30);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 30);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 30);
    month(*w, 2, 10);
    EXPECT_EQ(amount(w->cxSUTVR), 40);
    for (MoneyEdit* e : {w->cxCurrencyEdit15, w->cxCurrencyEdit13, w->cxCurrencyEdit11})
        EXPECT_EQ(amount(e), 40) << e->objectName().toStdString();
}

TEST_F(PlanDialogTest, TheMonthsMakeTheYearAndTheYearIsStoredWhereverTheSaveIsPressed) {
    const struct {
        bool f4;
    } cases[] = {{false}, {true}};
    int n = 0;
    // Each pass adds a different economic code. The counter n is raised when the dialog is opened,
    // so the expected row further down reads codes[n - 1].
    const QString codes[] = {"2111", "2210"};
    for (const auto& c : cases) {
        makeYearTable({plan(11, 2240, 50)});
        auto w = addingWithCodes(codes[n++]);
        month(*w, 1, 100);
        if (c.f4) {
            // The second month is still being typed when the save is triggered. The stored row
            // must have 200 in SUTV2 and 300 in SUTVR all the same, so the save may not depend on
            // the field being left.
            w->cxSUTV[2]->setText("200");  // typed, never left
            w->acSave->trigger();
        } else {
            month(*w, 2, 200);
            EXPECT_EQ(amount(w->cxSUTVR), 300);
            EXPECT_EQ(amount(w->cxCurrencyEdit15), 350);
            EXPECT_TRUE(w->acSaveExecute());
        }
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        // The row that was there keeps its empty columns as NULL, printed as nothing, while the
        // added row stores 0 in the months and totals left untouched.
        EXPECT_EQ(storedRows("KEKV, SK, SUTVR, SUTV1, SUTV2, SUTV3, SUTVG, SUTVSG"),
                  (QStringList{"2240|11|50|50||||", codes[n - 1] + "|11|300|100|200|0|0|0"}));
    }
}

// The year follows a month as it is typed, before the month is left, and so does the total by KVK.
// A stored row opens as the table holds it, and is stored as it shows, even where its year is not
// the sum of its months; once a month is changed the year is its months' sum again.
TEST_F(PlanDialogTest, TheYearFollowsAMonthAsItIsTypedAndTheSaveStoresTheYearShown) {
    // The stored year is 90 while month 1 holds 50, so a year taken from the table can be told
    // from one summed over the months. The new row's 70 brings the KVK total to 90 + 70 = 160.
    makeYearTable({row(11, 2240, {{"SUTVR", cash(90)}, {"SUTV1", cash(50)}})});
    auto w = addingWithCodes();
    w->cxSUTV[4]->setText("70");  // typed, not left
    EXPECT_EQ(amount(w->cxSUTVR), 70);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 160);
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(storedRows("KEKV, SUTVR, SUTV4"), (QStringList{"2240|90|", "2111|70|70"}));

    reload();
    auto e = editing(0);
    EXPECT_EQ(amount(e->cxSUTVR), 90);
    EXPECT_TRUE(e->acSaveExecute());
    // Saving the untouched row keeps 90 beside 50: opening and saving alone must not recompute the
    // year.
    EXPECT_EQ(storedRows("KEKV, SUTVR, SUTV1"), (QStringList{"2240|90|50", "2111|70|0"}));
    reload();
    auto changed = editing(0);
    changed->cxSUTV[2]->setText("5");
    // The first change of a month drops the stored 90 and sums the months instead: 50 + 5 = 55.
    EXPECT_EQ(amount(changed->cxSUTVR), 55);
    EXPECT_EQ(amount(changed->cxCurrencyEdit15), 125);  // 160 stored, less 90, plus 55
    EXPECT_TRUE(changed->acSaveExecute());
    EXPECT_EQ(storedRows("KEKV, SUTVR, SUTV1, SUTV2"), (QStringList{"2240|55|50|5", "2111|70|0|0"}));
}

TEST_F(PlanDialogTest, AnAddedRowIsStoredAndTheClearShowsTotalsThatHoldIt) {
    makeYearTable({plan(11, 2240, 50)});
    auto w = addingWithCodes();
    month(*w, 3, 100);
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(storedRows("SK, BUDGET, SRK, KVK, UZL, VZL, KPOL, KPK, KFK, KEKV, SUTVR, SUTV3"),
              (QStringList{"11|9900000000|3|101|6|5|123|1011010|0|2240|50|", "11|9900000000|3|101|6|0|123|1011010|0|2111|100|100"}));
    // An insert has no earlier key, so the register is called with five zeros. An edit passes the
    // key the row had before.
    EXPECT_EQ(reg.calls, (std::vector<FakeRegister::Call>{{0, 0, 0, 0, 0}}));
    // After an add the dialog stays open for the next row, so it is not accepted. The economic
    // code and the amounts are cleared, while the totals read 50 + 100 = 150 because the added row
    // is now a stored one.
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->cxKekv->text(), "");
    EXPECT_EQ(amount(w->cxSUTV[3]), 0);
    EXPECT_EQ(amount(w->cxSUTVR), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 150);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 150);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 150);
}

TEST_F(PlanDialogTest, F4FromTheEconomicCodeChecksItAgainstTheBook) {
    auto w = addingWithCodes();
    month(*w, 3, 100);
    // The code is typed and the save triggered from that same field, so nothing has checked it
    // yet. The refusal must come from the save, leave the keys in the code field and store no row.
    w->cxKekv->setText("9999");
    w->cxKekv->setFocus();
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(errors(), QStringList{"Введений КЕКВ відсутній в довіднику!"});
    EXPECT_EQ(w->focusWidget(), w->cxKekv);
    EXPECT_TRUE(storedRows("KEKV").isEmpty());
    // From a month's field the save looks the code up all the same.
    w->cxSUTV[3]->setFocus();
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(errors(), QStringList{"Введений КЕКВ відсутній в довіднику!"});
    EXPECT_TRUE(storedRows("KEKV").isEmpty());
    w->cxKekv->setText("2120");
    w->acSave->trigger();
    EXPECT_EQ(storedRows("KEKV, SUTVR"), QStringList{"2120|100"});
}

// Month 1 lifts the unit total from 0 to 35, which is the stored 25 and the 10 just entered. Month
// 2 no longer moves it, while the KVK total goes on to 25 + 15 = 40. Leaving the unit field puts
// back the stored 25, and month 3 does not change that.
TEST_F(PlanDialogTest, AUnitTotalTakesTheYearOnlyUntilItsFieldIsLeft) {
    makeYearTable({plan(11, 2240, 25)});
    settings().cxRiv = QStringLiteral("2");
    settings().cxObl = QStringLiteral("6");
    auto w = adding();
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 0);  // the prefill runs no total by spending unit
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 25);
    month(*w, 1, 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 35);
    month(*w, 2, 5);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 35);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 40);
    ASSERT_TRUE(leave(w->cxKpol));
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 25);
    month(*w, 3, 7);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 25);
}

TEST_F(PlanDialogTest, ChangingTheFundOfARowToAStoredKeyIsADuplicate) {
    makeYearTable({plan(11, 2111, 10), plan(12, 2111, 20), plan(11, 2210, 30)});
    {
        // Row 0 has code 2111 under fund 11, and moving it to fund 12 gives it the key of row 1.
        // The refusal has to come before the register is called, hence the check that no call was
        // recorded.
        auto w = editing(0);
        w->cxRadioGroup1->setItemIndex(1);
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\nПо розпоряднику: 00123; КПК: 1011010; КФК: 0; КЕКВ: 2111 "
                                        "показники місячного плану раніше внесені в базу!"});
        EXPECT_TRUE(reg.calls.empty());
    }
    ui.clearShown();
    auto w = editing(2);
    w->cxRadioGroup1->setItemIndex(1);
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(storedRows("SK, KEKV, SUTVR"), (QStringList{"11|2111|10", "12|2111|20", "12|2210|30"}));
    // The key passed holds 11, the kind the row had when it was opened, although 12 is what gets
    // stored. The register needs the old key to find the record.
    EXPECT_EQ(reg.calls, (std::vector<FakeRegister::Call>{{123, 1011010, 0, 2210, 11}}));
}

TEST_F(PlanDialogTest, UnderTerritorialProgrammesTheTotalsGoByTheFunctionalCode) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().cxRiv = QStringLiteral("1");
    auto tk = [](int kfk, int kpk, qint64 v) {
        auto r = plan(11, 2111, v);
        r["KFK"] = kfk;
        r["KPK"] = kpk;
        return r;
    };
    // The same number 70101 stands in KFK of one row and in KPK of the other. The total must be
    // 40; 47 would mean that both columns were matched, and 7 that the programme column was.
    makeYearTable({tk(70101, 0, 40), tk(0, 70101, 7)});
    auto w = adding();
    EXPECT_EQ(w->laKpkTotal->text(), "по КФК");
    ASSERT_TRUE(enter(w->cxKfk, "70101"));
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 40);
}

TEST_F(PlanDialogTest, MonthsShowKopecksOnlyUnderTheKopecksSetting) {
    const struct {
        QString sumK, mask;
        int decimals;
    } cases[] = {{"грн.", ",0;-,0", 0}, {"коп.", ",0.00;-,0.00", 2}};
    for (const auto& c : cases) {
        settings().SumK = c.sumK;
        // A new dialog is built after the setting is changed, and its formats are checked without
        // showing it. The months are indexed from 1 to 12.
        TfrmPlan w(1);
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(w.cxSUTV[m]->decimals(), c.decimals);
            EXPECT_EQ(w.cxSUTV[m]->displayFormat(), c.mask);
        }
        for (MoneyEdit* e : {w.cxSUTVR, w.cxCurrencyEdit11, w.cxCurrencyEdit13, w.cxCurrencyEdit15})
            EXPECT_EQ(e->displayFormat(), c.mask) << e->objectName().toStdString();
    }
}

TEST_F(PlanDialogTest, AnEditThatCannotBeFilledIsNotOpened) {
    // 2800 is a code the book of this fixture does not hold, so filling the dialog fails. The user
    // gets one error box and no window is run.
    makeYearTable({plan(11, 2800, 10)});
    dm->dxMemZvdb_gg.first();
    EditPlan(0);  // a modal run would meet no handler and fail the test
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
    EXPECT_EQ(ui.shown()[0].text, "Введений КЕКВ відсутній в довіднику!");
    EXPECT_TRUE(ui.unscripted().isEmpty());
}

TEST_F(PlanDialogTest, AFailedStoreKeepsTheDialogAndTheWorkingSetAgreesWithTheTable) {
    makeYearTable({plan(11, 2240, 50)});
    auto w = editing(0);
    month(*w, 2, 5);
    // The next write fails once. The dialog keeps what was typed, 50 + 5 = 55, so the user can try
    // again, while the working set goes back to the stored 50 with an empty month 2.
    reg.failNext = true;
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors().size(), 1);
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(amount(w->cxSUTVR), 55);
    EXPECT_EQ(working("SUTVR, SUTV2"), QStringList{"50|"});
    EXPECT_EQ(storedRows("SUTVR, SUTV2"), QStringList{"50|"});
}

// A stored row whose year is not the sum of its months (another program's, an older copy's): the
// window shows its year as stored, and a save stores what it shows, from whatever month the keys
// are in (clicked or Tab-ed into), or from the year, by F4 or «Зберегти». A month changed takes
// the year with it, and the year then shown is stored.
TEST_F(PlanDialogTest, AStoredYearThatIsNotItsMonthsIsStoredAsShownWhateverFieldHasTheKeys) {
    using support::KeysBy;
    using support::SavedBy;
    settings().SumK = QStringLiteral("коп.");
    // Twelve months of 100.01 make 1200.12, far from the stored 9999.99, so a year recomputed by
    // mistake at any step shows up at once.
    QVariantMap amounts{{"SUTVR", QVariant::fromValue(Currency::parse("9999.99"))}};
    for (int m = 1; m <= 12; ++m)
        amounts[QStringLiteral("SUTV%1").arg(m)] = QVariant::fromValue(Currency::parse("100.01"));
    const QString columns = "SUTVR, SUTV1, SUTV6, SUTV12";
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("cxSUTV%1").arg(m);
    std::vector<support::SaveFrom> cases{{"cxSUTV1", KeysBy::Click, SavedBy::F4}};  // the testers' case: «Січень», F4
    for (const support::SaveFrom& c : support::savesFrom(months, {"cxSUTVR"}))
        cases.push_back(c);
    for (const support::SaveFrom& c : cases) {
        SCOPED_TRACE(describe(c));
        makeYearTable({row(11, 2111, amounts)});
        // The row is read back as text before the dialog opens, and the save must leave exactly
        // that text, with no rounding and no recomputing.
        const QStringList asStored = storedRows(columns);
        auto w = editing(0);
        ASSERT_TRUE(showActive(w.get()));
        EXPECT_EQ(amount(w->cxSUTVR), 9999.99);
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_TRUE(support::keysInto(field, c.keys));
        // Moving the keys into a field is not a change. The year must still be the stored one
        // before the save is pressed.
        EXPECT_EQ(amount(w->cxSUTVR), 9999.99);
        ui.clearShown();
        support::saveBy(c.saved, w->bSave);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(storedRows(columns), asStored);
    }

    makeYearTable({row(11, 2111, amounts)});
    auto w = editing(0);
    ASSERT_TRUE(showActive(w.get()));
    ASSERT_TRUE(support::keysInto(w->cxSUTV[6], KeysBy::Click));
    w->cxSUTV[6]->selectAll();
    typeText("0");
    // Month 6 becomes 0, which leaves eleven months: 11 × 100.01 = 1100.11. The stored 9999.99 no
    // longer counts.
    EXPECT_EQ(amount(w->cxSUTVR), 1100.11);
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("SUTVR, SUTV6"), QStringList{"1100.11|0"});
}

}  // namespace
