// The annual estimate dialog: the row kind and head of a new row, the department prefill, the
// KVK-name rule, the checks on leaving the code fields, the running totals, the check of the whole
// row, the save with its derived sums, the clear after a save, and what a failed fill or store
// leaves behind.

#include "KoshtFixture.h"

#include "estimates/clKosht.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/files/FileOps.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "support/SaveFromField.h"
#include "support/TableFiles.h"
#include "support/TwoCopies.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace kosht_test;

namespace {

// Runs the estimate dialog against real table files in a data folder. A test puts the settings,
// the register's kind and the year table in place, opens the dialog through adding(),
// addingWithCodes() or editing(0), works its fields, and compares the recorded boxes, the field
// values and the rows read back. The tests share the caches in dm, the settings, the box recorder
// ui and the fake register reg, so ui.clearShown() parts the boxes of one step from those of the
// next. 2240 is the КЕКВ that addingWithCodes() puts in when a test names none.
class KoshtDialogTest : public KoshtDialogFixture<TfrmKosht, 2240> {};

TEST_F(KoshtDialogTest, NewRowTakesItsRowKindAndCaptionFromTheKindAndTheHeadFromTheBudget) {
    const struct {
        int kind;
        QString sk, caption;
    } cases[] = {{1, "10", "Річний кошторис асигнувань"},
                 {2, "20", "Річний кошторис надання кредитів"},
                 {3, "21", "Річний кошторис повернення кредитів"}};
    for (const auto& c : cases) {
        // The kind is set before the dialog is opened, because the row kind and the caption are
        // expected to be there at once: kind 2 gives SK 20 and the caption for credits granted.
        reg.m_kind = c.kind;
        makeYearTable();
        auto w = adding();
        EXPECT_EQ(w->cxSk->text(), c.sk);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->cxkvk->text(), "101");
        EXPECT_EQ(w->Panel8->text(), "Міністерство освіти");
        EXPECT_EQ(w->cxBudget->text(), "9900000000");
        EXPECT_EQ(w->Panel2->text(), "Державний бюджет");
        // With programme codes in use the functional code is a hidden zero, not a blank. That zero
        // is stored with the row and is part of the key in the duplicate message.
        EXPECT_EQ(w->cxKfk->text(), "0");
        EXPECT_TRUE(w->cxKfk->isHidden());
        EXPECT_FALSE(w->cxKpk->isHidden());
    }
    // The loop does not clear the recorded boxes, so this one check after it covers the three
    // kinds together.
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
}

TEST_F(KoshtDialogTest, DepartmentPrefillFollowsTheRegionSettingAndASingleUnitBringsItsTotals) {
    // The first row belongs to unit 123 and the second to unit 201. The totals over the whole КВК
    // are therefore 40 + 1 = 41 and 7 whichever unit is prefilled, while the unit totals are 40
    // and 7 for unit 123 and zero while no unit is chosen.
    makeYearTable({row(10, 2111, {{"SUTVG", cash(40)}, {"SUTVSG", cash(7)}}),
                   row(10, 2111, {{"SUTVG", cash(1)}}, 201)});
    // At level 3 the department is the first two digits of the four-digit code, so "605" with its
    // leading zero lost gives "06" just as "0605" does. At level 2 the code is taken as written
    // and "6" stays "6", though it finds the same department. At level 1 nothing is prefilled,
    // which is why later tests choose that level when they type the codes themselves.
    const struct {
        QString riv, obl, uzl, nob, kpol, srk;
        double unitGeneral, unitSpecial;
    } cases[] = {
        {"3", "0605", "06", "Житомирське ГУ", "123", "3", 40, 7},
        {"3", "605", "06", "Житомирське ГУ", "123", "3", 40, 7},
        {"2", "6", "6", "Житомирське ГУ", "123", "3", 40, 7},
        {"2", "07", "07", "Закарпатське ГУ", "", "", 0, 0},  // two units: neither is chosen
        {"1", "0605", "", "", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        settings().cxRiv = c.riv;
        settings().cxObl = c.obl;
        auto w = adding();
        SCOPED_TRACE((c.riv + "/" + c.obl).toStdString());
        EXPECT_EQ(w->cxUzl->text(), c.uzl);
        EXPECT_EQ(w->cxNob->text(), c.nob);
        EXPECT_EQ(w->cxKpol->text(), c.kpol);
        EXPECT_EQ(w->cxSrk->text(), c.srk);
        EXPECT_EQ(amount(w->cxCurrencyEdit14), c.unitGeneral);
        EXPECT_EQ(amount(w->cxCurrencyEdit15), c.unitSpecial);
        // The КВК totals need no unit, so they are expected in full even in the rounds where the
        // unit stays blank.
        EXPECT_EQ(amount(w->cxCurrencyEdit10), 41);
        EXPECT_EQ(amount(w->cxCurrencyEdit11), 7);
    }
}

TEST_F(KoshtDialogTest, KvkNameComesFromTheStateProgrammesOrTheBudgetOrTheLocalKvkBook) {
    // Under ДБ the budget's own NAVK is ignored: "Управління" is there, yet 101 gives the
    // ministry. Under ПКВМБ a filled NAVK wins, and the local book is asked only when it is blank.
    // A code without a name gives an empty string, not an error.
    const struct {
        QString vidB, naVk;
        int kvk;
        QString name;
    } cases[] = {
        {"ДБ", "Управління", 101, "Міністерство освіти"},
        {"ДБ", "", 102, ""},
        {"ПКВМБ", "Управління освіти", 101, "Управління освіти"},
        {"ПКВМБ", "", 101, "Освіта громади"},
        {"ТКВМБ", "", 999, ""},
    };
    for (const auto& c : cases) {
        settings().VidB = c.vidB;
        // koshtKvkName() is given the code alone and takes NAVK from the budget row held in
        // memory, so that row is rewritten and posted before each call.
        dm->dxMemR_ZPBudg.first();
        dm->dxMemR_ZPBudg.setValue("NAVK", c.naVk);
        dm->dxMemR_ZPBudg.post();
        EXPECT_EQ(est::koshtKvkName(c.kvk), c.name) << c.vidB.toStdString() << " " << c.kvk;
    }
}

TEST_F(KoshtDialogTest, LeavingACodeFieldChecksItAgainstItsBook) {
    settings().cxRiv = QStringLiteral("1");
    // The last column shows what a refusal leaves: the typed code stays for correction, less its
    // spaces. " 1019999 " becomes "1019999", a lone space counts as an empty code, and "1 2 3" is
    // accepted as unit 123.
    const struct {
        const char* field;
        QString typed, refusal, after;
    } cases[] = {
        {"cxKpk", "", "Відсутній КПК!", ""},
        {"cxKpk", " 1019999 ", "Введений КПК відсутній в довіднику!", "1019999"},
        {"cxKpk", "1011010", "", "1011010"},
        {"cxUzl", " ", "Відсутній код ГУТОРВ", ""},
        {"cxUzl", "9", "Код ГУТОРВ відсутній в довіднику!", "9"},
        {"cxUzl", "6", "", "6"},
        {"cxKpol", "", "Відсутній код одержувача(КПОЛ)!", ""},
        {"cxKpol", "999", "Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !", "999"},
        {"cxKpol", "1 2 3", "", "123"},
        {"cxKekv", "", "Відсутній КЕКВ!", ""},
        {"cxKekv", "2800", "Введений КЕКВ відсутній в довіднику!", "2800"},
        {"cxKekv", "2240", "", "2240"},
    };
    // One dialog goes through the whole list, so the order of the cases matters: each field ends
    // with an accepted code, and the names checked after the loop belong to those last codes.
    auto w = adding();
    for (const auto& c : cases) {
        ui.clearShown();
        auto* field = w->findChild<QLineEdit*>(c.field);
        ASSERT_TRUE(field) << c.field;
        // enter() returns whether the field let the focus go, so it must be true exactly when no
        // refusal is expected.
        EXPECT_EQ(enter(field, c.typed), c.refusal.isEmpty()) << c.field << " " << c.typed.toStdString();
        EXPECT_EQ(errors(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(field->text(), c.after);
    }
    // The names come from the last accepted codes: 1011010 for the programme, 6 for the
    // department, 123 for the unit's level and 2240 for the economic code.
    EXPECT_EQ(w->Panel3->text(), "Загальна середня освіта");
    EXPECT_EQ(w->cxNob->text(), "Житомирське ГУ");
    EXPECT_EQ(w->cxSrk->text(), "3");
    EXPECT_EQ(w->Panel4->text(), "Послуги");
}

// The economic classification or the programmes could not be read at the folder change: leaving
// the code field, and the save's recheck of it, name the book, whether it was read before or never.
TEST_F(KoshtDialogTest, ACodeCheckAgainstABookThatCouldNotBeReadNamesTheBook) {
    // Level 1 prefills no department or unit, so the only code under test is the one typed below.
    settings().cxRiv = QStringLiteral("1");
    const struct {
        const char* book;
        const char* field;
        // The in-memory set that the book is loaded into. Emptying its fields stands for a book
        // that was not read even once, while leaving it alone stands for one read earlier.
        MemTable* cache;
        const char* typed;
    } cases[] = {{"Klstt", "cxKekv", &dm->dxMemR_ZPK, "2240"}, {"Pklvid", "cxKpk", &dm->dxMemR_ZPP, "1011010"}};
    for (const auto& c : cases) {
        for (const tablefile::Broken how :
             {tablefile::Broken::Empty, tablefile::Broken::Garbage, tablefile::Broken::WrongHeaderLength}) {
            for (const bool readBefore : {true, false}) {
                SCOPED_TRACE(std::string(c.book) + ", " + tablefile::brokenName(how) +
                             (readBefore ? ", read before" : ", never read"));
                const QString path = schema::tablePath(*schema::findTable(QString::fromLatin1(c.book)), folder);
                // The good bytes are kept because every round damages the same file and the next
                // round must start from a readable book.
                const QByteArray good = tablefile::bytesOf(path);
                ASSERT_TRUE(tablefile::breakTable(path, how));
                if (!readBefore)
                    c.cache->setFields({});
                // The result is not checked here, since the reload is meant to fail. It has to
                // come before the dialog is opened, so that the dialog meets the book in its
                // unread state.
                dm->reloadBook(QString::fromLatin1(c.book));
                auto w = adding();
                ui.clearShown();
                auto* field = w->findChild<QLineEdit*>(c.field);
                ASSERT_TRUE(field);
                // 2240 and 1011010 are codes the intact books accept, so a refusal here can come
                // only from the unread book and not from a wrong code.
                EXPECT_FALSE(enter(field, QString::fromLatin1(c.typed)));
                EXPECT_EQ(errors(), QStringList{QStringLiteral("Не вдалося прочитати довідник %1.dbf.\r\nПеревірте цей "
                                                               "файл у папці ...\\NDI")
                                                    .arg(QLatin1String(c.book))});
                QFile f(path);
                // Truncate drops whatever the damage left in the file, and the close below puts
                // the bytes on disk before the book is loaded again.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(good);
                f.close();
                // Asserted, because a book left broken would make the following rounds fail for
                // the wrong reason.
                ASSERT_TRUE(dm->reloadBook(QString::fromLatin1(c.book)));
            }
        }
    }
}

TEST_F(KoshtDialogTest, LeavingTheDepartmentTakesASingleUnitAndEmptiesForSeveral) {
    settings().cxRiv = QStringLiteral("1");
    auto w = adding();
    // Department 6 has the single unit 123, so the unit and its level are filled in with it.
    ASSERT_TRUE(enter(w->cxUzl, "6"));
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(w->cxSrk->text(), "3");
    // Department 7 has several units. The unit of department 6 has to go, or the row could be
    // stored with a unit from another department.
    ASSERT_TRUE(enter(w->cxUzl, "7"));
    EXPECT_EQ(w->cxKpol->text(), "");
    EXPECT_EQ(w->cxSrk->text(), "");
}

TEST_F(KoshtDialogTest, RunningTotalsAddTheAmountsToTheStoredSums) {
    // Each row tests one limit of the totals. The КВК total is 200 + 30 + 5 = 235. The programme
    // total leaves out the 30 of programme 1011020 and is 205. The unit total leaves out the 5 of
    // unit 124 and is 230. The row of kind 11 counts in none of them, though its 1000 would show
    // at once.
    makeYearTable({row(10, 2111, {{"SUTVG", cash(200)}, {"SUTVSG", cash(20)}}),
                   [] { auto r = row(10, 2210, {{"SUTVG", cash(30)}}); r["KPK"] = 1011020; return r; }(),
                   row(10, 2210, {{"SUTVG", cash(5)}}, 124),
                   row(11, 2111, {{"SUTVR", cash(1000)}, {"SUTVG", cash(1000)}})});
    auto w = addingWithCodes();
    // Left code fields show the stored sums alone.
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 235);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 205);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 230);
    // The amount being typed is added on top of the stored sums: 235 + 500 = 735, 205 + 500 = 705
    // and 230 + 500 = 730.
    w->cxSUTVG->setValue(whole(500));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 735);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 705);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 730);
    // An income line climbs through two sums: S101 of 10 makes cxSUTVS 10, that makes the special
    // fund 10, and the special total becomes the stored 20 + 10 = 30.
    w->cxS101->setValue(whole(10));
    EXPECT_TRUE(leave(w->cxS101));
    EXPECT_EQ(amount(w->cxSUTVS), 10);
    // The special fund follows its receipts at once, and its totals with it.
    EXPECT_EQ(amount(w->cxSUTVSG), 10);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 30);
    // cxSUTVI goes into the special fund beside the own receipts, 10 + 4 = 14. The three special
    // totals agree at 34 because the stored 20 belongs to this same programme and unit.
    w->cxSUTVI->setValue(whole(4));
    EXPECT_TRUE(leave(w->cxSUTVI));
    EXPECT_EQ(amount(w->cxSUTVSG), 14);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 34);
    EXPECT_EQ(amount(w->cxCurrencyEdit13), 34);
    EXPECT_EQ(amount(w->cxCurrencyEdit15), 34);
}

// The sums the dialog works out are read-only and drawn so, in the window's colour rather than the
// white of the amounts the user types; a click on one takes the focus to it, so digits typed then
// go nowhere instead of into the general fund the caret was left in.
TEST_F(KoshtDialogTest, ItsWorkedOutSumsLookReadOnlyAndTypingAfterAClickOnOneLeavesTheGeneralFund) {
    auto w = addingWithCodes();
    // The window has to be shown and active, since the test reads painted pixels and asks the
    // application which widget has the focus.
    ASSERT_TRUE(showActive(w.get()));
    QStringList readOnly;
    for (MoneyEdit* m : w->findChildren<MoneyEdit*>()) {
        // isVisibleTo() leaves out the fields that the dialog itself hides; their painting is of
        // no account to the user.
        if (!m->isVisibleTo(w.get()))
            continue;
        SCOPED_TRACE(m->objectName().toStdString());
        const QPalette p = m->palette();
        // The middle of the field's left half, where a right-aligned amount leaves its ground.
        const QColor ground = m->grab().toImage().pixelColor(m->width() / 4, m->height() / 2);
        if (m->isReadOnly()) {
            readOnly << m->objectName();
            EXPECT_EQ(p.color(QPalette::Base), p.color(QPalette::Window));
            EXPECT_EQ(ground, p.color(QPalette::Window));
        } else {
            EXPECT_NE(p.color(QPalette::Base), p.color(QPalette::Window));
            EXPECT_EQ(ground, p.color(QPalette::Base));
        }
    }
    // The loop would also pass if it met no read-only field at all. Naming one sum and one total
    // proves that the read-only branch was really taken.
    EXPECT_TRUE(readOnly.contains("cxSUTVSG")) << readOnly.join(' ').toStdString();
    EXPECT_TRUE(readOnly.contains("cxCurrencyEdit10")) << readOnly.join(' ').toStdString();

    w->cxSUTVG->setFocus(Qt::OtherFocusReason);
    w->cxSUTVG->setValue(whole(500));
    for (MoneyEdit* total : {w->cxSUTVSG, w->cxCurrencyEdit10}) {
        SCOPED_TRACE(total->objectName().toStdString());
        support::clickAsUser(total);
        EXPECT_EQ(QApplication::focusWidget(), total);
        for (const char* digit : {"7", "7"}) {
            // The key goes to whatever widget has the focus, not to the total by name. If the
            // click had left the focus in the general fund, the digits would land there and its
            // 500 would change.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QString::fromLatin1(digit));
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        EXPECT_EQ(amount(w->cxSUTVG), 500);
        // Tab still passes the sums by.
        EXPECT_FALSE(total->focusPolicy() & Qt::TabFocus);
    }
    w->hide();
}

// An income line typed and left with the keys, as the user does it: its "Всього", the special fund
// and the special fund's totals follow at once, and F4 stores what the window shows. A stored row
// changed and left by Tab; a new row four Tabs on from the income line (short of "Інші
// надходження").
TEST_F(KoshtDialogTest, TheSpecialFundAndItsTotalsFollowAnIncomeLineAndF4StoresWhatIsShown) {
    // Sends each digit to the widget that has the focus at that moment, so a digit follows the
    // focus just as it does for a user. Qt numbers its digit keys in a row, which lets Key_0 plus
    // the digit pick the key.
    const auto typeDigits = [](const QString& digits) {
        for (const QChar c : digits) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
    };
    // The КВК total is the new amount plus the 20 of the other row: 500 + 20 = 520 for the edit,
    // where the old 300 must drop out, and 300 + 20 = 320 for the new row. In the stored list an
    // edited row keeps its place, while a new one comes last.
    const struct {
        const char* what;
        bool edit;
        int tabs;
        double shownBefore, shown, kvkTotal;
        QStringList stored;
    } cases[] = {
        {"a stored row changed", true, 1, 300, 500, 520, {"2111|500|500|500", "2210|20|20|"}},
        {"a new row", false, 4, 0, 300, 320, {"2210|20|20|", "2111|300|300|300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This row has its sums but no S101, hence the empty last column in the expected
        // "2210|20|20|".
        const QVariantMap other = row(10, 2210, {{"SUTVSG", cash(20)}, {"SUTVS", cash(20)}});
        if (c.edit)
            makeYearTable({row(10, 2111, {{"SUTVSG", cash(300)}, {"SUTVS", cash(300)}, {"S101", cash(300)}}), other});
        else
            makeYearTable({other});
        auto w = c.edit ? editing(0) : addingWithCodes("2111");
        ASSERT_TRUE(showActive(w.get()));
        EXPECT_EQ(amount(w->cxSUTVSG), c.shownBefore);
        w->cxS101->setFocus(Qt::TabFocusReason);
        // Without the selection the digits would join the amount already in the field instead of
        // replacing it.
        w->cxS101->selectAll();
        typeDigits(QString::number(int(c.shown)));
        // Typed, not yet left: the sums show it already.
        EXPECT_EQ(amount(w->cxSUTVS), c.shown);
        EXPECT_EQ(amount(w->cxSUTVSG), c.shown);
        for (int i = 0; i < c.tabs; ++i)
            pressKey(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), w->cxSUTVI);
        EXPECT_EQ(amount(w->cxSUTVS), c.shown);
        EXPECT_EQ(amount(w->cxSUTVSG), c.shown);
        // The totals by КВК, by programme and by unit are alike here, because both rows share all
        // three.
        for (MoneyEdit* total : {w->cxCurrencyEdit11, w->cxCurrencyEdit13, w->cxCurrencyEdit15})
            EXPECT_EQ(amount(total), c.kvkTotal) << total->objectName().toStdString();
        ui.clearShown();
        pressKey(Qt::Key_F4);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        // Read back from the table, not from the window, so this proves that the save stored the
        // sums together with the line they were worked out from.
        EXPECT_EQ(storedRows("KEKV, SUTVSG, SUTVS, S101"), c.stored);
        w->hide();
    }
}

// The names beside КЕКВ, КПК and КВК are read as read-only fields are: a click on one takes the
// keys to it, and digits typed then go nowhere, not into the general fund whose caret was left at
// its start (Home): F4 stores the 1000 the field shows.
TEST_F(KoshtDialogTest, DigitsTypedAfterAClickOnANameBesideACodeGoNowhere) {
    auto w = addingWithCodes();
    ASSERT_TRUE(showActive(w.get()));
    w->cxSUTVG->setFocus(Qt::OtherFocusReason);
    w->cxSUTVG->selectAll();
    typeText("1000");
    // With the caret at the start a digit that leaked into the field would change it greatly: a 9
    // would turn 1000 into 91000.
    pressKey(Qt::Key_Home);
    // A different digit for each name lets a wrong amount tell which click let its key through.
    const struct {
        QLabel* name;
        const char* typed;
    } clicks[] = {{w->Panel4, "9"}, {w->Panel3, "8"}, {w->Panel8, "7"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name->objectName().toStdString());
        const QString shown = c.name->text();
        support::clickAsUser(c.name);
        EXPECT_EQ(QApplication::focusWidget(), c.name);
        typeText(c.typed);
        // The name must not take the digit either: its text stays as it was before the click.
        EXPECT_EQ(c.name->text(), shown);
        EXPECT_EQ(amount(w->cxSUTVG), 1000);
        // Tab still passes the names by.
        EXPECT_FALSE(c.name->focusPolicy() & Qt::TabFocus);
    }
    ui.clearShown();
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2240|1000"});
    w->hide();
}

TEST_F(KoshtDialogTest, WithNoStoredRowsTheGeneralFundIsEveryGeneralTotal) {
    auto w = addingWithCodes();
    w->cxSUTVG->setValue(whole(500));
    // With nothing stored each total is 0 + 500, so an empty table has to count as zero and not
    // leave the totals blank.
    for (MoneyEdit* e : {w->cxCurrencyEdit10, w->cxCurrencyEdit12, w->cxCurrencyEdit14})
        EXPECT_EQ(amount(e), 500) << e->objectName().toStdString();
}

TEST_F(KoshtDialogTest, AnAmountTypedBeforeItsCodeIsLeftRunsTheTotalOnceTheCodeIsThere) {
    // The КВК total needs no code and moves at the first amount, 200 + 10 = 210. The programme
    // total reads its code afresh when the amount changes, so the second amount gives 200 + 20 =
    // 220 though the code field was not left.
    makeYearTable({row(10, 2111, {{"SUTVG", cash(200)}})});
    settings().cxRiv = QStringLiteral("1");
    auto w = adding();
    w->cxSUTVG->setValue(whole(10));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 210);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 0);  // no programme code yet: keeps what it shows
    w->cxKpk->setText("1011010");                // typed, not left
    w->cxSUTVG->setValue(whole(20));
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 220);
}

TEST_F(KoshtDialogTest, EditingShowsTheStoredSumsWithTheChangeOfTheAmount) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(50)}, {"SUTVSG", cash(8)}, {"SUTVS", cash(8)}, {"S101", cash(8)}}),
                   row(10, 2210, {{"SUTVG", cash(150)}})});
    auto w = editing(0);
    EXPECT_EQ(w->windowTitle(), "Річний кошторис асигнувань");
    EXPECT_EQ(w->cxKpk->text(), "1011010");
    EXPECT_EQ(w->Panel3->text(), "Загальна середня освіта");
    EXPECT_EQ(w->cxUzl->text(), "6");
    EXPECT_EQ(w->cxNob->text(), "Житомирське ГУ");
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(w->cxSrk->text(), "3");
    EXPECT_EQ(w->cxKekv->text(), "2111");
    EXPECT_EQ(w->Panel4->text(), "Заробітна плата");
    EXPECT_EQ(amount(w->cxS101), 8);
    // The edited row's own 50 is already part of the stored 50 + 150 = 200, so opening the row
    // must not add it a second time.
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 200);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 8);
    // Only the change is added: 200 + (80 - 50) = 230. Adding the whole new amount would give 280.
    w->cxSUTVG->setValue(whole(80));
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 230);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 230);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 230);
}

TEST_F(KoshtDialogTest, EditingTakesTheRowsKvkForTheGeneralTotalAndTheBudgetsForTheSpecial) {
    // Builds a row of КВК 555, a code other than the budget's 101, so that the two ways of
    // choosing the КВК give different totals.
    auto other = [](int kekv, qint64 g, qint64 s) {
        auto r = row(10, kekv, {{"SUTVG", cash(g)}, {"SUTVSG", cash(s)}});
        r["KVK"] = 555;
        return r;
    };
    // The opened row is the first of КВК 555. Its general total is 3 + 5 = 8 without the 100 of
    // КВК 101, and the special total is the 200 of КВК 101 without the 4 + 6 of КВК 555.
    makeYearTable({other(2111, 3, 4), other(2210, 5, 6), row(10, 2240, {{"SUTVG", cash(100)}, {"SUTVSG", cash(200)}})});
    auto w = editing(0);
    EXPECT_EQ(w->cxkvk->text(), "555");
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 8);    // KVK 555
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 200);  // the budget's KVK 101
}

TEST_F(KoshtDialogTest, UnderLocalProgrammesTheNameOfAnEditedRowComesFromTheLocalBook) {
    settings().VidB = QStringLiteral("ПКВМБ");
    makeYearTable({row(10, 2111)});
    auto w = editing(0);
    // The same code 1011010 is "Загальна середня освіта" in the state book, so the name alone
    // shows which book was asked.
    EXPECT_EQ(w->Panel3->text(), "Місцева освіта");
}

TEST_F(KoshtDialogTest, TheRowCheckReportsEveryFaultInOneBox) {
    settings().cxRiv = QStringLiteral("1");
    // Level 1 leaves every code blank, so each missing code adds its line to the one text. Between
    // the two budget kinds only the first line differs: КПК gives way to КФК.
    const struct {
        QString vidB;
        QString text;
    } cases[] = {
        {"ДБ",
         "Виявлено помилки:\r\nВідсутній КПК !\r\nВідсутній КЕКВ!\r\nВідсутній код ГУЗЛВ !\r\n"
         "Відсутній код одержувача(КПОЛ) !\r\nВідсутній рівень розпорядника !"},
        {"ТКВМБ",
         "Виявлено помилки:\r\nВідсутній КФК !\r\nВідсутній КЕКВ!\r\nВідсутній код ГУЗЛВ !\r\n"
         "Відсутній код одержувача(КПОЛ) !\r\nВідсутній рівень розпорядника !"},
    };
    for (const auto& c : cases) {
        settings().VidB = c.vidB;
        ui.clearShown();
        auto w = adding();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(errors(), QStringList{c.text});
    }
    // A refused row must not get as far as the store: the register is not called and the working
    // set stays empty.
    EXPECT_TRUE(reg.calls.empty());
    EXPECT_EQ(dm->dxMemZvdb_gg.rowCount(), 0);
}

TEST_F(KoshtDialogTest, TheDuplicateTestIgnoresTheDepartment) {
    auto stored = row(10, 2240, {{"SUTVG", cash(9)}});
    // The stored row sits in department 7, while the new one has unit 123 of department 6. Unit,
    // programme, function and economic code agree, and that is enough for a duplicate.
    stored["UZL"] = 7;
    makeYearTable({stored});
    auto w = addingWithCodes();
    w->cxSUTVG->setValue(whole(100));
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\nПо розпоряднику: 00123; КПК: 1011010; КФК: 0; КЕКВ: 2240 "
                                    "показники кошторису раніше внесені в базу!"});
    // The stored amount is still 9, so the refused 100 neither replaced it nor was added as a
    // second row.
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2240|9"});
    EXPECT_TRUE(reg.calls.empty());
}

TEST_F(KoshtDialogTest, ABlankFunctionalCodeIsCodeZeroForTheDuplicateTestAndTheTotals) {
    // An imported row whose KFK was left blank (NULL), as a file from elsewhere brings it.
    auto imported = row(10, 2240, {{"SUTVG", QVariant::fromValue(Currency::parse("777.77"))}});
    // The field is a true NULL, not a zero. Were it compared as it is, it would not match the
    // dialog's code 0, and both the total and the duplicate test would miss the row.
    imported["KFK"] = QVariant();
    makeYearTable({imported});
    auto w = addingWithCodes();
    // The programme's general-fund total counts it.
    EXPECT_EQ(w->cxCurrencyEdit12->value(), Currency::parse("777.77"));
    w->cxSUTVG->setValue(whole(100));
    w->cxSUTVG->setFocus();
    w->acSave->trigger();
    EXPECT_EQ(errors(), QStringList{"Виявлено помилки:\r\nПо розпоряднику: 00123; КПК: 1011010; КФК: 0; КЕКВ: 2240 "
                                    "показники кошторису раніше внесені в базу!"});
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2240|777.77"});
}

TEST_F(KoshtDialogTest, AnEditReportsADuplicateOnlyWhenItsKeyChanges) {
    // The two rows differ only in КЕКВ, so changing 2111 to 2240 in the first gives it exactly the
    // key of the second.
    makeYearTable({row(10, 2111, {{"SUTVG", cash(50)}}), row(10, 2240, {{"SUTVG", cash(60)}})});
    {
        auto w = editing(0);
        w->cxKekv->setText("2240");
        EXPECT_FALSE(w->acSaveExecute());
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors()[0].endsWith("КЕКВ: 2240 показники кошторису раніше внесені в базу!"));
    }
    ui.clearShown();
    // The same row is opened again with its key untouched. The test for duplicates must not take
    // the row being edited for its own duplicate.
    auto w = editing(0);
    w->cxSUTVG->setValue(whole(70));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(storedRows("KEKV, SUTVG"), (QStringList{"2111|70", "2240|60"}));
    // An edit hands the register the row's key: unit, programme, function, economic code and row
    // kind. An added row hands it five zeros instead.
    EXPECT_EQ(reg.calls, (std::vector<FakeRegister::Call>{{123, 1011010, 0, 2111, 10}}));
}

TEST_F(KoshtDialogTest, AnAddedRowIsStoredAndTheDialogClearedWithTotalsThatHoldIt) {
    settings().cxRiv = QStringLiteral("2");
    settings().cxObl = QStringLiteral("06");
    auto w = adding();
    ASSERT_TRUE(enter(w->cxKpk, "1011010"));
    ASSERT_TRUE(enter(w->cxKekv, "2240"));
    w->cxSUTVG->setValue(whole(100));
    // S201 has not been left when the save begins, yet it must reach both of its sums: 3 in SUTVD
    // and, with no other receipts, 3 in SUTVSG.
    w->cxS201->setValue(whole(3));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("SK, BUDGET, SRK, KVK, UZL, VZL, KPOL, KPK, KFK, KEKV, SUTVG, SUTVSG, SUTVD, S201, SUTVR"),
              QStringList{"10|9900000000|3|101|6|5|123|1011010|0|2240|100|3|3|3|0"});
    EXPECT_EQ(working("RECNO, KEKV, SUTVG"), QStringList{"1|2240|100"});
    EXPECT_EQ(reg.calls, (std::vector<FakeRegister::Call>{{0, 0, 0, 0, 0}}));
    // Open for the next row of the same unit and programme.
    EXPECT_NE(w->result(), QDialog::Accepted);
    // Only the economic code and the amounts are cleared. The unit and the programme stay, so the
    // next row needs just a new КЕКВ.
    EXPECT_EQ(w->cxKekv->text(), "");
    EXPECT_EQ(w->cxKpk->text(), "1011010");
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(amount(w->cxSUTVG), 0);
    EXPECT_EQ(amount(w->cxS201), 0);
    // The amount field is back at 0, so this 100 can come only from the row just stored, which the
    // totals have read in.
    EXPECT_EQ(amount(w->cxCurrencyEdit10), 100);
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 100);
    EXPECT_EQ(amount(w->cxCurrencyEdit14), 100);
    EXPECT_EQ(amount(w->cxCurrencyEdit11), 3);
}

TEST_F(KoshtDialogTest, WithoutRegionalDepartmentsTheStoredDepartmentCodeIsZero) {
    auto w = addingWithCodes();
    EXPECT_TRUE(w->acSaveExecute());
    // Unit 123 gets VZL 0 here, while with cxRiv at 2 the same unit is stored with VZL 5. SRK is
    // taken from the unit in both cases.
    EXPECT_EQ(storedRows("UZL, VZL, KPOL, SRK"), QStringList{"6|0|123|3"});
}

TEST_F(KoshtDialogTest, TheSaveWorksOutTheSumsFromTheirPartsWhateverFieldItIsPressedIn) {
    // S101 is 1 in each round. S102 of 20 gives SUTVS 21; S203 of 30 gives SUTVD 30 and a fund of
    // 1 + 30 = 31; SUTVI of 5 enters the fund alone, 1 + 5 = 6.
    const struct {
        const char* field;
        double sutvs, sutvd, sutvsg;
    } cases[] = {{"cxS102", 21, 0, 21}, {"cxS203", 1, 30, 31}, {"cxSUTVI", 1, 0, 6}};
    int kekv = 0;
    // Each round stores under another КЕКВ, because a second row with the same key would be
    // refused as a duplicate.
    const QString codes[] = {"2111", "2210", "2240"};
    for (const auto& c : cases) {
        auto w = addingWithCodes(codes[kekv++]);
        w->cxS101->setValue(whole(1));
        ASSERT_TRUE(leave(w->cxS101));
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        // Typed and saved by F4: the field is never left.
        field->setText(c.field == QStringLiteral("cxS102") ? "20" : c.field == QStringLiteral("cxS203") ? "30" : "5");
        w->acSave->trigger();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    }
    EXPECT_EQ(storedRows("KEKV, SUTVS, SUTVD, SUTVSG"), (QStringList{"2111|21|0|21", "2210|1|30|31", "2240|1|0|6"}));
}

TEST_F(KoshtDialogTest, F4ChecksTheFieldItIsPressedInAndEveryCodeAgainstItsBook) {
    // A code typed and saved by F4 from inside its field, or from another field: refused with the
    // field's own text, the focus on it, nothing stored.
    const struct {
        const char* field;
        const char* text;
        const char* message;
        // True puts the focus on the general fund before the save. The wrong code is then found
        // only if the save checks the codes again itself, not just the field it was pressed in.
        bool fromOther;
    } cases[] = {{"cxKpol", "99999", "Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !", false},
                 {"cxKpol", "99999", "Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !", true},
                 {"cxKekv", "9999", "Введений КЕКВ відсутній в довіднику!", false},
                 {"cxKekv", "9999", "Введений КЕКВ відсутній в довіднику!", true},
                 {"cxKpk", "1019999", "Введений КПК відсутній в довіднику!", true},
                 {"cxUzl", "99", "Код ГУТОРВ відсутній в довіднику!", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.fromOther ? " from another field" : ""));
        auto w = addingWithCodes();
        w->cxSUTVG->setValue(whole(100));
        auto* field = w->findChild<ButtonEdit*>(c.field);
        ASSERT_TRUE(field);
        field->setText(c.text);
        (c.fromOther ? static_cast<QWidget*>(w->cxSUTVG) : field)->setFocus();
        ui.clearShown();
        w->acSave->trigger();
        EXPECT_EQ(errors(), QStringList{c.message});
        // The window's own focusWidget() is asked, not the application's, because it remembers the
        // focused child even when the window is not active.
        EXPECT_EQ(w->focusWidget(), field);
        EXPECT_TRUE(storedRows("KPOL").isEmpty());
    }
}

TEST_F(KoshtDialogTest, F4FromTheDepartmentStoresTheUnitItFillsInOnlyOnceShown) {
    // The steps are common to the fixture; the callback only fills in an amount, as the name of
    // the amount field belongs to this dialog.
    f4FromTheDepartmentStoresItsUnitOnlyOnceShown([](TfrmKosht& w) { w.cxSUTVG->setValue(whole(100)); });
}

TEST_F(KoshtDialogTest, F4StoresTheUnitsLevelOnlyOnceShown) {
    // The shared steps of the fixture again, with this dialog's own amount.
    f4StoresTheUnitsLevelOnlyOnceShown([](TfrmKosht& w) { w.cxSUTVG->setValue(whole(100)); });
}

TEST_F(KoshtDialogTest, TheSaveTakesTheUnitsSrkAndVzlFromTheNetworkRowOfItsOwnCode) {
    settings().cxRiv = QStringLiteral("2");
    settings().cxObl = QStringLiteral("06");
    auto w = adding();
    ASSERT_TRUE(enter(w->cxKpk, "1011010"));
    ASSERT_TRUE(enter(w->cxUzl, "7"));
    ASSERT_TRUE(enter(w->cxKpol, "202"));
    ASSERT_TRUE(enter(w->cxKekv, "2240"));
    w->cxSUTVG->setValue(whole(100));
    // The network's current row moved on to another unit (a picker browsed it).
    ASSERT_TRUE(dm->dxMemR_FPO.locate("Kpol", {201}));
    w->cxSUTVG->setFocus();
    w->acSave->trigger();
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("UZL, KPOL, SRK, VZL"), QStringList{"7|202|3|9"});
}

TEST_F(KoshtDialogTest, AnEditThatCannotBeFilledIsNotOpened) {
    auto missingKekv = row(10, 2800, {{"SUTVG", cash(5)}});
    auto missingKpk = row(10, 2111, {{"SUTVG", cash(5)}});
    missingKpk["KPK"] = 1019999;
    auto missingUnit = row(10, 2111, {{"SUTVG", cash(5)}}, 777);
    // Each of the first three rows has one code that its book lacks: КЕКВ 2800, programme 1019999
    // or unit 777. The last row is good in itself and fails only because its file is spoilt
    // afterwards.
    const struct {
        QVariantMap stored;
        bool garbage;
        QString text;
    } cases[] = {
        {missingKekv, false, "Введений КЕКВ відсутній в довіднику!"},
        {missingKpk, false, "Введений КПК відсутній в довіднику!"},
        {missingUnit, false, "Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !"},
        {row(10, 2111, {{"SUTVG", cash(5)}}), true, ""},  // the totals cannot be read
    };
    for (const auto& c : cases) {
        makeYearTable({c.stored});
        const QStringList before = storedRows("KEKV, KPK, KPOL, SUTVG");
        if (c.garbage) {
            // The file is spoilt after makeYearTable(), so the working set still has the row to
            // open while the reading of the totals from the table fails.
            QFile f(yearPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("no table here at all");
        }
        ui.clearShown();
        // EditKosht() works on the current row of the working set, so the cursor is put on the
        // only row first.
        dm->dxMemZvdb_gg.first();
        EditKosht(0);  // a modal run would meet no handler and fail the test
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown()[0].kind, ia::BoxKind::AppError);
        // For the spoilt file only the kind of the box is checked; its wording is left open.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(ui.shown()[0].text, c.text);
        }
        EXPECT_TRUE(ui.unscripted().isEmpty());
        // A spoilt file has no rows to read back, so the comparison is made only for the intact
        // tables.
        if (!c.garbage) {
            EXPECT_EQ(storedRows("KEKV, KPK, KPOL, SUTVG"), before);
        }
    }
    EXPECT_TRUE(reg.calls.empty());
}

TEST_F(KoshtDialogTest, AFailedStoreKeepsTheDialogAndTheWorkingSetAgreesWithTheTable) {
    makeYearTable({row(10, 2111, {{"SUTVG", cash(50)}})});
    {
        auto w = addingWithCodes();
        w->cxSUTVG->setValue(whole(100));
        // Set last, after the dialog is filled, so that the failure falls on the store and not on
        // the opening.
        reg.failNext = true;
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(errors().size(), 1);
        EXPECT_NE(w->result(), QDialog::Accepted);
        EXPECT_EQ(w->cxKekv->text(), "2240");
        EXPECT_EQ(amount(w->cxSUTVG), 100);
        // The working set must not keep the row whose store failed, or the list would show a row
        // that the table does not have.
        EXPECT_EQ(working("KEKV, SUTVG"), QStringList{"2111|50"});
    }
    ui.clearShown();
    auto w = editing(0);
    w->cxSUTVG->setValue(whole(80));
    reg.failNext = true;
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(errors().size(), 1);
    // An edit normally closes on success. Here it has to stay open with the typed 80, so that the
    // user can try again without typing it anew.
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(amount(w->cxSUTVG), 80);
    EXPECT_EQ(working("KEKV, SUTVG"), QStringList{"2111|50"});
    // Both the table and the working set are still at 50: the failed edit left neither of them
    // half changed.
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2111|50"});
}

TEST_F(KoshtDialogTest, UnderTerritorialProgrammesTheFunctionalCodeTakesThePlaceOfTheProgramme) {
    settings().VidB = QStringLiteral("ТКВМБ");
    settings().cxRiv = QStringLiteral("1");
    auto tk = [](int kfk, int kpk, qint64 g) {
        auto r = row(10, 2111, {{"SUTVG", cash(g)}});
        r["KFK"] = kfk;
        r["KPK"] = kpk;
        return r;
    };
    // The second row has the same number 70101, but as its programme. The function's total must be
    // 40 and not 47, which shows that КФК is compared with КФК alone.
    makeYearTable({tk(70101, 0, 40), tk(0, 70101, 7), tk(70201, 0, 3)});
    auto w = adding();
    EXPECT_EQ(w->cxKpk->text(), "0");
    EXPECT_TRUE(w->cxKpk->isHidden());
    EXPECT_FALSE(w->cxKfk->isHidden());
    EXPECT_EQ(w->laKpkG->text(), "ЗФ по КФК");
    EXPECT_EQ(w->laKpkS->text(), "СФ по КФК");
    ASSERT_TRUE(enter(w->cxKfk, "70101"));
    EXPECT_EQ(w->Panel3->text(), "Дошкільна освіта");
    EXPECT_EQ(amount(w->cxCurrencyEdit12), 40);
    // Level 1 gave no unit, so it is the department that brings in its single unit 123; without it
    // the save would be refused.
    ASSERT_TRUE(enter(w->cxUzl, "6"));
    ASSERT_TRUE(enter(w->cxKekv, "2240"));
    EXPECT_TRUE(w->acSaveExecute());
    // The new row comes last, with the programme stored as 0 and the function in its place.
    EXPECT_EQ(storedRows("KPK, KFK, KEKV"), (QStringList{"0|70101|2111", "70101|0|2111", "0|70201|2111", "0|70101|2240"}));
}

TEST_F(KoshtDialogTest, TheOtherReceiptsButtonIsHiddenForTheIndividualScheduleExceptAllocations) {
    const struct {
        QString vrosp;
        int kind;
        bool shown;
    } cases[] = {{"інд.", 1, true}, {"інд.", 2, false}, {"інд.", 3, false}, {"звед.", 2, true}};
    for (const auto& c : cases) {
        settings().Vrosp = c.vrosp;
        reg.m_kind = c.kind;
        TfrmKosht w(1);
        // isHidden() tells whether the dialog itself hid the button. The window is not shown here,
        // so isVisible() would be false in every case.
        EXPECT_EQ(!w.SpeedButton1->isHidden(), c.shown) << c.vrosp.toStdString() << c.kind;
    }
}

TEST_F(KoshtDialogTest, OtherReceiptsNeedTheCodesAndBringTheReceiptBooksUpToDate) {
    settings().cxRiv = QStringLiteral("1");
    auto w = adding();
    // Pressed before any code is typed, the button only reports that the estimate's data are
    // needed first.
    w->SpeedButton1->click();
    EXPECT_EQ(errors(), QStringList{"Попередньо потрібно заповнити дані кошторису!"});

    ASSERT_TRUE(enter(w->cxKpk, "1011010"));
    ASSERT_TRUE(enter(w->cxUzl, "6"));
    ASSERT_TRUE(enter(w->cxKekv, "2240"));
    // A missing copy is made; an older one is replaced; a newer one stays.
    fixture::fillBook(folder, "klfin.dbf", {{1, "Кредит"}});
    const QString klfinNdi = files::resolve(ndiPath("klfin.dbf"));
    const QString kldohData = folder + "/kldoh.Dbf";
    const QString klfinData = folder + "/klfin.Dbf";
    ASSERT_FALSE(files::exists(kldohData));
    // The old copy deliberately gets the content of kldoh, so comparing bytes afterwards tells
    // whether the file was replaced or left alone.
    QFile::copy(ndiPath("kldoh.dbf"), klfinData);  // another content under klfin's name
    {
        QFile f(klfinData);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One minute older than the book in NDI, so the copy counts as out of date. The file is
        // open because QFile can set a file time only on an open file.
        ASSERT_TRUE(f.setFileTime(QFileInfo(klfinNdi).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    }
    ui.clearShown();
    // The other receipts editor itself is closed at once.
    ui.onModal("TfrmSutvf", [](QDialog*) { return int(QDialog::Rejected); });
    w->SpeedButton1->click();
    EXPECT_TRUE(files::exists(kldohData));
    QFile ndiCopy(klfinNdi), dataCopy(files::resolve(klfinData));
    ASSERT_TRUE(ndiCopy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dataCopy.open(QIODevice::ReadOnly));
    EXPECT_EQ(dataCopy.readAll(), ndiCopy.readAll());

    // A copy newer than the book of NDI is kept.
    dataCopy.close();
    // QFile::copy() does not overwrite an existing file, so the refreshed copy has to go before
    // the foreign content is put back.
    QFile::remove(files::resolve(klfinData));
    QFile::copy(ndiPath("kldoh.dbf"), klfinData);
    {
        QFile f(klfinData);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The same foreign content as before, but now one minute newer than the book. Only the
        // time differs between the two cases, so the time alone decides whether the file is
        // replaced.
        ASSERT_TRUE(f.setFileTime(QFileInfo(klfinNdi).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    }
    w->SpeedButton1->click();
    QFile kept(files::resolve(klfinData)), kldohNdi(ndiPath("kldoh.dbf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    ASSERT_TRUE(kldohNdi.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), kldohNdi.readAll());
}

TEST_F(KoshtDialogTest, ANetworkThatCannotBeReadIsReportedAndTheUserGoesOn) {
    settings().cxRiv = QStringLiteral("1");
    auto w = adding();
    // Fills in unit 123 and level 3 while the network can still be read. These are the values that
    // must outlive the failure below.
    ASSERT_TRUE(enter(w->cxUzl, "6"));
    {
        QFile f(folder + "/Fpo.dbf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\x03garbage");
    }
    ui.clearShown();
    // The department itself is found, so the field may be left. Its units could not be looked up,
    // so the unit and the level stay as they were and are not emptied, as they would be for a
    // department with several units.
    EXPECT_TRUE(enter(w->cxUzl, "7"));
    EXPECT_EQ(ui.texts(), QStringList{"Неможливо загрузити файл \r\nпомилкова структура"});
    EXPECT_EQ(w->cxNob->text(), "Закарпатське ГУ");
    EXPECT_EQ(w->cxKpol->text(), "123");
    EXPECT_EQ(w->cxSrk->text(), "3");
}

TEST_F(KoshtDialogTest, AmountsShowKopecksOnlyUnderTheKopecksSetting) {
    // The part of the mask after the semicolon is for negative amounts. Both parts have the same
    // number of decimals, none for "грн." and two for "коп.".
    const struct {
        QString sumK, mask;
        int decimals;
    } cases[] = {{"грн.", ",0;-,0", 0}, {"коп.", ",0.00;-,0.00", 2}};
    for (const auto& c : cases) {
        settings().SumK = c.sumK;
        TfrmKosht w(1);
        for (MoneyEdit* e : {w.cxSUTVG, w.cxS101, w.cxS203, w.cxSUTVI}) {
            EXPECT_EQ(e->decimals(), c.decimals) << e->objectName().toStdString();
            EXPECT_EQ(e->displayFormat(), c.mask);
        }
        // The sums are worked out and not typed, so for them it is the display mask and the
        // read-only state that matter.
        for (MoneyEdit* e : {w.cxSUTVSG, w.cxSUTVS, w.cxSUTVD, w.cxCurrencyEdit10, w.cxCurrencyEdit15}) {
            EXPECT_EQ(e->displayFormat(), c.mask) << e->objectName().toStdString();
            EXPECT_TRUE(e->isReadOnly());
        }
    }
}

// The tables keep the programme 0611021 as the number 611021 and the function 070101 as 70101:
// the dialog shows both at their book's width, from the stored row and from the picker alike.
TEST_F(KoshtDialogTest, AProgrammeCodeShowsWithTheZerosOfItsBooksWidth) {
    fillMap("Pklvid.dbf", {{{"KPK", 1011010}, {"KFK", 910}, {"NAMEK", "Загальна середня освіта"}},
                           {{"KPK", 611021}, {"KFK", 70101}, {"NAMEK", "Середня освіта громади"}}});
    // The caches still hold the books as they were before fillMap(), so they are loaded again
    // before a dialog looks up the new programme.
    loadCaches();
    auto stored = row(10, 2111);
    stored["KPK"] = 611021;
    makeYearTable({stored});
    auto w = editing(0);
    EXPECT_EQ(w->cxKpk->text(), "0611021");
    EXPECT_EQ(w->Panel3->text(), "Середня освіта громади");
    // Stands in for the user in the picker: it moves the programme set to the row and accepts. The
    // dialog then takes the code from that current row, as the number 611021.
    ui.onModal("TfrmKPK", [](QDialog*) {
        dm->dxMemR_ZPP.locate("KPK", {611021});
        return int(QDialog::Accepted);
    });
    // Another code is put in first, so the "0611021" checked below can come only from the picker
    // and not from the opened row.
    w->cxKpk->setText("1011010");
    w->cxKpkButtonClick();
    EXPECT_EQ(w->cxKpk->text(), "0611021");

    settings().VidB = QStringLiteral("ТКВМБ");
    stored["KPK"] = 0;
    stored["KFK"] = 70101;
    makeYearTable({stored});
    auto f = editing(0);
    // The function's book has a width of six, so the stored 70101 is shown as "070101".
    EXPECT_EQ(f->cxKfk->text(), "070101");
    EXPECT_EQ(f->Panel3->text(), "Дошкільна освіта");
}

TEST_F(KoshtDialogTest, APickerPutsItsCodeIntoTheField) {
    settings().cxRiv = QStringLiteral("1");
    auto w = adding();
    // The field starts with a different code, so the 2210 below shows that the picker's choice
    // replaced it.
    w->cxKekv->setText("2111");
    ui.onModal("TfrmKEKVn", [](QDialog*) {
        dm->dxMemR_ZPK.locate("KEKV", {2210});
        return int(QDialog::Accepted);
    });
    w->cxKekvButtonClick();
    EXPECT_EQ(w->cxKekv->text(), "2210");
    // When the picker is cancelled, the field keeps the code it had.
    ui.onModal("TfrmKEKVn", [](QDialog*) { return int(QDialog::Rejected); });
    w->cxKekvButtonClick();
    EXPECT_EQ(w->cxKekv->text(), "2210");
}

// Two copies of the program on one data folder, each adding a row of one key, F4 at the same
// moment: one stores it, the other copy gets the duplicate line.
TEST_F(KoshtDialogTest, OfTwoCopiesAddingOneKeyAtOnceOneStoresIt) {
    // Both dialogs are filled before either saves, so the table was empty for both and neither
    // could know of the other's row beforehand.
    auto first = addingWithCodes();
    first->cxSUTVG->setValue(whole(100));
    auto second = addingWithCodes();
    second->cxSUTVG->setValue(whole(70));
    const twocopies::AtOnce at = twocopies::pressSaveAtOnce(ui, *first, *second);
    // Makes sure the two saves really met. One after the other, they would show only the ordinary
    // duplicate check.
    EXPECT_TRUE(at.raced);
    EXPECT_EQ(at.first.shown, QStringList());
    EXPECT_EQ(at.second.shown, QStringList{"Виявлено помилки:\r\nПо розпоряднику: 00123; КПК: 1011010; КФК: 0; КЕКВ: "
                                           "2240 показники кошторису раніше внесені в базу!"});
    // One row with the first copy's 100: the 70 was neither added beside it nor written over it.
    EXPECT_EQ(storedRows("KEKV, SUTVG"), QStringList{"2240|100"});
}

// A stored row whose sums are not the sums of their parts, as a row from another program, a
// subordinate unit's file or an older copy may be. The window shows it as stored, and a save stores
// what the window shows, whatever amount field has the keys (clicked into, or Tab-ed into) and
// whether F4 or «Зберегти» saves it: a field left as it was changed nothing. A part that is changed
// takes its sums with it, and the save stores them as then shown.
TEST_F(KoshtDialogTest, AStoredRowWhoseSumsAreNotItsPartsIsStoredAsShownWhateverFieldHasTheKeys) {
    using support::KeysBy;
    using support::SavedBy;
    settings().SumK = QStringLiteral("коп.");
    const auto kop = [](const char* v) { return QVariant::fromValue(Currency::parse(QString::fromLatin1(v))); };
    // No sum fits its parts. S101 and S102 make 300.30 against the stored 999.99, S201 is 10.01
    // against 77.77, and the two stored sums with SUTVI make 1077.76 against the fund's 5000.00. A
    // save that worked any of them out anew would show in the stored row.
    const QVariantMap amounts{{"SUTVG", kop("40.00")},  {"S101", kop("100.10")}, {"S102", kop("200.20")},
                              {"S103", kop("0")},       {"S104", kop("0")},      {"SUTVS", kop("999.99")},
                              {"S201", kop("10.01")},   {"S202", kop("0")},      {"S203", kop("0")},
                              {"SUTVD", kop("77.77")},  {"SUTVI", kop("0")},     {"SUTVSG", kop("5000.00")}};
    const QString columns = "SUTVG, S101, S102, S103, S104, SUTVS, S201, S202, S203, SUTVD, SUTVI, SUTVSG";
    // The testers' case first: a click into 25020100, then F4.
    std::vector<support::SaveFrom> cases{{"cxS201", KeysBy::Click, SavedBy::F4}};
    for (const support::SaveFrom& c :
         support::savesFrom({"cxSUTVG", "cxS101", "cxS102", "cxS103", "cxS104", "cxS201", "cxS202", "cxS203", "cxSUTVI"},
                            {"cxSUTVS", "cxSUTVD", "cxSUTVSG"}))
        cases.push_back(c);
    // Under either setting of the sums: in whole hryvnias (the setting a new installation starts
    // with) the row's kopecks are not shown, and a field left as it was keeps them all the same.
    struct Shown {
        const char* sumK;
        const char* sums[3];  // SUTVS, SUTVD, SUTVSG as the window shows them
    };
    // In whole hryvnias the texts are rounded, 999.99 to "1 000" and 77.77 to "78". If a save took
    // its amounts from those texts, the kopecks would be lost.
    const Shown settingsOfSums[] = {{"коп.", {"999.99", "77.77", "5 000.00"}}, {"грн.", {"1 000", "78", "5 000"}}};
    for (const Shown& shown : settingsOfSums)
    for (const support::SaveFrom& c : cases) {
        SCOPED_TRACE(describe(c) + ", " + shown.sumK);
        settings().SumK = QString::fromUtf8(shown.sumK);
        makeYearTable({row(10, 2240, amounts)});
        // Taken from the table before the dialog opens, so the comparison at the end is between
        // two readings made in the same way.
        const QStringList asStored = storedRows(columns);
        auto w = editing(0);
        ASSERT_TRUE(showActive(w.get()));
        EXPECT_EQ(w->cxSUTVS->text(), QString::fromUtf8(shown.sums[0]));
        EXPECT_EQ(w->cxSUTVD->text(), QString::fromUtf8(shown.sums[1]));
        EXPECT_EQ(w->cxSUTVSG->text(), QString::fromUtf8(shown.sums[2]));
        auto* field = w->findChild<MoneyEdit*>(c.field);
        ASSERT_TRUE(field);
        ASSERT_TRUE(support::keysInto(field, c.keys));
        // Nothing typed: the window still shows the row as stored.
        EXPECT_EQ(amount(w->cxSUTVS), 999.99);
        EXPECT_EQ(amount(w->cxSUTVD), 77.77);
        EXPECT_EQ(amount(w->cxSUTVSG), 5000);
        ui.clearShown();
        support::saveBy(c.saved, w->bSave);
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(saveNoticeText(w.get()), "");
        EXPECT_FALSE(w->isVisible());  // the edit stored and closed
        EXPECT_EQ(storedRows(columns), asStored);
    }

    // 20.02 typed over 10.01: the own receipts become their parts' sum, the special fund follows
    // them, and what is then shown is stored.
    settings().SumK = QStringLiteral("коп.");
    // The table is made anew, so this part starts from the mismatched sums whatever the loop
    // before it left.
    makeYearTable({row(10, 2240, amounts)});
    auto w = editing(0);
    ASSERT_TRUE(showActive(w.get()));
    ASSERT_TRUE(support::keysInto(w->cxS201, KeysBy::Click));
    w->cxS201->selectAll();
    typeText("20.02");
    // None of this sum's own parts was changed, so it stays at 999.99 and does not become 300.30.
    EXPECT_EQ(amount(w->cxSUTVS), 999.99);
    EXPECT_EQ(amount(w->cxSUTVD), 20.02);
    // The fund is worked out from the sums as shown: 999.99 + 20.02 = 1020.01. The stored 5000.00
    // gives way because one of the sums it is made of has changed.
    EXPECT_EQ(amount(w->cxSUTVSG), 1020.01);
    pressKey(Qt::Key_F4);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(storedRows("S201, SUTVS, SUTVD, SUTVSG"), QStringList{"20.02|999.99|20.02|1020.01"});
}

}  // namespace
