#pragma once
// Puts the commitment windows into the document register's command table.

void registerCommitments();
