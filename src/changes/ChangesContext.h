#pragma once
// What a register of changes offers its entry windows, and how a register is configured.
//
// Two registers keep changes of the estimate and the monthly plan: the one by the Ministry's
// certificates (change tables Zmin?_gg.dbf with the certificate tables Dvdr?_gg / Dvdm?_gg) and
// the one by the main spending unit's certificates (Zmgl?_gg.dbf, no certificate tables). They are
// one window class configured by a RegisterProfile. Both show their change rows in
// dm->dxMemZminv_gg (only one of them is ever open), the Ministry's certificates in
// dm->dxMemDvdrv_gg (annual) and dm->dxMemDvdmv_gg (monthly).
//
// The entry windows never see the register's window. They ask changesWriter(settings().FormMode)
// for the open register that serves the mode they were opened in and talk to its ChangesWriter:
//
//   1. The register sets settings().FormMode (its profile's addMode / editMode; the Ministry's
//      register 1 / 0, the main spending unit's 11 / 12) and calls the entry function of
//      changeEntryWindows() with the working set and the mode.
//   2. To add, the window appends a row to the set; to edit, it keeps the current row as it read
//      it when it was filled (est::rowAsRead), reads its KPOL, KPK, KFK, KEKV, SK, NR and NOM (the
//      old key) and then edits that row in place. The hidden column kRecNoColumn (the record the
//      row was loaded from) is the register's: the window leaves it alone.
//   3. It fills every column, with the derived sums computed, and posts the row, so that the row
//      to write is the set's current row.
//   4. It calls the writer: a change row acSaveDExecute with the old key (any key on an add), an
//      annual certificate acSaveDRExecute, a monthly one acSaveDMExecute.
//   5. A writer that failed throws (its technical text in what(), the user's text through
//      text::userMessageOf) and leaves the working set as the table is: an added row is gone from
//      the set; after a failed edit the set is loaded again. The window shows the failure (running
//      its save through ia::guarded does that) and stays open with its fields as they were, so the
//      user loses nothing typed.

#include "estimates/KoshtContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class MemTable;
class QObject;
struct RowImage;

namespace chg {

// The hidden record-number column and the running number "№ з/п" of the working sets (the same
// columns as the estimates register's).
inline const QString kRecNoColumn = est::kRecNoColumn;
inline const QString kRecIdColumn = est::kRecIdColumn;

// The texts of the kind field; the kind is the first character.
const QStringList& kindTexts();

// Everything that tells one register of changes from the other.
struct RegisterProfile {
    QString objectName;     // the window's object name ("frmR_KoshtZm")
    QString caption;        // the window's caption
    QString changeStem;     // change tables: stem + v/k/p + "_" + gg + ".dbf"
    QString annualStem;     // annual certificate tables; empty: the register keeps no certificates
    QString monthlyStem;    // monthly certificate tables (empty with annualStem)
    QString otherStem;      // other-receipt changes of kind 1 under an individual schedule ("Zmnvf")
    int addMode = 1;        // settings().FormMode for an add
    int editMode = 0;       // and for an edit
    // Captions of the tabs by kind (index kind - 1).
    std::array<QString, 3> annualTab, monthlyTab, changesTab;
    QString loading;        // the message window's line during a load
    QString changesHint;    // the grid's hint on the changes tab
    QString changeInserted; // shown after a change row was added
    QString certInserted;   // shown after a certificate row was added
    QString deleteAnnual, deleteMonthly, deleteChange;  // the delete questions ("\r" breaks the line)
    std::function<void()> help;  // the help window
    // The certificate of changes to the estimate: the text of its repayment line when the
    // register's repayment table is missing ("·" stands for "ї", as the document tables store it).
    QString repaymentMissing;

    bool keepsCertificates() const { return !annualStem.isEmpty(); }
    bool isAdd(int formMode) const { return formMode == addMode || formMode == 1; }
    bool isEdit(int formMode) const { return formMode == editMode || formMode == 0; }

    // What else the window and the exchange files of a register show and name.
    QString chooseKind;                 // the fixed text beside the kind field
    QString importHint;                 // the import button's hint
    std::array<QString, 4> printHints;  // the print menu's items, in menu order (empty: no hint)
    QString exportPrefix;               // the export's working file: prefix + kind letter + "_" + gg + ".dbf"
    QString importScratch;              // the import's table of the marked certificates' rows
    QString exportNotLoaded;            // the export with nothing loaded
    QString exportFormed;               // the export done; %1 the file written
};

// The register by the Ministry's certificates, and the register by the main spending unit's
// certificates (change tables Zmgl?_gg, modes 11 and 12, no certificate tabs).
const RegisterProfile& ministryProfile();
const RegisterProfile& mainUnitProfile();

// Year-table names of a profile for a kind (1, 2, 3) and a date; empty for another kind or a
// profile without that family.
QString changeTable(const RegisterProfile& p, int kind, const QDate& date);
QString annualTable(const RegisterProfile& p, int kind, const QDate& date);
QString monthlyTable(const RegisterProfile& p, int kind, const QDate& date);
QString otherTable(const RegisterProfile& p, const QDate& date);

// The open register as its entry windows see it.
class ChangesWriter {
public:
    virtual ~ChangesWriter() = default;

    virtual const RegisterProfile& profile() const = 0;
    // The kind of schedule, 1, 2 or 3, and the text of the kind field.
    virtual int kind() const = 0;
    virtual QString kindText() const = 0;

    // Stores the current row of dm->dxMemZminv_gg into the change table of the kind: on an add
    // mode a new record (the message profile().changeInserted follows; the record number goes
    // into kRecNoColumn), on an edit mode the record the row was loaded from, while it still holds
    // `Read` (the row as the window read it, before its edit), guarded by the old key too; BUDGET
    // and KVK keep their stored values, no message. Any other mode does nothing.
    virtual void acSaveDExecute(QObject* Sender, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk,
                                int OldNr, const QString& OldNom, const RowImage& Read) = 0;
    // Insert the current row of dm->dxMemDvdrv_gg / dm->dxMemDvdmv_gg into the certificate table
    // of the kind (certificate rows are never updated); profile().certInserted follows.
    virtual void acSaveDRExecute(QObject* Sender) = 0;
    virtual void acSaveDMExecute(QObject* Sender) = 0;
};

// The open register whose profile serves `formMode` (its addMode or editMode), else, for 0 and
// 1, the Ministry's register when open; nullptr when none is.
ChangesWriter* changesWriter(int formMode);
// A register announces itself while open (nullptr takes it back).
void setChangesWriter(const RegisterProfile& profile, ChangesWriter* writer);

// The entry windows the registers open, each with the working set and the mode. Filled by the
// library of the entry windows at start; an empty entry makes the command do nothing.
struct ChangeEntryWindows {
    std::function<void(MemTable& set, int mode)> EditKoshtZmf;     // change of the annual estimate
    std::function<void(MemTable& set, int mode)> EditPlanZmf;      // change of the monthly plan
    std::function<void(MemTable& set, int mode)> EditDovKoshtZmf;  // annual certificate row
    std::function<void(MemTable& set, int mode)> EditDovplanZmf;   // monthly certificate row
};
ChangeEntryWindows& changeEntryWindows();

// The register's commands built elsewhere (check, exchange, prints); empty does nothing.
struct ChangeCommands {
    std::function<void(ChangesWriter&)> acCheck, acImport, acExport, acIndividual;
    std::function<void(ChangesWriter&)> acPrintKoshtZm, acPrintPlanZm, acPrintDovKoshtI, acPrintDovPlanI;
};
ChangeCommands& changeCommands();

}  // namespace chg
