#pragma once
// The debit side of distributions (AccDistr.dbf, cache dxMemAccD): the accounts of opened
// allocations, keyed by account. Its checks report every rule that fails, one per line.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

class TfrmAccD : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmAccD(QWidget* parent = nullptr);

    static const QString qrInACC;
    static const QString qrUpTag;
    static const QString qrDelAccD;
    static const QStringList qrUpAccD;

    // Commands.
    void ToolButton3Click();  // Add; the new row's first cell gets the focus
    void ToolButton5Click();  // Delete
    void BitBtn2Click() { Ok(); }
    void ToolButton6Click();
    void cxSkPropertiesButtonClick();
    void cxKpkPropertiesButtonClick();

    QToolButton* ToolButton1;  // "Вибір": hidden
    QToolButton* ToolButton2;  // hidden
    QToolButton* ToolButton3;  // Add
    QToolButton* ToolButton4;  // "Змінити": hidden
    QToolButton* ToolButton5;  // Delete
    QToolButton* ToolButton6;  // help
    QToolButton* ToolButton7;  // hidden
    QAction* acInsertItem;
    QAction* acDeleteItem;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override { return {QStringLiteral("Account")}; }
    QString tableName() const override { return QStringLiteral("AccDistr"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override {
        return QStringLiteral("Рахунок раніше вже внесено в довідник рахунків !");
    }
    QString storedMessage() const override { return QStringLiteral("Запис внесено в довідник !"); }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelAccD; }

private:
    bool exempt() const;  // the account starts with 3142 or 3152
};

// The picker over dxMemAccD, loaded by the caller: Code is Account of the chosen row.
PickResult SelectAccD(const QString& Current);

void ShowAccD(bool toolBar);
