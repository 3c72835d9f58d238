#include "changes/clR_KoshtZm.h"

void ShowR_KoshtZm() {}
