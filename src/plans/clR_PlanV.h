#pragma once
// The register of the plan of use of budget funds: the rows of one appropriation-level code
// (KEKVB) of the year table Pvdb_gg.dbf, with the writer its entry windows call, the delete, the
// check against the monthly plan and the exchange file.
//
// The year table is the one table whose layout the program fixes itself: the register makes it
// through TDBF when the year has none. The working set dm->dxMemPvdb_gg holds, besides the
// table's 26 columns, the running number "RecId" the grid shows and a hidden column
// (plans::kRecNoColumn) with the record number each row was read from or written to: updates and
// deletes name that record, and write it only while it still holds the row as read (the key as
// a guard too); otherwise the register shows the table as it is now.

#include "estimates/YearTableRows.h"
#include "plans/PlanContext.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class ButtonEdit;
class DataGrid;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

void ShowR_PlanV();

class TfrmR_PlanV : public QDialog, public plans::PlanContext {
    Q_OBJECT
public:
    explicit TfrmR_PlanV(QWidget* parent = nullptr);
    ~TfrmR_PlanV() override;

    // --- PlanContext
    QString cxKekvb() const override;
    void acSaveDExecute(QObject* Sender, int Kpol, int Kpk, int Kfk, int Kekvb, int Kekv, int Sk,
                        const RowImage& Read) override;

    // "Pvdb_26.dbf" for a day of 2026.
    static QString yearTableName(const QDate& date);
    // The 26 columns of the year table, in stored order.
    static const QStringList& columns();
    // Makes the year table of today() in the data folder when it is missing (TDBF's failures pass
    // on unchanged); an existing file is left as it is.
    static void makeYearTable();

    // --- the window's operations, callable by tests on a window that is not shown
    void FormShow();                // the KEKVB list into the book
    void cxKekvbButtonClick();      // the picker of the KEKVB field
    bool cxKekvbExit();             // the exit check of the field (its box and the focus on refusal)
    void acExecExecute();           // load the rows of the field's KEKVB
    void acInsertItemExecute();     // add an annual row
    void acInsertItem1Execute();    // add a monthly row
    void acUpdateItemExecute();     // edit the current row
    void acDeleteExecute();         // delete the current row
    void acCheckPvExecute();        // the check with its protocol
    void acSavePvdbExecute();       // the exchange file
    void acExitExecute();
    // Whenever the window closes: the whole economic classification goes back into dm->dxMemR_ZPK.
    void FormClose();

    // The footer format of a sum, by SumK.
    static QString footerFormatOf(Currency sum);

    QLabel* lbKekvb;
    ButtonEdit* cxKekvbEdit;
    QLabel* lbNameKekvb;
    QToolBar* ToolBar1;
    QAction *acExec, *acInsertItem, *acInsertItem1, *acUpdateItem, *acDelete, *acCheckPv, *acSavePvdb,
        *acPrintPlanVr, *acPrintPlanVm, *acPrintPlanVRI, *acPrintPlanVMI, *acExit;
    QToolButton *tbInsert, *tbPrint;
    QMenu *pmInsert, *pmPrint;
    DataGrid* cxGrid1DBTableView1;
    QStatusBar* sb;

    static const QString kCaption;
    static const QString kNoKekvb;       // load with an empty field
    static const QString kKekvbMissing;  // the field left empty
    static const QString kKekvbUnknown;  // the field holds a code outside the list
    static const QString kBadFile;
    static const QString kDeleteQuestion;
    static const QString kInserted;

private:
    void build();
    void closeSet();
    // Loads the rows of `kekvb` into the working set with their record numbers and running numbers.
    void loadSet(qint64 kekvb);
    // The year table as the writer stores it; a write that does not go through loads the rows of
    // the last load again.
    est::YearTableRows rows();
    void showKekvbName();
    // Loads one subset of the economic classification; a failure shows the Klstt.dbf message.
    static void selKekv(const QString& subsetSql);

    // The KEKVB of the last load (the field may have been changed since).
    qint64 m_loadedKekvb = 0;
};
