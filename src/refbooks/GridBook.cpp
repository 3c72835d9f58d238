#include "refbooks/GridBook.h"

#include "data/Helpers.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Query.h"
#include "platform/widgets/DataGrid.h"

#include <QPushButton>

BookCheckError::BookCheckError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

TGridBook::TGridBook(MemTable& cache, const QString& caption, QWidget* parent)
    : TBookFrame(cache, caption, parent) {
    cxGrid1->setMode(DataGrid::Mode::Edit);
    connect(cxGrid1, &DataGrid::picked, this, [this](int) { confirmRow(); });
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { done(QDialog::Accepted); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ia::guarded([this] { Ok(); }); });
}

void TGridBook::setPickMode() { cxGrid1->setMode(DataGrid::Mode::Pick); }

bool TGridBook::isPickMode() const { return cxGrid1->mode() == DataGrid::Mode::Pick; }

void TGridBook::setBookColumns(QVector<GridColumn> columns) {
    m_editable.clear();
    for (GridColumn& c : columns) {
        if (c.kind == GridColumn::StateImage) {
            c.readOnly = true;
            c.sortable = false;
            c.filterable = false;
            continue;
        }
        if (c.readOnly)
            continue;
        m_editable << c.field.toLower();
        const QString field = c.field;
        c.validate = [this, field](int, QVariant& value) {
            ValidateCell(field, value);
            return QString();
        };
    }
    cxGrid1->setColumns(columns);
}

sql::Connection& TGridBook::connection() const { return dataFolder() ? dm->data() : dm->ndi(); }

qint64 TGridBook::exec(const QString& sqlText, const QVariantMap& params) const {
    return Tdm::execute(connection(), sqlText, params);
}

int TGridBook::stateOf(int row) const {
    if (row < 0 || row >= cache().rowCount())
        return -1;
    const QVariant v = cache().value(row, stateField());
    return v.isValid() ? v.toInt() : Stored;
}

int TGridBook::currentState() const { return stateOf(cache().currentRow()); }

QVariantList TGridBook::currentKey() const {
    QVariantList key;
    for (const QString& f : keyFields())
        key << cache().value(f);
    return key;
}

QVariantMap TGridBook::keyParams(const QString& suffix) const {
    QVariantMap params;
    for (const QString& f : keyFields())
        params.insert(f + suffix, cache().value(f));
    return params;
}

bool TGridBook::isDuplicate(const QVariantList& key, int skipRow, bool moveToFound) {
    const QStringList keys = keyFields();
    MemTable& c = cache();
    // The cache first, so that the user is put on the row that holds the key.
    for (int row = 0; row < c.rowCount(); ++row) {
        if (row == skipRow || stateOf(row) != Stored)
            continue;
        bool same = true;
        for (int i = 0; i < keys.size() && same; ++i) {
            const MemField& f = c.fields()[c.field(keys[i])];
            same = MemTable::compareValues(f.type, c.value(row, f.name), MemTable::convert(f, key[i])) == 0;
        }
        if (same) {
            if (moveToFound)
                c.setCurrentRow(row);
            ErrorMessage(duplicateMessage());
            return true;
        }
    }
    // The cache may hold only part of the book.
    QString where;
    QVariantMap params;
    for (int i = 0; i < keys.size(); ++i) {
        where += QStringLiteral("%1 = :k%2 AND ").arg(keys[i]).arg(i);
        params.insert(QStringLiteral("k%1").arg(i), key[i]);
    }
    sql::Query q(connection(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2IFNULL(%3, 0) = 0")
                                   .arg(tableName(), where, stateField()));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    if (q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0) {
        ErrorMessage(duplicateMessage());
        return true;
    }
    return false;
}

bool TGridBook::storeCurrent() {
    try {
        CheckRow();
    } catch (const BookCheckError& e) {
        ia::ui().appError(e.message());
        return false;
    }
    try {
        if (isDuplicate(currentKey(), cache().currentRow()))
            return false;
        insertRow();
    } catch (const std::exception& e) {
        // The row stays new, with what was typed, so the user can put it right and store it again.
        ia::ui().appError(QString::fromUtf8(e.what()));
        return false;
    }
    cache().setValue(stateField(), int(Stored));
    cache().post();
    ia::ui().information(storedMessage());
    return true;
}

void TGridBook::Add() {
    MemTable& c = cache();
    if (!cxGrid1->commitEdit())
        return;
    if (c.state() != MemTable::State::Browse)
        c.post();
    if (!c.isEmpty()) {
        c.last();
        if (currentState() == New && !storeCurrent())
            return;
    }
    c.append();
    initRow(c);
    c.setValue(stateField(), int(New));
    c.post();
}

void TGridBook::Ok() {
    MemTable& c = cache();
    if (!cxGrid1->commitEdit())
        return;
    if (c.state() != MemTable::State::Browse)
        c.post();
    if (currentState() == New) {
        setResult(QDialog::Rejected);  // the window stays open
        storeCurrent();
        return;
    }
    done(QDialog::Accepted);
}

void TGridBook::Delete() {
    MemTable& c = cache();
    if (c.currentRow() < 0 || currentState() != Stored)
        return;
    if (!ia::ui().warningYesNo(QStringLiteral("Ви бажаєте вилучити запис \n з довідника ?")))
        return;
    QVariantMap tag = keyParams();
    tag.insert(QStringLiteral("TAG"), int(Deleted));
    exec(upTagSql(), tag);
    try {
        exec(deleteSql(), keyParams());
    } catch (...) {
        // The record is still there: give it back its state, so table and cache agree.
        tag.insert(QStringLiteral("TAG"), int(Stored));
        try {
            exec(upTagSql(), tag);
        } catch (...) {
        }
        throw;
    }
    c.setValue(stateField(), int(Deleted));
    c.post();
}

void TGridBook::ValidateCell(const QString& field, const QVariant& value) {
    if (currentState() != Stored)
        return;  // a new or deleted row changes only in the cache
    CheckValue(field, value);
    if (keyFields().contains(field, Qt::CaseInsensitive)) {
        QVariantList key = currentKey();
        const QStringList keys = keyFields();
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].compare(field, Qt::CaseInsensitive) == 0)
                key[i] = value;
        // The editor is still open on this row, so the cursor stays where it is.
        if (isDuplicate(key, cache().currentRow(), false))
            throw ia::SilentAbort();  // the message has been shown
    }
    UpdateColumn(field, writtenValue(field, value));
}

void TGridBook::UpdateColumn(const QString& field, const QVariant& value) {
    // Only a column of the book that the grid edits may be named in the statement.
    if (!m_editable.contains(field.toLower()) || m_update.size() < 6)
        throw std::logic_error("UpdateColumn: not an editable column of the book");
    MemTable& c = cache();
    const MemField& f = c.fields()[c.field(field)];
    m_update[3] = field + QStringLiteral("=:") + field;
    QVariantMap params = keyParams(QStringLiteral("S"));
    params.insert(field, MemTable::convert(f, value));
    exec(m_update.join(u'\n'), params);
}
