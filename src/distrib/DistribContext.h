#pragma once
// What the distribution register offers its entry dialogs and its exchange file: the register's
// choices as their fields show them, and the writer that stores the current row of dm->dxMemR_DR.
// The dialogs see the open register only through this interface.

#include <QString>

class QObject;

namespace distr {

class DistribContext {
public:
    virtual ~DistribContext() = default;

    // The register's fields as texts: the distribution's number, the payer account, the date, the
    // budget and the fund.
    virtual QString BaseNum() const = 0;
    virtual QString cxAccount() const = 0;
    virtual QString cxDagl() const = 0;
    virtual QString cxBudget() const = 0;
    virtual QString cxSk() const = 0;

    // Stores the current row of dm->dxMemR_DR, just appended and posted by a dialog, into Vdd.dbf.
    // Throws when the store failed; the working set then agrees with the table.
    virtual void acSaveDExecute(QObject* Sender) = 0;
};

// The open register (nullptr when none is open).
DistribContext* distribRegister();
void setDistribRegister(DistribContext* context);

}  // namespace distr
