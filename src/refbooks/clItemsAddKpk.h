#pragma once
// The add/edit dialog of the book Pklvid.dbf.

#include "refbooks/ItemsAdd.h"

class TfrmItemsAddKpk : public TItemsAddBase {
    Q_OBJECT
public:
    explicit TfrmItemsAddKpk(MemTable& cache, QWidget* parent = nullptr);

    void fillFromCache() override;

    QLineEdit* kfk;  // "КФК"

protected:
    bool checkFields() override;
    void addParams(QVariantMap& params) const override;
    void setCacheExtra() override;
};

// Adds a row to `cache` (mode 1) or changes its current row (mode 0).
void EditItemsAddKpk(MemTable& cache, int mode);
