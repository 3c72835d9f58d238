#pragma once
// The help window of the document search: a fixed read-only text on its buttons and parameters.

#include "refbooks/clNdiHlp.h"

class TfrmFndHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmFndHlp(QWidget* parent = nullptr);

    static QString helpText();
};

// Shows the help window modally (named frmFndHlp) and frees it.
void ShowFndHlp();
