#include "documents/orders/clR_ZPDPrint.h"

void PrintPayOrder(MemTable&) {}
void PrintPayOrdersFile(const QString&, const QString&) {}
