// The entry dialogs opened from the estimates register itself: a row added, a row edited among two
// that share a key, a monthly row added with the monthly subset of economic codes, and the other
// receipts of a row.

#include "KoshtFixture.h"

#include "estimates/clKosht.h"
#include "estimates/clPlan.h"
#include "estimates/clR_Kosht.h"
#include "app/Maintenance.h"
#include "support/FailingWrites.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

using namespace kosht_test;

namespace {

class KoshtRegisterFlowTest : public KoshtTest {
protected:
    void SetUp() override {
        KoshtTest::SetUp();
        settings().cxRiv = QStringLiteral("2");
        settings().cxObl = QStringLiteral("06");
    }
};

TEST_F(KoshtRegisterFlowTest, AnAnnualRowAddedFromTheRegisterIsStoredWithItsSums) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(50)}})});
    TfrmR_Kosht reg;
    reg.acExecExecute();
    ASSERT_EQ(dm->dxMemZvdb_gg.rowCount(), 1);
    bool ran = false;
    ui.onModal("TfrmKosht", [&](QDialog* d) {
        ran = true;
        auto* w = static_cast<TfrmKosht*>(d);
        EXPECT_EQ(w->cxKpol->text(), "123");
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_TRUE(enter(w->cxKekv, "2240"));
        w->cxSUTVG->setValue(whole(100));
        w->cxS102->setText("7");  // typed, saved by F4
        w->acSave->trigger();
        EXPECT_EQ(w->cxKekv->text(), "");
        EXPECT_EQ(amount(w->cxCurrencyEdit10), 150);
        return int(QDialog::Rejected);
    });
    ui.clearShown();
    reg.acInsertItemExecute();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу кошторисів !"});
    EXPECT_EQ(storedRows("KEKV, SUTVG, SUTVS, SUTVSG, VZL"), (QStringList{"2111|50|||5", "2240|100|7|7|5"}));
    EXPECT_EQ(working("RECNO, KEKV, SUTVG"), (QStringList{"1|2111|50", "2|2240|100"}));
}

TEST_F(KoshtRegisterFlowTest, AnEditFromTheRegisterChangesOnlyTheRecordShown) {
    // Two stored rows of one key, as a file imported twice leaves them.
    auto other = row(10, 2111, {{"SUTVG", cash(50)}});
    other["SRK"] = 2;
    makeYearTable({row(10, 2111, {{"SUTVG", cash(40)}}), other});
    TfrmR_Kosht reg;
    reg.acExecExecute();
    dm->dxMemZvdb_gg.setCurrentRow(1);
    ui.onModal("TfrmKosht", [](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        EXPECT_EQ(w->cxSrk->text(), "2");
        EXPECT_EQ(amount(w->cxCurrencyEdit10), 90);
        w->cxSUTVG->setValue(whole(80));
        EXPECT_EQ(amount(w->cxCurrencyEdit10), 120);
        // The save looks the unit up in the network again: the level it gives is shown first, and
        // the next save stores it.
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(w->cxSrk->text(), "3");
        EXPECT_TRUE(w->acSaveExecute());
        return int(d->result());
    });
    reg.acUpdateItemExecute();
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    // The save takes the unit's SRK from its network row again.
    EXPECT_EQ(storedRows("SRK, SUTVG"), (QStringList{"3|40", "3|80"}));
    EXPECT_EQ(working("SRK, SUTVG"), (QStringList{"3|40", "3|80"}));
}

// Rows of one key with a deleted record before them; while the edit dialog of the row read as 200
// is open another copy compacts the table, which moves each row one record up. The save writes
// nothing (not over 300, whose record number 200 had), says so, and the grid shows the table; the
// dialog, still on the record it read, keeps refusing. Opened again from the grid, the edit goes in.
TEST_F(KoshtRegisterFlowTest, AnEditWhileAnotherCopyCompactsTheTableOverwritesNoOtherRow) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(100)}}), row(10, 2111, {{"SUTVG", cash(200)}}),
                   row(10, 2111, {{"SUTVG", cash(300)}})});
    {
        dbf::DbfFile f(yearPath(), dbf::DbfFile::ReadWrite);
        f.setDeleted(0, true);
    }
    TfrmR_Kosht reg;
    reg.acExecExecute();
    ASSERT_EQ(working("RECNO, SUTVG"), (QStringList{"2|200", "3|300"}));
    dm->dxMemZvdb_gg.setCurrentRow(0);
    ui.onModal("TfrmKosht", [&](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        CompressYearTables(dm->data());
        ui.clearShown();
        w->cxSUTVG->setValue(whole(250));
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_FALSE(w->acSaveExecute());
        return int(QDialog::Rejected);
    });
    reg.acUpdateItemExecute();
    EXPECT_EQ(storedRows("SUTVG"), (QStringList{"200", "300"}));
    ASSERT_EQ(errors().size(), 2);
    EXPECT_TRUE(errors()[0].startsWith("Запис не знайдено в базі кошторисів")) << errors()[0].toStdString();
    EXPECT_EQ(working("RECNO, SUTVG"), (QStringList{"1|200", "2|300"}));
    EXPECT_EQ(dm->dxMemZvdb_gg.currentRow(), 0);

    ui.clearShown();
    ui.onModal("TfrmKosht", [](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        w->cxSUTVG->setValue(whole(250));
        EXPECT_TRUE(w->acSaveExecute());
        return int(d->result());
    });
    reg.acUpdateItemExecute();
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("SUTVG"), (QStringList{"250", "300"}));
    EXPECT_EQ(working("RECNO, SUTVG"), (QStringList{"1|250", "2|300"}));
}

TEST_F(KoshtRegisterFlowTest, AMonthlyRowAddedFromTheRegisterTakesTheMonthlyCodes) {
    TfrmR_Kosht reg;
    reg.acExecExecute();
    ui.onModal("TfrmPlan", [](QDialog* d) {
        auto* w = static_cast<TfrmPlan*>(d);
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_FALSE(enter(w->cxKekv, "2240"));  // not a code of monthly plans
        EXPECT_TRUE(enter(w->cxKekv, "2120"));
        w->cxRadioGroup1->setItemIndex(1);
        w->cxSUTV[1]->setValue(whole(30));
        w->cxSUTV[12]->setText("12");
        w->acSave->trigger();
        return int(QDialog::Rejected);
    });
    reg.acInsertItem1Execute();
    EXPECT_EQ(storedRows("KEKV, SK, SUTVR, SUTV1, SUTV12"), QStringList{"2120|12|42|30|12"});
}

TEST_F(KoshtRegisterFlowTest, TheOtherReceiptsOfARowOpenTheirEditor) {
    settings().Vrosp = QStringLiteral("інд.");
    TfrmR_Kosht reg;  // the individual schedule has its other receipts table made
    reg.acExecExecute();
    ASSERT_TRUE(files::exists(folder + "/Zvdbf_26.dbf"));
    bool opened = false;
    ui.onModal("TfrmSutvf", [&](QDialog*) {
        opened = true;
        return int(QDialog::Rejected);
    });
    ui.onModal("TfrmKosht", [](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_TRUE(enter(w->cxKekv, "2240"));
        EXPECT_FALSE(w->SpeedButton1->isHidden());
        w->SpeedButton1->click();
        return int(QDialog::Rejected);
    });
    ui.clearShown();
    reg.acInsertItemExecute();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_TRUE(files::exists(folder + "/kldoh.Dbf"));
    EXPECT_TRUE(files::exists(folder + "/klfin.Dbf"));
}

}  // namespace

namespace {

// An amount too long for the year table's N17.2 column: the table refuses it, the writer fails.
const Currency kTooLong = Currency::fromWhole(100000000000000);

TEST_F(KoshtRegisterFlowTest, AStoreTheTableRefusesKeepsTheDialogAndTheWorkingSetAsStored) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(40)}})});
    TfrmR_Kosht reg;
    reg.acExecExecute();
    ui.onModal("TfrmKosht", [](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_TRUE(enter(w->cxKekv, "2240"));
        w->cxSUTVG->setValue(kTooLong);
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(w->cxKekv->text(), "2240");
        EXPECT_EQ(w->cxSUTVG->value(), kTooLong);
        return int(QDialog::Rejected);
    });
    reg.acInsertItemExecute();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains("SUTVG")) << errors()[0].toStdString();
    EXPECT_EQ(working("KEKV, SUTVG"), QStringList{"2111|40"});

    ui.clearShown();
    dm->dxMemZvdb_gg.setCurrentRow(0);
    ui.onModal("TfrmKosht", [](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        w->cxSUTVG->setValue(kTooLong);
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_NE(w->result(), QDialog::Accepted);
        return int(QDialog::Rejected);
    });
    reg.acUpdateItemExecute();
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(working("KEKV, SUTVG"), QStringList{"2111|40"});
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2111|40"});
}

// A row the disk cannot take, added at each write of its append and edited: the user reads that
// the disk is full and which table instead of "Запис внесено", the dialog keeps what was typed,
// the working set and the table keep what they held; with room again the row is stored.
TEST_F(KoshtRegisterFlowTest, ARowTheDiskCannotTakeIsRefusedAndTheDialogKeepsIt) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(40)}})});
    TfrmR_Kosht reg;
    reg.acExecExecute();
    const QString full = "Файл " + yearPath() + " не записано: на диску немає вільного місця. Звільніть місце на "
                                                "диску й повторіть дію.";
    const QString tableFile = QFileInfo(yearPath()).fileName();
    ui.onModal("TfrmKosht", [&](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        EXPECT_TRUE(enter(w->cxKpk, "1011010"));
        EXPECT_TRUE(enter(w->cxKekv, "2240"));
        w->cxSUTVG->setValue(whole(100));
        for (int nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(nth);
            ui.clearShown();
            const failtest::FailingWrite failing(nth, ENOSPC, 0, tableFile);
            EXPECT_FALSE(w->acSaveExecute());
            EXPECT_EQ(errors(), QStringList{full});
            EXPECT_EQ(ui.texts(), QStringList{full});
            EXPECT_EQ(w->cxKekv->text(), "2240");
            EXPECT_EQ(amount(w->cxSUTVG), 100);
            EXPECT_EQ(working("KEKV, SUTVG"), QStringList{"2111|40"});
            EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2111|40"});
        }
        ui.clearShown();
        EXPECT_TRUE(w->acSaveExecute());
        EXPECT_EQ(ui.texts(), QStringList{"Запис внесено в базу кошторисів !"});
        return int(QDialog::Rejected);
    });
    reg.acInsertItemExecute();
    EXPECT_EQ(storedRows("KEKV, SUTVG"), (QStringList{"2111|40", "2240|100"}));
    EXPECT_EQ(working("KEKV, SUTVG"), storedRows("KEKV, SUTVG"));

    ui.clearShown();
    dm->dxMemZvdb_gg.setCurrentRow(0);
    ui.onModal("TfrmKosht", [&](QDialog* d) {
        auto* w = static_cast<TfrmKosht*>(d);
        w->cxSUTVG->setValue(whole(80));
        const failtest::FailingWrite failing(1, ENOSPC, 0, tableFile);
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(amount(w->cxSUTVG), 80);
        return int(QDialog::Rejected);
    });
    reg.acUpdateItemExecute();
    EXPECT_EQ(errors(), QStringList{full});
    EXPECT_EQ(storedRows("KEKV, SUTVG"), (QStringList{"2111|40", "2240|100"}));
    EXPECT_EQ(working("KEKV, SUTVG"), storedRows("KEKV, SUTVG"));
}

}  // namespace
