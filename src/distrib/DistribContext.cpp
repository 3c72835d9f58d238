#include "distrib/DistribContext.h"

namespace distr {
namespace {
DistribContext* g_register = nullptr;
}
DistribContext* distribRegister() { return g_register; }
void setDistribRegister(DistribContext* context) { g_register = context; }
}  // namespace distr
