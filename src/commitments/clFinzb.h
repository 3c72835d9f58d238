#pragma once
// The picker of a financial commitment over a list the caller built; Code is the chosen NDOCF,
// empty on cancel.

#include "commitments/clDoc.h"

class MemTable;

// The window of the picker: a read-only grid over the caller's list, in pick mode; columns the
// list lacks stay empty.
class TfrmFinzb : public TCommitPicker {
    Q_OBJECT
public:
    TfrmFinzb(MemTable& list, const QString& account, QWidget* parent = nullptr);
};

PickResult SelectFinzb(MemTable& list, const QString& account);
