#pragma once
// What the payment-order windows ask of the tables, without widgets: the number lookup, the
// remainders of a financial commitment, the commitment lookups, the commitment chooser's list, and
// the purpose builders.
