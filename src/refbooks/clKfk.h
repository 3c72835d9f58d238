#pragma once
// The book window over dxMemR_ZPF.

#include "refbooks/ClassBook.h"

class TfrmKfk : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmKfk(QWidget* parent = nullptr);
    ~TfrmKfk() override;
    static const QString qrInKfk;
    static const QString qrUpKfk;
};

// The window while it is open.
extern TfrmKfk* frmKfk;

// The picker: Code is Kfk of the chosen row.
PickResult SelectKfk(const QString& Current);
// The book command of the main window.
void ShowKfk(bool toolBar);
