#include "changes/ZmForms.h"

namespace chg {

void PrintR_koshtZm() {}
void PrintR_koshtZmZsf() {}
void PrintR_PlanZm() {}

}  // namespace chg
