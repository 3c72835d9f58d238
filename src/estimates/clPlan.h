#pragma once
// The monthly plan dialog over dm->dxMemZvdb_gg: mode 1 adds a row, 0 edits the current one.


void EditPlan(int Mode);
