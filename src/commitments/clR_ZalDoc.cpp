#include "commitments/clR_ZalDoc.h"

void ShowR_ZalDoc(int) {}
