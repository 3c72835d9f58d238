#pragma once
// "Виберіть базу для очищення": the document tables to empty, each kept first as its backup.

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

class TfrmClear : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClear(const QString& dataFolder, QWidget* parent = nullptr);

    // "OK": with a box ticked and the question answered Yes, each ticked table is copied to its
    // backup and replaced by its empty template (under the table's lock, so no row appended
    // meanwhile falls between the two), then the list of cleared tables is shown. The
    // first failure is shown instead and ends the clearing; the tables cleared before it stay
    // cleared. The window closes either way (the button does that after this).
    void btOKClick();

    QCheckBox* cxCheckBox1;  // URZB.dbf
    QCheckBox* cxCheckBox2;  // FINZB.dbf
    QCheckBox* cxCheckBox3;  // QV.dbf
    QCheckBox* cxCheckBox4;  // Vdd.dbf
    QCheckBox* cxCheckBox5;  // Order.dbf
    QCheckBox* cxCheckBox6;  // VddArh.dbf
    QPushButton* btOK;
    QPushButton* btClose;

private:
    QString m_dataFolder;
};
