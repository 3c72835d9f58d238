#include "plans/clR_PlanV.h"

void ShowR_PlanV() {}
