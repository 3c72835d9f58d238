// The change window of the annual estimate: the row kind, caption and defaults of a new row, the
// department prefill, the number's check with its totals, the running totals of the certificate,
// the sums of the special fund, the check of the row, the save (F4 included) through the writer of
// the register of its mode, the edit, and what a failed fill or store leaves behind.

#include "KoshtZmfFixture.h"

#include "changes/Register.h"
#include "changes/clKoshtZmf.h"
#include "platform/widgets/EntryButtons.h"
#include "support/SaveFromField.h"
#include "support/TwoCopies.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSpinBox>
#include <QToolButton>

using namespace chg_test;

namespace {

// Drives the change window through its own fields and buttons and compares what the user sees with
// what reaches the .dbf table and the working set dm->dxMemZminv_gg. The usual path is changes()
// to seed the table, openRegister() to load the rows and the books, window() with a mode,
// enterCodes() and then a save. Mode 1 adds to the Ministry's register, 11 to the main unit's, and
// 0 edits the current row. The settings and the data module are shared, so tables and books have
// to be filled before openRegister() reads them. The list of shown messages accumulates, which is
// why tests clear it just before the act they judge.
class KoshtZmfTest : public ZmfTest {};

// The first half runs with no table to take defaults from, so the number and date start empty
// while the KVK and the budget come from the settings. The kind of the register decides the code
// of the row: kind 1 gives 10, kind 2 gives 20 and kind 3 gives 21, whichever of the two registers
// is open.
TEST_F(KoshtZmfTest, ANewRowTakesItsKindCaptionAndTheDefaultsOfTheLastLiveRecord) {
    const struct {
        const chg::RegisterProfile* profile;
        int kind, mode;
        const char *table, *sk, *caption;
    } cases[] = {
        {&chg::ministryProfile(), 1, 1, "Zminv_26.dbf", "10", "Зміни річного кошторису асигнувань за довідками Мінфіну"},
        {&chg::ministryProfile(), 2, 1, "Zmink_26.dbf", "20",
         "Зміни річного кошторису надання кредитів за довідками Мінфіну"},
        {&chg::ministryProfile(), 3, 1, "Zminp_26.dbf", "21",
         "Зміни річного кошторису повернення кредитів за довідками Мінфіну"},
        {&chg::mainUnitProfile(), 1, 11, "Zmglv_26.dbf", "10", "Зміни річного кошторису асигнувань за довідками ГРК"},
        {&chg::mainUnitProfile(), 3, 11, "Zmglp_26.dbf", "21",
         "Зміни річного кошторису повернення кредитів за довідками ГРК"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // A table kept from an earlier step could supply a last record, and the empty defaults
        // checked below would then be filled in.
        QFile::remove(path(c.table));
        openRegister(*c.profile, c.kind);
        auto empty = window<TfrmKoshtZmf>(c.mode);
        EXPECT_EQ(empty->cxSk->text(), c.sk);
        EXPECT_EQ(empty->windowTitle(), QString::fromUtf8(c.caption));
        // A number not yet given shows as a single space, not as 0, so it cannot be taken for a
        // real number.
        EXPECT_EQ(empty->BaseNum->text(), " ");
        EXPECT_EQ(empty->cxNdov->text(), "");
        EXPECT_TRUE(empty->Dat->isEmpty());
        EXPECT_EQ(empty->cxkvk->text(), "220");
        EXPECT_EQ(empty->Panel8->text(), "Управління освіти");
        EXPECT_EQ(empty->cxBudget->text(), "1000000000");
        EXPECT_EQ(empty->Panel2->text(), "Обласний бюджет");
    }
    // The last live record gives its numbers and date, whatever its budget or KVK.
    Row other = change(5, "A-2", 2111, 10, 1, 999);
    // This record differs in budget, KVK, number and date from the first one. If the defaults were
    // filtered by the current budget or KVK, the window would offer A-1 and 2 March instead of
    // A-2, 9 and 1 April.
    other["BUDGET"] = "2000000000";
    other["NR"] = 9;
    other["DAT"] = QDate(2026, 4, 1);
    Row deleted = change(5, "DEL", 2111, 10, 1);
    deleted["NR"] = 11;
    // The order matters: the deleted row is the last one in the file, so a reader that ignored the
    // deletion would answer 11 where 9 is expected.
    changes({change(5, "A-1", 2111, 10, 1), other, deleted});
    openRegister();
    // The row is deleted after the register has loaded, so the answer has to reflect the table as
    // it stands when the window is prepared.
    sql::Query del(*data, QStringLiteral("DELETE FROM Zminv_26 WHERE NOM = 'DEL'"));
    del.exec();
    auto w = window<TfrmKoshtZmf>(1);
    EXPECT_EQ(w->BaseNum->value(), 9);
    EXPECT_EQ(w->cxNdov->text(), "A-2");
    EXPECT_EQ(w->Dat->date(), QDate(2026, 4, 1));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
}

// The prefill depends on two settings. Levels 2 and 3 take the department from the region code,
// level 1 leaves it empty. In the books department 6 has the one unit 123, so its number and SRK
// are filled too, while department 7 has units 201 and 202 and the choice is left to the user.
TEST_F(KoshtZmfTest, TheDepartmentIsPrefilledByTheRegionAndASingleUnitFillsItself) {
    const struct {
        const char *riv, *obl, *uzl, *nob, *kpol, *srk;
    } cases[] = {
        {"2", "0605", "06", "Житомирське ГУ", "123", "3"},
        {"3", "605", "06", "Житомирське ГУ", "123", "3"},
        {"2", "6", "6", "Житомирське ГУ", "123", "3"},
        {"3", "0712", "07", "Закарпатське ГУ", "", ""},  // two units: neither is chosen
        {"1", "0605", "", "", "", ""},
    };
    openRegister();
    // One open register serves all the cases, because the settings are read anew when a window is
    // prepared. The codes 0605 and 605 both give 06, while a bare 6 stays 6 and still finds the
    // same department.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.riv) + "/" + c.obl);
        settings().cxRiv = QString::fromUtf8(c.riv);
        settings().cxObl = QString::fromUtf8(c.obl);
        auto w = window<TfrmKoshtZmf>(1);
        EXPECT_EQ(w->cxUzl->text(), c.uzl);
        EXPECT_EQ(w->cxNob->text(), QString::fromUtf8(c.nob));
        EXPECT_EQ(w->cxKpol->text(), c.kpol);
        EXPECT_EQ(w->cxSrk->text(), c.srk);
    }
}

// Leaving the number field does two jobs: it checks the number and, if it passes, reads the sums
// already stored under that certificate. A refused number has to put the totals back to zero, or
// those of the previous certificate would stay on the screen.
TEST_F(KoshtZmfTest, LeavingTheNumberChecksItAndReadsTheCertificateTotals) {
    // Certificate 7 counts 100 + 5 = 105: units are added together, but the row of kind 20 with
    // 1000 and the row of KVK 999 with 3 stay out. The ten-character number holds 40, so an
    // eleven-character number silently cut to ten would show 40 and not 0.
    changes({change(123, "1234567890", 2111, 10, 40), change(123, "7", 2111, 10, 100),
             change(201, "7", 2110, 10, 5), change(123, "7", 2110, 20, 1000), change(123, "7", 2800, 10, 3, 999)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    const struct {
        const char* typed;
        const char* refusal;
        double general;
    } cases[] = {
        {"  ", "Не задано номер довідки змін розпису !", 0},
        {" 7 ", "", 105},
        {"12345678901", "Довжина номера довідки змін розпису не може перевищувати 10 символів.", 0},
    };
    // The order of the cases is part of the check: the 105 read for certificate 7 has to be gone
    // once the third number is refused. Both totals are equal here because the seeded rows carry
    // the same amount in SUTVG and SUTVSG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clearShown();
        EXPECT_EQ(enter(w->cxNdov, c.typed), !*c.refusal);
        EXPECT_EQ(errors(), *c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        EXPECT_EQ(amount(w->cxCurrencyEdit10), c.general);
        EXPECT_EQ(amount(w->cxCurrencyEdit11), c.general);
    }
    // A table that cannot be read is reported as a missing number.
    QFile::remove(path("Zminv_26.dbf"));
    // The number 7 was accepted a moment ago, so this refusal comes from the table alone and not
    // from the text typed.
    ui.clearShown();
    EXPECT_FALSE(enter(w->cxNdov, "7"));
    EXPECT_EQ(errors(), QStringList{"Не задано номер довідки змін розпису !"});
    ui.clearShown();
    EXPECT_FALSE(enter(w->Dat, ""));
    EXPECT_EQ(errors(), QStringList{"Не вказано дату довідки змін розпису!"});
}

// Follows one row from typing to storing. The totals of the certificate are the stored rows plus
// the amounts in the window, and the special fund is built from its parts: S102 = 4 makes SUTVS 4,
// S201 = 2 makes SUTVD 2, and with SUTVI = 1 the fund is 4 + 2 + 1 = 7.
TEST_F(KoshtZmfTest, TotalsAddTheTypedAmountAndTheSpecialFundFollowsItsParts) {
    changes({change(123, "7", 2111, 10, 100)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    w->cxSUTVG->setValue(whole(30));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 0);  // not read before the number is left
    // Leaving the number inside enterCodes() reads the stored 100, and the 30 typed earlier is
    // added to it at that point, giving 130.
    enterCodes(*w, "7", "2110");
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 130);
    // Here no field is left: changing the value alone moves the total, by replacing the earlier 30
    // with 50 and not by adding to it.
    w->cxSUTVG->setValue(whole(50));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 150);
    w->cxS102->setValue(whole(4));
    EXPECT_TRUE(leave(w->cxS102));
    EXPECT_EQ(amount(w->cxSUTVS), 4);
    // The special fund and its total follow at once, not only once other receipts are left.
    EXPECT_EQ(amount(w->cxSUTVSG), 4);
    // The stored row brings 100 in SUTVSG, so the special total is 100 + 4 now and 100 + 7 once
    // the other parts are in.
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 104);
    w->cxS201->setValue(whole(2));
    EXPECT_TRUE(leave(w->cxS201));
    w->cxSUTVI->setValue(whole(1));
    EXPECT_TRUE(leave(w->cxSUTVI));
    EXPECT_EQ(amount(w->cxSUTVD), 2);
    EXPECT_EQ(amount(w->cxSUTVSG), 7);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 107);
    // After the save the amounts are empty, the totals hold the new row and the codes stay.
    ASSERT_TRUE(w->acSaveExecute());
    // The total stays at 150 although the amount is now empty: the 50 has moved from the typed
    // part to the stored part. Were it counted in both, the total would read 200.
    EXPECT_EQ(amount(w->cxSUTVG), 0);
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 150);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 107);
    EXPECT_EQ(w->cxKekv->text(), "");
    EXPECT_EQ(w->cxKpk->text(), "2201010");
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(w->cxNdov->text(), "7");
    EXPECT_EQ(stored("Zminv_26.dbf", "NOM, KPOL, KEKV, SK, SUTVG, SUTVSG, SUTVS, S102, SUTVD, SUTVI"),
              (QStringList{"7|123|2111|10|100|100||||", "7|123|2110|10|50|7|4|4|2|1"}));
    EXPECT_EQ(ui.texts().last(), chg::ministryProfile().changeInserted);
}

// The check gathers its faults before it shows anything, so two empty codes give one box with two
// lines. A duplicate is judged by unit, programme, functional code, economic code and certificate
// number together; here all of them match the first seeded row.
TEST_F(KoshtZmfTest, TheSaveCheckListsEveryFaultInOneBoxAndRefusesADuplicate) {
    changes({change(123, "7", 2111, 10, 100), change(123, "8", 2110, 10, 1)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    enterCodes(*w, "7", "2111");
    // The codes are cleared without leaving the fields, so the field checks do not run and the
    // save has to find the faults itself.
    w->cxKpk->clear();
    w->cxKekv->clear();
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\n\nВідсутній КПК !\nВідсутній КЕКВ!"});
    w->cxKpk->setText("2201010");
    w->cxKekv->setText("2111");
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\n\nПо розпоряднику: 00123; КПК: 2201010; КФК: 0; КЕКВ: 2111; "
                                    "№ довідки: 7 показники змін кошторису раніше внесені в базу!"});
    // The refused row must not remain in the working set either, or the register would list a
    // change that its table does not hold.
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 2);
    // Another certificate is another key.
    EXPECT_TRUE(enter(w->cxNdov, "9"));
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("Zminv_26.dbf", "NOM, KEKV"), (QStringList{"7|2111", "8|2110", "9|2111"}));
    EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 3);
}

// F4 can come while a field still has unsaved typing, so the save has to run the checks and
// recompute the sums that leaving the fields would have done. With S101 = 3, S102 = 4 and SUTVI =
// 2 the stored SUTVS is 7 and SUTVSG is 9.
TEST_F(KoshtZmfTest, F4StoresRecomputedSumsOrShowsTheCheckOfTheNumberOrDate) {
    const struct {
        const char *name, *nom;
        bool date;
        const char* refusal;
    } cases[] = {
        {"from inside S102", "7", true, ""},
        {"eleven characters", "12345678901", true,
         "Довжина номера довідки змін розпису не може перевищувати 10 символів."},
        {"empty date", "7", false, "Не вказано дату довідки змін розпису!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes({});
        openRegister();
        auto w = window<TfrmKoshtZmf>(1);
        // The codes are entered with a valid number and date first, so that whatever is refused
        // later comes from the values set afterwards without leaving their fields.
        enterCodes(*w, "7", "2111");
        // Typed and never left: the sums on the screen are stale.
        w->cxNdov->setText(QString::fromUtf8(c.nom));
        if (!c.date)
            w->Dat->setDate(QDate());
        w->cxS101->setValue(whole(3));
        w->cxS102->setValue(whole(4));
        w->cxSUTVI->setValue(whole(2));
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_EQ(errors(), *c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        EXPECT_EQ(stored("Zminv_26.dbf", "NOM, DAT, SUTVS, S101, S102, SUTVSG, SUTVI"),
                  *c.refusal ? QStringList() : QStringList{"7|2026-03-02|7|3|4|9|2"});
        // A refusal has to leave both places empty, the table and the working set.
        EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), *c.refusal ? 0 : 1);
    }
}

// Two copies of the program on one data folder, each adding the change of one key under one
// certificate, F4 at the same moment: one stores it, the other copy gets the duplicate line.
TEST_F(KoshtZmfTest, OfTwoCopiesAddingOneKeyAtOnceOneStoresIt) {
    // The table starts empty, so the duplicate reported to the second window can come only from
    // the row the first one stores. The amounts 30 and 40 differ to show whose row is in the file.
    changes({});
    openRegister();
    auto first = window<TfrmKoshtZmf>(1);
    enterCodes(*first, "7", "2111");
    first->cxSUTVG->setValue(whole(30));
    auto second = window<TfrmKoshtZmf>(1);
    enterCodes(*second, "7", "2111");
    second->cxSUTVG->setValue(whole(40));
    const twocopies::AtOnce at = twocopies::pressSaveAtOnce(ui, *first, *second);
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, QStringList{chg::ministryProfile().changeInserted});
    EXPECT_EQ(at.second.shown, QStringList{"Виявлено помилки:\n\nПо розпоряднику: 00123; КПК: 2201010; КФК: 0; КЕКВ: "
                                           "2111; № довідки: 7 показники змін кошторису раніше внесені в базу!"});
    EXPECT_EQ(stored("Zminv_26.dbf", "NOM, KEKV, SUTVG"), QStringList{"7|2111|30"});
}

// The record is found by the key it had when the window opened, so its codes may change in
// between. While editing, the total counts the typed amount in place of the stored one: 20 + 100 +
// 1 = 121 at first, then 121 - 100 + 150 = 171.
TEST_F(KoshtZmfTest, AnEditUpdatesItsRecordByTheOldKeyAndTheTotalsFollowTheChange) {
    Row edited = change(123, "7", 2111, 10, 100);
    edited["NR"] = 3;
    changes({change(123, "7", 2110, 10, 20), edited, change(123, "7", 2800, 10, 1)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(0, 1);
    EXPECT_EQ(w->windowTitle(), "Зміни річного кошторису асигнувань за довідками Мінфіну");
    EXPECT_EQ(w->BaseNum->value(), 3);
    EXPECT_EQ(w->cxNdov->text(), "7");
    EXPECT_EQ(w->Dat->date(), QDate(2026, 3, 2));
    EXPECT_EQ(w->cxKpk->text(), "2201010");
    EXPECT_EQ(w->Panel3->text(), "Школи");
    EXPECT_EQ(w->cxNob->text(), "Житомирське ГУ");
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(w->cxKekv->text(), "2111");
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 121);
    w->cxSUTVG->setValue(whole(150));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 171);
    // Another stored economic code of the certificate is a duplicate.
    EXPECT_TRUE(enter(w->cxKekv, "2800"));
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().front().endsWith("КЕКВ: 2800; № довідки: 7 показники змін кошторису раніше внесені в базу!"));
    EXPECT_TRUE(enter(w->cxKekv, "2111"));
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The order of the rows shows that the record was updated in its place and not deleted and
    // appended.
    EXPECT_EQ(stored("Zminv_26.dbf", "NR, KEKV, SUTVG"), (QStringList{"7|2110|20", "3|2111|150", "7|2800|1"}));
}

// Under this kind of budget the programme field is hidden and the functional code takes its place
// in the key. The programme is then stored as 0, not left empty. VZL is stored as 0, which matches
// the department's row in the book and not the 5 of unit 123.
TEST_F(KoshtZmfTest, TheFunctionalBudgetStoresTheFunctionalCodeWithProgrammeZero) {
    settings().VidB = QStringLiteral("ТКВМБ");
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    // The window is not shown in this test, so isVisible() would be false for both fields.
    // isHidden() tells whether the field itself was hidden.
    EXPECT_TRUE(w->cxKpk->isHidden());
    EXPECT_FALSE(w->cxKfk->isHidden());
    EXPECT_TRUE(enter(w->cxNdov, "7"));
    w->Dat->setDate(QDate(2026, 3, 2));
    EXPECT_TRUE(enter(w->cxKfk, "70101"));
    EXPECT_TRUE(enter(w->cxUzl, "6"));
    EXPECT_TRUE(enter(w->cxKekv, "2111"));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored("Zminv_26.dbf", "KPK, KFK, VZL"), QStringList{"0|70101|0"});
}

TEST_F(KoshtZmfTest, AnEditThatCannotBeFilledShowsTheFailureAndDoesNotOpen) {
    changes({change(123, "7", 2111, 10, 100)});
    openRegister();
    registerChanges();
    // The file object lives only inside the lambda, so the table is closed again before it is
    // renamed.
    const QByteArray before = [&] { QFile f(path("Zminv_26.dbf")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The totals cannot be read: the table went away below the register.
    QFile::rename(path("Zminv_26.dbf"), path("Zminv_26.bak"));
    bool opened = false;
    // The handler only records that the dialog was reached. A failure while filling has to stop
    // the edit before that point, with one message to the user.
    ui.onModal(QStringLiteral("frmKoshtZmf"), [&](QDialog*) { opened = true; return int(QDialog::Rejected); });
    dm->dxMemZminv_gg.setCurrentRow(0);
    reg->acUpdateExecute();
    EXPECT_FALSE(opened);
    EXPECT_EQ(errors().size(), 1);
    // The failed fill must leave the row of the register as it was, with no half-filled values in
    // it.
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KEKV, SUTVG"), QStringList{"2111|100"});
    QFile::rename(path("Zminv_26.bak"), path("Zminv_26.dbf"));
    const QByteArray after = [&] { QFile f(path("Zminv_26.dbf")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(after, before);
}

// Both registers hold the same row at the start, so a save sent to the wrong table would change
// the Ministry's file, and the comparison of its bytes at the end would show it.
TEST_F(KoshtZmfTest, TheRegisterCommandsOpenTheWindowInTheModesOfEitherRegister) {
    changes({change(123, "7", 2111, 10, 100)});
    const QByteArray ministry = [&] { QFile f(path("Zminv_26.dbf")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    changes({change(123, "7", 2111, 10, 100)}, QStringLiteral("Zmglv_26.dbf"));
    registerChanges();
    openRegister(chg::mainUnitProfile());
    QStringList captions;
    // The handler stands in for the user and serves both commands, telling them apart by adding().
    // It answers Rejected although it has saved, which shows that the rows are written by the save
    // itself and do not wait for the result of the dialog.
    ui.onModal(QStringLiteral("frmKoshtZmf"), [&](QDialog* d) {
        auto* w = static_cast<TfrmKoshtZmf*>(d);
        captions << w->windowTitle();
        if (w->adding()) {
            enterCodes(*w, "8", "2111");
            w->cxSUTVG->setValue(whole(5));
        } else {
            w->cxSUTVG->setValue(whole(60));
        }
        EXPECT_TRUE(w->acSaveExecute());
        return int(QDialog::Rejected);
    });
    reg->acInsertKoshtExecute();
    dm->dxMemZminv_gg.setCurrentRow(0);
    reg->acUpdateExecute();
    EXPECT_EQ(captions, (QStringList{"Зміни річного кошторису асигнувань за довідками ГРК",
                                     "Зміни річного кошторису асигнувань за довідками ГРК"}));
    EXPECT_EQ(stored("Zmglv_26.dbf", "NOM, SUTVG"), (QStringList{"7|60", "8|5"}));
    const QByteArray after = [&] { QFile f(path("Zminv_26.dbf")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(after, ministry);
}

// The setting is read when a window is made, so the same open register gives windows with either
// format. For the fields the user types into the number of decimals is checked as well; for the
// computed sums and totals only the way they are shown matters.
TEST_F(KoshtZmfTest, KopecksAreTypedAndShownByTheAmountsSetting) {
    const struct {
        const char* sumK;
        int decimals;
        const char* mask;
    } cases[] = {{"грн.", 0, ",0;-,0"}, {"коп.", 2, ",0.00;-,0.00"}};
    openRegister();
    for (const auto& c : cases) {
        settings().SumK = QString::fromUtf8(c.sumK);
        auto w = window<TfrmKoshtZmf>(1);
        for (MoneyEdit* e : {w->cxSUTVG, w->cxS101, w->cxS203, w->cxSUTVI}) {
            EXPECT_EQ(e->decimals(), c.decimals) << c.sumK;
            EXPECT_EQ(e->displayFormat(), c.mask) << c.sumK;
        }
        for (MoneyEdit* e : {w->cxSUTVSG, w->cxSUTVS, w->cxSUTVD, w->cxCurrencyEdit10, w->cxCurrencyEdit11})
            EXPECT_EQ(e->displayFormat(), c.mask) << c.sumK;
    }
}

// "100.57" typed where sums are typed in whole hryvnias is refused in sight, by F4 as by leaving
// the field, and nothing is stored: never 10057. Under kopecks the same typing is stored as typed.
TEST_F(KoshtZmfTest, AnAmountTypedWithKopecksUnderWholeHryvniasIsRefusedNeverMultiplied) {
    // Sends real key presses, one for each character, because setting the value from code would
    // bypass the handling of typed text that this test is about. For digits and the point the key
    // code equals the character code.
    const auto keys = [](QWidget* field, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent down(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &down);
        }
    };
    const struct {
        const char* sumK;
        bool refused;
        const char* stored;
    } cases[] = {{"грн.", true, "7|100"}, {"коп.", false, "7|100.57"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sumK);
        settings().SumK = QString::fromUtf8(c.sumK);
        changes({});
        openRegister();
        auto w = window<TfrmKoshtZmf>(1);
        enterCodes(*w, "7", "2111");
        // With everything selected, the first key replaces the old content of the field.
        w->cxSUTVG->selectAll();
        keys(w->cxSUTVG, QStringLiteral("100.57"));
        EXPECT_EQ(w->cxSUTVG->text(), "100.57");  // the separator stays in sight
        ui.clearShown();
        w->acSave->trigger();  // F4 from inside the field
        // Only the whole-hryvnia case comes here. After both refusals 100 is typed instead and
        // saved, so the shared checks below expect 100 for this case and 100.57 for the other.
        if (c.refused) {
            EXPECT_EQ(errors(), QStringList{MoneyEdit::wholeHryvniasText("100.57")});
            EXPECT_EQ(stored("Zminv_26.dbf", "NOM, SUTVG"), QStringList());
            EXPECT_EQ(dm->dxMemZminv_gg.rowCount(), 0);
            EXPECT_EQ(w->cxSUTVG->text(), "100.57");
            ui.clearShown();
            EXPECT_FALSE(leave(w->cxSUTVG));
            EXPECT_EQ(errors(), QStringList{MoneyEdit::wholeHryvniasText("100.57")});
            w->cxSUTVG->selectAll();
            keys(w->cxSUTVG, QStringLiteral("100"));
            ui.clearShown();
            w->acSave->trigger();
        }
        EXPECT_EQ(errors(), QStringList());
        EXPECT_EQ(stored("Zminv_26.dbf", "NOM, SUTVG"), QStringList{QString::fromUtf8(c.stored)});
    }
}

// The code 2201010 is in both programme books under different names, so the name shown tells which
// book was read. The local book has to be filled before openRegister(), which loads it into
// memory.
TEST_F(KoshtZmfTest, UnderLocalProgrammesAStoredRowShowsTheNameFromTheirBook) {
    settings().VidB = QStringLiteral("ПКВМБ");
    fillMap("PklvidMb.dbf", {{{"KPK", 2201010}, {"NAMEK", "Місцеві школи"}}});
    changes({change(123, "7", 2111, 10, 100)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(0, 0);
    EXPECT_EQ(w->cxKpk->text(), "2201010");
    EXPECT_EQ(w->Panel3->text(), "Місцеві школи");
}

// A register whose writer fails and leaves the posted row where it is.
class FailingWriter : public chg::ChangesWriter {
public:
    const chg::RegisterProfile& profile() const override { return chg::ministryProfile(); }
    int kind() const override { return 1; }
    QString kindText() const override { return QStringLiteral("1 - асигнування"); }
    // Throws in place of storing and counts the call, so the test can tell a failed store from a
    // save that was refused before it reached the writer.
    void acSaveDExecute(QObject*, int, int, int, int, int, int, const QString&, const RowImage&) override {
        ++calls;
        throw std::runtime_error("the change table is locked");
    }
    void acSaveDRExecute(QObject*) override {}
    void acSaveDMExecute(QObject*) override {}
    int calls = 0;
};

// A save posts the new row to the working set before the writer stores it, so a failure has to
// take that row out again. The typed values stay in the window for another try.
TEST_F(KoshtZmfTest, AFailedStoreIsShownAndTheAddedRowLeavesTheWorkingSet) {
    changes({change(123, "7", 2111, 10, 100)});
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    enterCodes(*w, "7", "2110");
    w->cxSUTVG->setValue(whole(5));
    FailingWriter failing;
    // The writer is registered by pointer and lives on the stack of this test, so the register has
    // to be put back before the test ends. The check in between is an EXPECT, which does not
    // return early and skip that.
    chg::setChangesWriter(chg::ministryProfile(), &failing);
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    chg::setChangesWriter(chg::ministryProfile(), reg.get());
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(working(dm->dxMemZminv_gg, "KEKV"), QStringList{"2111"});
    // The window keeps what was typed.
    EXPECT_EQ(w->cxKekv->text(), "2110");
    EXPECT_EQ(amount(w->cxSUTVG), 5);
}

// Whether the button is shown depends on the schedule and the kind together: under the first
// schedule it is hidden for kinds 2 and 3, under the second both of them have it.
TEST_F(KoshtZmfTest, TheOtherReceiptsButtonFollowsTheScheduleAndWantsTheRowFilled) {
    const struct {
        const char* vrosp;
        int kind;
        bool shown;
    } cases[] = {{"інд.", 1, true}, {"інд.", 2, false}, {"інд.", 3, false}, {"звед.", 2, true}, {"звед.", 3, true}};
    for (const auto& c : cases) {
        settings().Vrosp = QString::fromUtf8(c.vrosp);
        openRegister(chg::ministryProfile(), c.kind);
        auto w = window<TfrmKoshtZmf>(1);
        EXPECT_EQ(!w->SpeedButton1->isHidden(), c.shown) << c.vrosp << " " << c.kind;
    }
    openRegister();
    auto w = window<TfrmKoshtZmf>(1);
    enterCodes(*w, "7", "2111");
    // One empty code is enough for the button to refuse, although the other codes are filled.
    w->cxKekv->clear();
    ui.clearShown();
    w->SpeedButton1->click();
    EXPECT_EQ(errors(), QStringList{"Попередньо потрібно заповнити дані змін кошторису!"});
}

// A stored change row whose sums are not the sums of their parts (a file of another program or an
// older copy): a save stores what the window shows, from whatever amount field has the keys (a
// click or Tab, F4 or «Зберегти»); a part changed takes its sums with it.
TEST_F(KoshtZmfTest, AStoredRowWhoseSumsAreNotItsPartsIsStoredAsShownWhateverFieldHasTheKeys) {
    using support::KeysBy;
    using support::SavedBy;
    // The amounts below have kopecks, which the fields refuse when sums are kept in whole
    // hryvnias.
    settings().SumK = QStringLiteral("коп.");
    Row edited = change(123, "7", 2111, 10, 40);
    edited["S101"] = 100.10;
    edited["S102"] = 200.20;
    // The stored sums disagree with their parts on purpose: the parts give 300.30 and 10.01 where
    // 999.99 and 77.77 are stored. A save that recomputed them unasked would change the row.
    edited["SUTVS"] = 999.99;
    edited["S201"] = 10.01;
    edited["SUTVD"] = 77.77;
    edited["SUTVSG"] = 5000.0;
    // Seeded rows leave these amounts empty. With explicit zeros the comparison before and after
    // does not depend on how an empty amount is written back.
    for (const char* zero : {"S103", "S104", "S202", "S203", "SUTVI"})
        edited[zero] = 0.0;
    const QString columns = "SUTVG, S101, S102, S103, S104, SUTVS, S201, S202, S203, SUTVD, SUTVI, SUTVSG";
    for (const support::SaveFrom& c :
         support::savesFrom({"cxSUTVG", "cxS101", "cxS102", "cxS103", "cxS104", "cxS201", "cxS202", "cxS203", "cxSUTVI"},
                            {"cxSUTVS", "cxSUTVD", "cxSUTVSG"})) {
        SCOPED_TRACE(describe(c));
        changes({edited});
        const QStringList asStored = stored("Zminv_26.dbf", columns);
        openRegister();
        auto w = window<TfrmKoshtZmf>(0, 0);
        // Keyboard focus works only in an active window, and the focus moving between fields is
        // what this test is about.
        ASSERT_TRUE(showActive(w.get()));
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_TRUE(support::keysInto(field, c.keys));
        // Entering a field must not recompute anything: the odd sums have to be on the screen
        // still when the save begins.
        EXPECT_EQ(amount(w->cxSUTVS), 999.99);
        EXPECT_EQ(amount(w->cxSUTVD), 77.77);
        EXPECT_EQ(amount(w->cxSUTVSG), 5000);
        ui.clearShown();
        support::saveBy(c.saved, w->bSave);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored("Zminv_26.dbf", columns), asStored);
    }

    changes({edited});
    openRegister();
    auto w = window<TfrmKoshtZmf>(0, 0);
    ASSERT_TRUE(showActive(w.get()));
    ASSERT_TRUE(support::keysInto(w->cxS102, KeysBy::Click));
    w->cxS102->selectAll();
    typeText("0");
    // Only the sum of the changed part is rebuilt: SUTVS becomes 100.10 + 0, SUTVD keeps its
    // stored 77.77, and the fund is 100.10 + 77.77 = 177.87.
    EXPECT_EQ(amount(w->cxSUTVS), 100.10);
    EXPECT_EQ(amount(w->cxSUTVSG), 177.87);
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(stored("Zminv_26.dbf", "S102, SUTVS, SUTVD, SUTVSG"), QStringList{"0|100.1|77.77|177.87"});
}

}  // namespace
