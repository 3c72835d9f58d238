#pragma once
// The read-only pick window of the departments of one region; the caller loads dxMemR_Vzl before the picker.

#include "refbooks/ClassBook.h"

class TfrmVzl : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmVzl(QWidget* parent = nullptr);
};

// The picker: Code is Vzl of the chosen row (callers also read Namek).
PickResult SelectVzl(const QString& Current);
