#pragma once
// The consolidated registers of changes: the print actions of a register of changes and the
// builders that fill the work tables their print forms read (ZmForms.h).
//
// The builders work on the register's profile (its change tables), so both registers of changes
// use them. Every work table lies in the data folder, is re-created from its empty template on each
// run (a file copy) and stays there afterwards:
//
//   ZminrTm.Dbf   change-table layout: the annual source rows (appropriations with granted
//                 credits, or repaid credits)
//   KpkTmp.Dbf    KPKR, KFKR: the roll-up codes, the upper level first, each level ascending
//   ZminrTmp.Dbf  lines of the annual registers (Zzminr.Dbf)
//   ZminmTmp.Dbf  lines of the monthly register (Zzminm.Dbf)
//
// A line with UZLR -2 (KPOLR 0, VZLR empty, SRKR 1) is a subtotal: the roll-up subtotals first
// (under "ТКВМБ" the budget total with codes 0 and 0 before them), then one per programme and one
// per programme and economic code; NR, NOM, DAT are the chosen certificate entry's, BUDGETR, KVKR,
// SKR the largest of the rows summed. A roll-up over no rows is still written with blank amounts
// (the forms skip a line without KVKR). Every other line is a change row of the certificate.
//
// A builder that fails throws est::ReportDataError (what() for the log, the user's text through
// text::userMessageOf); its work tables are then half built and nothing is to be printed over them.

#include <QDate>
#include <QString>

namespace chg {

class ChangesWriter;

inline const QString kZminrTm = QStringLiteral("ZminrTm.Dbf");
inline const QString kZminrTmp = QStringLiteral("ZminrTmp.Dbf");
inline const QString kZminmTmp = QStringLiteral("ZminmTmp.Dbf");

// The certificate entry a builder reports: what the picker's row held. An empty number: none was
// chosen (the picker was closed, or confirmed over an empty list).
struct ChosenCertificate {
    int nr = 0;
    QString nom;
    QDate dat;
    int sk = 0;
    bool chosen() const { return !nom.isEmpty(); }
};

// The consolidated builders of one register of changes. The annual builder's choice is kept for
// the special-fund builder of the same print.
class ConsolidatedChanges {
public:
    explicit ConsolidatedChanges(ChangesWriter& reg) : m_reg(reg) {}

    // Annual changes, both funds: ZminrTm.Dbf from the kind's tables, the picker over its
    // certificate entries, then KpkTmp.Dbf and ZminrTmp.Dbf. Returns whether an entry was chosen.
    bool acFormKoshtZmFV2();
    // The same lines over the special-fund rows of the entry chosen by acFormKoshtZmFV2 (does
    // nothing when none was).
    void acFormKoshtZmFV2Sf();
    // Monthly changes of the kind's table: the picker over the entries of the kind's monthly pair
    // of row kinds, then KpkTmp.Dbf and ZminmTmp.Dbf. Returns whether an entry was chosen.
    bool acFormPlanZmZf();

    const ChosenCertificate& chosen() const { return m_chosen; }

private:
    ChangesWriter& m_reg;
    ChosenCertificate m_chosen;
};

// The number of distinct KPOL of the kind's change table (est::ReportDataError when it cannot be
// read).
int changeSpendingUnitCount(ChangesWriter& reg);

// The print actions of the register's print menu. "звед.": the consolidated builders and forms;
// "інд.": for exactly one spending unit the individual builders and forms (ZmReportsI.h), for more
// the user is told how many. A failure hides the message window and escapes to the caller's
// guard, and no preview follows it.
void acPrintKoshtZmFExecute(ChangesWriter& reg);
void acPrintPlanZmZfExecute(ChangesWriter& reg);

}  // namespace chg
