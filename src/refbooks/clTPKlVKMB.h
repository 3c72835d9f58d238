#pragma once
// The book window over qrSelTPklvkmb (read-only).

#include "refbooks/ClassBook.h"

class TfrmTPKlVKMB : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmTPKlVKMB(QWidget* parent = nullptr);
    ~TfrmTPKlVKMB() override;
};

// The window while it is open.
extern TfrmTPKlVKMB* frmTPKlVKMB;

// The picker: Code is Ktpk of the chosen row.
PickResult SelectTPKlVKMB(const QString& Current);
