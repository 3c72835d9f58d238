#pragma once
// The entry dialog of a distribution row for the network levels 2 and 3: a recipient served by a
// district department of a regional department, with a payment type, a bank and an account.
// Rows go into dm->dxMemR_DR and are stored by the open register's writer.

#include "distrib/clDistribBase.h"

class RadioGroup;

class TfrmDistrib : public TfrmDistribBase {
    Q_OBJECT
public:
    explicit TfrmDistrib(QWidget* parent = nullptr);
    ~TfrmDistrib() override;

    void prefill() override;

    void acClearExecute() override;
    QStringList faults() override;
    // The faults raised as one error (nothing when there is none).
    void ValidateDistrib() { raiseFaults(); }

    // The checks of leaving the fields: the refusal's text, empty when the field may be left.
    QString cxKekvExit() { return kekvExit(); }
    QString cxUzlExit();
    QString cxVzlExit();
    QString cxMfoExit();
    // Leaving the account: a refusal sends the focus to cxMfo (set in `focusTo`).
    QString cxNlskExit();
    QString cxKpolExit();
    QString cxCodeExit() { return codeExit(); }
    QString cxPolutExit();
    // The MFO default rule: MFOA for the setting's own department under "оплата рахунків".
    void applyMfoRule();

    // Payment type: 0 "фінансування", 1 "оплата рахунків".
    bool financing() const;

    QLabel *cxAccount, *cxkvk, *cxBudget, *laKpk, *laKfk, *cxNra, *bpMFO;
    ButtonEdit *cxKfk, *cxVzl, *cxMfo, *cxNlsk;
    RadioGroup* cxRadioGroup1;

protected:
    std::vector<CodeRecheck> codeRechecks() override;
    void fillRow(MemTable& row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void upkeepRecipients();
    bool m_tkvmb;
};

void EditDistrib(int Mode);
