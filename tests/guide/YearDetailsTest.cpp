// What the guide says beside its steps, walked as a new user walks it after the first steps: an
// estimate's amounts in whole hryvnias unless the estimates' settings say otherwise, the special
// fund following the income lines as they are typed, kopecks printed only where an amount has them,
// the treasury's coding of the books' letters, a change with its own fields and the monthly change
// (Ctrl+V), the documents handed to the treasury from the tabs of "Експорт документів" (the list
// clicked before Ctrl+A) and found again with "Пошук документів" (whose "КЕКВ" leaves the payment
// orders alone), the kinds of payment order each fund and account offer, and the economic code
// the purpose of a payment must hold. What the windows stored, wrote and printed is read back.
#include "GuideWalk.h"

#include "app/clConfsum.h"
#include "data/Helpers.h"
#include "changes/clKoshtZmf.h"
#include "changes/clPlanZmf.h"
#include "changes/clR_KoshtZm.h"
#include "estimates/clKosht.h"
#include "estimates/clR_Kosht.h"
#include "exchange/clExpR_Docum.h"
#include "exchange/clFndR_Docum.h"
#include "platform/dbf/DbfFile.h"
#include "platform/sql/Connection.h"
#include "platform/widgets/Editors.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace guide;

// A name as the treasury's books keep it: "ї" on the byte 0xB7 of the Windows page (the middle
// dot there), where the plain Windows coding has it on 0xBF.
QString treasuryCoded(QString name) { return name.replace(QChar(u'ї'), QChar(0x00B7)); }

class YearDetailsTest : public GuideWalk {
protected:
    // The documents of a tab of "Експорт документів" marked to be written.
    static int marked(const MemTable& set) {
        int n = 0;
        for (int r = 0; r < set.rowCount(); ++r)
            n += set.value(r, QStringLiteral("OP")).toInt() == 4;
        return n;
    }

    // The treasury's economic codes, one of them with a name in the treasury's coding and one in
    // the plain Windows coding; the group code 2110 of the monthly plans is there already.
    QList<QVariantMap> treasuryEconomicCodes() const override {
        return {{{"KEKV", 2110}, {"NAMEK", "Оплата праці"}},
                {{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                {{"KEKV", 2210}, {"NAMEK", "Предмети, матеріали, обладнання та інвентар"}},
                {{"KEKV", 2240}, {"NAMEK", "Оплата послуг (крім комунальних)"}},
                {{"KEKV", 2282}, {"NAMEK", treasuryCoded("Окремі заходи по реалізації державних програм")}},
                {{"KEKV", 2610}, {"NAMEK", "Субсидії та поточні трансферти підприємствам"}}};
    }

    bool byFunctions() const { return GetParam().vidb == u"ТКВМБ"; }

    std::string data(const QString& statement) {
        sql::Connection c(folder);
        return rows(c, statement);
    }
    // Leaves a field as the user does: its check runs.
    static void leave(QWidget* field) {
        if (FocusCheck* check = FocusCheck::of(field))
            check->run();
    }

    // "Кошториси → Кошторис та помісячний план", "Завантажити", the annual estimate's tab and
    // "Додати запис → річний кошторис" with `entry` in the window.
    void annualEstimateRow(const std::function<void(TfrmKosht&)>& entry) {
        ui.onModal("frmR_Kosht", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Kosht*>(d);
            r->acExecExecute();
            r->cxGrid1->setCurrentIndex(1);
            ui.onModal("TfrmKosht", [&](QDialog* d) {
                auto* w = static_cast<TfrmKosht*>(d);
                EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, GetParam().classCode));
                entry(*w);
                return int(QDialog::Rejected);
            });
            r->acInsertItemExecute();
            return int(QDialog::Rejected);
        });
        form->kosht[0]->trigger();
        EXPECT_EQ(shownSinceLast(), "");
    }
};

TEST_P(YearDetailsTest, EstimateAmountsTheSpecialFundTheBooksLettersAndAChangeWithItsOwnFields) {
    startProgram();
    shownSinceLast();
    firstSteps();
    const QString estimates = sql::Connection::tableName(QStringLiteral("Zvdb_26.dbf"));

    // Whole hryvnias: kopecks are refused with the field's words. The special fund is the sum of
    // the income lines, and follows them as they are typed. The book's name
    // of a code comes in the treasury's coding as it is; in the plain Windows coding "ї" shows as "є".
    annualEstimateRow([&](TfrmKosht& w) {
        EXPECT_TRUE(type(w.cxKekv, "2610"));
        EXPECT_EQ(w.Panel4->text(), "Субсидіє та поточні трансферти підприємствам");
        EXPECT_TRUE(type(w.cxKekv, "2282"));
        EXPECT_EQ(w.Panel4->text(), "Окремі заходи по реалізації державних програм");
        EXPECT_FALSE(type(w.cxSUTVG, "1200.50"));
        EXPECT_EQ(shownSinceLast(), "Суми вводяться в цілих гривнях, без копійок: «1200.50» не прийнято.");
        w.cxSUTVG->setValue(Currency::fromWhole(1200));
        EXPECT_TRUE(w.cxSUTVSG->isReadOnly());
        w.cxS101->setText("3000");  // typed: the special fund shows it before the line is left
        EXPECT_EQ(w.cxSUTVSG->value(), Currency::fromWhole(3000));
        leave(w.cxS101);
        w.cxS201->setValue(Currency::fromWhole(500));
        leave(w.cxS201);
        w.cxSUTVI->setValue(Currency::fromWhole(200));
        leave(w.cxSUTVI);
        EXPECT_EQ(w.cxSUTVSG->value(), Currency::fromWhole(3700));
        EXPECT_TRUE(w.acSaveExecute());
        EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
    });
    EXPECT_EQ(data("SELECT KEKV, SUTVG, SUTVSG, SUTVS, SUTVD, SUTVI FROM " + estimates),
              "2282|1200|3700|3000|500|200");

    // "Кошториси → Налаштування параметрів", "дані з копійками": the amounts take kopecks.
    ui.onModal("frmConfsum", [&](QDialog* d) {
        auto* w = static_cast<TfrmConfsum*>(d);
        w->cxRadioGroup1->setItemIndex(1);
        w->btClose->click();
        return int(QDialog::Rejected);
    });
    form->kosht[5]->trigger();
    EXPECT_EQ(settings().SumK, "коп.");
    annualEstimateRow([&](TfrmKosht& w) {
        EXPECT_TRUE(type(w.cxKekv, "2240"));
        EXPECT_TRUE(type(w.cxSUTVG, "1200.50"));
        w.cxSUTVG->setValue(Currency::parse("1200.50"));
        EXPECT_TRUE(w.acSaveExecute());
        EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
    });
    EXPECT_EQ(data("SELECT SUTVG FROM " + estimates + " WHERE KEKV = 2240"), "1200.5");
    // The guide's "Суми в друкованих формах": with kopecks the print shows them only in the amounts
    // that have them; a round amount beside them goes without ".00".
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Kosht*>(d);
        r->acExecExecute();
        r->acPrintKosht->trigger();
        return int(QDialog::Rejected);
    });
    const qsizetype previews = ui.previews().size();
    form->kosht[0]->trigger();
    EXPECT_EQ(shownSinceLast(), "");
    ASSERT_GT(ui.previews().size(), previews);
    {
        QString printed;
        for (qsizetype p = previews; p < ui.previews().size(); ++p)
            printed += printedLines(ui.previews()[p].document).join(u'\n') + u'\n';
        EXPECT_TRUE(printed.contains("1 200.50")) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QRegularExpression("(^|\\s)3 700(\\s|$)"))) << printed.toStdString();
        EXPECT_FALSE(printed.contains("3 700.00")) << printed.toStdString();
    }

    // A change of the annual estimate with its own fields, then a change of the monthly plan
    // (Ctrl+V), which takes the change's fields from the change entered last.
    const BudgetKind& kind = GetParam();
    ui.onModal("frmR_KoshtZm", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_KoshtZm*>(d);
        r->acExec->trigger();
        r->cxGrid1->setCurrentIndex(2);
        ui.onModal("frmKoshtZmf", [&](QDialog* d) {
            auto* w = static_cast<TfrmKoshtZmf*>(d);
            EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, kind.classCode));
            EXPECT_TRUE(type(w->cxKekv, "2240"));
            w->cxSUTVG->setValue(Currency::fromWhole(600));
            EXPECT_FALSE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Не задано номер довідки змін розпису !");
            w->BaseNum->setValue(1);
            EXPECT_TRUE(type(w->cxNdov, "15"));
            w->Dat->setDate(QDate(2026, 3, 5));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу змін кошторисів !");
            return int(QDialog::Rejected);
        });
        r->acInsertKosht->trigger();  // "Додати → зміни річного кошторису", Ins
        ui.onModal("frmPlanZmf", [&](QDialog* d) {
            auto* w = static_cast<TfrmPlanZmf*>(d);
            EXPECT_EQ(w->BaseNum->value(), 1);
            EXPECT_EQ(w->cxNdov->text(), "15");
            EXPECT_EQ(w->Dat->date(), QDate(2026, 3, 5));
            EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, kind.classCode));
            EXPECT_TRUE(type(w->cxKekv, "2110"));
            for (int m = 1; m <= 12; ++m)
                w->cxSUTV[m]->setValue(Currency::fromWhole(50));
            w->cxSUTV1Exit();
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу змін кошторисів !");
            return int(QDialog::Rejected);
        });
        // "Додати → зміни помісячного плану", by its key Ctrl+V.
        QShortcut* ctrlV = nullptr;
        for (QShortcut* key : r->findChildren<QShortcut*>())
            if (key->key() == QKeySequence(Qt::CTRL | Qt::Key_V))
                ctrlV = key;
        EXPECT_NE(ctrlV, nullptr);
        if (ctrlV)
            Q_EMIT ctrlV->activated();
        return int(QDialog::Rejected);
    });
    form->kosht[1]->trigger();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(data("SELECT NR, TRIM(NOM), DAT, KEKV, SK, SUTVG, SUTVR FROM " +
                   sql::Connection::tableName(QStringLiteral("Zminv_26.dbf"))),
              "1|15|2026-03-05|2240|10|600|0\n1|15|2026-03-05|2110|11|0|600");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

TEST_P(YearDetailsTest, EachKindOfDocumentGoesToTheTreasuryFromItsTabAndIsFoundByThePayersAccount) {
    startProgram();
    shownSinceLast();
    firstSteps();
    commitmentsAndOrder();
    const QString payer = payerAccount();

    // "Експорт документів": the account, "Завантажити", the marks, and each kind written from its tab.
    const QStringList offered = {"Fu1234510032026.dbf", "Ff1234510032026.dbf", "Fp1234510032026.dbf"};
    const QStringList written = {"Файл юридичних зобов\"язань %1 зформовано!",
                                 "Файл фінансових зобов\"язань %1 зформовано!", "Файл платіжних доручень %1 зформовано!"};
    ui.onModal("frmExpR_Docum", [&](QDialog* d) {
        auto* w = static_cast<TfrmExpR_Docum*>(d);
        EXPECT_EQ(w->stDa->date(), today());
        w->acExec->trigger();
        EXPECT_EQ(shownSinceLast(), "Потрібно задати параметри відбору!");
        ui.onModal("TfrmAcc", [&](QDialog* d) {
            EXPECT_TRUE(static_cast<TGridBook*>(d)->cache().locate("Account", {payer}));
            return int(QDialog::Accepted);
        });
        w->aAccount->button()->click();
        EXPECT_EQ(w->aAccount->text(), payer);
        w->acExec->trigger();  // "Завантажити", F9
        EXPECT_EQ(shownSinceLast(), "");
        // The guide: after F9 the cursor stays in "Рахунок", where Ctrl+A selects the account's
        // text and marks nothing; a click on the list first, and Ctrl+A marks the tab's documents.
        EXPECT_TRUE(showActive(w));
        w->aAccount->setFocus();
        pressKey(Qt::Key_F9);
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_EQ(QApplication::focusWidget(), w->aAccount);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(marked(dm->dxMemR_ZU), 0);
        EXPECT_EQ(w->aAccount->selectedText(), payer);
        support::clickAsUser(w->grid(xexp::Page::Legal));
        EXPECT_NE(QApplication::focusWidget(), w->aAccount);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(marked(dm->dxMemR_ZU), 1);
        w->acRecallAll->trigger();
        EXPECT_EQ(marked(dm->dxMemR_ZU), 0);
        w->hide();
        for (int tab = 0; tab < 3; ++tab) {
            SCOPED_TRACE(tab);
            w->PageControl1->setCurrentIndex(tab);
            w->acEnableAll->trigger();  // "Відмітити всі записи", Ctrl+A
            ui.giveFileName(medium + '/' + offered[tab]);
            w->acSaveFplat->trigger();  // "Записати відмічені документи в файл на ГМД", Ctrl+S
            EXPECT_EQ(ui.fileAsks().last().caption, "Зберегти документи в файлі DBF");
            EXPECT_EQ(ui.fileAsks().last().suggestedName, offered[tab]);
            const QString file = medium + '/' + payer + '/' + offered[tab];
            EXPECT_EQ(shownSinceLast(), written[tab].arg(file).toStdString());
            EXPECT_TRUE(QFile::exists(file));
            if (QFile::exists(file))
                EXPECT_EQ(dbf::DbfFile(file, dbf::DbfFile::ReadOnly).recordCount(), 1);
            // Written, the documents lose their marks: the tab has nothing more to write.
            w->acSaveFplat->trigger();
            EXPECT_NE(shownSinceLast().find("Відсутні відмічені"), std::string::npos);
        }
        return int(QDialog::Rejected);
    });
    form->btExport->click();
    EXPECT_EQ(shownSinceLast(), "");

    // "Пошук документів": the day, the fund and the payer's account, "Завантажити" on each tab.
    ui.onModal("frmFndR_Docum", [&](QDialog* d) {
        auto* w = static_cast<TfrmFndR_Docum*>(d);
        EXPECT_EQ(w->cbPeriod->currentText(), "День");
        EXPECT_EQ(w->cbSK->text(), "1");
        ui.onModal("TfrmAcc", [](QDialog*) { return int(QDialog::Accepted); });
        w->aAccount->button()->click();
        EXPECT_EQ(w->aAccount->text(), payer);
        const char* found[] = {"Кількість документів- 1 на суму- 1000", "Кількість документів- 1 на суму- 400",
                               "Кількість документів- 1 на суму- 150"};
        for (int tab = 0; tab < 3; ++tab) {
            SCOPED_TRACE(tab);
            w->PageControl1->setCurrentIndex(tab);
            w->acExec->trigger();
            EXPECT_EQ(shownSinceLast(), "");
            EXPECT_EQ(w->panelTotal->text(), found[tab]);
        }
        // The guide: "КЕКВ" narrows the commitments, but the payment orders are found whatever
        // their codes.
        EXPECT_TRUE(type(w->pKekv, "2240"));
        for (const auto& [tab, rows] : {std::pair{1, 0}, {2, 1}}) {
            SCOPED_TRACE(tab);
            w->PageControl1->setCurrentIndex(tab);
            w->acExec->trigger();
            EXPECT_EQ(shownSinceLast(), "");
            EXPECT_EQ((tab == 1 ? dm->dxMemR_ZF : dm->dxMemR_ZP).rowCount(), rows);
        }
        return int(QDialog::Rejected);
    });
    form->btFind->click();
    EXPECT_EQ(shownSinceLast(), "");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Інші види доручень" and the economic code of the purpose: the general fund and the
// institution's account offer orders on expenditure and cash (and transfers for the accounts that
// take them) but not those on other clients' accounts, which only the fund 0 offers; a purpose
// without the order's economic code is asked about, "Так" goes back to the purpose and stores
// nothing, and the order is stored once the code is typed into the purpose.
TEST_P(YearDetailsTest, EachFundOffersItsKindsOfOrderAndAPurposeMustHoldItsEconomicCode) {
    startProgram();
    shownSinceLast();
    firstSteps();
    // The menu of "Додати" on the orders' tab: which kinds are offered, as "1" and "0".
    const auto offered = [](TfrmR_Docum& r) {
        std::string out;
        for (const char* kind : {"за видатками", "за рахунками інших клієнтів", "за виплатою готівки",
                                 "міжбюдж.трансферти, поверн.фінанс."})
            for (const QAction* a : r.pmAdd->actions())
                if (a->text() == QString::fromUtf8(kind))
                    out += a->isEnabled() ? '1' : '0';
        return out;
    };
    const bool transfers = GetParam().accountStart.startsWith(QStringLiteral("3541"));
    commitmentsAndOrder([&](TfrmR_Docum& r) {
        EXPECT_EQ(offered(r), transfers ? "1011" : "1010");
        ui.onModal("TfrmPayOrder", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayOrder*>(d);
            EXPECT_TRUE(type(w->bMFO, QString::number(kBankMfo)));
            EXPECT_TRUE(type(w->bAccount, kRecipient));
            EXPECT_TRUE(type(w->bCode, edrpou("3333333")));
            EXPECT_TRUE(type(w->bName, "ТОВ Книжковий світ"));
            w->Notes->setPlainText("Оплата за зошити згідно рахунку №16");
            EXPECT_TRUE(type(w->KEKV[0], "2210"));
            w->cS[0]->setValue(Currency::fromWhole(100));
            EXPECT_TRUE(type(w->nDoc, "Ф-1"));
            ui.answer(true);  // "Так": to be put right
            w->acSaveExecute();
            const std::string asked = shownSinceLast();
            EXPECT_NE(asked.find("В призначенні платежу помилкове або відсутнє значення КЕКВ:"), std::string::npos)
                << asked;
            EXPECT_NE(asked.find("Ви бажаєте виправити його?"), std::string::npos) << asked;
            EXPECT_EQ(w->focusWidget(), w->Notes);
            EXPECT_EQ(w->Notes->text(), "Оплата за зошити згідно рахунку №16");  // the program writes no code in
            w->Notes->setPlainText(w->Notes->text() + ", КЕКВ 2210");
            w->acSaveExecute();
            EXPECT_EQ(shownSinceLast(), "Додано документ за №2 від 10.03.26.");
            return int(QDialog::Rejected);
        });
        r.acInsertItem->trigger();
    });
    EXPECT_EQ(data("SELECT TRIM(ND), NAZ, S FROM QV WHERE TRIM(ND) = '2'"),
              ("2|" + UkrIToLatin("Оплата за зошити згідно рахунку №16, КЕКВ 2210") + "|100").toStdString());

    // The fund 0 is no fund of the book, which takes no code 0; typed into "Фонд" of the register,
    // it offers the orders on other clients' accounts alone.
    ui.onModal("frmRSK", [&](QDialog* d) {
        auto* w = static_cast<TGridBook*>(d);
        w->Add();
        typeCell(*w, "Sk", "0");
        EXPECT_TRUE(typeCell(*w, "Nsk", "Кошти інших клієнтів"));
        w->Ok();
        EXPECT_EQ(shownSinceLast(), "Не вказано код коштів!");
        return int(QDialog::Rejected);
    });
    form->books[int(Book::RSK)]->trigger();
    ui.onModal("TfrmR_Docum", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Docum*>(d);
        r->cxGrid1->setCurrentIndex(2);
        ui.onModal("frmRSK", [](QDialog*) { return int(QDialog::Accepted); });
        r->fundPick();
        EXPECT_EQ(offered(*r), "1010");
        EXPECT_TRUE(type(r->cbSK, "0"));
        EXPECT_EQ(offered(*r), "0100");
        return int(QDialog::Rejected);
    });
    form->btDocum->click();
    EXPECT_EQ(shownSinceLast(), "");

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, YearDetailsTest, ::testing::ValuesIn(kKinds), kindName);

}  // namespace
