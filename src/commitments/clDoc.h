#pragma once
// The picker of a legal commitment over a list the caller built; Code is the chosen NDOC, empty on
// cancel.

#include "refbooks/clBookFrame.h"

class MemTable;

PickResult SelectDoc(MemTable& list, const QString& account);
