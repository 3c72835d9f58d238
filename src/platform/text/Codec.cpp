#include "platform/text/Codec.h"

#include <array>

namespace text {
namespace {

// Reverse tables: Unicode -> byte for the first 0x2200 code points (covers Latin, Cyrillic and the
// punctuation both pages use); the few characters above are looked up in a short list.
struct Reverse {
    static constexpr int kDirect = 0x2200;
    std::array<short, kDirect> direct;
    std::array<std::pair<char16_t, unsigned char>, 256> high{};
    int highCount = 0;

    explicit Reverse(const char16_t* table) {
        direct.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char16_t u = table[b];
            if (u < kDirect)
                direct[u] = short(b);
            else
                high[highCount++] = {u, static_cast<unsigned char>(b)};
        }
    }
    int lookup(char16_t u) const {
        if (u < kDirect)
            return direct[u];
        for (int i = 0; i < highCount; ++i)
            if (high[i].first == u)
                return high[i].second;
        return -1;
    }
};

const Reverse& rev1251() {
    static const Reverse r(detail::kCp1251);
    return r;
}
const Reverse& rev866() {
    static const Reverse r(detail::kCp866);
    return r;
}

QString decode(const char16_t* table, const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i)
        d[i] = QChar(table[s[i]]);
    return out;
}

QByteArray encode(const Reverse& r, const QString& s) {
    QByteArray out(s.size(), Qt::Uninitialized);
    char* d = out.data();
    const QChar* c = s.constData();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = r.lookup(c[i].unicode());
        d[i] = b < 0 ? '?' : char(b);
    }
    return out;
}

}  // namespace

QString fromCp1251(const char* data, qsizetype size) { return decode(detail::kCp1251, data, size); }
QByteArray toCp1251(const QString& s) { return encode(rev1251(), s); }
QString fromCp866(const char* data, qsizetype size) { return decode(detail::kCp866, data, size); }
QByteArray toCp866(const QString& s) { return encode(rev866(), s); }

int cp1251Byte(QChar ch) { return rev1251().lookup(ch.unicode()); }
int cp866Byte(QChar ch) { return rev866().lookup(ch.unicode()); }

int cp1251SortKey(QChar ch) {
    const int b = rev1251().lookup(ch.unicode());
    return b >= 0 ? b : 256 + ch.unicode();
}

int compareCp1251(const QChar* a, qsizetype na, const QChar* b, qsizetype nb) {
    const qsizetype n = na < nb ? na : nb;
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const int ka = cp1251SortKey(a[i]);
        const int kb = cp1251SortKey(b[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int compareCp1251(const QString& a, const QString& b) {
    return compareCp1251(a.constData(), a.size(), b.constData(), b.size());
}

}  // namespace text
