#pragma once
// The register's checks of the estimate against the monthly plan and the supplied schedules, with their protocols.
//
// Each check makes its work table afresh from the empty template in the data folder, fills it by
// INSERT ... SELECT over the year table of the register's kind (and a supplied schedule) and
// previews the protocol that sums the lines by key. The work tables stay in the data folder
// until the next check; nothing else is written.

#include <QChar>
#include <QDate>
#include <QString>
#include <QVector>

class TfrmR_Kosht;

namespace est {
void acCheckZfExecute(TfrmR_Kosht& reg);
void acCheckSfExecute(TfrmR_Kosht& reg);
void acCheckRvExecute(TfrmR_Kosht& reg);

// Work tables and their templates.
inline const QString kFundCheckTable = QStringLiteral("ZZdbchTm.Dbf");
inline const QString kFundCheckTemplate = QStringLiteral("ZZdbch.Dbf");
inline const QString kSpecialCheckTable = QStringLiteral("ZZrvsfTm.Dbf");
inline const QString kSpecialCheckTemplate = QStringLiteral("ZZrvsf.Dbf");
inline const QString kScheduleCheckTable = QStringLiteral("ZdbATmp.Dbf");
inline const QString kScheduleCheckTemplate = QStringLiteral("ZzdbA.Dbf");

// Texts of the checks.
extern const QString kCheckFailed;          // a fund check (or its protocol) failed
extern const QString kNoSpecialSchedule;    // Rvsf_gg.dbf is missing
extern const QString kNoSchedule;           // R?db_gg.dbf is missing
extern const QString kNotLoaded;            // the register shows nothing
extern const QString kNoInformation;        // a protocol without lines

// The monthly plan of appropriations uses nine economic codes, the annual estimate detailed
// ones: for the fund checks of kind 1 each annual row is summed into the plan code whose ranges
// (inclusive) hold its code. Annual codes outside every range take no part in the checks.
struct FoldLine {
    int planCode;
    QVector<QPair<int, int>> ranges;
};
// In the order the lines are filled (5000 first).
const QVector<FoldLine>& foldTable();
// The plan code an annual code folds into, 0 when none.
int foldedCode(int annualCode);

// The special-fund expenditure schedule of the year of `date` ("Rvsf_26.dbf").
QString specialScheduleName(const QDate& date);
// The receipt codes of the special-fund schedule, in the order of the columns S101 ... S203.
const QVector<int>& specialReceiptCodes();

// The fills on the data module's data connection. Each copies its template over the work table
// first and throws what a copy or a statement throws (the work table may then be half-filled,
// and no protocol is shown over it).
// The fund check of `kind` (1, 2, 3): `fund` 'Z' for the general fund, 'S' for the special one.
void fillFundCheck(int kind, QChar fund);
// The estimate's special fund against Rvsf_gg.dbf (kind 1).
void fillSpecialScheduleCheck();
// The year table of `kind` against its schedule of appropriations R?db_gg.dbf.
void fillScheduleCheck(int kind);
}  // namespace est
