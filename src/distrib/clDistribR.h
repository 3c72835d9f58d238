#pragma once
// The entry dialog of a distribution row of the second kind over dm->dxMemR_DR; mode 1 adds a row.

void EditDistribR(int Mode);
