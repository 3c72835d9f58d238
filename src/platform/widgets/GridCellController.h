#pragma once
// The cell-edit protocol of DataGrid, kept apart from the widgets: begin editing a cell, take the
// typed text, convert and check it, refuse it (the message goes through ia::ui() and editing goes
// on) or write it into the row (edit, set, post), and find the next cell for Enter.

#include "platform/widgets/DataGridColumn.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class MemTable;

class GridCellController {
public:
    struct Cell {
        int row = -1;
        int column = -1;
        bool operator==(const Cell&) const = default;
    };

    GridCellController() = default;
    void setTable(MemTable* table) { cancel(); m_table = table; }
    void setColumns(const QVector<GridColumn>& columns) { cancel(); m_columns = columns; }
    MemTable* table() const { return m_table; }
    const QVector<GridColumn>& columns() const { return m_columns; }

    // The table column behind a grid column; -1 when the field is missing.
    int fieldOf(int column) const;
    bool canEdit(int column) const;   // a field, not read-only, not an image
    bool canFocus(int column) const;  // everything but images
    // Whether one cell may be edited: canEdit(column), and the hook, when there is one, agrees.
    // The hook is asked with a table row before any editor opens and for the cell's item flags,
    // so a refused cell opens nothing and changes nothing.
    using EditableHook = std::function<bool(int row, int column)>;
    void setEditableHook(EditableHook hook) { m_editable = std::move(hook); }
    bool canEditCell(int row, int column) const;

    // How much a column's editor takes: from its field's size (text: characters; numbers: the
    // width and decimals of the stored dBase number) and the column's own maxLength, the smaller
    // of the two. A field without a size and a column without a limit take anything.
    struct InputLimit {
        enum Kind { None, Characters, Number };
        Kind kind = None;
        int length = 0;    // characters, or the width of the number (sign, digits, point)
        int decimals = 0;  // numbers: places after the point
        bool operator==(const InputLimit&) const = default;
    };
    InputLimit inputLimit(int column) const;
    // Fits an edited text into a limit. `original` is what the editor opened with: a value the
    // program put there is never cut, so nothing is held to less than it. Text that grew past the
    // limit loses what was typed or pasted last, just before `cursor` (which moves with it); a
    // number that no longer fits is refused (false), since cutting its digits would change it.
    static bool fitInput(const InputLimit& limit, const QString& original, QString& text, int& cursor);

    // Starts editing (row is a table row). False when the cell cannot be edited.
    bool begin(int row, int column);
    bool isEditing() const { return m_editing; }
    Cell cell() const { return {m_row, m_column}; }
    QString originalText() const { return m_original; }  // the value as the editor first shows it
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // Takes the typed text. Unchanged text ends editing without a check or a write. Otherwise the
    // text is converted, checked and written; true when editing ended. A refusal shows its message
    // and keeps editing; with `quietRepeat` the same refused text is refused again silently (focus
    // moves and clicks while the message is still fresh).
    bool commit(bool quietRepeat = false);
    void cancel();
    QString lastError() const { return m_error; }

    // The cell that Enter moves to from (row, column): the next focusable column of the row, else
    // the first one of the next row; {-1, -1} at the end. Rows are counted as the caller shows them.
    Cell nextCell(int row, int column, int rowCount) const;

    // The editor's text for a value of a column.
    static QString editText(GridColumn::Kind kind, const QVariant& value);
    // Reads the editor's text back; false with `error` set when it cannot be read.
    static bool parse(GridColumn::Kind kind, const QString& text, QVariant* value, QString* error);

private:
    bool refuse(const QString& message);

    MemTable* m_table = nullptr;
    QVector<GridColumn> m_columns;
    EditableHook m_editable;
    bool m_editing = false;
    int m_row = -1;
    int m_column = -1;
    QString m_original;
    QString m_text;
    QString m_error;
    QString m_refusedText;
    bool m_refused = false;
};
