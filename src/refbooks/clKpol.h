#pragma once
// The spending-unit picker over a list the caller has just queried (Kpol, Npopr, Kvk, Uzl, Vzl).
// Only "OK" confirms: Enter in the grid just moves the focus on.

#include "refbooks/clBookFrame.h"

class TfrmKpol : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmKpol(MemTable& query, QWidget* parent = nullptr);
};

// The chosen row's Kpol; 0 when the user did not confirm or the row has no Kpol. The query stays
// on the row the user was on.
qint64 SelectKpol(MemTable& query);
