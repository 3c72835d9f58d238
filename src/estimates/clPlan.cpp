#include "estimates/clPlan.h"

void EditPlan(int) {}
