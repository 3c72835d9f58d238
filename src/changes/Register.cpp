#include "changes/Register.h"

#include "app/EntryPoints.h"
#include "changes/ZminFiles.h"
#include "changes/clR_KoshtZm.h"

void registerChanges() {
    entryPoints().ShowR_KoshtZm = ShowR_KoshtZm;
    chg::changeCommands().acExport = chg::acSaveZminfExecute;
    chg::changeCommands().acImport = chg::acAddllAllExecute;
    chg::changeCommands().acIndividual = chg::acPartAllExecute;
}
