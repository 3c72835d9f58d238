#pragma once
// The book of payment purposes (Bnp.dbf, cache dxMemR_BNP), edited in the grid; a purpose is
// keyed by its number, which the book gives.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

// The number of the next new purpose: above the largest of the table and of the cache's rows not
// yet stored (Nomg 50), so that two unsaved purposes never share a number. The payment-order
// windows number the purposes they add the same way.
qint64 NextBnpNom(const MemTable& cache);

class TfrmBnp : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmBnp(QWidget* parent = nullptr);

    static const QString qrUpTag;
    static const QString qrDelACC;  // the delete of a purpose
    static const QStringList qrUpBnp;

    // Stores the current row when it is new, then appends a numbered new row.
    void acInsertItem4Click();
    void acDeleteItem1Click();
    void BitBtn2Click() { Ok(); }
    void ToolButton7Click();

    QToolButton* ToolButton4;  // Add
    QToolButton* ToolButton6;  // Delete
    QToolButton* ToolButton7;  // help
    QToolButton* ToolButton8;  // hidden
    QToolButton* ToolButton9;  // disabled and hidden
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

protected:
    QString stateField() const override { return QStringLiteral("Nomg"); }
    QStringList keyFields() const override { return {QStringLiteral("Nom")}; }
    QString tableName() const override { return QStringLiteral("Bnp"); }
    void initRow(MemTable& cache) override;
    void CheckRow() override;
    // The numbers are the book's own: two unsaved rows may share one, and each is stored.
    bool hasDuplicateTest() const override { return false; }
    void CheckValue(const QString& field, const QVariant& value) override;
    QString duplicateMessage() const override {
        return QStringLiteral("Призначення платежу раніше вже внесено в довідник !");
    }
    QString storedMessage() const override { return QStringLiteral("Призначення платежу внесено в довідник!"); }
    void insertRow() override;
    QVariant writtenValue(const QString& field, const QVariant& value) const override;
    QString upTagSql() const override { return qrUpTag; }
    QString deleteSql() const override { return qrDelACC; }
};

// The purposes picker: confirmed or not; the caller reads Nap from the cache.
bool ShowBnp();

void ShowBnpBook(bool toolBar);
