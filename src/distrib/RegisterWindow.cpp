#include "distrib/RegisterWindow.h"

#include "distrib/RegisterRows.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/Currency.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clBNK.h"
#include "refbooks/clBookFrame.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace distr {

RegisterWindow::RegisterWindow(QWidget* parent, const QString& recNoColumn, const QString& recIdColumn)
    : QDialog(parent), m_recNoColumn(recNoColumn), m_recIdColumn(recIdColumn), m_read(recNoColumn, recIdColumn) {}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::requireObl(const QString& refusal) {
    const QString obl = settings().cxObl.trimmed();
    if (obl.isEmpty() || obl == u"<невизначено>")
        throw std::runtime_error(refusal.toStdString());
}

void RegisterWindow::acEnabledExecute() { toggleMark(rows()); }
void RegisterWindow::acEnableAllExecute() { markAll(rows()); }
void RegisterWindow::acRecallAllExecute() { recallAll(rows()); }

// --- building ---------------------------------------------------------------------------------

QAction* RegisterWindow::makeAction(const char* name, const QString& text, const QString& hint) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? StatusHints::withoutMnemonic(text) : hint);
    a->setStatusTip(hint.isEmpty() ? StatusHints::withoutMnemonic(text) : hint);
    return a;
}

void RegisterWindow::setShortcuts() {
    acNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    acLoad->setShortcut(QKeySequence(Qt::Key_F9));
    acInsert->setShortcut(QKeySequence(Qt::Key_Insert));
    acDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acEnabled->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    acEnableAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    acRecallAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    acSaveVdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    acPrintDistr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
}

void RegisterWindow::route(QAction* a, std::function<void()> run) {
    connect(a, &QAction::triggered, this, [run] { ia::guarded(run); });
}

void RegisterWindow::routeShared() {
    route(acNew, [this] { acNewExecute(); });
    route(acInsert, [this] { acInsertExecute(); });
    route(acDelete, [this] { acDeleteExecute(); });
    route(acEnabled, [this] { acEnabledExecute(); });
    route(acEnableAll, [this] { acEnableAllExecute(); });
    route(acRecallAll, [this] { acRecallAllExecute(); });
    route(acPrintDistr, [this] { acPrintDistrExecute(); });
    route(acExit, [this] { acExitExecute(); });
}

void RegisterWindow::buildGridMenu() {
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    for (QAction* a : {acLoad, acInsert, acDelete, acEnabled, acEnableAll, acRecallAll})
        pmGrid->addAction(a);
    // The menu names the save more fully than the tool bar's button does; it is the same command,
    // with the same Ctrl+S (shown here, taken by the window's own command).
    auto* save = new QAction(QStringLiteral("Записати в файл"), pmGrid);
    save->setObjectName(QStringLiteral("miSaveVdd"));
    save->setShortcut(acSaveVdd->shortcut());
    save->setShortcutContext(Qt::WidgetShortcut);
    save->setStatusTip(acSaveVdd->statusTip());
    const auto follow = [this, save] {
        save->setEnabled(acSaveVdd->isEnabled());
        save->setVisible(acSaveVdd->isVisible());
        save->setStatusTip(acSaveVdd->statusTip());
    };
    follow();
    connect(acSaveVdd, &QAction::changed, save, follow);
    connect(save, &QAction::triggered, acSaveVdd, &QAction::trigger);
    pmGrid->addAction(save);
    pmGrid->addAction(acPrintDistr);
}

void RegisterWindow::makeToolBar() {
    ToolBar1 = ToolBars::make();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QToolButton* RegisterWindow::makeNewButton() {
    auto* btNew = new QToolButton;
    btNew->setObjectName(QStringLiteral("btNew"));
    btNew->setDefaultAction(acNew);
    return btNew;
}

void RegisterWindow::makeAccountEdit() {
    cxAccountEdit = new ButtonEdit;
    cxAccountEdit->setObjectName(QStringLiteral("cxAccount"));
    cxAccountEdit->setDigitsMask(14);
    cxAccountEdit->setEnabled(false);
}

void RegisterWindow::makeDateEdit() {
    cxDaglEdit = new DateEdit;
    cxDaglEdit->setObjectName(QStringLiteral("cxDagl"));
    cxDaglEdit->setEnabled(false);
    connect(cxDaglEdit, &QLineEdit::editingFinished, this, [this] { ia::guarded([this] { cxDaglExit(); }); });
}

void RegisterWindow::makeBudgetEdit() {
    cxBudgetEdit = new QLineEdit;
    cxBudgetEdit->setObjectName(QStringLiteral("cxBudget"));
    cxBudgetEdit->setMaxLength(10);
    cxBudgetEdit->setReadOnly(true);
}

namespace {
qint64 intOf(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }
}  // namespace

void RegisterWindow::setCellRules(QVector<GridColumn>& cols, const QStringList& pickers) {
    // Every cell is checked against the books and written at once, one column at a time.
    for (GridColumn& c : cols) {
        if (c.readOnly)
            continue;
        const QString field = c.field;
        c.validate = [this, field](int, QVariant& value) {
            cellEdited(field, value);
            return QString();
        };
        if (pickers.contains(field))
            c.picker = [this, field](int row) {
                rows().setCurrentRow(row);
                ia::guarded([this, field] { cellPicker(field); });
            };
    }
    cxGrid1->setColumns(cols);
    // Rows deleted (3) or marked (4) are not edited, so the exchange file carries stored values only.
    cxGrid1->setEditableHook([this](int row, int) {
        const qint64 k = intOf(rows().value(row, QStringLiteral("KVKD")));
        return k != 3 && k != 4;
    });
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int row) {
        rows().setCurrentRow(row);
        ia::guarded([this] { acEnabledExecute(); });
    });
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmGrid->popup(cxGrid1->mapToGlobal(p)); });
}

void RegisterWindow::placeAll(QLayout* header) {
    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(ToolBar1);
    main->addLayout(header);
    main->addWidget(cxGrid1, 1);
    main->addWidget(sb);
    resize(1100, 600);
    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
}

// --- the rows' records ------------------------------------------------------------------------

void RegisterWindow::storeCurrentRow(const QStringList& columns,
                                     const std::function<void(sql::Query&)>& bindMore, const char* noRow,
                                     const QString& inserted, const StoreGuard& guard) {
    MemTable& ws = rows();
    if (ws.state() != MemTable::State::Browse)
        ws.post();
    if (ws.currentRow() < 0)
        throw std::runtime_error(noRow);
    // Another copy of the program may be changing what this row belongs to at this very moment:
    // the check and the write hold the save lock of the tables, and the boxes wait for its end.
    std::optional<SaveSection> section;
    QString refusal;
    qint64 stored = -1;
    try {
        section.emplace(dm->data(), saveTables());
        if (guard.refusal)
            refusal = guard.refusal();
        if (refusal.isEmpty()) {
            sql::Query q(dm->data(), insertStatement(recordTable(), columns));
            for (const QString& c : columns)
                q.bind(c, ws.value(c));
            bindMore(q);
            q.exec();
            stored = q.lastInsertRecord();
        }
    } catch (...) {
        // The row was never stored: it leaves the working set.
        if (ws.value(m_recNoColumn).isNull())
            ws.removeCurrent();
        throw;
    }
    if (!refusal.isEmpty()) {
        if (ws.value(m_recNoColumn).isNull())
            ws.removeCurrent();
        if (guard.refused)
            ia::guarded(guard.refused);
        section.reset();
        throw std::runtime_error(refusal.toStdString());
    }
    ws.edit();
    ws.setValue(m_recNoColumn, stored);
    ws.setValue(QStringLiteral("KVKD"), 0);
    if (ws.value(m_recIdColumn).isNull())
        ws.setValue(m_recIdColumn, ws.currentRow() + 1);
    ws.post();
    // What the record holds is what a later edit or delete of the row must find there: the writer
    // stores some values otherwise than the row shows them.
    m_read.put(ws, ws.currentRow(),
               reread(dm->data(), recordTable(), RowImage::of(ws, ws.currentRow(), m_recNoColumn, {m_recIdColumn})));
    if (guard.stored)
        guard.stored();
    ia::ui().message(inserted);
}

void RegisterWindow::deleteCurrentRow(const QString& question, bool markByEdit) {
    MemTable& ws = rows();
    if (ws.isEmpty() || ws.currentRow() < 0 || intOf(ws.value(QStringLiteral("KVKD"))) != 0)
        return;
    if (!ia::ui().warningYesNo(question))
        return;
    const int row = ws.currentRow();
    try {
        writeCurrentRecord([&] {
            const QVariantMap rec{{QStringLiteral("paRec"), m_writing->rec}};
            if (Tdm::execute(dm->data(),
                             QStringLiteral("UPDATE %1 SET KVKD = 3 WHERE rowid = :paRec AND IFNULL(KVKD, 0) = 0")
                                 .arg(recordTable()),
                             rec) == 0)
                throw std::runtime_error(recordChangedText().toStdString());
            if (markByEdit) {
                ws.edit();
                ws.setValue(QStringLiteral("KVKD"), 3);
                ws.post();
            } else {
                ws.setValue(row, ws.field(QStringLiteral("KVKD")), 3);
            }
            if (Tdm::execute(dm->data(), QStringLiteral("DELETE FROM %1 WHERE rowid = :paRec").arg(recordTable()), rec) == 0)
                throw std::runtime_error(recordChangedText().toStdString());
        });
        m_read.remove(ws, row);
    } catch (const ia::SilentAbort&) {
        // Told already.
    } catch (const std::exception& e) {
        // A record marked and not deleted shows as a row in the state 3, one not touched in the state
        // 0: the row shows what its record holds.
        ia::ui().appError(text::userMessageOf(e));
    }
}

bool RegisterWindow::shownAsStored() {
    const MemTable& ws = rows();
    qint64 shown = 0;
    for (int r = 0; r < ws.rowCount(); ++r) {
        const RowImage* read = m_read.find(ws, r);
        if (!read) {
            // A row this register deleted stands in the state 3 without a record; any other row
            // without one was not what the table holds.
            if (intOf(ws.value(r, QStringLiteral("KVKD"))) == 3)
                continue;
            return false;
        }
        if (!recordHolds(dm->data(), recordTable(), *read))
            return false;
        ++shown;
    }
    return shown == storedRowCount();
}

bool RegisterWindow::writeEveryRow(const std::function<bool()>& write, const std::function<void()>& inPlace) {
    const SaveSection section(dm->data(), saveTables());
    if (!stillShown())
        return false;
    // Another copy may have deleted, added or changed rows since the register read them: the
    // statement changes the rows the tables hold, and the register must then show those.
    const bool asStored = shownAsStored();
    if (!write())
        return false;
    if (asStored) {
        inPlace();
    } else {
        showTablesAgain();
        ia::ui().message(staleText(StaleAt::Written));  // shown once the lock is let go
    }
    return true;
}

bool RegisterWindow::requireShownAsStored(StaleAt at) {
    {
        const SaveSection section(dm->data(), saveTables());
        if (!stillShown())
            return false;
        if (shownAsStored())
            return true;
        showTablesAgain();
    }
    ia::ui().message(staleText(at));
    return false;
}

void RegisterWindow::showTablesAgain() {
    MemTable& ws = rows();
    if (ws.state() != MemTable::State::Browse)
        ws.cancel();
    const int at = ws.currentRow();
    const RowImage* current = m_read.find(ws, at);
    const RowImage read = current ? *current : RowImage();
    QTableView* view = cxGrid1->view();
    const int column = cxGrid1->currentColumn();
    const int sideways = view->horizontalScrollBar()->value();
    reload();
    standOnRowHolding(ws, m_recNoColumn, dm->data(), recordTable(), read, at);
    // The load put the grid on its first column, scrolled to the left: the user goes on where he was.
    const int shown = ws.currentRow() >= 0 ? cxGrid1->shownRowOf(ws.currentRow()) : -1;
    if (shown >= 0 && column >= 0 && column < view->model()->columnCount())
        view->selectionModel()->setCurrentIndex(view->model()->index(shown, column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::NoUpdate);
    view->horizontalScrollBar()->setValue(sideways);
}

void RegisterWindow::writeCurrentRecord(const std::function<void()>& write) {
    MemTable& ws = rows();
    const int row = ws.currentRow();
    QString refusal;
    {
        // Another copy of the program may have set the rows aside, compacted or emptied the table
        // since the register read it: a record number read then may now name another row, one with
        // the same codes even. So the record is written only while it holds every value read.
        const SaveSection section(dm->data(), saveTables());
        if (!stillShown())
            throw ia::SilentAbort();
        RowImage* read = m_read.find(ws, row);
        if (!read || !recordHolds(dm->data(), recordTable(), *read)) {
            refusal = recordChangedText();
            showTablesAgain();
        } else {
            // What the record holds once `write` is done or has failed (the writes done stay done,
            // each a statement of its own): the image the next write of the row checks.
            const auto reRead = [this, read] {
                m_writing = nullptr;
                *read = reread(dm->data(), recordTable(), *read);
            };
            m_writing = read;
            try {
                write();
            } catch (...) {
                reRead();
                restoreCurrentRow();  // the row shows what the record holds
                throw;
            }
            reRead();
        }
    }
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
}

void RegisterWindow::restoreCurrentRow() {
    MemTable& ws = rows();
    if (ws.state() != MemTable::State::Browse)
        ws.cancel();
    if (const RowImage* read = m_read.find(ws, ws.currentRow()))
        showImage(ws, ws.currentRow(), *read);
}

// --- grid editing -----------------------------------------------------------------------------

bool RegisterWindow::found(MemTable& book, const QString& field, const QVariant& value) {
    if (book.fieldIndex(field) < 0)
        return false;
    return book.locate(field, {value});
}

bool RegisterWindow::network() { return settings().cxRiv == u"2" || settings().cxRiv == u"3"; }

void RegisterWindow::codeFault(QStringList& faults, qint64 n, MemTable& book, const QString& bookField,
                               const char* missing, const char* unknown) {
    if (n == 0)
        faults << QString::fromUtf8(missing);
    else if (!found(book, bookField, n))
        faults << QString::fromUtf8(unknown);
}

bool RegisterWindow::checkCommonField(const QString& field, const QVariant& value, QStringList& faults) {
    MemTable& ws = rows();
    const qint64 n = intOf(value);
    const QString t = value.toString();
    const bool atTreasury = intOf(ws.value(QStringLiteral("UZL"))) == settings().cxObl.trimmed().toLongLong();
    if (field == u"KPOL") {
        codeFault(faults, n, dm->dxMemAccKr, QStringLiteral("KPOL"), "Відсутній код одержувача(КПОЛ) !",
                  "Не вірний код одержувача(КПОЛ)!");
    } else if (field == u"MFO") {
        if (n != 0 && !found(dm->dxMemR_ZPB, QStringLiteral("MFO"), n))
            faults << QStringLiteral("Код МФО відсутній в довіднику банків!");
        else if (n == 0 && network() && atTreasury)
            faults << QStringLiteral("Відсутній код МФО!");
    } else if (field == u"NLSK") {
        const QString a = t.trimmed();
        if (!a.isEmpty() && a.size() <= 5)
            faults << QStringLiteral("Не повністю заданий рахунок!");
        else if (!a.isEmpty() && !IsAccountKeyValid(QString::number(intOf(ws.value(QStringLiteral("MFO")))), a))
            faults << QStringLiteral("Помилка значення рахунку!");
        else if (a.isEmpty() && network() && atTreasury)
            faults << QStringLiteral("Відсутній рахунок!");
    } else if (field == u"KOKPO") {
        if (t.trimmed().isEmpty())
            faults << QStringLiteral("Відсутній ідентифікаційний код!");
        else if (!IsEdrpouValid(t.trimmed()))
            faults << QStringLiteral("Помилка в ідентифікаційному коді одержувача!");
    } else if (field == u"POLUT") {
        if (t.trimmed().isEmpty())
            faults << QStringLiteral("Відсутня назва одержувача!");
    } else if (field == u"KFK") {
        if (settings().VidB == u"ТКВМБ")
            codeFault(faults, n, dm->dxMemR_ZPF, QStringLiteral("KFK"), "Відсутній КФК!",
                      "Введений КФК відсутній в довіднику!");
    } else if (field == u"KEKV") {
        codeFault(faults, n, dm->dxMemR_ZPK, QStringLiteral("KEKV"), "Відсутній КЕКВ!",
                  "Введений КЕКВ відсутній в довіднику!");
    } else {
        return false;
    }
    return true;
}

void RegisterWindow::throwFaults(const QStringList& faults) const {
    if (faults.isEmpty())
        return;
    QString text = QStringLiteral("Запис №") + rows().value(m_recIdColumn).toString() + QStringLiteral("\r\n");
    for (const QString& f : faults)
        text += QStringLiteral("\r\n") + f;
    throw std::runtime_error(text.toStdString());
}

void RegisterWindow::writeCell(const QString& field, const QVariant& value) {
    if (!m_writing)
        throw std::logic_error("a cell is written only within writeCurrentRecord");
    MemTable& ws = rows();
    // The record was found holding what the register read, under the lock still held.
    if (Tdm::execute(dm->data(),
                     QStringLiteral("UPDATE %1 SET %2 = :%2 WHERE rowid = :paRec AND IFNULL(KVKD, 0) = 0").arg(recordTable(), field),
                     {{QStringLiteral("paRec"), m_writing->rec},
                      {field, MemTable::convert(ws.fields().at(ws.field(field)), value)}}) == 0)
        throw std::runtime_error(recordChangedText().toStdString());
}

void RegisterWindow::replaceEmptyEntry(const QString& field, QVariant& value, const QStringList& keep,
                                       const QStringList& amounts) const {
    const bool empty = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    if (!empty)
        return;
    if (keep.contains(field))
        value = rows().value(field);
    else if (amounts.contains(field))
        value = QVariant::fromValue(Currency());
    else if (field == u"NLSK")
        value = QStringLiteral(" ");
}

void RegisterWindow::editCommonCell(const QString& field, const QVariant& value, bool latinName) {
    MemTable& ws = rows();
    if (field == u"KPOL") {
        MemTable& acc = dm->dxMemAccKr;
        UpdateField(field, value);
        // A distribution keeps the book's letters, which its print reads through the fix-up; an
        // order (whose names go in with the Latin I) keeps the name as the windows read it, which
        // its print shows as it stands.
        const QString naz = latinName ? FixUkrLetters(acc.text(QStringLiteral("NAZ"))) : acc.text(QStringLiteral("NAZ"));
        UpdateField(QStringLiteral("POLUT"), naz.isEmpty() ? QStringLiteral(" ") : latinName ? UkrIToLatin(naz) : naz);
        UpdateField(QStringLiteral("KOKPO"), acc.value(QStringLiteral("KOKPO")));
        setRowValues(ws, {{QStringLiteral("KPOL"), acc.value(QStringLiteral("KPOL"))},
                          {QStringLiteral("POLUT"), naz},
                          {QStringLiteral("KOKPO"), acc.value(QStringLiteral("KOKPO"))}});
    } else if (field == u"POLUT") {
        UpdateField(field, UkrIToLatin(value.toString()));
    } else if (field == u"MFO") {
        if (intOf(value) != 0) {
            UpdateField(field, value);
            const QString name = FixUkrLetters(dm->dxMemR_ZPB.text(QStringLiteral("NAZ")));
            setRowValues(ws, {{QStringLiteral("NAZB"), name}, {QStringLiteral("MFO"), value}});
            UpdateField(QStringLiteral("NAZB"), UkrIToLatin(name));
        } else {
            setRowValues(ws, {{QStringLiteral("NAZB"), QString()}, {QStringLiteral("MFO"), 0}});
            UpdateField(QStringLiteral("NAZB"), QStringLiteral(" "));
            UpdateField(QStringLiteral("MFO"), 0);
        }
    } else if (field == u"NAZB") {
        UpdateField(field, UkrIToLatin(value.toString() + u' '));
    } else if (field == u"NAZ") {
        UpdateField(field, value.toString() + u' ');
    } else {
        UpdateField(field, value);
    }
}

QString RegisterWindow::pick(PickResult (*select)(const QString&), const QString& current) {
    const PickResult r = select(current);
    return r.Confirmed ? r.Code : current;
}

void RegisterWindow::pickBank() {
    MemTable& ws = rows();
    const QVariant v = ws.value(QStringLiteral("MFO"));
    const QString code = pick(SelectBNK, v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong()));
    // The bank of the code: a cancelled pick leaves the book wherever the user looked last.
    const QString name = Tdm::nameInBook(dm->dxMemR_ZPB, QStringLiteral("MFO"), code.toLongLong(), QStringLiteral("NAZ"));
    setRowValues(ws, {{QStringLiteral("MFO"), code.toLongLong()}, {QStringLiteral("NAZB"), name}});
    CheckField(QStringLiteral("MFO"), code.toLongLong());
    writeCurrentRecord([&] {
        UpdateField(QStringLiteral("MFO"), code.toLongLong());
        UpdateField(QStringLiteral("NAZB"), UkrIToLatin(name));
    });
}

}  // namespace distr
