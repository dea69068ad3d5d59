/*
 * Turns UTF-8 into UTF-16 in two stages: a strict single pass writes straight into the new
 * string's buffer, and when it answers -1 Qt's own decoder starts over from the first byte.
 * Whatever the strict pass refuses therefore costs a second decoding, not the text.
 */
#include "model/textpool.h"

#include <QtEndian>

#include <cstring>

QString Utf8ToQString(QByteArrayView utf8)
{
    const qsizetype n = utf8.size();
    if (n == 0)
        return QString();
    // One code unit per byte is always enough: one to three bytes make one unit and four bytes
    // make two. The surplus is cut off after decoding.
    QString s(n, Qt::Uninitialized);
    const qsizetype got = DecodeWellFormedUtf8(utf8.data(), n, reinterpret_cast<char16_t*>(s.data()));
    if (got < 0)
        return QString::fromUtf8(utf8.data(), n);
    s.truncate(got);
    return s;
}

namespace {

bool continuation(quint8 c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

qsizetype DecodeWellFormedUtf8(const char* s, qsizetype n, char16_t* d)
{
    const quint8* p = reinterpret_cast<const quint8*>(s);
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
        const quint8 c = p[i];
        if (c < 0x80) {
            d[o++] = c;
            ++i;
        } else if (c < 0xC2) {
            return -1; // a stray continuation byte or an overlong two-byte form
        } else if (c < 0xE0) {
            if (i + 1 >= n || !continuation(p[i + 1]))
                return -1;
            d[o++] = char16_t(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            if (i + 2 >= n || !continuation(p[i + 1]) || !continuation(p[i + 2]))
                return -1;
            const char32_t u = char32_t(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            // Three bytes must not spell a value that fits in two (E0 80 80 would give 0), nor
            // half of a surrogate pair.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFEFF)
                return -1;
            d[o++] = char16_t(u);
            i += 3;
        } else if (c < 0xF5) {
            if (i + 3 >= n || !continuation(p[i + 1]) || !continuation(p[i + 2]) || !continuation(p[i + 3]))
                return -1;
            const char32_t u = char32_t(((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12)
                | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F));
            if (u < 0x10000 || u > 0x10FFFF)
                return -1;
            // U+1F600 less 0x10000 is 0xF600, which gives the pair D83D DE00.
            d[o++] = char16_t(0xD800 + ((u - 0x10000) >> 10));
            d[o++] = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            i += 4;
        } else {
            return -1;
        }
    }
    return o;
}
