#pragma once
// The annual estimate dialog over dm->dxMemZvdb_gg: mode 1 adds a row, 0 edits the current one.
//
// One row per spending unit, programme code, economic code and row kind (10, 20 or 21 by the kind
// of schedule), with the general fund and the special fund broken down by receipt code. Running
// totals of the stored estimate by KVK, programme code and spending unit follow the amounts.

#include "estimates/AmountEdits.h"
#include "estimates/clKoshtBase.h"

class QToolButton;

void EditKosht(int Mode);

class TfrmKosht : public TfrmKoshtBase {
    Q_OBJECT
public:
    explicit TfrmKosht(int mode, QWidget* parent = nullptr);
    ~TfrmKosht() override;

    // The other receipts of the row.
    void SpeedButton1Click();

    // The amounts of the edited row as it opened.
    Currency OldSutvg, OldSutvsg;

    MoneyEdit *cxSUTVG, *cxSUTVSG, *cxS101, *cxS102, *cxS103, *cxS104, *cxSUTVS;
    MoneyEdit *cxS201, *cxS202, *cxS203, *cxSUTVD, *cxSUTVI;
    // Totals: by KVK (10 general, 11 special), by programme code (12, 13), by spending unit (14, 15).
    MoneyEdit *cxCurrencyEdit10, *cxCurrencyEdit11, *cxCurrencyEdit12, *cxCurrencyEdit13, *cxCurrencyEdit14,
        *cxCurrencyEdit15;
    QLabel *laKpkG, *laKpkS;
    QToolButton* SpeedButton1;

protected:
    QString captionOfSk(int sk) const override;
    int newRowSk() const override;
    QString newCaption() const override;
    void programmeLeft() override;
    void unitLeft() override;
    void prefillTotals(bool singleUnit) override;
    void fillRest(const MemTable& row) override;
    QString duplicateTail() const override;
    void writeAmounts(MemTable& row) override;
    void clearAmounts() override;
    // The window's amount editors, named once for the steps they share.
    est::AmountEdits amounts() const;
    std::vector<Total*> totals() override;

private:
    void build();
    // The amount of a fund changed: its three totals follow.
    void fundChanged(bool general);

    Total m_zsKvk, m_ssKvk, m_zsKpk, m_ssKpk, m_zsKpol, m_ssKpol;
};
