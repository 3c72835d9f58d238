#pragma once
// The picker of a legal commitment over a list the caller built; Code is the chosen NDOC, empty on
// cancel.

#include "refbooks/clBookFrame.h"

class MemTable;

// What the two commitment pickers share: a read-only grid over the caller's list in pick mode; OK,
// a double click or Enter confirms the row, "Закрити" and Esc close without confirming. Columns the
// list lacks stay empty (the number button's list has no remainders).
class TCommitPicker : public TBookFrame {
    Q_OBJECT
public:
    TCommitPicker(MemTable& list, const QString& caption, QWidget* parent = nullptr);

    // Runs the window modally: Code is `codeField` of the list's current row when confirmed, else
    // the empty text. The list stays on the row the user was on.
    PickResult pick(const QString& codeField);

    // A read-only column; money shows ",0.00;-,0.00", in the cells and in the footer.
    static GridColumn column(const QString& field, const QString& caption, int width,
                             GridColumn::Kind kind = GridColumn::Text, bool footerSum = false);
};

class TfrmDoc : public TCommitPicker {
    Q_OBJECT
public:
    TfrmDoc(MemTable& list, const QString& account, QWidget* parent = nullptr);
};

PickResult SelectDoc(MemTable& list, const QString& account);
