#include "commitments/clFinzb.h"

PickResult SelectFinzb(MemTable&, const QString&) { return {}; }
