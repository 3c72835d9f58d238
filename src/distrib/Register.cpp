#include "distrib/Register.h"

#include "app/EntryPoints.h"
#include "distrib/clR_Distrib.h"

void registerDistrib() { entryPoints().ShowR_Distrib = ShowR_Distrib; }
