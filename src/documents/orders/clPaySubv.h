#pragma once
// The inter-budget transfer order window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

#include "documents/orders/clPayBase.h"

class MemTable;

class TfrmPaySubv : public TfrmPayBase {
    Q_OBJECT
public:
    explicit TfrmPaySubv(QWidget* parent = nullptr);
};

void EditPaySubv(MemTable& DataSet, int Mode);
