#pragma once
// The register of changes by the main spending unit's certificates: the register window of
// clR_KoshtZm.h on the main spending unit's profile (change tables Zmgl?_gg.dbf, other receipts
// Zmnvg_gg.dbf, modes 11 and 12, a single grid, no certificates of its own, no check).

#include "changes/clR_KoshtZm.h"

class TfrmR_KoshtZmGl : public TfrmR_KoshtZm {
    Q_OBJECT
public:
    explicit TfrmR_KoshtZmGl(QWidget* parent = nullptr);
};

// Opens the register modally from the main window and frees it when it closes.
void ShowR_KoshtZmGl();
