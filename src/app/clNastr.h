#pragma once
// "Налаштування програми": the requisites of the spending unit, its signatories and the treasury
// body that serves it. The window saves whatever its fields hold whenever it closes.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

class TfrmNastr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNastr(QWidget* parent = nullptr);

    // The fields receive the settings (the lists their stored character).
    void FormActivate();
    // The fields go into the settings and the sixteen keys into the settings file; a failure is
    // reported and the window closes all the same.
    void FormClose();

    static const QString kWriteError;

    // Section "Розпорядник коштів".
    QLineEdit* NameR;
    QLineEdit* Edrpou;
    QLineEdit* pker;
    QLineEdit* ker;
    QLineEdit* pbuh;
    QLineEdit* buh;
    QComboBox* cxRiv;
    QComboBox* cxSrk;
    QLineEdit* vik;
    QLineEdit* pkeru;
    QLineEdit* keru;
    // Section "Орган Варнейства".
    QLineEdit* cxObl;
    QLineEdit* NameK;
    QLineEdit* EdrpouK;
    QLineEdit* MFOA;
    QLineEdit* NameA;

    QPushButton* btOk;
    QPushButton* btClose;
    QStatusBar* sb;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachChecks();
};

// Shows the settings window modally and saves it when it closes.
void ShowSettings(QWidget* parent = nullptr);
