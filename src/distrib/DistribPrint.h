#pragma once
// The print forms of a distribution file: a chosen file of distributions printed as the bank's
// form, one for the local and one for the state budget.

void PrintDistrPr();
void PrintDistrPrDb();
