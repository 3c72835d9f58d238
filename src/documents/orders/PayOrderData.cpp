#include "documents/orders/PayOrderData.h"
