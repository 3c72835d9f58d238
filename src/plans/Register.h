#pragma once
// Puts the register of plans of use into the main window's command table.

void registerPlans();
