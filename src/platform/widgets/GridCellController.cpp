/*
 * Carries one edit of a grid cell from the table to text and back. begin turns the stored value
 * into text and keeps a copy as the original; commit compares the two, parses changed text, runs
 * the column's own check and posts the value to the table. A refusal leaves the edit open with the
 * typed text, while success, unchanged text or a vanished row ends it through cancel. The edit's
 * row, column and texts are shared state, so begin has to succeed before commit has work to do.
 * Separate helpers limit typing and find the next cell to focus.
 */
#include "platform/widgets/GridCellController.h"

#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/CodeText.h"
#include "platform/text/Currency.h"

#include <QDate>

#include <exception>

// Gives -1 without a table or for a column out of range; callers take a negative result as no
// field to edit.
int GridCellController::fieldOf(int column) const {
    if (!m_table || column < 0 || column >= m_columns.size())
        return -1;
    return m_table->fieldIndex(m_columns[column].field);
}

bool GridCellController::canEdit(int column) const {
    return fieldOf(column) >= 0 && !m_columns[column].readOnly && m_columns[column].kind != GridColumn::StateImage;
}

// Looser than canEdit: a read-only column can still take the focus, a state image cannot.
bool GridCellController::canFocus(int column) const {
    return column >= 0 && column < m_columns.size() && m_columns[column].kind != GridColumn::StateImage;
}

// canEdit comes first because it also proves that the table exists before rowCount is asked.
bool GridCellController::canEditCell(int row, int column) const {
    if (!canEdit(column) || row < 0 || row >= m_table->rowCount())
        return false;
    return !m_editable || m_editable(row, column);
}

GridCellController::InputLimit GridCellController::inputLimit(int column) const {
    InputLimit limit;
    const int f = fieldOf(column);
    if (f < 0)
        return limit;
    const MemField& field = m_table->fields()[f];
    switch (field.type) {
    case MemField::Text:
        limit.kind = InputLimit::Characters;
        break;
    case MemField::Integer:
    case MemField::Money:
        limit.kind = InputLimit::Number;
        limit.decimals = field.type == MemField::Integer ? 0 : qMax(0, field.decimals);
        break;
    default:
        return limit;  // dates and flags have editors of their own shape
    }
    const int own = m_columns[column].maxLength;
    // When both the field and the column set a length the smaller wins, otherwise the one that is
    // set: 10 and 6 give 6, 0 and 6 give 6, 0 and 0 give 0.
    limit.length = field.size > 0 && own > 0 ? qMin(field.size, own) : qMax(qMax(field.size, own), 0);
    // The kind has to go along with the length: Characters with length 0 would make fitInput cut
    // everything typed beyond the original's size.
    if (limit.length == 0)
        limit = InputLimit();
    return limit;
}

namespace {

// The places a typed number takes in a stored one: the sign and the digits before the point, and
// the digits after it. Blanks and anything else are left to the reading of the value.
struct NumberShape {
    int whole = 0;
    int decimals = 0;
};

// A minus counts as a whole place wherever it stands, so "-12,50" gives 3 whole places and 2
// decimals.
NumberShape shapeOf(const QString& text) {
    NumberShape s;
    bool point = false;
    for (QChar c : text) {
        if (c == u'.' || c == u',')
            point = true;
        else if (c == u'-' || (c >= u'0' && c <= u'9'))
            ++(point && c != u'-' ? s.decimals : s.whole);
    }
    return s;
}

}  // namespace

// Number text that does not fit is left unchanged and answered with false; surplus characters are
// cut out of the text and the answer is true. A stored value already over the limit may keep its
// size but not grow.
bool GridCellController::fitInput(const InputLimit& limit, const QString& original, QString& text, int& cursor) {
    switch (limit.kind) {
    case InputLimit::None:
        return true;
    case InputLimit::Number: {
        // The point takes one place of the length: length 10 with 2 decimals leaves 7 for the sign
        // and whole digits.
        const int whole = qMax(0, limit.length - (limit.decimals > 0 ? limit.decimals + 1 : 0));
        const NumberShape now = shapeOf(text), was = shapeOf(original);
        return now.whole <= qMax(whole, was.whole) && now.decimals <= qMax(limit.decimals, was.decimals);
    }
    case InputLimit::Characters: {
        const int most = qMax(limit.length, int(original.size()));
        const int excess = int(text.size()) - most;
        if (excess <= 0)
            return true;
        // The cut falls just before the cursor, on what was typed last: with room for 5, "abXcde"
        // and the cursor at 3 lose the X, and the cursor goes to 2. The upper bound keeps the
        // whole cut inside the text.
        const int at = qBound(0, cursor - excess, int(text.size()) - excess);
        text.remove(at, excess);
        cursor = at;
        return true;
    }
    }
    return true;
}

// An edit still open is dropped without being stored, even when the new cell then turns out not to
// be editable.
bool GridCellController::begin(int row, int column) {
    cancel();
    if (!m_table || !canEditCell(row, column))
        return false;
    m_editing = true;
    m_row = row;
    m_column = column;
    m_original = editText(m_columns[column].kind, m_table->value(row, fieldOf(column)));
    if (m_columns[column].codeWidth > 0)
        m_original = text::codeText(m_original, m_columns[column].codeWidth);
    else if (m_columns[column].shown && m_columns[column].kind == GridColumn::Text)
        m_original = m_columns[column].shown(m_original);
    m_text = m_original;
    return true;
}

void GridCellController::cancel() {
    m_editing = false;
    m_row = m_column = -1;
    m_original.clear();
    m_text.clear();
    m_error.clear();
    m_refusedText.clear();
    m_refused = false;
}

bool GridCellController::refuse(const QString& message) {
    m_error = message;
    m_refused = true;
    m_refusedText = m_text;
    if (!message.isEmpty())
        ia::ui().appError(message);
    return false;
}

// True means no edit is open any more, false that the text was refused and the edit goes on.
bool GridCellController::commit(bool quietRepeat) {
    if (!m_editing)
        return true;
    // Unchanged text skips the check and the post, so leaving a cell never refuses or rewrites
    // what was already there.
    if (m_text == m_original) {
        cancel();
        return true;
    }
    if (quietRepeat && m_refused && m_text == m_refusedText)
        return false;
    if (m_row >= m_table->rowCount()) {  // the row went away under the editor
        cancel();
        return true;
    }
    const GridColumn& col = m_columns[m_column];
    const int field = fieldOf(m_column);
    QVariant value;
    QString error;
    if (!parse(col.kind, m_text, &value, &error))
        return refuse(error);
    // Converted before the check, so validate sees the same value that is posted.
    if (col.stored && col.kind == GridColumn::Text && value.typeId() == QMetaType::QString)
        value = col.stored(value.toString());

    m_table->setCurrentRow(m_row);
    if (col.validate) {
        try {
            error = col.validate(m_row, value);
        } catch (const ia::SilentAbort&) {
            return refuse(QString());
        } catch (const MemTableError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty())
            return refuse(error);
    }
    try {
        // Tested again because the check may have removed rows.
        if (m_row >= m_table->rowCount()) {
            cancel();
            return true;
        }
        m_table->setCurrentRow(m_row);  // the check may have moved the cursor
        m_table->edit();
        m_table->setValue(field, value);
        m_table->post();
    } catch (const MemTableError& e) {
        return refuse(e.message());
    }
    cancel();
    return true;
}

// Goes right along the row, then to the first focusable cell of the next row; a default Cell means
// there is none.
GridCellController::Cell GridCellController::nextCell(int row, int column, int rowCount) const {
    for (int c = column + 1; c < m_columns.size(); ++c)
        if (canFocus(c))
            return {row, c};
    if (row + 1 < rowCount)
        for (int c = 0; c < m_columns.size(); ++c)
            if (canFocus(c))
                return {row + 1, c};
    return {};
}

QString GridCellController::editText(GridColumn::Kind kind, const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (kind) {
    case GridColumn::Money: {
        // Every decimal the value has, but at least two.
        QString t = value.value<Currency>().toString(4);
        // Trailing zeros go until two decimals remain: "12.5000" becomes "12.50", "12.3450"
        // becomes "12.345".
        while (t.endsWith(u'0') && t.indexOf(u'.') < t.size() - 3)
            t.chop(1);
        return t;
    }
    case GridColumn::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

// Blank number or date text succeeds with an invalid QVariant, which stands for an empty value;
// plain text is kept untrimmed.
bool GridCellController::parse(GridColumn::Kind kind, const QString& text, QVariant* value, QString* error) {
    *value = QVariant();
    QString t = text.trimmed();
    switch (kind) {
    case GridColumn::Text:
    case GridColumn::StateImage:
        *value = text;
        return true;
    case GridColumn::Integer: {
        t.remove(u' ').remove(QChar(0x00A0));
        if (t.isEmpty())
            return true;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok) {
            *value = n;
            return true;
        }
        const Currency c = Currency::parse(t, &ok);
        // Text that toLongLong rejects still passes if it reads as an amount without a fraction.
        if (ok && c.rounded(0) == c) {
            *value = c.units() / Currency::kScale;
            return true;
        }
        *error = QStringLiteral("\"%1\" не є цілим числом").arg(text.trimmed());
        return false;
    }
    case GridColumn::Money: {
        t.remove(u' ').remove(QChar(0x00A0));  // grouping blanks as the grid shows them
        if (t.isEmpty())
            return true;
        bool ok = false;
        const Currency c = Currency::parse(t, &ok);
        if (ok) {
            *value = QVariant::fromValue(c);
            return true;
        }
        *error = QStringLiteral("\"%1\" не є сумою").arg(text.trimmed());
        return false;
    }
    case GridColumn::Date: {
        // Points with nothing between them count as an empty date. The removal alters t, so the
        // date below is read from text.
        if (t.isEmpty() || t.remove(u'.').trimmed().isEmpty())
            return true;
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
        if (d.isValid()) {
            *value = d;
            return true;
        }
        *error = QStringLiteral("\"%1\" не є датою (дд.мм.рррр)").arg(text.trimmed());
        return false;
    }
    }
    return false;
}
