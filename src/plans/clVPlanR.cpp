#include "plans/clVPlanR.h"

void EditVPlanR(const QString&, MemTable&, int) {}
