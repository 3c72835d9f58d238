/*
 * Shares one register pointer program-wide, null until set.
 */
#include "estimates/KoshtContext.h"

namespace est {
namespace {
KoshtContext* g_register = nullptr;
}
KoshtContext* koshtRegister() { return g_register; }
// The previous pointer is overwritten, not deleted.
void setKoshtRegister(KoshtContext* context) { g_register = context; }
}  // namespace est
