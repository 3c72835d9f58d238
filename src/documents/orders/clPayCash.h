#pragma once
// The cash withdrawal order window over dm->dxMemR_ZP. Mode 1 adds an order, 0 edits the current row.

class MemTable;

void EditPayCash(MemTable& DataSet, int Mode);
