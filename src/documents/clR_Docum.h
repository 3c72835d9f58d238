#pragma once
// The document register: the legal commitments, financial commitments and payment orders of one
// payer account, fund and period in three tabs, from which they are created, edited, marked,
// deleted and printed. The entry windows it opens belong to libraries built on this one, so it
// reaches them through its own command table, filled at start by those libraries.

#include "documents/DocumWriters.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class ButtonEdit;
class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace docs {

// The windows the register opens. An empty slot does nothing: the action's own steps still run.
struct RegisterCommands {
    // An entry window over its working set; mode 1 adds a row, 0 edits the current one.
    using Entry = std::function<void(MemTable& set, int mode)>;
    Entry EditCommitUr, EditCommitFin;                            // commitments
    Entry EditPayOrder, EditPayOther, EditPayCash, EditPaySubv;  // payment orders of kinds 6, 2, 7, 5
    std::function<void(int kind)> ShowR_ZalDoc;                   // remainders: 1 legal, 2 financial
    std::function<void(MemTable& order)> PrintPayOrder;           // the print of one stored order
};
RegisterCommands& registerCommands();

// The order kinds the menus offer.
struct OrderKinds {
    bool expenditure = false;  // 6
    bool other = false;        // 2
    bool cash = false;         // 7
    bool transfers = false;    // 5
    bool operator==(const OrderKinds&) const = default;
};
// What changed: the payment-order tab was entered, the account or the fund was changed.
enum class KindEvent { EnterOrders, AccountChanged, FundChanged };
// The offer by the fund digit and the account's first four digits.
OrderKinds orderKinds(KindEvent event, const QString& fund, const QString& account);

// The year list of the period "Рік": from 2005 to the year of `today`.
QStringList periodYears(const QDate& today);
// The bounds of a period: `selection` is the chosen month (0..11), quarter (0..3) or year text's
// index in periodYears; ignored for a day and a free period (today to today).
std::pair<QDate, QDate> periodBounds(PeriodKind kind, int selection, const QDate& today);

}  // namespace docs

class TfrmR_Docum : public QDialog, public docs::TDocumWriters {
    Q_OBJECT
public:
    explicit TfrmR_Docum(QWidget* parent = nullptr);
    ~TfrmR_Docum() override;

    // --- the choice
    QComboBox* cbPeriod;
    QLabel* lbSel;
    QComboBox* cbSel;
    QLabel *lbSD, *lbFD;
    DateEdit *stDaEdit, *FinDAEdit;
    ButtonEdit* cbSK;
    ButtonEdit* aAccount;
    QLabel* lbAccountHint;  // "Увага! Виберіть РАХУНОК."

    QToolBar* ToolBar1;
    QToolButton* btAdd;    // runs the new commitment, or offers the order kinds on the order tab
    QTabWidget* cxGrid1;   // the three tabs
    DataGrid *gridZU, *gridZF, *gridZP;
    QMenu* pmGrid;         // the grids' pop-up menu
    QMenu* pmAdd;          // the add button's menu of order kinds

    QAction *acExec, *acInsertItemUF, *acInsertItem, *acInsertItem2, *acInsertItem1, *acInsertItem3;
    QAction *acUpdate, *acEnable, *acEnableAll, *acRecallAll, *acDelete, *acPrintPd, *Excel_Export, *acZal, *acHelp,
        *acExit;
    // The pop-up menu's items, whose showing follows the tab and the kind rules.
    QAction* tbPrint;  // the tool bar's print button, shown on the order tab only
    QAction *miInsertUF, *miUpdate, *miDelete, *miPrint, *miKind6, *miKind2, *miKind7, *miKind5;

    // Opening: period "День", the fund cache and the first fund, the account cache.
    void FormShow();
    // The period kind's change (index of cbPeriod) and the selection's change.
    void cbPeriodChange();
    void cbSelChange();
    void SetPeriod(const QDate& from, const QDate& to);

    void acExecExecute();
    void acInsertItemUFExecute();
    void insertOrder(int vzk);
    void acUpdateExecute();
    void acEnableExecute();
    void acEnableAllExecute();
    void acRecallAllExecute();
    void acPrintPdExecute();
    // The three working sets into the report Urzb, one sheet each.
    void Excel_Export_3();
    void acZalExecute();
    void acHelpExecute();

    // Fund and account.
    void cbSKExit();
    void reloadAccounts();
    void fundPick();
    void accountPick();
    // The menus by tab and the kind rules.
    void tabChanged();
    void applyKinds(const docs::OrderKinds& kinds);
    docs::DocTab activeTab() const;
    QString fundDigit() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    void markAll(bool mark);
    void syncChoice();
    void applyColumns();
    void accountEdited();
    void fundEdited();
    void closeSets();
    bool m_opening = false;
    bool m_closed = false;
};

// Creates the register, shows it modally and frees it.
void ShowR_Docum();
