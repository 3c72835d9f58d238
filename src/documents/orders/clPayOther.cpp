/*
 * Binds the shared payment window to otherKind() and runs it for one order.
 */
#include "documents/orders/clPayOther.h"

TfrmPayOther::TfrmPayOther(QWidget* parent) : TfrmPayBase(orders::otherKind(), parent) {}

void EditPayOther(MemTable& DataSet, int Mode) {
    TfrmPayOther window;
    runPayWindow(window, DataSet, Mode);
}
