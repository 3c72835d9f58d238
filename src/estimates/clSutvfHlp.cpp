/*
 * Gives ShowSutvfHlp an empty body: a call returns at once.
 */
#include "estimates/clSutvfHlp.h"

void ShowSutvfHlp() {}
