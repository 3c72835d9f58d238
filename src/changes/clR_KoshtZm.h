#pragma once
// The register of changes of the estimate and the monthly plan by certificates. One window class
// serves both registers of changes, configured by a chg::RegisterProfile: the Ministry's (three
// tabs: annual certificates, monthly certificates, changes) and the main spending unit's (the
// changes tab alone, its own tables and modes).
//
// The working sets (dm->dxMemDvdrv_gg, dm->dxMemDvdmv_gg, dm->dxMemZminv_gg) carry, besides the
// table's columns, "RecId" (the running number the grid shows) and a hidden column with the record
// number of each row: the delete and the writer's update name that record, and write it only while
// it still holds the row as read (the row's key as a guard too), so of two stored rows sharing a
// key only the one shown changes, and a row another copy renumbered, changed or removed is not
// written: the set is loaded again and shows the table as it is.

#include "changes/ChangesContext.h"
#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>
#include <QVector>

class DataGrid;
class MemTable;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
struct GridColumn;

void ShowR_KoshtZm();
// The same window on another profile (the main spending unit's register opens it so).
void ShowChangesRegister(const chg::RegisterProfile& profile);
class TfrmR_KoshtZm;
// Shows a register window modally; whenever it closes, also after a failure, the whole economic
// classification goes back into dm->dxMemR_ZPK.
void ShowChangesRegister(TfrmR_KoshtZm& window);

class TfrmR_KoshtZm : public QDialog, public chg::ChangesWriter {
    Q_OBJECT
public:
    explicit TfrmR_KoshtZm(const chg::RegisterProfile& profile = chg::ministryProfile(), QWidget* parent = nullptr);
    ~TfrmR_KoshtZm() override;

    // --- ChangesWriter
    const chg::RegisterProfile& profile() const override { return m_profile; }
    int kind() const override;
    QString kindText() const override;
    void acSaveDExecute(QObject* Sender, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk, int OldNr,
                        const QString& OldNom, const RowImage& Read) override;
    void acSaveDRExecute(QObject* Sender) override;
    void acSaveDMExecute(QObject* Sender) override;

    // --- the window's operations, callable by tests on a window that is not shown
    // Every choice in the kind field (the opening counts as choosing kind 1): the missing tables of
    // the kind, the economic codes of kind 2 or 3, the certificate list and the filter; the working
    // sets close. Throws what a failed template copy throws, and then stops there.
    void cxNrglChange();
    // Whether the last choice of a kind made (or found) the kind's tables: after the opening, false
    // means a table could not be made, which has been told, and the register stays closed.
    bool yearTablesMade() const { return m_yearTablesMade; }
    void acExecExecute();        // load the tabs by the certificate filter
    void acInsertExecute();      // the Add button: a certificate row of the tab shown
    void acInsertKoshtExecute(); // add a change of the annual estimate (Insert)
    void acInsertPlanExecute();  // add a change of the monthly plan (Ctrl+V)
    void acUpdateExecute();      // edit the current change row (Ctrl+Ins), whatever tab is shown
    void acDeleteExecute();      // delete the current row of the tab shown (Ctrl+Del)
    void Excel_ExportExecute();  // the loaded changes into a workbook
    void acExitExecute();
    void tabChanged(int index);
    void printMenuAboutToShow();
    // Whenever the window closes: the whole economic classification goes back into dm->dxMemR_ZPK.
    void FormClose();

    // The LIKE pattern of a filter text.
    static QString filterPattern(const QString& filterText);

    // The tab of each grid (-1 when the profile has no such tab).
    int annualTabIndex() const;
    int monthlyTabIndex() const;
    int changesTabIndex() const;

    QLabel* lbKind;
    QComboBox* cxNrgl;
    QLabel* lbChoose;
    QLabel* lbNom;
    QComboBox* cxNom;
    QToolBar* ToolBar1;
    QAction *acExec, *acInsert, *acInsertKosht, *acInsertPlan, *acUpdate, *acDelete, *acCheck, *acImport, *acExport,
        *acIndividual, *acPrintKoshtZm, *acPrintPlanZm, *acPrintDovKoshtI, *acPrintDovPlanI, *Excel_Export, *acHelp,
        *acExit;
    QToolButton *tbInsert, *tbPrint;
    QMenu *pmInsert, *pmPrint;
    QTabWidget* cxGrid1;    // shows its tab bar only with more than one grid
    QLabel* lbCaption;      // the caption of a single grid by kind (hidden with tabs)
    DataGrid* gridAnnual;   // nullptr without certificates
    DataGrid* gridMonthly;  // nullptr without certificates
    DataGrid* gridChanges;
    QStatusBar* sb;

    static const QString kAllCertificates;  // "ВСІ довідки"
    static const QString kNoKind;
    static const QString kBadFile;
    static const QString kOpenHint;
    static const QString kCertHint;

private:
    void build();
    void closeSets();
    void fillFilter();
    // Loads one subset of the economic classification; a failure shows the Klstt.dbf message.
    static void selKekv(const QString& subsetSql);
    void insertCertificate(MemTable& set, const QString& table);
    const chg::RegisterProfile& m_profile;
    // The certificate filter of the last load, as a LIKE pattern.
    QString m_loadedPattern;
    bool m_yearTablesMade = false;
};
