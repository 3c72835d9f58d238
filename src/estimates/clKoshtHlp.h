#pragma once
// The help on the estimates menu: what the estimates part of the program does, the order of work
// and how data are entered.

#include "refbooks/clNdiHlp.h"

class TfrmKoshtHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmKoshtHlp(QWidget* parent = nullptr);
    static QString helpText();
};

void ShowKoshtHlp();
