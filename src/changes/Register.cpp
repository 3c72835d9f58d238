#include "changes/Register.h"

#include "app/EntryPoints.h"
#include "changes/ZmCheck.h"
#include "changes/clR_KoshtZm.h"

void registerChanges() {
    entryPoints().ShowR_KoshtZm = ShowR_KoshtZm;
    chg::changeCommands().acCheck = chg::acCheckZmRExecute;
}
