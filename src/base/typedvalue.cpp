/*
 * Encodes integers, Booleans, strings and lists as type-tagged bytes, decodes them again, and
 * stores such sequences in zlib-compressed files. The writer picks the tag from the value, and the
 * reader checks the tag before it takes the payload. Bounds checks of the reader go through
 * need(), which pulls more bytes from a source when there is one, so the same decoding serves a
 * whole buffer and a stream still being inflated. A refill replaces the buffer and resets the
 * position, so pointers into the data must be formed after need() returns. Malformed values throw
 * ZarvoReadError, which the file loaders turn into false and an error text.
 */
#include "base/typedvalue.h"

#include "base/folders.h"
#include "base/zlibstream.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

[[noreturn]] void fail(const char* what)
{
    throw ZarvoReadError(what);
}

} // namespace

// Picks the narrowest form that holds the value: -1 becomes the bytes 02 FF, while 200 is outside
// the signed byte range and becomes 03 C8 00.
void TValueWriter::WriteInteger(qint32 v)
{
    if (v >= -128 && v <= 127) {
        m_out.append(char(TValueType::Int8));
        m_out.append(char(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        char b[2];
        qToLittleEndian(qint16(v), b);
        m_out.append(char(TValueType::Int16));
        m_out.append(b, 2);
    } else {
        m_out.append(char(TValueType::Int32));
        put32(m_out, quint32(v));
    }
}

void TValueWriter::WriteBoolean(bool v)
{
    m_out.append(char(v ? TValueType::True : TValueType::False));
}

namespace {

// UTF-8 is chosen only where it is shorter than UTF-16. "abc" takes 3 bytes against 6 and is
// 7-bit, so it is String; "éa" takes 3 against 4 and is Utf8String; "é" alone takes 2 against 2
// and stays WString. The empty text also ends as WString, because 0 < 0 is false.
TValueType typeFor(const QString& s, const QByteArray& u8)
{
    if (u8.size() < 2 * s.size()) {
        // The cast matters: where char is signed, bytes of 0x80 and above are negative and would
        // never pass the comparison.
        for (char c : u8)
            if (quint8(c) >= 0x80)
                return TValueType::Utf8String;
        // The length of a String is a single byte, so 255 is the longest text it can hold.
        return u8.size() > 255 ? TValueType::LString : TValueType::String;
    }
    return TValueType::WString;
}

} // namespace

TValueType StringValueType(const QString& s)
{
    return typeFor(s, s.toUtf8());
}

void TValueWriter::WriteString(const QString& s)
{
    const QByteArray u8 = s.toUtf8();
    const TValueType t = typeFor(s, u8);
    m_out.append(char(t));
    switch (t) {
    case TValueType::String:
        m_out.append(char(quint8(u8.size())));
        m_out.append(u8);
        return;
    case TValueType::LString:
    case TValueType::Utf8String:
        put32(m_out, quint32(u8.size()));
        m_out.append(u8);
        return;
    default:
        break;
    }
    // Only WString gets here. The count is in code units, not bytes, so the reader has to double
    // it.
    put32(m_out, quint32(s.size()));
    const qsizetype at = m_out.size();
    m_out.resize(at + 2 * s.size());
    // Taken after the resize, which may move the buffer.
    char* p = m_out.data() + at;
    for (QChar c : s) {
        qToLittleEndian(c.unicode(), p);
        p += 2;
    }
}

// No item count is written; the list runs until its matching Null byte, so each begin needs an
// end.
void TValueWriter::WriteListBegin()
{
    m_out.append(char(TValueType::List));
}

void TValueWriter::WriteListEnd()
{
    m_out.append(char(TValueType::Null));
}

// Returns only when n unread bytes lie in one contiguous view. It loops because a single refill
// may bring fewer bytes than asked for.
void TValueReader::need(qint64 n) const
{
    if (n < 0)
        fail("Stream read error: the data ends early");
    while (n > qint64(m_data.size() - m_pos))
        if (!topUp())
            fail("Stream read error: the data ends early");
}

bool TValueReader::topUp() const
{
    if (!m_source)
        return false;
    const QByteArrayView unread = m_data.sliced(m_pos);
    QByteArrayView bytes;
    // A refill must add at least one byte; otherwise the loop in need() might never finish.
    if (!m_source->more(unread, bytes) || bytes.size() <= unread.size())
        return false;
    m_data = bytes;
    // The new view starts with the unread bytes, so the place in the stream is unchanged although
    // the index drops to 0.
    m_pos = 0;
    return true;
}

quint8 TValueReader::takeByte()
{
    need(1);
    return quint8(m_data[m_pos++]);
}

quint32 TValueReader::takeU32()
{
    need(4);
    const quint32 v = qFromLittleEndian<quint32>(m_data.data() + m_pos);
    m_pos += 4;
    return v;
}

TValueType TValueReader::NextValue() const
{
    need(1);
    const quint8 t = quint8(m_data[m_pos]);
    // The accepted bytes are listed because a cast alone would let through values that are no
    // TValueType.
    switch (t) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 12:
    case 18:
    case 20:
        return TValueType(t);
    default:
        fail("Invalid property value: unknown type byte");
    }
}

bool TValueReader::endOfListSlow() const
{
    return NextValue() == TValueType::Null;
}

qint32 TValueReader::ReadInteger()
{
    switch (NextValue()) {
    case TValueType::Int8:
        m_pos++;
        // Going through qint8 restores the sign: FF reads as -1, not 255.
        return qint8(takeByte());
    case TValueType::Int16: {
        m_pos++;
        need(2);
        const qint16 v = qFromLittleEndian<qint16>(m_data.data() + m_pos);
        m_pos += 2;
        return v;
    }
    case TValueType::Int32:
        m_pos++;
        return qint32(takeU32());
    default:
        fail("Invalid property value: an integer was expected");
    }
}

bool TValueReader::ReadBoolean()
{
    switch (NextValue()) {
    case TValueType::False:
        m_pos++;
        return false;
    case TValueType::True:
        m_pos++;
        return true;
    default:
        fail("Invalid property value: a Boolean was expected");
    }
}

TValueReader::StringBytes TValueReader::readStringBytesSlow()
{
    need(1);
    const TValueType t = TValueType(quint8(m_data[m_pos]));
    // 64 bits wide, as a 32-bit count doubled for UTF-16 can exceed 32 bits.
    qint64 n = 0;
    qsizetype header = 0;
    switch (t) {
    case TValueType::String:
        need(2);
        n = quint8(m_data[m_pos + 1]);
        header = 2;
        break;
    case TValueType::LString:
    case TValueType::Utf8String:
    case TValueType::WString:
        need(5);
        n = qFromLittleEndian<quint32>(m_data.data() + m_pos + 1);
        if (t == TValueType::WString)
            n *= 2;
        header = 5;
        break;
    default:
        NextValue(); // an unknown type byte fails there
        fail("Invalid property value: a string was expected");
    }
    // The position still stands on the type byte, so a refill carries the header along and the
    // offsets from m_pos stay right.
    need(header + n);
    const char* p = m_data.data() + m_pos;
    m_pos += header + qsizetype(n);
    return {t, QByteArrayView(p + header, qsizetype(n))};
}

QString TValueReader::ReadString()
{
    const StringBytes s = ReadStringBytes();
    const qsizetype n = s.bytes.size();
    // Empty strings of every type come back as a null QString.
    if (n == 0)
        return QString();
    switch (s.type) {
    case TValueType::String:
    case TValueType::LString:
        return QString::fromLatin1(s.bytes.data(), n);
    case TValueType::Utf8String:
        return QString::fromUtf8(s.bytes.data(), n);
    default:
        break;
    }
    QString out(n / 2, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n / 2; ++i)
        d[i] = QChar(qFromLittleEndian<quint16>(s.bytes.data() + 2 * i));
    return out;
}

void TValueReader::ReadListBegin()
{
    if (NextValue() != TValueType::List)
        fail("Invalid property value: the start of a list was expected");
    m_pos++;
}

void TValueReader::ReadListEnd()
{
    if (NextValue() != TValueType::Null)
        fail("Invalid property value: the end of a list was expected");
    m_pos++;
}

qint32 StrToIntOrThrow(const QString& s)
{
    return StrToIntOrThrow(QStringView(s));
}

// Values outside 32 bits fail like non-numbers, so "2147483648" throws. The message quotes the
// text untrimmed.
qint32 StrToIntOrThrow(QStringView s)
{
    bool ok = false;
    const qint32 v = s.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ZarvoReadError(QStringLiteral("'%1' is not a valid integer value").arg(s).toStdString());
    return v;
}

QByteArray CompressTypedValues(const QByteArray& values)
{
    return ZlibCompress(values, -1);
}

namespace {

QString damagedStream(const QString& path)
{
    return QStringLiteral("%1 is not a whole zlib stream").arg(path);
}

// The packed bytes of a cache file.
TCacheRead readPacked(const QString& path, QByteArray& packed, QString* error)
{
    // A deflate stream cannot shrink below 1/1032 of what it inflates to.
    TFileContent f = ReadRegularFile(path, kMaxTypedValueFile);
    // Returned before any error text is set, so callers can treat absence as normal.
    if (f.status == TFileRead::Missing)
        return TCacheRead::Missing;
    auto setError = [&](const QString& e) {
        if (error)
            *error = e;
        return TCacheRead::Damaged;
    };
    if (f.status == TFileRead::TooLarge)
        return setError(QStringLiteral("%1 is too large").arg(path));
    if (!f.ok())
        return setError(QStringLiteral("cannot open %1: %2").arg(path, f.error));
    packed = std::move(f.bytes);
    return TCacheRead::Ok;
}

// Bytes a reader keeps of a piece are put in front of the next one; a longer rest is joined.
constexpr qsizetype kHeadroom = 16 * 1024;

class TPiecesSource : public TValueSource {
public:
    TPiecesSource(TZlibPieces& pieces, qsizetype packedSize)
        : m_pieces(pieces)
        , m_hint(packedSize * kTypicalInflation)
    {
    }

    bool more(QByteArrayView unread, QByteArrayView& bytes) override
    {
        QByteArray piece;
        if (!m_pieces.next(piece))
            return false;
        // Each piece begins with kHeadroom spare bytes, as requested when the TZlibPieces is
        // built; the two must agree.
        const qsizetype got = piece.size() - kHeadroom;
        if (unread.size() <= kHeadroom) {
            // The unread bytes go directly before the new ones: with 100 unread, the view starts
            // at 16384 - 100 = 16284.
            char* start = piece.data() + kHeadroom - unread.size();
            if (!unread.isEmpty())
                std::memcpy(start, unread.data(), size_t(unread.size()));
            bytes = QByteArrayView(start, unread.size() + got);
            // Replaced only after the copy, since unread points into the old buffer. Moving the
            // array keeps its storage, so the view just made stays valid.
            m_current = std::move(piece);
        } else {
            QByteArray joined;
            joined.reserve(unread.size() + got);
            joined.append(unread);
            joined.append(piece.constData() + kHeadroom, got);
            m_current = std::move(joined);
            bytes = m_current;
        }
        return true;
    }

    qsizetype sizeHint() const override { return m_hint; }

private:
    TZlibPieces& m_pieces;
    qsizetype m_hint;
    // What the reader reads now; the piece before stays alive until its rest was copied.
    QByteArray m_current;
};

} // namespace

TCacheRead ReadTypedValueFile(const QString& path, QByteArray& values, QString* error)
{
    // Cleared first, so a missing or damaged file leaves no old content behind.
    values.clear();
    QByteArray packed;
    if (const TCacheRead r = readPacked(path, packed, error); r != TCacheRead::Ok)
        return r;
    std::optional<QByteArray> plain = ZlibDecompress(packed, kMaxTypedValueFile);
    if (!plain) {
        if (error)
            *error = damagedStream(path);
        return TCacheRead::Damaged;
    }
    values = std::move(*plain);
    return TCacheRead::Ok;
}

bool WriteTypedValueFile(const QString& path, const QByteArray& values)
{
    return WriteFileAtomic(path, CompressTypedValues(values));
}

// Only ZarvoReadError is turned into a result; other exceptions from parse reach the caller.
bool LoadTypedValueFile(
    const QString& path, QString* error, const std::function<void(const QByteArray& values)>& parse)
{
    QByteArray values;
    // A missing file is no error.
    if (const TCacheRead r = ReadTypedValueFile(path, values, error); r != TCacheRead::Ok)
        return r == TCacheRead::Missing;
    try {
        parse(values);
        return true;
    } catch (const ZarvoReadError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

// read works before the stream has been checked to its end, so it may have consumed values by the
// time false is returned; the caller must then discard what it built.
bool StreamTypedValueFile(
    const QString& path, QString* error, const std::function<void(TValueReader& r)>& read)
{
    QByteArray packed;
    if (const TCacheRead r = readPacked(path, packed, error); r != TCacheRead::Ok)
        return r == TCacheRead::Missing;
    // Needed for the size hint, and taken before packed is moved away.
    const qsizetype packedSize = packed.size();
    TZlibPieces pieces(std::move(packed), kMaxTypedValueFile, kHeadroom);
    TPiecesSource source(pieces, packedSize);
    TValueReader reader(source);
    bool readFailed = false;
    QString readError;
    try {
        read(reader);
    } catch (const ZarvoReadError& e) {
        // Kept for later instead of returned, because whether the stream is whole is known only
        // after the rest has been drained.
        readFailed = true;
        readError = QString::fromStdString(e.what());
    }
    // As when the whole file is inflated first: a damaged stream is the error to report.
    pieces.drain();
    if (!pieces.whole()) {
        if (error)
            *error = damagedStream(path);
        return false;
    }
    if (readFailed) {
        if (error)
            *error = readError;
        return false;
    }
    return true;
}
