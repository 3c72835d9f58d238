#pragma once
// MemTable: the in-memory data set behind every cache and working set. It holds typed columns and
// rows kept compactly by column (numbers, money units, day numbers, cp1251 text bytes; a QVariant
// is made only for a value asked for), one current row that every bound view follows and drives, an edit buffer
// (edit / append, then post or cancel), a set of marked rows, and a frozen-display mode for bulk
// walks. Views reach it through model() (MemTableModel).
//
// Values by type: Text -> QString, Integer -> qint64, Money -> Currency, Date -> QDate,
// Bool -> bool; NULL is an invalid QVariant. Values written are converted to the column's type;
// what cannot be converted raises MemTableError and changes nothing.

#include "platform/sql/CutShort.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <stdexcept>

#include <memory>

namespace sql {
class Query;
}
namespace memdata::detail {
struct Store;
}
class MemTableModel;

class MemTableError : public std::runtime_error {
public:
    explicit MemTableError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct MemField {
    enum Type { Text, Integer, Money, Date, Bool };

    QString name;
    Type type = Text;
    // Text columns: characters kept (0 = no limit); a longer text is refused with MemTableError
    // (its message, in the user's words, names the field and its width), except for blanks at its
    // end, which are dropped. Integer and money
    // columns loaded from a table field: the field's width N(size,decimals), which editors take
    // as their input limit; the table itself does not enforce it. 0 = not known.
    int size = 0;
    int decimals = 0;  // money columns: places the source declares (integer columns: 0)
};

class MemTable : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1 };

    explicit MemTable(QObject* parent = nullptr);
    ~MemTable() override;

    // Structure. Both drop every row.
    void setFields(const QVector<MemField>& fields);
    // Rebuilds the columns from a query's result and copies its rows: one column per result
    // column with its name and type (text and numbers with their width); a decimal column without
    // decimals becomes an integer column. Then stands on the first row. An expression's column
    // takes the type of its first non-NULL value. A value that does not fit leaves the table as
    // it was and throws MemTableError.
    void loadFrom(const sql::Query& query);  // a query already run, whose rows() it copies
    // The same, running the query itself and reading the rows straight from the statement, with
    // no copy of the result in between: the way to load anything big.
    void load(sql::Query& query);
    // The tables the rows were loaded from while they were cut short (see sql::CutShortWatch):
    // a file or a print made of these rows says what they lack. Cleared with the rows.
    const sql::CutShortReads& cutShortReads() const { return m_cutShort; }
    // For rows made from tables read cut short by other statements (a work table filled from them).
    void addCutShortReads(const sql::CutShortReads& reads) {
        for (const sql::CutShortRead& r : reads)
            sql::addCutShort(m_cutShort, r);
    }
    const QVector<MemField>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when none
    int field(const QString& name) const;       // the same, but throws when there is none

    // Rows.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    void clear();  // drops every row, keeps the columns
    // The value shown for a row: the edit buffer for the row being edited.
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString& name) const { return value(row, field(name)); }
    // Writes one value straight into a row (into the buffer when that row is being edited).
    void setValue(int row, int col, const QVariant& v);
    // Appends a whole row at once (bulk loads); values are converted column by column.
    void appendRow(const QVariantList& values);

    // The current row and its values. setValue on the current row starts an edit when none is
    // under way; post() stores it.
    QVariant value(int col) const { return m_current < 0 ? QVariant() : value(m_current, col); }
    QVariant value(const QString& name) const { return value(field(name)); }
    void setValue(int col, const QVariant& v);
    void setValue(const QString& name, const QVariant& v) { setValue(field(name), v); }
    // Typed readers of the current row; NULL gives the default.
    QString text(const QString& name) const;
    qint64 integer(const QString& name) const;
    Currency money(const QString& name) const;
    QDate date(const QString& name) const;

    // Cursor. Moving posts a pending edit first. next() on the last row and prior() on the first
    // leave the row where it is and set eof() / bof().
    int currentRow() const { return m_current; }  // -1 when empty
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Finds the first row whose fields (names joined by ';', e.g. "Sk;TAG") equal the values, by
    // the columns' types (a NULL matches only NULL). locate() also makes it current.
    int findRow(const QString& fields, const QVariantList& values, int options = NoOptions) const;
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);

    // Editing.
    State state() const { return m_state; }
    void edit();    // starts editing the current row (nothing when it already is)
    void append();  // a new empty row at the end, current and being edited
    void post();    // stores the buffer
    void cancel();  // drops the buffer; a row being appended goes away
    void removeCurrent();

    // Marks.
    bool isMarked(int row) const;
    void setMarked(int row, bool marked);
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }
    int markedCount() const { return m_markedCount; }
    QVector<int> markedRows() const;
    void clearMarks();

    // Frozen display for bulk walks: views neither repaint nor follow the cursor until the last
    // thaw(), which gives them one update. Calls nest.
    void freeze();
    void thaw();
    bool isFrozen() const { return m_frozen > 0; }
    class FreezeGuard {
    public:
        explicit FreezeGuard(MemTable& t) : m_t(t) { m_t.freeze(); }
        ~FreezeGuard() { m_t.thaw(); }
        FreezeGuard(const FreezeGuard&) = delete;
        FreezeGuard& operator=(const FreezeGuard&) = delete;

    private:
        MemTable& m_t;
    };

    // The item model over this table, made on first use and shared by every view.
    MemTableModel* model();

    // Compares two values of a column's type: <0, 0, >0; NULL sorts first.
    static int compareValues(MemField::Type type, const QVariant& a, const QVariant& b,
                             bool caseInsensitive = false);
    // Converts a value to a column's type; throws MemTableError when it cannot.
    static QVariant convert(const MemField& f, const QVariant& v);

Q_SIGNALS:
    // Not sent while the display is frozen; thaw() sends it once.
    void currentRowChanged(int row);
    void marksChanged();
    void frozenChanged(bool frozen);

private:
    friend class MemTableModel;
    class Loader;

    void checkRow(int row, const char* what) const;
    void checkCol(int col) const;
    void moveTo(int row);  // posts, moves, tells the views
    void rebuildIndex();
    void resetRows();
    void replaceRows(QVector<MemField> fields, std::unique_ptr<memdata::detail::Store> store);
    QString displayText(int row, int col) const;  // MemTableModel's display text, without a QVariant

    // Model notifications (nothing when there is no model or the display is frozen).
    void beginReset();
    void endReset();
    void rowChanged(int row);
    void emitCurrent();

    QVector<MemField> m_fields;
    QHash<QString, int> m_index;  // lower-case name -> column
    std::unique_ptr<memdata::detail::Store> m_store;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Browse;
    QVariantList m_buffer;
    QVector<bool> m_dirty;  // columns of the buffer written since edit() / append()
    int m_beforeAppend = -1;
    int m_markedCount = 0;
    int m_frozen = 0;
    MemTableModel* m_model = nullptr;
    sql::CutShortReads m_cutShort;
};
