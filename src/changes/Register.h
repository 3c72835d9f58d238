#pragma once
// Puts the registers of changes into the main window's command table.

void registerChanges();
