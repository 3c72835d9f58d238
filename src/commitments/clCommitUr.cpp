#include "commitments/clCommitUr.h"

void EditCommitUr(MemTable&, int) {}
