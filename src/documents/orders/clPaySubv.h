#pragma once
// The inter-budget transfer order window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

class MemTable;

void EditPaySubv(MemTable& DataSet, int Mode);
