#include "platform/widgets/DataGrid.h"

#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/memdata/MemTableModel.h"
#include "platform/text/CodeText.h"
#include "platform/widgets/TextFieldGuard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace datagrid {

namespace {
const QColor kMarkedColour(255, 240, 170);
const char kFilledProperty[] = "mirGridEditorFilled";
// The width of the filter button drawn over a caption's right edge.
constexpr int kFilterButtonWidth = 14;
// The blank a footer sum keeps from the edges of its column.
constexpr int kFooterInset = 3;
// A text column is fitted to at most this many characters of its field: a purpose of payment or a
// full name would otherwise take a screen of its own, and the cut text shows as a tool tip.
constexpr int kWidestTextColumn = 60;
// The longest text field fitted to digits: the budget code and the like.
constexpr int kWidestTextCode = 16;

// F4 and Alt+Down open a cell's picker, as a click on its "…" button does.
bool isDropDownKey(const QKeyEvent* e) {
    const auto modifiers = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (e->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

// Room a cell takes beside its text: the style's margins on both sides and the grid line.
int cellMargins(const QWidget* view) {
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
}

// Holds a cell editor's text to what its column stores.
class CellValidator : public QValidator {
public:
    CellValidator(const GridCellController::InputLimit& limit, const QString& original, QObject* parent)
        : QValidator(parent), m_limit(limit), m_original(original) {}

    State validate(QString& input, int& pos) const override {
        return GridCellController::fitInput(m_limit, m_original, input, pos) ? Acceptable : Invalid;
    }

private:
    GridCellController::InputLimit m_limit;
    QString m_original;
};
}  // namespace

// ---- the grid's columns over the table's model ---------------------------------------------------

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    void setSource(MemTable* table) {
        beginResetModel();
        for (const auto& c : m_links)
            disconnect(c);
        m_links.clear();
        m_source = table ? table->model() : nullptr;
        if (m_source) {
            m_links << connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                               [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); });
            m_links << connect(m_source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
            m_links << connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                               [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); });
            m_links << connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
            m_links << connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            m_links << connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
                refields();
                endResetModel();
            });
            m_links << connect(m_source, &QAbstractItemModel::dataChanged, this,
                               [this](const QModelIndex& a, const QModelIndex& b) {
                                   if (columnCount() > 0)
                                       Q_EMIT dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
                               });
        }
        refields();
        endResetModel();
    }

    void columnsChanged() {
        beginResetModel();
        refields();
        endResetModel();
    }

    void refreshAll() {
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        if (columnCount() > 0)  // a grid without columns yet has no header section to name
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int field(int column) const { return column >= 0 && column < m_fields.size() ? m_fields[column] : -1; }
    MemField::Type fieldType(int column) const {
        const int f = field(column);
        return f >= 0 ? m_grid->m_table->fields()[f].type : MemField::Text;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_source ? 0 : m_source->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_grid->columns().size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !m_grid->m_table)
            return {};
        const int row = index.row(), col = index.column();
        const GridColumn& c = m_grid->columns()[col];
        const int f = field(col);
        switch (role) {
        case Qt::DisplayRole:
            return c.kind == GridColumn::StateImage ? QVariant() : QVariant(m_grid->formatValue(col, raw(row, f)));
        case Qt::EditRole:
        case MemTableModel::ValueRole:
            return raw(row, f);
        case Qt::DecorationRole: {
            if (c.kind != GridColumn::StateImage)
                return {};
            const QVariant v = raw(row, f);
            if (!v.isValid())
                return {};
            const auto it = c.images.constFind(v.toLongLong());
            return it == c.images.constEnd() ? QVariant() : QVariant::fromValue(*it);
        }
        case Qt::TextAlignmentRole: {
            if (c.alignment) {
                Qt::Alignment a = c.alignment;
                if (!(a & Qt::AlignVertical_Mask))
                    a |= Qt::AlignVCenter;
                return int(a);
            }
            if (c.kind == GridColumn::Integer || c.kind == GridColumn::Money)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (c.kind == GridColumn::StateImage)
                return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole: {
            if (m_grid->m_background) {
                const QColor colour = m_grid->m_background(row, col);
                if (colour.isValid())
                    return colour;
            }
            if (m_grid->m_table->isMarked(row))
                return kMarkedColour;
            return {};
        }
        case MemTableModel::MarkedRole:
            return m_grid->m_table->isMarked(row);
        case Qt::ToolTipRole: {
            if (c.kind == GridColumn::StateImage)
                return {};
            const QString cut = m_grid->toolTipOf(m_grid->formatValue(col, raw(row, f)), col);
            return cut.isEmpty() ? QVariant() : QVariant(cut);
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_grid->m_mode == DataGrid::Mode::Edit && m_grid->m_cells.canEditCell(index.row(), index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        const GridColumn& c = m_grid->columns()[section];
        if (role == Qt::DisplayRole)
            return c.caption.isEmpty() ? c.field : c.caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    QVariant raw(int row, int f) const { return f >= 0 ? m_grid->m_table->value(row, f) : QVariant(); }
    void refields() {
        m_fields.clear();
        for (const GridColumn& c : m_grid->columns())
            m_fields.append(m_grid->m_table ? m_grid->m_table->fieldIndex(c.field) : -1);
    }

    DataGrid* m_grid;
    QAbstractItemModel* m_source = nullptr;
    QVector<int> m_fields;
    QVector<QMetaObject::Connection> m_links;
};

// ---- sort and header filters ---------------------------------------------------------------------

class GridProxy : public QSortFilterProxyModel {
public:
    GridProxy(DataGrid* grid, GridModel* model) : QSortFilterProxyModel(grid), m_model(model) {
        setSourceModel(model);
        setSortRole(MemTableModel::ValueRole);
        setDynamicSortFilter(true);
    }

    QHash<int, QVariant> filters;
    void refilter() { invalidateFilter(); }

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
        return MemTable::compareValues(m_model->fieldType(a.column()), a.data(MemTableModel::ValueRole),
                                       b.data(MemTableModel::ValueRole)) < 0;
    }
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
            const QVariant v = m_model->index(row, it.key()).data(MemTableModel::ValueRole);
            if (MemTable::compareValues(m_model->fieldType(it.key()), v, it.value()) != 0)
                return false;
        }
        return true;
    }

private:
    GridModel* m_model;
};

// ---- header: bands over the captions, filter buttons ------------------------------------------------

class GridHeader : public QHeaderView {
public:
    GridHeader(DataGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {
        setSectionsClickable(true);
        setSortIndicatorShown(true);
        setSortIndicator(-1, Qt::AscendingOrder);
        setHighlightSections(false);
    }

    int bandHeight() const { return m_grid->m_bands.isEmpty() ? 0 : fontMetrics().height() + 8; }

    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.rheight() += bandHeight();
        return s;
    }

protected:
    const GridBand* bandOf(int column) const {
        for (const GridBand& b : m_grid->m_bands)
            if (column >= b.firstColumn && column < b.firstColumn + b.columnCount)
                return &b;
        return nullptr;
    }

    QRect filterButton(const QRect& section) const {
        const int w = 14;
        return QRect(section.right() - w, section.top(), w, section.height());
    }

    bool filterable(int column) const {
        return column >= 0 && column < m_grid->columns().size() && m_grid->columns()[column].filterable &&
               m_grid->columns()[column].kind != GridColumn::StateImage;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        const QRect r = bandOf(logical) ? rect.adjusted(0, bandHeight(), 0, 0) : rect;
        QHeaderView::paintSection(painter, r, logical);
        if (!filterable(logical))
            return;
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = filterButton(r).adjusted(2, r.height() / 2 - 5, -2, -(r.height() / 2 - 5));
        if (m_grid->hasFilter(logical))
            painter->fillRect(filterButton(r), palette().highlight());
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    }

    void paintEvent(QPaintEvent* e) override {
        QHeaderView::paintEvent(e);
        if (m_grid->m_bands.isEmpty())
            return;
        QPainter p(viewport());
        for (const GridBand& b : m_grid->m_bands) {
            int left = INT_MAX, right = INT_MIN;
            for (int c = b.firstColumn; c < b.firstColumn + b.columnCount && c < count(); ++c) {
                if (isSectionHidden(c))
                    continue;
                const int x = sectionViewportPosition(c);
                left = std::min(left, x);
                right = std::max(right, x + sectionSize(c));
            }
            if (left >= right)
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, 0, right - left, bandHeight());
            opt.text = b.caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.section = 0;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        const QPoint pos = e->position().toPoint();
        const int column = logicalIndexAt(pos);
        m_eaten = false;
        if (column >= 0 && bandOf(column) && pos.y() < bandHeight()) {
            m_eaten = true;  // a band caption is not a column
            return;
        }
        if (column >= 0 && filterable(column) && e->button() == Qt::LeftButton) {
            QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
            if (filterButton(section).contains(pos)) {
                m_eaten = true;
                m_grid->showFilterMenu(column, mapToGlobal(QPoint(section.left(), height())));
                return;
            }
        }
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_eaten) {
            m_eaten = false;
            return;
        }
        QHeaderView::mouseReleaseEvent(e);
    }

private:
    DataGrid* m_grid;
    bool m_eaten = false;
};

// ---- footer sums -----------------------------------------------------------------------------------

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

    void invalidate() {
        m_dirty = true;
        update();
    }

    const QString& text(int column) {
        if (m_dirty) {
            m_texts.clear();
            for (int c = 0; c < m_grid->columns().size(); ++c)
                m_texts.append(m_grid->footerText(c));
            m_dirty = false;
        }
        static const QString none;
        return column < m_texts.size() ? m_texts[column] : none;
    }

    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }

    QRect textRect(int column);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DataGrid* m_grid;
    QVector<QString> m_texts;
    bool m_dirty = true;
};

// ---- cell editors ----------------------------------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    static QLineEdit* lineOf(QWidget* editor) {
        if (auto* l = qobject_cast<QLineEdit*>(editor))
            return l;
        return editor ? editor->findChild<QLineEdit*>() : nullptr;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int row = m_grid->tableRowOf(index.row());
        const int column = index.column();
        if (!m_grid->m_cells.begin(row, column))
            return nullptr;
        const GridColumn& c = m_grid->columns()[column];
        auto* line = new QLineEdit;
        line->setFrame(false);
        const auto limit = m_grid->m_cells.inputLimit(column);
        if (limit.kind != GridCellController::InputLimit::None)
            line->setValidator(new CellValidator(limit, m_grid->m_cells.originalText(), line));
        // A paste from the grid itself reaches the editor before any event of its own does.
        TextFieldGuard::guard(line);
        const QVariant align = index.data(Qt::TextAlignmentRole);
        if (align.isValid())
            line->setAlignment(Qt::Alignment(align.toInt()));
        QWidget* editor = line;
        if (c.picker) {
            editor = new QWidget(parent);
            editor->setAutoFillBackground(true);
            auto* layout = new QHBoxLayout(editor);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(line);
            auto* button = new QToolButton(editor);
            button->setText(QStringLiteral("…"));
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::ArrowCursor);
            layout->addWidget(button);
            editor->setFocusProxy(line);
            QObject::connect(button, &QToolButton::clicked, m_grid, [grid = m_grid, column] { grid->openPicker(column); });
        } else {
            line->setParent(parent);
        }
        line->installEventFilter(const_cast<GridDelegate*>(this));
        m_grid->m_editor = editor;
        return editor;
    }

    // Filled once: later model updates (other fields of the row changing) keep what is typed.
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        if (editor->property(kFilledProperty).toBool())
            return;
        if (QLineEdit* line = lineOf(editor))
            line->setText(m_grid->m_cells.originalText());
        editor->setProperty(kFilledProperty, true);
    }

    // The cell controller writes; the model is never written from here.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int column = index.column();
        if (column < 0 || column >= m_grid->columns().size() ||
            m_grid->columns()[column].kind != GridColumn::StateImage) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QIcon icon = opt.icon;
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        if (!icon.isNull())
            icon.paint(painter, opt.rect.adjusted(1, 1, -1, -1), Qt::AlignCenter);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* line = qobject_cast<QLineEdit*>(object);
        if (!line || !m_grid->m_cells.isEditing() || !m_grid->m_editor || lineOf(m_grid->m_editor) != line)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();  // ours, not the window's default button or Esc
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            const auto* press = static_cast<QKeyEvent*>(event);
            const int key = press->key();
            if (isDropDownKey(press)) {
                const int column = m_grid->m_cells.cell().column;
                if (!m_grid->columns()[column].picker)
                    return false;
                m_grid->openPicker(column);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
                m_grid->enterPressed();
                return true;
            }
            if (key == Qt::Key_Backtab) {
                m_grid->commitEdit();
                return true;
            }
            if (key == Qt::Key_Escape) {
                m_grid->cancelEdit();
                return true;
            }
            return false;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (m_grid->m_committing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;  // our own message box, another application, a menu
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (w == m_grid->m_editor)
                    return false;
            if (m_grid->commitOpenEditor(false)) {
                m_grid->closeEditorNow();
            } else {
                QPointer<QWidget> editor = m_grid->m_editor;
                QTimer::singleShot(0, line, [editor] {
                    if (editor)
                        editor->setFocus();
                });
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    DataGrid* m_grid;
};

// ---- the view (and the overlay of frozen columns) ------------------------------------------------------

class GridView : public QTableView {
public:
    GridView(DataGrid* grid, QWidget* parent, bool overlay) : QTableView(parent), m_grid(grid), m_overlay(overlay) {
        setHorizontalHeader(new GridHeader(grid, this));
    }

    void closeNow(QWidget* editor) { QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint); }
    void revertNow(QWidget* editor) { QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache); }

protected:
    void commitData(QWidget*) override {}

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (m_grid->m_committing)
            return;  // our own message box took the focus
        if (m_grid->m_cells.isEditing() && editor == m_grid->m_editor) {
            if (hint == QAbstractItemDelegate::RevertModelCache) {
                m_grid->m_cells.cancel();
            } else if (!m_grid->commitOpenEditor(false)) {
                editor->setFocus();
                return;
            }
        }
        QTableView::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        // The program moved the cursor under an open editor: try the value, and drop it when it is
        // refused (the message has been shown), since the move cannot be undone from here.
        if (!m_overlay && m_grid->m_cells.isEditing() && !m_grid->m_committing && !m_grid->commitOpenEditor(false))
            m_grid->m_cells.cancel();
        QTableView::currentChanged(current, previous);
    }

    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        if (!m_overlay && m_grid->m_mode == DataGrid::Mode::Edit && !m_grid->m_cells.isEditing()) {
            if (isDropDownKey(e) && m_grid->openPickerByKey()) {
                e->accept();
                return;
            }
            if (e->matches(QKeySequence::Paste)) {
                m_grid->pasteIntoCurrent();
                e->accept();
                return;
            }
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_grid->enterPressed();
            e->accept();
            return;
        }
        if (m_grid->m_cells.isEditing() &&
            (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
            if (!m_grid->commitOpenEditor(false)) {
                e->accept();
                return;
            }
            m_grid->closeEditorNow();
        }
        QTableView::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (m_grid->m_cells.isEditing()) {
            if (!m_grid->commitOpenEditor(false)) {
                e->accept();  // the refused value keeps its cell
                return;
            }
            m_grid->closeEditorNow();
        }
        QTableView::mousePressEvent(e);
        if (m_overlay)
            m_grid->m_view->setFocus();
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid() && e->button() == Qt::LeftButton)
            m_grid->doubleClicked(index.row());
        e->accept();
    }

    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        if (dx && m_grid->m_footer)
            m_grid->m_footer->update();
    }

    void updateGeometries() override {
        QTableView::updateGeometries();
        if (!m_overlay)
            m_grid->updateFrozen();
    }

    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        if (!m_overlay)
            m_grid->updateFrozen();
    }

private:
    DataGrid* m_grid;
    bool m_overlay;
};

// Where a footer sum is drawn, in the footer's coordinates: right-aligned in the part of its column
// that is in view, so that a column cut by the grid's edge or by the frozen columns still shows its
// figure whole; nothing (an empty rectangle) where that part cannot hold the whole figure.
QRect GridFooter::textRect(int column) {
    if (column < 0 || column >= m_grid->columns().size() || !m_grid->columns()[column].footerSum)
        return {};
    QTableView* main = m_grid->m_view;
    QTableView* frozen = m_grid->m_frozen;
    const int n = frozen ? m_grid->m_frozenCount : 0;
    const int mainX = main->x() + main->viewport()->x() - x();
    int frozenRight = mainX;
    int frozenX = mainX;
    if (frozen) {
        frozenX = main->x() + frozen->x() + frozen->viewport()->x() - x();
        frozenRight = frozenX + frozen->viewport()->width();
    }
    const int viewRight = mainX + main->viewport()->width();
    QRect r;
    if (column < n) {
        if (frozen->isColumnHidden(column))
            return {};
        r = QRect(frozenX + frozen->horizontalHeader()->sectionViewportPosition(column), 0,
                  frozen->horizontalHeader()->sectionSize(column), height());
        r.setRight(std::min(r.right(), frozenRight - 1));
    } else {
        QHeaderView* h = main->horizontalHeader();
        if (h->isSectionHidden(column))
            return {};
        r = QRect(mainX + h->sectionViewportPosition(column), 0, h->sectionSize(column), height());
        r.setLeft(std::max(r.left(), frozenRight));
        r.setRight(std::min(r.right(), viewRight - 1));
    }
    return DataGrid::footerPlace(r, fontMetrics().horizontalAdvance(text(column)));
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    for (int c = 0; c < m_grid->columns().size(); ++c) {
        const QRect r = textRect(c);
        if (r.isEmpty())
            continue;
        p.drawText(r, int(Qt::AlignRight | Qt::AlignVCenter), text(c));
    }
}

}  // namespace datagrid

using namespace datagrid;

// ---- DataGrid ----------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), m_moneyFormat(kopecksFormat()) {
    m_model = new GridModel(this);
    m_proxy = new GridProxy(this, m_model);
    m_delegate = new GridDelegate(this);
    m_view = new GridView(this, this, false);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(m_delegate);
    m_view->setSortingEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setShowGrid(true);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_footer = new GridFooter(this);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { viewCurrentChanged(); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < columns().size() && columns()[column].sortable &&
            columns()[column].kind != GridColumn::StateImage) {
            const bool flip = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder;
            sortBy(column, flip ? Qt::DescendingOrder : Qt::AscendingOrder);
        } else {
            m_view->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
        }
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_frozen && column < m_frozenCount)
            m_frozen->horizontalHeader()->resizeSection(column, size);
        updateFrozen();
        m_footer->update();
    });
    auto changed = [this] { updateFooter(); };
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] {
        updateFooter();
        followTable();
    });
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QWidget* focused = QApplication::focusWidget();
        m_keysBeforeReset = focused && (focused == this || isAncestorOf(focused));
        m_cells.cancel();
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        fieldsMayHaveChanged();
        updateFooter();
        followTable();
        // The rows read again (a refused edit shows what the table now holds) drop the open editor,
        // and the toolkit hands the keys to the next widget of the window, a tool bar's button
        // where F2, digits and Enter do nothing. The user goes on typing in the grid.
        const QWidget* focused = QApplication::focusWidget();
        if (m_keysBeforeReset && !(focused && (focused == this || isAncestorOf(focused))) && m_view->isVisible())
            m_view->setFocus(Qt::OtherFocusReason);
        m_keysBeforeReset = false;
    });
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!m_cells.isEditing())
            return;
        const int shown = shownRowOf(m_cells.cell().row);
        if (shown >= first && shown <= last)
            m_cells.cancel();  // the view drops the editor of a row that goes
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this] { followTable(); });
    setMode(Mode::Edit);
}

DataGrid::~DataGrid() {
    for (const auto& c : m_tableLinks)
        disconnect(c);
    // The views ask the grid's columns and bands while they are torn down; they go while those
    // still exist.
    m_proxy->disconnect(this);
    delete m_frozen;
    m_frozen = nullptr;
    delete m_view;
    m_view = nullptr;
}

QTableView* DataGrid::view() const { return m_view; }

void DataGrid::setTable(MemTable* table) {
    cancelEdit();
    for (const auto& c : m_tableLinks)
        disconnect(c);
    m_tableLinks.clear();
    m_table = table;
    m_cells.setTable(table);
    m_model->setSource(table);
    if (table) {
        m_tableLinks << connect(table, &MemTable::currentRowChanged, this, [this](int row) { tableCurrentChanged(row); });
        m_tableLinks << connect(table, &MemTable::frozenChanged, this, [this](bool frozen) {
            m_view->setUpdatesEnabled(!frozen);
            m_footer->setUpdatesEnabled(!frozen);
            if (!frozen)
                updateFooter();
        });
        m_tableLinks << connect(table, &QObject::destroyed, this, [this] {
            m_table = nullptr;
            m_cells.setTable(nullptr);
            m_model->setSource(nullptr);
        });
        if (table->isFrozen())
            m_view->setUpdatesEnabled(false);
    }
    followTable();
}

void DataGrid::setColumns(const QVector<GridColumn>& given) {
    cancelEdit();
    QVector<GridColumn> columns = given;
    if (m_adjust)
        for (GridColumn& c : columns)
            m_adjust(c);
    m_cells.setColumns(columns);
    m_proxy->filters.clear();
    m_sortColumn = -1;
    m_proxy->sort(-1);
    rebuildFormats();
    m_model->columnsChanged();
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    bool sums = false;
    for (const GridColumn& c : columns)
        sums = sums || c.footerSum;
    m_footer->setVisible(sums);
    applyWidths(false);
    setFrozenColumns(m_frozenCount);
    updateFooter();
    followTable();
}

int DataGrid::columnOf(const QString& field) const {
    for (int c = 0; c < columns().size(); ++c)
        if (columns()[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataGrid::setBands(const QVector<GridBand>& bands) {
    m_bands = bands;
    for (QTableView* v : {static_cast<QTableView*>(m_view), static_cast<QTableView*>(m_frozen)}) {
        if (!v)
            continue;
        v->horizontalHeader()->updateGeometry();
        v->horizontalHeader()->viewport()->update();
        QMetaObject::invokeMethod(v, "updateGeometries");  // a protected slot: the header's height changed
    }
}

// Fits the columns to their captions and fields. When the columns are set up the caller's width
// gives way only to a wider need; later, when the fields behind them change (a load, another
// table, the money format), columns only grow, so widths the user set stay where they can.
void DataGrid::applyWidths(bool growOnly) {
    QHeaderView* header = m_view->horizontalHeader();
    for (int c = 0; c < columns().size(); ++c) {
        int width = fittingWidth(c);
        if (growOnly && !header->isSectionHidden(c))
            width = std::max(width, header->sectionSize(c));
        header->resizeSection(c, width);
        if (m_frozen)
            m_frozen->horizontalHeader()->resizeSection(c, width);
    }
    m_fieldShape.clear();
    fieldsMayHaveChanged();
}

void DataGrid::fieldsMayHaveChanged() {
    QString shape = m_moneyFormat;
    for (int c = 0; c < columns().size(); ++c) {
        const int f = m_cells.fieldOf(c);
        shape += u'|';
        if (f >= 0) {
            const MemField& field = m_table->fields()[f];
            shape += QStringLiteral("%1:%2:%3").arg(int(field.type)).arg(field.size).arg(field.decimals);
        }
    }
    if (m_fieldShape.isEmpty()) {
        m_fieldShape = shape;  // just fitted
    } else if (shape != m_fieldShape) {
        m_fieldShape = shape;
        applyWidths(true);
    }
}

int DataGrid::fittingWidth(int column) const {
    if (column < 0 || column >= columns().size())
        return 0;
    const GridColumn& c = columns()[column];
    int width = c.width;
    QHeaderView* header = m_view->horizontalHeader();
    if (column < header->count() && !header->isSectionHidden(column)) {
        int caption = header->sectionSizeHint(column);
        if (c.filterable && c.kind != GridColumn::StateImage)
            caption += kFilterButtonWidth;
        width = std::max(width, caption);
    }
    const int f = m_cells.fieldOf(column);
    if (f < 0 || c.kind == GridColumn::StateImage)
        return width;
    const MemField& field = m_table->fields()[f];
    const QFontMetrics metrics = m_view->fontMetrics();
    int text = 0;
    switch (field.type) {
    case MemField::Text: {
        // A short text field keeps a code as often as a word (a budget's "1055400000"), and digits
        // are wider than the average letter; a longer one holds names, fitted to letters.
        const int size = std::min(field.size, kWidestTextColumn);
        text = metrics.averageCharWidth() * size;
        if (size <= kWidestTextCode)
            text = std::max(text, metrics.horizontalAdvance(QString(size, u'0')));
        break;
    }
    case MemField::Integer:
    case MemField::Money: {
        if (field.size <= 0)
            break;
        // The widest number the field stores, as the column shows it.
        const int decimals = field.type == MemField::Money ? std::max(0, field.decimals) : 0;
        const int whole = std::clamp(field.size - (decimals > 0 ? decimals + 1 : 0), 1, 14);
        QString digits(whole, u'9');
        if (decimals > 0)
            digits += u'.' + QString(decimals, u'9');
        QString shown = digits;
        if (c.kind == GridColumn::Money)
            shown = formatValue(column, QVariant::fromValue(Currency::parse(digits)));
        else if (c.kind == GridColumn::Integer && decimals == 0)
            shown = formatValue(column, digits.toLongLong());
        text = metrics.horizontalAdvance(shown);
        break;
    }
    case MemField::Date:
        text = metrics.horizontalAdvance(QStringLiteral("28.12.2000"));
        break;
    case MemField::Bool:
        break;
    }
    // A code shows at least at its book's width, whatever the width of the field that keeps it.
    if (c.codeWidth > 0)
        text = std::max(text, metrics.horizontalAdvance(QString(c.codeWidth, u'0')));
    if (text <= 0)
        return width;
    text += cellMargins(m_view);
    if (c.picker) {
        // The editor's "…" button must not hide the value.
        QToolButton button;
        button.setText(QStringLiteral("…"));
        text += button.sizeHint().width();
    }
    return std::max(width, text);
}

QSize DataGrid::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    int width = m_view->horizontalHeader()->length() + 2 * m_view->frameWidth();
    if (!m_view->verticalHeader()->isHidden())
        width += m_view->verticalHeader()->sizeHint().width();
    if (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view->verticalScrollBar());
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

QString DataGrid::toolTipOf(const QString& shown, int column) const {
    if (shown.isEmpty() || column < 0 || column >= columns().size())
        return {};
    const int room = m_view->horizontalHeader()->sectionSize(column) - cellMargins(m_view);
    return m_view->fontMetrics().horizontalAdvance(shown) > room ? shown : QString();
}

QString DataGrid::cutText(int shownRow, int column) const { return toolTipOf(cellText(shownRow, column), column); }

void DataGrid::setEditableHook(std::function<bool(int row, int column)> hook) {
    cancelEdit();
    m_cells.setEditableHook(std::move(hook));
    m_view->viewport()->update();
}

void DataGrid::rebuildFormats() {
    m_formats.clear();
    for (const GridColumn& c : columns()) {
        QString mask = c.format;
        if (mask.isEmpty() && c.kind == GridColumn::Money)
            mask = m_moneyFormat;
        m_formats.append(text::NumberFormat(mask));
    }
}

void DataGrid::setMode(Mode mode) {
    cancelEdit();
    m_mode = mode;
    for (QTableView* v : {static_cast<QTableView*>(m_view), static_cast<QTableView*>(m_frozen)}) {
        if (!v)
            continue;
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        if (mode == Mode::Pick) {
            v->setSelectionBehavior(QAbstractItemView::SelectRows);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else {
            v->setSelectionBehavior(QAbstractItemView::SelectItems);
            v->setEditTriggers(v == m_frozen ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                                   QAbstractItemView::SelectedClicked);
        }
    }
    followTable();
}

void DataGrid::setMoneyFormat(const QString& mask) {
    if (mask == m_moneyFormat)
        return;
    m_moneyFormat = mask;
    rebuildFormats();
    m_model->refreshAll();
    fieldsMayHaveChanged();
    updateFooter();
}

void DataGrid::setSumsInKopecks(bool kopecks) {
    m_sums = kopecks ? Sums::Kopecks : Sums::Whole;
    setMoneyFormat(kopecks ? kopecksFormat() : wholeFormat());
    updateFooter();
}

QString DataGrid::sumsFooterFormat(Currency sum, bool kopecks) {
    return kopecks && sum.units() % Currency::kScale != 0 ? kopecksFormat() : wholeFormat();
}

void DataGrid::setBackgroundHook(std::function<QColor(int, int)> hook) {
    m_background = std::move(hook);
    m_view->viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

void DataGrid::setFrozenColumns(int count) {
    m_frozenCount = std::max(0, count);
    if (m_frozenCount == 0) {
        delete m_frozen;
        m_frozen = nullptr;
        return;
    }
    if (!m_frozen) {
        m_frozen = new GridView(this, m_view, true);
        m_frozen->setModel(m_proxy);
        m_frozen->setSelectionModel(m_view->selectionModel());
        m_frozen->setItemDelegate(m_delegate);
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->verticalHeader()->hide();
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_frozen->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, m_view->horizontalHeader(), &QHeaderView::sectionClicked);
        m_frozen->show();
        setMode(m_mode);
    }
    for (int c = 0; c < columns().size(); ++c) {
        m_frozen->setColumnHidden(c, c >= m_frozenCount);
        m_frozen->horizontalHeader()->resizeSection(c, m_view->horizontalHeader()->sectionSize(c));
    }
    updateFrozen();
}

void DataGrid::updateFrozen() {
    if (!m_frozen)
        return;
    int width = 0;
    for (int c = 0; c < m_frozenCount && c < columns().size(); ++c)
        width += m_view->horizontalHeader()->sectionSize(c);
    const int frame = m_view->frameWidth();
    const int left = frame + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    m_frozen->setGeometry(left, frame, width + 1, m_view->viewport()->height() + m_view->horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

void DataGrid::updateFooter() {
    m_footer->invalidate();
    // Once the changes of this turn are in: a sum may outgrow every value its column was fitted to.
    if (!m_footerFitPending && !m_footer->isHidden()) {
        m_footerFitPending = true;
        QMetaObject::invokeMethod(this, [this] { fitFooterSums(); }, Qt::QueuedConnection);
    }
}

QRect DataGrid::footerPlace(const QRect& shown, int textWidth) {
    const QRect room = shown.adjusted(kFooterInset, 0, -kFooterInset, 0);
    if (textWidth <= 0 || room.width() < textWidth)
        return {};
    return QRect(room.right() - textWidth + 1, room.top(), textWidth, room.height());
}

QRect DataGrid::footerTextRect(int column) const {
    if (m_footer->isHidden())
        return {};
    const QRect r = m_footer->textRect(column);
    return r.isEmpty() ? r : r.translated(m_footer->pos());
}

// A column widens to show its footer sum whole: a sum cut at the left would read as another figure.
void DataGrid::fitFooterSums() {
    m_footerFitPending = false;
    if (m_footer->isHidden())
        return;
    QHeaderView* header = m_view->horizontalHeader();
    const QFontMetrics metrics = m_footer->fontMetrics();
    for (int c = 0; c < columns().size() && c < header->count(); ++c) {
        if (!columns()[c].footerSum || header->isSectionHidden(c))
            continue;
        const int need = metrics.horizontalAdvance(m_footer->text(c)) + 2 * kFooterInset;
        if (header->sectionSize(c) < need)
            header->resizeSection(c, need);
    }
}

// ---- sort and filters ---------------------------------------------------------------------------------

void DataGrid::sortBy(int column, Qt::SortOrder order) {
    if (column >= columns().size() ||
        (column >= 0 && (!columns()[column].sortable || columns()[column].kind == GridColumn::StateImage)))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_proxy->sort(column, order);
    m_view->horizontalHeader()->setSortIndicator(column, order);
    if (m_frozen)
        m_frozen->horizontalHeader()->setSortIndicator(column, order);
    followTable();
}

void DataGrid::setFilter(int column, const QVariant& value) {
    const int f = m_cells.fieldOf(column);
    if (f < 0)
        return;
    QVariant v;
    try {
        v = MemTable::convert(m_table->fields()[f], value);
    } catch (const MemTableError&) {
        return;  // nothing of this column could equal it
    }
    m_proxy->filters.insert(column, v);
    m_proxy->refilter();
    m_view->horizontalHeader()->viewport()->update();
    updateFooter();
    followTable();
}

void DataGrid::clearFilter(int column) {
    if (m_proxy->filters.remove(column)) {
        m_proxy->refilter();
        m_view->horizontalHeader()->viewport()->update();
        updateFooter();
        followTable();
    }
}

void DataGrid::clearFilters() {
    if (m_proxy->filters.isEmpty())
        return;
    m_proxy->filters.clear();
    m_proxy->refilter();
    m_view->horizontalHeader()->viewport()->update();
    updateFooter();
    followTable();
}

bool DataGrid::hasFilter(int column) const { return m_proxy->filters.contains(column); }

QVariantList DataGrid::filterValues(int column) const {
    const int f = m_cells.fieldOf(column);
    if (f < 0)
        return {};
    const MemField::Type type = m_table->fields()[f].type;
    QVariantList values;
    values.reserve(m_table->rowCount());
    for (int r = 0; r < m_table->rowCount(); ++r)
        values.append(m_table->value(r, f));
    auto less = [type](const QVariant& a, const QVariant& b) { return MemTable::compareValues(type, a, b) < 0; };
    std::stable_sort(values.begin(), values.end(), less);
    auto same = [type](const QVariant& a, const QVariant& b) { return MemTable::compareValues(type, a, b) == 0; };
    values.erase(std::unique(values.begin(), values.end(), same), values.end());
    return values;
}

void DataGrid::showFilterMenu(int column, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* all = menu->addAction(QStringLiteral("(Усі)"));
    connect(all, &QAction::triggered, this, [this, column] { clearFilter(column); });
    const QVariant current = m_proxy->filters.value(column);
    const bool filtered = hasFilter(column);
    for (const QVariant& v : filterValues(column)) {
        QString caption = formatValue(column, v);
        if (caption.trimmed().isEmpty())
            caption = QStringLiteral("(Порожні)");
        QAction* a = menu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(filtered && MemTable::compareValues(m_table->fields()[m_cells.fieldOf(column)].type, v, current) == 0);
        connect(a, &QAction::triggered, this, [this, column, v] { setFilter(column, v); });
    }
    menu->popup(globalPos);
}

// ---- what is shown ------------------------------------------------------------------------------------

int DataGrid::shownRowCount() const { return m_proxy->rowCount(); }

int DataGrid::tableRowOf(int shownRow) const {
    if (shownRow < 0 || shownRow >= m_proxy->rowCount() || m_proxy->columnCount() == 0)
        return -1;
    return m_proxy->mapToSource(m_proxy->index(shownRow, 0)).row();
}

int DataGrid::shownRowOf(int tableRow) const {
    if (tableRow < 0 || tableRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return -1;
    return m_proxy->mapFromSource(m_model->index(tableRow, 0)).row();
}

QModelIndex DataGrid::shownIndex(int shownRow, int column) const { return m_proxy->index(shownRow, column); }

QString DataGrid::cellText(int shownRow, int column) const {
    return shownIndex(shownRow, column).data(Qt::DisplayRole).toString();
}

QString DataGrid::formatValue(int column, const QVariant& value) const {
    if (column < 0 || column >= columns().size())
        return {};
    const GridColumn& c = columns()[column];
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return c.kind == GridColumn::StateImage ? QString() : c.emptyText;
    if (c.codeWidth > 0 && (c.kind == GridColumn::Integer || c.kind == GridColumn::Text))
        return text::codeText(value, c.codeWidth);
    if (c.shown && c.kind == GridColumn::Text)
        return c.shown(value.toString());
    switch (c.kind) {
    case GridColumn::Money: {
        Currency m;
        if (value.typeId() == qMetaTypeId<Currency>()) {
            m = value.value<Currency>();
        } else {
            try {
                m = MemTable::convert({c.field, MemField::Money}, value).value<Currency>();
            } catch (const MemTableError&) {
                return value.toString();
            }
        }
        return m_formats[column].format(m);
    }
    case GridColumn::Integer:
        if (c.format.isEmpty() || value.typeId() == QMetaType::QString)
            return value.toString();
        return m_formats[column].format(value.toLongLong());
    case GridColumn::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case GridColumn::StateImage:
        return {};
    case GridColumn::Text:
        break;
    }
    return value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy")) : value.toString();
}

QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columns().size() || !columns()[column].footerSum || !m_table)
        return {};
    const GridColumn& c = columns()[column];
    const int f = m_cells.fieldOf(column);
    if (f < 0)
        return {};
    const bool whole = m_table->fields()[f].type == MemField::Integer && c.kind != GridColumn::Money;
    Currency sum;
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const QVariant v = m_table->value(tableRowOf(r), f);
        if (!v.isValid())
            continue;
        if (v.typeId() == qMetaTypeId<Currency>())
            sum += v.value<Currency>();
        else
            sum += Currency::fromWhole(v.toLongLong());
    }
    QString own = c.footerFormatOf ? c.footerFormatOf(sum) : c.footerFormat;
    if (own.isEmpty() && m_sums != Sums::None && c.kind == GridColumn::Money && c.format.isEmpty())
        own = sumsFooterFormat(sum, m_sums == Sums::Kopecks);
    if (!own.isEmpty())
        return text::NumberFormat(own).format(sum);
    if (whole)
        return formatValue(column, sum.units() / Currency::kScale);
    return m_formats[column].format(sum);
}

// ---- cursor --------------------------------------------------------------------------------------------

int DataGrid::currentColumn() const { return m_view->currentIndex().column(); }

bool DataGrid::toFirstEditableCell() {
    if (!m_table || m_mode != Mode::Edit || !commitEdit())
        return false;
    const int row = m_table->currentRow();
    const int shown = shownRowOf(row);
    if (shown < 0)
        return false;
    for (int c = 0; c < columns().size(); ++c) {
        if (!m_cells.canEditCell(row, c) || m_view->isColumnHidden(c))
            continue;
        const QModelIndex index = shownIndex(shown, c);
        m_syncing = true;
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::NoUpdate);
        m_syncing = false;
        m_view->scrollTo(index);
        return true;
    }
    return false;
}

void DataGrid::followTable() { tableCurrentChanged(m_table ? m_table->currentRow() : -1); }

void DataGrid::tableCurrentChanged(int row) {
    if (m_syncing || !m_table || m_table->isFrozen())
        return;
    const int shown = shownRowOf(row);
    if (shown < 0)
        return;
    int column = m_view->currentIndex().column();
    if (column < 0 || !m_cells.canFocus(column)) {
        column = -1;
        for (int c = 0; c < columns().size() && column < 0; ++c)
            if (m_cells.canFocus(c))
                column = c;
    }
    if (column < 0)
        return;
    const QModelIndex index = shownIndex(shown, column);
    m_syncing = true;
    // In pick mode the whole row is selected, also where its cell was current already (the grid
    // was in edit mode, or its selection was cleared): a current cell alone marks one cell only.
    QItemSelectionModel* selection = m_view->selectionModel();
    if (m_mode == Mode::Pick) {
        if (index != m_view->currentIndex() || !selection->isRowSelected(shown, QModelIndex()))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (index != m_view->currentIndex()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
    m_view->scrollTo(index);
}

void DataGrid::viewCurrentChanged() {
    if (m_syncing || !m_table)
        return;
    const int row = tableRowOf(m_view->currentIndex().row());
    if (row < 0 || row == m_table->currentRow())
        return;
    m_syncing = true;
    m_table->setCurrentRow(row);
    m_syncing = false;
}

// ---- editing ---------------------------------------------------------------------------------------------

QWidget* DataGrid::editor() const { return m_cells.isEditing() ? m_editor.data() : nullptr; }

bool DataGrid::commitOpenEditor(bool explicitly) {
    if (!m_cells.isEditing())
        return true;
    if (m_committing)
        return false;
    if (QLineEdit* line = GridDelegate::lineOf(m_editor))
        m_cells.setText(line->text());
    m_committing = true;
    bool ok = false;
    try {
        ok = m_cells.commit(!explicitly);
    } catch (...) {
        m_committing = false;
        throw;
    }
    m_committing = false;
    if (!ok) {
        if (QLineEdit* line = GridDelegate::lineOf(m_editor)) {
            line->setFocus();
            line->selectAll();
        }
    }
    return ok;
}

void DataGrid::closeEditorNow() {
    QWidget* editor = m_editor;
    m_editor = nullptr;  // closing moves the focus, and that focus-out must find no editor
    if (editor)
        m_view->closeNow(editor);
}

bool DataGrid::commitEdit() {
    if (!m_cells.isEditing())
        return true;
    if (!commitOpenEditor(true))
        return false;
    closeEditorNow();
    return true;
}

void DataGrid::cancelEdit() {
    if (!m_cells.isEditing())
        return;
    m_cells.cancel();
    QWidget* editor = m_editor;
    m_editor = nullptr;
    if (editor)
        m_view->revertNow(editor);
}

bool DataGrid::editCell(int tableRow, int column) {
    if (m_mode != Mode::Edit || !commitEdit())
        return false;
    const int shown = shownRowOf(tableRow);
    if (shown < 0 || !m_cells.canEdit(column))
        return false;
    const QModelIndex index = shownIndex(shown, column);
    m_view->setCurrentIndex(index);
    m_view->edit(index);
    return m_cells.isEditing();
}

void DataGrid::enterPressed() {
    if (m_mode == Mode::Pick) {
        const int row = tableRowOf(m_view->currentIndex().row());
        if (row >= 0)
            Q_EMIT picked(row);
        return;
    }
    if (!commitEdit())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const auto next = m_cells.nextCell(current.row(), current.column(), shownRowCount());
    if (next.row >= 0)
        m_view->setCurrentIndex(shownIndex(next.row, next.column));
}

void DataGrid::doubleClicked(int shownRow) {
    const int row = tableRowOf(shownRow);
    if (row < 0)
        return;
    if (m_mode == Mode::Pick) {
        Q_EMIT picked(row);
        return;
    }
    if (m_markOnDoubleClick)
        m_table->toggleMark(row);
    Q_EMIT rowDoubleClicked(row);
}

bool DataGrid::openPickerByKey() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !columns()[current.column()].picker)
        return false;
    // A cell that may not be edited opens nothing, whichever way it is asked.
    if (editCell(tableRowOf(current.row()), current.column()))
        openPicker(current.column());
    return true;
}

void DataGrid::pasteIntoCurrent() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !editCell(tableRowOf(current.row()), current.column()))
        return;
    // The pasted text takes the cell's place, as typing over it would, within the cell's limit.
    if (QLineEdit* line = GridDelegate::lineOf(m_editor)) {
        line->selectAll();
        line->paste();
    }
}

void DataGrid::openPicker(int column) {
    if (!m_cells.isEditing() || column < 0 || column >= columns().size() || !columns()[column].picker)
        return;
    const int row = m_cells.cell().row;
    const auto picker = columns()[column].picker;
    cancelEdit();  // the picker starts from the row's value and writes what it picks
    ia::guarded([&] { picker(row); });
    m_view->setFocus();
}
