// Where a newcomer following the guide through a year was stopped, walked as the guide now says it
// goes: an expenditure order wants its financial commitment and no more than is left of it; the
// orders of an account share their numbers, so the cash window's proposed №1 after an expenditure
// order is refused and the next free number taken; clearing the document tables empties them whole,
// keeps each as its .Bak and the archive brings the documents back; and the refined estimate's
// prints show kopecks as the guide says, in each kind of estimate. What was stored, kept and
// printed is read back.
#include "GuideWalk.h"

#include "app/clClear.h"
#include "app/clConfsum.h"
#include "documents/orders/clPayCash.h"
#include "estimates/clKosht.h"
#include "estimates/clPlan.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clR_KoshtUz.h"
#include "platform/dbf/DbfFile.h"
#include "platform/files/FileOps.h"
#include "platform/sql/Connection.h"

#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

using namespace guide;

class YearSnagsTest : public GuideWalk {
protected:
    // The group code of the monthly plans beside the detailed ones.
    QList<QVariantMap> treasuryEconomicCodes() const override {
        return {{{"KEKV", 2110}, {"NAMEK", "Оплата праці"}},
                {{"KEKV", 2111}, {"NAMEK", "Заробітна плата"}},
                {{"KEKV", 2210}, {"NAMEK", "Предмети, матеріали, обладнання та інвентар"}},
                {{"KEKV", 2240}, {"NAMEK", "Оплата послуг (крім комунальних)"}}};
    }
    bool byFunctions() const { return GetParam().vidb == u"ТКВМБ"; }
    std::string data(const QString& statement) {
        sql::Connection c(folder);
        return rows(c, statement);
    }
    int records(const QString& table) const {
        const QString path = files::findInFolder(folder, table);
        return path.isEmpty() ? -1 : dbf::DbfFile(folder + '/' + path, dbf::DbfFile::ReadOnly).recordCount();
    }
    // The treasury body's account of cash, where a cash order pays.
    static QString cashAccount() { return withKey(kTreasuryMfo, QStringLiteral("12000000000022")); }

    // "Платіжні документи", the fund and the account, "Завантажити", and `inRegister` there.
    void inRegister(const std::function<void(TfrmR_Docum&)>& in) {
        ui.onModal("TfrmR_Docum", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Docum*>(d);
            ui.onModal("frmRSK", [](QDialog*) { return int(QDialog::Accepted); });
            r->fundPick();
            ui.onModal("TfrmAcc", [](QDialog*) { return int(QDialog::Accepted); });
            r->accountPick();
            r->acExecExecute();
            EXPECT_EQ(shownSinceLast(), "");
            in(*r);
            return int(QDialog::Rejected);
        });
        form->btDocum->click();
        EXPECT_EQ(shownSinceLast(), "");
    }
    // An expenditure order to the book's recipient of `amount` on the code 2210 under the
    // commitment `commitment`, saved with F4 once: what the save said.
    std::string expenditureOrder(TfrmR_Docum& r, const QString& commitment, int amount, int number = 0) {
        std::string said;
        r.cxGrid1->setCurrentIndex(2);
        ui.onModal("TfrmPayOrder", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayOrder*>(d);
            if (number)
                w->cxBaseNum->setValue(number);
            EXPECT_TRUE(type(w->bMFO, QString::number(kBankMfo)));
            EXPECT_TRUE(type(w->bAccount, kRecipient));
            EXPECT_TRUE(type(w->bCode, edrpou("3333333")));
            EXPECT_TRUE(type(w->bName, "ТОВ Книжковий світ"));
            w->Notes->setPlainText("Оплата за підручники, КЕКВ 2210");
            EXPECT_TRUE(type(w->KEKV[0], "2210"));
            w->cS[0]->setValue(Currency::fromWhole(amount));
            if (!commitment.isEmpty())
                type(w->nDoc, commitment);
            said = shownSinceLast();
            w->acSaveExecute();
            said += (said.empty() ? "" : "\n") + shownSinceLast();
            return int(QDialog::Rejected);
        });
        r.acInsertItem->trigger();
        return said;
    }
};

// The guide's "Платіжне доручення": the order needs the number of its financial commitment (but
// for the codes 2620 and 3220), and no more than is left of it.
TEST_P(YearSnagsTest, AnExpenditureOrderWantsItsFinancialCommitmentAndWhatIsLeftOfIt) {
    startProgram();
    shownSinceLast();
    firstSteps();
    commitmentsAndOrder([&](TfrmR_Docum& r) {
        EXPECT_EQ(expenditureOrder(r, QString(), 100), "Не вказано номер фінансового зобов\"язання.");
        // Ф-1 of 400.00 has paid 150.00.
        EXPECT_EQ(expenditureOrder(r, "Ф-1", 300),
                  "УВАГА! Залишок коштiв фінзобов\"язання док.№ Ф-1 складає:\r\n    КЕКВ 2210:  250.00 грн.");
        EXPECT_EQ(expenditureOrder(r, "Ф-1", 250), "Додано документ за №2 від 10.03.26.");
    });
    EXPECT_EQ(data("SELECT TRIM(ND), S FROM QV ORDER BY ND"), "1|150\n2|250");
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Номер доручення": the cash window proposes a number among the cash orders, the
// save refuses one any order of the account has that year, and the next free one is taken; the
// expenditure window then proposes the number the cash order took, and is put right the same way.
TEST_P(YearSnagsTest, TheOrdersOfAnAccountShareTheirNumbersAndTheNextFreeOneIsTyped) {
    startProgram();
    shownSinceLast();
    firstSteps();
    const QString payer = payerAccount();
    const std::string taken = "Документ за №%1, рахунок " + payer.toStdString() + " раніше введено в базу документів!";
    commitmentsAndOrder([&](TfrmR_Docum& r) {
        // The guide's "Виплата готівки": a financial commitment to the treasury body's cash account.
        r.cxGrid1->setCurrentIndex(1);
        ui.onModal("TfrmCommitFin", [&](QDialog* d) {
            auto* w = static_cast<TfrmCommitFin*>(d);
            EXPECT_TRUE(type(w->KEKV, "2210"));
            EXPECT_TRUE(type(w->nDoc, "Д-1"));
            EXPECT_TRUE(type(w->nDocF, "Ф-2"));
            w->Amount->setValue(Currency::fromWhole(300));
            EXPECT_TRUE(type(w->bMFO, QString::number(kTreasuryMfo)));
            EXPECT_TRUE(type(w->bAccount, cashAccount()));
            EXPECT_TRUE(type(w->bCode, edrpou("3795600")));
            EXPECT_TRUE(type(w->bName, "УДКСУ у Білоцерківському районі"));
            w->Note->setDate(QDate(2026, 3, 31));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Додано запис за №2 від 10.03.26.");
            return int(QDialog::Rejected);
        });
        r.acInsertItemUF->trigger();

        r.cxGrid1->setCurrentIndex(2);
        ui.onModal("TfrmPayCash", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayBase*>(d);
            EXPECT_EQ(w->cxBaseNum->value(), 1);  // no cash order yet
            EXPECT_TRUE(type(w->bAccount, cashAccount()));
            w->Notes->setPlainText("Виплата готівки, КЕКВ 2210");
            EXPECT_TRUE(type(w->KEKV[0], "2210"));
            w->cS[0]->setValue(Currency::fromWhole(100));
            EXPECT_TRUE(type(w->nDoc, "Ф-2"));
            shownSinceLast();
            w->acSaveExecute();
            EXPECT_EQ(shownSinceLast(), QString::fromStdString(taken).arg(1).toStdString());
            EXPECT_EQ(w->focusWidget(), w->cxBaseNum);
            w->cxBaseNum->setValue(2);  // the next free number, typed
            w->acSaveExecute();
            EXPECT_EQ(shownSinceLast(), "Додано документ за №2 від 10.03.26.");
            EXPECT_EQ(w->cxBaseNum->value(), 3);  // the next order's number
            return int(QDialog::Rejected);
        });
        r.acInsertItem1->trigger();  // "за виплатою готівки", Ctrl+W

        // The expenditure window counts its own kinds: it proposes 2, which the cash order has.
        ui.onModal("TfrmPayOrder", [&](QDialog* d) {
            auto* w = static_cast<TfrmPayOrder*>(d);
            EXPECT_EQ(w->cxBaseNum->value(), 2);
            return int(QDialog::Rejected);
        });
        r.acInsertItem->trigger();
        EXPECT_EQ(expenditureOrder(r, "Ф-1", 50), QString::fromStdString(taken).arg(2).toStdString());
        EXPECT_EQ(expenditureOrder(r, "Ф-1", 50, 3), "Додано документ за №3 від 10.03.26.");
    });
    EXPECT_EQ(data("SELECT TRIM(ND), VZK, S FROM QV ORDER BY ND"), "1|6|150\n2|7|100\n3|6|50");
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Очищення бази документів": the tables go whole, each is kept as its .Bak, a later
// order finds no commitment, and the archive copied back brings the documents back.
TEST_P(YearSnagsTest, ClearingEmptiesWholeTablesKeepsTheirBakAndTheArchiveBringsThemBack) {
    startProgram();
    shownSinceLast();
    firstSteps();
    commitmentsAndOrder();
    // "Сервіс → Зберегти базу документів в архів".
    form->service[2]->trigger();
    EXPECT_EQ(shownSinceLast().rfind("Базу документів збережено в архів!", 0), 0u);
    const QString archive = folder + "/ARCHIVE";
    for (const char* table : {"URZB.dbf", "FINZB.dbf", "QV.dbf"})
        EXPECT_FALSE(files::findInFolder(archive, QString::fromLatin1(table)).isEmpty()) << table;
    // The archive spells the names in capitals, where the data folder may not.
    EXPECT_TRUE(QFile::exists(archive + "/VDD.dbf"));
    EXPECT_TRUE(QFile::exists(archive + "/ORDER.dbf"));
    EXPECT_TRUE(QFile::exists(folder + "/Vdd.dbf"));
    EXPECT_TRUE(QFile::exists(folder + "/Order.dbf"));

    // "Сервіс → Очистити базу даних документів", the commitments and the orders ticked.
    ui.onModal("frmClear", [&](QDialog* d) {
        auto* w = static_cast<TfrmClear*>(d);
        for (QCheckBox* box : {w->cxCheckBox1, w->cxCheckBox2, w->cxCheckBox3})
            box->setChecked(true);
        ui.answer(true);
        w->btOKClick();
        return int(QDialog::Accepted);
    });
    form->service[3]->trigger();
    EXPECT_NE(shownSinceLast().find("очищено від записів!"), std::string::npos);
    // Whole tables: no record of any year or account is left; each is kept beside as its .Bak.
    for (const char* table : {"URZB", "FINZB", "QV"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(records(QString::fromLatin1(table) + ".dbf"), 0);
        EXPECT_EQ(records(QString::fromLatin1(table) + ".Bak"), 1);
    }
    // The commitment went with its table: a later order under it is refused, and one without any.
    inRegister([&](TfrmR_Docum& r) {
        const std::string said = expenditureOrder(r, "Ф-1", 50);
        EXPECT_NE(said.find("Не вірно введено номер фінансового зобов\"язання!"), std::string::npos) << said;
        EXPECT_EQ(expenditureOrder(r, QString(), 50), "Не вказано номер фінансового зобов\"язання.");
    });
    EXPECT_EQ(records("QV.dbf"), 0);

    // The program closed, the archive's files copied over the tables of the same names, and the
    // program started again: the register shows the documents.
    form.reset();
    module.reset();
    for (const QString& name : QDir(archive).entryList(QDir::Files)) {
        const QString table = files::findInFolder(folder, name);
        ASSERT_FALSE(table.isEmpty()) << name.toStdString();
        QFile::remove(folder + '/' + table);
        ASSERT_TRUE(QFile::copy(archive + '/' + name, folder + '/' + table)) << name.toStdString();
    }
    startProgram();
    shownSinceLast();
    inRegister([&](TfrmR_Docum&) {
        EXPECT_EQ(dm->dxMemR_ZU.rowCount(), 1);
        EXPECT_EQ(dm->dxMemR_ZF.rowCount(), 1);
        EXPECT_EQ(dm->dxMemR_ZP.rowCount(), 1);
    });
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Суми в друкованих формах" for the refined estimate: under "дані з копійками" the
// consolidated refined forms print every line's sum with two decimals and their totals grouped, the
// individual ones kopecks only in the sums that have them, as every other form does.
TEST_P(YearSnagsTest, TheRefinedEstimatesPrintsShowKopecksAsTheGuideSays) {
    startProgram();
    shownSinceLast();
    firstSteps();
    const BudgetKind& kind = GetParam();
    const auto estimateSettings = [&](int kindOfEstimate, bool kopecks = true) {
        ui.onModal("frmConfsum", [&](QDialog* d) {
            auto* w = static_cast<TfrmConfsum*>(d);
            w->cxRadioGroup1->setItemIndex(kopecks ? 1 : 0);  // "дані з копійками" or "без копійок"
            w->cxRadioGroup2->setItemIndex(kindOfEstimate);
            w->btClose->click();
            return int(QDialog::Rejected);
        });
        form->kosht[5]->trigger();
    };
    estimateSettings(0);
    // The estimate: a round general fund, a special fund of a round and a kopeck amount; the
    // monthly plans of both funds, round months and one with kopecks.
    ui.onModal("frmR_Kosht", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Kosht*>(d);
        r->acExecExecute();
        r->cxGrid1->setCurrentIndex(1);
        ui.onModal("TfrmKosht", [&](QDialog* d) {
            auto* w = static_cast<TfrmKosht*>(d);
            EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, kind.classCode));
            EXPECT_TRUE(type(w->cxKekv, "2240"));
            w->cxSUTVG->setValue(Currency::fromWhole(1200));
            w->cxS101->setValue(Currency::fromWhole(5000));
            w->cxSUTVI->setValue(Currency::parse("25000.25"));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
            return int(QDialog::Rejected);
        });
        r->acInsertItemExecute();
        for (int fund : {0, 1}) {
            ui.onModal("frmPlan", [&](QDialog* d) {
                auto* w = static_cast<TfrmPlan*>(d);
                w->cxRadioGroup1->setItemIndex(fund);
                EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, kind.classCode));
                EXPECT_TRUE(type(w->cxKekv, "2110"));
                for (int m = 1; m <= 12; ++m)
                    w->cxSUTV[m]->setValue(Currency::fromWhole(100));
                w->cxSUTV[1]->setValue(Currency::parse("100.50"));
                w->cxSUTV1Exit();
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
                return int(QDialog::Rejected);
            });
            r->acInsertItem1->trigger();
        }
        return int(QDialog::Rejected);
    });
    form->kosht[0]->trigger();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(data("SELECT SK, KEKV, SUTVG, SUTVSG, SUTVR, SUTV1 FROM " +
                   sql::Connection::tableName(QStringLiteral("Zvdb_26.dbf")) + " ORDER BY SK, KEKV"),
              "10|2240|1200|30000.25|0|0\n11|2110|0|0|1200.5|100.5\n12|2110|0|0|1200.5|100.5");

    // "Кошториси → Уточнений кошторис": formed, then each print, in each kind of estimate.
    const auto prints = [&]() {
        QStringList out;
        ui.onModal("frmR_KoshtUz", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_KoshtUz*>(d);
            r->acSumAll->trigger();
            shownSinceLast();
            for (QAction* print : {r->acPrintKoshtZmF, r->acPrintPlanZmZf, r->acPrintPlanZmSf}) {
                const qsizetype before = ui.previews().size();
                print->trigger();
                EXPECT_EQ(shownSinceLast(), "");
                for (qsizetype p = before; p < ui.previews().size(); ++p)
                    out << printedLines(ui.previews()[p].document).join(u'\n');
            }
            return int(QDialog::Rejected);
        });
        form->kosht[3]->trigger();
        return out;
    };
    const QStringList consolidated = prints();
    estimateSettings(1);
    const QStringList individual = prints();
    estimateSettings(1, false);
    const QStringList individualWhole = prints();
    estimateSettings(0, false);
    const QStringList consolidatedWhole = prints();
    // The estimate, the special fund, the monthly plans of the general and the special fund.
    for (const QStringList* printed : {&consolidated, &individual, &individualWhole, &consolidatedWhole})
        ASSERT_EQ(printed->size(), 4);
    const auto has = [](const QString& printed, const char* amount) {
        return printed.contains(QRegularExpression(QStringLiteral("(^|\\s)") +
                                                   QRegularExpression::escape(QString::fromUtf8(amount)) +
                                                   QStringLiteral("(\\s|$)")));
    };
    const auto expectAmounts = [&](const QString& printed, std::vector<const char*> shown, std::vector<const char*> not_) {
        for (const char* a : shown)
            EXPECT_TRUE(has(printed, a)) << a << "\n" << printed.toStdString();
        for (const char* a : not_)
            EXPECT_FALSE(has(printed, a)) << a << "\n" << printed.toStdString();
    };
    // "дані з копійками", consolidated: every sum with two decimals, the lines' without digit
    // groups, the totals' with them, an empty column's total 0.00.
    expectAmounts(consolidated[0], {"1200.00", "30000.25", "1 200.00", "30 000.25"}, {"1 200", "1200"});
    expectAmounts(consolidated[1], {"30000.25", "5000.00", "30 000.25", "5 000.00", "0.00"}, {"5 000", "5000"});
    for (int f : {2, 3})
        expectAmounts(consolidated[f], {"1200.50", "100.50", "100.00", "1 200.50"}, {"100"});
    // Individual: kopecks only in the sums that have them, as the other forms print them.
    expectAmounts(individual[0], {"1 200", "30 000.25", "31 200.25"}, {"1 200.00", "1200.00"});
    expectAmounts(individual[1], {"5 000", "30 000.25"}, {"5 000.00", "5000.00"});
    for (int f : {2, 3})
        expectAmounts(individual[f], {"1 200.50", "100.50", "100"}, {"100.00"});
    // "дані без копійок": whole hryvnias, but for the totals "Разом …" of the individual forms,
    // which print two decimals (the estimate's "Разом на рік" kopecks only where it has them).
    const QRegularExpression decimals(QStringLiteral("\\d\\.\\d\\d"));
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(consolidatedWhole[f].contains(decimals)) << consolidatedWhole[f].toStdString();
        int totals = 0;
        for (const QString& line : individualWhole[f].split(u'\n')) {
            if (line.startsWith(QStringLiteral("Разом по"))) {
                ++totals;
                EXPECT_TRUE(line.contains(decimals)) << line.toStdString();
            } else {
                EXPECT_FALSE(line.contains(decimals)) << line.toStdString();
            }
        }
        EXPECT_GT(totals, 0) << individualWhole[f].toStdString();
    }
    expectAmounts(individualWhole[0], {"1 200", "30 000", "1 200.00", "30 000.25", "31 200.25"}, {});
    expectAmounts(individualWhole[1], {"5 000", "5 000.00"}, {});
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, YearSnagsTest, ::testing::Values(kKinds[0], kKinds[2]), kindName);

}  // namespace
