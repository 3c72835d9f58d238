/*
 * Hooks the two register windows into the application's table of entry points.
 */
#include "distrib/Register.h"

#include "app/EntryPoints.h"
#include "distrib/clR_Distrib.h"
#include "distrib/clR_Order.h"

void registerDistrib() {
    entryPoints().ShowR_Distrib = ShowR_Distrib;
    entryPoints().ShowR_Order = ShowR_Order;
}
