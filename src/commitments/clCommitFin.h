#pragma once
// Financial commitment entry window over dm->dxMemR_ZF; mode 1 adds, 0 edits the current row.

class MemTable;

void EditCommitFin(MemTable& DataSet, int Mode);
