#pragma once
// The help windows of the exchange-file viewer, one per page: a fixed text on its commands.

#include "refbooks/clNdiHlp.h"

// The books' help window with a read-only text of one page of the viewer.
class TfrmImR_ZUHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmImR_ZUHlp(QWidget* parent = nullptr);
    static QString helpText();
};

class TfrmImR_ZFHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmImR_ZFHlp(QWidget* parent = nullptr);
    static QString helpText();
};

class TfrmImR_ZPHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    explicit TfrmImR_ZPHlp(QWidget* parent = nullptr);
    static QString helpText();
};

// Each shows its help window modally.
void ShowImR_ZUHlp();
void ShowImR_ZFHlp();
void ShowImR_ZPHlp();
