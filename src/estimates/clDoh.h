#pragma once
// The picker of an income (financing) code over dm->dxMemR_DF; gives the chosen code, or the given one on cancel.


int SelectDoh(int current);
