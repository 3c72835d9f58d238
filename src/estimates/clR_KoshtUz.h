#pragma once
// The refined estimate: the estimate of the year with the changes by certificates added to it.

void ShowR_KoshtUz();
