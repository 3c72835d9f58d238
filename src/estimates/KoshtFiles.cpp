#include "estimates/KoshtFiles.h"

namespace est {
void acSaveZvdbExecute(TfrmR_Kosht&) {}
void acAddllAllExecute(TfrmR_Kosht&) {}
void acPartAllExecute(TfrmR_Kosht&) {}
}  // namespace est
