#pragma once
// The report data of the plan-of-use prints: the four print commands of the register's print menu
// and the builders that fill the work tables the print forms (PlanForms.h) read.
//
// Every work table lies in the data folder, is re-made from its empty template at each build (a
// file copy, never SQL) and stays there afterwards. The year table Pvdb_gg.dbf is only read.
//
// Lines of ZpvdrTmp (annual) and ZpvdmTmp (monthly) of one KEKVB:
//
//   line                          KPKR, KFKR                    KEKVR  SRKR KPOLR UZLR VZLR
//   roll-up subtotal              roll-up code (0, 0: total)    0      1    0     -2   NULL
//   programme subtotal            KPK, KFK of the group         0      1    0     -2   NULL
//   programme + KEKV subtotal     KPK, KFK                      KEKV   1    0     -2   NULL
//   detail                        the row's KPK, KFK            KEKV   the row's SRK, KPOL, UZL, VZL
//
// The roll-up codes (KpkTmp.Dbf) are written level by level, each level in ascending order, so the
// first code (which covers a whole department) is the smallest. A roll-up subtotal sums the rows
// that est::RollUp matches: the department by its first 3 digits, a programme group by 4; a row
// stored without its leading zero therefore falls only under its own department.
//
// Builders throw PlanReportError; the commands let it reach the action's guard (the standard error
// box) after closing the message window, and open no preview over a half-built table.

#include "platform/text/UserError.h"

#include <QString>

#include <stdexcept>

namespace plans {

inline const QString kZpvdbTm = QStringLiteral("ZpvdbTm.Dbf");
inline const QString kKpkTmp = QStringLiteral("KpkTmp.Dbf");
inline const QString kZpvdrTmp = QStringLiteral("ZpvdrTmp.Dbf");
inline const QString kZpvdmTmp = QStringLiteral("ZpvdmTmp.Dbf");
inline const QString kZpvriT = QStringLiteral("ZpvriT.Dbf");
inline const QString kZpvriTm = QStringLiteral("ZpvriTm.Dbf");
inline const QString kKekvTmp = QStringLiteral("KekvTmp.Dbf");
inline const QString kZpvriTmp = QStringLiteral("ZpvriTmp.Dbf");
inline const QString kZpvmiTmp = QStringLiteral("ZpvmiTmp.Dbf");

inline const QString kPlanReportFailed =
    QStringLiteral("Неможливо загрузити файл\r помилкова структура або невірні дані!");
inline const QString kNotIndividual = QStringLiteral("Установіть вид кошторису: індивідуальний в меню Налаштування");
// The overall line of the individual annual report (the "I" of "КРЕДИТIВ" is Latin, as printed).
inline const QString kOverallLine = QStringLiteral("ВИДАТКИ ТА НАДАННЯ КРЕДИТIВ-усього");

class PlanReportError : public std::runtime_error, public text::UserError {
public:
    explicit PlanReportError(const std::string& what) : std::runtime_error(what) {}
    QString userMessage() const override { return kPlanReportFailed; }
};

// "Pkdb_26.dbf" for 2026: the optional credit-granting plan of the same layout.
QString creditTableName();

// The distinct KEKVB of the year table's rows of kind `sk`, ascending.
QList<int> kekvbList(int sk);

// Builders of one consolidated report (annual: SK 10 rows through ZpvdbTm; monthly: SK 11 rows of
// the year table). Each opens the message window, which the form's opener closes.
void acFormPlanVr(int kekvb);
void acFormPlanVm(int kekvb);

// The individual builders of one (KEKVB, KPK, KFK): the work tables only, no preview.
void formPlanVrI(int kekvb, const QVariant& kpk, const QVariant& kfk);
void formPlanVmI(int kekvb, const QVariant& kpk, const QVariant& kfk);
// The individual builders over every combination, each followed by its preview.
void acFormPlanVrI();
void acFormPlanVmI();

// The print commands of the register's print menu.
void acPrintPlanVrExecute();
void acPrintPlanVmExecute();
void acPrintPlanVRIExecute();
void acPrintPlanVMIExecute();

}  // namespace plans
