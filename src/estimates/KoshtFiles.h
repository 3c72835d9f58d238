#pragma once
// The register's exchange files: the estimate written to the medium, a file added from it, and the individual split.

class TfrmR_Kosht;

namespace est {
void acSaveZvdbExecute(TfrmR_Kosht& reg);
void acAddllAllExecute(TfrmR_Kosht& reg);
void acPartAllExecute(TfrmR_Kosht& reg);
}  // namespace est
