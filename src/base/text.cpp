/*
 * Converts between text and numbers, takes delimited, marked and line-based text apart, and
 * translates escapes, hex and stored strings. The integer and float readers accept a text only as
 * a whole, and thin wrappers turn their refusal into a default. Splitting and key lookup share
 * forEachPart, so both follow one quoting rule. The hex helpers serve number parsing, byte
 * decoding and the scrambling pair, which must advance its key identically in both directions. No
 * state is kept between calls; only ReadStreamString reports bad data by throwing ZarvoReadError.
 */
#include "base/text.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Everything up to the space counts as blank, including tabs, line breaks and NUL; a no-break
// space (0xA0) does not and makes a number unreadable.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Gives -1 for a character that is no hex digit, so callers must test the result before they shift
// or multiply it.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Reads a whole integer: optional sign, then decimal digits or hex digits after "$", "x" or
// "0x". Hex texts may use the full unsigned width (colours such as $FF00FF00 are written so)
// and are taken as that bit pattern.
template <typename T> std::optional<T> parseInteger(QStringView s)
{
    using U = std::make_unsigned_t<T>;
    s = trimBlanks(s);
    if (s.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    bool hex = false;
    if (s.startsWith(u'$') || s.startsWith(u'x') || s.startsWith(u'X')) {
        hex = true;
        s = s.mid(1);
    } else if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        hex = true;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    if (hex) {
        U v = 0;
        for (QChar c : s) {
            const int d = hexDigit(c);
            // The bound leaves room for four more bits before the shift. With a 32-bit type it is
            // 0x0FFFFFFF, so eight significant digits fit and a ninth is refused, while leading
            // zeros are unlimited.
            if (d < 0 || v > (std::numeric_limits<U>::max() >> 4))
                return std::nullopt;
            v = U(v << 4) | U(d);
        }
        T r = static_cast<T>(v);
        // Negation is done unsigned because negating the smallest signed value would overflow. As
        // a 32-bit value, $FF00FF00 becomes -16711936.
        return negative ? static_cast<T>(U(0) - U(r)) : r;
    }
    // Decimal: accumulate as unsigned magnitude, then check the signed range.
    U v = 0;
    // The negative range reaches one further than the positive one: 2147483648 is a valid
    // magnitude for a 32-bit integer only after a minus sign.
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        const U d = u - '0';
        // Tests v * 10 + d against the limit without computing it, as the product could wrap. With
        // limit 2147483647 and v 214748364, the digit 7 gives a bound of 214748364 and passes; 8
        // gives 214748363 and is refused.
        if (v > (limit - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    return negative ? static_cast<T>(U(0) - v) : static_cast<T>(v);
}

// Walks the parts of a delimited text by the strict rule: a part that starts with a double
// quote runs to the matching quote (doubled quotes inside stand for one); anything else runs
// to the next delimiter. A delimiter at the very end adds one more, empty part.
template <typename F> void forEachPart(QStringView text, QChar delim, F&& f)
{
    // The callback returns false to stop the walk. With a comma as delimiter, a,"b,c", yields a,
    // then b,c, then an empty part; an empty text yields no part at all. An unclosed quote runs to
    // the end of the text. A quoted part is a view of a buffer reused for the next one, so the
    // callback must copy what it keeps.
    const qsizetype n = text.size();
    qsizetype p = 0;
    QString quoted;
    while (p < n) {
        if (text[p] == u'"') {
            quoted.clear();
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        quoted += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                quoted += text[p++];
            }
            if (!f(QStringView(quoted)))
                return;
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != delim)
                ++p;
            if (!f(text.mid(start, p - start)))
                return;
        }
        if (p < n && text[p] == delim) {
            ++p;
            if (p == n) {
                f(QStringView());
                return;
            }
        }
    }
}

} // namespace

int SafeStrToInt(const QString& s, int def)
{
    // Text that is no integer and text outside the range of int both give def; a caller that must
    // tell these from a real value has to choose a def that cannot occur.
    return parseInteger<int>(s).value_or(def);
}

qint64 SafeStrToInt64(const QString& s, qint64 def)
{
    return parseInteger<qint64>(s).value_or(def);
}

std::optional<double> DotStrToFloat(const QString& s)
{
    // Accepted: blanks around, an optional sign, digits with at most one decimal mark (at
    // least one digit in all) and an optional exponent. No "inf" or "nan".
    const QStringView t = trimBlanks(s);
    if (t.isEmpty() || t.size() > 400)
        return std::nullopt;
    std::string a;
    a.reserve(t.size());
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-') {
        // A plus sign is skipped without being copied, since std::from_chars accepts only a minus
        // in front of the number.
        if (t[i] == u'-')
            a += '-';
        ++i;
    }
    int digits = 0;
    bool mark = false;
    for (; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (u >= '0' && u <= '9') {
            a += char(u);
            // Either mark is stored as a dot, so 1,5 and 1.5 read alike. A second mark ends the
            // digits and leaves text over, which makes 1,234.5 no number rather than a grouped
            // one.
            ++digits;
        } else if ((u == '.' || u == ',') && !mark) {
            a += '.';
            mark = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        a += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            a += char(t[i++].unicode());
        int expDigits = 0;
        for (; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i, ++expDigits)
            a += char(t[i].unicode());
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(a.data(), a.data() + a.size(), v);
    // std::from_chars reports too large and too small with the same error and leaves v untouched,
    // so the size has to be worked out from the text.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is no number. The decimal magnitude tells them apart.
        const auto e = a.find('e');
        const std::string mant = a.substr(0, e);
        // The exponent saturates: its digits may spell more than a long long holds.
        long long exp10 = 0;
        if (e != std::string::npos) {
            size_t k = e + 1;
            const bool negative = a[k] == '-';
            if (a[k] == '-' || a[k] == '+')
                ++k;
            // The cap of a million far outweighs a mantissa of at most 400 characters, so it
            // cannot change which side of zero the sum below falls on.
            for (; k < a.size(); ++k)
                exp10 = std::min<long long>(exp10 * 10 + (a[k] - '0'), 1'000'000);
            if (negative)
                exp10 = -exp10;
        }
        const auto dot = mant.find('.');
        const auto firstDigit = mant.find_first_of("123456789");
        const long long intEnd = dot == std::string::npos ? (long long)mant.size() : (long long)dot;
        // The magnitude is the decimal exponent of the number written as 0.d... : 1e400 gives 1 +
        // 400, above 0, and is refused. For 0.001e-400 the first digit is at index 4 and the mark
        // at 1, giving -3; the step below corrects for the mark itself to -2, and -402 reads as 0.
        long long mag = firstDigit == std::string::npos ? -1000000 : intEnd - (long long)firstDigit;
        if (firstDigit != std::string::npos && (long long)firstDigit > intEnd)
            mag += 1;
        return mag + exp10 > 0 ? std::nullopt : std::optional<double>(0.0);
    }
    if (res.ec != std::errc() || res.ptr != a.data() + a.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double ParseFloat(const QString& s)
{
    return ParseFloatDef(s, 0.0);
}

double ParseFloatDef(const QString& s, double def)
{
    // A refused text and a real number equal to def look the same here; DotStrToFloat keeps them
    // apart.
    return DotStrToFloat(s).value_or(def);
}

QString FloatToDotStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal to 0, so it is written without a sign.
    if (v == 0)
        return QStringLiteral("0");
    // 15 significant digits, then the trailing zeros dropped. Fixed notation while the value
    // has at most 15 integer digits and is not below 0.00001, else "d.dddE[-]x".
    char buf[64];
    // One digit before the mark and 14 after it make the 15. The exponent is read back from the
    // rounded text, so a carry into a new digit is already counted. 0.1 + 0.2 prints as
    // 3.00000000000000e-01 and ends as 0.3, hiding the binary noise.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string s(buf);
    const auto epos = s.find('e');
    int exp = std::atoi(s.c_str() + epos + 1);
    // Only the digits are taken: snprintf writes the C locale's decimal mark, which may be ",".
    std::string digits;
    for (size_t k = 0; k < epos; ++k)
        if (s[k] >= '0' && s[k] <= '9')
            digits += s[k];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = v < 0 ? "-" : "";
    // The digits are placed by the exponent. 1E15 has exponent 15 and takes this branch; 0.00012
    // has digits 12 and exponent -4, so three zeros follow the mark; 1500 has digits 15 and
    // exponent 3, so two zeros are appended; 1234.5 is cut after its fourth digit.
    if (exp >= 15 || exp < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exp);
    } else if (exp < 0) {
        out += "0.";
        out += std::string(size_t(-exp - 1), '0');
        out += digits;
    } else {
        if (int(digits.size()) <= exp + 1) {
            out += digits;
            out += std::string(size_t(exp + 1 - int(digits.size())), '0');
        } else {
            out += digits.substr(0, size_t(exp + 1));
            out += '.';
            out += digits.substr(size_t(exp + 1));
        }
    }
    return QString::fromLatin1(out.c_str());
}

void SplitDelimited(QChar delimiter, const QString& text, QStringList& list)
{
    // Earlier content is dropped, never appended to. Neighbouring delimiters keep their empty
    // part: a,,b gives three items, while an empty text leaves the list empty.
    list.clear();
    forEachPart(text, delimiter, [&](QStringView part) {
        list.append(part.toString());
        return true;
    });
}

QStringList SplitDelimited(QChar delimiter, const QString& text)
{
    QStringList l;
    SplitDelimited(delimiter, text, l);
    return l;
}

QString GetDelimitedValue(const QString& text, const QString& key, QChar pairSep, QChar listSep, bool* found)
{
    // The outer walk never stops early, so the last matching pair wins: A=1,a=2 gives 2 for the
    // key a. A key without a separator is not found, while a= is found with an empty value, and
    // a=b=c gives b. To protect a list separator the quotes must enclose the whole pair, as in
    // "a=1,2"; quotes around the value alone come too late for the outer split.
    QString value;
    bool hit = false;
    forEachPart(text, listSep, [&](QStringView part) {
        int piece = 0;
        bool keyMatches = false;
        forEachPart(part, pairSep, [&](QStringView p) {
            if (piece == 0) {
                keyMatches = p.compare(key, Qt::CaseInsensitive) == 0;
                ++piece;
                // False for a wrong key skips the rest of this pair only; the outer walk goes on
                // with the next one.
                return keyMatches;
            }
            value = p.toString();
            hit = true;
            return false;
        });
        return true;
    });
    if (found)
        *found = hit;
    return value;
}

QString GetExtraValue(const QString& text, const QString& key, bool* found)
{
    return GetDelimitedValue(text, key, u'=', u',', found);
}

QList<QStringView> SplitTextLines(QStringView text)
{
    // The lines are views into text, which must outlive them. CR, LF and CR LF each end one line,
    // and a break at the very end adds no empty line, unlike a final delimiter in SplitDelimited.
    QList<QStringView> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker)
{
    // The end marker is searched only behind the start marker, so both may be the same text. A
    // missing end marker gives an empty result, not the remainder.
    const qsizetype a = text.indexOf(startMarker);
    if (a < 0)
        return {};
    const qsizetype from = a + startMarker.size();
    const qsizetype b = text.indexOf(endMarker, from);
    if (b < 0)
        return {};
    return text.mid(from, b - from);
}

QString TextAfter(const QString& text, const QString& marker)
{
    const qsizetype a = text.indexOf(marker);
    if (a < 0)
        return {};
    return text.mid(a + marker.size());
}

QStringList BodyTextList(const QString& text)
{
    // Even an empty text makes a list of one item, so a request given this list has a body as far
    // as hasBody() can tell.
    return QStringList {text};
}

QString HexToUTF8String(const QString& hex)
{
    // Bytes are collected first and decoded together, because one character may take several
    // pairs: C3A9 is a single é. The halving leaves out an odd last digit.
    QByteArray bytes(hex.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    return QString::fromUtf8(bytes);
}

QString UnescapeUnits(const QString& text)
{
    // One pass: no replacement can form a new code, so this equals replacing code by code.
    if (!text.contains(u'*'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'*' && i + 2 < n && text[i + 2] == u';') {
            QChar rep;
            switch (text[i + 1].toLower().unicode()) {
            case u'e':
                rep = QChar(0x20AC);
                break;
            case u's':
                rep = u' ';
                break;
            case u'p':
                rep = u'%';
                break;
            case u'k':
                rep = u',';
                break;
            case u'i':
                rep = u'=';
                break;
            case u'n':
                rep = u'&';
                break;
            case u'g':
                rep = QChar(0x00B0);
                break;
            case u'2':
                rep = QChar(0x00B2);
                break;
            case u'3':
                rep = QChar(0x00B3);
                break;
            default:
                break;
            }
            // An unknown code leaves rep null and its asterisk is copied as ordinary text. For a
            // known one, the added 2 and the loop's own step pass over all three characters:
            // 21*g;C becomes 21°C.
            if (!rep.isNull()) {
                out += rep;
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString DecodeXMLEntities(const QString& text)
{
    QString r = text;
    r.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    r.replace(QLatin1String("&apos;"), QLatin1String("'"), Qt::CaseInsensitive);
    r.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    r.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    // The ampersand must come last: &amp;lt; then ends as &lt;, whereas decoding it first would
    // create a new entity and turn it into a bare less-than sign.
    r.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    return r;
}

QString URLEncodeForm(const QString& text)
{
    static const char hexd[] = "0123456789ABCDEF";
    const QByteArray u = text.toUtf8();
    QString r;
    r.reserve(u.size() * 3);
    for (char ch : u) {
        // The cast keeps bytes from 0x80 up positive, as the shift below indexes the digit table.
        // Encoding goes by UTF-8 byte, so é becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!'
            || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.' || c == '_'
            || c == '~') {
            r += QChar(c);
        } else if (c == ' ') {
            r += u'+';
        } else {
            r += u'%';
            r += QChar(hexd[c >> 4]);
            r += QChar(hexd[c & 15]);
        }
    }
    return r;
}

QString FixFloatCommas(const QString& xml)
{
    static const QString tag = QStringLiteral("<fvalue>");
    QString r = xml;
    qsizetype from = 0;
    while (true) {
        const qsizetype t = r.indexOf(tag, from);
        if (t < 0)
            break;
        const qsizetype start = t + tag.size();
        qsizetype end = r.indexOf(u'<', start);
        if (end < 0)
            end = r.size();
        // The dot counts only before the next tag; otherwise a whole number would change a dot in
        // some later element. Replacing one character by one keeps all positions valid:
        // <fvalue>21.5 becomes <fvalue>21,5.
        const qsizetype dot = r.indexOf(u'.', start);
        if (dot >= 0 && dot < end)
            r[dot] = u',';
        from = start;
    }
    return r;
}

quint8 HexPairToByte(QChar hi, QChar lo)
{
    const int h = hexDigit(hi), l = hexDigit(lo);
    // A bad digit counts as 0 instead of failing, so G5 gives 5; use this only where the input is
    // known to be hex.
    return quint8((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
}

QString ByteToHexPair(quint8 b)
{
    static const char hexd[] = "0123456789ABCDEF";
    const QChar pair[2] = {QChar(hexd[b >> 4]), QChar(hexd[b & 15])};
    return QString(pair, 2);
}

void WriteStreamString(const QString& text, QIODevice& stream)
{
    // The length counts UTF-16 units, not bytes or characters, and everything is little-endian on
    // any machine: AB is stored as 02 00 00 00 41 00 42 00. ReadStreamString relies on exactly
    // this layout.
    QByteArray out;
    out.resize(4 + text.size() * 2);
    qToLittleEndian<qint32>(qint32(text.size()), out.data());
    char* p = out.data() + 4;
    for (QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
    stream.write(out);
}

QString ReadStreamString(QIODevice& stream)
{
    char head[4];
    if (stream.read(head, 4) != 4)
        throw ZarvoReadError("stored string: the data ends before its length");
    const qint32 count = qFromLittleEndian<qint32>(head);
    if (count < 0)
        throw ZarvoReadError("stored string: negative length");
    // Read in bounded steps so a damaged count cannot make us allocate more than the data holds.
    QString r;
    // Widened before doubling, since a count above 1073741823 would overflow 32 bits.
    qint64 left = qint64(count) * 2;
    QByteArray chunk;
    while (left > 0) {
        // The step and the remainder are both even, so no UTF-16 unit is split between two chunks.
        const qint64 want = std::min<qint64>(left, 1 << 16);
        chunk = stream.read(want);
        if (chunk.size() != want)
            throw ZarvoReadError("stored string: the data ends early");
        const auto* p = reinterpret_cast<const uchar*>(chunk.constData());
        for (qsizetype i = 0; i + 1 < chunk.size(); i += 2)
            r += QChar(qFromLittleEndian<quint16>(p + i));
        left -= want;
    }
    return r;
}

QString ScrambleText(const QString& text, quint16 key)
{
    const QByteArray u = text.toUtf8();
    QString r;
    r.reserve(u.size() * 2);
    quint32 k = key;
    for (char ch : u) {
        // Each byte is mixed with the high byte of the running key: with key 0x1234, the letter A
        // (0x41) becomes 0x53. The scrambled byte then feeds the next key, so every output byte
        // depends on the text before it.
        const quint8 s = quint8(ch) ^ quint8(k >> 8);
        r += ByteToHexPair(s);
        k = ((k + s) * kScrambleM + kScrambleA) & 0xFFFF;
    }
    return r;
}

QString UnscrambleText(const QString& hex, quint16 key)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    quint32 k = key;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        // One bad digit discards the whole result, whereas an odd last digit is merely ignored. A
        // wrong key is not noticed and yields other text.
        if (hi < 0 || lo < 0)
            return {};
        const quint8 s = quint8(hi * 16 + lo);
        out += char(s ^ quint8(k >> 8));
        // The key advances with the scrambled byte, not the plain one, exactly as in ScrambleText;
        // a change to either formula makes texts already scrambled unreadable.
        k = ((k + s) * kScrambleM + kScrambleA) & 0xFFFF;
    }
    return QString::fromUtf8(out);
}
