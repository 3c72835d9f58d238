#pragma once
// The rows of a MemTable, kept by column in plain typed arrays: integers as qint64, money as
// Currency units (1/10000), dates as Julian days, logicals as 0/1, texts as cp1251 bytes in a pool
// (UTF-16 for the rare text with a character cp1251 lacks). A QVariant is made only when a caller
// asks for a value. Private to the memdata library.

#include "platform/memdata/MemTable.h"
#include "platform/text/CodecTables.h"

#include <QString>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace memdata::detail {

// cp1251 byte of a character by a table of every UTF-16 unit; a character the page lacks gives a
// byte that does not decode back to it.
const unsigned char* cp1251Bytes();

// Writes the cp1251 bytes of n UTF-16 units to out; false when one of them has none.
inline bool encodeCp1251(const char16_t* s, size_t n, char* out) {
    const unsigned char* bytes = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            out[i] = char(c);
        } else if (char16_t(c - 0x410) < 0x40) {  // А..я, C0..FF in the page
            out[i] = char(c - 0x350);
        } else {
            if (!bytes)
                bytes = cp1251Bytes();
            const unsigned char b = bytes[c];
            if (text::detail::kCp1251[b] != c)
                return false;
            out[i] = char(b);
        }
    }
    return true;
}

// The bytes a store keeps for a text, and whether they are UTF-16 units.
QByteArray storedBytes(const QString& s, bool* wide);

// Blocks for big arrays and text chunks. Big ones are mapped straight from the kernel with huge
// pages asked for (a million-row load otherwise spends much of its time in page faults) and grow
// by remapping their pages, never by copying; small ones come from malloc.
void* allocateBlock(size_t bytes);
void* resizeBlock(void* p, size_t oldBytes, size_t newBytes);
void freeBlock(void* p, size_t bytes);

// A growable array of plain values on those blocks, so a big one never holds two copies at the
// peak of its growth.
template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& o) noexcept : m_data(o.m_data), m_size(o.m_size), m_cap(o.m_cap) {
        o.m_data = nullptr;
        o.m_size = o.m_cap = 0;
    }
    PodArray& operator=(PodArray&& o) noexcept {
        if (this != &o) {
            freeBlock(m_data, m_cap * sizeof(T));
            m_data = o.m_data;
            m_size = o.m_size;
            m_cap = o.m_cap;
            o.m_data = nullptr;
            o.m_size = o.m_cap = 0;
        }
        return *this;
    }
    ~PodArray() { freeBlock(m_data, m_cap * sizeof(T)); }

    size_t size() const { return m_size; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    void push_back(T v) {
        if (m_size == m_cap)
            reserve(m_cap < 16 ? 16 : m_cap * 2);
        m_data[m_size++] = v;
    }
    void assign(size_t n, T v) {
        reserve(n);
        for (size_t i = 0; i < n; ++i)
            m_data[i] = v;
        m_size = n;
    }
    void erase(size_t i) {
        std::memmove(m_data + i, m_data + i + 1, (m_size - i - 1) * sizeof(T));
        --m_size;
    }
    void clear() { m_size = 0; }
    void reserve(size_t cap) {
        if (cap <= m_cap)
            return;
        m_data = static_cast<T*>(resizeBlock(m_data, m_cap * sizeof(T), cap * sizeof(T)));
        m_cap = cap;
    }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
};

// Text bytes in chunks that never move, so growing the pool copies nothing already in it. Each text
// is a length prefix (bytes * 2 + wide flag, 7 bits a byte) and its bytes; a reference is
// (chunk << 32) | offset, so a chunk holds at most 4 GB.
class TextPool {
public:
    static constexpr quint64 kNull = ~quint64(0);
    // Chunks grow from small (many data sets hold a few rows) to huge-page sized.
    static constexpr size_t kFirstChunk = size_t(16) << 10;
    static constexpr size_t kChunk = size_t(4) << 20;

    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    ~TextPool() {
        for (size_t i = 0; i < m_chunks.size(); ++i)
            freeBlock(m_chunks[i], m_sizes[i]);
    }

    // Room for a text of `bytes` bytes (`wide`: UTF-16 units): where to write them. Nothing is
    // stored until commit(); another reserve() before it takes the room back.
    char* reserve(size_t bytes, bool wide) {
        quint64 len = quint64(bytes) * 2 + (wide ? 1 : 0);
        unsigned char prefix[10];
        int n = 0;
        do {
            prefix[n++] = (len & 0x7F) | (len >= 0x80 ? 0x80 : 0);
            len >>= 7;
        } while (len);
        const size_t need = size_t(n) + bytes;
        if (m_chunks.empty() || m_size - m_used < need)
            newChunk(need);
        char* p = m_chunks.back() + m_used;
        std::memcpy(p, prefix, size_t(n));
        m_end = m_used + need;
        return p + n;
    }
    quint64 commit() {
        const quint64 ref = (quint64(m_chunks.size() - 1) << 32) | quint64(m_used);
        m_used = m_end;
        return ref;
    }
    quint64 add(const char* p, size_t bytes, bool wide) {
        std::memcpy(reserve(bytes, wide), p, bytes);
        return commit();
    }
    // The bytes of a stored text.
    const char* at(quint64 ref, size_t* bytes, bool* wide) const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_chunks[size_t(ref >> 32)] + (ref & 0xFFFFFFFFu));
        quint64 len = 0;
        int shift = 0;
        for (;;) {
            len |= quint64(*p & 0x7F) << shift;
            if (!(*p++ & 0x80))
                break;
            shift += 7;
        }
        *bytes = size_t(len >> 1);
        *wide = len & 1;
        return reinterpret_cast<const char*>(p);
    }

private:
    void newChunk(size_t need);

    std::vector<char*> m_chunks;
    std::vector<size_t> m_sizes;
    size_t m_size = 0;
    size_t m_used = 0;
    size_t m_end = 0;
};

struct ColumnStore {
    MemField::Type type = MemField::Text;
    PodArray<qint64> num;   // every type but Text
    PodArray<quint8> null;  // every type but Text
    PodArray<quint64> ref;  // Text: pool references, TextPool::kNull for NULL
};

struct Store {
    std::vector<ColumnStore> cols;
    PodArray<quint8> marked;
    TextPool pool;
    int rows = 0;

    void setTypes(const QVector<MemField>& fields);
    bool isNull(int row, int col) const {
        const ColumnStore& c = cols[size_t(col)];
        return c.type == MemField::Text ? c.ref[size_t(row)] == TextPool::kNull : bool(c.null[size_t(row)]);
    }
    QString text(int row, int col) const;  // a Text column's value; null for NULL
    QVariant value(int row, int col) const;
    // Writes a value already converted to the column's type (MemTable::convert).
    void set(int row, int col, const QVariant& v);
    void appendNullRow();
    void removeRow(int row);
    // A text's pool reference (the bytes stored in cp1251 where they fit).
    quint64 addText(const QChar* s, qsizetype n);
    // Whether a Text cell holds exactly these bytes in this form.
    bool textEquals(int row, int col, const char* bytes, size_t n, bool wide) const {
        const quint64 r = cols[size_t(col)].ref[size_t(row)];
        if (r == TextPool::kNull)
            return false;
        size_t len = 0;
        bool w = false;
        const char* p = pool.at(r, &len, &w);
        return len == n && w == wide && std::memcmp(p, bytes, n) == 0;
    }
};

}  // namespace memdata::detail
