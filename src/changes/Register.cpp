/*
 * Fills the application's dispatch tables with the functions of the change registers: two report
 * entry points, four editors among the entry windows, and the check, export, import, individual
 * and print handlers among the commands. It only assigns functions and runs none of them, so a
 * caller reaching a slot before registerChanges() does not find these handlers there.
 */
#include "changes/Register.h"

#include "app/EntryPoints.h"
#include "changes/ChangesContext.h"
#include "changes/ZmCheck.h"
#include "changes/ZmReports.h"
#include "changes/ZmReportsI.h"
#include "changes/ZminFiles.h"
#include "changes/clDovKoshtZmf.h"
#include "changes/clDovplanZmf.h"
#include "changes/clKoshtZmf.h"
#include "changes/clPlanZmf.h"
#include "changes/clR_KoshtZm.h"
#include "changes/clR_KoshtZmGl.h"

void registerChanges() {
    entryPoints().ShowR_KoshtZm = ShowR_KoshtZm;
    entryPoints().ShowR_KoshtZmGl = ShowR_KoshtZmGl;
    chg::changeCommands().acCheck = chg::acCheckZmRExecute;
    chg::changeEntryWindows().EditDovKoshtZmf = EditDovKoshtZmf;
    chg::changeEntryWindows().EditDovplanZmf = EditDovplanZmf;
    chg::changeEntryWindows().EditKoshtZmf = EditKoshtZmf;
    chg::changeEntryWindows().EditPlanZmf = EditPlanZmf;
    chg::changeCommands().acExport = chg::acSaveZminfExecute;
    chg::changeCommands().acImport = chg::acAddllAllExecute;
    chg::changeCommands().acIndividual = chg::acPartAllExecute;
    chg::changeCommands().acPrintKoshtZm = chg::acPrintKoshtZmFExecute;
    chg::changeCommands().acPrintPlanZm = chg::acPrintPlanZmZfExecute;
    // The slot and its handler are named differently here, so look for the handler by this
    // assignment.
    chg::changeCommands().acPrintDovKoshtI = chg::acPrintKoshtZmI2Execute;
    chg::changeCommands().acPrintDovPlanI = chg::acPrintPlanZmZFI2Execute;
}
