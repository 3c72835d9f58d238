#pragma once
// The help of the other receipts editor.

#include "refbooks/clNdiHlp.h"

// The books' help window with the read-only text of the other receipts editor.
class TfrmSutvfHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmSutvfHlp(QWidget* parent = nullptr);

    static QString helpText();
};

// Shows the help window modally.
void ShowSutvfHlp();
