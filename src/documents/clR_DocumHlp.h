#pragma once
// The help windows of the document register, one per tab: a fixed text on its commands.

#include "refbooks/clNdiHlp.h"

// The books' help window with a read-only text of the register.
class TfrmR_DocumHlp : public TfrmNdiHlp {
    Q_OBJECT
public:
    TfrmR_DocumHlp(const QString& name, const QString& html, QWidget* parent = nullptr);
};

// The texts, by tab: legal commitments, financial commitments, payment orders.
QString registerLegalHelp();
QString registerFinancialHelp();
QString registerOrdersHelp();

// Each shows its help window modally (named frmR_ZUHlp, frmR_ZFHlp, frmR_ZPHlp).
void ShowR_ZUHlp();
void ShowR_ZFHlp();
void ShowR_ZPHlp();
