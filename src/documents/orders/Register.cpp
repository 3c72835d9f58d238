/*
 * Assigns five entries of the shared command table through a reference, so a second call merely
 * sets the same values again and the other entries stay untouched.
 */
#include "documents/orders/Register.h"

#include "documents/clR_Docum.h"
#include "documents/orders/clPayCash.h"
#include "documents/orders/clPayOrder.h"
#include "documents/orders/clPayOther.h"
#include "documents/orders/clPaySubv.h"
#include "documents/orders/clR_ZPDPrint.h"

void registerPayOrders() {
    docs::RegisterCommands& c = docs::registerCommands();
    c.EditPayOrder = EditPayOrder;
    c.EditPayOther = EditPayOther;
    c.EditPayCash = EditPayCash;
    c.EditPaySubv = EditPaySubv;
    c.PrintPayOrder = PrintPayOrder;
}
