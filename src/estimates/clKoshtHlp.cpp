/*
 * Defines ShowKoshtHlp with an empty body, so a call returns at once.
 */
#include "estimates/clKoshtHlp.h"

void ShowKoshtHlp() {}
