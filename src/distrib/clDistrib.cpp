#include "distrib/clDistrib.h"

void EditDistrib(int) {}
