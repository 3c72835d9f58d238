#pragma once
// The expenditure payment-order window over the register's working set dm->dxMemR_ZP. Mode 1 adds
// an order, 0 edits the current row.

class MemTable;

void EditPayOrder(MemTable& DataSet, int Mode);
