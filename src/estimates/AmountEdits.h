#pragma once
// The annual amounts of an estimate row (or of its change) on an entry window: the general fund,
// the special fund's own receipts (S101..S104 making SUTVS, S201..S203 making SUTVD), other
// receipts, and the special fund's total SUTVSG. The windows keep their editors; this names them
// once for the steps every such window takes.

class MemTable;
class MoneyEdit;
class QGridLayout;

namespace est {

struct AmountEdits {
    MoneyEdit *SUTVG, *SUTVSG, *SUTVS, *S101, *S102, *S103, *S104, *SUTVD, *S201, *S202, *S203, *SUTVI;

    // Makes the sums follow their parts as they change (typed, left or set): SUTVS and SUTVD their
    // receipts, SUTVSG those two and the other receipts. A window calls it once, on building. Only a
    // change moves a sum: a part entered and left as it was leaves a stored sum as the row holds it.
    void follow() const;
    // Every amount from the row's columns of the same names, the sums as the row holds them.
    void fill(const MemTable& row) const;
    // Every amount written into the row's columns as the window shows it (the sums follow their
    // parts, so they are what the parts make once a part was changed); the monthly columns SUTVR,
    // SUTV1..12 get 0.
    void write(MemTable& row) const;
    void clear() const;
    // Lays the editors out from `row` of a six-column grid: the two funds, the groups of own
    // receipts, and "Інші надходження" on the row it returns (column 2 is free for a button).
    int layOut(QGridLayout* g, int row) const;
};

}  // namespace est
