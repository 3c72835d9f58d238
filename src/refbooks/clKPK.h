#pragma once
// The book window over dxMemR_ZPP.

#include "refbooks/ClassBook.h"

class TfrmKPK : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmKPK(QWidget* parent = nullptr);
    ~TfrmKPK() override;
    static const QString qrInKPK;
    static const QString qrUpKPK;
};

// The window while it is open.
extern TfrmKPK* frmKPK;

// The picker: Code is Kpk of the chosen row.
PickResult SelectKPK(const QString& Current);
// The book command of the main window.
void ShowKPK(bool toolBar);
