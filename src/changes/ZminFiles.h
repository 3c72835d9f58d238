#pragma once
// The exchange files of a register of changes: the changes of marked certificates written to the
// medium, the changes of marked certificates added from a file, and the individual split.
//
// All three work on the change table of the kind chosen in the register (Zminv_gg, Zmink_gg,
// Zminp_gg; the main spending unit's register Zmglv_gg, ...), and every file they make has the
// layout of the template Zmin.Dbf:
//   export   the working file fZmnv_gg.dbf (fZmgv_gg.dbf) in the data folder with the rows of the
//            marked certificates, then copied where the user says;
//   import   reads the chosen file where it lies, checks it whole before anything is written,
//            lets the user mark certificates of the file, gathers their rows in ZminTmp.Dbf
//            (ZminGTmp.Dbf) and merges them into a work copy of the change table that replaces
//            it whole (the table as it was kept in <table>.bak, taken only then);
//   split    <table>_<KPOL in 5 digits>.dbf in the data folder and its copy TEMP/<table>.dbf
//            (TEMP must be there).

#include "changes/ChangesContext.h"

#include <QString>

namespace chg {

void acSaveZminfExecute(ChangesWriter& reg);
void acAddllAllExecute(ChangesWriter& reg);
void acPartAllExecute(ChangesWriter& reg);

// The texts the user reads (the export's own are in files::exchangeNames).
extern const QString kZminNothingMarked;  // export and import with no certificate marked
extern const QString kZminSplitNotLoaded;
extern const QString kZminImportFailed;   // a file that cannot be merged, or a merge that failed
extern const QString kZminImportEmpty;    // no row of the marked certificates
extern const QString kZminImportDone;
extern const QString kZminSplitFormed;    // %1: the copy in TEMP
extern const QString kZminExportCaption;  // the save dialog's title
extern const QString kZminImportCaption;  // the open dialog's title

}  // namespace chg
