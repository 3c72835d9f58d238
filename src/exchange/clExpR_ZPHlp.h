#pragma once
// The help window of the export: a fixed text on the buttons of its tool bar.

#include "refbooks/clNdiHlp.h"

class TfrmExpR_ZPHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmExpR_ZPHlp(QWidget* parent = nullptr);

    static QString helpText();
};

// Shows the help window modally.
void ShowExpR_ZPHlp();
