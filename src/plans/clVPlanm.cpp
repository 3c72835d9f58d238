#include "plans/clVPlanm.h"

void EditVPlanm(const QString&, MemTable&, int) {}
