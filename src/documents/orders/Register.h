#pragma once
// Puts the payment-order windows and the order print into the document register's command table.

void registerPayOrders();
