#include "model/textpool.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using E = TTextPool::Encoding;

QByteArray utf16le(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

TEST(TextPool, DecodesEachEncodingAsItsReaderWould)
{
    const QString umlaut = QString::fromUtf8("K\xc3\xbc"
                                             "che \xe2\x82\xac");
    const struct {
        QByteArray bytes;
        E encoding;
        QString text;
    } cases[] = {
        {"switch", E::Utf8, QStringLiteral("switch")},
        {umlaut.toUtf8(), E::Utf8, umlaut},
        {"\xc3\xbc", E::Latin1, QString::fromLatin1("\xc3\xbc")}, // the same bytes, another text
        {"\xc3\xbc", E::Utf8, QString::fromUtf8("\xc3\xbc")},
        {"bad \xff\xfe utf-8", E::Utf8, QString::fromUtf8("bad \xff\xfe utf-8")},
        {utf16le(umlaut), E::Utf16LE, umlaut},
        {"a", E::Utf8, QStringLiteral("a")},
        {QByteArray(40, 'x'), E::Latin1, QString(40, QLatin1Char('x'))},
    };
    TTextPool pool;
    for (int round = 0; round < 2; ++round) // the second round answers from the pool
        for (const auto& c : cases) {
            SCOPED_TRACE(c.bytes.toHex().toStdString());
            EXPECT_EQ(pool.text(c.bytes, c.encoding), c.text);
        }
    EXPECT_TRUE(pool.text(QByteArrayView(), E::Utf8).isNull());
    EXPECT_TRUE(Utf8ToQString(QByteArrayView()).isNull());
    EXPECT_EQ(Utf8ToQString("bad \xc3"), QString::fromUtf8("bad \xc3"));
}

TEST(TextPool, RepeatedTextsShareOneCopy)
{
    const QByteArray a = "icon=5,unit=C";
    const QByteArray b = a; // other bytes, same text
    TTextPool pool;
    const QString first = pool.text(a, E::Utf8);
    const QString second = pool.text(QByteArrayView(b.constData(), b.size()), E::Utf8);
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_NE(pool.text("icon=5,unit=F", E::Utf8).constData(), first.constData());
    EXPECT_EQ(pool.hits(), 1);
    EXPECT_EQ(pool.lookups(), 3);
}

TEST(TextPool, ManyTextsAndTextsThatNeverRepeat)
{
    // Enough distinct texts to grow the table several times, then a pool of texts that never
    // repeat, which stops pooling: every answer stays right either way.
    QList<QByteArray> bytes;
    for (int i = 0; i < 20000; ++i)
        bytes.append(QByteArray::number(i * 7919) + "/" + QByteArray(i % 23, 'g'));
    TTextPool repeated;
    TTextPool unique;
    for (int i = 0; i < bytes.size(); ++i) {
        const QString expected = QString::fromLatin1(bytes[i]);
        ASSERT_EQ(repeated.text(bytes[i], E::Latin1), expected) << i;
        ASSERT_EQ(repeated.text(bytes[i], E::Latin1), expected) << i;
        ASSERT_EQ(unique.text(bytes[i], E::Latin1), expected) << i;
    }
    for (int i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(repeated.text(bytes[i], E::Latin1), QString::fromLatin1(bytes[i])) << i;
    EXPECT_EQ(repeated.hits(), 2 * bytes.size());
    EXPECT_LT(unique.lookups(), bytes.size()); // pooling stopped
}
