#include "exchange/clFndR_Docum.h"

void ShowFndR_Docum() {}
