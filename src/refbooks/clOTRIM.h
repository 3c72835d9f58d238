#pragma once
// The book of recipients (Otrim.dbf, cache dxMemR_OTR), edited in the grid; a recipient is keyed
// by its bank, account and identification code together.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

class TfrmOTRIM : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmOTRIM(QWidget* parent = nullptr);

    static const QString qrInOTR;
    static const QString qrUpTag;
    static const QString qrDelOTR;
    static const QStringList qrUpOTR;

    void acInsertItem4Click();
    void acDeleteItem1Click();
    void BitBtn2Click();
    void ToolButton6Click();

    QToolButton* ToolButton1;  // "Вибір": disabled and hidden
    QToolButton* ToolButton2;  // disabled and hidden
    QToolButton* ToolButton3;  // Add
    QToolButton* ToolButton4;  // "Змінити": hidden
    QToolButton* ToolButton5;  // Delete
    QToolButton* ToolButton6;  // help
    QToolButton* ToolButton7;  // hidden
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override {
        return {QStringLiteral("Mfop"), QStringLiteral("Scep"), QStringLiteral("Kokpo")};
    }
    QString tableName() const override { return QStringLiteral("Otrim"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override {
        return QStringLiteral("Подібний запис раніше вже внесено в довідник !");
    }
    // Add and OK say it slightly differently.
    QString storedMessage() const override {
        return m_viaOk ? QStringLiteral("Запис внесено в довідник!") : QStringLiteral("Запис внесено в довідник !");
    }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelOTR; }

private:
    bool m_viaOk = false;
};

// The recipient picker: Code is Scep of the chosen row; callers read Kokpo and Polut.
PickResult SelectOTRIM(const QString& Current);

void ShowOTRIM(bool toolBar);
