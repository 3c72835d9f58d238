#pragma once
// The help windows of the document register, one per tab: a fixed text on its commands.

#include <QDialog>

class QPushButton;
class QTextEdit;

class TfrmR_DocumHlp : public QDialog {
    Q_OBJECT
public:
    TfrmR_DocumHlp(const QString& name, const QString& html, QWidget* parent = nullptr);

    QTextEdit* RichEdit1;
    QPushButton* bCancel;  // "Закрити"
};

// The texts, by tab: legal commitments, financial commitments, payment orders.
QString registerLegalHelp();
QString registerFinancialHelp();
QString registerOrdersHelp();

// Each shows its help window modally (named frmR_ZUHlp, frmR_ZFHlp, frmR_ZPHlp).
void ShowR_ZUHlp();
void ShowR_ZFHlp();
void ShowR_ZPHlp();
