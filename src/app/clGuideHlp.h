#pragma once
// The guide beside the program (help.html) in a window of the program's own, for a desktop that
// cannot open it (no browser or launcher is set up): a text browser over the file, whose links
// within the guide are followed in the window and whose other links go to the desktop. Esc or
// "Закрити" closes it.

#include <QDialog>

class QPushButton;
class QTextBrowser;
class QUrl;

class TfrmGuideHlp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGuideHlp(const QString& path, QWidget* parent = nullptr);

    // A link of the guide: a place in it or another local file is shown here, anything else (a web
    // address) is handed to the desktop.
    void followLink(const QUrl& link);

    QTextBrowser* Memo1;
    QPushButton* BitBtn1;  // "Закрити"
};
