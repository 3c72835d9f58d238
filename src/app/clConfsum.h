#pragma once
// "Налаштування параметрів": the kind of estimate, whole hryvnias or kopecks, and two names printed
// on individual estimates. The two choices take effect at once; the window saves on closing.

#include <QDialog>

class QCloseEvent;
class QLineEdit;
class QPushButton;
class RadioGroup;

class TfrmConfsum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfsum(QWidget* parent = nullptr);

    void FormActivate();
    // NReg and DVik from the fields, then the four keys into the settings file; a failed write is
    // shown in the application's error box.
    void FormClose();

    RadioGroup* cxRadioGroup2;  // "Вид кошторису" -> Vrosp
    RadioGroup* cxRadioGroup1;  // "Режим введення та друку сум" -> SumK
    QLineEdit* NReg;
    QLineEdit* dvik;
    QPushButton* btClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Shows the window modally and saves it when it closes.
void ShowEstimateSettings(QWidget* parent = nullptr);
