/*
 * Assigns the three exchange windows' openers to entryPoints(), so registerExchange must run
 * before those entries are called.
 */
#include "exchange/Register.h"

#include "app/EntryPoints.h"
#include "exchange/clExpR_Docum.h"
#include "exchange/clFndR_Docum.h"
#include "exchange/clImR_Docum.h"

void registerExchange() {
    entryPoints().ShowExpR_Docum = ShowExpR_Docum;
    entryPoints().ShowImR_Docum = ShowImR_Docum;
    entryPoints().ShowFndR_Docum = ShowFndR_Docum;
}
