#pragma once
// The register of the plan of use of budget funds: the rows of one appropriation-level code.

void ShowR_PlanV();
