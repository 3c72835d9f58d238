#pragma once
// The entry window of an annual row of the plan of use (SK 10).

#include <QString>

class MemTable;

// Adds (Mode 1) or edits (Mode 0, the current row of Data) an annual row; FormMode takes Mode.
void EditVPlanR(const QString& FormClass, MemTable& Data, int Mode);
