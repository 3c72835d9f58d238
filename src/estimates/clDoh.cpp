#include "estimates/clDoh.h"

int SelectDoh(int current) { return current; }
