#pragma once
// The cash withdrawal order window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

#include "documents/orders/clPayBase.h"

class MemTable;

class TfrmPayCash : public TfrmPayBase {
    Q_OBJECT
public:
    explicit TfrmPayCash(QWidget* parent = nullptr);
};

void EditPayCash(MemTable& DataSet, int Mode);
