#pragma once
// The list of collected problems: a window built in code with a description band, a close button
// and a read-only grid over the warning manager's log, coloured by the problem's type.

#include <QColor>
#include <QDialog>

#include <memory>

class DataGrid;
class MemTable;
class QPlainTextEdit;
class QPushButton;
class TLogMem;

// A window of a description, a close button and a read-only grid.
class TFrmGrid : public QDialog {
    Q_OBJECT
public:
    // Named "FrmGrid", or "FrmGrid_<n>" when the owner has a child of that name already.
    explicit TFrmGrid(QWidget* owner);

    QWidget* m_pnMain = nullptr;
    QPlainTextEdit* m_lbDescr = nullptr;
    QPushButton* m_btClose = nullptr;
    DataGrid* m_gr = nullptr;
    MemTable* m_dc = nullptr;  // what the grid shows

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFrmMesLog : public TFrmGrid {
    Q_OBJECT
public:
    // Shows `log`, or an empty log of its own when none is given.
    TFrmMesLog(QWidget* owner, TLogMem* log, const QString& description);
    ~TFrmMesLog() override;

    // Runs the window modally when the log has rows; true when it did.
    bool ShowIfNotEmpty();

    // Background of a cell that is neither selected nor current; invalid for the usual colour.
    static QColor CellColour(int type, int row, int column);

private:
    std::unique_ptr<TLogMem> m_ownLog;
};
