#pragma once
// The credit side of distributions (AccDisKr.dbf, cache dxMemAccKr): the accounts of the spending
// units of the network, keyed by account and KPOL together, so one account may serve several units.

#include "refbooks/GridBookEx.h"

class QAction;
class QToolButton;

class TfrmAccKr : public TGridBookEx {
    Q_OBJECT
public:
    explicit TfrmAccKr(QWidget* parent = nullptr);

    static const QString qrInACC;
    static const QString qrUpTag;
    static const QString qrDelACC;
    static const QStringList qrUpACC;
    // Whether a district (Vzl) belongs to a main department (paUzl), asked of the table itself.
    static const QString qrRowVzl;

    // The view SelectAccKrKpol shows: its own caption, no bank, account or EDRPOU columns, no
    // popup menu (and so no Add or Delete by key).
    void setKpolPickMode();

    // Commands.
    void acInsertItem4Click() { Add(); }
    void acDeleteItem1Click();
    void BitBtn2Click() { Ok(); }
    void ToolButton6Click();
    void cxUzlPropertiesButtonClick();
    void cxVzlPropertiesButtonClick();
    void cxKpkPropertiesButtonClick();
    void cxSkPropertiesButtonClick();

    QToolButton* ToolButton1;  // "Вибір": hidden
    QToolButton* ToolButton2;  // hidden
    QToolButton* ToolButton3;  // Add
    QToolButton* ToolButton4;  // "Змінити": hidden
    QToolButton* ToolButton5;  // Delete
    QToolButton* ToolButton6;  // help
    QToolButton* ToolButton7;  // hidden
    QAction* acInsertItem4;
    QAction* acDeleteItem1;

protected:
    QString stateField() const override { return QStringLiteral("Tag"); }
    QStringList keyFields() const override { return {QStringLiteral("Account"), QStringLiteral("Kpol")}; }
    QString tableName() const override { return QStringLiteral("AccDisKr"); }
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

private:
    bool startsWithAny(const QStringList& prefixes) const;
    // dxMemR_Vzl := the district departments of the current row's main department.
    void loadRowDistricts();
};

// The programme-code picker of the current kind of budget (KPK, KFK or local KPK); nothing is
// picked under another kind (Confirmed false, Code = Current).
PickResult SelectKpkOfVidB(const QString& Current);

// True when cxRiv names a network with district departments ("2" or "3").
bool districtNetwork();

// The pickers over dxMemAccKr, loaded by the caller; the cache stays on the chosen row.
PickResult SelectAccKr(const QString& Current);      // Code: Account
PickResult SelectAccKrKpol(const QString& Current);  // Code: Kpol

void ShowAccKr(bool toolBar);
