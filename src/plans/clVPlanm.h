#pragma once
// The entry window of a monthly row of the plan of use (SK 11 general fund, 12 special fund): the
// twelve months and their sum for the year, with running sums of the stored monthly plan of the
// fund by KVK, programme code and recipient. An edited row may change its fund.

#include "plans/clVPlanBase.h"

#include <QString>

class MemTable;
class RadioGroup;

// Adds (Mode 1) or edits (Mode 0, the current row of Data) a monthly row; FormMode takes Mode.
void EditVPlanm(const QString& FormClass, MemTable& Data, int Mode);

class TfrmVPlanm : public TfrmVPlanBase {
    Q_OBJECT
public:
    TfrmVPlanm(MemTable& data, int mode, QWidget* parent = nullptr);
    ~TfrmVPlanm() override;

    // 11 for the general fund, 12 for the special one, as the fund choice says.
    int sk() const override;

    // A change of the fund, the program's own included: the row kind and the sums.
    void cxRadioGroup1PropertiesChange();
    // Leaving a month: the sum for the year.
    void cxSUTV1Exit();

    // The sum for the year of the edited row as it opened.
    Currency OldSutvr;

    RadioGroup* cxRadioGroup1;
    QLabel* cxSk;  // the row kind shown
    MoneyEdit* cxSUTV[13];  // cxSUTV[1] .. cxSUTV[12]; [0] unused
    MoneyEdit* cxSUTVR;
    // Sums: by recipient (11), by programme code (13), by KVK (15).
    MoneyEdit *cxCurrencyEdit11, *cxCurrencyEdit13, *cxCurrencyEdit15;
    QLabel* laKpkTotal;

protected:
    void programmeLeft() override;
    void unitLeft() override;
    void prefillTotals(bool singleUnit) override;
    void fillRest(const MemTable& row) override;
    QString duplicateTail() const override;
    bool keyChanged() const override;
    void writeAmounts(MemTable& row) override;
    void clearAmounts() override;
    std::vector<Total*> totals() override;

private:
    void build();
    Currency monthsSum() const;
    // The year's sum changed: the sums follow.
    void sutvrChanged();

    Total m_kvk, m_kpk, m_kpol;
};
