#pragma once
// The order on other clients' accounts window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

class MemTable;

void EditPayOther(MemTable& DataSet, int Mode);
