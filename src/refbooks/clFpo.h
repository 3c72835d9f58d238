#pragma once
// The network of spending units (Fpo.dbf in the data folder, cache dxMemR_FPO): read only, for
// browsing from the menu of books and for choosing a spending unit.

#include "refbooks/clBookFrame.h"

class TfrmFpo : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmFpo(QWidget* parent = nullptr);

    // Pick mode: whole rows; Enter and OK confirm, a double click does nothing.
    void setPickMode();

    void BitBtn2Click();  // OK

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The spending-unit picker: Code is Kpol of the chosen row ("0" when it has none); the cache stays
// on the chosen row, so callers read Npo, Kokpo and the rest from it. The caller loads the cache.
PickResult SelectFpo(const QString& Current);

// The book command of the main window (browsing only).
void ShowFpo(bool toolBar);
