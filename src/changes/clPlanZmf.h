#pragma once
// The change window of the monthly plan: twelve signed monthly changes of one fund under one
// certificate, for either register of changes.

#include "changes/clKoshtZmBase.h"

#include <array>

class MemTable;
class RadioGroup;

// Opens the window on the working set of changes in `mode` (1 / 11 a new row, 0 / 12 the set's
// current row). Nothing opens when no register serves the mode or the window cannot be filled
// (the failure is shown).
void EditPlanZmf(MemTable& set, int mode);

class TfrmPlanZmf : public TfrmKoshtZmBase {
    Q_OBJECT
public:
    TfrmPlanZmf(MemTable& set, int mode, QWidget* parent = nullptr);
    ~TfrmPlanZmf() override;

    // The row kind of a plan change for a kind of schedule and a fund (0 general, 1 special).
    static int skOf(int kind, int fund);

    void cxRadioGroup1PropertiesChange();
    // The sum for the year worked out from the months and shown.
    void cxSUTV1Exit();

    RadioGroup* cxRadioGroup1;
    std::array<MoneyEdit*, 13> cxSUTV{};  // 1 to 12
    MoneyEdit* cxSUTVR;
    MoneyEdit* cxCurrencyEdit15;  // the certificate's total

protected:
    QString captionOfSk(int sk) const override;
    int newRowSk() const override;
    QString newCaption() const override;
    void fillRest(const MemTable& row) override;
    QString duplicateTail() const override;
    void writeAmounts(MemTable& row) override;
    void clearAmounts() override;
    std::vector<Total*> totals() override;
    Currency typedAmount(const Total& total) const override;

private:
    void build();
    Currency monthsSum() const;

    Total m_total;
};
