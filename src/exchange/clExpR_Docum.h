#pragma once
// The export of the marked documents of a day and an account to exchange files on the medium.

void ShowExpR_Docum();
