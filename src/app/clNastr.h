#pragma once
// "Налаштування програми": the requisites of the spending unit, its signatories and the treasury
// body that serves it. The window saves its fields whenever it closes: "OK", "Закрити" and the
// close box first check the field being left (a refused value keeps the window open on it);
// Escape closes at once and keeps the settings of values that have not passed their checks.

#include "data/Settings.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <optional>

class QCloseEvent;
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
    // reported and the window closes all the same. A value changed to one longer than the columns
    // it goes into, or to one its field's check refuses (the window was closed by Escape before
    // the check could pass it), is not taken (said in one box): its setting keeps the value it
    // had. The MFO code is taken only together with the bank name the window showed for it.
    void FormClose();
    // Says in one box which values the fields received are longer than the columns the documents
    // store them in (a settings file written by hand or by another program), and puts the focus
    // on the first of them.
    void reportLongValues();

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
    void closeEvent(QCloseEvent* event) override;

private:
    // A field whose value the documents store, with its key (see storedSettings()).
    struct StoredField {
        QLineEdit* edit;
        QString Settings::*value;
    };
    QVector<StoredField> storedFields() const;
    void attachChecks();
    // The bank book's name for `mfo` (made current there), or nothing when the book has no such code.
    static std::optional<QString> bankName(const QString& mfo);
    // The MFO check of a trimmed code: the refusal, or an empty text and the bank's name in `name`.
    static QString mfoRefusal(const QString& mfo, std::optional<QString>* name);

    QString m_nameMfo;   // the code the shown bank name belongs to
    QString m_shownRiv;  // the levels as the window showed them
    QString m_shownSrk;
};

// Shows the settings window modally and saves it when it closes.
void ShowSettings(QWidget* parent = nullptr);
