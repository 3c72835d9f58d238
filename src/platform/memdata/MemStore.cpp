/*
 * Gets, grows and frees the memory behind the columns and the text pool, and turns cell values
 * into typed array entries and back. The byte count alone tells a malloc block from a mapped one,
 * so callers must hand back the size they last asked for. Texts are encoded straight into the pool
 * and leave a 32-bit reference in the column; other types become a number and a NULL bit. Adding
 * or removing a row touches every column, which keeps their row numbers in step.
 */
#include "platform/memdata/MemStore.h"

#include "platform/text/Codec.h"

#include <QDate>

#include <cstdlib>

#include <sys/mman.h>

namespace memdata::detail {

// Built on the first call and kept until the program ends. Callers must decode the byte again and
// compare, since 0 also marks a character that is not in the page.
const unsigned char* cp1251Bytes() {
    static const auto* table = [] {
        // Characters outside the page keep byte 0, which decodes to U+0000 and so never matches.
        auto* t = new unsigned char[0x10000]();
        // Counting down lets the lowest byte win if two bytes decode to the same character.
        for (int b = 255; b >= 0; --b)
            t[text::detail::kCp1251[b]] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

namespace {

constexpr size_t kMapped = size_t(256) << 10;  // from here on a block is mapped
constexpr size_t kHuge = size_t(2) << 20;       // from here on it lies on huge pages

// Blocks of huge pages are whole huge pages, so that no end of one falls back to small ones.
size_t mappedSize(size_t bytes) {
    // 300,000 bytes become 74 pages of 4096 (303,104 bytes), and 2.5 MB become 4 MB.
    const size_t unit = bytes >= kHuge ? kHuge : 4096;
    return (bytes + unit - 1) & ~(unit - 1);
}

// Makes the pages of [p, p + bytes) ready in one call, as they are about to be written: a page at
// a time, each first write would stop the program for the kernel (a load of a million rows did so
// thousands of times). Where the kernel cannot, the pages come as they are touched.
void populate(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes > 0)
        madvise(p, bytes, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* mapBlock(size_t bytes) {
    const size_t size = mappedSize(bytes);
    if (size < kHuge) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    // Aligned to a huge page: map more and give back the ends.
    void* raw = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<quintptr>(raw);
    // With raw at 0x201000 and a size of 2 MB, aligned is 0x400000: the 0x1FF000 bytes before it
    // and the 0x1000 bytes from 0x600000 on go back. The extra 2 MB guarantee such an address
    // within the mapping.
    const quintptr aligned = (start + kHuge - 1) & ~quintptr(kHuge - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (start + size + kHuge > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), start + size + kHuge - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

}  // namespace

void* allocateBlock(size_t bytes) {
    if (bytes >= kMapped) {
        void* p = mapBlock(bytes);
        populate(p, mappedSize(bytes));
        return p;
    }
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Meant for growing: a mapped block must not come here with a new size below kMapped, as it would
// reach realloc(). When memory runs out it throws and the old block stays with the caller.
void* resizeBlock(void* p, size_t oldBytes, size_t newBytes) {
    if (!p)
        return allocateBlock(newBytes);
    if (newBytes < kMapped) {
        void* q = std::realloc(p, newBytes);
        if (!q)
            throw std::bad_alloc();
        return q;
    }
    if (oldBytes < kMapped) {
        void* q = mapBlock(newBytes);
        populate(q, mappedSize(newBytes));
        std::memcpy(q, p, oldBytes);
        std::free(p);
        return q;
    }
    const size_t oldSize = mappedSize(oldBytes), newSize = mappedSize(newBytes);
    if (newSize == oldSize)
        return p;
    if (newSize < kHuge) {
        void* q = mremap(p, oldSize, newSize, MREMAP_MAYMOVE);
        if (q == MAP_FAILED)
            throw std::bad_alloc();
        if (newSize > oldSize)
            populate(static_cast<char*>(q) + oldSize, newSize - oldSize);
        return q;
    }
    // The pages filled so far move into the new aligned block by remapping, not by copying.
    void* q = mapBlock(newBytes);
    // MREMAP_FIXED lays the old pages over the start of q and gives up their old address range, so
    // only the fallback has to unmap p itself.
    if (mremap(p, oldSize, oldSize, MREMAP_MAYMOVE | MREMAP_FIXED, q) == MAP_FAILED) {
        std::memcpy(q, p, oldBytes);
        munmap(p, oldSize);
    }
    if (newSize > oldSize)
        populate(static_cast<char*>(q) + oldSize, newSize - oldSize);
    return q;
}

void freeBlock(void* p, size_t bytes) {
    if (!p)
        return;
    if (bytes >= kMapped)
        munmap(p, mappedSize(bytes));
    else
        std::free(p);
}

void TextPool::tooMuch() {
    throw MemTableError(QStringLiteral("the data set holds more text than it can keep"));
}

void TextPool::newChunk(size_t need) {
    if (m_chunks.size() >= kApart)
        tooMuch();
    // Chunks go 16 KB, 32 KB and so on up to 4 MB. The unused end of the previous chunk is not
    // filled later.
    size_t size = m_chunks.empty() ? kFirstChunk : (m_size < kChunk ? m_size * 2 : kChunk);
    if (size < need)
        size = kChunk;  // need is never more
    // Both vectors get their room before the block is allocated, so the push_backs cannot throw
    // and leave the block without an owner.
    m_chunks.reserve(m_chunks.size() + 1);
    m_sizes.reserve(m_sizes.size() + 1);
    m_chunks.push_back(static_cast<char*>(allocateBlock(size)));
    m_sizes.push_back(size);
    m_size = size;
    m_used = 0;
}

// Called before the number that did not fit is stored, hence the room for one more. The column
// then stays wide, even if that number is replaced later.
void ColumnStore::widen() {
    nums.reserve(narrow.size() + 1);
    for (size_t i = 0; i < narrow.size(); ++i)
        nums.push_back(narrow[i]);
    narrow = PodArray<qint32>();
    wide = true;
}

// The pool is not emptied here; dropping the old texts takes a new Store.
void Store::setTypes(const QVector<MemField>& fields) {
    cols.clear();
    cols.resize(size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i)
        cols[size_t(i)].setType(fields[i].type);
    marked.clear();
    rows = 0;
}

// Must choose the form just as addText() does: textEquals() compares both bytes and form, so a
// text encoded otherwise would never match.
QByteArray storedBytes(const QString& s, bool* wide) {
    QByteArray out(s.size(), Qt::Uninitialized);
    *wide = !encodeCp1251(reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size()), out.data());
    if (*wide)
        out = QByteArray(reinterpret_cast<const char*>(s.constData()), s.size() * 2);
    return out;
}

// Encodes in the pool itself. If a character has no cp1251 byte, the second reserve() reuses the
// room for UTF-16. A text of three Cyrillic letters takes 4 bytes, one of them the length.
quint32 Store::addText(const QChar* s, qsizetype n) {
    const auto* u = reinterpret_cast<const char16_t*>(s);
    if (!encodeCp1251(u, size_t(n), pool.reserve(size_t(n), false)))
        std::memcpy(pool.reserve(size_t(n) * 2, true), u, size_t(n) * 2);
    return pool.commit();
}

QString Store::text(int row, int col) const {
    const quint32 r = cols[size_t(col)].ref[size_t(row)];
    if (r == TextPool::kNull)
        return {};
    size_t n = 0;
    bool wide = false;
    const char* p = pool.at(r, &n, &wide);
    // An empty text must come back non-null, or it would look like NULL.
    if (n == 0)
        return QStringLiteral("");
    if (!wide)
        return text::fromCp1251(p, qsizetype(n));
    QString s(qsizetype(n / 2), Qt::Uninitialized);
    std::memcpy(s.data(), p, n);
    return s;
}

QVariant Store::value(int row, int col) const {
    const ColumnStore& c = cols[size_t(col)];
    if (c.type == MemField::Text) {
        if (c.ref[size_t(row)] == TextPool::kNull)
            return {};
        return text(row, col);
    }
    if (c.nulls.get(size_t(row)))
        return {};
    const qint64 v = c.num(size_t(row));
    switch (c.type) {
    case MemField::Integer: return v;
    case MemField::Money: return QVariant::fromValue(Currency::fromUnits(v));
    case MemField::Date: return QDate::fromJulianDay(v);
    case MemField::Bool: return v != 0;
    case MemField::Text: break;
    }
    return {};
}

void Store::set(int row, int col, const QVariant& v) {
    ColumnStore& c = cols[size_t(col)];
    const size_t r = size_t(row);
    if (c.type == MemField::Text) {
        if (!v.isValid()) {
            c.ref[r] = TextPool::kNull;
            return;
        }
        const QString s = v.toString();
        c.ref[r] = addText(s.constData(), s.size());
        return;
    }
    c.nulls.set(r, !v.isValid());
    if (!v.isValid()) {
        // A NULL keeps 0 under its bit, so readers must check the bit before they trust the
        // number.
        c.setNum(r, 0);
        return;
    }
    switch (c.type) {
    case MemField::Integer: c.setNum(r, v.toLongLong()); break;
    case MemField::Money: c.setNum(r, v.value<Currency>().units()); break;
    case MemField::Date: c.setNum(r, v.toDate().toJulianDay()); break;
    case MemField::Bool: c.setNum(r, v.toBool() ? 1 : 0); break;
    case MemField::Text: break;
    }
}

void Store::appendNullRow() {
    for (ColumnStore& c : cols)
        c.pushNull();
    marked.push_back(false);
    ++rows;
}

// Every later row moves up by one, so row numbers above this one that a caller holds no longer
// fit.
void Store::removeRow(int row) {
    const auto at = size_t(row);
    for (ColumnStore& c : cols) {
        if (c.type == MemField::Text) {
            c.ref.erase(at);
        } else {
            if (c.wide)
                c.nums.erase(at);
            else
                c.narrow.erase(at);
            c.nulls.erase(at);
        }
    }
    marked.erase(at);
    --rows;
}

}  // namespace memdata::detail
