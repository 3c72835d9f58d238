#include "xlreport/GrUt.h"

#include <QHeaderView>
#include <QTableView>

void FitLastColumn(QTableView* grid, int index) {
    if (!grid)
        return;
    QHeaderView* header = grid->horizontalHeader();
    const int count = header->count();
    int column = index;
    if (column < 0)
        for (int c = count - 1; c >= 0 && column < 0; --c)
            if (!header->isSectionHidden(c))
                column = c;
    if (column < 0 || column >= count || header->isSectionHidden(column))
        return;
    // Section sizes already hold the grid lines, so nothing more is taken off for them.
    int left = grid->viewport()->width();
    for (int c = 0; c < count; ++c)
        if (c != column && !header->isSectionHidden(c))
            left -= header->sectionSize(c);
    if (left >= 0)
        header->resizeSection(column, left);
}
