#pragma once
// The help window of the grid-edited books: a fixed text on their commands.

#include <QDialog>

class QPushButton;
class QTextEdit;

class TfrmNdiHlp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNdiHlp(QWidget* parent = nullptr);

    static QString helpText();

    QTextEdit* RichEdit1;
    QPushButton* bCancel;  // "Закрити"
};

// Shows the help window modally.
void ShowNdiHlp();
