#pragma once
// The entry window of a monthly row of the plan of use (SK 11 general fund, 12 special fund): the
// twelve months and their sum for the year, with running sums of the stored monthly plan of the
// fund by KVK, programme code and recipient. An edited row may change its fund.

#include "estimates/MonthlyFields.h"
#include "plans/clVPlanBase.h"

#include <QString>

class MemTable;

// Adds (Mode 1) or edits (Mode 0, the current row of Data) a monthly row; FormMode takes Mode.
void EditVPlanm(const QString& FormClass, MemTable& Data, int Mode);

class TfrmVPlanm : public TfrmVPlanBase, public MonthlyFields {
    Q_OBJECT
public:
    TfrmVPlanm(MemTable& data, int mode, QWidget* parent = nullptr);
    ~TfrmVPlanm() override;

    // 11 for the general fund, 12 for the special one, as the fund choice says.
    int sk() const override;

    // A change of the fund, the program's own included: the row kind and the sums.
    void cxRadioGroup1PropertiesChange();

    QLabel* cxSk;  // the row kind shown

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
    // The year's sum changed: the sums follow.
    void sutvrChanged();

    Total m_kvk, m_kpk, m_kpol;
};
