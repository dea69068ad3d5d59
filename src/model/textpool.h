#pragma once
// Text helpers of the configuration loaders.
#include <QByteArrayView>
#include <QString>

#include <cstring>

namespace textpool_detail {

inline quint64 load64(const char* p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

inline quint64 load32(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

inline quint64 mix(quint64 a, quint64 b)
{
    const unsigned __int128 r = (unsigned __int128)(a ^ 0xA0761D6478BD642Full) * (b ^ 0xE7037ED1A0B428DBull);
    return quint64(r) ^ quint64(r >> 64);
}

// Short texts in one or two multiplications: the last bytes are read overlapping, never beyond.
inline quint64 hashOf(const char* p, qsizetype n)
{
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
    quint64 a, b;
    if (n >= 8) {
        const char* end = p + n;
        for (; n > 16; p += 16, n -= 16)
            h = mix(load64(p) ^ h, load64(p + 8));
        // Fewer than 8 bytes may be left: the text is longer than 16 then, so read back from the end.
        a = load64(n >= 8 ? p : end - 16);
        b = load64(end - 8);
    } else if (n >= 4) {
        a = load32(p);
        b = load32(p + n - 4);
    } else {
        a = (quint64(quint8(p[0])) << 16) | (quint64(quint8(p[n / 2])) << 8) | quint8(p[n - 1]);
        b = 0;
    }
    return mix(a ^ h, b ^ 0x8EBC6AF09C88C6E3ull);
}

} // namespace textpool_detail

// A quick hash of bytes, for tables of texts; inline, as a table is asked once per text.
inline quint64 TextHash(QByteArrayView bytes)
{
    return bytes.isEmpty() ? 0 : textpool_detail::hashOf(bytes.data(), bytes.size());
}

// Decodes UTF-8; plain ASCII, the usual case, is widened without the general decoder.
QString Utf8ToQString(QByteArrayView utf8);

// Decodes the n bytes at s as UTF-8 into d (room for n code units) and answers the code units
// written. Only well-formed text is decoded here; for anything the general decoders treat in
// ways of their own (malformed bytes, a byte-order mark, which one of them drops) the answer is
// -1 and nothing is promised of d.
qsizetype DecodeWellFormedUtf8(const char* s, qsizetype n, char16_t* d);
