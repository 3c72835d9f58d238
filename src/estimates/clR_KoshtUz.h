#pragma once
// The refined estimate: the estimate of the year with the changes by certificates added to it.
//
// The window builds the refined table of the chosen kind of schedule (UZvdb_gg.dbf, UZkdb_gg.dbf,
// UZpdb_gg.dbf, see KoshtUzBuild.h), loads it into dm->dxMemZvdb_gg for a read-only grid, reports
// the loaded rows to Excel on the template Uzvdb.xltx, and routes its print menu to the refined
// print forms. The forms read the refined table on disk, of the kind the window shows at the time,
// whatever rows the grid holds; while the window is open it is their est::KoshtUzContext.

#include "estimates/KoshtUzPrints.h"
#include "platform/text/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

void ShowR_KoshtUz();

class TfrmR_KoshtUz : public QDialog, public est::KoshtUzContext {
    Q_OBJECT
public:
    explicit TfrmR_KoshtUz(QWidget* parent = nullptr);
    ~TfrmR_KoshtUz() override;

    // --- KoshtUzContext
    QString cxNrgl() const override;

    // The kind chosen, 1, 2 or 3.
    int kind() const;

    // The print forms the menu opens. The window starts with the refined forms; a test may put
    // others in their place to see which ones a menu entry calls, in which order, with which fund.
    struct Openers {
        void (*koshtUz)() = PreviewR_koshtUzPr;
        void (*koshtzsfUz)() = PreviewR_koshtzsfUzPr;
        void (*planUz)(int) = PreviewR_planUzPr;
        void (*ikoshtUz)() = PreviewR_ikoshtUzPr;
        void (*ikoshtzsfUz)() = PreviewR_ikoshtzsfUzPr;
        void (*iplanUz)(int) = PreviewR_iplanUzPr;
    };
    Openers openers;

    // --- the window's operations, callable by tests on a window that is not shown; what escapes
    // them is shown by the action's guard in the standard error box
    void cxNrglChange();           // only the grid level's caption follows the kind
    void acExecExecute();          // load
    void acSumAllExecute();        // build
    void acPrintKoshtZmFExecute(); // the annual estimate
    void acPrintPlanZmZfExecute(); // the monthly plan, general fund
    void acPrintPlanZmSfExecute(); // the monthly plan, special fund
    void Excel_Export_1Execute();
    void acExitExecute();
    // Whenever the window closes: the working set is closed.
    void FormClose();

    // The level caption for a kind (the design caption for any other).
    static QString levelCaption(int kind);

    QLabel* lbKind;
    QComboBox* cxNrglBox;  // the kind field (its text is cxNrgl())
    QLabel* lbChoose;
    QToolBar* ToolBar1;
    QAction *acExec, *acSumAll, *acPrintKoshtZmF, *acPrintPlanZmZf, *acPrintPlanZmSf, *Excel_Export_1, *acHelp, *acExit;
    QToolButton* tbPrint;
    QMenu* pmPrint;
    QTabWidget* cxGrid1;             // one level, its caption by kind
    DataGrid* cxGrid1DBTableView1;
    QStatusBar* sb;

    static const QString kCaption;
    static const QString kGridHint;
    static const QString kNoKind;
    static const QString kBaseMissing;     // %1: the year table's file name
    static const QString kRefinedMissing;  // %1: the refined table's file name
    static const QString kNegatives;
    static const QString kFormed;          // %1: the refined table's full path
    static const QString kNoData;
    static const QString kBadFile;
    static const QString kPrintFailed;
    static const QString kManyUnits;       // %1: how many spending units

private:
    void build();
    void closeSet();
    // The print choice by Vrosp, shared by the three menu entries.
    void print(const std::function<void()>& consolidated, const std::function<void()>& individual);
};
