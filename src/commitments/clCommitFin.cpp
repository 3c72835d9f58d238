#include "commitments/clCommitFin.h"

void EditCommitFin(MemTable&, int) {}
