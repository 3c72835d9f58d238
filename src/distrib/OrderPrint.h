#pragma once
// The print form of an order file for expenditures: a chosen file of orders.

// Asks for the file, reads it where it lies with the names of its codes from the books, and
// previews it. A cancelled choice and an empty file show nothing; a file that cannot be read, is
// not an order file, or a missing book shows distr::kPrintLoadError and opens no preview. Nothing
// is written anywhere.
void PrintOrderPr();
