#pragma once
// The picker of a financial commitment over a list the caller built; Code is the chosen NDOCF,
// empty on cancel.

#include "refbooks/clBookFrame.h"

class MemTable;

PickResult SelectFinzb(MemTable& list, const QString& account);
