#include "changes/clR_KoshtZmHlp.h"

void ShowR_KoshtZmHlp() {}
void ShowR_KoshtZmGHlp() {}
