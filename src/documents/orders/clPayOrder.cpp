/*
 * Binds the shared payment window to expenditureKind() and runs it for one order.
 */
#include "documents/orders/clPayOrder.h"

TfrmPayOrder::TfrmPayOrder(QWidget* parent) : TfrmPayBase(orders::expenditureKind(), parent) {}

void EditPayOrder(MemTable& DataSet, int Mode) {
    TfrmPayOrder window;
    runPayWindow(window, DataSet, Mode);
}
