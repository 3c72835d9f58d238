#include "changes/ZmReportsI.h"

namespace chg {
void acFormKoshtZmFI(ChangesWriter&) {}
void acFormPlanZmZfI(ChangesWriter&) {}
void PrintR_ikoshtZm() {}
void PrintR_ikoshtZmZsf() {}
void PrintR_iPlanZm() {}
void acPrintKoshtZmI2Execute(ChangesWriter&) {}
void acPrintPlanZmZFI2Execute(ChangesWriter&) {}
}  // namespace chg
