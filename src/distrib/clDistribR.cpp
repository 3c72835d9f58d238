#include "distrib/clDistribR.h"

void EditDistribR(int) {}
