// The help guide's "Протягом року", followed as a new user follows it after the first steps: on
// the empty database the build makes, through the windows the guide names, in its order, doing
// nothing the guide does not say. The walk fills the economic codes the monthly plan takes, adds a
// monthly plan row, a plan of use with its individual print, the books of distributions and
// orders, a distribution with its file and print, and an order with its lines, its file and its
// print, for each kind of budget the guide gives steps for; what it stored and printed is read back.
#include "GuideWalk.h"

#include "app/clConfsum.h"
#include "data/Helpers.h"
#include "distrib/clDistrib.h"
#include "distrib/clOrder.h"
#include "distrib/clR_Distrib.h"
#include "distrib/clR_Order.h"
#include "distrib/RegisterWindow.h"
#include "estimates/MonthlyFields.h"
#include "estimates/clKoshtBase.h"
#include "estimates/clPlan.h"
#include "estimates/clR_Kosht.h"
#include "plans/clR_PlanV.h"
#include "plans/clVPlanR.h"
#include "plans/clVPlanm.h"
#include "platform/sql/Connection.h"
#include "platform/report/Document.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace guide;

// The group codes the monthly plans take, and the appropriation-level codes of the plan of use.
const QList<int> kGroupCodes = {2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000};
const QList<int> kPlanOfUseCodes = {2281, 2282, 2610, 3210, 4113};

class YearStepsTest : public GuideWalk {
protected:
    // The treasury's economic codes: the detailed codes, a few group codes and two of the plan of
    // use's own. The rest of the group codes the user adds through the book window.
    QList<QVariantMap> treasuryEconomicCodes() const override {
        QList<QVariantMap> out;
        for (const auto& [code, name] : {std::pair{2111, "Заробітна плата"}, {2120, "Нарахування на оплату праці"},
                                         {2210, "Предмети, матеріали, обладнання та інвентар"},
                                         {2240, "Оплата послуг (крім комунальних)"},
                                         {2282, "Окремі заходи по реалізації державних програм"},
                                         {3210, "Капітальні трансферти підприємствам"}})
            out << QVariantMap{{"KEKV", code}, {"NAMEK", QString::fromUtf8(name)}, {"NA", QString::fromUtf8(name)}};
        return out;
    }

    bool local() const { return GetParam().vidb != u"ДБ"; }
    bool byFunctions() const { return GetParam().vidb == u"ТКВМБ"; }

    // The rows of a statement on the data folder.
    std::string data(const QString& statement) {
        sql::Connection c(folder);
        return rows(c, statement);
    }
    // The economic codes a window offers and checks against: those its register left in the book.
    static QList<int> offeredCodes() {
        QList<int> out;
        for (int row = 0; row < dm->dxMemR_ZPK.rowCount(); ++row)
            out << dm->dxMemR_ZPK.value(row, QStringLiteral("Kekv")).toInt();
        return out;
    }

    // "Довідники → Економічна класифікація", "Додати запис": a code with its short name, "OK".
    void addEconomicCode(int code, const QString& name) {
        ui.onModal("frmItemsAddkekv", [this, code, name](QDialog* d) {
            auto* w = static_cast<TItemsAddBase*>(d);
            EXPECT_TRUE(type(w->code, QString::number(code)));
            EXPECT_TRUE(type(w->Namek, name));
            EXPECT_TRUE(type(w->Namep, name));
            w->BitBtn2Click();
            EXPECT_EQ(shownSinceLast(), "КЕКВ внесено в довідник!");
            return int(QDialog::Accepted);
        });
        ui.onModal("frmKEKVn", [](QDialog* d) {
            static_cast<TClassBook*>(d)->AddCommand();
            return int(QDialog::Accepted);
        });
        form->books[int(Book::KEKVn)]->trigger();
    }

    // A. The monthly plan: a group code taken, the detailed 2111 refused.
    void monthlyPlan() {
        const BudgetKind& kind = GetParam();
        ui.onModal("frmR_Kosht", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Kosht*>(d);
            r->acExecExecute();
            r->cxGrid1->setCurrentIndex(1);
            ui.onModal("frmPlan", [&](QDialog* d) {
                auto* w = static_cast<TfrmPlan*>(d);
                // The economic codes of the window: the group codes the book holds, no other.
                EXPECT_EQ(offeredCodes(), kGroupCodes);
                EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 0);  // "загальний"
                EXPECT_TRUE(type(byFunctions() ? w->cxKfk : w->cxKpk, kind.classCode));
                EXPECT_EQ(w->cxKpol->text().toInt(), kKpol);
                EXPECT_FALSE(type(w->cxKekv, "2111"));
                EXPECT_EQ(shownSinceLast(), "Введений КЕКВ відсутній в довіднику!");
                EXPECT_TRUE(type(w->cxKekv, "2110"));
                for (int m = 1; m <= 12; ++m)
                    w->cxSUTV[m]->setValue(Currency::fromWhole(1000));
                w->cxSUTV1Exit();
                EXPECT_EQ(w->cxSUTVR->value(), Currency::fromWhole(12000));
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу кошторисів !");
                return int(QDialog::Rejected);
            });
            r->acInsertItem1->trigger();  // "Додати запис → помісячний план", Ctrl+V
            return int(QDialog::Rejected);
        });
        form->kosht[0]->trigger();
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_EQ(data("SELECT SK, KPOL, KEKV, SUTVR, SUTV1, SUTV12 FROM " + sql::Connection::tableName(est::koshtYearTable(1))),
                  "11|12345|2110|12000|1000|1000");
    }

    // B. The plan of use of KEKVB 2281: an annual and a monthly row, then its individual prints,
    // which want the estimates' settings to say "індивідуальний".
    void planOfUse() {
        const BudgetKind& kind = GetParam();
        // A local budget's plan of use carries the functional code of "Функції": under ПКВМБ the
        // book is filled for it now (under ТКВМБ the first steps did).
        if (kind.vidb == u"ПКВМБ")
            addFunction("070201", "Загальноосвітні школи",
                        "Загальноосвітні школи (в т.ч. школа-дитячий садок, інтернат при школі)");
        const QString programme = local() ? QStringLiteral("070201") : kind.classCode;
        ui.onModal("frmR_PlanV", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_PlanV*>(d);
            EXPECT_EQ(offeredCodes(), kPlanOfUseCodes);
            EXPECT_FALSE(type(r->cxKekvbEdit, "2111"));
            EXPECT_EQ(shownSinceLast(), "Введений КЕКВ відсутній в довіднику!");
            EXPECT_TRUE(type(r->cxKekvbEdit, "2281"));
            r->acExec->trigger();
            EXPECT_EQ(shownSinceLast(), "");
            ui.onModal("frmVPlanR", [&](QDialog* d) {
                auto* w = static_cast<TfrmVPlanR*>(d);
                EXPECT_EQ(w->cxKekvb->text(), "2281");
                EXPECT_EQ(w->cxKfk->isVisibleTo(w), local());
                EXPECT_EQ(w->cxKpk->isVisibleTo(w), !local());
                if (kind.vidb == u"ПКВМБ") {
                    // Not the programme's own functional code of the typical programme.
                    EXPECT_FALSE(type(w->cxKfk, "0921"));
                    EXPECT_EQ(shownSinceLast(), "Введений КФК відсутній в довіднику!");
                }
                EXPECT_TRUE(type(local() ? w->cxKfk : w->cxKpk, programme));
                EXPECT_EQ(w->cxUzl->text().toInt(), kRegion);
                EXPECT_EQ(w->cxKpol->text().toInt(), kKpol);
                // The annual plan takes the detailed code, not the group's.
                EXPECT_FALSE(type(w->cxKekv, "2110"));
                EXPECT_EQ(shownSinceLast(), "Введений КЕКВ відсутній в довіднику!");
                EXPECT_TRUE(type(w->cxKekv, "2111"));
                w->cxSUTVG->setValue(Currency::fromWhole(24000));
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу плану використання бюджетних коштів !");
                return int(QDialog::Rejected);
            });
            r->acInsertItem->trigger();  // "Додати запис → річний план використання", Ins
            ui.onModal("frmVPlanm", [&](QDialog* d) {
                auto* w = static_cast<TfrmVPlanm*>(d);
                EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 0);  // "загальний"
                EXPECT_TRUE(type(local() ? w->cxKfk : w->cxKpk, programme));
                EXPECT_FALSE(type(w->cxKekv, "2111"));
                EXPECT_EQ(shownSinceLast(), "Введений КЕКВ відсутній в довіднику!");
                EXPECT_TRUE(type(w->cxKekv, "2110"));
                for (int m = 1; m <= 12; ++m)
                    w->cxSUTV[m]->setValue(Currency::fromWhole(2000));
                w->cxSUTV1Exit();
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу плану використання бюджетних коштів !");
                return int(QDialog::Rejected);
            });
            r->acInsertItem1->trigger();  // "Додати запис → помісячний план використання", Ctrl+V
            // "Друк плану використання бюджетних коштів → План використання ": not yet.
            r->acPrintPlanVRI->trigger();
            EXPECT_EQ(shownSinceLast(), "Установіть вид кошторису: індивідуальний в меню Налаштування");
            return int(QDialog::Rejected);
        });
        form->kosht[4]->trigger();
        EXPECT_TRUE(ui.previews().isEmpty());
        const std::string codes = local() ? "0|70201" : kind.classCode.toStdString() + "|0";
        EXPECT_EQ(data("SELECT KPOL, KPK, KFK, KEKVB, KEKV, SK, SUTVG, SUTVR FROM " +
                       sql::Connection::tableName(TfrmR_PlanV::yearTableName(today()))),
                  "12345|" + codes + "|2281|2111|10|24000|0\n12345|" + codes + "|2281|2110|11|0|24000");

        // "Кошториси → Налаштування параметрів": "Вид кошторису" "індивідуальний" and the town
        // the individual forms name, "Закрити".
        ui.onModal("frmConfsum", [&](QDialog* d) {
            auto* w = static_cast<TfrmConfsum*>(d);
            w->cxRadioGroup2->setItemIndex(1);
            EXPECT_TRUE(type(w->NReg, "м. Біла Церква"));
            w->btClose->click();
            return int(QDialog::Rejected);
        });
        form->kosht[5]->trigger();
        EXPECT_EQ(settings().Vrosp, "інд.");
        // "Налаштування": the head of the institution, who approves the individual forms.
        ui.onModal("frmNastr", [&](QDialog* d) {
            auto* w = static_cast<TfrmNastr*>(d);
            EXPECT_TRUE(type(w->pkeru, "Директор"));
            EXPECT_TRUE(type(w->keru, "Бондар С.П."));
            return int(QDialog::Accepted);
        });
        form->btNastr->click();
        EXPECT_EQ(shownSinceLast(), "");

        // The individual prints of the annual and the monthly plan of use.
        ui.onModal("frmR_PlanV", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_PlanV*>(d);
            EXPECT_TRUE(type(r->cxKekvbEdit, "2281"));
            r->acExec->trigger();
            r->acPrintPlanVRI->trigger();
            r->acPrintPlanVMI->trigger();
            return int(QDialog::Rejected);
        });
        form->kosht[4]->trigger();
        EXPECT_EQ(shownSinceLast(), "");
        ASSERT_EQ(ui.previews().size(), 2);
        for (const auto& preview : ui.previews()) {
            const QStringList lines = printedLines(preview.document);
            EXPECT_TRUE(lines.join(u'\n').contains(programme)) << lines.join(u'\n').toStdString();
        }
        const QString annual = printedLines(ui.previews()[0].document).join(u'\n');
        for (const char* printed : {"24 000", "м. Біла Церква", "Директор", "Бондар С.П.", "Заробітна плата"})
            EXPECT_TRUE(annual.contains(QString::fromUtf8(printed))) << printed << '\n' << annual.toStdString();
        const QString monthly = printedLines(ui.previews()[1].document).join(u'\n');
        // The names typed into the book are stored with the Latin "i", as the treasury's programs want.
        for (const char* printed : {"2 000", "24 000", "Оплата працi", "м. Біла Церква", "Бондар С.П."})
            EXPECT_TRUE(monthly.contains(QString::fromUtf8(printed))) << printed << '\n' << monthly.toStdString();
    }

    // The accounts of the distribution and the order: the institution's account the distribution
    // is made from, the recipient's account at the treasury and the budget's account the orders
    // are made from. Each is of its kind of budget, its fifth digit the key.
    QString debitAccount() const { return withKey(kTreasuryMfo, local() ? "35420001020001" : "35220001020001"); }
    QString creditAccount() const { return withKey(kTreasuryMfo, local() ? "35410001030001" : "35210001030001"); }
    QString orderAccount() const { return withKey(kTreasuryMfo, "31420001040001"); }
    static constexpr int kRecipientKpol = 23456;

    // C. The books of distributions and orders: "Рахунки (розподіл-дебет)", "Рахунки
    // (розподіл-кредит)" and, for the orders of a local budget, "Відомства (МБ)".
    void distributionBooks() {
        const BudgetKind& kind = GetParam();
        ui.onModal("frmAccD", [&](QDialog* d) {
            auto* w = static_cast<TGridBook*>(d);
            w->Add();
            EXPECT_TRUE(typeCell(*w, "Account", debitAccount()));
            EXPECT_TRUE(typeCell(*w, "Sk", "1"));
            EXPECT_TRUE(typeCell(*w, "Kpk", kind.classCode));
            EXPECT_TRUE(typeCell(*w, "Naz", "Ліцей, розподіл"));
            w->Ok();
            EXPECT_EQ(shownSinceLast(), "Запис внесено в довідник !");
            if (local()) {
                // The budget's account of the orders needs no programme code.
                w->Add();
                EXPECT_TRUE(typeCell(*w, "Account", orderAccount()));
                EXPECT_TRUE(typeCell(*w, "Sk", "1"));
                EXPECT_TRUE(typeCell(*w, "Naz", "Бюджет громади, загальний фонд"));
                w->Ok();
                EXPECT_EQ(shownSinceLast(), "Запис внесено в довідник !");
            }
            return int(QDialog::Accepted);
        });
        form->books[int(Book::AccD)]->trigger();
        EXPECT_EQ(form->books[int(Book::AccD)]->text(), "Рахунки (розподіл-дебет)");

        ui.onModal("frmAccKr", [&](QDialog* d) {
            auto* w = static_cast<TGridBook*>(d);
            w->Add();
            EXPECT_EQ(w->cache().value("Mfop").toInt(), kTreasuryMfo);
            EXPECT_TRUE(typeCell(*w, "Uzl", QString::number(kRegion)));
            EXPECT_TRUE(typeCell(*w, "Vzl", QString::number(kDistrict)));
            EXPECT_TRUE(typeCell(*w, "Account", creditAccount()));
            EXPECT_TRUE(typeCell(*w, "Kpk", kind.classCode));
            EXPECT_TRUE(typeCell(*w, "Kpol", QString::number(kRecipientKpol)));
            EXPECT_TRUE(typeCell(*w, "Kokpo", edrpou("2345678")));
            EXPECT_TRUE(typeCell(*w, "Sk", "1"));
            EXPECT_TRUE(typeCell(*w, "Naz", "Гімназія №2"));
            w->Ok();
            EXPECT_EQ(shownSinceLast(), "Рахунок внесено в довідник рахунків!");
            return int(QDialog::Accepted);
        });
        form->books[int(Book::AccKr)]->trigger();

        if (local()) {
            ui.onModal("frmItemsAddKvkMb", [&](QDialog* d) {
                auto* w = static_cast<TItemsAddBase*>(d);
                EXPECT_TRUE(type(w->code, QString::number(kind.kvk)));
                EXPECT_TRUE(type(w->Namek, "Відділ освіти"));
                EXPECT_TRUE(type(w->Namep, "Відділ освіти міської ради"));
                w->BitBtn2Click();
                EXPECT_EQ(shownSinceLast(), "Відомство внесено в довідник!");
                return int(QDialog::Accepted);
            });
            ui.onModal("frmKvkmb", [](QDialog* d) {
                static_cast<TClassBook*>(d)->AddCommand();
                return int(QDialog::Accepted);
            });
            form->books[int(Book::Kvkmb)]->trigger();
        }
        EXPECT_EQ(shownSinceLast(), "");
    }

    // The account chosen with the button of the register's account field.
    void pickAccount(distr::RegisterWindow& r, const QString& account) {
        ui.onModal("frmAccD", [account](QDialog* d) {
            EXPECT_TRUE(static_cast<TGridBook*>(d)->cache().locate("Account", {account}));
            return int(QDialog::Accepted);
        });
        r.cxAccountEdit->button()->click();
        EXPECT_EQ(r.cxAccountEdit->text(), account);
    }

    // D. A distribution: "Новий", its account, a row, its file and its print.
    void distribution() {
        const BudgetKind& kind = GetParam();
        const QString saved = medium + '/' + debitAccount() + "/vdd_12345.dbf";
        ui.onModal("frmR_Distrib", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Distrib*>(d);
            r->acNew->trigger();  // "Новий", Ctrl+N
            EXPECT_EQ(r->BaseNumEdit->value(), 1);
            pickAccount(*r, debitAccount());
            EXPECT_EQ(r->cxSk(), "1-Загальний фонд");
            ui.onModal("frmDistrib", [&](QDialog* d) {
                auto* w = static_cast<TfrmDistrib*>(d);
                // The programme comes from the account.
                EXPECT_EQ((byFunctions() ? w->cxKfk : w->cxKpk)->text(), kind.classCode);
                EXPECT_TRUE(type(w->cxKekv, "2111"));
                EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 1);  // "оплата рахунків"
                EXPECT_EQ(w->cxUzl->text().toInt(), kRegion);
                EXPECT_TRUE(type(w->cxUzl, w->cxUzl->text()));
                EXPECT_TRUE(type(w->cxVzl, QString::number(kDistrict)));
                EXPECT_TRUE(type(w->cxMfo, QString::number(kTreasuryMfo)));
                // The account from the book with the field's "…": the recipient comes with it
                // once the field is left.
                ui.onModal("frmAccKr", [&](QDialog* d) {
                    EXPECT_TRUE(static_cast<TGridBook*>(d)->cache().locate("Account", {creditAccount()}));
                    return int(QDialog::Accepted);
                });
                w->cxNlsk->button()->click();
                EXPECT_EQ(w->cxNlsk->text(), creditAccount());
                EXPECT_EQ(w->cxKpol->text(), "");
                EXPECT_EQ(w->cxPolut->text(), "");
                EXPECT_TRUE(type(w->cxNlsk, w->cxNlsk->text()));
                EXPECT_EQ(w->cxKpol->text().toInt(), kRecipientKpol);
                EXPECT_EQ(w->cxCode->text(), edrpou("2345678"));
                EXPECT_EQ(w->cxPolut->text(), UkrIToLatin("Гімназія №2"));
                w->cxS->setValue(Currency::fromWhole(5000));
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу розподілів !");
                return int(QDialog::Rejected);
            });
            r->acInsert->trigger();  // "Додати", Ins
            // The file: every row marked, "Записати".
            r->acEnableAll->trigger();
            ui.giveFileName(medium + "/vdd_12345.dbf");
            r->acSaveVdd->trigger();
            EXPECT_EQ(ui.fileAsks().last().suggestedName, "vdd_12345.dbf");
            EXPECT_EQ(shownSinceLast(), ("Файл розподілу асигнувань " + saved + " зформовано!").toStdString());
            EXPECT_EQ(dm->dxMemR_DR.value(0, QStringLiteral("KVKD")).toInt(), 0);  // the mark taken off
            // "Друк" prints a distribution file the user picks.
            ui.giveFileName(saved);
            r->acPrintDistr->trigger();
            EXPECT_EQ(shownSinceLast(), "");
            // The next "Новий" sets the distribution aside in the archive, its menu offers it again.
            r->acNew->trigger();
            EXPECT_EQ(r->BaseNumEdit->value(), 2);
            EXPECT_EQ(r->archive().size(), 1);
            EXPECT_EQ(r->pmArchive->actions().size(), 1);
            return int(QDialog::Rejected);
        });
        form->btDistrib->click();
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_TRUE(QFile::exists(saved));
        EXPECT_EQ(data("SELECT NRGL, NLSA, UZL, VZL, KPOL, KOKPO, NLSK, KEKV, KPK, KFK, S0 FROM VddArh"),
                  ("1|" + debitAccount() + "|9|1|23456|" + edrpou("2345678") + '|' + creditAccount() + "|2111|")
                          .toStdString() +
                      (kind.vidb == u"ПКВМБ" ? "611021|921" : kind.vidb == u"ДБ" ? "2201160|" : "|70201") + "|5000");
        ASSERT_FALSE(ui.previews().isEmpty());
        const QString printed = printedLines(ui.previews().last().document).join(u'\n');
        for (const QString& text : {UkrIToLatin("Гімназія №2"), creditAccount(), QStringLiteral("5 000.00")})
            EXPECT_TRUE(printed.contains(text)) << text.toStdString() << '\n' << printed.toStdString();
    }

    // E. An order of a local budget: "Новий", its account and territory, a line, its file and its
    // print. The state budget has no orders.
    void order() {
        const BudgetKind& kind = GetParam();
        if (!local()) {
            form->btOrder->click();
            EXPECT_EQ(shownSinceLast(), "Меню \"Розпорядження\" працює тільки для місцевих бюджетів!");
            return;
        }
        const QString saved = medium + '/' + orderAccount() + "/fr100326.dbf";
        ui.onModal("frmR_Order", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Order*>(d);
            r->acNew->trigger();  // "Новий", Ctrl+N
            EXPECT_EQ(r->cxNrgl(), "1");
            pickAccount(*r, orderAccount());
            EXPECT_EQ(shownSinceLast(), "");
            r->cxTerEdit->setText(QStringLiteral("Київській області"));
            r->cxTerExit();
            ui.onModal("frmOrder", [&](QDialog* d) {
                auto* w = static_cast<TfrmOrder*>(d);
                // The main spending unit from "Рахунки (розподіл-кредит)", its KVK from "Відомства (МБ)".
                EXPECT_TRUE(type(w->cxKpol, QString::number(kRecipientKpol)));
                EXPECT_EQ(w->cxCode->text(), edrpou("2345678"));
                EXPECT_EQ(w->cxPolut->text(), UkrIToLatin("Гімназія №2"));
                EXPECT_EQ(w->cxKvk->text().toInt(), kind.kvk);
                EXPECT_TRUE(type(w->cxKvk, w->cxKvk->text()));
                EXPECT_EQ(w->Panel7->text(), UkrIToLatin("Відділ освіти"));
                EXPECT_TRUE(type(w->cxKekv, "2111"));
                EXPECT_EQ(w->cxMfo->text().toInt(), kTreasuryMfo);
                EXPECT_TRUE(type(w->cxNlsk, creditAccount()));
                // The programme (the function under ТКВМБ) comes with the account.
                EXPECT_EQ(w->cxKfk->text(), kind.classCode);
                w->cxS->setValue(Currency::fromWhole(3000));
                EXPECT_TRUE(w->acSaveExecute());
                EXPECT_EQ(shownSinceLast(), "Запис внесено в базу розпоряджень !");
                return int(QDialog::Rejected);
            });
            r->acInsert->trigger();  // "Додати", Ins
            r->acEnableAll->trigger();
            ui.giveFileName(medium + "/fr100326.dbf");
            r->acSaveVdd->trigger();
            EXPECT_EQ(ui.fileAsks().last().suggestedName, "fr100326.dbf");
            EXPECT_EQ(shownSinceLast(), ("Файл розпорядження на виділення коштів " + saved + " зформовано!").toStdString());
            // "Друк" prints an order file the user picks.
            ui.giveFileName(saved);
            r->acPrintDistr->trigger();
            EXPECT_EQ(shownSinceLast(), "");
            return int(QDialog::Rejected);
        });
        const qsizetype before = ui.previews().size();
        form->btOrder->click();
        EXPECT_EQ(shownSinceLast(), "");
        EXPECT_EQ(settings().NameTer, "Київській області");
        EXPECT_TRUE(QFile::exists(saved));
        EXPECT_EQ(data("SELECT TRIM(NRGL), NLSA, KVK, KPOL, KOKPO, NLSK, KEKV, KPK, KFK, S0 FROM \"Order\""),
                  ("1|" + orderAccount() + "|6|23456|" + edrpou("2345678") + '|' + creditAccount() + "|2111|")
                          .toStdString() +
                      (kind.vidb == u"ПКВМБ" ? "611021|921" : "|70201") + "|3000");
        ASSERT_EQ(ui.previews().size(), before + 1);
        // Opened again, the register shows the last order's number and date, its rows once loaded.
        ui.onModal("frmR_Order", [&](QDialog* d) {
            auto* r = static_cast<TfrmR_Order*>(d);
            EXPECT_EQ(r->cxNrgl(), "1");
            EXPECT_EQ(r->cxDaglEdit->date(), today());
            EXPECT_EQ(dm->dxMemR_OR.rowCount(), 0);
            r->acLoad->trigger();  // "Завантажити", F9
            EXPECT_EQ(dm->dxMemR_OR.rowCount(), 1);
            EXPECT_EQ(r->cxAccount(), orderAccount());
            return int(QDialog::Rejected);
        });
        form->btOrder->click();
        EXPECT_EQ(shownSinceLast(), "");
        const QString printed = printedLines(ui.previews()[before].document).join(u'\n');
        // The guide's exception to the codes at their width: under ПКВМБ the programme's code as
        // the file holds it, without its leading zero; under ТКВМБ the function at its width.
        const QString code = kind.vidb == u"ПКВМБ" ? QStringLiteral(" 611021 ") : QStringLiteral(" 070201 ");
        for (const QString& text : {UkrIToLatin("Гімназія №2"), creditAccount(), QStringLiteral("3 000.00"), code})
            EXPECT_TRUE(printed.contains(text)) << text.toStdString() << '\n' << printed.toStdString();
        if (kind.vidb == u"ПКВМБ") {
            EXPECT_FALSE(printed.contains(kind.classCode)) << printed.toStdString();
        }
    }
};

TEST_P(YearStepsTest, TheYearsStepsLeadFromTheFirstStepsToPlansADistributionAndAnOrder) {
    startProgram();
    shownSinceLast();
    firstSteps();

    // The group codes and the plan of use's own codes the treasury's book lacks, typed into the book.
    for (const auto& [code, name] : {std::pair{2110, "Оплата праці"}, {2220, "Медикаменти та перев'язувальні матеріали"},
                                     {2230, "Продукти харчування"}, {2270, "Оплата комунальних послуг та енергоносіїв"},
                                     {2281, "Дослідження і розробки, окремі заходи розвитку"},
                                     {2700, "Соціальне забезпечення"}, {5000, "Нерозподілені видатки"},
                                     {2610, "Субсидії та поточні трансферти підприємствам"},
                                     {4113, "Надання внутрішніх кредитів"}})
        addEconomicCode(code, QString::fromUtf8(name));
    EXPECT_EQ(shownSinceLast(), "");

    monthlyPlan();
    planOfUse();
    distributionBooks();
    distribution();
    order();

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

// The guide's "Другий рядок розподілу": a save empties the row's bank and recipient and leaves the
// cursor in "Код УТОРВ". An account typed before the bank fills in nothing, and the checks of КПОЛ
// and of the code send the cursor back; the next row filled in the guide's order (the district
// left, the bank's MFO, the account, the amount) is stored with its recipient.
TEST_P(YearStepsTest, ASecondDistributionRowFilledInTheGuidesOrderIsStoredWithItsRecipient) {
    startProgram();
    shownSinceLast();
    firstSteps();
    distributionBooks();
    ui.onModal("frmR_Distrib", [&](QDialog* d) {
        auto* r = static_cast<TfrmR_Distrib*>(d);
        r->acNew->trigger();  // "Новий", Ctrl+N
        pickAccount(*r, debitAccount());
        ui.onModal("frmDistrib", [&](QDialog* d) {
            auto* w = static_cast<TfrmDistrib*>(d);
            EXPECT_TRUE(type(w->cxKekv, "2111"));
            EXPECT_TRUE(type(w->cxUzl, w->cxUzl->text()));
            EXPECT_TRUE(type(w->cxVzl, QString::number(kDistrict)));
            EXPECT_TRUE(type(w->cxMfo, QString::number(kTreasuryMfo)));
            EXPECT_TRUE(type(w->cxNlsk, creditAccount()));
            w->cxS->setValue(Currency::fromWhole(5000));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу розподілів !");

            // What the save empties and keeps, and where it leaves the cursor.
            for (const QString& emptied : {w->cxMfo->text(), w->bpMFO->text(), w->cxNlsk->text(), w->cxKpol->text(),
                                           w->cxCode->text(), w->cxPolut->text()})
                EXPECT_EQ(emptied, "");
            EXPECT_TRUE(w->cxS->value().isZero());
            EXPECT_EQ(w->cxKekv->text(), "2111");
            EXPECT_EQ(w->cxRadioGroup1->itemIndex(), 1);
            EXPECT_EQ(w->cxVzl->text().toInt(), kDistrict);
            EXPECT_EQ(w->focusWidget(), w->cxVzl);

            // The wrong turn: the account first, with no bank, fills in nothing.
            EXPECT_TRUE(type(w->cxNlsk, creditAccount()));
            EXPECT_EQ(w->cxKpol->text(), "");
            EXPECT_FALSE(type(w->cxKpol, w->cxKpol->text()));
            EXPECT_EQ(shownSinceLast(), "Відсутній код одержувача(КПОЛ)!");
            w->cxNlsk->clear();

            // The guide's order.
            EXPECT_TRUE(type(w->cxKekv, "2210"));
            EXPECT_TRUE(type(w->cxVzl, w->cxVzl->text()));
            EXPECT_FALSE(w->cxNra->text().isEmpty());
            EXPECT_TRUE(type(w->cxMfo, QString::number(kTreasuryMfo)));
            EXPECT_FALSE(w->bpMFO->text().isEmpty());
            EXPECT_TRUE(type(w->cxNlsk, creditAccount()));
            EXPECT_EQ(w->cxKpol->text().toInt(), kRecipientKpol);
            EXPECT_EQ(w->cxCode->text(), edrpou("2345678"));
            w->cxS->setValue(Currency::fromWhole(700));
            EXPECT_TRUE(w->acSaveExecute());
            EXPECT_EQ(shownSinceLast(), "Запис внесено в базу розподілів !");
            return int(QDialog::Rejected);
        });
        r->acInsert->trigger();  // "Додати", Ins
        return int(QDialog::Rejected);
    });
    form->btDistrib->click();
    EXPECT_EQ(shownSinceLast(), "");
    EXPECT_EQ(data("SELECT KPOL, KOKPO, NLSK, KEKV, S0 FROM Vdd"),
              ("23456|" + edrpou("2345678") + '|' + creditAccount() + "|2111|5000\n23456|" + edrpou("2345678") + '|' +
               creditAccount() + "|2210|700")
                  .toStdString());

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, YearStepsTest, ::testing::ValuesIn(kKinds), kindName);

}  // namespace
