#pragma once
// The entry dialog of a distribution row for the network level 1: a recipient of the network of a
// regional department, with no payment type, district department, bank or account; the amount
// always counts as payment of accounts.

#include "distrib/clDistribBase.h"

class TfrmDistribR : public TfrmDistribBase {
    Q_OBJECT
public:
    explicit TfrmDistribR(QWidget* parent = nullptr);
    ~TfrmDistribR() override;

    void prefill() override;

    void acClearExecute() override;
    QStringList faults() override;
    // The faults raised as one error (nothing when there is none).
    void ValidateDistribR() { raiseFaults(); }

    QString cxKpkExit();
    QString cxUzlExit();
    QString cxKpolExit() { return kpolExit(true); }
    QString cxCodeExit() { return codeExit(); }
    QString cxPolutExit();
    // The KEKV edit is taken as committed when the field is left: its name, or the box of a code
    // missing from the book.
    void cxKekvCommitted();

protected:
    std::vector<CodeRecheck> codeRechecks() override;
    void fillRow(MemTable& row) override;

private:
    void layOut();
};

void EditDistribR(int Mode);
