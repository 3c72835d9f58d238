#pragma once
// Puts the distribution register into the main window's command table.

void registerDistrib();
