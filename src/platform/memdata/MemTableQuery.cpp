// Loading from a query lives apart, so that code using MemTable without SQL does not pull in the
// SQL layer.
#include "platform/memdata/MemStore.h"
#include "platform/memdata/MemTable.h"
#include "platform/sql/Query.h"
#include "platform/sql/RowReader.h"
#include "platform/text/FieldFit.h"

#include <QDate>

#include <cmath>
#include <cstring>
#include <limits>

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
    m_cutShort = query.cutShortReads();
}

namespace {

// Currency::fromDouble(x).units() (the nearest 1/10000, halves away from zero) without its two
// calls a money cell, for |x| <= 9.2e14 so that x * 10000 fits in 64 bits.
inline qint64 moneyUnits(double x) {
    const double y = x * 1e4;
    qint64 i = qint64(y);              // toward zero
    const double rest = y - double(i);  // exact: y's fraction, or 0 once y is past 2^52
    if (rest >= 0.5)
        ++i;
    else if (rest <= -0.5)
        --i;
    return i;
}

quint64 hashBytes(const char* p, size_t n) {
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    quint64 w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

}  // namespace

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
        m_seen.clear();
        m_seen.resize(size_t(columns.size()));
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
                c.pushNull();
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
                    c.pushValue(v.integer);
                else
                    done = false;
                break;
            case MemField::Money:
                if (v.kind == sql::Cell::Real && std::isfinite(v.real) && std::fabs(v.real) <= 9.2e14)
                    c.pushValue(moneyUnits(v.real));
                else if (v.kind == sql::Cell::Integer && v.integer >= -kWholeLimit && v.integer <= kWholeLimit)
                    c.pushValue(Currency::fromWhole(v.integer).units());
                else
                    done = false;
                break;
            case MemField::Date:
                if (v.kind == sql::Cell::Date)
                    c.pushValue(v.integer);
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
        s.marked.push_back(0);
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
    static constexpr size_t kSlots = 4096;

    // Texts of a column already stored, by hash of their bytes: registers repeat banks, accounts,
    // payees and codes down a column, and the rows then share one copy. A column whose texts
    // hardly repeat stops looking (the row above is still compared).
    struct Seen {
        std::vector<quint32> slots;
        quint32 last = TextPool::kNull;
        qint64 looked = 0;
        qint64 found = 0;
        bool on = true;
    };

    std::vector<qint64> m_pending;  // per column: NULLs before its type is known; -1 when known
    std::vector<Seen> m_seen;       // per text column

    void decide(int i, MemField::Type type) {
        MemField& f = fields[i];
        f.type = type;
        if (type == MemField::Money)
            f.decimals = 4;
        ColumnStore& c = store->cols[size_t(i)];
        c = ColumnStore();
        c.setType(type);
        const qint64 nulls = m_pending[size_t(i)];
        for (qint64 k = 0; k < nulls; ++k)
            c.pushNull();
        m_pending[size_t(i)] = -1;
    }

    bool same(quint32 ref, const char* bytes, size_t n, bool wide) const {
        size_t len = 0;
        bool w = false;
        const char* p = store->pool.at(ref, &len, &w);
        return len == n && w == wide && memdata::detail::sameBytes(p, bytes, n);
    }

    void addText(int i, ColumnStore& c, const char16_t* text, int size) {
        const int limit = fields[i].size;
        if (limit > 0 && size > limit) {
            // Refused as convert() refuses it: the blanks at the end go, nothing else.
            while (size > limit && text[size - 1] == u' ')
                --size;
            if (size > limit) {
                const QString whole(reinterpret_cast<const QChar*>(text), size);
                throw MemTableError(text::textTooLongMessage(whole, size, fields[i].name, limit));
            }
        }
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
        Seen& seen = m_seen[size_t(i)];
        if (seen.last != TextPool::kNull && same(seen.last, out, bytes, wide)) {
            c.ref.push_back(seen.last);
            return;
        }
        quint32* slot = nullptr;
        if (seen.on) {
            if (seen.slots.empty())
                seen.slots.assign(kSlots, TextPool::kNull);
            slot = &seen.slots[hashBytes(out, bytes) & (kSlots - 1)];
            ++seen.looked;
            if (*slot != TextPool::kNull && same(*slot, out, bytes, wide)) {
                ++seen.found;
                seen.last = *slot;
                c.ref.push_back(*slot);
                return;
            }
            if ((seen.looked & 4095) == 0 && seen.found * 16 < seen.looked) {
                seen.on = false;
                seen.slots = {};
                slot = nullptr;
            }
        }
        seen.last = pool.commit();
        if (slot)
            *slot = seen.last;
        c.ref.push_back(seen.last);
    }

    void addConverted(int i, ColumnStore& c, const sql::Cell& v) {
        const QVariant value = MemTable::convert(fields[i], variantOf(v));  // throws what cannot fit
        c.pushNull();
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
    m_cutShort = query.cutShortReads();
}
