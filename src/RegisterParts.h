#pragma once
// Every part of the program fills its entries into the main window's command table: the program
// at start and the test that opens every window call this one list, so neither can miss a part.
#include "changes/Register.h"
#include "commitments/Register.h"
#include "distrib/Register.h"
#include "documents/Register.h"
#include "documents/orders/Register.h"
#include "estimates/Register.h"
#include "exchange/Register.h"
#include "plans/Register.h"
#include "refbooks/Register.h"

inline void registerEveryPart() {
    registerRefbooks();
    registerDocuments();
    registerCommitments();
    registerPayOrders();
    registerExchange();
    registerEstimates();
    registerDistrib();
    registerChanges();
    registerPlans();
}
