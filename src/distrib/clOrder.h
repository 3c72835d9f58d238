#pragma once
// The entry dialog of an order row: the main spending unit (ГРК) of the local budget, its account
// in the book of credit accounts, the economic code, the amount and the note. Each save appends one
// row to dm->dxMemR_OR and has the orders register store it; the dialog then clears for the next.
//
// The district codes UZL and VZL of the last account taken belong to the dialog: a new dialog
// starts from 0, so a row saved without an account never carries the codes of an earlier order.

#include "distrib/EntryDialog.h"

#include <QString>
#include <QStringList>

class ButtonEdit;
class MemTable;
class QLabel;
class QLayout;

class TfrmOrder : public distr::EntryDialog {
    Q_OBJECT
public:
    explicit TfrmOrder(QWidget* parent = nullptr);
    ~TfrmOrder() override;

    // Fills the dialog from the register and the current budget; throws when it cannot.
    void prefill() override;
    // Check, append, fill and post the row, have the register store it, clear. True when stored;
    // every failure is shown in the application's error box.
    bool acSaveExecute() override;
    void acClearExecute() override;
    // The faults of the row in their fixed order.
    QStringList ValidateOrder();

    // The checks of leaving each field; each returns the refusal's text, empty when the field may
    // be left.
    QString cxKpolExit();
    QString cxCodeExit() { return codeExit(); }
    QString cxPolutExit();
    QString cxKvkExit();
    QString cxKekvExit() { return kekvExit(); }
    QString cxNlskExit();
    // The buttons of the fields.
    void cxKpolButton();
    void cxKvkButton();
    void cxKekvButton();
    void cxNlskButton();

    int uzl() const { return m_uzl; }
    int vzl() const { return m_vzl; }

    QLabel *cxNrgl, *cxDagl, *cxAccount, *OperDate, *Panel7, *Panel3, *cxMfo, *bpMFO, *cxKfk, *laKfk;
    ButtonEdit *cxKpol, *cxKvk, *cxNlsk;

    static const QString kBadFile;

protected:
    std::vector<CodeRecheck> codeRechecks() override;
    void fillRow(MemTable& t) override;

private:
    void layOut(QLayout* buttons);
    // The unit's code, without blanks, looked up in the reloaded book of credit accounts (left on
    // its row); the refusal's text, empty when found.
    QString kpolInBook();
    int m_uzl = 0;
    int m_vzl = 0;
};

// Opens the dialog over dm->dxMemR_OR. Mode 1 fills it first; a dialog that could not be filled
// does not open.
void EditOrder(int Mode);
