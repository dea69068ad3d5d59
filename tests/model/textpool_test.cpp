#include "model/componenttree.h"
#include "model/textpool.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using E = TzarvoComponentTree::Encoding;

QByteArray utf16le(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

class TextPool : public ::testing::Test {
protected:
    TzarvoPageComponent root;
    TzarvoComponentTree& pool = *root.tree();
};

} // namespace

TEST_F(TextPool, DecodesEachEncodingAsItsReaderWould)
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
        // The same bytes stand for other texts in other encodings, met in either order.
        {"\xc3\xbc", E::Latin1, QString::fromLatin1("\xc3\xbc")},
        {"\xc3\xbc", E::Utf8, QString::fromUtf8("\xc3\xbc")},
        {"\xfc", E::Utf8, QString::fromUtf8("\xfc")},
        {"\xfc", E::Latin1, QString::fromLatin1("\xfc")},
        {"bad \xff\xfe utf-8", E::Utf8, QString::fromUtf8("bad \xff\xfe utf-8")},
        {utf16le(umlaut), E::Utf16LE, umlaut},
        {"a", E::Utf8, QStringLiteral("a")},
        {"abcdefgh", E::Latin1, QStringLiteral("abcdefgh")},
        {"abcdefghijklmnopq", E::Utf8, QStringLiteral("abcdefghijklmnopq")},
        {QByteArray(40, 'x') + "\xe9", E::Latin1, QString(40, QLatin1Char('x')) + QChar(0xe9)},
        {QByteArray(33, 'y') + "\xc3\xa9", E::Utf8, QString(33, QLatin1Char('y')) + QChar(0xe9)},
    };
    pool.beginBuild();
    for (int round = 0; round < 2; ++round) // the second round finds the texts met before
        for (const auto& c : cases) {
            SCOPED_TRACE(c.bytes.toHex().toStdString());
            const quint32 id = pool.addText(c.bytes, c.encoding);
            EXPECT_EQ(pool.text(id), c.text);
            EXPECT_EQ(pool.view(id), c.text);
        }
    pool.endBuild();
    EXPECT_EQ(pool.addText(QByteArrayView(), E::Utf8), 0u);
    EXPECT_EQ(pool.addText(QByteArray("x"), E::Utf16LE), 0u); // half a code unit is none
    EXPECT_TRUE(pool.text(0).isNull());
    EXPECT_TRUE(Utf8ToQString(QByteArrayView()).isNull());
    EXPECT_EQ(Utf8ToQString("bad \xc3"), QString::fromUtf8("bad \xc3"));
}

// UTF-8 reads as the general decoder reads it, well-formed or not: the pool (met once and met
// again while building) against QStringDecoder, the helper against QString::fromUtf8.
TEST_F(TextPool, Utf8ReadsAsTheGeneralDecoderReadsIt)
{
    QList<QByteArray> cases = {
        "K\xc3\xbc"
        "che",
        "\xe2\x82\xac 5",
        "\xf0\x9f\x92\xa1 Licht", // beyond the first plane: two code units
        "\xf4\x8f\xbf\xbf", // the last code point
        "\xef\xbb\xbf"
        "BOM first",
        "BOM \xef\xbb\xbf inside",
        "\xc0\x80 overlong",
        "\xe0\x80\xaf overlong",
        "\xf0\x80\x80\xaf overlong",
        "\xed\xa0\x80 surrogate",
        "\xf4\x90\x80\x80 beyond",
        "\xf5\x80\x80\x80",
        "\xff",
        "\x80 stray",
        "cut \xc3",
        "cut \xe2\x82",
        "cut \xf0\x9f\x92",
        "\xc3 no continuation",
        "\xef\xbf\xbe non-character",
        "\xef\xb7\x90 non-character",
        "\xf0\x9f\xbf\xbf non-character",
        QByteArray("nul \0 inside", 13),
    };
    // Short mixes of ASCII, lead and continuation bytes, deterministic.
    const char alphabet[] = {'a', ' ', char(0xc3), char(0xa4), char(0xe2), char(0x82), char(0xac), char(0xf0),
        char(0x9f), char(0x80), char(0xbf), char(0xed), char(0xef), char(0xf4), char(0x90)};
    quint32 seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        QByteArray b;
        const int len = 1 + int(seed % 9);
        for (int k = 0; k < len; ++k) {
            seed = seed * 1103515245u + 12345u;
            b.append(alphabet[(seed >> 16) % sizeof alphabet]);
        }
        cases.append(b);
    }
    pool.beginBuild();
    for (int round = 0; round < 2; ++round)
        for (const QByteArray& b : std::as_const(cases)) {
            SCOPED_TRACE(b.toHex().toStdString());
            QStringDecoder general(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString expected = general.decode(b);
            ASSERT_EQ(pool.view(pool.addText(b, E::Utf8)), expected);
            ASSERT_EQ(Utf8ToQString(b), QString::fromUtf8(b));
        }
    pool.endBuild();
}

// The known types are found from their bytes and from their text, and nothing else is taken
// for one: not a text one letter off, longer, shorter, in capitals or with a letter beyond ASCII.
TEST_F(TextPool, KnownTypesAreFoundByTheirExactSpelling)
{
    using T = TzarvoComponentTree;
    for (quint8 k = 0; k < T::kKnownTypeCount; ++k) {
        const QString type = pool.text(T::textOfKnownType(k));
        const QByteArray bytes = type.toLatin1();
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(T::knownTypeOf(QByteArrayView(bytes)), k);
        EXPECT_EQ(T::knownTypeOf(QStringView(type)), k);
        EXPECT_EQ(T::knownTypeOfText(T::textOfKnownType(k)), k);
        QList<QByteArray> misses = {bytes + "s", bytes.left(bytes.size() - 1), bytes.mid(1), bytes.toUpper()};
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            QByteArray off = bytes;
            off[i] = char(off[i] + 1);
            misses.append(off);
        }
        for (const QByteArray& m : std::as_const(misses)) {
            EXPECT_EQ(T::knownTypeOf(QByteArrayView(m)), T::kOtherType) << m.toStdString();
            EXPECT_EQ(T::knownTypeOf(QString::fromLatin1(m)), T::kOtherType) << m.toStdString();
        }
        QString accented = type;
        accented[0] = QChar(accented[0].unicode() + 0x100);
        EXPECT_EQ(T::knownTypeOf(QStringView(accented)), T::kOtherType);
    }
    EXPECT_EQ(T::knownTypeOf(QByteArrayView()), T::kOtherType);
    EXPECT_EQ(T::knownTypeOf(QByteArrayView("emptystartupx")), T::kOtherType);
    EXPECT_EQ(T::knownTypeOfText(0), T::kOtherType);
}

TEST_F(TextPool, RepeatedTextsShareOneCopyWhileBuilding)
{
    pool.beginBuild();
    const QByteArray a = "icon=5,unit=C";
    const QByteArray b = a; // other bytes, same text
    const quint32 first = pool.addText(a, E::Utf8);
    EXPECT_EQ(pool.addText(QByteArrayView(b.constData(), b.size()), E::Utf8), first);
    EXPECT_EQ(pool.addText(a, E::Latin1), first);
    EXPECT_NE(pool.addText("icon=5,unit=F", E::Utf8), first);
    const QByteArray name = QString::fromUtf8("Licht K\xc3\xbc"
                                              "che")
                                .toUtf8();
    EXPECT_EQ(pool.addText(name, E::Utf8), pool.addText(name, E::Utf8));
    pool.endBuild();
    EXPECT_EQ(pool.text(first), QStringLiteral("icon=5,unit=C"));
}

TEST_F(TextPool, ManyTextsKeepTheirOwnText)
{
    // Far more texts than the table of recent ones holds, each met twice at a distance, and
    // texts joined from others: every id answers its text.
    QList<QByteArray> bytes;
    for (int i = 0; i < 30000; ++i)
        bytes.append(QByteArray::number(i * 7919) + "/" + QByteArray(i % 23, 'g'));
    pool.beginBuild();
    std::vector<quint32> ids;
    for (const QByteArray& b : bytes)
        ids.push_back(pool.addText(b, E::Latin1));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(pool.text(pool.addText(bytes[i], E::Latin1)), QString::fromLatin1(bytes[i])) << i;
    const quint32 joined = pool.joinTexts(ids[3], QLatin1Char(','), ids[29999]);
    pool.endBuild();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(pool.view(ids[size_t(i)]), QString::fromLatin1(bytes[i])) << i;
    EXPECT_EQ(pool.text(joined), QString::fromLatin1(bytes[3] + "," + bytes[29999]));
    EXPECT_EQ(pool.text(pool.joinTexts(0, QLatin1Char(','), ids[1])),
        QLatin1Char(',') + QString::fromLatin1(bytes[1]));
}

TEST_F(TextPool, ConditionKeysAreNeverMissed)
{
    // "May hold" must hold for every text with a key, at any place; texts without both "en" and
    // "vis" answer no.
    const struct {
        const char* text;
        bool may;
    } cases[] = {
        {"en=2", true},
        {"vis=3", true},
        {"icon=5", false},
        {"icon=5,unit=C,dec=1,min=0", false},
        {"icon=5,unit=C,dec=1,min=0,vis=2", true},
        {"icon=55555555,encid=1", true},
        {"1234567v,is=2", false},
        {"1234567vis=2", true},
        {"abcdefgen", true},
        {"sonos,sss,nnnn", false},
        {"n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const quint32 id = pool.addText(QByteArray(c.text), E::Latin1);
        EXPECT_EQ(pool.mayHoldCondition(id), c.may) << c.text;
        EXPECT_EQ(pool.mayHoldCondition(id), c.may) << c.text; // found once, kept
    }
    // Either key at every place of texts of every length up to 40, among near misses.
    const QByteArray filler = "ve,ni=s,e;nvi_s,";
    for (int n = 2; n <= 40; ++n) {
        QByteArray plain;
        for (int k = 0; k < n; ++k)
            plain.append(filler[k % filler.size()]);
        EXPECT_FALSE(pool.mayHoldCondition(pool.addText(plain, E::Latin1))) << plain.constData();
        for (const QByteArray& key : {QByteArray("en"), QByteArray("vis")})
            for (int at = 0; at + key.size() <= n; ++at) {
                QByteArray t = plain;
                t.replace(at, key.size(), key);
                EXPECT_TRUE(pool.mayHoldCondition(pool.addText(t, E::Latin1))) << t.constData();
            }
    }
}

// A text's hash depends on its own bytes only, whatever follows it in memory: every length
// from 1 to 40, inside buffers that go on differently.
TEST(TextHashing, ReadsOnlyTheTextsOwnBytes)
{
    const QByteArray text = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    for (qsizetype n = 1; n <= text.size(); ++n) {
        const QByteArray alone = text.left(n);
        const QByteArray followedByA = alone + QByteArray(16, 'A');
        const QByteArray followedByB = alone + QByteArray(16, 'B');
        EXPECT_EQ(TextHash(QByteArrayView(followedByA.constData(), n)), TextHash(alone)) << n;
        EXPECT_EQ(TextHash(QByteArrayView(followedByB.constData(), n)), TextHash(alone)) << n;
    }
}
