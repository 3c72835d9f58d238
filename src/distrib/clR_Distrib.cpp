#include "distrib/clR_Distrib.h"

void ShowR_Distrib() {}
