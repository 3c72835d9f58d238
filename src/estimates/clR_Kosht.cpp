#include "estimates/clR_Kosht.h"

void ShowR_Kosht() {}
