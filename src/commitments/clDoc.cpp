#include "commitments/clDoc.h"

PickResult SelectDoc(MemTable&, const QString&) { return {}; }
