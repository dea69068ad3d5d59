/*
 * Checks the binary format of typed values, from the bytes of one value up to compressed files,
 * against fixed hex, stored fixtures and its own output. TValueWriter appends values with a type
 * byte in front to an array, and TValueReader takes them back in the same order, from a whole
 * array or from a TValueSource that delivers pieces; asking for the wrong kind of value throws.
 * The file functions put zlib around such an array, and reading it as a stream must give the same
 * values as reading it whole. The text dump from dumpValues() is what those comparisons use.
 */
#include "base/folders.h"
#include "base/typedvalue.h"
#include "base/zlibstream.h"

#include "support/testutil.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

QByteArray writeInt(qint32 v)
{
    QByteArray out;
    TValueWriter(out).WriteInteger(v);
    return out;
}

QByteArray writeStr(const QString& s)
{
    QByteArray out;
    TValueWriter(out).WriteString(s);
    return out;
}

// A failed open is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The result is then empty, so a caller that needs the data has to check for that.
QByteArray readFixture(const QString& name)
{
    QFile f(testutil::fixturePath(QStringLiteral("typedvalue/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Hands out a stream a few bytes at a time, each time in a buffer of its own, so that a reader
// holding on to bytes it was given before reads freed memory.
class PiecewiseSource : public TValueSource {
public:
    // The step must be above zero: with 0, more() would keep returning true without delivering
    // anything new.
    PiecewiseSource(QByteArray all, qsizetype step)
        : all_(std::move(all))
        , step_(step)
    {
    }
    bool more(QByteArrayView unread, QByteArrayView& bytes) override
    {
        // At the end the caller's view is left as it was; the false result alone says that nothing
        // more will come.
        if (pos_ >= all_.size())
            return false;
        const qsizetype n = std::min(step_, all_.size() - pos_);
        // The reader's unused bytes go in front of the new ones, so a value cut between two pieces
        // becomes contiguous. With a step of 2 and one byte unread, the new buffer holds 3 bytes.
        // The unread view may point into current_, so it has to be copied before current_ is
        // replaced.
        QByteArray next = unread.toByteArray() + all_.mid(pos_, n);
        pos_ += n;
        current_ = std::move(next);
        bytes = current_;
        return true;
    }
    // This is the size of the whole stream and does not shrink as pieces are handed out.
    qsizetype sizeHint() const override { return all_.size(); }

private:
    QByteArray all_;
    qsizetype step_;
    qsizetype pos_ = 0;
    QByteArray current_;
};

// Every value of a stream as text, lists as brackets; stops at the end of the data.
QString dumpValues(TValueReader& r)
{
    QString out;
    while (!r.AtEnd()) {
        switch (r.NextValue()) {
        // A Null where a value could start is the end mark of a list, so nested lists need no
        // depth counter here.
        case TValueType::Null:
            r.ReadListEnd();
            out += u']';
            break;
        case TValueType::List:
            r.ReadListBegin();
            out += u'[';
            break;
        case TValueType::Int8:
        case TValueType::Int16:
        case TValueType::Int32:
            out += QString::number(r.ReadInteger()) + u' ';
            break;
        case TValueType::False:
        case TValueType::True:
            out += QLatin1String(r.ReadBoolean() ? "T " : "F ");
            break;
        // Anything else is read as a string. ReadString throws on a type that is no string, so the
        // loop cannot stay on a byte that nobody consumes.
        default:
            out += QLatin1Char('"') + r.ReadString() + QLatin1String("\" ");
            break;
        }
    }
    return out;
}

// Letters no compressor can shrink much, the same for every run.
QByteArray noiseText(qsizetype n, quint32 seed)
{
    QByteArray out(n, Qt::Uninitialized);
    // These shifts and XORs would turn a zero state into zero forever, so the lowest bit is set.
    // As a result an even seed and the odd one after it, such as 2 and 3, give the same letters.
    quint32 x = seed | 1;
    for (qsizetype i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char('a' + x % 26);
    }
    return out;
}

} // namespace

TEST(TypedValue, IntegersTakeTheSmallestType)
{
    // The type byte is 2, 3 or 4 for one, two or four bytes, low byte first and signed. 127 still
    // fits one byte, but 128 would read back as -128 and so becomes 03 80 00. The smallest value
    // is written as a difference because 2147483648 is no int literal.
    const struct {
        qint32 v;
        const char* bytes;
    } cases[] = {
        {0, "0200"},
        {-1, "02ff"},
        {127, "027f"},
        {-128, "0280"},
        {128, "038000"},
        {-129, "037fff"},
        {1040, "031004"},
        {32767, "03ff7f"},
        {-32768, "030080"},
        {32768, "0400800000"},
        {-32769, "04ff7fffff"},
        {2147483647, "04ffffff7f"},
        {-2147483647 - 1, "0400000080"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeInt(c.v).toHex(), QByteArray(c.bytes)) << c.v;
        const QByteArray b = hex(c.bytes);
        TValueReader r(b);
        EXPECT_EQ(r.ReadInteger(), c.v);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(TypedValue, StringsFollowTheUtf8VersusUtf16Rule)
{
    // Pure ASCII takes type 6. Other text takes type 20 if its UTF-8 form has fewer bytes than its
    // UTF-16 form, else type 18: €aa needs 5 against 6 and gets type 20, ä needs 2 against 2 and
    // gets type 18, and so does the empty string with 0 against 0. Type 20 counts bytes, type 18
    // code units. Some literals are split because a hex escape would swallow a following letter
    // such as a or c.
    const struct {
        QString s;
        const char* bytes;
    } cases[] = {
        {QStringLiteral("V002"), "060456303032"},
        {QString(), "1200000000"},
        {QString::fromUtf8("\xc3\xa4"), "1201000000e400"}, // ä: 2 UTF-8 bytes, not below 2
        {QString::fromUtf8("\xe2\x82\xac"
                           "aa"),
            "1405000000e282ac6161"}, // €aa: type 20
        {QString::fromUtf8("K\xc3\xbc"
                           "che"),
            "14060000004bc3bc636865"}, // Küche: type 20
        {QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"), "1202000000e5652c67"}, // mostly 3-byte: type 18
        {QString::fromUtf8("\xf0\x9f\x98\x80"), "12020000003dd800de"}, // outside the BMP
        {QStringLiteral("a\r\nb"), "0604610d0a62"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeStr(c.s).toHex(), QByteArray(c.bytes)) << c.s.toStdString();
        const QByteArray b = hex(c.bytes);
        TValueReader r(b);
        EXPECT_EQ(r.ReadString(), c.s);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(TypedValue, LongAsciiUsesFourByteLength)
{
    const QString s255(255, QLatin1Char('x'));
    const QString s300(300, QLatin1Char('x'));
    // 255 is the largest length that fits the single byte of type 6. 300 is 0x012C and moves to
    // type 12, whose four length bytes are 2c 01 00 00.
    EXPECT_EQ(writeStr(s255).left(2).toHex(), "06ff");
    EXPECT_EQ(writeStr(s300).left(5).toHex(), "0c2c010000");
    const QByteArray b = writeStr(s300);
    TValueReader r(b);
    EXPECT_EQ(r.ReadString(), s300);
}

TEST(TypedValue, BooleansAndLists)
{
    QByteArray out;
    TValueWriter w(out);
    w.WriteBoolean(false);
    w.WriteBoolean(true);
    w.WriteListBegin();
    w.WriteInteger(5);
    w.WriteListEnd();
    // In order: 08 is false, 09 true, 01 opens the list, 02 05 is the integer, and 00 closes the
    // list.
    EXPECT_EQ(out.toHex(),
        "0809010205"
        "00");
    TValueReader r(out);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    r.ReadListBegin();
    EXPECT_FALSE(r.EndOfList());
    EXPECT_EQ(r.ReadInteger(), 5);
    // EndOfList only looks at the next type byte and leaves it in place, so ReadListEnd must still
    // follow to consume it.
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_TRUE(r.AtEnd());
}

// Every value Free Pascal's TWriter wrote, with the bytes it wrote for it.
TEST(TypedValue, FreePascalGoldenPrimitives)
{
    const QByteArray listing = readFixture(QStringLiteral("primitives.txt"));
    const QByteArray all = readFixture(QStringLiteral("primitives.bin"));
    ASSERT_FALSE(listing.isEmpty());
    QByteArray concatenated;
    // This one reader runs through the whole binary file alongside the listing, so a value read
    // with the wrong length also upsets the ones after it.
    TValueReader r(all);
    int lines = 0;
    int strings = 0;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // A line holds the name of the call, its argument and the bytes it produced. The argument
        // is a decimal number for integers, 1 for true, and the hex of the UTF-8 text for strings.
        const QList<QByteArray> f = line.trimmed().split('|');
        ASSERT_EQ(f.size(), 3) << line.constData();
        const QByteArray& kind = f[0];
        const QByteArray bytes = QByteArray::fromHex(f[2]);
        concatenated += bytes;
        ++lines;
        SCOPED_TRACE(line.left(80).constData());
        QByteArray ours;
        TValueWriter w(ours);
        if (kind == "WriteInteger") {
            const qint32 v = f[1].toInt();
            EXPECT_EQ(r.ReadInteger(), v);
            w.WriteInteger(v);
            EXPECT_EQ(ours.toHex(), bytes.toHex());
        } else if (kind == "WriteBoolean") {
            const bool v = f[1] == "1";
            EXPECT_EQ(r.ReadBoolean(), v);
            w.WriteBoolean(v);
            EXPECT_EQ(ours.toHex(), bytes.toHex());
        } else if (kind == "WriteListBegin") {
            r.ReadListBegin();
            w.WriteListBegin();
            EXPECT_EQ(ours, bytes);
        } else if (kind == "WriteListEnd") {
            r.ReadListEnd();
            w.WriteListEnd();
            EXPECT_EQ(ours, bytes);
        } else {
            ++strings;
            const QString v = QString::fromUtf8(QByteArray::fromHex(f[1]));
            EXPECT_EQ(r.ReadString(), v);
            w.WriteString(v);
            if (kind == "PutStr") {
                // Our rule, written with Free Pascal's primitives: byte for byte the same.
                EXPECT_EQ(ours.toHex(), bytes.toHex());
            } else if (kind == "WriteString") {
                // Free Pascal writes the empty string as type 6; we write type 18.
                if (v.isEmpty())
                    EXPECT_EQ(ours.toHex(), "1200000000");
                else
                    EXPECT_EQ(ours.toHex(), bytes.toHex());
            } else {
                // The comparison holds in both directions: the bytes must agree for type 18 and
                // must differ for any other type. Küche, for example, is type 20 here and so may
                // not match.
                ASSERT_EQ(kind, "WriteWideString");
                // Free Pascal writes every wide text as type 18; we do so only where UTF-8 is
                // not shorter.
                EXPECT_EQ(ours == bytes, StringValueType(v) == TValueType::WString);
            }
        }
    }
    // The listing and the binary file have to describe the same bytes, otherwise the reader and
    // writer checks above would rest on different data.
    EXPECT_EQ(concatenated, all);
    EXPECT_TRUE(r.AtEnd());
    // Lower bounds, so that a fixture cut down to a few lines does not pass unnoticed.
    EXPECT_GT(lines, 50);
    EXPECT_GT(strings, 30);
}

TEST(TypedValue, MalformedInputThrowsWithoutOverreading)
{
    enum Op { Int, Str, Bool, ListBegin, ListEnd, Peek };
    // For 1200000080 the count is 2^31 units, which is 2^32 bytes; in 32 bits that product wraps
    // to 0 and would pass for an empty string. Length checks therefore need wider arithmetic or a
    // comparison without multiplying.
    const struct {
        const char* bytes;
        Op op;
    } cases[] = {
        {"", Int},
        {"", Str},
        {"02", Int}, // integer cut short
        {"0310", Int},
        {"04100400", Int},
        {"0605616263", Str}, // 5 announced, 3 there
        {"0c", Str},
        {"0cffffffff41", Str}, // length far beyond the data
        {"14ffffff7f41", Str},
        {"1200000080", Str}, // count whose byte size overflows 32 bits
        {"12020000004100", Str}, // odd number of bytes for two code units
        {"05", Int}, // types nobody writes
        {"07", Str},
        {"0a", Bool},
        {"15", Str}, // Free Pascal's type 21
        {"ff", Peek},
        {"0600", Int}, // a string where an integer belongs
        {"0200", Str},
        {"0200", Bool},
        {"0200", ListBegin},
        {"01", ListEnd},
        {"", Peek},
    };
    for (const auto& c : cases)
        for (bool piecewise : {false, true}) {
            const QByteArray b = hex(c.bytes);
            // One byte at a time puts a piece boundary inside every value longer than a byte, so
            // the end of the data is also met while the reader is asking for more.
            PiecewiseSource source(b, 1);
            TValueReader whole(b);
            TValueReader pieces(source);
            TValueReader& r = piecewise ? pieces : whole;
            SCOPED_TRACE(std::string(c.bytes) + (piecewise ? " in pieces" : ""));
            switch (c.op) {
            case Int:
                EXPECT_THROW(r.ReadInteger(), ZarvoReadError);
                break;
            case Str:
                EXPECT_THROW(r.ReadString(), ZarvoReadError);
                break;
            case Bool:
                EXPECT_THROW(r.ReadBoolean(), ZarvoReadError);
                break;
            case ListBegin:
                EXPECT_THROW(r.ReadListBegin(), ZarvoReadError);
                break;
            case ListEnd:
                EXPECT_THROW(r.ReadListEnd(), ZarvoReadError);
                break;
            // At the end of the data or on an unknown type, EndOfList must throw. Answering false
            // would send a caller that loops until the list ends on to a value that is not there.
            case Peek:
                EXPECT_THROW(r.EndOfList(), ZarvoReadError);
                break;
            }
        }
}

TEST(TypedValue, ShortStringsReadAsSingleByteCharacters)
{
    // Types 6 and 12 hold 8-bit text; a byte above 127 is that Latin-1 character.
    const QByteArray b = hex("0602e4fc");
    TValueReader r(b);
    EXPECT_EQ(r.ReadString(), QString::fromUtf8("\xc3\xa4\xc3\xbc"));
}

TEST(TypedValue, StrToIntOrThrow)
{
    EXPECT_EQ(StrToIntOrThrow(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToIntOrThrow(QStringLiteral(" -7 ")), -7);
    EXPECT_EQ(StrToIntOrThrow(QStringLiteral("+3")), 3);
    // Bad text throws here instead of turning into a default as with SafeStrToInt; 2147483648 is
    // one above the largest int.
    for (const char* bad : {"", "abc", "1.5", "2147483648", "12x"})
        EXPECT_THROW(StrToIntOrThrow(QString::fromLatin1(bad)), ZarvoReadError) << bad;
}

TEST(TypedValueFile, MissingDamagedAndWhole)
{
    const QString dir = AppDataFolder();
    const QString path = dir + QStringLiteral("tv_test.zcf");
    // A file left by an interrupted run would make the first read return Ok instead of Missing.
    QFile::remove(path);
    QByteArray values;
    QString error;
    EXPECT_EQ(ReadTypedValueFile(path, values, &error), TCacheRead::Missing);

    ASSERT_TRUE(WriteTypedValueFile(path, hex("0203")));
    EXPECT_EQ(ReadTypedValueFile(path, values, &error), TCacheRead::Ok);
    EXPECT_EQ(values.toHex(), "0203");

    // The second bad content loses three of the four checksum bytes that end a zlib stream, so all
    // of its data is there and it must still count as damaged. The third is an existing file
    // without content, which is Damaged and not Missing.
    const QByteArray packed = ZlibCompress(QByteArray(1000, 'a'));
    for (const QByteArray& bad : {QByteArray("not zlib"), packed.left(packed.size() - 3), QByteArray()}) {
        ASSERT_TRUE(WriteFileAtomic(path, bad));
        // Cleared each round, so the message checked below must come from this read.
        error.clear();
        EXPECT_EQ(ReadTypedValueFile(path, values, &error), TCacheRead::Damaged);
        EXPECT_FALSE(error.isEmpty());
    }
    QFile::remove(path);
}

TEST(TypedValueFile, FreePascalZlibStreamsInflate)
{
    for (const char* name : {"components_v2.zcf", "layouts_v2.zcf", "alerts_v1.zcf", "imageinfo.dat"}) {
        QByteArray values;
        EXPECT_EQ(ReadTypedValueFile(
                      testutil::fixturePath(QStringLiteral("typedvalue/") + QLatin1String(name)), values),
            TCacheRead::Ok)
            << name;
        EXPECT_FALSE(values.isEmpty());
    }
}

TEST(TypedValueStream, ValuesReadAlikeInPiecesOfAnySize)
{
    QByteArray all;
    TValueWriter w(all);
    w.WriteListBegin();
    // The numbers cover all three integer sizes: up to 127 in one byte, -129 and 300 in two, the
    // last two in four.
    for (qint32 v : {0, -1, 127, -129, 300, 70000, -2000000000})
        w.WriteInteger(v);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteListBegin();
    // The texts cover each string type the writer uses: 18 for the empty one, 6, 20, 12 for the
    // 300 letters, then 18 twice. The 3000 euro signs would take 9000 bytes in UTF-8 against 6000
    // in UTF-16.
    for (const QString& t : {QString(), QStringLiteral("Licht"),
             QString::fromUtf8("K\xc3\xbc"
                               "che"),
             QString(300, QLatin1Char('x')), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"),
             QString(3000, QChar(0x20AC))})
        w.WriteString(t);
    w.WriteListEnd();
    w.WriteListEnd();

    TValueReader whole(all);
    const QString expected = dumpValues(whole);
    // Fixes the start of the dump by hand; without it, two equally wrong dumps would compare
    // equal.
    ASSERT_TRUE(
        expected.startsWith(QStringLiteral("[0 -1 127 -129 300 70000 -2000000000 T F [\"\" \"Licht\" ")));
    // The largest step is bigger than all the data and delivers it in one piece, while the small
    // ones cut through type bytes, lengths and characters.
    for (qsizetype step : {1, 2, 3, 5, 64, 4096, 1 << 20}) {
        PiecewiseSource source(all, step);
        TValueReader r(source);
        EXPECT_EQ(dumpValues(r), expected) << step;
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ZlibPieces, WholeAndDamagedStreams)
{
    const QByteArray small(1000, 'a');
    const QByteArray large = noiseText(3 * 1024 * 1024, 7); // inflated on a thread of its own
    // Each piece begins with this many spare bytes, and its data starts behind them.
    const qsizetype headroom = 100;
    const struct {
        const char* what;
        const QByteArray* plain;
        int damage; // 0 none, 1 cut short, 2 wrong trailer, 3 beyond the limit
        bool whole;
    } cases[] = {
        {"small", &small, 0, true},
        {"small cut short", &small, 1, false},
        {"small wrong trailer", &small, 2, false},
        {"small beyond the limit", &small, 3, false},
        {"large", &large, 0, true},
        {"large cut short", &large, 1, false},
        {"large wrong trailer", &large, 2, false},
        {"large beyond the limit", &large, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray packed = ZlibCompress(*c.plain);
        if (c.damage == 1)
            packed.truncate(packed.size() / 2);
        // The last byte belongs to the checksum, so flipping a bit there leaves the data intact;
        // only the final check can notice it.
        if (c.damage == 2)
            packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 1);
        // The limit is inclusive: exactly the plain size passes, one byte less fails.
        const qsizetype limit = c.damage == 3 ? c.plain->size() - 1 : c.plain->size();
        TZlibPieces pieces(packed, limit, headroom);
        QByteArray joined;
        QByteArray piece;
        while (pieces.next(piece)) {
            // A piece must bring at least one byte of data beyond the spare room.
            ASSERT_GT(piece.size(), headroom);
            joined += piece.mid(headroom);
        }
        // Asked after next() has returned false, because the checksum comes last. Pieces of a
        // damaged stream may already have been handed out by then, so a caller must not rely on
        // them before this answer.
        EXPECT_EQ(pieces.whole(), c.whole);
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of letters.
        if (c.whole)
            EXPECT_TRUE(joined == *c.plain);
        else
            EXPECT_TRUE(c.plain->startsWith(joined));
    }
}

TEST(ZlibPieces, AReaderThatStopsEarlyLetsTheInflatingThreadGo)
{
    // The thread waits a few pieces ahead; freeing the stream must end that wait.
    const QByteArray packed = ZlibCompress(noiseText(3 * 1024 * 1024, 3));
    // The stream is destroyed at the end of every round, with nothing, one or two pieces taken.
    // There is no check for it: a destructor that fails to end the wait would show up as a test
    // that hangs.
    for (int taken : {0, 1, 2}) {
        TZlibPieces pieces(packed, kMaxTypedValueFile, 16);
        QByteArray piece;
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(pieces.next(piece));
    }
}

TEST(TypedValueFile, StreamingReadsWhatReadingWholeReads)
{
    const QString path = AppDataFolder() + QStringLiteral("tv_stream.zcf");
    QFile::remove(path);
    int calls = 0;
    QString error;
    // A missing file counts as success, and the callback is not run at all, so a caller cannot
    // tell it from the return value.
    EXPECT_TRUE(StreamTypedValueFile(path, &error, [&](TValueReader&) { ++calls; }));
    EXPECT_EQ(calls, 0); // a missing file is no error

    // Many records and two long strings: one beyond the room kept in front of a piece, one
    // beyond a whole piece.
    QByteArray values;
    TValueWriter w(values);
    w.WriteListBegin();
    for (int i = 0; i < 20000; ++i) {
        w.WriteInteger(i);
        w.WriteString(QString::fromLatin1(noiseText(10 + i % 50, quint32(i + 1))));
    }
    w.WriteString(QString::fromLatin1(noiseText(40000, 11)));
    w.WriteString(QString::fromLatin1(noiseText(600000, 12)));
    w.WriteListEnd();
    ASSERT_TRUE(WriteTypedValueFile(path, values));
    // Random letters carry about 4.7 bits each, so the string of 600000 alone stays far above this
    // size when compressed.
    ASSERT_GT(QFileInfo(path).size(), 64 * 1024);
    TValueReader whole(values);
    const QString expected = dumpValues(whole);
    QString streamed;
    EXPECT_TRUE(StreamTypedValueFile(path, &error, [&](TValueReader& r) { streamed = dumpValues(r); }));
    EXPECT_EQ(streamed, expected);

    // The damaged stream is what is reported, even where the reader failed first on its end;
    // a whole stream reports the reader's own error.
    const QByteArray packed = CompressTypedValues(values);
    // A copy is changed, since packed is needed whole for the other cases and for the size
    // comparison below.
    QByteArray wrongTrailer = packed;
    wrongTrailer[wrongTrailer.size() - 1] = char(wrongTrailer[wrongTrailer.size() - 1] ^ 1);
    const struct {
        const char* what;
        QByteArray file;
        bool readerThrows;
        const char* error;
    } cases[] = {
        {"cut short", packed.left(packed.size() / 2), false, "is not a whole zlib stream"},
        {"wrong trailer, reader stops early", wrongTrailer, false, "is not a whole zlib stream"},
        {"wrong trailer, reader fails", wrongTrailer, true, "is not a whole zlib stream"},
        {"whole, reader fails", packed, true, "bad record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileAtomic(path, c.file));
        error.clear();
        EXPECT_FALSE(StreamTypedValueFile(path, &error, [&](TValueReader& r) {
            if (c.readerThrows)
                throw ZarvoReadError("bad record");
            // Only the cut file differs in length, as the wrong trailer keeps its size. The other
            // files get a single ReadListBegin, so the reader returns long before the end; the bad
            // trailer is reported all the same, which means the rest of the stream has to be
            // checked after the callback.
            if (c.file.size() != packed.size())
                dumpValues(r); // reads into the cut
            else
                r.ReadListBegin();
        }));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
    QFile::remove(path);
}
