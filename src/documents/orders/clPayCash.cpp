#include "documents/orders/clPayCash.h"

void EditPayCash(MemTable&, int) {}
