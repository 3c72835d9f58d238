#pragma once
// The book window over dxMemKvkMB.

#include "refbooks/ClassBook.h"

class TfrmKvkmb : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmKvkmb(QWidget* parent = nullptr);
    ~TfrmKvkmb() override;
    static const QString qrInKvk;
    static const QString qrUpKvk;
};

// The window while it is open.
extern TfrmKvkmb* frmKvkmb;

// The picker: Code is Kvk of the chosen row.
PickResult SelectKvkmb(const QString& Current);
// The book command of the main window.
void ShowKvkmb(bool toolBar);
