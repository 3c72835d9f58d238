#pragma once
// The exchange file of the marked order rows: a copy of the empty template in the data folder,
// filled through SQL in the Windows code page, then copied to the folder the user chooses.

#include <QDate>
#include <QString>

namespace ord {
class OrderContext;

// Writes the rows of dm->dxMemR_OR in state 4 into the working file named after the first marked
// row's date, clears their marks once all of them are written and offers to copy the file. Every
// failure is shown in the standard error box; a file that was not written whole is neither offered
// nor reported as formed, and then every marked row keeps its mark.
void acSaveOrderFile(OrderContext& reg);

// "fr" + day, month and the year's last two digits + ".dbf" (5 March 2026 -> "fr050326.dbf").
QString orderFileName(const QDate& dagl);

// Writes rows `rows` of dm->dxMemR_OR into the file `fileName` of the data folder, which must
// already have the exchange layout. Throws on the first failure.
void writeOrderRows(const QString& fileName, const QVector<int>& rows);
}  // namespace ord
