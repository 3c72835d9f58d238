/*
 * Shows the rows of dxMemR_Uzl for choosing: the constructor describes three columns to
 * TClassBook, and SelectUzl runs a temporary window and returns the row picked by its Uzl code.
 */
#include "refbooks/clUzl.h"

#include "data/clDm.h"

namespace {
// Works on a copy, so the column must be taken from the return value.
GridColumn centred(GridColumn c) {
    c.alignment = Qt::AlignCenter;
    return c;
}
// The heading is centred by the grid for every column; the cells stay as they are.
GridColumn centredHeading(GridColumn c) { return c; }
}  // namespace

TfrmUzl::TfrmUzl(QWidget* parent)
    : TClassBook(dm->dxMemR_Uzl, QStringLiteral("Довідник ГУЗЛВ"), {
        centred(classColumn(QStringLiteral("Uzl"), QStringLiteral("Код ГУЗЛВ"), 80, true)),
        centredHeading(classColumn(QStringLiteral("Namek"), QStringLiteral("Назва ГУЗЛВ"), 300, false, GridColumn::Text)),
        classColumn(QStringLiteral("kokpo"), QStringLiteral("ЄДРПОУ"), 100, true, GridColumn::Text)},
                 Dialog(), QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmUzl"));
}

PickResult SelectUzl(const QString& Current) {
    TfrmUzl window;
    return runPicker(window, QStringLiteral("Uzl"), Current);
}
