#pragma once
// The order on other clients' accounts window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

#include "documents/orders/clPayBase.h"

class MemTable;

class TfrmPayOther : public TfrmPayBase {
    Q_OBJECT
public:
    explicit TfrmPayOther(QWidget* parent = nullptr);
};

void EditPayOther(MemTable& DataSet, int Mode);
