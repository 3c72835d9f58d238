#include "documents/orders/clR_ZPRPrint.h"

void PrintPayOrderRegister(const QString&, const QString&) {}
