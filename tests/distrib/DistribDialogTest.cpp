// The entry dialogs of a distribution row: the prefill, the field rules, the check of the whole
// row with its one box of faults, the row each save appends and stores, and the failures that
// leave the working set equal to the table.

#include "DistribFixture.h"

#include "data/CodeChecks.h"
#include "distrib/clDistrib.h"
#include "distrib/clDistribR.h"
#include "distrib/clR_Distrib.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace distrib_test;
using ia::BoxKind;

namespace {

// The order matters twice: vddRows selects the table's columns in it and workingRows walks the
// working set in it, so the two lists can be compared as plain text. The long expected row in
// SaveWritesTheRowByPaymentTypeAndClearsTheDialog is positional over this list as well, so a
// column added or moved here has to be moved there.
const QStringList kRowColumns{"KVKD", "DAGL", "NRGL", "NLSA", "SK",  "BUDGET", "KVK",  "UZL",  "NOB",  "VZL",
                              "NRA",  "DK",   "KOBL", "KRAJ", "KSEL", "KTER",  "KOKPO", "KPOL", "POLUT", "NAZB",
                              "MFO",  "NLSK", "KEKV", "KEKVD", "KPK", "KFK",   "KFKD", "S0",   "S1",   "S2",
                              "NAZ",  "FN",   "PON",  "FB",   "POB",  "RIV"};

// Gives a test two views of the same rows, the stored table through tableRows and the in-memory
// working set through workingRows, both as cells joined by '|'. A save has to leave them equal,
// and a refused save has to leave both without the new row.
class DistribDialogTest : public DistribEntryTest {
protected:
    QStringList tableRows() { return vddRows(kRowColumns); }
    // The working set's rows as the same texts.
    QStringList workingRows() {
        QStringList out;
        const MemTable& t = dm->dxMemR_DR;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            // Cells go through cellText so that dates, amounts and empty values take the same form
            // as in the rows read back from the table; another formatting here would make equal
            // rows look different.
            for (const QString& c : kRowColumns) {
                cells << cellText(t.value(r, c));
            }
            out << cells.join('|');
        }
        return out;
    }
};

// The setting may be longer than a department's code: 2611 gives its first two digits, 26. The
// three-digit 611 gives 06, not 61, so it is read as 0611.
TEST_F(DistribDialogTest, DepartmentOpensWithTheCodeOfTheRegionSetting) {
    struct Case {
        const char* obl;
        const char* uzl;
    } cases[] = {{"26", "26"}, {"2611", "26"}, {"611", "06"}};
    for (const Case& c : cases) {
        settings().cxObl = QString::fromLatin1(c.obl);
        // The setting is written before the dialog is built and prefilled, and each case has a
        // dialog of its own, so a code left by the case before cannot pass for the result.
        TfrmDistrib d;
        d.prefill();
        EXPECT_EQ(d.cxUzl->text(), c.uzl) << c.obl;
    }
}

// The number, date, account, fund code and budget come from the current register. The programme's
// name and the bank's name are looked up, which is why the labels are checked next to the codes.
TEST_F(DistribDialogTest, PrefillTakesTheHeadTheProgrammeAndTheBank) {
    TfrmDistrib d;
    d.prefill();
    EXPECT_EQ(d.windowTitle(), "Введення розподілу");
    EXPECT_EQ(d.cxNrgl->text(), "5");
    // Fields show the date as day.month.year; the same date is stored as 2026-03-10, which is the
    // form the tests of stored rows expect.
    EXPECT_EQ(d.cxDagl->text(), "10.03.2026");
    EXPECT_EQ(d.OperDate->text(), "10.03.2026");
    EXPECT_EQ(d.cxAccount->text(), "35413345123456");
    EXPECT_EQ(d.cxkvk->text(), "101");
    EXPECT_EQ(d.cxBudget->text(), "9900000000");
    EXPECT_EQ(d.cxKpk->text(), "1011010");
    EXPECT_EQ(d.Panel3->text(), "Загальна освіта");
    EXPECT_EQ(d.cxNob->text(), "ГУ області");
    EXPECT_EQ(d.cxMfo->text(), "311528");
    EXPECT_EQ(d.bpMFO->text(), "Банк одержувача");
    EXPECT_FALSE(d.financing());
    // With a bank code of 999999 in the settings the label shows the settings' own bank name
    // instead of the one found for 311528. The first dialog was filled before the change, so a
    // second one has to be prefilled.
    settings().MFOA = "999999";
    TfrmDistrib other;
    other.prefill();
    EXPECT_EQ(other.bpMFO->text(), "Банк з налаштувань");
}

// Leaving the department gives the default bank when the payment type is 1 and the region setting
// equals the department's code. With 26 and 26 the field becomes 311528; under payment type 0,
// with department 6, or with setting 2611 against department 26, it is emptied.
TEST_F(DistribDialogTest, MfoDefaultRuleOnLeavingTheDepartment) {
    struct Case {
        const char* obl;
        const char* uzl;
        int payment;
        const char* mfo;
    } cases[] = {{"26", "26", 1, "311528"}, {"26", "26", 0, ""}, {"26", "6", 1, ""}, {"2611", "26", 1, ""}};
    for (const Case& c : cases) {
        settings().cxObl = QString::fromLatin1(c.obl);
        TfrmDistrib d;
        d.prefill();
        // A code that is neither the default nor empty, so both outcomes of the rule show: it is
        // either replaced by 311528 or cleared. Had the field kept its prefilled 311528, the first
        // case would prove nothing.
        d.cxMfo->setText("300001");
        d.cxUzl->setText(QString::fromLatin1(c.uzl));
        d.cxRadioGroup1->setItemIndex(c.payment);
        EXPECT_EQ(d.cxUzlExit(), "") << c.obl << ' ' << c.uzl;
        EXPECT_EQ(d.cxMfo->text(), c.mfo) << c.obl << ' ' << c.uzl << ' ' << c.payment;
        // The rule changes the code alone: the bank's name stays in the label even in the cases
        // that empty the field.
        EXPECT_EQ(d.bpMFO->text(), "Банк одержувача");
    }
}

// The Exit methods return the refusal text, or an empty string when the value is accepted. The
// cases share one dialog and depend on their order: department 26 is accepted before district 5 is
// looked up in it, and bank 311528 stands in its field before the account is checked, because
// without a bank that check is silent.
TEST_F(DistribDialogTest, FieldChecksRefuseWithTheirTexts) {
    TfrmDistrib d;
    d.prefill();
    struct Case {
        QLineEdit* field;
        const char* text;
        std::function<QString()> exit;
        const char* refusal;
    } cases[] = {
        {d.cxKekv, " ", [&] { return d.cxKekvExit(); }, "Відсутній КЕКВ!"},
        {d.cxKekv, "9999", [&] { return d.cxKekvExit(); }, "Введений КЕКВ відсутній в довіднику!"},
        {d.cxKekv, " 2111", [&] { return d.cxKekvExit(); }, ""},
        {d.cxUzl, "", [&] { return d.cxUzlExit(); }, "Відсутній код ГУЗЛВ"},
        {d.cxUzl, "77", [&] { return d.cxUzlExit(); }, "Код ГУЗЛВ відсутній в довіднику!"},
        {d.cxUzl, "26", [&] { return d.cxUzlExit(); }, ""},
        {d.cxVzl, "", [&] { return d.cxVzlExit(); }, "Відсутній код УЗЛ"},
        {d.cxVzl, "9", [&] { return d.cxVzlExit(); }, "Код УЗЛ відсутній в довіднику!"},
        {d.cxVzl, "5", [&] { return d.cxVzlExit(); }, ""},
        {d.cxMfo, "", [&] { return d.cxMfoExit(); }, "Відсутній код МФО!"},
        {d.cxMfo, "123456", [&] { return d.cxMfoExit(); }, "Код МФО відсутній в довіднику банків!"},
        {d.cxMfo, "311528", [&] { return d.cxMfoExit(); }, ""},
        {d.cxNlsk, "", [&] { return d.cxNlskExit(); }, "Відсутній рахунок!"},
        {d.cxNlsk, "26001", [&] { return d.cxNlskExit(); }, "Не повністю заданий рахунок!"},
        {d.cxKpol, " ", [&] { return d.cxKpolExit(); }, "Відсутній код одержувача(КПОЛ)!"},
        {d.cxCode, "", [&] { return d.cxCodeExit(); }, "Помилка в ідентифікаційному коді одержувача"},
        {d.cxPolut, "  ", [&] { return d.cxPolutExit(); }, "Відсутня назва одержувача!"},
    };
    for (const Case& c : cases) {
        c.field->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(c.exit(), QString::fromUtf8(c.refusal)) << c.field->objectName().toStdString() << " '" << c.text << "'";
    }
    // These labels were filled by the last accepted codes of the table above, KEKV 2111 (typed
    // with a leading space) and district 5 of department 26. The refused codes tried before them
    // left nothing behind.
    EXPECT_EQ(d.Panel4->text(), "Заробітна плата");
    EXPECT_EQ(d.cxNra->text(), "УК району");
    // With no MFO the account's own check says nothing.
    d.cxMfo->setText(" ");
    // The same five digits were refused as incomplete in the table above; only the blank bank code
    // makes the difference.
    d.cxNlsk->setText("26001");
    EXPECT_EQ(d.cxNlskExit(), "");
}

// Covers both results of the account's check when it is run as a focus check: run returns false
// and shows a box for a refused account, true without a box for a good one, and in both the focus
// ends in the bank's field.
TEST_F(DistribDialogTest, LeavingTheAccountSendsTheFocusToTheMfo) {
    TfrmDistrib d;
    d.prefill();
    d.show();
    d.cxNlsk->setText("26001");
    d.cxNlsk->setFocus();
    EXPECT_FALSE(FocusCheck::of(d.cxNlsk)->run());
    EXPECT_EQ(ui.texts(), QStringList({"Не повністю заданий рахунок!"}));
    // Pending events are delivered before the focus is read, so that a move of the focus that was
    // only queued by the check is counted.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d.cxMfo);
    // A good account fills the recipient from the credit accounts and goes back to the MFO too.
    // The typed account's own recipient, not the book's first.
    QString owned;
    // Tries the values 0 to 9 until IsAccountKeyValid accepts the account for bank 311528, and
    // stops at the first hit. The account's key is tied to the bank, so the number found here
    // belongs with this bank code; with no hit the assertion below ends the test.
    for (int k = 0; k <= 9 && owned.isEmpty(); ++k)
        if (IsAccountKeyValid("311528", QStringLiteral("3513%1000000009").arg(k)))
            owned = QStringLiteral("3513%1000000009").arg(k);
    ASSERT_FALSE(owned.isEmpty());
    // Both rows share fund, department, district, bank and programme and differ by the account.
    // The wanted one stands second, so a lookup by the shared fields alone would return 1111111111
    // and be caught.
    fillMap("AccDisKr.dbf", {{{"SK", 1}, {"UZL", 26}, {"VZL", 5}, {"MFOP", 311528}, {"ACCOUNT", "35130000000001"},
                              {"NAZ", "Інший"}, {"KPK", 1011010}, {"KPOL", 7}, {"KOKPO", "1111111111"}, {"TAG", 0}},
                             {{"SK", 1}, {"UZL", 26}, {"VZL", 5}, {"MFOP", 311528}, {"ACCOUNT", owned},
                              {"NAZ", "Отримувач"}, {"KPK", 1011010}, {"KPOL", 0}, {"KOKPO", "2222222222"}, {"TAG", 0}}});
    // The credit accounts were written to the table after prefill, so the department and the
    // district have to be left, in this order, before the dialog works with them. The row count of
    // 2 below confirms that the cache holds both accounts.
    d.cxUzl->setText("26");
    ASSERT_EQ(d.cxUzlExit(), "");
    d.cxVzl->setText("5");
    ASSERT_EQ(d.cxVzlExit(), "");
    ASSERT_EQ(dm->dxMemAccKr.rowCount(), 2);
    ui.clearShown();
    // Set again because leaving the department applies the default bank rule, which may have
    // replaced or cleared the field.
    d.cxMfo->setText("311528");
    d.cxNlsk->setText(owned);
    d.cxNlsk->setFocus();
    EXPECT_TRUE(FocusCheck::of(d.cxNlsk)->run());
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), d.cxMfo);
    // A recipient code of 0 in the book is shown as "0" and not as an empty field.
    EXPECT_EQ(d.cxKpol->text(), "0");
    EXPECT_EQ(d.cxCode->text(), "2222222222");
    EXPECT_EQ(d.cxPolut->text(), "Отримувач");
}

// Under financing, payment type 0, the recipient's code is looked up in the network, and the hit
// brings the identification code, the name and three network codes that have no visible field.
// Those three outlast both a later refused code and the clearing of the dialog.
TEST_F(DistribDialogTest, NetworkRecipientGivesCodeNameAndNetworkCodesThatSurviveClearing) {
    TfrmDistrib d;
    d.prefill();
    d.cxRadioGroup1->setItemIndex(0);
    d.cxUzl->setText("26");
    ASSERT_EQ(d.cxUzlExit(), "");
    // Blanks are removed inside the code as well as around it, so " 2 01" is looked up and shown
    // as 201.
    d.cxKpol->setText(" 2 01");
    EXPECT_EQ(d.cxKpolExit(), "");
    EXPECT_EQ(d.cxKpol->text(), "201");
    EXPECT_EQ(d.cxCode->text(), "1234567890");
    EXPECT_EQ(d.cxPolut->text(), "Школа");
    EXPECT_EQ(std::tuple(d.kobl(), d.kraj(), d.ksel()), std::tuple(18, 4, 7));
    d.cxKpol->setText("999");
    EXPECT_EQ(d.cxKpolExit(), "Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    d.acClearExecute();
    EXPECT_EQ(std::tuple(d.kobl(), d.kraj(), d.ksel()), std::tuple(18, 4, 7));
    // Under "оплата рахунків" the code is not looked up in the network.
    d.cxRadioGroup1->setItemIndex(1);
    d.cxKpol->setText("999");
    EXPECT_EQ(d.cxKpolExit(), "");
}

// The amount always goes into S0 and is repeated in one more column: S1 for payment type 0, S2 for
// type 1. An amount of 150.25 under type 0 thus gives 150.25, 150.25, 0.00. The network codes 18,
// 4, 7 are stored for type 0, and zeros for type 1.
TEST_F(DistribDialogTest, SaveWritesTheRowByPaymentTypeAndClearsTheDialog) {
    struct Case {
        int payment;
        const char* s1;
        const char* s2;
        const char* network;  // KOBL|KRAJ|KSEL: the recipient's own under financing, where it is looked up
    } cases[] = {{0, "150.25", "0.00", "18|4|7"}, {1, "0.00", "150.25", "0|0|0"}};
    for (const Case& c : cases) {
        // Starts each case from an empty table, so the whole table can be compared with the one
        // expected row.
        makeVdd({});
        ui.clearShown();
        auto d = filledDialog(c.payment, "150.25");
        const QString account = d->cxNlsk->text();
        ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('\n').toStdString();
        // The values follow kRowColumns, and %4 fills three of its columns, KOBL, KRAJ and KSEL.
        // The note and the signers' texts are spelled here with the Latin i and I, as they are
        // stored; retyping them with the Ukrainian letter would break the comparison although the
        // text looks the same.
        const QString want = QStringLiteral(
                                 "0|2026-03-10|5|35413345123456|1|9900000000|101|26|ГУ області|5|УК району|0|%4|0|"
                                 "1234567890|201|Школа|Банк одержувача|311528|%1|2111|0|1011010||0|150.25|%2|%3|"
                                 "Примiтка i|Iванов|Керiвник|Петрова|Бухгалтер|2")
                                 .arg(account, QString::fromLatin1(c.s1), QString::fromLatin1(c.s2),
                                      QString::fromLatin1(c.network));
        EXPECT_EQ(tableRows().join('\n').toStdString(), want.toStdString());
        // The working set is compared with what was really read from the table, so a value changed
        // on its way into storage has to be changed in memory too.
        EXPECT_EQ(workingRows().join('\n').toStdString(), tableRows().join('\n').toStdString());
        // The counter belongs to the register, which outlives the dialogs, so it runs on between
        // the cases: 1 after the first save and 2 after the second.
        EXPECT_EQ(reg.saves, 1 + (c.payment == 1 ? 1 : 0));
        // Cleared for the next row: the district department's code stays, its name goes.
        EXPECT_EQ(d->cxVzl->text(), "5");
        EXPECT_EQ(d->cxNra->text(), "");
        EXPECT_EQ(d->cxKekv->text(), "2111");
        for (QLineEdit* e : {static_cast<QLineEdit*>(d->cxMfo), static_cast<QLineEdit*>(d->cxNlsk),
                             static_cast<QLineEdit*>(d->cxKpol), d->cxCode, d->cxPolut, d->cxNaz})
            EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        EXPECT_TRUE(d->cxS->value().isZero());
        EXPECT_EQ(d->bpMFO->text(), "");
    }
}

// A save gathers the faults of the whole row before it speaks: six faults make one box, with a
// heading and a line for each. The bank and the account are filled and the department is
// prefilled, so none of the three is listed.
TEST_F(DistribDialogTest, FaultsComeInOneBoxAndNothingIsAppended) {
    settings().cxObl = "2611";
    TfrmDistrib d;
    d.prefill();
    d.cxRadioGroup1->setItemIndex(0);
    d.cxMfo->setText("311528");
    d.cxNlsk->setText(validAccount("311528"));
    EXPECT_FALSE(d.acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    // The order of the lines is part of the expectation, and the last one depends on the payment
    // type: under type 0 the missing amount is named as one for transfer.
    EXPECT_EQ(ui.shown()[0].text, "Виявлено помилки:\r\n\r\nВідсутній КЕКВ!\r\nВідсутній код УЗЛ!\r\n"
                                  "Відсутній код одержувача(КПОЛ) !\r\nВідсутній ідентифікаційний код одержувача!\r\n"
                                  "Відсутня назва одержувача!\r\nВідсутня сума на перерахування!");
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
    EXPECT_EQ(reg.saves, 0);
    // The check itself reports by throwing; acSaveExecute turns the exception into the box and a
    // false result, so a direct caller of ValidateDistrib has to catch it.
    EXPECT_THROW(d.ValidateDistrib(), distr::DistribFaults);
}

// The account is checked in steps: 26001 is too short, and a full-length number may still fail on
// its value. With setting 2611 and department 26, an empty bank and an empty account are no faults
// at all, whereas with setting 26 both are reported.
TEST_F(DistribDialogTest, ValidationCasesOfTheAccountAndTheDepartment) {
    struct Case {
        const char* obl;
        const char* mfo;
        const char* account;
        QStringList faults;
    } cases[] = {
        {"26", "311528", "26001", {"Не повністю заданий рахунок!"}},
        {"26", "311528", "26009123456789", {"Помилка значення рахунку!"}},
        {"26", "", "", {"Відсутній код МФО!", "Відсутній рахунок!"}},
        {"2611", "", "", {}},
    };
    for (const Case& c : cases) {
        settings().cxObl = QString::fromLatin1(c.obl);
        auto d = filledDialog(1, "10");
        d->cxUzl->setText("26");
        d->cxMfo->setText(QString::fromLatin1(c.mfo));
        QString account = QString::fromLatin1(c.account);
        // The case needs an account that is wrong for this bank. Should the fixed number happen to
        // be the very one validAccount builds, its neighbour with one digit changed is taken, so
        // the case cannot turn into a valid one.
        if (account == "26009123456789" && validAccount("311528") == account)
            account = "26008123456789";
        d->cxNlsk->setText(account);
        // faults() returns the list without showing a box, so the exact set and its order can be
        // compared, including the empty list of the last case.
        EXPECT_EQ(d->faults(), c.faults) << c.obl << ' ' << c.mfo << ' ' << c.account;
    }
}

// The functional code is found by characters 4 to 7 of the programme code: 1011010 gives 1010,
// which matches the first typical programme and stores 910. The second case has only 2020 in the
// book, so the row is still saved, with an empty functional code.
TEST_F(DistribDialogTest, LocalBudgetTakesTheFunctionalCodeOfTheTypicalProgramme) {
    settings().VidB = "ПКВМБ";
    fillMap("PklvidMb.dbf", {{{"KPK", 1011010}, {"NAMEK", "Місцева освіта"}}});
    // fillMap changes the table on disk and load brings it into the cache, so a test that changes
    // a book needs both steps before the dialog uses it.
    load(dm->dxMemR_ZppMb, dmsql::qrSelKpkMb);
    struct Case {
        const char* ktpk;
        const char* kfk;
    } cases[] = {{"1010", "910"}, {"2020", ""}};
    for (const Case& c : cases) {
        fillMap("TPklvkmb.dbf", {{{"KTPK", c.ktpk}, {"KFK", 910}, {"NAMEK", "Типова"}}});
        load(dm->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
        makeVdd({});
        auto d = filledDialog(1, "10");
        ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(vddRows({"KPK", "KFK"}), QStringList({QStringLiteral("1011010|") + c.kfk})) << c.ktpk;
    }
}

TEST_F(DistribDialogTest, AProgrammeCodeWithALeadingZeroGivesTheFunctionalCodeOfItsOwnDigits) {
    settings().VidB = "ПКВМБ";
    // The second row is there to catch a zero added at the wrong end. Padded in front, 611010
    // becomes 0611010, whose characters 4 to 7 are 1010 and give 910; padded behind, 6110100 would
    // give 0100 and store 100.
    fillMap("TPklvkmb.dbf", {{{"KTPK", "1010"}, {"KFK", 910}, {"NAMEK", "Типова"}},
                             {{"KTPK", "0100"}, {"KFK", 100}, {"NAMEK", "Інша"}}});
    load(dm->qrSelTPklvkmb, dmsql::qrSelTPklvkmb);
    auto d = filledDialog(1, "10");
    // "0611010" stored as a number reads back "611010": characters 4 to 7 are "1010".
    d->cxKpk->setText("611010");
    ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(vddRows({"KPK", "KFK"}), QStringList{"611010|910"});
}

// The register's writer fails after the row has been prepared. The row must then leave the working
// set again, or the window would show a row the table lacks, while the dialog keeps its fields so
// that the user can simply try again.
TEST_F(DistribDialogTest, AWriterFailureLeavesTheWorkingSetEqualToTheTableAndTheFields) {
    auto d = filledDialog(0, "10");
    // The flag spoils one save and is then spent, which is why the second try below succeeds
    // without resetting it.
    reg.failNext = true;
    EXPECT_FALSE(d->acSaveExecute());
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_EQ(d->cxPolut->text(), "Школа");
    // The next try stores it.
    EXPECT_TRUE(d->acSaveExecute());
    EXPECT_EQ(tableRows().size(), 1);
}

// The 31st of February is no date, so the row fails while it is being filled, before the writer is
// reached: the save counter stays at 0. The half-filled row is dropped from the working set.
TEST_F(DistribDialogTest, ARowThatCannotBeFilledIsCancelledAndNeverStored) {
    reg.dagl = "31.02.2026";
    auto d = filledDialog(0, "10");
    EXPECT_FALSE(d->acSaveExecute());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
    EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
    EXPECT_EQ(reg.saves, 0);
    EXPECT_TRUE(tableRows().isEmpty());
}

// The signers of the settings go into every row; one longer than its column is refused in the
// words of every writer (the field and its width named, as the signers' replacement of the
// register says it), and nothing reaches the working set or the table. (The bank's name is taken from
// the bank book's row of the MFO at the save, whose column is as wide as the row's.)
TEST_F(DistribDialogTest, ASettingsTextLongerThanItsColumnIsRefusedAndNothingIsStored) {
    // With 43 characters it exceeds both widths in play, 25 for the two names and 30 for the post.
    const QString signer = QStringLiteral("Коваленко-Шевченко Олександра Володимирівна");  // 43
    struct Case {
        const char* what;
        std::function<void(TfrmDistrib&)> set;
        // The message quotes the text in its stored spelling, with a Latin i in the patronymic, so
        // it differs by that letter from the signer typed above. The length is the same in both
        // spellings.
        const char* message;
    } cases[] = {
        {"head", [&](TfrmDistrib&) { settings().Ker = signer; },
         "Текст «Коваленко-Шевченко Олександра Володимирiвна» (43 символи) не вміщується в поле FN (C 25).\rЦе "
         "значення взято з «Налаштування» («Прізвище, ініціали керівника відомства»): скоротіть його там до 25 символів."},
        {"accountant", [&](TfrmDistrib&) { settings().Buh = signer; },
         "Текст «Коваленко-Шевченко Олександра Володимирiвна» (43 символи) не вміщується в поле FB (C 25).\rЦе "
         "значення взято з «Налаштування» («Прізвище, ініціали головного бухгалтера»): скоротіть його там до 25 символів."},
        {"head's post", [&](TfrmDistrib&) { settings().PKer = signer; },
         "Текст «Коваленко-Шевченко Олександра Володимирiвна» (43 символи) не вміщується в поле PON (C 30).\rЦе "
         "значення взято з «Налаштування» («Посада керівника відомства»): скоротіть його там до 30 символів."},
    };
    const Settings kept = settings();
    for (const Case& c : cases) {
        // The settings are put back before each case. Otherwise the overlong head of the first
        // case would remain and the later cases would be refused for FN instead of their own
        // column.
        settings() = kept;
        ui.clearShown();
        auto d = filledDialog(0, "10");
        // Changed after the dialog was filled, yet the save refuses it: the signers are read from
        // the settings at the moment of the save, not remembered at the prefill.
        c.set(*d);
        EXPECT_FALSE(d->acSaveExecute()) << c.what;
        ASSERT_EQ(ui.shown().size(), 1) << c.what;
        EXPECT_EQ(ui.shown()[0].kind, BoxKind::AppError);
        EXPECT_EQ(ui.shown()[0].text.toStdString(), c.message);
        EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0) << c.what;
        // Browse means that the append was cancelled; a row count of 0 alone would not show a
        // record left open for editing.
        EXPECT_EQ(dm->dxMemR_DR.state(), MemTable::State::Browse);
        EXPECT_EQ(reg.saves, 0) << c.what;
        EXPECT_TRUE(tableRows().isEmpty()) << c.what;
        EXPECT_EQ(d->cxPolut->text(), "Школа");  // the dialog keeps what was typed
    }
}

// Leaving the recipient's name keeps the recipients' book up to date under financing. A known
// account with its own code gets the new name, and an unknown account is added, both in the table
// and in the cache.
TEST_F(DistribDialogTest, RecipientsBookKeptUnderFinancing) {
    fillMap("Otrim.dbf", {{{"MFOP", 311528}, {"SCEP", "26001000000001"}, {"KOKPO", "1234567890"}, {"POLUT", "Стара назва"}, {"TAG", 0}}});
    // Loads the cache with the recipients of this bank, so the first and third accounts are found
    // there rather than taken for new ones.
    dm->SelOtr(311528);
    TfrmDistrib d;
    d.prefill();
    d.cxRadioGroup1->setItemIndex(0);
    d.cxMfo->setText("311528");
    struct Case {
        const char* account;
        const char* code;
        const char* name;
    } cases[] = {{"26001000000001", "1234567890", "Нова назва"},
                 {"26001000000002", "1111111111", "Новий одержувач"},
                 // A changed code: the table's row is matched by the new code, so only the cache changes.
                 {"26001000000001", "3333333333", "Третя назва"}};
    for (const Case& c : cases) {
        d.cxNlsk->setText(c.account);
        d.cxCode->setText(c.code);
        d.cxPolut->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(d.cxPolutExit(), "");
    }
    EXPECT_EQ(rows("SELECT MFOP, SCEP, KOKPO, POLUT, TAG FROM Otrim"),
              QStringList({"311528|26001000000001|1234567890|Нова назва|0",
                           "311528|26001000000002|1111111111|Новий одержувач|0"}));
    // Still two rows: the third case changed the cached row of its account and added none, while
    // the table above keeps the name from the first case.
    EXPECT_EQ(dm->dxMemR_OTR.rowCount(), 2);
    ASSERT_TRUE(dm->dxMemR_OTR.locate("Scep", {"26001000000001"}));
    EXPECT_EQ(dm->dxMemR_OTR.text("Kokpo"), "3333333333");
    EXPECT_EQ(dm->dxMemR_OTR.text("Polut"), "Третя назва");
}

// A mouse press in the bank's field applies the same rule as leaving the department, even over a
// code already typed: 300001 gives way to 311528 under the payment type the dialog opens with, and
// the field is emptied under type 0.
TEST_F(DistribDialogTest, AClickInTheMfoAppliesTheDefaultRule) {
    TfrmDistrib d;
    d.prefill();
    d.cxMfo->setText("300001");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), d.cxMfo->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press at once, so the field can be read on the next line without
    // running the event loop.
    QApplication::sendEvent(d.cxMfo, &press);
    EXPECT_EQ(d.cxMfo->text(), "311528");
    d.cxRadioGroup1->setItemIndex(0);
    QApplication::sendEvent(d.cxMfo, &press);
    EXPECT_EQ(d.cxMfo->text(), "");
}

// Under this kind of budget the dialog works with the functional code in place of the programme
// code. The code is shown as 070101, is stored as the number 70101, and the programme column stays
// empty.
TEST_F(DistribDialogTest, TemporaryClassificationShowsAndStoresTheFunctionalCode) {
    settings().VidB = "ТКВМБ";
    fillMap("Klvid.dbf", {{{"KFK", 70101}, {"NAMEK", "Дошкільна освіта"}}});
    load(dm->dxMemR_ZPF, dmsql::qrSelKFK);
    // The account is the one in the register's head, and its programme column carries the
    // functional code, which is where the prefill gets 70101. Both books have to be loaded before
    // the dialog is filled.
    fillMap("AccDistr.dbf", {{{"SK", 1}, {"ACCOUNT", "35413345123456"}, {"NAZ", "Розподіл"}, {"KPK", 70101}}});
    load(dm->dxMemAccD, dmsql::qrSelAccD);
    auto d = filledDialog(1, "10");
    EXPECT_EQ(d->cxKfk->text(), "070101");  // at the width of its book
    EXPECT_EQ(d->Panel3->text(), "Дошкільна освіта");
    // The dialog is never shown here, so isVisible would be false for both fields; isVisibleTo
    // tells whether the field would appear once its window does.
    EXPECT_TRUE(d->cxKfk->isVisibleTo(d.get()));
    EXPECT_FALSE(d->cxKpk->isVisibleTo(d.get()));
    ASSERT_TRUE(d->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(vddRows({"KPK", "KFK"}), QStringList({"|70101"}));
    d->cxKfk->setText("");
    // value(0) yields an empty string for an empty list, so a missing fault fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(d->faults().value(0),
              "Відсутній код тимчасової класифікації видатків та кредитування місцевих бюджетів !");
}

// Level 1: no bank, account or district department; the amount is always a payment.
TEST_F(DistribDialogTest, LevelOneRowCarriesItsFixedColumns) {
    // Unlike the other dialog, this one opens with an empty department, so the department is typed
    // and left before the recipient's code is looked up in its network.
    TfrmDistribR d;
    d.prefill();
    EXPECT_EQ(d.cxKpk->text(), "1011010");
    EXPECT_EQ(d.Panel3->text(), "Загальна освіта");
    EXPECT_EQ(d.cxUzl->text(), "");
    d.cxKekv->setText("2240");
    d.cxUzl->setText("26");
    ASSERT_EQ(d.cxUzlExit(), "");
    d.cxKpol->setText("201");
    ASSERT_EQ(d.cxKpolExit(), "");
    d.cxS->setValue(Currency::parse("75.5"));
    ASSERT_TRUE(d.acSaveExecute()) << ui.texts().join('\n').toStdString();
    // A level-one amount is stored in S0 and S2, as under payment type 1, yet the row also carries
    // the recipient's network codes 18, 4 and 7, which the other dialog stores under financing.
    EXPECT_EQ(vddRows({"VZL", "NRA", "MFO", "KFK", "KPK", "NAZB", "NLSK", "S0", "S1", "S2", "KOBL", "KRAJ", "KSEL",
                       "KVK", "NLSA", "BUDGET", "POLUT", "KOKPO"})
                  .join('\n')
                  .toStdString(),
              std::string("0||0|0|1011010|||75.50|0.00|75.50|18|4|7|101|35413345123456|9900000000|Школа|1234567890"));
    // Cleared: the department and the recipient go, the codes stay.
    EXPECT_EQ(d.cxUzl->text(), "");
    EXPECT_EQ(d.cxNob->text(), "");
    EXPECT_EQ(d.cxKpol->text(), "");
    EXPECT_EQ(d.cxKekv->text(), "2240");
    EXPECT_EQ(d.cxKpk->text(), "1011010");
}

TEST_F(DistribDialogTest, LevelOneKekvMissingFromTheBookIsShownOnLeavingAndRefusedAtSave) {
    TfrmDistribR d;
    d.prefill();
    d.cxKekv->setText(" 9999 ");
    // Here an unknown code is reported but does not hold the focus: run returns true although a
    // box was shown. The refusal comes at the save, where the same text heads the list of faults.
    EXPECT_TRUE(FocusCheck::of(d.cxKekv)->run());
    EXPECT_EQ(d.cxKekv->text(), "9999");
    EXPECT_EQ(ui.texts(), QStringList({"Введений КЕКВ відсутній в довіднику!"}));
    ui.clearShown();
    EXPECT_FALSE(d.acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList({"Виявлено помилки:\r\n\r\nВведений КЕКВ відсутній в довіднику!\r\n"
                                       "Відсутній код ГУЗЛВ !\r\nВідсутній код одержувача(КПОЛ) !\r\n"
                                       "Відсутній ідентифікаційний код одержувача!\r\nВідсутня назва одержувача!\r\n"
                                       "Відсутня сума на оплату рахунків!"}));
    // The programme code is checked ahead of the KEKV, which is still wrong at this point, so its
    // fault takes the first place in the list.
    d.cxKpk->setText("");
    EXPECT_EQ(d.faults().value(0), "Відсутній КПК !");
    d.cxKpk->setText("7777777");
    EXPECT_EQ(d.cxKpkExit(), "Введений КПК відсутній в довіднику!");
}

TEST_F(DistribDialogTest, EntryPointsRunTheirDialogsModally) {
    QStringList seen;
    // The two handlers are used up in order, one for each dialog that runs modally. A dialog of
    // another class would record "?" and fail the comparison, and scriptDone confirms at the end
    // that neither handler was left waiting.
    ui.onModal([&](QDialog* dialog) {
        auto* d = qobject_cast<TfrmDistrib*>(dialog);
        seen << (d ? d->cxUzl->text() : QString("?"));
        return int(QDialog::Rejected);
    });
    ui.onModal([&](QDialog* dialog) {
        auto* d = qobject_cast<TfrmDistribR*>(dialog);
        seen << (d ? d->cxKpk->text() : QString("?"));
        return int(QDialog::Rejected);
    });
    // The argument ends up in FormMode; both dialogs are rejected by their handlers, so nothing is
    // saved.
    EditDistrib(1);
    EXPECT_EQ(settings().FormMode, 1);
    EditDistribR(1);
    EXPECT_EQ(seen, QStringList({"26", "1011010"}));
    EXPECT_TRUE(ui.scriptDone());
}

// A register whose head cannot be read: the dialogs' fill fails.
class UnreadableDistrib : public FakeDistrib {
public:
    // Throws as soon as the dialog asks for the register's number, which it does while it is being
    // filled. The text has no full stop; the box adds one, as the expected message shows.
    QString BaseNum() const override { throw distr::FillError(QStringLiteral("Номер розподілу не прочитано")); }
};

// A dialog whose fill failed does not open (a later save would store a row of blanks) and its
// failure is shown in the error box.
TEST_F(DistribDialogTest, ADialogThatCannotBeFilledDoesNotOpen) {
    UnreadableDistrib unreadable;
    distr::setDistribRegister(&unreadable);
    struct Case {
        const char* name;
        void (*entry)(int);
    } cases[] = {{"EditDistrib", EditDistrib}, {"EditDistribR", EditDistribR}};
    int opened = 0;
    // Counts openings for each dialog class by name. The handlers are expected to stay unused,
    // since a failed fill has to end the entry point before its dialog runs.
    for (const char* dialog : {"TfrmDistrib", "TfrmDistribR"})
        ui.onModal(QString::fromLatin1(dialog), [&](QDialog*) {
            ++opened;
            return int(QDialog::Rejected);
        });
    for (const Case& c : cases) {
        ui.clearShown();
        c.entry(1);
        EXPECT_EQ(opened, 0) << c.name;
        ASSERT_EQ(ui.shown().size(), 1) << c.name;
        EXPECT_EQ(ui.shown().first().kind, BoxKind::AppError) << c.name;
        EXPECT_EQ(ui.shown().first().text, "Номер розподілу не прочитано.") << c.name;
        EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0) << c.name;
    }
    // The entry points reach the register through the pointer set above, so the fixture's own
    // register is put back before the local one is destroyed.
    distr::setDistribRegister(&reg);
}

// Level-1 rows carry the functional code 0 whatever the kind of budget.
TEST_F(DistribDialogTest, LevelOneRowStoresFunctionalCodeZeroUnderEveryKindOfBudget) {
    // The other dialog leaves the code empty or takes one from a book, depending on the kind of
    // budget. Level one stores 0 under both kinds tried here and keeps the programme code 1011010
    // even under the temporary classification.
    for (const char* vidB : {"ДБ", "ТКВМБ"}) {
        settings().VidB = QString::fromUtf8(vidB);
        makeVdd({});
        TfrmDistribR d;
        d.prefill();
        d.cxKekv->setText("2240");
        d.cxUzl->setText("26");
        ASSERT_EQ(d.cxUzlExit(), "") << vidB;
        d.cxKpol->setText("201");
        ASSERT_EQ(d.cxKpolExit(), "") << vidB;
        d.cxS->setValue(Currency::parse("10"));
        ASSERT_TRUE(d.acSaveExecute()) << vidB << ui.texts().join('\n').toStdString();
        EXPECT_EQ(vddRows({"KFK", "KPK", "S2"}), QStringList{"0|1011010|10.00"}) << vidB;
        EXPECT_EQ(cellText(dm->dxMemR_DR.value(0, "KFK")), "0") << vidB;
    }
}

}  // namespace

// The open register and the real dialog together: the dialog takes the register's head as the
// register shows it (number, date, account, budget, fund), and the register's writer stores the
// row with its record number.
TEST_F(DistribDialogTest, F4ChecksTheFieldItIsPressedInAndTheCodesAgainstTheirBooks) {
    // The wrong code is tried with the focus in its own field and in the note. In both cases the
    // save shows the field's own refusal without the heading of the fault list, puts the focus on
    // the KEKV and stores nothing.
    for (const bool fromOther : {false, true}) {
        SCOPED_TRACE(fromOther);
        auto d = filledDialog(1, "10.00");
        d->cxKekv->setText("9999");
        (fromOther ? static_cast<QWidget*>(d->cxNaz) : static_cast<QWidget*>(d->cxKekv))->setFocus();
        ui.clearShown();
        // Triggering the action takes the path of the key, which checks the fields against their
        // books first; calling acSaveExecute directly goes straight to the check of the whole row.
        d->acSave->trigger();
        EXPECT_EQ(ui.texts(), QStringList{"Введений КЕКВ відсутній в довіднику!"});
        // Asked of the dialog rather than of the application, so the answer does not depend on the
        // window being active on the screen.
        EXPECT_EQ(d->focusWidget(), d->cxKekv);
        EXPECT_TRUE(tableRows().isEmpty());
        EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
    }
    // The codes in their books: the row is stored.
    auto d = filledDialog(1, "10.00");
    d->cxKekv->setFocus();
    ui.clearShown();
    d->acSave->trigger();
    EXPECT_EQ(vddRows({"KEKV", "MFO", "NAZB"}), QStringList{"2111|311528|Банк одержувача"}) << ui.texts().join('/').toStdString();
}

// F4 from the bank's code: its check shows the bank that will be stored and stops the save, and
// the dialog says so in its line above the buttons; the next F4 stores the row with that bank.
// The same when the code was only entered (a click puts the settings' bank in an empty field)
// after another bank had been shown.
TEST_F(DistribDialogTest, F4FromTheBankCodeSaysWhichBankItFilledInAndTheNextF4Stores) {
    const struct {
        const char* what;
        std::function<void(TfrmDistrib&)> enter;
        const char* stored;  // MFO|NAZB
        const char* bank;
    } cases[] = {
        {"another code typed",
         [](TfrmDistrib& d) {
             d.cxMfo->setText("300001");
             // The account's key depends on the bank, so a new bank code needs a new account; the
             // old one would be refused and hide the behaviour under test.
             d.cxNlsk->setText(validAccount("300001"));
         },
         "300001|Інший банк", "Інший банк"},
        {"the settings' code entered by a click",
         [](TfrmDistrib& d) {
             d.cxMfo->setText("300001");
             // Leaving the field puts the other bank's name in the label. The click that follows
             // changes the code back to 311528 but not the label, so at the save the label still
             // names the wrong bank.
             ASSERT_TRUE(FocusCheck::of(d.cxMfo)->run());
             ASSERT_EQ(d.bpMFO->text(), "Інший банк");
             d.cxMfo->clear();
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), d.cxMfo->mapToGlobal(QPointF(2, 2)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(d.cxMfo, &press);
             ASSERT_EQ(d.cxMfo->text(), "311528");
         },
         "311528|Банк одержувача", "Банк одержувача"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeVdd({});
        auto d = filledDialog(1, "10.00");
        c.enter(*d);
        // The focus is on the bank's code when the key is pressed, so its check runs as part of
        // the save and corrects the label.
        d->cxMfo->setFocus();
        ui.clearShown();
        d->acSave->trigger();  // F4
        // The stop is no error: no box appears, nothing is stored, and the notice line alone tells
        // the user which name was filled in. The second press finds the name already right, stores
        // the row and clears the notice.
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
        EXPECT_TRUE(tableRows().isEmpty());
        EXPECT_EQ(d->bpMFO->text(), c.bank);
        EXPECT_EQ(saveNoticeText(d.get()), QStringLiteral("Не збережено: перевірка поля «МФО» заповнила «Назва банку» — «%1». "
                                                          "Перевірте і натисніть F4 ще раз, щоб зберегти.")
                                               .arg(c.bank));
        d->acSave->trigger();
        EXPECT_EQ(vddRows({"MFO", "NAZB"}), QStringList{c.stored}) << ui.texts().join('/').toStdString();
        EXPECT_TRUE(saveNoticeText(d.get()).isEmpty());
    }
}

// The district is looked up again at the save in the department the row names: a department
// changed after the district was left (with the mouse, or typed and never left) stores the
// district of its own, with its own name once shown, and refuses a district it does not have.
TEST_F(DistribDialogTest, TheSaveLooksTheDistrictUpInTheDepartmentTheRowNames) {
    // Departments 26 and 6 both have a district 5, under different names, while district 7 exists
    // in 26 alone. Moving a row from 26 to 6 therefore has to change the name of district 5 and
    // refuse district 7. The rows with district 0 hold the departments' own names.
    fillMap("Uzl.dbf", {{{"UZL", 26}, {"VZL", 0}, {"NAMEK", "ГУ області"}},
                        {{"UZL", 26}, {"VZL", 5}, {"NAMEK", "УК району"}},
                        {{"UZL", 26}, {"VZL", 7}, {"NAMEK", "УК сьомого району"}},
                        {{"UZL", 6}, {"VZL", 0}, {"NAMEK", "ГУ іншої області"}},
                        {{"UZL", 6}, {"VZL", 5}, {"NAMEK", "УК Центрального району"}}});
    load(dm->dxMemR_Uzl, dmsql::qrSelUzl);
    const auto leave = [](QWidget* field) { return FocusCheck::of(field)->run(); };
    struct Case {
        const char* vzl;
        bool departmentLeft;
        const char* stored;  // UZL|VZL|NRA, or nothing when refused
    } cases[] = {{"5", true, "6|5|УК Центрального району"},
                 {"5", false, "6|5|УК Центрального району"},
                 {"7", true, nullptr},
                 {"7", false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vzl) + (c.departmentLeft ? " department left" : " department typed"));
        makeVdd({});
        auto d = filledDialog(1, "10.00");
        ASSERT_TRUE(leave(d->cxUzl));
        d->cxVzl->setText(c.vzl);
        ASSERT_TRUE(leave(d->cxVzl));
        // The old department's district name is on show from here on, so a save that trusted the
        // label instead of looking again would store it with department 6.
        ASSERT_NE(d->cxNra->text(), "");
        d->cxUzl->setText("6");
        if (c.departmentLeft)
            ASSERT_TRUE(leave(d->cxUzl));
        // Leaving department 6 empties the bank by the default rule; it is typed again so that the
        // missing bank does not become the reason for the refusal.
        d->cxMfo->setText("311528");
        d->cxNaz->setFocus();
        ui.clearShown();
        d->acSave->trigger();
        if (c.stored) {
            // The first F4 shows the names of the department and the district it looked up and
            // stores nothing; the next stores them.
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
            EXPECT_TRUE(tableRows().isEmpty());
            EXPECT_NE(d->cxNob->text(), "ГУ області");
            EXPECT_EQ(d->cxNra->text(), "УК Центрального району");
            d->acSave->trigger();
            EXPECT_EQ(vddRows({"UZL", "VZL", "NRA"}), QStringList{c.stored}) << ui.texts().join('/').toStdString();
        } else {
            // The refusal comes at the first press and sends the focus to the district, although
            // the department was the field changed last.
            EXPECT_EQ(ui.texts(), QStringList{"Код УЗЛ відсутній в довіднику!"});
            EXPECT_EQ(d->focusWidget(), d->cxVzl);
            EXPECT_TRUE(tableRows().isEmpty());
            EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
        }
    }
}

// The recipient's network code is looked up again at the save, in the network of the row's
// department, even when the department was never left (the network is loaded only then): an
// unknown code stores nothing and says what leaving the field would; a known one stores the
// network codes of its own recipient.
TEST_F(DistribDialogTest, F4ChecksTheRecipientCodeAgainstTheNetworkOfTheDepartment) {
    const QString refusal = QStringLiteral("Код одержувача(КПОЛ) відсутній в довіднику мережі(FPO.dbf) !");
    // Makes one dialog of each level. The first uses payment type 0, since under type 1 the code
    // is not looked up in the network at all; the second is filled by hand with the department
    // typed but never left.
    const std::function<std::unique_ptr<distr::EntryDialog>()> dialogs[] = {
        [this] { return std::unique_ptr<distr::EntryDialog>(filledDialog(0, "10.00")); },
        [] {
            auto d = std::make_unique<TfrmDistribR>();
            d->prefill();
            d->cxKekv->setText("2240");
            d->cxUzl->setText("26");
            d->cxKpol->setText("201");
            d->cxCode->setText("1234567890");
            d->cxPolut->setText("Школа");
            d->cxS->setValue(Currency::parse(QStringLiteral("10.00")));
            return std::unique_ptr<distr::EntryDialog>(std::move(d));
        }};
    for (const auto& make : dialogs) {
        makeVdd({});
        // Emptied before each dialog is built, so that codes loaded in an earlier pass cannot
        // answer the lookup.
        dm->dxMemR_FPO.clear();
        auto d = make();
        // Both dialogs share this base, which holds the recipient's code field, so one body can
        // drive either of them.
        auto* base = static_cast<TfrmDistribBase*>(d.get());
        SCOPED_TRACE(d->metaObject()->className());
        base->cxKpol->setText("99999");
        d->cxNaz->setFocus();
        ui.clearShown();
        d->acSave->trigger();
        EXPECT_EQ(ui.texts(), QStringList{refusal});
        EXPECT_EQ(d->focusWidget(), base->cxKpol);
        EXPECT_TRUE(tableRows().isEmpty());
        EXPECT_EQ(dm->dxMemR_DR.rowCount(), 0);
        // The same row with a code of the network is stored with its recipient's network codes.
        base->cxKpol->setText("201");
        ui.clearShown();
        d->acSave->trigger();
        EXPECT_EQ(vddRows({"KPOL", "KOBL", "KRAJ", "KSEL"}), QStringList{"201|18|4|7"})
            << ui.texts().join('/').toStdString();
    }
}

TEST_F(DistribDialogTest, RegisterAndDialogStoreARowTogether) {
    fillMap("Rsk.dbf", {{{"SK", 1}, {"NSK", "Загальний"}, {"TAG", 0}}});
    makeVdd({vddRow()});
    TfrmR_Distrib w;
    w.FormShow();
    ASSERT_EQ(w.BaseNum(), "5");
    ASSERT_EQ(distr::distribRegister(), &w);
    QString typedAccount;
    bool opened = false;
    // Fills and saves the dialog while it is running modally, as a user would. The fields are set
    // without being left, so the names are written by hand along with their codes.
    ui.onModal([&](QDialog* d) {
        auto* dlg = qobject_cast<TfrmDistrib*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        opened = true;
        dlg->cxRadioGroup1->setItemIndex(0);
        dlg->cxKekv->setText("2111");
        dlg->cxVzl->setText("5");
        dlg->cxNra->setText("УК району");
        dlg->cxMfo->setText("311528");
        dlg->bpMFO->setText("Банк одержувача");
        typedAccount = validAccount("311528");
        dlg->cxNlsk->setText(typedAccount);
        dlg->cxKpol->setText("201");
        dlg->cxCode->setText("1234567890");
        dlg->cxPolut->setText("Школа");
        dlg->cxS->setValue(Currency::parse(QStringLiteral("150.25")));
        EXPECT_TRUE(dlg->acSaveExecute()) << ui.texts().join('\n').toStdString();
        return int(QDialog::Accepted);
    });
    w.acInsertExecute();
    // The handler rejects a dialog of another class without touching it; this stops the test
    // there, before the row checks could fail for a less obvious reason.
    ASSERT_TRUE(opened);
    const QStringList rows = vddRows({"NRGL", "DAGL", "NLSA", "SK", "BUDGET", "KEKV", "NLSK", "S1", "KVKD"});
    ASSERT_EQ(rows.size(), 2);
    // The first five values come from the register's head and none of them was typed in the
    // dialog. The amount stands in S1 because the row was entered under payment type 0.
    EXPECT_EQ(rows[1].toStdString(),
              QStringLiteral("5|2026-03-10|35413345123456|1|9900000000|2111|%1|150.25|0").arg(typedAccount).toStdString());
    MemTable& ws = dm->dxMemR_DR;
    ASSERT_EQ(ws.rowCount(), 2);
    // Rows of the working set are counted from 0 and record numbers from 1, so the new row at
    // index 1 has to carry record number 2, its place in the table after the row that was there
    // before.
    EXPECT_EQ(ws.value(1, distr::kRecNoColumn).toInt(), 2);
}
