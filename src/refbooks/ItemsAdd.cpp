#include "refbooks/ItemsAdd.h"

#include "refbooks/GridBook.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "refbooks/clBookFrame.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/text/UserError.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TItemsAddBase::TItemsAddBase(MemTable& cache, ItemsAddMember member, QWidget* parent)
    : QDialog(parent), m_cache(cache), m_member(std::move(member)) {
    setWindowTitle(m_member.caption);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    FocusCheck::setExempt(bCancel);
    // A click on "OK" leaves the focus in its field, whose check the save runs first.
    BitBtn2->setFocusPolicy(Qt::TabFocus);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { bookGuarded([this] { BitBtn2Click(); }); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    EnterAsTab::install(this);
    resize(560, 220);
}

QLineEdit* TItemsAddBase::addField(const QString& name, const QString& caption, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    m_grid->addWidget(new QLabel(caption, this), m_rows, 0);
    m_grid->addWidget(edit, m_rows++, 1);
    return edit;
}

QLineEdit* TItemsAddBase::addCodeField(const QString& name, const QString& caption, int digits) {
    QLineEdit* edit = addField(name, caption, digits);
    // Only digits can be typed (Enter, Tab, Esc and Backspace keep their work).
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    return edit;
}

QString TItemsAddBase::codeExit() const {
    try {
        if (m_member.minCode > 0 && code->text().trimmed().size() < m_member.minCode)
            return m_member.codeShort;
    } catch (...) {
        return QStringLiteral("Помилка!");
    }
    return QString();
}

void TItemsAddBase::fillFromCache() {
    if (code) {
        // The book keeps its codes as numbers: a code shows with the width of its book again
        // ("0611021", as it was typed, not "611021").
        QString key = m_cache.text(m_member.keyField).trimmed();
        if (!key.isEmpty() && m_member.codeDigits > 0 && key.size() < m_member.codeDigits &&
            key.front().isDigit())
            key = key.rightJustified(m_member.codeDigits, QLatin1Char('0'));
        code->setText(key);
    }
    Namek->setText(shownText(QStringLiteral("Namek")));
    Namep->setText(shownText(m_member.fullField));
    if (Prim)
        Prim->setText(shownText(QStringLiteral("Prim")));
}

namespace {
QString bookFile(const ItemsAddMember& member) { return member.table + QStringLiteral(".dbf"); }
}  // namespace

QString TItemsAddBase::shownText(const QString& field) const {
    return ShownBookName(bookFile(m_member), field, m_cache.text(field));
}

QVariant TItemsAddBase::keptText(const QLineEdit* edit, const QString& field) const {
    const QVariant kept = TGridBook::storedText(edit->text());
    return kept.isNull() ? kept : QVariant(KeptBookName(bookFile(m_member), field, kept.toString()));
}

QString TItemsAddBase::codeText() const { return code->text().trimmed(); }

bool TItemsAddBase::checkFields() {
    if (code->text().trimmed().isEmpty()) {
        ErrorMessage(m_member.codeEmpty);
        return false;
    }
    return true;
}

void TItemsAddBase::BitBtn2Click() {
    setResult(0);  // the dialog stays open whatever happens
    // The field "OK" was pressed from is checked as leaving it would; a check that filled in other
    // fields (a typical programme's names) shows them before they are stored.
    if (!entrySaveChecks(this))
        return;
    if (!checkFields())
        return;
    if (Namek->text().trimmed().isEmpty()) {
        ErrorMessage(m_member.shortEmpty);
        return;
    }
    store();
}

bool TItemsAddBase::isDuplicate(qint64 codeValue, bool skipCurrent) const {
    const int skip = skipCurrent ? m_cache.currentRow() : -1;
    for (int row = 0; row < m_cache.rowCount(); ++row)
        if (row != skip && m_cache.value(row, m_member.keyField).isValid() &&
            m_cache.value(row, m_member.keyField).toLongLong() == codeValue)
            return true;
    // The cache may hold a part of the book only (the programmes of one KVK, a KEKV subset).
    const QVariant old = skipCurrent ? m_cache.value(m_member.keyField) : QVariant();
    sql::Query q(dm->ndi(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :code%3")
                                .arg(m_member.table, m_member.keyField,
                                     old.isValid() ? QStringLiteral(" AND %1 <> :old").arg(m_member.keyField)
                                                   : QString()));
    q.bind(QStringLiteral("code"), codeValue);
    if (old.isValid())
        q.bind(QStringLiteral("old"), old);
    q.exec();
    return q.rowCount() > 0 && q.value(0, 0).toLongLong() > 0;
}


QWidget* TItemsAddBase::firstField() const { return code ? static_cast<QWidget*>(code) : Namek; }

void TItemsAddBase::focusFirstField() {
    if (QWidget* first = firstField())
        first->setFocus(Qt::OtherFocusReason);
}

void TItemsAddBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusFirstField();
}

QVariantMap TItemsAddBase::untouchedNames(const QVariant& oldKey) const {
    // The names whose fields still show what the row held when the dialog was filled, by their
    // statement parameters, with the values the table holds for them.
    QStringList params;
    QStringList columns;
    const auto take = [&](const QLineEdit* edit, const QString& field, const QString& param) {
        if (edit && edit->text() == shownText(field)) {
            params << param;
            columns << field;
        }
    };
    take(Namek, QStringLiteral("Namek"), QStringLiteral("NAMEK"));
    take(Namep, m_member.fullField, m_member.fullParam);
    take(Prim, QStringLiteral("Prim"), QStringLiteral("PRIM"));
    QVariantMap names;
    if (columns.isEmpty() || !oldKey.isValid())
        return names;
    sql::Query q(dm->ndi(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :old")
                                .arg(columns.join(QStringLiteral(", ")), m_member.table, m_member.keyField));
    q.bind(QStringLiteral("old"), oldKey);
    q.exec();
    // No such row (changed or deleted meanwhile): the UPDATE finds none either and says so.
    if (q.rowCount() == 0)
        return names;
    for (int i = 0; i < params.size(); ++i)
        names.insert(params[i], q.value(0, i));
    return names;
}

void TItemsAddBase::store() {
    const bool adding = settings().FormMode == 1;
    const QString typed = codeText();
    bool ok = false;
    const qint64 codeValue = typed.toLongLong(&ok);
    try {
        if (!ok)
            throw std::runtime_error(QStringLiteral("\"%1\" не є числовим кодом").arg(typed).toStdString());
        const QVariant oldKey = adding ? QVariant() : m_cache.value(m_member.keyField);
        const bool changed = adding || !oldKey.isValid() || oldKey.toLongLong() != codeValue;
        if (changed && isDuplicate(codeValue, !adding)) {
            ErrorMessage(m_member.duplicate);
            return;
        }
        // A name the user left as it was keeps the bytes the table holds: read through the letter
        // fix-ups and kept again it could come back otherwise (the treasury's "ї" on the byte of
        // "ї" reads as "є"), and the table's Latin or Cyrillic "і" stays as it is.
        const QVariantMap untouched = adding ? QVariantMap() : untouchedNames(oldKey);
        // The texts go in as the table keeps them, without trailing blanks.
        const auto statementText = [&](const QLineEdit* edit, const QString& field, const QString& param) {
            const auto kept = untouched.constFind(param);
            return kept != untouched.cend() ? *kept : QVariant(UkrIToLatin(keptText(edit, field).toString()));
        };
        QVariantMap params{{m_member.codeParam, codeValue},
                           {QStringLiteral("NAMEK"), statementText(Namek, QStringLiteral("Namek"), QStringLiteral("NAMEK"))},
                           {m_member.fullParam, statementText(Namep, m_member.fullField, m_member.fullParam)}};
        if (Prim)
            params.insert(QStringLiteral("PRIM"), statementText(Prim, QStringLiteral("Prim"), QStringLiteral("PRIM")));
        addParams(params);
        if (adding) {
            Tdm::execute(dm->ndi(), m_member.inSql, params);
        } else {
            params.insert(m_member.oldKeyParam, oldKey);
            // No record with the old code (changed or deleted meanwhile): nothing was changed.
            if (Tdm::execute(dm->ndi(), m_member.upSql, params) == 0)
                throw std::runtime_error(
                    QStringLiteral("Запис не знайдено в таблиці %1.dbf: зміни не внесено!").arg(m_member.table).toStdString());
        }
    } catch (const std::exception& e) {
        // Nothing was stored: the fields stay for the user to put right, the cache as it was.
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    ia::ui().information(adding ? m_member.added : m_member.changed);
    if (adding)
        m_cache.append();
    m_cache.setValue(m_member.keyField, codeValue);
    // The cache holds what the table holds; a name left as it was keeps its value there too.
    const auto cacheText = [&](const QLineEdit* edit, const QString& field) {
        if (adding || edit->text() != shownText(field))
            m_cache.setValue(field, keptText(edit, field));
    };
    cacheText(Namek, QStringLiteral("Namek"));
    cacheText(Namep, m_member.fullField);
    if (Prim)
        cacheText(Prim, QStringLiteral("Prim"));
    setCacheExtra();
    m_cache.post();
}

void runItemsAdd(TItemsAddBase& dialog, int mode) {
    settings().FormMode = mode;
    if (mode == 0)
        dialog.fillFromCache();
    dialog.focusFirstField();
    ia::ui().runModal(&dialog);
}
