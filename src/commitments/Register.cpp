/*
 * Stores three window-opening functions in the register's shared command table, whose entries keep
 * their earlier values until this runs.
 */
#include "commitments/Register.h"

#include "commitments/clCommitFin.h"
#include "commitments/clCommitUr.h"
#include "commitments/clR_ZalDoc.h"
#include "documents/clR_Docum.h"

void registerCommitments() {
    docs::RegisterCommands& c = docs::registerCommands();
    c.EditCommitUr = EditCommitUr;
    c.EditCommitFin = EditCommitFin;
    c.ShowR_ZalDoc = ShowR_ZalDoc;
}
