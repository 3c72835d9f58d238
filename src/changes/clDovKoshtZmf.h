#pragma once
// The entry window of the rows of a Ministry's certificate on changes to the annual schedule: one
// programme (or functional) code and economic code per row with the general and special fund
// amounts in thousands of hryvnias, appended to dm->dxMemDvdrv_gg and stored by the register's
// writer. The certificate totals beside them follow what is typed.

#include "changes/clDovZmBase.h"

class MemTable;

// The register's add command on the annual certificates tab. `set` is the register's working set
// (the window always works on dm->dxMemDvdrv_gg); only an add mode opens the window.
void EditDovKoshtZmf(MemTable& set, int Mode);

class TfrmDovKoshtZmf : public TfrmDovZmBase {
    Q_OBJECT
public:
    explicit TfrmDovKoshtZmf(chg::ChangesWriter& writer, QWidget* parent = nullptr);
    ~TfrmDovKoshtZmf() override;

    MoneyEdit *cxSUTVG, *cxSUTVSG, *cxRazom;
    // The certificate totals: general fund, special fund, their sum.
    MoneyEdit *cxTotalG, *cxTotalS, *cxTotal;
    // The stored sums the totals add the amounts to.
    Currency storedG, storedS;

protected:
    QString captionOfKind(int kind) const override;
    int firstSk(int kind) const override;
    QString tableOf(int kind) const override;
    MemTable& workingSet() const override;
    void readTotals(const QVariant& kvk, const QString& nmin) override;
    void writeAmounts(MemTable& set) override;
    void clearAmounts() override;
    void callWriter() override;

private:
    void amountsChanged();
};
