#pragma once
// The entry dialog of a distribution row over dm->dxMemR_DR; mode 1 adds a row.

void EditDistrib(int Mode);
