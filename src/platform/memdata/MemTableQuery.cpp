// Loading from a query lives apart, so that code using MemTable without SQL does not pull in the
// SQL layer.
#include "platform/memdata/MemStore.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/sql/RowReader.h"

#include <QDate>

#include <cmath>

using memdata::detail::ColumnStore;
using memdata::detail::Store;
using memdata::detail::TextPool;

namespace {

// The column a result column becomes; false when only its values can tell (an expression).
bool fieldOf(const sql::Column& c, MemField* f) {
    f->name = c.name;
    const QString& type = c.type;  // already upper case
    if (type == u"TEXT") {
        f->type = MemField::Text;
        f->size = c.width;
    } else if (type == u"INTEGER") {
        f->type = MemField::Integer;
        f->size = c.width;
    } else if (type == u"REAL") {
        // A numeric field declared without decimals holds whole numbers.
        f->type = c.width > 0 && c.decimals == 0 ? MemField::Integer : MemField::Money;
        f->size = c.width;
        f->decimals = c.decimals;
    } else if (type == u"DATE") {
        f->type = MemField::Date;
    } else {
        return false;
    }
    return true;
}

// The type an expression's column takes from its first non-NULL value.
MemField::Type typeOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: return MemField::Integer;
    case QMetaType::Double: return MemField::Money;
    case QMetaType::QDate: return MemField::Date;
    case QMetaType::Bool: return MemField::Bool;
    default: return MemField::Text;
    }
}

MemField::Type inferType(const QVector<QVariantList>& rows, int col) {
    for (const QVariantList& r : rows)
        if (col < r.size() && r.at(col).isValid())
            return typeOf(r.at(col));
    return MemField::Text;
}

// A cell as Query::value() would give it.
QVariant variantOf(const sql::Cell& c) {
    switch (c.kind) {
    case sql::Cell::Null: return {};
    case sql::Cell::Integer: return c.integer;
    case sql::Cell::Real: return c.real;
    case sql::Cell::Text: return QString(reinterpret_cast<const QChar*>(c.text), c.size);
    case sql::Cell::Date: return QDate::fromJulianDay(c.integer);
    case sql::Cell::Blob: return QByteArray(c.bytes, c.size);
    }
    return {};
}

}  // namespace

void MemTable::loadFrom(const sql::Query& query) {
    const QVector<QVariantList>& source = query.rows();
    QVector<MemField> fields;
    for (int i = 0; i < query.columnCount(); ++i) {
        MemField f;
        if (!fieldOf(query.column(i), &f)) {
            f.type = inferType(source, i);
            if (f.type == MemField::Money)
                f.decimals = 4;
        }
        fields.append(f);
    }

    // Convert everything before touching the table, so a bad value leaves it as it was.
    auto store = std::make_unique<Store>();
    store->setTypes(fields);
    for (const QVariantList& r : source) {
        const int row = store->rows;
        store->appendNullRow();
        for (int i = 0; i < fields.size(); ++i)
            store->set(row, i, convert(fields[i], i < r.size() ? r[i] : QVariant()));
    }
    replaceRows(std::move(fields), std::move(store));
}

// Takes the rows of a running statement into a new store, value by value in the column's own
// form; only a value of another kind than its column (an expression giving text in a numeric
// column, say) goes through a QVariant and convert().
class MemTable::Loader final : public sql::RowSink {
public:
    QVector<MemField> fields;
    std::unique_ptr<Store> store;

    void begin(const QVector<sql::Column>& columns) override {
        fields.clear();
        m_pending.assign(size_t(columns.size()), -1);
        m_last.assign(size_t(columns.size()), TextPool::kNull);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            MemField f;
            if (!fieldOf(columns[i], &f))
                m_pending[size_t(i)] = 0;
            fields.append(f);
        }
        store = std::make_unique<Store>();
        store->setTypes(fields);
    }

    void row(const sql::Cell* cells) override {
        Store& s = *store;
        const int n = int(fields.size());
        for (int i = 0; i < n; ++i) {
            const sql::Cell& v = cells[i];
            if (m_pending[size_t(i)] >= 0) {
                if (v.kind == sql::Cell::Null) {
                    ++m_pending[size_t(i)];
                    continue;
                }
                decide(i, typeOf(variantOf(v)));
            }
            ColumnStore& c = s.cols[size_t(i)];
            if (v.kind == sql::Cell::Null) {
                if (c.type == MemField::Text) {
                    c.ref.push_back(TextPool::kNull);
                } else {
                    c.num.push_back(0);
                    c.null.push_back(true);
                }
                continue;
            }
            bool done = true;
            switch (c.type) {
            case MemField::Text:
                if (v.kind == sql::Cell::Text)
                    addText(i, c, v.text, v.size);
                else
                    done = false;
                break;
            case MemField::Integer:
                if (v.kind == sql::Cell::Integer)
                    pushNum(c, v.integer);
                else
                    done = false;
                break;
            case MemField::Money:
                if (v.kind == sql::Cell::Real && std::isfinite(v.real) && std::fabs(v.real) <= 9.2e14)
                    pushNum(c, Currency::fromDouble(v.real).units());
                else if (v.kind == sql::Cell::Integer && v.integer >= -kWholeLimit && v.integer <= kWholeLimit)
                    pushNum(c, Currency::fromWhole(v.integer).units());
                else
                    done = false;
                break;
            case MemField::Date:
                if (v.kind == sql::Cell::Date)
                    pushNum(c, v.integer);
                else
                    done = false;
                break;
            case MemField::Bool:
                done = false;
                break;
            }
            if (!done)
                addConverted(i, c, v);
        }
        s.marked.push_back(false);
        ++s.rows;
    }

    // Columns that saw nothing but NULL become text columns.
    void finish() {
        for (int i = 0; i < fields.size(); ++i)
            if (m_pending[size_t(i)] >= 0)
                decide(i, MemField::Text);
    }

private:
    static constexpr qint64 kWholeLimit = std::numeric_limits<qint64>::max() / Currency::kScale;
    std::vector<qint64> m_pending;  // per column: NULLs before its type is known; -1 when known
    std::vector<quint64> m_last;    // per text column: the text of the row above

    static void pushNum(ColumnStore& c, qint64 v) {
        c.num.push_back(v);
        c.null.push_back(false);
    }

    void decide(int i, MemField::Type type) {
        MemField& f = fields[i];
        f.type = type;
        if (type == MemField::Money)
            f.decimals = 4;
        ColumnStore& c = store->cols[size_t(i)];
        c = ColumnStore();
        c.type = type;
        const size_t nulls = size_t(m_pending[size_t(i)]);
        if (type == MemField::Text) {
            c.ref.assign(nulls, TextPool::kNull);
        } else {
            c.num.assign(nulls, 0);
            c.null.assign(nulls, true);
        }
        m_pending[size_t(i)] = -1;
    }

    void addText(int i, ColumnStore& c, const char16_t* text, int size) {
        const int limit = fields[i].size;
        if (limit > 0 && size > limit)
            size = limit;  // the column holds no more, as convert() would cut it
        TextPool& pool = store->pool;
        char* out = pool.reserve(size_t(size), false);
        size_t bytes = size_t(size);
        bool wide = false;
        if (!memdata::detail::encodeCp1251(text, size_t(size), out)) {
            wide = true;
            bytes *= 2;
            out = pool.reserve(bytes, true);
            std::memcpy(out, text, bytes);
        }
        // Registers repeat a text down a column (banks, accounts, payees): the rows share it.
        quint64& last = m_last[size_t(i)];
        if (last != TextPool::kNull) {
            size_t lastBytes = 0;
            bool lastWide = false;
            const char* p = pool.at(last, &lastBytes, &lastWide);
            if (lastBytes == bytes && lastWide == wide && std::memcmp(p, out, bytes) == 0) {
                c.ref.push_back(last);
                return;
            }
        }
        last = pool.commit();
        c.ref.push_back(last);
    }

    void addConverted(int i, ColumnStore& c, const sql::Cell& v) {
        const QVariant value = MemTable::convert(fields[i], variantOf(v));  // throws what cannot fit
        if (c.type == MemField::Text) {
            c.ref.push_back(TextPool::kNull);
            m_last[size_t(i)] = TextPool::kNull;
        } else {
            c.num.push_back(0);
            c.null.push_back(true);
        }
        store->set(store->rows, i, value);
    }
};

void MemTable::load(sql::Query& query) {
    Loader loader;
    query.exec(loader);  // a failure leaves the table as it was
    if (!loader.store)
        loader.begin({});  // not a statement giving rows
    loader.finish();
    replaceRows(std::move(loader.fields), std::move(loader.store));
}
