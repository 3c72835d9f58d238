#pragma once
// The book of expenditure accounts (Accounts.dbf, cache dxMemR_ACC), edited in the grid.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

class TfrmAcc : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmAcc(QWidget* parent = nullptr);

    static const QString qrInACC;
    static const QString qrUpTag;
    static const QString qrDelACC;
    static const QStringList qrUpACC;

    // Commands.
    void acInsertItem4Click() { Add(); }
    void acDeleteItem1Click();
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
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

    // The account starts with one of the prefixes (the cache row's account, as stored).
    bool startsWithAny(const QStringList& prefixes) const;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override { return {QStringLiteral("Account")}; }
    QString tableName() const override { return QStringLiteral("Accounts"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override {
        return QStringLiteral("Рахунок раніше вже внесено в довідник рахунків !");
    }
    QString storedMessage() const override { return QStringLiteral("Рахунок внесено в довідник рахунків!"); }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelACC; }
};

// The account picker: Code is Account of the chosen row.
PickResult SelectAcc(const QString& Current);

// The book command of the main window.
void ShowAcc(bool toolBar);
