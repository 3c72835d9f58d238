#include "documents/orders/clPayOrder.h"

void EditPayOrder(MemTable&, int) {}
