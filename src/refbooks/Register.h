#pragma once
// Puts the book windows of this library into the main window's command table.

void registerRefbooks();
