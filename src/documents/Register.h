#pragma once
// Puts the register of documents into the main window's command table.

void registerDocuments();
