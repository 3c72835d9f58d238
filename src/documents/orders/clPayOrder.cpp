#include "documents/orders/clPayOrder.h"

void EditPayOrder(MemTable&, int) {}
void EditPayOther(MemTable&, int) {}
void EditPayCash(MemTable&, int) {}
void EditPaySubv(MemTable&, int) {}
