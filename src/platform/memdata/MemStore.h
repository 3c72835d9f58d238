#pragma once
// The rows of a MemTable, kept by column in plain typed arrays: integers, money as Currency units
// (1/10000), dates as Julian days, logicals as 0/1, texts as cp1251 bytes in a pool (UTF-16 for the
// rare text with a character cp1251 lacks); NULL as a bit beside the number or a reserved text. A QVariant is made only when a caller
// asks for a value. Private to the memdata library.

#include "platform/memdata/MemTable.h"
#include "platform/text/CodecTables.h"

#include <QString>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace memdata::detail {

// cp1251 byte of a character by a table of every UTF-16 unit; a character the page lacks gives a
// byte that does not decode back to it.
const unsigned char* cp1251Bytes();

// The cp1251 bytes of n UTF-16 units one by one; false when one of them has none.
inline bool encodeCp1251Units(const char16_t* s, size_t n, char* out) {
    const unsigned char* bytes = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            out[i] = char(c);
        } else if (char16_t(c - 0x410) < 0x40) {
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

#if defined(__SSE2__)
// Eight units when each is ASCII or a basic Cyrillic letter (А..я are C0..FF in the page): nearly
// every text of our tables. False, writing nothing, for any other character.
inline bool encodeCp1251Eight(const char16_t* s, char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(int16_t(0xFF80))), zero);
    const __m128i cyr = _mm_cmpeq_epi16(
        _mm_and_si128(_mm_sub_epi16(c, _mm_set1_epi16(0x410)), _mm_set1_epi16(int16_t(0xFFC0))), zero);
    if (_mm_movemask_epi8(_mm_or_si128(ascii, cyr)) != 0xFFFF)
        return false;
    const __m128i v = _mm_sub_epi16(c, _mm_andnot_si128(ascii, _mm_set1_epi16(0x350)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    return true;
}
#endif

// Writes the cp1251 bytes of n UTF-16 units to out; false when one of them has none.
inline bool encodeCp1251(const char16_t* s, size_t n, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    // A rarer letter (і, ї, є, ґ, №) costs the table only for its own eight.
    for (; i + 8 <= n; i += 8)
        if (!encodeCp1251Eight(s + i, out + i) && !encodeCp1251Units(s + i, 8, out + i))
            return false;
    // The last few again as the eight ending the text, when it has eight.
    if (i < n && n >= 8 && encodeCp1251Eight(s + n - 8, out + n - 8))
        return true;
#endif
    return encodeCp1251Units(s + i, n - i, out + i);
}

// Whether n bytes at a and b are the same. Texts of a column are short: comparing them in place
// costs less than a call to memcmp.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        quint64 x, y;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        quint32 x, y, u, v;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&u, a + n - 4, 4);
        std::memcpy(&v, b + n - 4, 4);
        return x == y && u == v;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The bytes a store keeps for a text, and whether they are UTF-16 units.
QByteArray storedBytes(const QString& s, bool* wide);

// Blocks for big arrays and text chunks. Big ones are mapped straight from the kernel with huge
// pages asked for (a million-row load otherwise spends much of its time in page faults), have the
// pages of each new stretch made ready at once, and grow by remapping their pages, never by
// copying; small ones come from malloc.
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
    void pop_back() { --m_size; }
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

// A bit per row.
class BitArray {
public:
    bool get(size_t i) const { return (m_words[i >> 6] >> (i & 63)) & 1; }
    void set(size_t i, bool v) {
        const quint64 bit = quint64(1) << (i & 63);
        m_words[i >> 6] = v ? (m_words[i >> 6] | bit) : (m_words[i >> 6] & ~bit);
    }
    void push_back(bool v) {
        if ((m_size & 63) == 0)
            m_words.push_back(0);
        if (v)
            m_words[m_size >> 6] |= quint64(1) << (m_size & 63);
        ++m_size;
    }
    void erase(size_t i) {
        for (size_t j = i; j + 1 < m_size; ++j)
            set(j, get(j + 1));
        set(m_size - 1, false);  // push_back() takes the bits past the end for clear
        --m_size;
        if ((m_size & 63) == 0)
            m_words.pop_back();
    }
    size_t size() const { return m_size; }

private:
    PodArray<quint64> m_words;
    size_t m_size = 0;
};

// Text bytes in chunks that never move, so growing the pool copies nothing already in it. Each text
// is a length prefix (bytes * 2 + wide flag, 7 bits a byte) and its bytes. A reference is 32 bits:
// chunk (10 bits) and offset (22 bits); a text too long for a chunk lies apart, under the last
// chunk number. So a pool holds up to about 4 GB of text.
class TextPool {
public:
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    static constexpr int kOffsetBits = 22;
    static constexpr quint32 kOffsetMask = (quint32(1) << kOffsetBits) - 1;
    static constexpr size_t kChunk = size_t(1) << kOffsetBits;  // 4 MB, two huge pages
    static constexpr size_t kFirstChunk = size_t(16) << 10;      // many data sets hold a few rows
    static constexpr quint32 kApart = 1023;                       // the chunk number of long texts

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
        char* p;
        if (need > kChunk) {
            m_long.assign(need, 0);
            m_pendingLong = true;
            p = m_long.data();
        } else {
            m_pendingLong = false;
            if (m_chunks.empty() || m_size - m_used < need)
                newChunk(need);
            p = m_chunks.back() + m_used;
            m_end = m_used + need;
        }
        std::memcpy(p, prefix, size_t(n));
        return p + n;
    }
    quint32 commit() {
        if (m_pendingLong) {
            m_apart.push_back(std::move(m_long));
            m_long = {};
            m_pendingLong = false;
            if (m_apart.size() > kOffsetMask)
                tooMuch();
            return (kApart << kOffsetBits) | quint32(m_apart.size() - 1);
        }
        const quint32 ref = (quint32(m_chunks.size() - 1) << kOffsetBits) | quint32(m_used);
        m_used = m_end;
        return ref;
    }
    quint32 add(const char* p, size_t bytes, bool wide) {
        std::memcpy(reserve(bytes, wide), p, bytes);
        return commit();
    }
    // The bytes of a stored text.
    const char* at(quint32 ref, size_t* bytes, bool* wide) const {
        const quint32 chunk = ref >> kOffsetBits;
        const auto* p = reinterpret_cast<const unsigned char*>(
            chunk == kApart ? m_apart[ref & kOffsetMask].data() : m_chunks[chunk] + (ref & kOffsetMask));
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
    [[noreturn]] static void tooMuch();

    std::vector<char*> m_chunks;
    std::vector<size_t> m_sizes;
    size_t m_size = 0;
    size_t m_used = 0;
    size_t m_end = 0;
    std::vector<std::vector<char>> m_apart;
    std::vector<char> m_long;
    bool m_pendingLong = false;
};

// One column. Numbers are kept in 32 bits until one does not fit (money always in 64).
struct ColumnStore {
    MemField::Type type = MemField::Text;
    bool wide = false;
    PodArray<qint32> narrow;
    PodArray<qint64> nums;
    BitArray nulls;         // numbers: NULL marks
    PodArray<quint32> ref;  // Text: pool references, TextPool::kNull for NULL

    void setType(MemField::Type t) {
        type = t;
        wide = t == MemField::Money;
    }
    static bool fits(qint64 v) { return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max(); }
    qint64 num(size_t r) const { return wide ? nums[r] : narrow[r]; }
    void pushNum(qint64 v) {
        if (!wide) {
            if (fits(v)) {
                narrow.push_back(qint32(v));
                return;
            }
            widen();
        }
        nums.push_back(v);
    }
    void setNum(size_t r, qint64 v) {
        if (!wide) {
            if (fits(v)) {
                narrow[r] = qint32(v);
                return;
            }
            widen();
        }
        nums[r] = v;
    }
    void pushValue(qint64 v) {
        pushNum(v);
        nulls.push_back(false);
    }
    void pushNull() {
        if (type == MemField::Text) {
            ref.push_back(TextPool::kNull);
        } else {
            pushNum(0);
            nulls.push_back(true);
        }
    }
    void widen();  // to 64 bits, once a value does not fit in 32
};

struct Store {
    std::vector<ColumnStore> cols;
    PodArray<quint8> marked;
    TextPool pool;
    int rows = 0;

    void setTypes(const QVector<MemField>& fields);
    bool isNull(int row, int col) const {
        const ColumnStore& c = cols[size_t(col)];
        return c.type == MemField::Text ? c.ref[size_t(row)] == TextPool::kNull : c.nulls.get(size_t(row));
    }
    QString text(int row, int col) const;  // a Text column's value; null for NULL
    QVariant value(int row, int col) const;
    // Writes a value already converted to the column's type (MemTable::convert).
    void set(int row, int col, const QVariant& v);
    void appendNullRow();
    void removeRow(int row);
    // A text's pool reference (the bytes stored in cp1251 where they fit).
    quint32 addText(const QChar* s, qsizetype n);
    // Whether a Text cell holds exactly these bytes in this form.
    bool textEquals(int row, int col, const char* bytes, size_t n, bool wide) const {
        const quint32 r = cols[size_t(col)].ref[size_t(row)];
        if (r == TextPool::kNull)
            return false;
        size_t len = 0;
        bool w = false;
        const char* p = pool.at(r, &len, &w);
        return len == n && w == wide && sameBytes(p, bytes, n);
    }
};

}  // namespace memdata::detail
