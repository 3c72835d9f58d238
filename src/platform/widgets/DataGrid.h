#pragma once
// DataGrid: the grid of registers, books and working sets. A QTableView (view()) over a MemTable,
// with the footer row under it in one widget: described columns (GridColumn), money shown in a
// format switched at run time, footer sums, banded captions, a state-image column, marking by
// double click, one-column sort, header value filters, frozen leading columns, a per-cell
// background hook, and two modes:
//   Pick: whole rows are selected; Enter or a double click confirms the row (picked()).
//   Edit: cells are edited in place; Enter moves to the next cell. An edited value goes through
//         the column's check (GridCellController); a refused one shows the message and keeps the
//         editor open.
// The grid follows the table's current row and moves it when the user moves.

#include "platform/widgets/DataGridColumn.h"
#include "platform/widgets/GridCellController.h"

#include "platform/text/Currency.h"
#include "platform/text/NumberFormat.h"

#include <QColor>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class MemTable;
class QTableView;
class QSortFilterProxyModel;

namespace datagrid {
class GridModel;
class GridProxy;
class GridView;
class GridHeader;
class GridFooter;
class GridDelegate;
}  // namespace datagrid

class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Edit, Pick };

    // The two money formats of the sums setting: whole hryvnias, or with kopecks.
    static QString wholeFormat() { return QStringLiteral(",0;-,0"); }
    static QString kopecksFormat() { return QStringLiteral(",0.00;-,0.00"); }

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setTable(MemTable* table);
    MemTable* table() const { return m_table; }
    void setColumns(const QVector<GridColumn>& columns);
    // What every column set from now on passes through first (the window that owns the grid knows
    // how its table keeps some columns); set it before the columns.
    void setColumnAdjuster(std::function<void(GridColumn&)> adjust) { m_adjust = std::move(adjust); }
    const QVector<GridColumn>& columns() const { return m_cells.columns(); }
    int columnOf(const QString& field) const;  // the first grid column of a field; -1 when none
    void setBands(const QVector<GridBand>& bands);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setMoneyFormat(const QString& mask);
    const QString& moneyFormat() const { return m_moneyFormat; }
    // The sums setting of the program: amounts in whole hryvnias, or in hryvnias and kopecks. A grid
    // told it shows the money cells without a mask of their own in the setting's format, so a cell
    // never hides the kopecks its footer counts, and their footer sums as sumsFooterFormat() says.
    void setSumsInKopecks(bool kopecks);
    // A footer sum under the sums setting: with its kopecks when the setting keeps them and the sum
    // has them, otherwise in whole hryvnias.
    static QString sumsFooterFormat(Currency sum, bool kopecks);
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    void setMarkOnDoubleClick(bool on) { m_markOnDoubleClick = on; }
    // Colour of a cell that is neither selected nor current (row = table row); an invalid colour
    // leaves the cell as it is.
    void setBackgroundHook(std::function<QColor(int row, int column)> hook);
    // Whether a cell of a row may be edited (row = table row), on top of the column's own
    // readOnly: asked before any editor opens (typing, F2, paste, Alt+Down, F4, the "…" button)
    // and for the item flags. A refused cell opens nothing and changes nothing. The view asks the
    // flags of every cell it paints, so the hook must be cheap.
    void setEditableHook(std::function<bool(int row, int column)> hook);

    // Sort by one column (-1: the table's own order). Columns that are not sortable are ignored.
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const { return m_sortColumn; }
    // Header value filters: only rows whose column equals the value stay; several filters combine.
    void setFilter(int column, const QVariant& value);
    void clearFilter(int column);
    void clearFilters();
    bool hasFilter(int column) const;
    // The distinct values of a column (as the filter's drop-down offers them), in sort order.
    QVariantList filterValues(int column) const;

    // What the grid shows: cells by shown row (after sort and filter), footers by column.
    int shownRowCount() const;
    int tableRowOf(int shownRow) const;
    int shownRowOf(int tableRow) const;  // -1 when filtered out
    QString cellText(int shownRow, int column) const;
    QString footerText(int column) const;  // empty for columns without a sum
    QString formatValue(int column, const QVariant& value) const;
    // Where the footer draws a column's sum, in the grid's coordinates: right-aligned in the part
    // of the column in view, or nowhere (an empty rectangle) when that part cannot hold it whole.
    QRect footerTextRect(int column) const;
    // The rule of it: a text `textWidth` wide in the shown part of its footer cell.
    static QRect footerPlace(const QRect& shown, int textWidth);

    // Editing.
    GridCellController& cells() { return m_cells; }
    bool isEditing() const { return m_cells.isEditing(); }
    QWidget* editor() const;                 // the open cell editor, if any
    bool editCell(int tableRow, int column);  // makes the cell current and opens its editor
    // Commits an open editor (an OK button calls this first); false when the value was refused
    // and the editor stays open.
    bool commitEdit();
    void cancelEdit();
    int currentColumn() const;
    // Makes the first cell of the table's current row that may be edited the current cell, as a
    // row the user has just added starts there (whatever column the cursor stood in before). False
    // when the row has no such cell.
    bool toFirstEditableCell();

    QTableView* view() const;

    // Wide enough for every column (as they stand, hidden ones left out), the row indicator, the
    // frame and a vertical scroll bar, so a window laid out on it opens showing all its columns.
    QSize sizeHint() const override;
    // The width a column takes when the columns are set up: the caller's width, or more where its
    // caption or the widest value its field holds needs more.
    int fittingWidth(int column) const;
    // The text a cell shows when it does not fit its column (its tool tip), else an empty text.
    QString cutText(int shownRow, int column) const;

Q_SIGNALS:
    void picked(int row);            // pick mode: Enter or double click on a row (table row)
    void rowDoubleClicked(int row);  // edit mode: double click on a row (table row)

private:
    friend class datagrid::GridView;
    friend class datagrid::GridDelegate;
    friend class datagrid::GridHeader;
    friend class datagrid::GridFooter;
    friend class datagrid::GridModel;

    void followTable();
    void tableCurrentChanged(int row);
    void viewCurrentChanged();
    bool commitOpenEditor(bool explicitly);
    void enterPressed();
    void doubleClicked(int shownRow);
    void openPicker(int column);
    void showFilterMenu(int column, const QPoint& globalPos);
    void updateFrozen();
    void updateFooter();
    void fitFooterSums();
    void applyWidths(bool growOnly);
    void fieldsMayHaveChanged();
    QString toolTipOf(const QString& shown, int column) const;
    bool openPickerByKey();
    void pasteIntoCurrent();
    void rebuildFormats();
    void closeEditorNow();
    QModelIndex shownIndex(int shownRow, int column) const;

    MemTable* m_table = nullptr;
    GridCellController m_cells;
    QVector<GridBand> m_bands;
    std::function<void(GridColumn&)> m_adjust;
    Mode m_mode = Mode::Edit;
    QString m_moneyFormat;
    enum class Sums { None, Whole, Kopecks } m_sums = Sums::None;
    QVector<text::NumberFormat> m_formats;  // per column
    int m_frozenCount = 0;
    bool m_markOnDoubleClick = false;
    std::function<QColor(int, int)> m_background;
    QString m_fieldShape;  // the types and sizes of the columns' fields the widths were fitted to
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_syncing = false;
    bool m_committing = false;
    bool m_keysBeforeReset = false;  // the grid or its editor had the keys when its rows were reset
    bool m_footerFitPending = false;

    datagrid::GridModel* m_model = nullptr;
    datagrid::GridProxy* m_proxy = nullptr;
    datagrid::GridView* m_view = nullptr;
    datagrid::GridView* m_frozen = nullptr;
    datagrid::GridFooter* m_footer = nullptr;
    datagrid::GridDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_editor;
    QVector<QMetaObject::Connection> m_tableLinks;
};
