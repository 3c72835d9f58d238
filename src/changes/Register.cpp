#include "changes/Register.h"

#include "app/EntryPoints.h"
#include "changes/ChangesContext.h"
#include "changes/ZmReports.h"
#include "changes/clR_KoshtZm.h"

void registerChanges() {
    entryPoints().ShowR_KoshtZm = ShowR_KoshtZm;
    chg::changeCommands().acPrintKoshtZm = chg::acPrintKoshtZmFExecute;
    chg::changeCommands().acPrintPlanZm = chg::acPrintPlanZmZfExecute;
}
