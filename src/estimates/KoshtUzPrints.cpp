#include "estimates/KoshtUzPrints.h"

namespace est {
namespace {
KoshtUzContext* g_register = nullptr;
}
KoshtUzContext* koshtUzRegister() { return g_register; }
void setKoshtUzRegister(KoshtUzContext* context) { g_register = context; }
}  // namespace est

void PreviewR_koshtUzPr() {}
void PreviewR_koshtzsfUzPr() {}
void PreviewR_planUzPr(int) {}
void PreviewR_ikoshtUzPr() {}
void PreviewR_ikoshtzsfUzPr() {}
void PreviewR_iplanUzPr(int) {}
