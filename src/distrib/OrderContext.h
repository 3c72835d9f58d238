#pragma once
// What the orders register offers its entry dialog and its exchange file: the register's header
// fields as texts and the writer that stores the current row of dm->dxMemR_OR in Order.dbf. The
// dialog sees the open register only through this interface.

#include <QString>
#include <QVariantMap>

class QObject;

namespace ord {

class OrderContext {
public:
    virtual ~OrderContext() = default;

    // The order's number, its payer account, date and budget code as the register shows them.
    virtual QString cxNrgl() const = 0;
    virtual QString cxAccount() const = 0;
    virtual QString cxDagl() const = 0;
    virtual QString cxBudget() const = 0;

    // Stores the current row of dm->dxMemR_OR, just appended and posted by the dialog. Throws when
    // the store failed; the row has then left the working set.
    virtual void acSaveDExecute(QObject* Sender) = 0;
};

// The open register (nullptr when none is open).
OrderContext* orderRegister();
void setOrderRegister(OrderContext* context);

// The hidden column of dm->dxMemR_OR with each row's record number in Order.dbf, and the running
// number "№ з/п" the grid shows.
inline const QString kRecNoColumn = QStringLiteral("RECNO");
inline const QString kRecIdColumn = QStringLiteral("RecId");

// The 31 columns of Order.dbf in the order the writer inserts them, and the 29 of the exchange file.
const QStringList& orderColumns();
// The masks ":pa1NLSA" … ":pa4NLSA" of the credit accounts of orders in AccDisKr.dbf: the same for
// every kind of local budget, with no condition on the fund or the programme.
QVariantMap creditAccountMasks();
const QStringList& exchangeColumns();

}  // namespace ord
