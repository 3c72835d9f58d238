#pragma once
// The help of the other receipts editor.


void ShowSutvfHlp();
