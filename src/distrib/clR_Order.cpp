#include "distrib/clR_Order.h"

void ShowR_Order() {}
