#pragma once
// The register's print menu and its Excel report.

class TfrmR_Kosht;

namespace est {
void acPrintKoshtExecute(TfrmR_Kosht& reg);
void acPrintPlanZFExecute(TfrmR_Kosht& reg);
void acPrintPlanSFExecute(TfrmR_Kosht& reg);
void acPrintKoshtI2Execute(TfrmR_Kosht& reg);
void acPrintPlanI2_11Execute(TfrmR_Kosht& reg);
void acPrintPlanI2_12Execute(TfrmR_Kosht& reg);
void Excel_Export_2Execute(TfrmR_Kosht& reg);
}  // namespace est
