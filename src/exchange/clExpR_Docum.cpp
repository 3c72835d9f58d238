#include "exchange/clExpR_Docum.h"

void ShowExpR_Docum() {}
