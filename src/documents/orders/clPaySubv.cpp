/*
 * Binds the shared payment window to transferKind() and runs it for one order.
 */
#include "documents/orders/clPaySubv.h"

TfrmPaySubv::TfrmPaySubv(QWidget* parent) : TfrmPayBase(orders::transferKind(), parent) {}

void EditPaySubv(MemTable& DataSet, int Mode) {
    TfrmPaySubv window;
    runPayWindow(window, DataSet, Mode);
}
