#include "distrib/OrderPrint.h"

void PrintOrderPr() {}
