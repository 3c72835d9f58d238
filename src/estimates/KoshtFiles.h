#pragma once
// The register's exchange files: the estimate written to the medium, a file added from it, and the individual split.
//
// All three work on the year table of the kind chosen in the register (Zvdb_gg, Zkdb_gg, Zpdb_gg)
// and every file they make has that table's layout, copied from the template Zzdb.Dbf:
//   export   f<prefix>gg.dbf (f<prefix>gg_<Kpol>.dbf for an individual estimate) in the data
//            folder, then copied where the user says;
//   import   reads the chosen file where it lies, checks it whole before anything is written,
//            merges the rows into a work copy of the year table that replaces it whole (the
//            table as it was kept in <prefix>gg.bak);
//   split    <prefix>gg_<KPOL in 5 digits>.dbf in the data folder and its copy TEMP/<prefix>gg.dbf.

#include <QString>

class TfrmR_Kosht;

namespace est {
void acSaveZvdbExecute(TfrmR_Kosht& reg);
void acAddllAllExecute(TfrmR_Kosht& reg);
void acPartAllExecute(TfrmR_Kosht& reg);

// The texts the user reads.
extern const QString kFilesNotLoaded;  // export and split with nothing loaded
extern const QString kExportFormed;    // %1: the file written on the medium
extern const QString kImportFailed;    // a file that cannot be merged, or a merge that failed
extern const QString kImportEmpty;     // a file without rows
extern const QString kImportDone;
extern const QString kSplitFormed;    // %1: the copy in TEMP
extern const QString kExportCaption;  // the save dialog's title
extern const QString kImportCaption;  // the open dialog's title
extern const QString kImportProgress;  // the progress window's title over a long merge
}  // namespace est
