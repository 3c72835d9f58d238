#pragma once
// The register's commands over the whole year table of the plan of use, whatever code it shows:
// the check of the annual plan against the monthly plan of the general fund (work table
// ZpvChTmp.Dbf and its protocol) and the exchange file fPvdb_gg.dbf.

#include <QDate>
#include <QList>
#include <QString>

namespace plans {

inline const QString kCheckTable = QStringLiteral("ZpvChTmp.Dbf");
inline const QString kCheckTemplate = QStringLiteral("ZZpvCh.dbf");
inline const QString kExchangeTemplate = QStringLiteral("ZzPvdb.Dbf");

extern const QString kCheckFailed;   // the check or its protocol failed
extern const QString kNotLoaded;     // the export before a load
extern const QString kSumsDiffer;    // the export's question when the sums differ
extern const QString kExportFormed;  // %1: the full path of the copy
extern const QString kExportCaption;

// The exchange file made in the data folder for a day ("fPvdb_26.dbf").
QString exchangeFileName(const QDate& date);

// Makes the work table afresh from its template and fills it: the annual general-fund rows
// (SK 10) folded into the lines of the monthly plan, one row per unit, programme and KEKVB, and
// every monthly general-fund row (SK 11) as it is. Throws what a copy or a statement throws.
void fillCheck();
// The KVKs whose annual general fund (SUTVG of SK 10) differs from the monthly one (SUTVR of
// SK 11); a KVK with rows on one side only counts 0 on the other. The special fund is not compared.
QList<qint64> differingKvks();
// Copies the template over the exchange file and fills it with every row of the year table; the
// file appears whole or not at all (::files::writeWhole).
void writeExchangeFile();

// The commands: failures are shown, nothing escapes.
void checkPlan();
// Runs through ia::guarded by the caller: what escapes is shown in the error box.
void exportPlan();

}  // namespace plans
