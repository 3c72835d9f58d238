#pragma once
// Puts the registers of distributions and of orders into the main window's command table.

void registerDistrib();
