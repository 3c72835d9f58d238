#pragma once
// The report data of the estimate prints: the builders that fill the work tables the print forms
// read. The forms only sort and lay out rows; every subtotal is computed here.
//
// Every work table lies in the data folder (dm->data()), is re-created from its empty template at
// the start of each build (a file copy, never SQL) and stays there afterwards, so a print always
// shows what the last build wrote. The builders read every record of the year table with the
// wanted row kind SK: they filter neither by budget nor by spending unit.
//
// Rows of ZdbrTmp / ZdbmTmp, told apart by their identity columns:
//
//   row                       KPKR, KFKR                KEKVR  SRKR KPOLR UZLR VZLR (consolidated / individual)
//   roll-up subtotal          roll-up code (0, 0 total)  0     1, 0, -2, ""  / largest of the summed rows
//   programme subtotal        KPK, KFK of the group      0     1, 0, -2, ""  / largest of the group
//   programme + KEKV subtotal KPK, KFK                   KEKV  1, 0, -2, ""  (consolidated builders only)
//   detail                    KPK, KFK of the row        KEKV  the row's SRK, KPOL, UZL, VZL
//
// BUDGETR, KVKR and SKR of every subtotal row are the largest values among the rows it sums; the
// amounts are the sums. UZLR -2 with KPOLR 0 makes the budget-wide subtotals sort before every
// spending unit under ORDER BY UZLR, VZLR, KPOLR, KPKR, KFKR, KEKVR (consolidated forms); the
// individual forms order by KPKR, KFKR, KEKVR. The order in which rows are written means nothing.
//
// Every builder throws ReportDataError when it fails (a missing year table, template or NDI
// folder, a failed statement). The work table is then in whatever state the failure left it:
// the print dispatch shows the message and opens no preview over it.

#include "platform/text/UserError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace est {

// The work tables (data folder) and their templates.
inline const QString kKpkTmp = QStringLiteral("KpkTmp.Dbf");  // KPKR, KFKR: the roll-up codes
inline const QString kZdbrTm = QStringLiteral("ZdbrTm.dbf");  // year-table layout: source of the consolidated estimate
inline const QString kZdbrTmp = QStringLiteral("ZdbrTmp.dbf");  // annual report rows (22 columns)
inline const QString kZdbmTmp = QStringLiteral("ZdbmTmp.dbf");  // monthly report rows (23 columns)
inline const QString kZKpkTemplate = QStringLiteral("ZKpk.Dbf");    // in the NDI subfolder
inline const QString kZzdbTemplate = QStringLiteral("Zzdb.Dbf");    // data folder
inline const QString kZzdbrTemplate = QStringLiteral("Zzdbr.Dbf");  // data folder
inline const QString kZzdbmTemplate = QStringLiteral("Zzdbm.Dbf");  // data folder

// What a failed build, or a failed count of the spending units, shows the user.
inline const QString kReportDataFailed = QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");

// A builder's failure: what() says what went wrong (for the log), userMessage() is
// kReportDataFailed.
class ReportDataError : public std::runtime_error, public text::UserError {
public:
    explicit ReportDataError(const std::string& what) : std::runtime_error(what) {}
    QString userMessage() const override { return kReportDataFailed; }
};

// The row kinds SK of a kind of schedule (1, 2, 3): annual rows 10 / 20 / 21; plan rows of the
// general fund ("ZF") 11 / 22 / 24, of the special fund (any other fund text) 12 / 23 / 25.
// 0 for a kind other than 1, 2, 3.
int annualRowKind(int kind);
int planRowKind(int kind, const QString& fund);

// The number of distinct KPOL values in the year table of `kind` for today()'s year, every record
// of every row kind and budget. Throws ReportDataError when the table cannot be read.
int spendingUnitCount(int kind);

// Appends rows to a table of the data folder, many rows to a statement (each statement opens the
// table file anew). Every row holds the values of `columns`, in that order.
void appendRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

// Consolidated annual estimate (settings().VidB "ДБ", "ПКВМБ" or "ТКВМБ").
// Fills ZdbrTm.dbf with Zvdb_gg SK 10 + Zkdb_gg SK 20 (kinds 1, 2; Zkdb_gg only when it exists) or
// Zpdb_gg SK 21 (kind 3, only when it exists), then KpkTmp.Dbf and ZdbrTmp.dbf from ZdbrTm.dbf
// (roll-up subtotals, programme subtotals, programme + KEKV subtotals, details; subtotal
// identities 1, 0, -2, "").
void acFormKoshtV2(int kind);

// Individual annual estimate (settings().BudgKind "ДБ" or "МБ"): KpkTmp.Dbf and ZdbrTmp.dbf from
// the year table of `kind`, rows with the annual SK (roll-up subtotals, programme subtotals,
// details; subtotal identities the largest of the summed rows).
void acFormKoshtI(int kind);

// Consolidated monthly plan of a fund ("ZF" general, anything else special; settings().VidB):
// opens the message window, fills KpkTmp.Dbf and ZdbmTmp.dbf from the year table's plan rows
// (roll-up subtotals without pass-over, programme subtotals, programme + KEKV subtotals, details).
void acFormPlan(int kind, const QString& fund);

// Individual monthly plan of a fund (settings().BudgKind): opens the message window, fills
// KpkTmp.Dbf and ZdbmTmp.dbf (roll-up subtotals without pass-over, programme subtotals, details).
void acFormPlanI(int kind, const QString& fund);

}  // namespace est
