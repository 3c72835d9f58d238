#pragma once
// The book of banks (Bnk.dbf, cache dxMemR_ZPB): added through its dialog, corrected in the grid
// cell by cell; no row state, no delete.

#include "refbooks/clBookFrame.h"

#include <QStringList>
#include <QVariant>

class QAction;
class QToolButton;

class TfrmBNK : public TBookFrame {
    Q_OBJECT
public:
    explicit TfrmBNK(QWidget* parent = nullptr);

    static const QStringList qrUpBnk;  // the UPDATE template

    void setPickMode();
    void ToolButton3Click();
    void ToolButton2Click();
    // The cell edit of the current row; throws to refuse the value.
    // The value is taken as it is posted (a text without trailing blanks); one longer than its
    // column is refused.
    void ValidateCell(const QString& field, const QVariant& typed);
    void CheckValue(const QString& field, const QVariant& value);
    void UpdateColumn(const QString& field, const QVariant& value);

    QToolButton* ToolButton3;  // add
    QToolButton* ToolButton2;  // help
    QAction* acInsert;         // "Додати запис": nothing bound
    QAction* acDelete;         // "Вилучити запис": nothing bound

private:
    QStringList m_update;
};

// The bank picker: Code is Mfo of the chosen row; callers read Naz from the cache.
PickResult SelectBNK(const QString& Current);

void ShowBNK(bool toolBar);
