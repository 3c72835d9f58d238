#include "refbooks/ClassBook.h"

#include "data/CodeDisplay.h"
#include "data/Settings.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

GridColumn classColumn(const QString& field, const QString& caption, int width, bool filter, GridColumn::Kind kind) {
    GridColumn c = bookColumn(field, caption, width, kind);
    c.readOnly = true;
    c.filterable = filter;
    if (kind == GridColumn::Integer)
        c.codeWidth = codeWidthOf(field);
    return c;
}

TClassBook::TClassBook(MemTable& cache, const QString& caption, const QVector<GridColumn>& columns, Dialog dialog,
                       const QString& addName, const QString& editName, QWidget* parent)
    : TBookFrame(cache, caption, parent), m_dialog(std::move(dialog)) {
    cxGrid1->setMode(DataGrid::Mode::Pick);  // no cell is editable; Enter and double click confirm
    cxGrid1->setColumns(columns);
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    if (!m_dialog) {
        ToolBar1->setEnabled(false);
        return;
    }
    addButton = addToolButton(addName, 0, QStringLiteral("Додати"));
    editButton = addToolButton(editName, 1, QStringLiteral("Змінити"));
    acAdd = addMenuEntry(QStringLiteral("acAdd"), QStringLiteral("Додати запис"), Qt::Key_Insert);
    acEdit = addMenuEntry(QStringLiteral("acEdit"), QStringLiteral("Змінити запис"),
                          QKeySequence(Qt::CTRL | Qt::Key_Return));
    acEdit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acDelete = addMenuEntry(QStringLiteral("acDelete"), QStringLiteral("Вилучити запис"),
                            QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acDelete->setVisible(false);
    PopupMenu1->addSeparator();
    auto add = [this] { bookGuarded([this] { AddCommand(); }); };
    auto edit = [this] { bookGuarded([this] { EditCommand(); }); };
    connect(addButton, &QToolButton::clicked, this, add);
    connect(acAdd, &QAction::triggered, this, add);
    connect(editButton, &QToolButton::clicked, this, edit);
    connect(acEdit, &QAction::triggered, this, edit);
}

void TClassBook::AddCommand() {
    settings().FormMode = 1;
    m_dialog(cache(), 1);
}

void TClassBook::EditCommand() {
    // With no row there is nothing to change, and an UPDATE by a blank key would change nothing.
    if (cache().currentRow() < 0)
        return;
    settings().FormMode = 0;
    m_dialog(cache(), 0);
}
