#pragma once
// The add/edit dialog of the book Kvk_Mb.dbf.

#include "refbooks/ItemsAdd.h"

class TfrmItemsAddKvkMb : public TItemsAddBase {
    Q_OBJECT
public:
    explicit TfrmItemsAddKvkMb(MemTable& cache, QWidget* parent = nullptr);
};

// Adds a row to `cache` (mode 1) or changes its current row (mode 0).
void EditItemsAddKvkMb(MemTable& cache, int mode);
