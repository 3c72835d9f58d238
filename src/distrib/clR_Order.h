#pragma once
// The register of orders for expenditures of the local budget.

void ShowR_Order();
