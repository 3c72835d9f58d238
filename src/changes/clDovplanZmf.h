#pragma once
// The entry window of the rows of a Ministry's certificate on changes to the monthly schedule: one
// programme (or functional) code and economic code per row with the twelve month amounts of one
// fund in thousands of hryvnias, appended to dm->dxMemDvdmv_gg and stored by the register's writer.
// The fund decides the row kind; the certificate total counts the rows of that kind only.

#include "changes/clDovZmBase.h"

#include <array>

class MemTable;
class RadioGroup;

// The register's add command on the monthly certificates tab. `set` is the register's working set
// (the window always works on dm->dxMemDvdmv_gg); only an add mode opens the window.
void EditDovplanZmf(MemTable& set, int Mode);

class TfrmDovplanZmf : public TfrmDovZmBase {
    Q_OBJECT
public:
    explicit TfrmDovplanZmf(chg::ChangesWriter& writer, QWidget* parent = nullptr);
    ~TfrmDovplanZmf() override;

    // The fund chosen: the row kind shown and the certificate total of that kind.
    void cxRadioGroup1Change();

    RadioGroup* cxRadioGroup1;
    std::array<MoneyEdit*, 12> cxSUTV{};  // January to December
    MoneyEdit *cxSUTVR, *cxTotal;
    // The stored sum the total adds the year to.
    Currency storedR;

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
    void yearChanged();
};
