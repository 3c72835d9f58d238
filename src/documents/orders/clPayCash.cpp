/*
 * Binds the shared payment window to cashKind() and runs it for one order.
 */
#include "documents/orders/clPayCash.h"

TfrmPayCash::TfrmPayCash(QWidget* parent) : TfrmPayBase(orders::cashKind(), parent) {}

void EditPayCash(MemTable& DataSet, int Mode) {
    TfrmPayCash window;
    runPayWindow(window, DataSet, Mode);
}
