#include "documents/orders/clPayOther.h"

void EditPayOther(MemTable&, int) {}
