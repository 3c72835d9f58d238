#pragma once
// The estimates register: the year's schedule (read only) and the year's estimate and plan of the
// chosen kind of schedule, with the writer that stores the rows its entry dialogs post.
//
// The year tables are named after today()'s year (Zvdb_gg.dbf, Zkdb_gg.dbf, Zpdb_gg.dbf; the
// schedules Rvdb_gg.dbf, ...). The working sets live in the data module: dm->dxMemRvdb_gg (tab 1)
// and dm->dxMemZvdb_gg (tab 2). Besides the table's columns each holds "RecId", the running
// number the grid shows, and the year table's set a hidden column (est::kRecNoColumn) with the
// record number each row was read from or written to: updates and deletes name that record and
// keep the row's key as a guard, so of two stored rows sharing a key only the one shown changes.

#include "estimates/KoshtContext.h"
#include "platform/text/Currency.h"

#include <QDate>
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

void ShowR_Kosht();

class TfrmR_Kosht : public QDialog, public est::KoshtContext {
    Q_OBJECT
public:
    explicit TfrmR_Kosht(QWidget* parent = nullptr);
    ~TfrmR_Kosht() override;

    // --- KoshtContext
    int kind() const override;
    QString kindText() const override;
    void acSaveDExecute(QObject* Sender, int OldKpol, int OldKpk, int OldKfk, int OldKekv, int OldSk,
                        const RowImage& Read) override;

    // The year table and the schedule of a kind for a date ("Zvdb_26.dbf", "Rvdb_26.dbf"); empty
    // for a kind other than 1, 2, 3.
    static QString yearTableName(int kind, const QDate& date);
    static QString scheduleName(int kind, const QDate& date);

    // --- the window's operations, callable by tests on a window that is not shown
    // Every choice in the kind field; the window's opening counts as choosing kind 1, so the
    // table of kind 1 exists as soon as the register is open. Throws what a failed template copy
    // throws (the working sets then keep their rows).
    void cxNrglChange();
    // Whether the last choice of a kind made (or found) the kind's year tables: after the opening,
    // false means a table could not be made, which has been told, and the register stays closed.
    bool yearTablesMade() const { return m_yearTablesMade; }
    void acExecExecute();                   // load
    void acInsertItemExecute();             // add an annual row
    void acInsertItem1Execute();            // add a monthly row
    void acUpdateItemExecute();             // edit the current row
    void acDeleteExecute();                 // delete the current row
    void acExitExecute();                   // close the working sets and the window
    void tabChanged(int index);
    void printMenuAboutToShow();
    // Whenever the window closes: the whole economic classification goes back into dm->dxMemR_ZPK.
    void FormClose();

    // The footer format of tab 2 for a sum, by SumK.
    static QString footerFormatOf(Currency sum);

    QLabel* lbKind;
    QComboBox* cxNrgl;
    QLabel* lbChoose;
    QToolBar* ToolBar1;
    QAction *acExec, *acInsertItem, *acInsertItem1, *acUpdateItem, *acDelete, *acCheckZf, *acCheckSf, *acCheckRv,
        *acAddllAll, *acSaveZvdb, *acPartAll, *acPrintKosht, *acPrintPlanZF, *acPrintPlanSF, *acPrintKoshtI2,
        *acPrintPlanI2_11, *acPrintPlanI2_12, *Excel_Export_2, *acHelp, *acExit;
    QToolButton *tbInsert, *tbCheck, *tbPrint;
    QMenu *pmInsert, *pmCheck, *pmPrint;
    QTabWidget* cxGrid1;
    DataGrid* cxGrid1DBBandedTableView1;  // tab 1: the schedule
    DataGrid* cxGrid1DBBandedTableView2;  // tab 2: the estimate and plan
    QStatusBar* sb;

    static const QString kCaption;
    static const QString kBadFile;
    static const QString kNoKind;
    static const QString kDeleteQuestion;
    static const QString kInserted;
    static const QString kHintTab1;
    static const QString kHintTab2;

private:
    void build();
    void closeSets();
    // Loads one subset of the economic classification; a failure shows the Klstt.dbf message.
    static void selKekv(const QString& subsetSql);
    // The toolbar entries of tab 2 (buttons and drop-downs).
    QVector<QAction*> tab2Entries() const;
    QVector<GridColumn> scheduleColumns(bool withHidden) const;
    bool m_tab1Trimmed = false;
    bool m_yearTablesMade = false;
};
