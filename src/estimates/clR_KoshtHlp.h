#pragma once
// The estimates register's help: its two tabs, its tool buttons and how rows are entered.

#include "refbooks/clNdiHlp.h"

class TfrmR_KoshtHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmR_KoshtHlp(QWidget* parent = nullptr);
    static QString helpText();
};

// Shows the register's help window modally.
void ShowR_KoshtHlp();
