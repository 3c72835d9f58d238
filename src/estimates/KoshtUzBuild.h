#pragma once
// The refined estimate of a kind of schedule: the year table's live rows with the changes by
// certificates (of the Ministry of Finance, Zmin?_gg, and of the main spending unit, Zmgl?_gg)
// added, summed per row key into UZ?db_gg.dbf.
//
// The base rows and the change rows are first gathered in ZzdbUTmp.Dbf (made from Zzdbu1.Dbf),
// then summed into a work copy of Zzdbu.Dbf beside the refined table, and only a finished sum is
// renamed over UZ?db_gg.dbf: a build that fails part way leaves the previous refined table whole,
// so the print forms, which read the file, never meet a half-built one. The refined rows with a
// negative amount are then copied into ZzdbUTmV.Dbf; they stay in the refined table.

#include <QDate>
#include <QString>
#include <QStringList>

namespace sql {
class Connection;
}

namespace est::uz {

inline const QString kWorkTable = QStringLiteral("ZzdbUTmp.Dbf");
inline const QString kNegativeTable = QStringLiteral("ZzdbUTmV.Dbf");
inline const QString kRefinedTemplate = QStringLiteral("Zzdbu.Dbf");
inline const QString kWorkTemplate = QStringLiteral("Zzdbu1.Dbf");

enum class Certificates { Ministry, MainUnit };

// The tables of a kind (1, 2, 3) in the year of `day`; empty for any other kind.
QString baseTable(int kind, const QDate& day);                             // Zvdb_26.dbf
QString changeTable(Certificates by, int kind, const QDate& day);          // Zminv_26.dbf, Zmglv_26.dbf
QString refinedTable(int kind, const QDate& day);                          // UZvdb_26.dbf
// The name the refined table is filled under before it replaces UZ?db_gg.dbf: a plain table name
// of its own (UZvdbW_26.dbf).
QString refinedWorkTable(int kind, const QDate& day);

// The refined table's columns in stored order (the year table's 35 and DAGL), and its 25 amounts.
const QStringList& refinedColumns();
const QStringList& refinedAmounts();

struct BuildResult {
    QString refinedPath;  // the refined table in the folder of `data`
    bool negatives = false;  // some refined row has an amount below 0
};

// Builds the refined table of `kind` over the connection's folder; the base rows are dated 1
// January of the year of `day`. Throws on any failure (the table templates, a statement, the
// rename); the previous refined table is then untouched and the work copy removed.
BuildResult buildRefined(sql::Connection& data, int kind, const QDate& day);

// How many distinct spending units (KPOL, a blank one counting too) the refined table holds.
int refinedSpendingUnits(sql::Connection& data, int kind, const QDate& day);

}  // namespace est::uz
