#pragma once
// The read-only pick window of the main regional treasury departments (rows of Uzl.dbf with Vzl = 0).

#include "refbooks/ClassBook.h"

class TfrmUzl : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmUzl(QWidget* parent = nullptr);
};

// The picker: Code is Uzl of the chosen row (callers also read Namek).
PickResult SelectUzl(const QString& Current);
