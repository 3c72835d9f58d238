#pragma once
// The report data of the second, programme-by-programme form of an individual estimate: the
// builders that fill ZdbriTmp.dbf (the estimate: receipts first, then expenditures and credits by
// economic code with their names) and ZdbmiTmp.dbf (the monthly plan's nine lines) for one
// programme code of one spending unit, and the print menu's dispatch over the programme codes.
//
// The builders always read the appropriation tables of the year (Zvdb_gg row kind 10, Zkdb_gg 20,
// Zpdb_gg 21, Zvdbf_gg for the other receipts), whatever kind of schedule the register shows.
// Every work table is re-created from its empty template (a file copy) and stays in the data
// folder, as do the copies of Klstt.Dbf, kldoh.Dbf and klfin.Dbf; the lines are written in print
// order, which is the order the forms read them in.
//
// Lines of ZdbriTmp.dbf, by KEKVR: 10 receipts total, 11 receipts to the special fund, 12 from
// the general fund, 13 from the special fund, the nine own-receipt codes 25010000 .. 25020300,
// 14 other receipts, 15 other incomes and their income codes, 16 financing and its financing
// codes, 17 repaid credits and their economic codes, 18 expenditures and credits total, then every
// economic code of the expenditure and credit lists of Klstt in ascending order.

#include <QString>
#include <QStringList>

namespace est {

// Work tables (data folder) and their templates.
inline const QString kZdbriT = QStringLiteral("ZdbriT.dbf");      // sums rows of the sources
inline const QString kZdbriTm = QStringLiteral("ZdbriTm.dbf");    // one row: the totals
inline const QString kZdbriTmv = QStringLiteral("ZdbriTmv.dbf");  // scratch lines of a section
inline const QString kZdbriTmp = QStringLiteral("ZdbriTmp.dbf");  // the estimate's lines
inline const QString kZdbmiTmv = QStringLiteral("ZdbmiTmv.dbf");  // scratch lines of the plan
inline const QString kZdbmiTmp = QStringLiteral("ZdbmiTmp.dbf");  // the plan's lines
inline const QString kZzdbri1Template = QStringLiteral("Zzdbri1.Dbf");
inline const QString kZzdbriTemplate = QStringLiteral("Zzdbri.Dbf");

// The fixed names of the numbered lines 10 to 18, as stored (11 to 17 with the Latin "i").
QString koshtI2LineName(int line);

// The message window's line of each builder (the plan's names the general fund for both funds).
QString koshtI2Message(qint64 kpk, qint64 kfk);
QString planI2Message(qint64 kpk, qint64 kfk);

// Fills ZdbriTmp.dbf for one programme code of one spending unit; opens the message window.
// Throws ReportDataError when it fails (the work tables then hold whatever was written).
void acFormKoshtI2(qint64 kpk, qint64 kfk, qint64 kpol);

// Fills ZdbmiTmp.dbf with the nine plan lines of row kind `sk` (11 or 12); opens the message
// window. Without plan rows for the programme nothing is re-created. Throws ReportDataError.
void acFormPlanI2(int sk, qint64 kpol, qint64 kfk, qint64 kpk);

// The print menu's entries under "інд." (nothing otherwise): the spending unit (asked when the
// year table holds more than one), then for each of its programme codes the builder and the
// previews. A builder that failed shows its message and no preview follows for that programme;
// the next one goes on. A failure of the dispatch itself throws ReportDataError.
void printKoshtI2();
void printPlanI2(int sk);

}  // namespace est
