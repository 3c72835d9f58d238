#pragma once
// The entry window of an annual row of the plan of use (SK 10): the general and the special fund
// for the year, with running sums of the stored annual plan by KVK, programme code and recipient.

#include "plans/clVPlanBase.h"

#include <QString>

class MemTable;

// Adds (Mode 1) or edits (Mode 0, the current row of Data) an annual row; FormMode takes Mode.
void EditVPlanR(const QString& FormClass, MemTable& Data, int Mode);

class TfrmVPlanR : public TfrmVPlanBase {
    Q_OBJECT
public:
    TfrmVPlanR(MemTable& data, int mode, QWidget* parent = nullptr);
    ~TfrmVPlanR() override;

    int sk() const override { return 10; }

    // The amounts of the edited row as it opened.
    Currency OldSutvg, OldSutvsg;

    MoneyEdit *cxSUTVG, *cxSUTVSG;
    // Sums: by KVK (10 general, 11 special), by programme code (12, 13), by recipient (14, 15).
    MoneyEdit *cxCurrencyEdit10, *cxCurrencyEdit11, *cxCurrencyEdit12, *cxCurrencyEdit13, *cxCurrencyEdit14,
        *cxCurrencyEdit15;
    QLabel *laKpkG, *laKpkS;

protected:
    void programmeLeft() override;
    void unitLeft() override;
    void prefillTotals(bool singleUnit) override;
    void fillRest(const MemTable& row) override;
    QString duplicateTail() const override;
    void writeAmounts(MemTable& row) override;
    void clearAmounts() override;
    std::vector<Total*> totals() override;

private:
    void build();
    // The amount of a fund changed: its three sums follow.
    void fundChanged(bool general);

    Total m_zsKvk, m_ssKvk, m_zsKpk, m_ssKpk, m_zsKpol, m_ssKpol;
};
