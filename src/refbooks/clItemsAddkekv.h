#pragma once
// The add/edit dialog of the book Klstt.dbf.

#include "refbooks/ItemsAdd.h"

class TfrmItemsAddkekv : public TItemsAddBase {
    Q_OBJECT
public:
    explicit TfrmItemsAddkekv(MemTable& cache, QWidget* parent = nullptr);
};

// Adds a row to `cache` (mode 1) or changes its current row (mode 0).
void EditItemsAddkekv(MemTable& cache, int mode);
