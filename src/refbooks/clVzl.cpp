/*
 * Shows whatever rows dxMemR_Vzl holds at the time, with four columns described to TClassBook;
 * SelectVzl runs a temporary window and returns the choice by Vzl, not by the Uzl shown beside it.
 */
#include "refbooks/clVzl.h"

#include "data/clDm.h"

namespace {
// The argument is a copy, so the centring exists just in the returned column.
GridColumn centred(GridColumn c) {
    c.alignment = Qt::AlignCenter;
    return c;
}
// The heading is centred by the grid for every column; the cells stay as they are.
GridColumn centredHeading(GridColumn c) { return c; }
}  // namespace

TfrmVzl::TfrmVzl(QWidget* parent)
    : TClassBook(dm->dxMemR_Vzl, QStringLiteral("Довідник УЗЛ"), {
        centred(classColumn(QStringLiteral("Uzl"), QStringLiteral("Код ГУЗЛВ"), 80, false)),
        centred(classColumn(QStringLiteral("Vzl"), QStringLiteral("Код УЗЛ"), 80, true)),
        centredHeading(classColumn(QStringLiteral("Namek"), QStringLiteral("Назва УЗЛ"), 300, false, GridColumn::Text)),
        classColumn(QStringLiteral("kokpo"), QStringLiteral("ЄДРПОУ"), 100, true, GridColumn::Text)},
                 Dialog(), QStringLiteral("ToolButton2"), QStringLiteral("ToolButton3"), parent) {
    setObjectName(QStringLiteral("frmVzl"));
}

PickResult SelectVzl(const QString& Current) {
    TfrmVzl window;
    return runPicker(window, QStringLiteral("Vzl"), Current);
}
