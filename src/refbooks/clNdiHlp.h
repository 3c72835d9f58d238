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

protected:
    // The same window under another name, with another text, read-only or not (the other help
    // windows of the program are built this way).
    TfrmNdiHlp(const QString& name, const QString& html, bool readOnly, QWidget* parent);
};

// Shows the help window modally.
void ShowNdiHlp();
