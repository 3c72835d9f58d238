#pragma once
// The classification books (functions, programmes, local programmes, typical programmes, economic
// codes, departments of local budgets): read-only grids whose rows come and change only through
// the add and edit dialogs. Enter and a double click confirm the row in both modes; Ctrl+Enter
// opens the edit dialog. The code columns offer the header's value filter, the names do not.

#include "refbooks/clBookFrame.h"

#include <functional>

class QAction;
class QToolButton;

class TClassBook : public TBookFrame {
    Q_OBJECT
public:
    // The book's dialog entry: (cache, mode) with mode 1 add, 0 edit.
    using Dialog = std::function<void(MemTable& cache, int mode)>;

    // `addButton` / `editButton` name the tool buttons of the two commands; a book without a
    // dialog is read-only (its tool bar stays disabled).
    TClassBook(MemTable& cache, const QString& caption, const QVector<GridColumn>& columns, Dialog dialog,
               const QString& addButton = QStringLiteral("ToolButton2"),
               const QString& editButton = QStringLiteral("ToolButton3"), QWidget* parent = nullptr);

    // The commands: FormMode, then the book's dialog. Edit does nothing on an empty book.
    void AddCommand();
    void EditCommand();

    QToolButton* addButton = nullptr;
    QToolButton* editButton = nullptr;
    QAction* acAdd = nullptr;     // "Додати запис", Ins
    QAction* acEdit = nullptr;    // "Змінити запис", Ctrl+Enter
    QAction* acDelete = nullptr;  // "Вилучити запис", Ctrl+Del: hidden

private:
    Dialog m_dialog;
};

// A read-only column of a classification book.
GridColumn classColumn(const QString& field, const QString& caption, int width, bool filter,
                       GridColumn::Kind kind = GridColumn::Integer);
