#pragma once
// The help windows of the registers of changes: by the Ministry's certificates (three sheets) and
// by the main spending unit's certificates (one sheet).

#include "refbooks/clNdiHlp.h"

class TfrmR_KoshtZmHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmR_KoshtZmHlp(QWidget* parent = nullptr);
    static QString helpText();
};

class TfrmR_KoshtZmGHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmR_KoshtZmGHlp(QWidget* parent = nullptr);
    static QString helpText();
};

void ShowR_KoshtZmHlp();
void ShowR_KoshtZmGHlp();
