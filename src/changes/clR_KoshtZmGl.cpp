/*
 * Binds the shared register window to mainUnitProfile and runs it from a stack object.
 */
#include "changes/clR_KoshtZmGl.h"

TfrmR_KoshtZmGl::TfrmR_KoshtZmGl(QWidget* parent) : TfrmR_KoshtZm(chg::mainUnitProfile(), parent) {}

void ShowR_KoshtZmGl() {
    TfrmR_KoshtZmGl window;
    ShowChangesRegister(window);
}
