#include "estimates/KoshtPrints.h"

namespace est {
void acPrintKoshtExecute(TfrmR_Kosht&) {}
void acPrintPlanZFExecute(TfrmR_Kosht&) {}
void acPrintPlanSFExecute(TfrmR_Kosht&) {}
void acPrintKoshtI2Execute(TfrmR_Kosht&) {}
void acPrintPlanI2_11Execute(TfrmR_Kosht&) {}
void acPrintPlanI2_12Execute(TfrmR_Kosht&) {}
void Excel_Export_2Execute(TfrmR_Kosht&) {}
}  // namespace est
