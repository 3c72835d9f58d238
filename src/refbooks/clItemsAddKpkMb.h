#pragma once
// The add/edit dialog of the programmes of local budgets (PklvidMb.dbf). The 7-digit code is
// composed: the budget's KVK, the responsible executor (one character) and the typical programme
// code (four), which must be one of the typical programme book; leaving that field takes the typical
// programme's names.

#include "refbooks/ItemsAdd.h"

class ButtonEdit;
class QComboBox;

class TfrmItemsAddKpkMb : public TItemsAddBase {
    Q_OBJECT
public:
    explicit TfrmItemsAddKpkMb(MemTable& cache, QWidget* parent = nullptr);

    void fillFromCache() override;
    // The executor: the KVK is the budget's and shown only.
    QWidget* firstField() const override;
    // The add-mode opening: the current budget's KVK.
    void showBudgetKvk();

    // Leaving the typical code: the error text, or empty when the code was taken.
    QString cxTKpkExit();
    void cxVvExit();
    void cxTKpkPropertiesButtonClick();
    // cxkpk := cxkvk (at its two digits) + executor + typical code.
    void compose();

    QLineEdit* cxkvk;    // display only
    QComboBox* cxVv;     // "1".."9", typed text accepted
    ButtonEdit* cxTKpk;  // the typical code, with the picker
    QLineEdit* cxkpk;    // the composed code, display only

protected:
    bool checkFields() override;
    QString codeText() const override;
};

void EditItemsAddKpkMb(MemTable& cache, int mode);
