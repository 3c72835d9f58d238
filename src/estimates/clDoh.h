#pragma once
// The picker of an income (financing) code over dm->dxMemR_DF; gives the chosen code, or the given one on cancel.

#include "refbooks/clBookFrame.h"

// The list of the code book the caller put into dm->dxMemR_DF (Kr, Namep), in pick mode: a
// double click, Enter or "OK" confirms the row, "Закрити" cancels. The list stays on the row the
// user was on either way.
class TfrmDoh : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmDoh(QWidget* parent = nullptr);
};

int SelectDoh(int current);
