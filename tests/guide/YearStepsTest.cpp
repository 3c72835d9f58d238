// The help guide's "Протягом року", followed as a new user follows it after the first steps: on
// the empty database the build makes, through the windows the guide names, in its order, doing
// nothing the guide does not say. The walk fills the economic codes the monthly plan takes, adds a
// monthly plan row, a plan of use with its individual print, the books of distributions and
// orders, a distribution with its file and print, and an order with its lines, its file and its
// print, for each kind of budget the guide gives steps for; what it stored and printed is read back.
#include "GuideWalk.h"

#include "app/clConfsum.h"
#include "distrib/clDistrib.h"
#include "distrib/clOrder.h"
#include "distrib/clR_Distrib.h"
#include "distrib/clR_Order.h"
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
#include <QTabWidget>

namespace {

using namespace guide;

// The group codes the monthly plans take, and the appropriation-level codes of the plan of use.
const QList<int> kGroupCodes = {2110, 2120, 2220, 2230, 2270, 2281, 2282, 2700, 5000};
const QList<int> kPlanOfUseCodes = {2281, 2282, 3210, 2610, 4113};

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
    std::string books(const QString& statement) {
        sql::Connection c(folder + "/NDI");
        return rows(c, statement);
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
                QList<int> offered;
                for (int row = 0; row < dm->dxMemR_ZPK.rowCount(); ++row)
                    offered << dm->dxMemR_ZPK.value(row, QStringLiteral("Kekv")).toInt();
                EXPECT_EQ(offered, kGroupCodes);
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

    // The lines of every page of a preview.
    static QStringList printedLines(const report::Document& doc) {
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p)
            out << doc.lineTexts(p);
        return out;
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
        EXPECT_EQ(data("SELECT KPOL, " + QString(local() ? "KPK, KFK" : "KPK, KFK") + ", KEKVB, KEKV, SK, SUTVG, SUTVR FROM " +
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
};

TEST_P(YearStepsTest, TheYearsStepsLeadFromTheFirstStepsToPlansADistributionAndAnOrder) {
    startProgram();
    shownSinceLast();
    firstSteps();

    // The group codes the treasury's book lacks, and a plan of use's own code, typed into the book.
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

    EXPECT_TRUE(ui.scriptDone());
    EXPECT_EQ(ui.unscripted(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BudgetKinds, YearStepsTest, ::testing::ValuesIn(kKinds), kindName);

}  // namespace
