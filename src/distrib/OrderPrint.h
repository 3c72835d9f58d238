#pragma once
// The print form of an order file for expenditures: a chosen file of orders.

void PrintOrderPr();
