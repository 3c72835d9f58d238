#pragma once
// The search of documents by period, fund and optional criteria.

void ShowFndR_Docum();
