#pragma once
// The book window over dxMemR_ZppMb.

#include "refbooks/ClassBook.h"

class TfrmKpkMb : public TClassBook {
    Q_OBJECT
public:
    explicit TfrmKpkMb(QWidget* parent = nullptr);
    ~TfrmKpkMb() override;
    static const QString qrInKpkMb;
    static const QString qrUpKpkMb;
};

// The window while it is open.
extern TfrmKpkMb* frmKpkMb;

// The picker: Code is Kpk of the chosen row.
PickResult SelectKpkMb(const QString& Current);
// The book command of the main window.
void ShowKpkMb(bool toolBar);
