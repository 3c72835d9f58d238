#pragma once
// The remainders of legal (Level 1) or financial (else) commitments of the register's account.
//
// For one KEKV up to the register's end date, the window builds a statement in a scratch table of
// the data folder, row by row with a running remainder per group of one commitment number: the
// legal commitments less their financial commitments (UrzbTmp1.Dbf), or the financial commitments
// less the payment orders that carry the KEKV in one of their four slots (FinzbTmp.Dbf). Each tab
// shows the last statement built on it; the print previews it.

#include "platform/memdata/MemTable.h"

#include <QDate>
#include <QDialog>
#include <QString>

class ButtonEdit;
class DataGrid;
class DateEdit;
class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

void ShowR_ZalDoc(int Level);

class TfrmR_ZalDoc : public QDialog {
    Q_OBJECT
public:
    // Takes the account and the end date from the open register.
    explicit TfrmR_ZalDoc(int level, QWidget* parent = nullptr);
    ~TfrmR_ZalDoc() override;

    // Builds the statement of the active tab.
    void acZalZExecute();
    // Previews the statement of the active tab; its grid is empty afterwards.
    void acPrintZalExecute();
    QString KEKVExit();

    bool legalTabActive() const;

    DateEdit* OperDate;
    QLabel* aAccount;
    ButtonEdit* KEKV;
    QToolBar* ToolBar1;
    QAction *acZalZ, *acPrintZal, *acExit;
    QTabWidget* cxGrid1;
    DataGrid *gridUr, *gridFin;
    QStatusBar* sb;

    // The grids' data sets: the scratch tables as last built.
    MemTable qrUrzbTmp1, qrFinzbTmp;

    static const QString kCaption;
    static const QString kBadFile;

private:
    void build(int level);
    // Copies the template over the scratch table; false when the statement found nothing.
    bool buildLegal(const QString& account, qint64 kekv, const QDate& date);
    bool buildFinancial(const QString& account, qint64 kekv, const QDate& date);
    void closeGrid(MemTable& grid);

    QString m_account;
    QDate m_date;
};
