#pragma once
// The viewer of exchange files: the documents of a written file, their delete from the file and their prints.

void ShowImR_Docum();
