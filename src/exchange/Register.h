#pragma once
// Puts the export, the viewer of exchange files and the document search into the main window's
// command table.

void registerExchange();
