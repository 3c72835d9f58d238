#pragma once
// The register of changes of the estimate and the monthly plan by the Ministry's certificates.

void ShowR_KoshtZm();
