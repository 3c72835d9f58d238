/*
 * Shows the two certificate pickers over a set supplied by the caller and reports the decision
 * through settings().DialogConfirmed. The first returns the number in the current row when
 * confirmed; the second turns marks over in the set itself, one row at a time. Both share the
 * read-only certificate columns and differ in how the grid treats Enter and a double click. The
 * flag is cleared before each window opens, so an exception on the way leaves it false.
 */
#include "changes/clNDov.h"

#include "data/Settings.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/DataGrid.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kCaption = QStringLiteral("Перелік довідок");

// Read-only columns keep the certificate data from being typed over, also in the marks window,
// whose grid is not in pick mode.
GridColumn pickColumn(const QString& field, const QString& caption, int width, GridColumn::Kind kind) {
    GridColumn c = bookColumn(field, caption, width, kind);
    c.readOnly = true;
    return c;
}

QVector<GridColumn> certificateColumns() {
    return {pickColumn(QStringLiteral("Nr"), QStringLiteral("№ реєстра"), 70, GridColumn::Integer),
            pickColumn(QStringLiteral("Nom"), QStringLiteral("№ довідки"), 90, GridColumn::Text),
            pickColumn(QStringLiteral("Dat"), QStringLiteral("Дата довідки"), 90, GridColumn::Date)};
}

}  // namespace

// --- one certificate ----------------------------------------------------------------------------

TfrmNDov::TfrmNDov(MemTable& query, QWidget* parent) : TBookFrame(query, kCaption, parent) {
    setObjectName(QStringLiteral("frmNDov"));
    setStatusTip(QStringLiteral("Вибір довідки для друку"));
    QVector<GridColumn> columns = certificateColumns();
    columns << pickColumn(QStringLiteral("Sk"), QStringLiteral("Фонд"), 50, GridColumn::Integer);
    cxGrid1->setMode(DataGrid::Mode::Pick);
    cxGrid1->setColumns(columns);
    // Enter moves the focus on and then confirms, like a double click.
    connect(cxGrid1, &DataGrid::picked, this, [this] { confirmRow(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { acOkExecute(); });
    resize(420, 360);
}

void TfrmNDov::acOkExecute() { accept(); }

QString SelectNDov(MemTable& query) {
    settings().DialogConfirmed = false;
    TfrmNDov frmNDov(query);
    const bool confirmed = ia::ui().runModal(&frmNDov) == QDialog::Accepted;
    settings().DialogConfirmed = confirmed;
    // Confirming with no current row, or with a set that has no Nom, also yields an empty string
    // although DialogConfirmed is then true, so callers have to test the text as well as the flag.
    if (!confirmed || query.currentRow() < 0 || query.fieldIndex(QStringLiteral("Nom")) < 0)
        return QString();
    return query.text(QStringLiteral("Nom"));
}

// --- marks ---------------------------------------------------------------------------------------

TfrmNdovW::TfrmNdovW(MemTable& marks, QWidget* parent) : TBookFrame(marks, kCaption, parent) {
    setObjectName(QStringLiteral("frmNdovW"));
    setStatusTip(QStringLiteral("Вибір довідок для запису на магнітний носій"));
    GridColumn mark = pickColumn(QStringLiteral("Op"), QStringLiteral("*"), 24, GridColumn::StateImage);
    // The picture belongs to the value 4, the one that means marked, and so a row with 0 or an
    // empty Op shows no such mark.
    mark.images.insert(4, formButtonImage(3));
    mark.sortable = false;
    mark.filterable = false;
    QVector<GridColumn> columns{mark};
    columns << certificateColumns();
    // Edit mode on read-only columns: a double click turns the mark over instead of confirming.
    cxGrid1->setColumns(columns);
    tbSelect = addToolButton(QStringLiteral("tbSelect"), 3, QStringLiteral("Вибір"));
    tbSelect->setText(QStringLiteral("Вибір"));
    tbExit = addToolButton(QStringLiteral("tbExit"), 22, QStringLiteral("Вихід"));
    tbExit->setText(QStringLiteral("Вихід"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    showToolBar(true);
    connect(tbSelect, &QToolButton::clicked, this, [this] { acSelectExecute(); });
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this] { acSelectExecute(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { acOkExecute(); });
    // Key presses go to the inner view and not to the dialog, so the filter has to sit on the view
    // to see Enter first.
    cxGrid1->view()->installEventFilter(this);
    resize(420, 380);
}

// The grid is not in pick mode here, so Enter is turned into a confirmation by hand. Returning
// true consumes the key, and the view does not act on it as well.
bool TfrmNdovW::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxGrid1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmRow();
            return true;
        }
    }
    return TBookFrame::eventFilter(watched, event);
}

void TfrmNdovW::acSelectExecute() {
    MemTable& set = cache();
    if (set.currentRow() < 0 || set.fieldIndex(QStringLiteral("Op")) < 0)
        return;
    // A failed toggle is shown; the row keeps its stored mark.
    ia::guarded([&set] {
        // The set is frozen for the length of the change, and the guard releases it on every way
        // out, including the early return.
        MemTable::FreezeGuard frozen(set);
        try {
            const QVariant op = set.value(QStringLiteral("Op"));
            const qint64 v = op.isNull() ? 0 : op.toLongLong();
            // Other values are left as they are, so a state this window does not know is not
            // overwritten.
            if (v != 0 && v != 4)
                return;
            set.edit();
            set.setValue(QStringLiteral("Op"), v == 4 ? 0 : 4);
            set.post();
        } catch (...) {
            // The row is put back only if the edit is still open; the exception then goes on to
            // the guard, which shows it.
            if (set.state() != MemTable::State::Browse)
                set.cancel();
            throw;
        }
    });
}

void TfrmNdovW::acOkExecute() { accept(); }

// Marks are posted as they are made and are not undone on leaving by Exit, so the caller must
// consult DialogConfirmed before acting on them.
void SelectNDovW(MemTable& marks) {
    settings().DialogConfirmed = false;
    TfrmNdovW frmNdovW(marks);
    settings().DialogConfirmed = ia::ui().runModal(&frmNdovW) == QDialog::Accepted;
}
