#pragma once
// The book window over dxMemR_ZPK.

#include "refbooks/ClassBook.h"

class TfrmKEKVn : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmKEKVn(QWidget* parent = nullptr);
    ~TfrmKEKVn() override;
    static const QString qrInKekv;
    static const QString qrUpKekv;
};

// The window while it is open.
extern TfrmKEKVn* frmKEKVn;

// The picker: Code is Kekv of the chosen row.
PickResult SelectKEKVn(const QString& Current);
// The book command of the main window.
void ShowKEKVn(bool toolBar);
