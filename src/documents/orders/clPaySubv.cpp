#include "documents/orders/clPaySubv.h"

void EditPaySubv(MemTable&, int) {}
