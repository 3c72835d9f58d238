#pragma once
// The monthly plan dialog over dm->dxMemZvdb_gg: mode 1 adds a row, 0 edits the current one.
//
// The twin of the annual estimate dialog: one row per spending unit, programme code, economic code
// and fund, the fund giving the row kind (general 11, 22, 24; special 12, 23, 25 by the kind of
// schedule), with the twelve months and their sum for the year.

#include "estimates/MonthlyFields.h"
#include "estimates/clKoshtBase.h"

void EditPlan(int Mode);

class TfrmPlan : public TfrmKoshtBase, public MonthlyFields {
    Q_OBJECT
public:
    explicit TfrmPlan(int mode, QWidget* parent = nullptr);
    ~TfrmPlan() override;

    // The row kind of a kind of schedule and fund (0 general, 1 special).
    static int skOf(int kind, int fund);

    // A change of the fund, the program's own included: the row kind and the totals.
    void cxRadioGroup1PropertiesChange();

protected:
    QString captionOfSk(int sk) const override;
    int newRowSk() const override;
    QString newCaption() const override;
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
    // The year's sum changed: the totals follow.
    void sutvrChanged();

    Total m_kvk, m_kpk, m_kpol;
};
