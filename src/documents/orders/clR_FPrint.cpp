#include "documents/orders/clR_FPrint.h"

void PrintCommitFinRegister(const QString&, const QString&) {}
