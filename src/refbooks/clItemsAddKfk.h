#pragma once
// The add/edit dialog of the book Klvid.dbf.

#include "refbooks/ItemsAdd.h"

class TfrmItemsAddKfk : public TItemsAddBase {
    Q_OBJECT
public:
    explicit TfrmItemsAddKfk(MemTable& cache, QWidget* parent = nullptr);
};

// Adds a row to `cache` (mode 1) or changes its current row (mode 0).
void EditItemsAddKfk(MemTable& cache, int mode);
