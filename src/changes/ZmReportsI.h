#pragma once
// The individual registers of changes (one spending unit) and the certificates of changes: their
// builders fill the line tables, their print forms preview them. The builders choose a
// certificate through the picker and leave settings().DialogConfirmed set when one was chosen.

namespace chg {

class ChangesWriter;

void acFormKoshtZmFI(ChangesWriter& reg);
void acFormPlanZmZfI(ChangesWriter& reg);
void PrintR_ikoshtZm();
void PrintR_ikoshtZmZsf();
void PrintR_iPlanZm();

// The certificates of changes of an individual estimate and plan.
void acPrintKoshtZmI2Execute(ChangesWriter& reg);
void acPrintPlanZmZFI2Execute(ChangesWriter& reg);

}  // namespace chg
