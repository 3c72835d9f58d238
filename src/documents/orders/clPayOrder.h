#pragma once
// The expenditure payment-order window over the register's working set dm->dxMemR_ZP. Mode 1 adds
// an order, 0 edits the current row.

#include "documents/orders/clPayBase.h"

class MemTable;

class TfrmPayOrder : public TfrmPayBase {
    Q_OBJECT
public:
    explicit TfrmPayOrder(QWidget* parent = nullptr);
};

void EditPayOrder(MemTable& DataSet, int Mode);
