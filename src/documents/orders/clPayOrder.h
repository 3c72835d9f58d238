#pragma once
// The payment-order entry windows over the register's working set dm->dxMemR_ZP: expenditure (6),
// other clients' accounts (2), cash withdrawal (7) and inter-budget transfer (5). Mode 1 adds an
// order, 0 edits the current row.

class MemTable;

void EditPayOrder(MemTable& DataSet, int Mode);
void EditPayOther(MemTable& DataSet, int Mode);
void EditPayCash(MemTable& DataSet, int Mode);
void EditPaySubv(MemTable& DataSet, int Mode);
