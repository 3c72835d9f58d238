/*
 * Hooks the plan register's opener into the shared entry points.
 */
#include "plans/Register.h"

#include "app/EntryPoints.h"
#include "plans/clR_PlanV.h"

void registerPlans() { entryPoints().ShowR_PlanV = ShowR_PlanV; }
