#include "distrib/DistribPrint.h"

void PrintDistrPr() {}
void PrintDistrPrDb() {}
