#include "model/textpool.h"

#include <QtEndian>

#include <cstring>

namespace {

QString decode(QByteArrayView bytes, TTextPool::Encoding encoding)
{
    switch (encoding) {
    case TTextPool::Encoding::Utf8:
        return Utf8ToQString(bytes);
    case TTextPool::Encoding::Latin1:
        return QString::fromLatin1(bytes.data(), bytes.size());
    case TTextPool::Encoding::Utf16LE:
        break;
    }
    const qsizetype n = bytes.size() / 2;
    QString s(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = qFromLittleEndian<quint16>(bytes.data() + 2 * i);
    return s;
}

quint64 load64(const char* p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

quint64 load32(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

quint64 mix(quint64 a, quint64 b)
{
    const unsigned __int128 r = (unsigned __int128)(a ^ 0xA0761D6478BD642Full) * (b ^ 0xE7037ED1A0B428DBull);
    return quint64(r) ^ quint64(r >> 64);
}

// Short texts in one or two multiplications: the last bytes are read overlapping, never beyond.
quint64 hashOf(const char* p, qsizetype n, TTextPool::Encoding encoding)
{
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull + quint64(encoding);
    quint64 a, b;
    if (n >= 8) {
        for (; n > 16; p += 16, n -= 16)
            h = mix(load64(p) ^ h, load64(p + 8));
        a = load64(p);
        b = load64(p + n - 8);
    } else if (n >= 4) {
        a = load32(p);
        b = load32(p + n - 4);
    } else {
        a = (quint64(quint8(p[0])) << 16) | (quint64(quint8(p[n / 2])) << 8) | quint8(p[n - 1]);
        b = 0;
    }
    return mix(a ^ h, b ^ 0x8EBC6AF09C88C6E3ull);
}
// Texts are pooled only while at least one lookup in this many finds a known text.
constexpr qsizetype kMinHitShare = 8;
constexpr qsizetype kTrialLookups = 4096;

} // namespace

quint64 TextHash(QByteArrayView bytes)
{
    return bytes.isEmpty() ? 0 : hashOf(bytes.data(), bytes.size(), TTextPool::Encoding::Utf8);
}

QString Utf8ToQString(QByteArrayView utf8)
{
    const qsizetype n = utf8.size();
    if (n == 0)
        return QString();
    const char* t = utf8.data();
    QString s(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    quint8 high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 c = quint8(t[i]);
        high |= c;
        d[i] = c;
    }
    if (high & 0x80)
        return QString::fromUtf8(t, n);
    return s;
}

QString TTextPool::text(QByteArrayView bytes, Encoding encoding)
{
    if (bytes.isEmpty())
        return QString();
    if (off_)
        return decode(bytes, encoding);
    ++lookups_;
    if (lookups_ == kTrialLookups && hits_ * kMinHitShare < lookups_) {
        off_ = true;
        entries_ = {};
        slots_ = {};
        return decode(bytes, encoding);
    }
    if (qsizetype(entries_.size()) * 2 >= qsizetype(slots_.size()))
        grow();
    const quint64 h = hashOf(bytes.data(), bytes.size(), encoding);
    const quint64 tag = h & 0xFFFFFFFF00000000ull;
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        const quint64 slot = slots_[i];
        if (slot == 0) {
            entries_.push_back({h, bytes.data(), bytes.size(), encoding, decode(bytes, encoding)});
            slots_[i] = tag | quint64(entries_.size());
            return entries_.back().text;
        }
        if ((slot & 0xFFFFFFFF00000000ull) != tag)
            continue;
        const Entry& e = entries_[size_t(slot & 0xFFFFFFFFull) - 1];
        if (e.size == bytes.size() && e.encoding == encoding
            && std::memcmp(e.data, bytes.data(), size_t(bytes.size())) == 0) {
            ++hits_;
            return e.text;
        }
    }
}

void TTextPool::grow()
{
    std::vector<quint64> bigger(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
        const quint64 h = entries_[k].hash;
        size_t i = size_t(h) & mask;
        while (bigger[i] != 0)
            i = (i + 1) & mask;
        bigger[i] = (h & 0xFFFFFFFF00000000ull) | quint64(k + 1);
    }
    slots_ = std::move(bigger);
    entries_.reserve(slots_.size() / 2);
}
