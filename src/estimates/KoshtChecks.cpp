#include "estimates/KoshtChecks.h"

namespace est {
void acCheckZfExecute(TfrmR_Kosht&) {}
void acCheckSfExecute(TfrmR_Kosht&) {}
void acCheckRvExecute(TfrmR_Kosht&) {}
}  // namespace est
