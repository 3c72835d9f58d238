#pragma once
// The exchange file of the marked distribution rows, written record by record in the DOS code page.

#include <QString>

class MemTable;
class TXBase;

namespace distr {
class DistribContext;

// Writes the rows of dm->dxMemR_DR in state 4 into the working file of the data folder, clears
// their marks once all of them are written, and copies the file to the folder the user chooses.
// Every failure is shown in the standard error box; a failed file is never offered nor reported
// as formed, and then every marked row keeps its mark.
void acSaveVddExecute(DistribContext& reg);

// The pieces, for the benchmark and the tests.
// "fvdd" + characters 6 to 8 of the trimmed account + ".dbf", in the data folder.
QString vddWorkingFile(const QString& dataDir, const QString& account);
// Fills the current record of `file` from row `row` of `t` (the columns of the exchange file).
void writeVddRecord(TXBase& file, const MemTable& t, int row);
// Where the chosen file goes: the chosen folder plus a folder named after the account, unless
// the chosen folder already carries that name.
QString vddTargetPath(const QString& chosen, const QString& account);
}  // namespace distr
