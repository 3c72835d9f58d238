#include "exchange/clImR_Docum.h"

void ShowImR_Docum() {}
