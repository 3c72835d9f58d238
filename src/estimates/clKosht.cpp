#include "estimates/clKosht.h"

void EditKosht(int) {}
