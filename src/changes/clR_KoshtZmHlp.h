#pragma once
// The help windows of the registers of changes.

void ShowR_KoshtZmHlp();
void ShowR_KoshtZmGHlp();
