/*
 * Shares one unowned register pointer; whoever sets it must null it before destruction.
 */
#include "plans/PlanContext.h"

namespace plans {
namespace {
PlanContext* g_register = nullptr;
}
PlanContext* planRegister() { return g_register; }
void setPlanRegister(PlanContext* context) { g_register = context; }
}  // namespace plans
