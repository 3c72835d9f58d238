#include "estimates/clSutvf.h"

#include "app/Maintenance.h"
#include "data/Helpers.h"
#include "data/SaveSection.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "estimates/RegisterParts.h"
#include "estimates/clDoh.h"
#include "estimates/clSutvfHlp.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clBookFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace {

const QString kRec = QStringLiteral("REC");
const QString kRecId = QStringLiteral("RecId");
const QString kKvk = QStringLiteral("Kvk");
const QString kKr = QStringLiteral("Kr");
const QString kSutvf = QStringLiteral("SUTVF");
const QString kNkr = QStringLiteral("N_kr");
const QString kKekv = QStringLiteral("KEKV");

// The code books, by kind: in NDI for the picker, the data folder's copies for the list's names.
const QString qrSelDoh = QStringLiteral("SELECT Kfk AS Kr, Namep FROM kldoh");
const QString qrSelFin = QStringLiteral("SELECT Kfb AS Kr, Namep FROM klfin");

// The code column of a kind and the other one, which holds 0 on its rows.
QString codeColumn(int kind) { return kind == TSutvfGrid::Income ? QStringLiteral("KFD") : QStringLiteral("KFB"); }
QString otherColumn(int kind) { return kind == TSutvfGrid::Income ? QStringLiteral("KFB") : QStringLiteral("KFD"); }

qint64 toCode(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toLongLong() : 0; }

Currency toMoney(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Currency();
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

// Runs a statement on the data folder; the rows it touched.
qint64 runStatement(const QString& sqlText, const QVariantMap& params) { return Tdm::execute(dm->data(), sqlText, params); }

}  // namespace

// ---- the grid editor -------------------------------------------------------------------------------

TSutvfGrid::TSutvfGrid(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Інші надходження ( доходи, фінансування )"));
    list.setObjectName(QStringLiteral("dxMemZvdbf_gg"));
    list.setFields({{kRec, MemField::Integer},
                    {kRecId, MemField::Integer},
                    {kKvk, MemField::Integer, 3},
                    {kKr, MemField::Integer, 8},
                    {kSutvf, MemField::Money, 17, 2},
                    {kNkr, MemField::Text, 254},
                    {kKekv, MemField::Integer, 4}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);

    cxRadioGroup1 = new RadioGroup(QStringLiteral("Вид інших надходжень"), this);
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setItems({QStringLiteral("доходи"), QStringLiteral("фінансування")});
    cxRadioGroup1->setColumns(2);
    cxRadioGroup1->setItemIndex(Income);
    cxRadioGroup1->setToolTip(QStringLiteral("Вибір виду інших надходжень та введення сум"));
    layout->addWidget(cxRadioGroup1);

    ToolBar1 = ToolBars::make(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    auto tool = [this](const QString& name, int image, const QString& hint) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setIcon(formButtonImage(image));
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton4 = tool(QStringLiteral("ToolButton4"), 0, QStringLiteral("Додати запис (Ins)"));
    ToolButton5 = tool(QStringLiteral("ToolButton5"), 2, QStringLiteral("Вилучити запис (Ctrl+Del)"));
    ToolButton6 = tool(QStringLiteral("ToolButton6"), 19, QStringLiteral("Допомога"));
    layout->addWidget(ToolBar1);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setMode(DataGrid::Mode::Edit);
    cxGrid1->setTable(&list);
    layout->addWidget(cxGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        PopupMenu1->addAction(a);
        addAction(a);
        return a;
    };
    acInsertItem4 = entry(QStringLiteral("acInsertItem4"), QStringLiteral("Додати запис"), Qt::Key_Insert);
    acDeleteItem1 = entry(QStringLiteral("acDeleteItem1"), QStringLiteral("Вилучити запис"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(pos)); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Записати в базу"));
    BitBtn2->setAutoDefault(false);
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    StatusHints::attach(this, StatusBar1);

    // Every command shows what escapes it in the application's standard error box.
    auto guardedCall = [this](void (TSutvfGrid::*command)()) {
        return [this, command] { ia::guarded([this, command] { (this->*command)(); }); };
    };
    connect(ToolButton4, &QToolButton::clicked, this, guardedCall(&TSutvfGrid::acInsertItem4Click));
    connect(acInsertItem4, &QAction::triggered, this, guardedCall(&TSutvfGrid::acInsertItem4Click));
    connect(ToolButton5, &QToolButton::clicked, this, guardedCall(&TSutvfGrid::acDeleteItem1Click));
    connect(acDeleteItem1, &QAction::triggered, this, guardedCall(&TSutvfGrid::acDeleteItem1Click));
    connect(ToolButton6, &QToolButton::clicked, this, guardedCall(&TSutvfGrid::ToolButton6Click));
    connect(BitBtn2, &QPushButton::clicked, this, guardedCall(&TSutvfGrid::BitBtn2Click));
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same
    connect(cxRadioGroup1, &RadioGroup::itemIndexChanged, this,
            [this](int) { ia::guarded([this] { cxRadioGroup1PropertiesChange(); }); });
    resize(620, 420);
}

TSutvfGrid::~TSutvfGrid() = default;

void TSutvfGrid::setUp(const QString& amountCaption) {
    GridColumn state = bookColumn(kKvk, QStringLiteral("*"), 24, GridColumn::StateImage);
    state.images.insert(Deleted, formButtonImage(2));
    state.readOnly = true;
    GridColumn recId = bookColumn(kRecId, QStringLiteral("№ з/п"), 50, GridColumn::Integer);
    recId.readOnly = true;
    GridColumn kr = bookColumn(kKr, QStringLiteral("Код"), 90, GridColumn::Integer);
    kr.validate = [this](int, QVariant& value) { return cxKrPropertiesValidate(value); };
    kr.picker = [this](int row) {
        list.setCurrentRow(row);
        cxKrPropertiesButtonClick();
    };
    GridColumn amount = bookColumn(kSutvf, amountCaption, 130, GridColumn::Money);
    amount.validate = [this](int, QVariant& value) { return cxSUTVFPropertiesValidate(value); };
    amount.footerSum = true;
    GridColumn name = bookColumn(kNkr, QStringLiteral("Назва доходів ( фінансування )"), 330);
    name.readOnly = true;
    QVector<GridColumn> columns{state, recId, kr, amount, name};
    // The list keeps the order of the table and of the rows' entry: Add works on its last row.
    for (GridColumn& c : columns) {
        c.sortable = false;
        c.filterable = false;
    }
    cxGrid1->setColumns(columns);
    est::followSums(*cxGrid1);
}

int TSutvfGrid::wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("\"%1\" не є цілим числом").arg(t).toStdString());
    return n;
}

QString TSutvfGrid::quotedTable() const { return sql::Connection::tableName(tableFile()); }

qint64 TSutvfGrid::insertRow(const QString& statement, const QVariantMap& rowColumns, qint64 kfd, qint64 kfb,
                             Currency amount) const {
    QVariant vzl = 0;
    if (settings().cxRiv == u"2" || settings().cxRiv == u"3") {
        const MemTable& fpo = dm->dxMemR_FPO;
        if (fpo.currentRow() >= 0 && fpo.fieldIndex(QStringLiteral("Vzl")) >= 0)
            vzl = VarNvl(fpo.value(QStringLiteral("Vzl")), 0);
    }
    sql::Query q(dm->data(), statement.arg(quotedTable()));
    for (auto it = rowColumns.cbegin(); it != rowColumns.cend(); ++it)
        q.bind(it.key(), it.value());
    q.bind(QStringLiteral("VZL"), vzl);
    q.bind(QStringLiteral("KFD"), kfd);
    q.bind(QStringLiteral("KFB"), kfb);
    q.bind(QStringLiteral("SUTVF"), QVariant::fromValue(amount));
    q.exec();
    return q.lastInsertRecord();
}

TSutvfGrid::Kind TSutvfGrid::kind() const { return Kind(m_kind); }

int TSutvfGrid::stateOf(int row) const {
    if (row < 0 || row >= list.rowCount())
        return -1;
    return int(toCode(list.value(row, kKvk)));
}

int TSutvfGrid::currentState() const { return stateOf(list.currentRow()); }

// ---- texts by kind ---------------------------------------------------------------------------------

QString TSutvfGrid::codeMissing() const {
    return income() ? QStringLiteral("Не вказано код класифікації доходів!")
                    : QStringLiteral("Не вказано код класифікації фінансування!");
}

QString TSutvfGrid::codeUnknown() const {
    return income() ? QStringLiteral("Не вірний код класифікації доходів!")
                    : QStringLiteral("Не вірний код класифікації фінансування!");
}

QString TSutvfGrid::amountMissing() const {
    return income() ? QStringLiteral("Відсутня сума доходу!") : QStringLiteral("Відсутня сума фінансування!");
}

QString TSutvfGrid::noRecordToChange() const {
    return QStringLiteral("Запис не знайдено в таблиці %1: зміни не внесено!").arg(tableFile());
}

QString TSutvfGrid::noRecordToDelete() const {
    return QStringLiteral("Запис не знайдено в таблиці %1: його не вилучено!").arg(tableFile());
}

// ---- loading ---------------------------------------------------------------------------------------

QList<QVariantList> TSutvfGrid::readList(Kind kind) const {
    const QString code = codeColumn(kind);
    const QString book = kind == Income ? QStringLiteral("kldoh b WHERE b.KFK") : QStringLiteral("klfin b WHERE b.KFB");
    // The table goes by an alias: the financing book has a KFB column of its own.
    sql::Query q(dm->data(), QStringLiteral("SELECT z.rowid AS REC, z.KVK, z.%1, z.SUTVF, (SELECT b.NAMEP FROM %2 = z.%1), "
                                            "z.KEKV FROM %3 z WHERE %4 AND z.%5 = 0")
                                 .arg(code, book, quotedTable(), listCondition(), otherColumn(kind)));
    const QVariantMap params = listParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return QList<QVariantList>(q.rows().cbegin(), q.rows().cend());
}

void TSutvfGrid::fillList(const QList<QVariantList>& rows) {
    MemTable::FreezeGuard freeze(list);
    list.cancel();
    list.clear();
    int n = 0;
    for (const QVariantList& r : rows) {
        const QVariant name = r.value(4);
        list.appendRow({r.value(0), ++n, r.value(1), r.value(2), r.value(3),
                        name.isNull() ? QVariant(QString()) : name, r.value(5)});
    }
    list.first();
}

void TSutvfGrid::loadBook(Kind kind) {
    Tdm::load(dm->dxMemR_DF, dm->ndi(), kind == Income ? qrSelDoh : qrSelFin);
}

void TSutvfGrid::load() {
    cxGrid1->cancelEdit();
    const auto rows = readList(kind());
    loadBook(kind());
    fillList(rows);
}

void TSutvfGrid::cxRadioGroup1PropertiesChange() {
    if (m_switching)
        return;
    const Kind chosen = cxRadioGroup1->itemIndex() == Financing ? Financing : Income;
    if (chosen == kind())
        return;
    cxGrid1->cancelEdit();
    const auto stayAsItWas = [this] {
        m_switching = true;
        cxRadioGroup1->setItemIndex(kind());
        m_switching = false;
    };
    // Both are read before either is replaced, so a failure leaves the window as it was, the
    // book of the kind shown included.
    QList<QVariantList> rows;
    try {
        rows = readList(chosen);
    } catch (...) {
        // The list's own table (or the data folder's copy of the book): its own report.
        stayAsItWas();
        throw;
    }
    try {
        loadBook(chosen);
    } catch (const ia::SilentAbort&) {
        stayAsItWas();
        throw;
    } catch (const std::exception& e) {
        stayAsItWas();
        // A book that is not there keeps the window's one text, which names the income book for
        // either; one that is there but does not read is named itself, with why.
        const QString file = chosen == Income ? QStringLiteral("KlDoh.dbf") : QStringLiteral("KlFin.dbf");
        if (files::findTableFile(dm->ndi().folder(), file).isEmpty())
            showMissingTable(QStringLiteral("KlDoh.dbf"));
        else
            ia::ui().message(bookUnreadText(file, e));
        return;
    }
    m_kind = chosen;
    fillList(rows);  // a new row not yet stored goes with the old list
}

// ---- checks ----------------------------------------------------------------------------------------

bool TSutvfGrid::bookHasCode(qint64 code) {
    return dm->dxMemR_DF.fieldIndex(kKr) >= 0 && dm->dxMemR_DF.locate(kKr, {code});
}

QString TSutvfGrid::bookName(qint64 code) {
    MemTable& book = dm->dxMemR_DF;
    if (book.fieldIndex(kKr) < 0 || book.fieldIndex(QStringLiteral("Namep")) < 0)
        return QString();
    const int row = book.findRow(kKr, {code});
    return row < 0 ? QString() : FixUkrLetters(book.value(row, QStringLiteral("Namep")).toString());
}

QString TSutvfGrid::checkRow() const {
    const qint64 code = toCode(list.value(kKr));
    if (code == 0)
        return codeMissing();
    if (!bookHasCode(code))
        return codeUnknown();
    if (toMoney(list.value(kSutvf)).isZero())
        return amountMissing();
    return QString();
}

bool TSutvfGrid::codeStored(qint64 code, bool ofRecord) const {
    sql::Query q(dm->data(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3 = :paCode AND %4 = 0")
                                 .arg(quotedTable(), ofRecord ? recordGroupCondition() : rowCondition(),
                                      codeColumn(kind()), otherColumn(kind())));
    const QVariantMap params = ofRecord ? recordGroupParams() : rowParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.bind(QStringLiteral("paCode"), code);
    q.exec();
    return q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0;
}

// ---- storing a new row -----------------------------------------------------------------------------

bool TSutvfGrid::storeCurrent() {
    const QString failed = checkRow();
    if (!failed.isEmpty()) {
        ia::ui().appError(failed);
        return false;
    }
    const qint64 code = toCode(list.value(kKr));
    const Currency amount = toMoney(list.value(kSutvf)).rounded(2);
    qint64 rec = -1;
    // Another copy of the program may be storing the same code of this row at this very moment: the
    // test and the insert run under the save lock of the table; their boxes come once it is free.
    std::optional<SaveSection> section;
    try {
        section.emplace(dm->data(), QStringList{tableFile()});
        if (codeStored(code)) {
            ErrorMessage(duplicateMessage());
            return false;
        }
        rec = income() ? insertReceipt(code, 0, amount) : insertReceipt(0, code, amount);
    } catch (const ia::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The row stays new, with what was typed, so it can be stored again.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    // The row holds what the record holds, the economic code it was stored under included: a later
    // change or delete compares it with the record.
    QVariant kekv;
    try {
        sql::Query q(dm->data(), QStringLiteral("SELECT KEKV FROM %1 WHERE rowid = :paRec").arg(quotedTable()));
        q.bind(QStringLiteral("paRec"), rec);
        q.exec();
        if (q.rowCount() == 1)
            kekv = q.value(0, 0);
    } catch (const std::exception&) {
        // Stored all the same; a later write that finds the row otherwise reads the list again.
    }
    section.reset();
    list.edit();
    list.setValue(kRec, rec);
    list.setValue(kSutvf, QVariant::fromValue(amount));
    list.setValue(kKvk, storedState());
    list.setValue(kKekv, kekv);
    list.post();
    ia::ui().information(storedMessage());
    return true;
}

void TSutvfGrid::acInsertItem4Click() {
    if (!cxGrid1->commitEdit())
        return;
    if (list.state() != MemTable::State::Browse)
        list.post();
    if (!list.isEmpty()) {
        list.last();
        if (currentState() == New && !storeCurrent())
            return;
    }
    list.append();
    list.setValue(kRecId, list.rowCount());
    list.setValue(kKr, 0);
    list.setValue(kSutvf, QVariant::fromValue(Currency()));
    list.setValue(kNkr, QString());
    list.setValue(kKvk, int(New));
    list.post();
}

void TSutvfGrid::BitBtn2Click() {
    if (!cxGrid1->commitEdit())
        return;
    if (list.state() != MemTable::State::Browse)
        list.post();
    if (currentState() == New) {
        setResult(QDialog::Rejected);  // the window stays open, stored or not
        storeCurrent();
        return;
    }
    accept();
}

void TSutvfGrid::ToolButton6Click() { ShowSutvfHlp(); }

// ---- writing a stored row --------------------------------------------------------------------------

QString TSutvfGrid::recordCondition() const {
    return QStringLiteral("rowid = :paRec AND %1 AND %2 = :paOld AND %3 = 0")
        .arg(listCondition(), codeColumn(kind()), otherColumn(kind()));
}

QVariantMap TSutvfGrid::recordParams() const {
    QVariantMap params = listParams();
    params.insert(QStringLiteral("paRec"), list.value(kRec));
    params.insert(QStringLiteral("paOld"), toCode(list.value(kKr)));
    return params;
}

RowImage TSutvfGrid::currentAsRead() const {
    RowImage read;
    read.rec = list.value(kRec);
    read.fields = {MemField{QStringLiteral("KVK"), MemField::Integer, 3},
                   MemField{codeColumn(kind()), MemField::Integer, 8},
                   MemField{otherColumn(kind()), MemField::Integer, 8},
                   MemField{kSutvf, MemField::Money, 17, 2},
                   MemField{kKekv, MemField::Integer, 4}};
    read.values = {list.value(kKvk), list.value(kKr), 0, list.value(kSutvf), list.value(kKekv)};
    return read;
}

void TSutvfGrid::showTableNow(const RowImage& read) {
    try {
        const int at = list.currentRow();
        fillList(readList(kind()));
        standOnRowHolding(list, kRec, dm->data(), quotedTable(), read, at);
    } catch (const std::exception&) {
        // The failure to write is what is shown.
    }
}

void TSutvfGrid::requireRecordAsRead(const RowImage& read, const QString& failure) {
    if (recordHolds(dm->data(), quotedTable(), read))
        return;
    // Another copy changed, removed or renumbered the record since the list was read.
    cxGrid1->cancelEdit();
    showTableNow(read);
    throw std::runtime_error(failure.toStdString());
}

void TSutvfGrid::updateCurrent(const QString& column, const QVariant& value) {
    const RowImage read = currentAsRead();
    QVariantMap params = recordParams();
    params.insert(QStringLiteral("paNew"), value);
    // The check and the write under the save lock of the table: nobody can change the record in between.
    const SaveSection section(dm->data(), {tableFile()});
    requireRecordAsRead(read, noRecordToChange());
    const qint64 n = runStatement(QStringLiteral("UPDATE %1 SET %2 = :paNew WHERE %3 AND KVK <> 0")
                              .arg(quotedTable(), column, recordCondition()),
                          params);
    if (n == 0)
        throw std::runtime_error(noRecordToChange().toStdString());
}

QString TSutvfGrid::cxKrPropertiesValidate(QVariant& value) {
    const int state = currentState();
    if (state != New && state != Deleted) {
        if (!value.isValid() || value.isNull())
            return codeMissing();
        const qint64 code = value.toLongLong();
        if (!bookHasCode(code))
            return codeUnknown();
        if (code != toCode(list.value(kKr))) {
            try {
                // The test and the update under the save lock of the table, as a new row's; the
                // test finds the row's group by its record, which must still be the row listed.
                const SaveSection section(dm->data(), {tableFile()});
                requireRecordAsRead(currentAsRead(), noRecordToChange());
                if (codeStored(code, true)) {
                    ErrorMessage(duplicateMessage());
                    throw ia::SilentAbort();
                }
                updateCurrent(codeColumn(kind()), code);
            } catch (const ia::SilentAbort&) {
                throw;
            } catch (const std::exception& e) {
                return text::userMessageOf(e);  // the cell keeps the stored code
            }
        }
    }
    // The grid then posts the typed code itself.
    list.setValue(list.currentRow(), list.field(kNkr), bookName(toCode(value)));
    return QString();
}

QString TSutvfGrid::cxSUTVFPropertiesValidate(QVariant& value) {
    const int state = currentState();
    if (state == Deleted)
        return QString();  // only the list changes
    const Currency amount = toMoney(value).rounded(2);
    if (amount.isZero())
        return amountMissing();
    value = QVariant::fromValue(amount);  // the list holds what the table holds
    if (state != New) {
        try {
            updateCurrent(kSutvf, QVariant::fromValue(amount));
        } catch (const std::exception& e) {
            return text::userMessageOf(e);
        }
    }
    return QString();
}

void TSutvfGrid::cxKrPropertiesButtonClick() {
    if (list.currentRow() < 0)
        return;
    const int row = list.currentRow();
    const qint64 old = toCode(list.value(kKr));
    const qint64 picked = SelectDoh(int(old));
    list.setCurrentRow(row);
    if (currentState() == New || currentState() == Deleted) {
        // An unstored row takes the pick as it is: the check of its code comes when it is stored.
        list.edit();
        list.setValue(kKr, picked);
        list.post();
        if (!bookHasCode(picked)) {
            ia::ui().appError(codeUnknown());
            return;
        }
        list.setValue(row, list.field(kNkr), bookName(picked));
        return;
    }
    // A stored row takes the code only once it is written.
    QVariant value = picked;
    QString failed;
    try {
        failed = cxKrPropertiesValidate(value);
    } catch (const ia::SilentAbort&) {
        return;  // refused, its message shown
    }
    if (!failed.isEmpty()) {
        ia::ui().appError(failed);
        return;
    }
    list.edit();
    list.setValue(kKr, picked);
    list.post();
}

// ---- delete ----------------------------------------------------------------------------------------

void TSutvfGrid::deleteCurrent() {
    const RowImage read = currentAsRead();
    QVariantMap params = recordParams();
    const SaveSection section(dm->data(), {tableFile()});
    requireRecordAsRead(read, noRecordToDelete());
    if (runStatement(QStringLiteral("UPDATE %1 SET KVK = 0 WHERE %2 AND KVK <> 0").arg(quotedTable(), recordCondition()),
             params) == 0)
        throw std::runtime_error(noRecordToDelete().toStdString());
    try {
        if (runStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedTable(), recordCondition()), params) == 0)
            throw std::runtime_error(noRecordToDelete().toStdString());
    } catch (...) {
        // The record is still there: it gets its KVK back, so the table and the list agree.
        params.insert(QStringLiteral("paKvk"), list.value(kKvk));
        try {
            runStatement(QStringLiteral("UPDATE %1 SET KVK = :paKvk WHERE %2 AND KVK = 0").arg(quotedTable(), recordCondition()),
                 params);
        } catch (...) {
        }
        throw;
    }
}

void TSutvfGrid::acDeleteItem1Click() {
    if (!cxGrid1->commitEdit())
        return;
    if (list.state() != MemTable::State::Browse)
        list.post();
    if (list.currentRow() < 0 || currentState() == Deleted)
        return;
    if (!ia::ui().warningYesNo(deleteQuestion()))
        return;
    if (currentState() != New)
        deleteCurrent();  // a failure reaches the error box and the row stays as it was
    list.edit();
    list.setValue(kKvk, int(Deleted));
    list.post();
}

// ---- the estimate's editor -------------------------------------------------------------------------

const QString TfrmSutvf::qrInSutvf = QStringLiteral(
    "INSERT INTO %1 (BUDGET, SRK, KVK, KPOL, UZL, VZL, KPK, KFK, KEKV, SK, KFD, KFB, SUTVF) "
    "VALUES (:BUDGET, :SRK, :KVK, :KPOL, :UZL, :VZL, :KPK, :KFK, :KEKV, :SK, :KFD, :KFB, :SUTVF)");

QString sutvfTableFile() { return QStringLiteral("Zvdbf_%1.dbf").arg(yearDigits(today())); }

TfrmSutvf::EstimateRow TfrmSutvf::parseRow(const QStringList& texts) {
    if (texts.size() != 9)
        throw std::invalid_argument("nine texts expected");
    EstimateRow r;
    r.budget = texts[0].trimmed();
    int* numbers[] = {&r.sk, &r.uzl, &r.srk, &r.kvk, &r.kpol, &r.kpk, &r.kfk, &r.kekv};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = wholeNumber(texts[i + 1]);
    // The programme code that VidB does not use is 0, in the statements as in a stored row.
    if (settings().VidB == u"ТКВМБ")
        r.kpk = 0;
    else
        r.kfk = 0;
    return r;
}

// The year's table is named once: a window left open over midnight of 31 December stays on it.
TfrmSutvf::TfrmSutvf(const EstimateRow& row, QWidget* parent)
    : TSutvfGrid(parent), m_row(row), m_table(sutvfTableFile()) {
    setObjectName(QStringLiteral("frmSutvf"));
    setUp(QStringLiteral("Сума доходів (фінанс.)"));
}

QString TfrmSutvf::tableFile() const { return m_table; }

// The row kind the editor was given and the spending unit: rows stored for a row of kind 2 or 3
// are found again, and under a consolidated estimate the other units' receipts are not reached.
QString TfrmSutvf::rowCondition() const {
    return sameCodes({QStringLiteral("SK"), QStringLiteral("KPOL"), QStringLiteral("KPK"), QStringLiteral("KFK"),
                      QStringLiteral("KEKV")});
}

QVariantMap TfrmSutvf::rowParams() const {
    return {{QStringLiteral("paSk"), m_row.sk},   {QStringLiteral("paKpol"), m_row.kpol},
            {QStringLiteral("paKpk"), m_row.kpk}, {QStringLiteral("paKfk"), m_row.kfk},
            {QStringLiteral("paKekv"), m_row.kekv}};
}

qint64 TfrmSutvf::insertReceipt(qint64 kfd, qint64 kfb, Currency amount) {
    return insertRow(qrInSutvf,
                     {{QStringLiteral("BUDGET"), m_row.budget}, {QStringLiteral("SRK"), m_row.srk},
                      {QStringLiteral("KVK"), m_row.kvk},       {QStringLiteral("KPOL"), m_row.kpol},
                      {QStringLiteral("UZL"), m_row.uzl},       {QStringLiteral("KPK"), m_row.kpk},
                      {QStringLiteral("KFK"), m_row.kfk},       {QStringLiteral("KEKV"), m_row.kekv},
                      {QStringLiteral("SK"), m_row.sk}},
                     kfd, kfb, amount);
}

QString TfrmSutvf::duplicateMessage() const {
    return income() ? QStringLiteral("Цей код доходів вже внесено в базу інших надходжень!")
                    : QStringLiteral("Цей код фінансування вже внесено в базу інших надходжень!");
}

QString TfrmSutvf::storedMessage() const {
    return QStringLiteral("Запис внесено в базу інших надходжень ( інші доходи, фінансування )!");
}

QString TfrmSutvf::deleteQuestion() const {
    return QStringLiteral("Ви бажаєте вилучити запис \r\n з бази інших надходжень ( інші доходи, фінансування ) ?");
}

void EditSutvf(const QString& budget, const QString& sk, const QString& uzl, const QString& srk,
               const QString& kvk, const QString& kpol, const QString& kpk, const QString& kfk,
               const QString& kekv) {
    ia::guarded([&] {
        const TfrmSutvf::EstimateRow row = TfrmSutvf::parseRow({budget, sk, uzl, srk, kvk, kpol, kpk, kfk, kekv});
        TfrmSutvf frmSutvf(row);
        frmSutvf.load();  // a window that could not be filled does not open
        fitWindowToGrid(&frmSutvf, frmSutvf.cxGrid1);
        ia::ui().runModal(&frmSutvf);
    });
}
