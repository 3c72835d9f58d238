#include "changes/Register.h"

#include "app/EntryPoints.h"
#include "changes/ChangesContext.h"
#include "changes/clKoshtZmf.h"
#include "changes/clPlanZmf.h"
#include "changes/clR_KoshtZm.h"

void registerChanges() {
    entryPoints().ShowR_KoshtZm = ShowR_KoshtZm;
    chg::changeEntryWindows().EditKoshtZmf = EditKoshtZmf;
    chg::changeEntryWindows().EditPlanZmf = EditPlanZmf;
}
