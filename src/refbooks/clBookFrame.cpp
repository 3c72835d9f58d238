#include "refbooks/clBookFrame.h"
#include "data/Helpers.h"
#include "data/clDm.h"

#include "platform/interaction/Interaction.h"
#include "platform/text/CodeText.h"
#include "platform/text/UserError.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Fits a book window to its grid's columns when it first shows, whoever opened it and however it
// was set up (a picker that hides columns, one that runs the window itself): a picker opens as
// wide as the book opens for editing, no column behind a scroll bar.
class FitOnFirstShow : public QObject {
public:
    FitOnFirstShow(QWidget* window, DataGrid* grid) : QObject(window), m_window(window), m_grid(grid) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            fitWindowToGrid(m_window, m_grid);
        }
        return false;
    }

private:
    QWidget* m_window;
    DataGrid* m_grid;
};

}  // namespace

bool bookGuarded(const std::function<void()>& handler) {
    return ia::guarded([&handler] {
        try {
            handler();
        } catch (const text::UserError& e) {
            throw std::runtime_error(e.userMessage().toStdString());
        }
    });
}

GridColumn bookColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    return c;
}

QIcon formButtonImage(int index) {
    QStyle* style = QApplication::style();
    switch (index) {
    case 0: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 1: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 2: return style->standardIcon(QStyle::SP_TrashIcon);
    case 3: return style->standardIcon(QStyle::SP_DialogYesButton);
    case 19: return style->standardIcon(QStyle::SP_DialogHelpButton);
    case 21: return style->standardIcon(QStyle::SP_DialogApplyButton);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

TBookFrame::TBookFrame(MemTable& cache, const QString& caption, QWidget* parent)
    : QDialog(parent), m_cache(cache) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);

    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->hide();
    layout->addWidget(ToolBar1);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTable(&cache);
    layout->addWidget(cxGrid1, 1);
    // Names that the windows read through the letter fix-ups are shown here as they read them, and
    // a name typed here is kept in the bytes they read back as typed.
    const QString bookFile = dm ? dm->bookFileOf(cache) : QString();
    cxGrid1->setColumnAdjuster([bookFile](GridColumn& c) {
        if (c.kind != GridColumn::Text || !IsFixedBookName(bookFile, c.field))
            return;
        c.shown = FixUkrLetters;
        c.stored = StoredUkrLetters;
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!PopupMenu1->actions().isEmpty())
            PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(pos));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    buttons->addWidget(BitBtn2);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    StatusHints::attach(this, StatusBar1);
    resize(640, 440);
    new FitOnFirstShow(this, cxGrid1);
}

TBookFrame::~TBookFrame() = default;

void TBookFrame::showToolBar(bool shown) { ToolBar1->setVisible(shown); }

QToolButton* TBookFrame::addToolButton(const QString& name, int image, const QString& hint) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setIcon(formButtonImage(image));
    button->setToolTip(hint);
    // It shows only its picture: a screen reader names it by its hint, without the key in brackets.
    QString spoken = hint;
    if (const qsizetype key = spoken.lastIndexOf(QStringLiteral(" (")); key > 0 && spoken.endsWith(u')'))
        spoken.truncate(key);
    button->setAccessibleName(spoken);
    button->setFocusPolicy(Qt::NoFocus);
    m_toolActions.insert(button, ToolBar1->addWidget(button));
    return button;
}

QToolButton* TBookFrame::addHiddenToolButton(const QString& name, int image, const QString& hint) {
    QToolButton* button = addToolButton(name, image, hint);
    m_toolActions.value(button)->setVisible(false);
    return button;
}

bool TBookFrame::isToolButtonShown(const QToolButton* button) const {
    const QAction* action = m_toolActions.value(button);
    return action && action->isVisible();
}

int gridColumnsWidth(const DataGrid* grid) {
    const QTableView* view = grid->view();
    int width = 0;
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        if (!view->isColumnHidden(c))
            width += view->columnWidth(c);
    width += view->verticalHeader()->isVisible() ? view->verticalHeader()->sizeHint().width() : 0;
    width += 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    return qMax(width, grid->sizeHint().width());
}

void widenColumnsToCaptions(DataGrid* grid) {
    QTableView* view = grid->view();
    QHeaderView* header = view->horizontalHeader();
    const QFontMetrics fm(header->font());
    // Room beside the caption for the header's margins and its sort and filter marks.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 20;
    const QVector<GridColumn> columns = grid->columns();
    for (int c = 0; c < columns.size() && c < header->count(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const GridColumn& column = columns[c];
        int wanted = fm.horizontalAdvance(column.caption.isEmpty() ? column.field : column.caption) + margin;
        if (column.picker)  // the cell's "…" button must not cover its value
            wanted += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        if (view->columnWidth(c) < wanted)
            view->setColumnWidth(c, wanted);
    }
}

void fitWindowToGrid(QWidget* window, DataGrid* grid) {
    widenColumnsToCaptions(grid);
    const QMargins m = window->layout() ? window->layout()->contentsMargins() : QMargins();
    int wanted = qMax(window->width(), gridColumnsWidth(grid) + m.left() + m.right());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        wanted = qMin(wanted, screen->availableGeometry().width());
    if (wanted > window->width())
        window->resize(wanted, window->height());
}

int TBookFrame::columnsWidth() const { return gridColumnsWidth(cxGrid1); }

void TBookFrame::widenColumnsToCaptions() { ::widenColumnsToCaptions(cxGrid1); }

void TBookFrame::fitToColumns() { fitWindowToGrid(this, cxGrid1); }

QAction* TBookFrame::addMenuEntry(const QString& name, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(action);
    addAction(action);  // the shortcut works without the menu being open, in both modes
    return action;
}

QAction* TBookFrame::addInsertEntry(const QString& name) {
    return addMenuEntry(name, QStringLiteral("Додати запис"), Qt::Key_Insert);
}

QAction* TBookFrame::addDeleteEntry(const QString& name) {
    return addMenuEntry(name, QStringLiteral("Вилучити запис"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TBookFrame::wireEditCommands(QToolButton* addButton, QAction* addEntry, const std::function<void()>& add,
                                  QToolButton* deleteButton, QAction* deleteEntry, const std::function<void()>& del,
                                  QToolButton* helpButton, const std::function<void()>& help) {
    // A row the command added starts on its first cell the user may type in, wherever the cursor
    // stood in the row before (the name of the row stored just now), and the keys go to the grid.
    const auto guardedAdd = [this, add] {
        const int before = m_cache.rowCount();
        bookGuarded(add);
        if (m_cache.rowCount() > before && cxGrid1->toFirstEditableCell() && isVisible())
            cxGrid1->view()->setFocus(Qt::OtherFocusReason);
    };
    const auto guardedDel = [del] { bookGuarded(del); };
    connect(addButton, &QToolButton::clicked, this, guardedAdd);
    connect(addEntry, &QAction::triggered, this, guardedAdd);
    connect(deleteButton, &QToolButton::clicked, this, guardedDel);
    connect(deleteEntry, &QAction::triggered, this, guardedDel);
    connect(helpButton, &QToolButton::clicked, this, [help] { bookGuarded(help); });
}

QString TBookFrame::currentCode(const QString& field) const {
    if (m_cache.currentRow() < 0 || m_cache.fieldIndex(field) < 0)
        return QString();
    // The field gets the code as the book shows it: a programme code with the zeros of its width.
    const int column = cxGrid1->columnOf(field);
    const int width = column >= 0 ? cxGrid1->columns()[column].codeWidth : 0;
    return width > 0 ? text::codeText(m_cache.text(field), width) : m_cache.text(field);
}

void TBookFrame::confirmRow() {
    focusNextChild();
    done(QDialog::Accepted);
}

PickResult runPicker(TBookFrame& window, const QString& codeField, const QString& current) {
    PickResult result;
    // A book whose file could not be read offers nothing to pick: the user is told which one.
    if (dm && !dm->bookFileOf(window.cache()).isEmpty()) {
        const MemTable& cache = window.cache();
        try {
            dm->requireBook(cache, cache.fieldCount() == 0 ? codeField : QString());
        } catch (const BookUnreadError& e) {
            ErrorMessage(e.userMessage());
            result.Code = current;
            return result;
        }
    }
    window.fitToColumns();
    result.Confirmed = ia::ui().runModal(&window) == QDialog::Accepted;
    result.Code = result.Confirmed ? window.currentCode(codeField) : current;
    return result;
}

void runBook(TBookFrame& window, bool toolBar) {
    window.showToolBar(toolBar);
    window.fitToColumns();
    ia::ui().runModal(&window);
}
