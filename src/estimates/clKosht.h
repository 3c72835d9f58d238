#pragma once
// The annual estimate dialog over dm->dxMemZvdb_gg: mode 1 adds a row, 0 edits the current one.


void EditKosht(int Mode);
