#include "estimates/clR_KoshtUz.h"

void ShowR_KoshtUz() {}
