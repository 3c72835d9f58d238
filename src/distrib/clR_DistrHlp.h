#pragma once
// The distribution register's help: its buttons and the order of entry in the entry dialog.

#include "refbooks/clNdiHlp.h"

class TfrmR_DistrHlp : public TfrmNdiHlp {
public:
    explicit TfrmR_DistrHlp(QWidget* parent = nullptr);
    static QString helpText();
};

// Shows the register's help window modally.
void ShowR_DistrHlp();
