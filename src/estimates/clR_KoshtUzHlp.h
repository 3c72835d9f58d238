#pragma once
// The refined estimate's help: its sheet and what each tool button does.

#include "refbooks/clNdiHlp.h"

class TfrmR_KoshtUzHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmR_KoshtUzHlp(QWidget* parent = nullptr);
    static QString helpText();
};

// Shows the help window modally.
void ShowR_KoshtUzHlp();
