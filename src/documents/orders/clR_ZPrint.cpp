#include "documents/orders/clR_ZPrint.h"

void PrintCommitUrRegister(const QString&, const QString&) {}
