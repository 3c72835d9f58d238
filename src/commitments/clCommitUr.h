#pragma once
// Legal commitment entry window over the register's working set dm->dxMemR_ZU; mode 1 adds, 0 edits the current row.

class MemTable;

void EditCommitUr(MemTable& DataSet, int Mode);
