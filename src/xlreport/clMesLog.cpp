/*
 * Builds the problem list window and ties it to a log. The base class lays out the widgets and
 * keeps the last column fitted; the derived class then supplies the log, columns, colours and type
 * wording. The type stays a number in the data: the delegate words it for display, while the
 * colour hook reads the number itself. The window works on the caller's log, not a copy, so that
 * log must outlive it. ShowIfNotEmpty comes after construction and opens the window only if there
 * are rows.
 */
#include "xlreport/clMesLog.h"

#include "xlreport/Comm.h"
#include "xlreport/GrUt.h"
#include "xlreport/WarnMgrStd.h"

#include "platform/interaction/Interaction.h"
#include "platform/widgets/DataGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid shows a problem's type in words; the log keeps its number, by which the cell is coloured.
class TypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Text that is not a whole number, an empty cell included, is shown as the base delegate would
    // show it.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        bool ok = false;
        const int type = value.toString().toInt(&ok);
        return ok ? TLogMem::TypeText(type) : QStyledItemDelegate::displayText(value, locale);
    }
};

}  // namespace

TFrmGrid::TFrmGrid(QWidget* owner) : QDialog(owner) {
    // Still nameless here, so the window does not find itself among the owner's children.
    setObjectName(UniqueComponentName(owner, QStringLiteral("FrmGrid")));
    resize(553, 347);
    setWindowTitle(QStringLiteral("Повідомлення"));

    m_pnMain = new QWidget(this);
    m_pnMain->setFixedHeight(65);
    m_lbDescr = new QPlainTextEdit(m_pnMain);
    m_lbDescr->setReadOnly(true);
    m_lbDescr->setFocusPolicy(Qt::NoFocus);
    m_lbDescr->setMinimumSize(393, 49);
    m_lbDescr->setMaximumHeight(49);
    QPalette descr = m_lbDescr->palette();
    // Gives the read-only text the colour of a button face, so it does not look like an input
    // field.
    descr.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_lbDescr->setPalette(descr);
    m_btClose = new QPushButton(QStringLiteral("&Зачинити"), m_pnMain);
    m_btClose->setFixedSize(97, 41);
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* band = new QHBoxLayout(m_pnMain);
    band->setContentsMargins(8, 8, 8, 8);
    band->addWidget(m_lbDescr, 1);
    band->addSpacing(25);
    band->addWidget(m_btClose, 0, Qt::AlignTop | Qt::AlignRight);

    m_gr = new DataGrid(this);
    m_gr->setMode(DataGrid::Mode::Pick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnMain);
    layout->addWidget(m_gr, 1);
    // The viewport is watched rather than the dialog because its width also changes when a scroll
    // bar appears. The filter uses m_gr, so it is installed once the grid exists.
    m_gr->view()->viewport()->installEventFilter(this);
}

// The event is passed on after the fitting, so the view still does its own resize work.
bool TFrmGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_gr->view()->viewport())
        FitLastColumn(m_gr->view());
    return QDialog::eventFilter(watched, event);
}

TFrmMesLog::TFrmMesLog(QWidget* owner, TLogMem* log, const QString& description) : TFrmGrid(owner) {
    m_lbDescr->setPlainText(description);
    // With a log of its own to point at, the code below needs no null checks.
    if (!log) {
        m_ownLog = std::make_unique<TLogMem>();
        log = m_ownLog.get();
    }
    m_dc = log;
    m_gr->setTable(log);
    auto column = [](const char* field, const QString& caption, int width, GridColumn::Kind kind, Qt::Alignment align = {}) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = width;
        c.kind = kind;
        c.alignment = align;
        c.readOnly = true;
        c.filterable = false;
        return c;
    };
    // Type must stay second: the delegate, the colour hook and CellColour all refer to it as
    // column 1.
    const QVector<GridColumn> columns{column("ID", QStringLiteral("№"), 30, GridColumn::Integer),
                                      column("Type", QStringLiteral("Тип"), 80, GridColumn::Integer, Qt::AlignLeft),
                                      column("Time", QStringLiteral("Час"), 70, GridColumn::Text, Qt::AlignRight),
                                      column("ObjName", QStringLiteral("Операція"), 130, GridColumn::Text),
                                      column("Mes", QStringLiteral("Повідомлення"), 230, GridColumn::Text)};
    m_gr->setColumns(columns);
    m_gr->setFrozenColumns(2);
    TLogMem* shown = log;
    m_gr->setBackgroundHook([shown](int row, int column) {
        // A row outside the log gets type -1, which has no colour, instead of reading past the
        // data.
        const int t = row >= 0 && row < shown->rowCount() ? int(shown->value(row, 1).toLongLong()) : -1;
        return CellColour(t, row, column);
    });
    auto* delegate = new TypeDelegate(this);
    // The delegate and whole-row selection go to each table view inside the grid, so the type
    // reads the same whichever view draws it. Only views that exist by now are found, so this
    // follows the column setup.
    for (QTableView* view : m_gr->findChildren<QTableView*>()) {
        view->setItemDelegateForColumn(1, delegate);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

// Defined here because the header only declares TLogMem, and unique_ptr needs the complete type to
// delete it.
TFrmMesLog::~TFrmMesLog() = default;

// Column 1 is coloured by type alone, and column 0 has no colour. From column 2 on, rows
// alternate: row 1 is record 2 and gets the band, row 0 is record 1 and does not.
QColor TFrmMesLog::CellColour(int type, int row, int column) {
    if (column == 1) {
        switch (type) {
        case 0: return QColor(0xFF, 0x99, 0x99);
        case 1: return QColor(0xFF, 0xFA, 0x11);
        case 2: return QColor(0x99, 0xFF, 0xFF);
        default: return {};
        }
    }
    // The record number counts from 1: even records are the second, fourth, ... rows.
    if (column >= 2 && (row + 1) % 2 == 0)
        return QColor(204, 204, 153);
    return {};
}

// True says that the window was shown, not how it was closed; the call returns after the modal run
// ends.
bool TFrmMesLog::ShowIfNotEmpty() {
    if (!m_dc || m_dc->isEmpty())
        return false;
    ia::ui().runModal(this);
    return true;
}
