#pragma once
// The individual registers of changes (one spending unit) and the certificates of changes: their
// builders fill the line tables, their print forms (ZmFormsI.h) preview them. The builders choose a
// certificate through the picker and leave settings().DialogConfirmed set when one was chosen.
//
// Every builder works on the register's profile (its change and other-receipt tables), so both
// registers of changes use them. Work tables of the data folder, each re-created from its empty
// template (a file copy) and left there:
//
//   KpkTmp.Dbf    the roll-up codes of the individual registers
//   ZminrTmp.Dbf  lines of the individual annual register (Zzminr.Dbf)
//   ZminmTmp.Dbf  lines of the individual monthly register, and the nine lines of the plan
//                 certificate (Zzminm.Dbf)
//   ZmnriT.Dbf    the certificate's sums of appropriations and of granted credits (Zzminri1.Dbf)
//   ZmnriTm.Dbf   one row: the certificate total of a programme (Zzminr.Dbf)
//   KekvTmp.Dbf   the economic codes of the programme with their upper levels (ZKekv.Dbf)
//   ZmnriTmp.Dbf  the lines of the certificate of changes to the estimate, in print order
//                 (Zzminri.Dbf)
//
// The data-folder copies of Klstt.Dbf, kldoh.Dbf and klfin.Dbf are brought up to date from NDI
// when NDI holds a newer one.
//
// A builder that fails throws est::ReportDataError; its work tables are then half built, and no
// preview follows.

#include "changes/ZmReports.h"

#include <QString>

namespace chg {

class ChangesWriter;
struct RegisterProfile;

inline const QString kZmnriT = QStringLiteral("ZmnriT.Dbf");
inline const QString kZmnriTm = QStringLiteral("ZmnriTm.Dbf");
inline const QString kZmnriTmp = QStringLiteral("ZmnriTmp.Dbf");
inline const QString kKekvTmp = QStringLiteral("KekvTmp.Dbf");

// The individual registers of the annual estimate and of the monthly plan of the kind's table.
void acFormKoshtZmFI(ChangesWriter& reg);
void acFormPlanZmZfI(ChangesWriter& reg);

// The certificates of changes of an individual estimate and of its general-fund plan: nothing
// unless settings().Vrosp is "інд."; for exactly one spending unit in the appropriation table the
// picker over its certificates, then per programme code of the chosen one the lines and the
// preview. More units: the user is told how many. A failure hides the message window and escapes
// to the caller's guard.
void acPrintKoshtZmI2Execute(ChangesWriter& reg);
void acPrintPlanZmZFI2Execute(ChangesWriter& reg);
void acFormKoshtZmI2(ChangesWriter& reg);
void acFormPlanZmZFI2(ChangesWriter& reg);

// The lines of the certificate of changes to the estimate for one programme of a chosen
// certificate (ZmnriTmp.Dbf and the tables it is made from), with no message and no preview.
// Throws est::ReportDataError.
void fillCertificateLines(const RegisterProfile& p, const ChosenCertificate& c, qint64 kpk, qint64 kfk);

// The economic-code pattern of a certificate's expenditure line: 2000 "2%", 2100 "21%", 2210
// "221%", 2111 "2111" (matched against the code's decimal text as LIKE does).
QString kekvPattern(qint64 code);

}  // namespace chg
