// The financial commitment window: preparing it, the checks on leaving its fields and on saving,
// the remainder of the legal commitment, and storing through the register's writer.

#include "data/Helpers.h"
#include "platform/widgets/DataGrid.h"
#include "support/GridTyping.h"
#include "refbooks/clBNK.h"
#include "CommitFinFixture.h"

#include "commitments/Register.h"
#include "platform/widgets/EntryButtons.h"
#include "documents/clR_Docum.h"
#include "support/TwoCopies.h"

#include <QFile>
#include <QLabel>

using namespace finfix;

TEST_F(CommitFinTest, AddingFillsFromTheRegisterAndNumbersTheRegister) {
    const struct {
        docs::PeriodKind period;
        QDate stDa;
        QDate expected;
        int nree;
    } cases[] = {{docs::PeriodKind::Month, QDate(2026, 3, 1), kToday(), 1},
                 {docs::PeriodKind::Day, QDate(2026, 3, 4), QDate(2026, 3, 4), 8}};
    QVariantMap other = finRow(1, "L-1", "X", "1.00");
    other["NREE"] = 7;
    other["DATER"] = QDate(2026, 2, 2);
    addFinancial(other);
    QVariantMap deleted = finRow(2, "L-1", "Y", "1.00", 3);
    deleted["NREE"] = 20;
    addFinancial(deleted);
    QVariantMap sameDay = finRow(3, "L-1", "Z", "1.00");
    addFinancial(sameDay);  // NREE 1 on today's date
    for (const auto& c : cases) {
        reg.Period = c.period;
        reg.stDa = c.stDa;
        auto w = window(1);
        EXPECT_EQ(w->BaseDate->date(), c.expected);
        EXPECT_EQ(w->DateDoc->date(), c.expected);
        EXPECT_EQ(w->DateDocF->date(), c.expected);
        EXPECT_EQ(w->Daterz->date(), kToday());
        EXPECT_TRUE(w->Note->date().isNull());
        EXPECT_EQ(w->BaseNum->value(), c.nree);
        EXPECT_TRUE(w->BaseDate->isReadOnly());
        EXPECT_TRUE(w->BaseDate->isEnabled());
        EXPECT_EQ(w->aAccount->text(), kAcc);
        EXPECT_EQ(w->aName->text(), "Ліцей");
        EXPECT_EQ(w->aCode->text(), "12345678");
        EXPECT_EQ(w->Budget->text(), "9900000000");
        EXPECT_EQ(w->KPK->text(), "2201010");
        EXPECT_FALSE(w->aBal->isVisibleTo(w.get()));
    }
}

TEST_F(CommitFinTest, AddedCommitmentIsStoredAndTheWindowStaysForTheNext) {
    auto w = window(1);
    fillValid(*w);
    w->cS1->setValue(Currency::parse("100"));
    ASSERT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(ui.texts(), QStringList{"Додано запис за №1 від 10.03.26."});
    EXPECT_EQ(stored("NP, RRAX, EDRPOUR, NAMER, SK, KVK, KPK, BUDGET, KEKV, NDOC, NDOCF, S, SO, MFOK, NLSK, "
                     "EDRPOUK, POLUT, NOTE, DATERZ, NPRZ, NREE, OP"),
              QStringList{QStringLiteral("1|%1|12345678|Лiцей|1|220|2201010|9900000000|2240|L-1|F-1|100|100|820172|%2|"
                                         "1234567890|Кредитор|2026-04-01|2026-03-10|1|1|0")
                              .arg(kAcc, creditorAcc)});
    EXPECT_EQ(workingSet(), QStringList{"1|L-1|F-1|100|1|0"});
    // Cleared for the next one; the KEKV, the dates and the register number stay.
    EXPECT_TRUE(w->nDoc->text().isEmpty());
    EXPECT_TRUE(w->nDocF->text().isEmpty());
    EXPECT_TRUE(w->bMFO->text().isEmpty() && w->bAccount->text().isEmpty() && w->bCode->text().isEmpty());
    EXPECT_TRUE(w->bName->text().isEmpty() && w->NPRZ->text().isEmpty());
    EXPECT_TRUE(w->Amount->value().isZero());
    EXPECT_EQ(w->KEKV->text(), "2240");
    EXPECT_EQ(w->Note->date(), QDate(2026, 4, 1));
    EXPECT_EQ(w->BaseNum->value(), 1);
}

// The account's programme 0611021 is kept as the number 611021: the window shows it whole and the
// commitment stores the number, with the department 061 taken from the head of the whole code.
TEST_F(CommitFinTest, TheAccountsProgrammeShowsWithTheZeroOfItsDepartment) {
    fill("Accounts.dbf", {{{"SK", 1}, {"ACCOUNT", finfix::kAcc}, {"NAZ", "Рахунок"}, {"KPK", 611021}, {"TAG", 0}}});
    loadCaches();
    auto w = window(1);
    EXPECT_EQ(w->KPK->text(), "0611021");
    fillValid(*w);
    w->cS1->setValue(Currency::parse("100"));
    ASSERT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(stored("KVK, KPK"), QStringList{"61|611021"});
}

// Starting from an empty window, each save stops at the next check in order; putting that one
// right leads to the next.
TEST_F(CommitFinTest, SaveChecksComeInTheirOrder) {
    auto w = window(1);
    w->aAccount->clear();
    w->aCode->clear();
    w->aName->clear();
    w->KPK->clear();
    w->KEKV->clear();
    w->Daterz->setDate(QDate());
    const QString wrongKey = misKeyed(kMfo, "26000000012345");
    struct Step {
        QString message;
        QWidget* focus;
        std::function<void()> fix;
    };
    const std::vector<Step> steps = {
        {"Не вказано МФО банку одержувача.", w->bMFO, [&] { w->bMFO->setText(kMfo); }},
        {"Не вказано рахунок одержувача.", w->bAccount, [&] { w->bAccount->setText(wrongKey); }},
        {"Помилка значення рахунку.", w->bMFO, [&] { w->bAccount->setText(creditorAcc); }},
        {"Не задано номер документу зобов\"язання.", w->nDoc, [&] { w->nDoc->setText("  L-1 "); }},
        {"Не задано номер документу фінансового зобов\"язання.", w->nDocF, [&] { w->nDocF->setText("F-1"); }},
        {"Не вказано рахунок платника.", nullptr, [&] { w->aAccount->setText(kAcc); }},
        {"Не вказано ідентифікаційний код платника.", nullptr, [&] { w->aCode->setText("12345678"); }},
        {"Не вказано назву платника (налаштування).", nullptr, [&] { w->aName->setText("Ліцей"); }},
        {"Не вказано код ЕДРПОУ кредитора.", w->bCode, [&] { w->bCode->setText("1234567890"); }},
        {"Не вказано назву кредитора.", w->bName, [&] { w->bName->setText("Кредитор"); }},
        {"Не вказано код програмної класифікації!", nullptr, [&] { w->KPK->setText("2201010"); }},
        {"Не вказано код економічної класифікації видатків.", w->KEKV, [&] { w->KEKV->setText("2240"); }},
        {"Не вказано дату погашення.", w->Note, [&] { w->Note->setDate(QDate(2026, 4, 1)); }},
        {"Дата прийняття фінзобов’язання до виконання не може бути відсутня або менша за дату документа!",
         w->Daterz, [&] { w->Daterz->setDate(w->DateDocF->date()); }},
        {"Відсутня сума!", w->Amount, [&] { w->Amount->setValue(Currency::parse("1000.01")); }},
        {" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  1000 грн", w->Amount,
         [&] { w->Amount->setValue(Currency::parse("1000")); }},
    };
    for (const Step& s : steps) {
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(ui.shown(), (QList<Shown>{{ia::BoxKind::Error, "Error", s.message}})) << s.message.toStdString();
        if (s.focus) {
            EXPECT_EQ(w->focusWidget(), s.focus) << s.message.toStdString();
        }
        s.fix();
    }
    EXPECT_TRUE(stored().isEmpty());
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored(), QStringList{"1|L-1|F-1|1000|1|0"});
}

TEST_F(CommitFinTest, ProgrammeAndFunctionalCodesAreCheckedByTheKindOfBudget) {
    const struct {
        const char* vidB;
        bool clearKpk, clearKfk;
        const char* message;  // empty: the save passes that check
    } cases[] = {{"ПКВМБ", true, false, "Не вказано код програмної класифікації!"},
                 {"ТКВМБ", false, true, "Не вказано код функціональної класифікації!"},
                 {"ТКВМБ", true, false, ""},
                 {"ДБ", false, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidB);
        settings().VidB = QString::fromUtf8(c.vidB);
        auto w = window(1);
        EXPECT_EQ(w->KFK->isVisibleTo(w.get()), settings().VidB == u"ТКВМБ");
        EXPECT_EQ(w->KPK->isVisibleTo(w.get()), settings().VidB != u"ТКВМБ");
        fillValid(*w);
        w->KPK->setText(c.clearKpk ? "" : "2201010");
        w->KFK->setText(c.clearKfk ? "" : "70101");
        w->Amount->clear();  // stops at the amount when the codes pass
        w->Amount->setValue(Currency());
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(ui.texts(), QStringList{*c.message ? QString::fromUtf8(c.message) : QString("Відсутня сума!")});
    }
}

// A programme code comes to the window as the book's number: 0611010 as 611010. The codes stored
// with the commitment are taken from its seven digits.
TEST_F(CommitFinTest, CodesOfTheRowComeFromTheProgrammeAtSevenDigits) {
    fill("TPklvkmb.dbf", {{{"KTPK", "0010"}, {"KFK", 111}}, {{"KTPK", "1010"}, {"KFK", 910}}});
    Tdm::load(dm->qrSelTPklvkmb, *ndi, dmsql::qrSelTPklvkmb);
    const struct {
        const char* vidB;
        const char* kpk;
        const char* stored;  // KVK|KPK|KFK
    } cases[] = {{"ДБ", "611010", "61|611010|"}, {"ПКВМБ", "611010", "0|611010|910"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vidB);
        fill("FINZB.dbf", {});
        reload();
        settings().VidB = QString::fromUtf8(c.vidB);
        auto w = window(1);
        fillValid(*w);
        w->KPK->setText(QString::fromLatin1(c.kpk));
        ui.clearShown();
        ASSERT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(stored("KVK, KPK, KFK"), QStringList{QString::fromUtf8(c.stored)});
    }
}

TEST_F(CommitFinTest, RemainderOfTheLegalCommitment) {
    addFinancial(finRow(1, "L-1", "F-0", "600.00"));
    const struct {
        const char* amount;
        bool passes;
    } cases[] = {{"400.01", false}, {"400.00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        auto w = window(1);
        fillValid(*w, c.amount);
        ui.clearShown();
        // Leaving the amount shows the remainder with two decimals, the save in general form.
        EXPECT_EQ(leave(w->Amount), c.passes);
        EXPECT_EQ(w->acSaveExecute(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(ui.texts(),
                      (QStringList{" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  400.00 грн",
                                   " УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  400 грн"}));
        }
    }
    EXPECT_EQ(stored(), (QStringList{"1|L-1|F-0|600|1|0", "2|L-1|F-1|400|1|0"}));

    // The edit adds its own stored amount back: the 600.00 may become 1000.00 less the other 400.
    ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-0"}));
    reg.rememberEdit(docs::DocTab::Financial);
    auto w = window(0);
    EXPECT_EQ(w->aBal->text(), "600.00");
    w->Amount->setValue(Currency::parse("600.01"));
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList{" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  0 грн"});
    w->Amount->setValue(Currency::parse("600.00"));
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(CommitFinTest, EditingTheWholeLegalCommitmentIsAccepted) {
    addFinancial(finRow(1, "L-1", "F-0", "600.00"));
    ASSERT_TRUE(dm->dxMemR_ZF.locate("NDOCF", {"F-0"}));
    reg.rememberEdit(docs::DocTab::Financial);
    auto w = window(0);
    w->Amount->setValue(Currency::parse("1000.00"));
    EXPECT_TRUE(leave(w->Amount));
    EXPECT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(stored(), QStringList{"1|L-1|F-0|1000|1|0"});
    EXPECT_EQ(workingSet(), QStringList{"1|L-1|F-0|1000|1|0"});
}

// Without a legal commitment the remainder is 0: a positive amount is refused by the remainder, a
// negative one by the save's own look-up of the legal commitment.
TEST_F(CommitFinTest, MissingLegalCommitmentIsRefused) {
    const QString missing =
        QStringLiteral("Зобов\"язання №NONE по рахунку%1,КЕКВ 2240 вiдсутнє в базi юридичних зобов\"язань!").arg(kAcc);
    const struct {
        const char* amount;
        QString message;
        bool focusNDoc;
    } cases[] = {{"5.00", " УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  0 грн", false},
                 {"-5.00", missing, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        auto w = window(1);
        fillValid(*w, c.amount);
        w->nDoc->setText("NONE");
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        EXPECT_EQ(ui.texts(), QStringList{c.message});
        if (c.focusNDoc) {
            EXPECT_EQ(w->focusWidget(), w->nDoc);
        }
    }
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(dm->dxMemR_ZF.rowCount(), 0);
}

TEST_F(CommitFinTest, NegativeAmountWithItsLegalCommitmentPasses) {
    auto w = window(1);
    fillValid(*w, "-50.00");
    EXPECT_TRUE(w->acSaveExecute());
    EXPECT_EQ(stored(), QStringList{"1|L-1|F-1|-50|1|0"});
}

TEST_F(CommitFinTest, LeavingKekvOrNumberFindsTheLegalCommitment) {
    addLegal(4, "L-2", 2210, "10.00");
    auto w = window(1);
    w->KEKV->setText("2210");
    w->nDoc->setText(" L-2 ");
    EXPECT_TRUE(leave(w->nDoc));
    EXPECT_EQ(w->nDoc->text(), "L-2");
    EXPECT_EQ(w->NPRZ->text(), "4");
    EXPECT_TRUE(ui.texts().isEmpty());

    // Not found: the message, and NPRZ keeps its value.
    w->KEKV->setText("2240");
    EXPECT_TRUE(leave(w->KEKV));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Зобов\"язання №L-2 по рахунку%1,КЕКВ 2240 вiдсутнє в базi "
                                                     "юридичних зобов\"язань!")
                                          .arg(kAcc)});
    EXPECT_EQ(w->NPRZ->text(), "4");

    // An unknown KEKV is refused, and the look-up runs all the same.
    ui.clearShown();
    w->KEKV->setText("9999");
    EXPECT_FALSE(leave(w->KEKV));
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts()[0], "Невірний код КЕКВ");
}

TEST_F(CommitFinTest, ExitChecksOfTheNumbers) {
    const QString seventeen = QStringLiteral("12345678901234567");
    const struct {
        bool financial;
        QString typed;
        QString message;  // empty: passes
        QString kept;
    } cases[] = {
        {false, "  " + seventeen + "  ", "Довжина номера зобов\"язання не може перевищувати 16 символів.", seventeen},
        {false, "  1234567890123456  ", "", "1234567890123456"},
        {false, "   ", "Не задано номер документу зобов\"язання !", ""},
        {true, " " + seventeen + " ", "Довжина номера фінансового зобов\"язання не може перевищувати 16 символів.",
         seventeen},
        {true, "", "Не задано номер документу фінансового зобов\"язання !", ""},
        {true, " F-9 ", "", "F-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto w = window(1);
        w->KEKV->clear();  // no look-up of the legal commitment
        QLineEdit* field = c.financial ? static_cast<QLineEdit*>(w->nDocF) : w->nDoc;
        field->setText(c.typed);
        EXPECT_EQ(field->text(), c.typed);  // the editor cuts nothing
        ui.clearShown();
        EXPECT_EQ(leave(field), c.message.isEmpty());
        EXPECT_EQ(ui.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(field->text(), c.kept);
    }
}

// F4 saves without leaving the field, so the number's own length check guards the save too.
TEST_F(CommitFinTest, OverlongNumberIsRefusedAtSaveByItsOwnMessage) {
    auto w = window(1);
    fillValid(*w);
    w->nDoc->setText(" 12345678901234567 ");
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList{"Довжина номера зобов\"язання не може перевищувати 16 символів."});
    EXPECT_EQ(w->nDoc->text(), " 12345678901234567 ");
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(CommitFinTest, ExitChecksOfTheAmounts) {
    const struct {
        const char* amount;
        const char* prepayment;  // nullptr: the amount's own check
        QString message;
        bool toAmount;
    } cases[] = {
        {"0", nullptr, "Відсутня сума!", false},
        {"100", "0", "", false},
        {"100", "100", "", false},
        {"100", "50", "Сума попередньої оплати може бути відсутня або дорівнювати сумі зобов\"язання!", true},
        {"100", "-5", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        auto w = window(1);
        w->show();
        w->Amount->setValue(Currency::parse(QString::fromLatin1(c.amount)));
        QWidget* field = w->Amount;
        if (c.prepayment) {
            w->cS1->setValue(Currency::parse(QString::fromLatin1(c.prepayment)));
            field = w->cS1;
        }
        ui.clearShown();
        EXPECT_EQ(leave(field), c.message.isEmpty());
        EXPECT_EQ(ui.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (c.toAmount) {
            EXPECT_EQ(w->focusWidget(), w->Amount);
        }
        if (c.prepayment) {
            EXPECT_EQ(w->Note->toolTip(), QString::fromLatin1(c.prepayment) == "0"
                                              ? QStringLiteral("Дата погашення зобов\"язання")
                                              : QStringLiteral("Дата погашення попередньої оплати"));
        }
    }
}

TEST_F(CommitFinTest, AcceptanceDateNotBeforeTheDocumentDate) {
    const struct {
        QDate daterz;
        bool passes;
    } cases[] = {{QDate(2026, 3, 9), false}, {QDate(2026, 3, 10), true}};
    for (const auto& c : cases) {
        auto w = window(1);
        fillValid(*w, "1.00", c.passes ? "F-ok" : "F-no");
        w->DateDocF->setDate(QDate(2026, 3, 10));
        w->Daterz->setDate(c.daterz);
        ui.clearShown();
        EXPECT_EQ(w->acSaveExecute(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(ui.texts(), QStringList{"Дата прийняття фінзобов’язання до виконання не може бути відсутня або "
                                              "менша за дату документа!"});
        }
    }
    EXPECT_EQ(stored(), QStringList{"1|L-1|F-ok|1|1|0"});
}

TEST_F(CommitFinTest, DuplicateOfTenValuesIsRefusedButDeletedLeftoversAreNot) {
    QVariantMap leftover = finRow(1, "L-1", "F-1", "10.00", 3);
    addFinancial(leftover);
    auto w = window(1);
    fillValid(*w);
    w->show();
    EXPECT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();

    fillValid(*w);
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral(
                                          "У реєстрі від 10.03.26 присутній документ за № F-1 від 10.03.26 з "
                                          "реквізитами: рахунок платника- %1, № зобов. L-1 від 10.03.26, КЕКВ - "
                                          "2240, ЄДРПОУ кредитора- 1234567890, рахунок одерж.- %2 !")
                                          .arg(kAcc, creditorAcc)});
    EXPECT_EQ(w->focusWidget(), w->nDocF);
    EXPECT_EQ(stored(), (QStringList{"1|L-1|F-1|10|1|3", "1|L-1|F-1|100|1|0"}));
}

TEST_F(CommitFinTest, EditingOnlyTheRepaymentDateSkipsTheDuplicateTest) {
    addFinancial(finRow(1, "L-1", "F-1", "10.00"));
    addFinancial(finRow(2, "L-1", "F-1", "20.00"));  // a twin the look-up would find
    ASSERT_TRUE(dm->dxMemR_ZF.locate("NP", {1}));
    reg.rememberEdit(docs::DocTab::Financial);
    auto w = window(0);
    EXPECT_EQ(w->Note->date(), QDate(2026, 4, 1));
    EXPECT_EQ(w->Note->toolTip(), "Термін погашення бюджетного фінансового зобов\"язання");
    w->Note->setDate(QDate(2026, 6, 30));
    EXPECT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(rows("SELECT NP, NOTE FROM FINZB ORDER BY NP"), (QStringList{"1|2026-06-30", "2|2026-04-01"}));
    EXPECT_EQ(workingSet({"NP", "NOTE", "OP"}), (QStringList{"1|2026-06-30|0", "2|2026-04-01|0"}));
}

// The fund of a stored row comes from its own payer account; an account the cache lacks belongs to
// the register's fund.
TEST_F(CommitFinTest, FundCodeFromTheRowsOwnAccount) {
    const struct {
        QString account;
        QString fundDigit;
        QString sk;
    } cases[] = {{kAcc, "2", "1"}, {"35212000000009", "2", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        addLegal(legal.size() + 1, "L-1", 2240, "1000.00");
        legal.last()["RRAX"] = c.account;
        fill("URZB.dbf", legal);
        reg.Account = c.account;
        reg.FundDigit = c.fundDigit;
        auto w = window(1);
        fillValid(*w, "1.00");
        w->KPK->setText("2201010");
        ASSERT_TRUE(w->acSaveExecute()) << ui.texts().join('\n').toStdString();
        EXPECT_EQ(rows("SELECT SK FROM FINZB WHERE RRAX = '" + c.account + "'"), QStringList{c.sk});
    }
}

TEST_F(CommitFinTest, EntryPointRunsTheWindowFromTheRegistersCommand) {
    bool seen = false;
    ui.onModal("TfrmCommitFin", [&](QDialog* d) {
        auto* w = qobject_cast<TfrmCommitFin*>(d);
        EXPECT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), "Фінансове зобов'язання");
        EXPECT_EQ(w->mode(), 1);
        fillValid(*w);
        w->acSave->trigger();  // F4
        return QDialog::Rejected;
    });
    registerCommitments();
    ASSERT_TRUE(bool(docs::registerCommands().EditCommitFin));
    docs::registerCommands().EditCommitFin(dm->dxMemR_ZF, 1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(settings().FormMode, 1);
    EXPECT_EQ(stored(), QStringList{"1|L-1|F-1|100|1|0"});
    EXPECT_EQ(workingSet(), QStringList{"1|L-1|F-1|100|1|0"});
}

// Editing shows what is left of the financial commitment once the payment orders that pay it, in
// any of their four KEKV slots, are taken off; deleted orders and other creditors do not count.
TEST_F(CommitFinTest, EditShowsWhatThePaymentOrdersLeftOfTheCommitment) {
    auto order = [&](const char* nd, int op, const QString& nlsk, const QVariantList& slots) {
        QVariantMap o{{"OP", op}, {"ND", nd}, {"DA", kToday()}, {"NLSA", kAcc}, {"NLSK", nlsk}, {"NDOC", "F-1"},
                      {"S", money("0")}};
        const char* codes[] = {"KEKV", "KEKV1", "KEKV2", "KEKV3"};
        const char* sums[] = {"S1", "S2", "S3", "S4"};
        for (int i = 0; i < slots.size(); i += 2) {
            o[codes[i / 2]] = slots[i];
            o[sums[i / 2]] = slots[i + 1];
        }
        return o;
    };
    const struct {
        const char* what;
        QList<QVariantMap> orders;
        QString shown;
        bool red;
    } cases[] = {
        {"no order", {}, "100.00", false},
        {"slot 2 and slot 4",
         {order("1", 0, creditorAcc, {2210, money("5"), 2240, money("30"), 2210, money("1"), 2240, money("20")})},
         "50.00", false},
        {"deleted and other creditor",
         {order("2", 3, creditorAcc, {2240, money("90")}), order("3", 0, "26000000000000", {2240, money("90")})},
         "100.00", false},
        {"overpaid", {order("4", 0, creditorAcc, {2240, money("1250.5")})}, "-1 150.50", true},
    };
    addFinancial(finRow(1, "L-1", "F-1", "100.00"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill("QV.dbf", c.orders);
        ASSERT_TRUE(dm->dxMemR_ZF.locate("NP", {1}));
        auto w = window(0);
        EXPECT_TRUE(w->aBal->isVisibleTo(w.get()));
        EXPECT_EQ(w->aBal->text(), c.shown);
        EXPECT_EQ(w->aBal->styleSheet().contains("red"), c.red);
        EXPECT_TRUE(w->BaseNum->isReadOnly());
        EXPECT_TRUE(w->BaseNum->isEnabled());
        EXPECT_EQ(w->nDocF->text(), "F-1");
        EXPECT_EQ(w->bAccount->text(), creditorAcc);
        EXPECT_EQ(w->NPRZ->text(), "1");
        EXPECT_EQ(w->earlierAmount(), Currency::parse("100"));
    }
}

// The number of the legal commitment (or its KEKV) typed and F4 pressed from that field: the
// field's check looks the legal commitment up and fills in only the hidden NPRZ, which the user
// cannot see and the save looks up again itself. The first F4 stores, as the user expects.
TEST_F(CommitFinTest, F4FromTheNumberOfTheLegalCommitmentStoresOnTheFirstPress) {
    const struct {
        const char* field;
        std::function<QLineEdit*(TfrmCommitFin&)> of;
    } cases[] = {{"number", [](TfrmCommitFin& w) { return static_cast<QLineEdit*>(w.nDoc); }},
                 {"KEKV", [](TfrmCommitFin& w) { return static_cast<QLineEdit*>(w.KEKV); }}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto w = window(1);
        fillValid(*w, "100.00", n == 0 ? "F-1" : "F-2");
        QLineEdit* field = c.of(*w);
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(w->focusWidget(), field);
        ASSERT_TRUE(w->NPRZ->text().isEmpty());  // typed, never left
        ui.clearShown();
        w->acSave->trigger();  // F4
        ++n;
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Додано запис за №%1 від 10.03.26.").arg(n)});
        ASSERT_EQ(stored("NP, NDOC, NPRZ").size(), n);
        EXPECT_EQ(stored("NP, NDOC, NPRZ").last(), QStringLiteral("%1|L-1|1").arg(n));
    }
}

// F4 from the creditor's bank code typed anew: its check shows the bank that will be stored and
// stops the save, and the window says so in its line above the buttons; the next F4 stores it.
TEST_F(CommitFinTest, F4FromAnotherBankCodeSaysWhichBankItFilledInAndTheNextF4Stores) {
    fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", "Казначейство"}}, {{"MFO", 300001}, {"NAZ", "Другий банк"}}});
    loadCaches();
    auto w = window(1);
    fillValid(*w);
    w->bMFO->setText("300001");
    w->bAccount->setText(finfix::keyed("300001", QStringLiteral("26000000012345")));
    w->bMFO->setFocus(Qt::OtherFocusReason);
    ui.clearShown();
    w->acSave->trigger();  // F4
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('/').toStdString();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(w->bpMFO->text(), "Другий банк");
    EXPECT_EQ(saveNoticeText(w.get()), "Не збережено: перевірка поля «МФО» заповнила «Назва банку» — «Другий банк». "
                                       "Перевірте і натисніть F4 ще раз, щоб зберегти.");
    w->acSave->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Додано запис за №1 від 10.03.26."});
    EXPECT_EQ(stored("MFOK, NAZB"), QStringList{"300001|Другий банк"});
    EXPECT_TRUE(saveNoticeText(w.get()).isEmpty());
}

// A bank's name typed into the book of banks reaches the commitment as typed: its window and
// FINZB.NAZB (with the Latin I, as the documents keep it).
TEST_F(CommitFinTest, ABankNameTypedIntoTheBookReachesTheCommitmentAsTyped) {
    const QString typed = QStringLiteral("Банк у м. Київ, Їжаки, є");
    fill("Bnk.dbf", {{{"MFO", 820172}, {"NAZ", "Казначейство"}}, {{"MFO", 300001}, {"NAZ", "Другий банк"}}});
    loadCaches();
    {
        TfrmBNK book;
        const int row = dm->dxMemR_ZPB.findRow("Mfo", {300001});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(gridtyping::typeIntoCell(*book.cxGrid1, row, "Naz", typed)) << ui.texts().join('/').toStdString();
    }
    auto w = window(1);
    fillValid(*w);
    w->bMFO->setText("300001");
    w->bAccount->setText(finfix::keyed("300001", QStringLiteral("26000000012345")));
    w->bMFO->setFocus(Qt::OtherFocusReason);
    w->acSave->trigger();  // the check of the code fills the bank's name in
    EXPECT_EQ(w->bpMFO->text(), typed);
    ui.clearShown();
    w->acSave->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Додано запис за №1 від 10.03.26."});
    const QStringList nazb = stored("NAZB");
    ASSERT_EQ(nazb.size(), 1);
    EXPECT_TRUE(nazb[0] == typed || nazb[0] == UkrIToLatin(typed)) << nazb[0].toStdString();
}

TEST_F(CommitFinTest, SaveActionCarriesF4) {
    auto w = window(1);
    EXPECT_EQ(w->acSave->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(w->acClear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(w->bName->maxLength(), 38);
    EXPECT_EQ(w->bCode->maxLength(), 14);
    EXPECT_EQ(w->Amount->displayFormat(), "### ### ##0.00");
    EXPECT_EQ(w->cS1->displayFormat(), "### ### ##0.00");
    // The creditor's code is labelled as its check names it ("Не вказано код ЕДРПОУ кредитора.").
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Код ЕДРПОУ кредитора"))) << labels.join('|').toStdString();
}

TEST_F(CommitFinTest, NumbersWithTheUkrainianIAreLookedUpAsTheyAreStored) {
    // The legal commitment stores "і" as the Latin letter; the user types the Ukrainian one.
    addLegal(2, "Дог-i/15", 2240, "500.00");
    auto w = window(1);
    fillValid(*w, "100.00", "Ф-і/1");
    w->nDoc->setText("Дог-і/15");
    ui.clearShown();
    EXPECT_TRUE(w->acSaveExecute()) << ui.texts().join('/').toStdString();
    EXPECT_EQ(stored("NDOC, NDOCF, S, NPRZ"), QStringList{"Дог-i/15|Ф-i/1|100|2"});
    // The same ten values again: a duplicate, whichever letter is typed.
    for (const char* typed : {"Ф-і/1", "Ф-i/1"}) {
        SCOPED_TRACE(typed);
        fillValid(*w, "100.00", typed);
        w->nDoc->setText("Дог-і/15");
        ui.clearShown();
        EXPECT_FALSE(w->acSaveExecute());
        ASSERT_EQ(ui.texts().size(), 1);
        EXPECT_TRUE(ui.texts()[0].startsWith("У реєстрі від")) << ui.texts()[0].toStdString();
    }
    // The remainder of the legal commitment counts what is stored against it: 400.00 left.
    fillValid(*w, "400.01", "Ф-і/2");
    w->nDoc->setText("Дог-і/15");
    ui.clearShown();
    EXPECT_FALSE(w->acSaveExecute());
    EXPECT_EQ(ui.texts(), QStringList{" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  400 грн"});
    EXPECT_EQ(stored("NDOCF").size(), 1);
}

// Two copies of the program on one data folder, F4 at the same moment, each with a financial
// commitment on legal commitment L-1 (1000.00): of two with the same ten values, or two that
// together draw more than L-1 holds, exactly one is stored and the other copy gets the window's
// own refusal; two that fit both go in, each with a number of its own.
TEST_F(CommitFinTest, TwoCopiesSavingAtOnce) {
    const QString dup = QStringLiteral("У реєстрі від 10.03.26 присутній документ за № F-1 від 10.03.26 з реквізитами: "
                                       "рахунок платника- %1, № зобов. L-1 від 10.03.26, КЕКВ - 2240, ЄДРПОУ "
                                       "кредитора- 1234567890, рахунок одерж.- %2 !")
                            .arg(kAcc, creditorAcc);
    const struct {
        const char* amount;  // each
        const char* secondNumber;
        QStringList second;
        QStringList stored;
    } cases[] = {
        {"100.00", "F-1", {dup}, {"1|L-1|F-1|100|1|0"}},
        {"600.00", "F-2", {" УВАГА ! Залишок коштiв юридичного зобов\"язання складає:  400 грн"}, {"1|L-1|F-1|600|1|0"}},
        {"400.00", "F-2", {"Додано запис за №2 від 10.03.26."}, {"1|L-1|F-1|400|1|0", "2|L-1|F-2|400|1|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        fill("FINZB.dbf", QList<QVariantMap>());
        reload();
        auto first = window(1);
        fillValid(*first, c.amount);
        auto second = window(1);
        fillValid(*second, c.amount, c.secondNumber);
        const auto save = [&](TfrmCommitFin& w) {
            w.show();
            ui.clearShown();
            w.acSave->trigger();
            return ui.texts();
        };
        const twocopies::AtOnce at = twocopies::saveAtOnce([&] { return save(*first); }, [&] { return save(*second); });
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.shown, QStringList{"Додано запис за №1 від 10.03.26."});
        EXPECT_EQ(at.second.shown, c.second);
        EXPECT_EQ(stored(), c.stored);
    }
}

// Two windows opened on one account under different register days both propose the number after
// the largest (2). Saved at once, the second one's proposed number is taken again under the lock:
// its day opens register 3, and the user is told so; a number typed in stays as typed, and a
// second window of the same day joins the first one's register.
TEST_F(CommitFinTest, TwoCopiesTakeAProposedRegisterNumberAgainAtTheSave) {
    const QString notice =
        QStringLiteral("Номер реєстру 2 тим часом отримав інший реєстр: зобов'язання записано до реєстру № 3.");
    const struct {
        const char* name;
        QDate secondDay;
        int typed;  // 0: the proposed number is left
        QStringList second;
        QStringList stored;
    } cases[] = {
        {"another day", QDate(2026, 3, 7), 0, {"Додано запис за №1 від 07.03.26.", notice},
         {"1|1|2026-03-01", "1|2|2026-03-06", "1|3|2026-03-07"}},
        {"the same day", QDate(2026, 3, 6), 0, {"Додано запис за №2 від 06.03.26."},
         {"1|1|2026-03-01", "1|2|2026-03-06", "2|2|2026-03-06"}},
        {"a typed number", QDate(2026, 3, 7), 5, {"Додано запис за №1 від 07.03.26."},
         {"1|1|2026-03-01", "1|2|2026-03-06", "1|5|2026-03-07"}},
    };
    reg.Period = docs::PeriodKind::Day;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap earlier = finRow(1, "L-1", "F-0", "1.00");
        earlier["DATER"] = QDate(2026, 3, 1);
        financial.clear();
        addFinancial(earlier);
        reg.stDa = QDate(2026, 3, 6);
        auto first = window(1);
        fillValid(*first);
        reg.stDa = c.secondDay;
        auto second = window(1);
        fillValid(*second, "100.00", "F-2");
        if (c.typed)
            second->BaseNum->setValue(c.typed);
        EXPECT_EQ(first->BaseNum->value(), 2);
        const auto save = [&](TfrmCommitFin& w) {
            w.show();
            ui.clearShown();
            w.acSave->trigger();
            return ui.texts();
        };
        const twocopies::AtOnce at = twocopies::saveAtOnce([&] { return save(*first); }, [&] { return save(*second); });
        EXPECT_TRUE(at.raced);
        EXPECT_EQ(at.first.shown, QStringList{"Додано запис за №1 від 06.03.26."});
        EXPECT_EQ(at.second.shown, c.second);
        EXPECT_EQ(rows("SELECT NP, NREE, DATER FROM FINZB ORDER BY NREE, DATER, NP"), c.stored);
    }
}
