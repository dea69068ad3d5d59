#pragma once
// The typed-value stream of the configuration caches and the image index: a sequence of values,
// each led by a type byte, numbers little-endian. Files hold the sequence inside one zlib stream.
#include "base/text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

enum class TValueType : quint8 {
    Null = 0, // end of list
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    String = 6, // 7-bit text, 1-byte length
    False = 8,
    True = 9,
    LString = 12, // 7-bit text, 4-byte length
    WString = 18, // UTF-16LE, 4-byte count of code units
    Utf8String = 20,
};

// Appends values to a byte array.
class TValueWriter {
public:
    explicit TValueWriter(QByteArray& out)
        : m_out(out)
    {
    }

    void WriteInteger(qint32 v);
    void WriteBoolean(bool v);
    void WriteString(const QString& s);
    void WriteListBegin();
    void WriteListEnd();

private:
    QByteArray& m_out;
};

// Which type WriteString picks for a text.
TValueType StringValueType(const QString& s);

// Where a reader that reads a stream as it arrives gets more bytes.
class TValueSource {
public:
    virtual ~TValueSource() = default;
    // The bytes of unread (what the reader has not read yet) followed by the next bytes of the
    // stream; false at its end. The bytes stay valid until the next call.
    virtual bool more(QByteArrayView unread, QByteArrayView& bytes) = 0;
    // About how many bytes the whole stream holds, for sizing what is built from it.
    virtual qsizetype sizeHint() const = 0;
};

// Reads values from bytes it does not own, whole or from a source as they arrive. Every error
// (unknown or unexpected type byte, a length beyond the bytes left, the end of the data) throws
// ZarvoReadError; nothing is allocated beyond what the remaining bytes can hold.
class TValueReader {
public:
    explicit TValueReader(QByteArrayView data)
        : m_data(data)
        , m_sizeHint(data.size())
    {
    }
    explicit TValueReader(TValueSource& source)
        : m_source(&source)
        , m_sizeHint(source.sizeHint())
    {
    }

    // The next type byte, not consumed.
    TValueType NextValue() const;
    bool EndOfList() const
    {
        if (m_pos < m_data.size() && m_data[m_pos] == 0)
            return true;
        return endOfListSlow();
    }
    qint32 ReadInteger();
    bool ReadBoolean();
    QString ReadString();
    // The next string undecoded: its type (6, 12, 18 or 20) and payload (UTF-16LE code units for
    // type 18); the bytes are a view of the reader's data, valid until the next read.
    struct StringBytes {
        TValueType type;
        QByteArrayView bytes;
    };
    StringBytes ReadStringBytes()
    {
        // The usual short 7-bit string in line; everything else, errors included, out of line.
        const char* p = m_data.data() + m_pos;
        const qsizetype left = m_data.size() - m_pos;
        if (left >= 2 && p[0] == char(TValueType::String) && quint8(p[1]) <= left - 2) {
            m_pos += 2 + quint8(p[1]);
            return {TValueType::String, QByteArrayView(p + 2, quint8(p[1]))};
        }
        // The empty string is written as UTF-16 with no code units.
        if (left >= 5 && p[0] == char(TValueType::WString) && !p[1] && !p[2] && !p[3] && !p[4]) {
            m_pos += 5;
            return {TValueType::WString, QByteArrayView(p + 5, 0)};
        }
        return readStringBytesSlow();
    }
    void ReadListBegin();
    void ReadListEnd();

    bool AtEnd() const { return m_pos >= m_data.size() && !topUp(); }
    // About how many bytes the values hold in all.
    qsizetype SizeHint() const { return m_sizeHint; }

private:
    StringBytes readStringBytesSlow();
    bool endOfListSlow() const;
    quint8 takeByte();
    quint32 takeU32();
    void need(qint64 n) const;
    bool topUp() const;

    // Topping up from the source moves the bytes, not the place in the stream.
    mutable QByteArrayView m_data;
    mutable qsizetype m_pos = 0;
    TValueSource* m_source = nullptr;
    qsizetype m_sizeHint = 0;
};

// A decimal integer as the readers of cache files and profiles need it: an optional sign and
// digits, blanks around allowed. Throws ZarvoReadError ("'x' is not a valid integer value").
qint32 StrToIntOrThrow(const QString& s);
qint32 StrToIntOrThrow(QStringView s);

// Whole cache files. The inflated size is capped so that a damaged file cannot ask for a huge
// allocation.
inline constexpr qsizetype kMaxTypedValueFile = 128 * 1024 * 1024;

QByteArray CompressTypedValues(const QByteArray& values);

enum class TCacheRead { Missing, Ok, Damaged };
// Reads and inflates a cache file into values; error tells why when it is damaged.
TCacheRead ReadTypedValueFile(const QString& path, QByteArray& values, QString* error = nullptr);
// Compresses values and writes them atomically (temporary file and rename).
bool WriteTypedValueFile(const QString& path, const QByteArray& values);
// Reads a cache file and hands its values to parse. A missing file is no error (parse is not
// called); false with error when the file is damaged or parse throws ZarvoReadError.
bool LoadTypedValueFile(
    const QString& path, QString* error, const std::function<void(const QByteArray& values)>& parse);
// As LoadTypedValueFile, for large files: read gets the values while the rest of the file is
// inflated. A damaged stream is reported as such even where read failed first.
bool StreamTypedValueFile(
    const QString& path, QString* error, const std::function<void(TValueReader& r)>& read);
