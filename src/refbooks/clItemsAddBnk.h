#pragma once
// The add dialog of the banks book: MFO, name and Ncks; it stays open after every "OK".

#include <QDialog>

class MemTable;
class QLineEdit;
class QPushButton;

class TfrmItemsAddBnk : public QDialog {
    Q_OBJECT
public:
    TfrmItemsAddBnk(MemTable& cache, QWidget* parent = nullptr);

    static const QString qrInBnk;

    // "OK": checks, refuses a bank already in the book, inserts, then appends to the cache.
    void BitBtn2Click();

    QLineEdit* Mfo;
    QLineEdit* Naz;
    QLineEdit* Ncks;
    QPushButton* BitBtn2;  // "OK"
    QPushButton* bCancel;  // "Закрити"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MemTable& m_cache;
};

// Runs the add dialog over the bank cache (FormMode := mode).
void EditItemsAddBnk(MemTable& cache, int mode);
