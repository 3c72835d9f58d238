#pragma once
// The change window of the annual estimate: one signed change of the general fund, the special
// fund's receipts and other receipts under one certificate, for either register of changes.

#include "changes/clKoshtZmBase.h"
#include "estimates/AmountEdits.h"

class MemTable;
class QToolButton;

// Opens the window on the working set of changes in `mode` (1 / 11 a new row, 0 / 12 the set's
// current row). Nothing opens when no register serves the mode or the window cannot be filled
// (the failure is shown).
void EditKoshtZmf(MemTable& set, int mode);

class TfrmKoshtZmf : public TfrmKoshtZmBase {
    Q_OBJECT
public:
    TfrmKoshtZmf(MemTable& set, int mode, QWidget* parent = nullptr);
    ~TfrmKoshtZmf() override;

    // The other receipts of the row.
    void SpeedButton1Click();

    MoneyEdit *cxSUTVG, *cxSUTVSG, *cxS101, *cxS102, *cxS103, *cxS104, *cxSUTVS;
    MoneyEdit *cxS201, *cxS202, *cxS203, *cxSUTVD, *cxSUTVI;
    MoneyEdit *cxCurrencyEdit10, *cxCurrencyEdit11;  // the certificate's general and special fund
    QToolButton* SpeedButton1;

protected:
    QString captionOfSk(int sk) const override;
    int newRowSk() const override;
    QString newCaption() const override;
    void fillRest(const MemTable& row) override;
    QString duplicateTail() const override;
    void writeAmounts(MemTable& row) override;
    void clearAmounts() override;
    // The window's amount editors, named once for the steps they share.
    est::AmountEdits amounts() const;
    std::vector<Total*> totals() override;
    Currency typedAmount(const Total& total) const override;

private:
    void build();

    Total m_zs, m_ss;
};
