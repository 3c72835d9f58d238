/*
 * Stores the function that opens the register in the entry-point table.
 */
#include "documents/Register.h"

#include "app/EntryPoints.h"
#include "documents/clR_Docum.h"

void registerDocuments() { entryPoints().ShowR_Docum = ShowR_Docum; }
