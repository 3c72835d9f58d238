#pragma once
// The register's checks of the estimate against the monthly plan and the supplied schedules, with their protocols.

class TfrmR_Kosht;

namespace est {
void acCheckZfExecute(TfrmR_Kosht& reg);
void acCheckSfExecute(TfrmR_Kosht& reg);
void acCheckRvExecute(TfrmR_Kosht& reg);
}  // namespace est
