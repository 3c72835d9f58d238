#pragma once
// The book of budgets (Budget.dbf, cache dxMemR_ZPBudg), edited in the grid. Its cache is also the
// current budget of the whole program: the row current when the window closes is the budget the
// main window takes over.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

class TfrmBudg : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmBudg(QWidget* parent = nullptr);

    // The kinds of budget classification the drop-down offers.
    static const QStringList vidbItems;

    static const QString qrInBudg;
    static const QString qrUpTag;
    static const QString qrDelBudg;
    static const QStringList qrUpBudg;

    // Commands.
    void acInsertItem4Click() { Add(); }
    void acDeleteItem1Click() { Delete(); }
    void BitBtn2Click() { Ok(); }
    void ToolButton5Click();
    // An item of the kind drop-down chosen for the current row.
    void cxVidbChoose(const QString& item);

    QToolButton* ToolButton2;  // Add
    QToolButton* ToolButton4;  // Delete
    QToolButton* ToolButton5;  // help
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override {
        return {QStringLiteral("Code"), QStringLiteral("Kvk"), QStringLiteral("Kpol")};
    }
    QString tableName() const override { return QStringLiteral("Budget"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override { return QStringLiteral("Бюджет раніше вже внесено в довідник !"); }
    QString storedMessage() const override { return QStringLiteral("Бюджет внесено в довідник !"); }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelBudg; }
};

// The budget picker: Code is Code of the chosen row; the caller reads Kvk and Name of the cache's
// current row. A deleted or unsaved row left current gives way to the first stored one.
PickResult SelectBudg(const QString& Current);

// The book command of the main window.
void ShowBudg(bool toolBar);
