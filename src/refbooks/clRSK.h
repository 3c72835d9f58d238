#pragma once
// The book of fund codes (Rsk.dbf, cache dxMemR_SK), edited in the grid.

#include "refbooks/GridBook.h"

class QAction;
class QToolButton;

class TfrmRSK : public TGridBook {
    Q_OBJECT
public:
    explicit TfrmRSK(QWidget* parent = nullptr);

    // The statements on Rsk.dbf.
    static const QString qrInRsk;
    static const QString qrUpTag;
    static const QString qrDelRsk;
    static const QStringList qrUpRsk;  // the UPDATE template

    // Commands.
    void acInsertItem4Click() { Add(); }
    void acDeleteItem1Click() { Delete(); }
    void BitBtn2Click() { Ok(); }
    void ToolButton5Click();
    void cxSkPropertiesValidate(const QVariant& value) { ValidateCell(QStringLiteral("Sk"), value); }
    void cxNazPropertiesValidate(const QVariant& value) { ValidateCell(QStringLiteral("Nsk"), value); }

    QToolButton* ToolButton1;  // "Вибір": disabled and hidden
    QToolButton* ToolButton2;  // Add
    QToolButton* ToolButton4;  // Delete
    QToolButton* ToolButton5;  // help
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override { return {QStringLiteral("Sk")}; }
    QString tableName() const override { return QStringLiteral("Rsk"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override { return QStringLiteral("Фонд раніше вже внесено в довідник !"); }
    QString storedMessage() const override { return QStringLiteral("Фонд внесено в довідник !"); }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelRsk; }
};

// The fund picker: Code is Sk of the chosen row.
PickResult SelectRSK(const QString& Current);

// The book command of the main window.
void ShowRSK(bool toolBar);
