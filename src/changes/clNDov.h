#pragma once
// The certificate pickers. Both report the user's decision in settings().DialogConfirmed, which
// their callers read after the window has closed.
//
// TfrmNDov picks one certificate for a report from the caller's set (columns Nr, Nom, Dat, Sk);
// the set stays on the chosen row. TfrmNdovW marks any number of certificates of dm->dxMemNDov
// (Op 4 marked, 0 not) for writing to or reading from an exchange file.

#include "refbooks/clBookFrame.h"

class TfrmNDov : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmNDov(MemTable& query, QWidget* parent = nullptr);
    // OK, a double click or Enter on a row: confirmed.
    void acOkExecute();
};

class TfrmNdovW : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmNdovW(MemTable& marks, QWidget* parent = nullptr);
    // "Вибір" and a double click: the current row's mark turns over (4 -> 0, 0 or empty -> 4, any
    // other value stays), posted at once.
    void acSelectExecute();
    void acOkExecute();
    QToolButton* tbSelect;  // "Вибір"
    QToolButton* tbExit;    // "Вихід"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The number of the chosen certificate, or "" when the window was closed.
QString SelectNDov(MemTable& query);
void SelectNDovW(MemTable& marks);
