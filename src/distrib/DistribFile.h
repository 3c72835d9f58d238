#pragma once
// The exchange file of the marked distribution rows, written record by record in the DOS code page.

#include "platform/sql/CutShort.h"

#include <QString>
#include <QVector>

#include <functional>

class MemTable;
class TXBase;

namespace distr {
class DistribContext;

// Writes the rows of dm->dxMemR_DR in state 4 into the working file of the data folder (under a
// work name beside it, renamed into place only when every record is in), clears their marks once
// all of them are written, and copies the file to the folder the user chooses.
// Every failure is shown in the standard error box; a failed file is never offered nor reported
// as formed, and then every marked row keeps its mark.
void acSaveVddExecute(DistribContext& reg);

// The pieces, for the benchmark and the tests.
// "fvdd" + characters 6 to 8 of the trimmed account + ".dbf", in the data folder.
QString vddWorkingFile(const QString& dataDir, const QString& account);
// Fills the current record of `file` from row `row` of `t` (the columns of the exchange file).
void writeVddRecord(TXBase& file, const MemTable& t, int row);
// What the exchange files of distributions and of orders do alike.
// The rows of `t` in state 4, the first of them made current. None: `noRows` is shown when `t` is
// empty, else `noMarked`.
QVector<int> markedRows(MemTable& t, const QString& noRows, const QString& noMarked);
// Runs `write` with `t` frozen; then the `marked` rows lose their marks and row `after` is made
// current. False when `write` failed: the failure is shown and every marked row keeps its mark.
bool writeMarkedRows(MemTable& t, const QVector<int>& marked, const std::function<void()>& write, int after);
// Offers the `working` file under the name `offered` and copies it to the chosen folder (see
// accountTarget); `formed` with "%1" for the target is shown when it is there. A target in the
// data folder or in NDI is refused (checkExportTarget) before anything is written.
// `cut`: the tables the file's rows were read from cut short (MemTable::cutShortReads), which the
// message names, saying that the file lacks their missing records.
void offerFile(const QString& working, const QString& offered, const QString& account, const QString& formed,
               const sql::CutShortReads& cut = {});
}  // namespace distr
