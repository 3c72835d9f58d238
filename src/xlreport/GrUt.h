#pragma once
// Grid helpers of the report library.

class QTableView;

// Widens a column of the grid to fill what the other visible columns leave of the grid's width;
// index -1 means the last visible column. Nothing changes when that column is hidden or the
// others already take the whole width.
void FitLastColumn(QTableView* grid, int index = -1);
