#pragma once
// Puts the estimates register and the estimates help into the main window's command table.

void registerEstimates();
