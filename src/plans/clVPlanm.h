#pragma once
// The entry window of a monthly row of the plan of use (SK 11 general fund, 12 special fund).

#include <QString>

class MemTable;

// Adds (Mode 1) or edits (Mode 0, the current row of Data) a monthly row; FormMode takes Mode.
void EditVPlanm(const QString& FormClass, MemTable& Data, int Mode);
