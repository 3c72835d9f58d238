#include "estimates/KoshtPrints.h"

#include "data/Helpers.h"
#include "data/Progress.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/KoshtForms.h"
#include "estimates/KoshtI2Data.h"
#include "estimates/KoshtReportData.h"
#include "estimates/clR_Kosht.h"
#include "xlreport/Comm.h"
#include "xlreport/XlRpt.h"

namespace est {

namespace {

// A failed build leaves its work table half filled: the message window goes, the failure reaches
// the standard error box through the action's guard, and no preview is opened over the table.
template <typename F>
void closingOnFailure(F&& body) {
    try {
        body();
    } catch (...) {
        HideMessageWindow();
        throw;
    }
}

// The individual report is for one spending unit: with none there is nothing to build, with more
// the user is told how many. Returns whether to build.
bool oneSpendingUnit(int kind) {
    const int units = spendingUnitCount(kind);
    if (units == 1)
        return true;
    HideMessageWindow();
    if (units > 1)
        ErrorMessage(QStringLiteral("Кошторис містить дані по %1 розпорядниках коштів. Звіт формуватися не буде!").arg(units));
    return false;
}

void printPlan(TfrmR_Kosht& reg, const QString& fund) {
    const int kind = reg.kind();
    closingOnFailure([&] {
        if (formModeOf(settings().Vrosp) == FormMode::Consolidated) {
            acFormPlan(kind, fund);
            PreviewPlanForm(FormMode::Consolidated);
        } else if (oneSpendingUnit(kind)) {
            acFormPlanI(kind, fund);
            PreviewPlanForm(FormMode::Individual);
        }
    });
}

}  // namespace

void acPrintKoshtExecute(TfrmR_Kosht& reg) {
    const int kind = reg.kind();
    ShowMessageWindow(QStringLiteral("Формування даних для звіту про розподіл показників річного кошторису ..."));
    closingOnFailure([&] {
        if (formModeOf(settings().Vrosp) == FormMode::Consolidated) {
            acFormKoshtV2(kind);
            PreviewKoshtForms(FormMode::Consolidated);
        } else if (oneSpendingUnit(kind)) {
            acFormKoshtI(kind);
            PreviewKoshtForms(FormMode::Individual);
        }
    });
}

void acPrintPlanZFExecute(TfrmR_Kosht& reg) { printPlan(reg, QStringLiteral("ZF")); }
void acPrintPlanSFExecute(TfrmR_Kosht& reg) { printPlan(reg, QStringLiteral("SF")); }

// The second, programme-by-programme forms read the appropriation tables whatever kind of
// schedule the register shows.
void acPrintKoshtI2Execute(TfrmR_Kosht&) { printKoshtI2(); }
void acPrintPlanI2_11Execute(TfrmR_Kosht&) { printPlanI2(11); }
void acPrintPlanI2_12Execute(TfrmR_Kosht&) { printPlanI2(12); }

void Excel_Export_2Execute(TfrmR_Kosht& reg) {
    auto notifier = std::make_shared<TWarnManagerNotif>(&reg);
    notifier->Caption = QStringLiteral("Звіт на двох листах");
    std::unique_ptr<TExcelReport> report = TExcelReport::CreateWithNotifier(notifier);
    // The workbook is written and opened by Finish, which runs whatever happened before it; what
    // escapes the steps before goes on to the action's guard and its error box.
    const auto finish = [&] {
        report->KeepFlags = 0;
        report->Finish(false);
    };
    try {
        report->SetTemplate(programFolder() + QStringLiteral("/Zvdb.xltx"));
        report->SetConnection(&dm->data());
        report->SetParam(QStringLiteral("Date"), {DateInWords(today())});
        report->KeepFlags = 266;
        report->SetSheetIndex(1);
        report->SetDataSet(&dm->dxMemRvdb_gg);
        report->Execute();  // every problem of the fill goes to the warning manager
        report->SetSheetIndex(2);
        report->SetDataSet(&dm->dxMemZvdb_gg);
        report->Execute();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace est
