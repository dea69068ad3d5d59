/*
 * Pins down the text helpers mostly by tables of inputs and expected results: parsing and printing
 * numbers, splitting and key lookup, small encodings, strings in a binary stream and scrambled
 * text. The tests share no objects, so their order does not matter; the locale test alone switches
 * process-wide settings and puts them back. Stream strings, scrambled text and hex pairs are sent
 * there and back as well as compared with exact output, because a round trip alone would miss a
 * mistake made the same way in both directions.
 */
#include "base/text.h"

#include <QBuffer>
#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(SafeStrToInt, ReadsWholeTextsOrGivesTheDefault)
{
    struct Case {
        const char* text;
        int expected;
    };
    // No row holds a valid text for -99, so that result can only be the default. Hex fills all 32
    // bits, which makes $FFFFFFFF come out as -1, while $100000000 needs a 33rd bit and fails.
    // Decimal text has to fit the signed range: 2147483648 is one too many.
    const Case cases[] = {
        {" 42 ", 42}, {"\t42\r\n", 42}, {"-17", -17}, {"+5", 5}, {"$1F", 31}, {"0x1f", 31}, {"x10", 16},
        {"-$10", -16}, {"$FFFFFFFF", -1}, // hex may use the full width (colours)
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int>::min()}, {"2147483648", -99},
        {"$100000000", -99}, {"4x", -99}, {"", -99}, {"   ", -99}, {"-", -99}, {"$", -99}, {"1 2", -99},
        {"1.5", -99}, {"٣", -99}, // digits of other scripts are no decimal digits here
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeStrToInt(QString::fromUtf8(c.text), -99), c.expected) << c.text;
}

TEST(SafeStrToInt64, CoversTheWideRange)
{
    EXPECT_EQ(SafeStrToInt64(QStringLiteral("9223372036854775807"), 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(SafeStrToInt64(QStringLiteral("-9223372036854775808"), 0), std::numeric_limits<qint64>::min());
    // One above the maximum gives the caller's default 7, neither a clamped nor a wrapped number.
    EXPECT_EQ(SafeStrToInt64(QStringLiteral("9223372036854775808"), 7), 7);
    EXPECT_EQ(SafeStrToInt64(QStringLiteral(" 4294967296 "), 0), 4294967296LL);
    EXPECT_EQ(SafeStrToInt64(QStringLiteral("12a"), 3), 3);
}

TEST(DotStrToFloat, AcceptsEitherMarkAndRejectsNonNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Too small and too large are treated differently. 123e-340 is 1.23e-338, below the smallest
    // double of about 4.9e-324, and becomes 0.0; 1e999 is above the largest of about 1.8e308 and
    // has no value. The sign of the exponent decides this even when its digits overflow an
    // integer.
    const Case cases[] = {
        {"3.5", 3.5},
        {"3,5", 3.5},
        {"-0.25", -0.25},
        {"+2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1,5E-2", 0.015},
        {" 7 ", 7.0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"-1e999", std::nullopt},
        {"1e-999", 0.0},
        {"0.0001e-330", 0.0},
        {"123e-340", 0.0},
        // Exponents beyond a long long: still out of range, never a wrapped-around zero.
        {"1e9223372036854775807", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"-5e+99999999999999999999", std::nullopt},
        {"0.001e-99999999999999999999", 0.0},
        {"3.5x", std::nullopt},
        {".", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = DotStrToFloat(QString::fromLatin1(c.text));
        // The next check dereferences both optionals, so the test has to end here if just one of
        // them holds a value.
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.expected) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(ParseFloat(QStringLiteral("junk")), 0.0);
    EXPECT_DOUBLE_EQ(ParseFloatDef(QStringLiteral("junk"), 4.5), 4.5);
}

TEST(FloatToDotStr, ShortestGeneralForm)
{
    struct Case {
        double v;
        const char* expected;
    };
    // The rows fix a limit of 15 significant digits: 1/3 ends after fifteen threes, and
    // 123456789012345 is still written out while 1e15, with 16 digits, takes an exponent. On the
    // small side 0.00001 stays plain and 0.000001 turns into 1E-6. Exponents carry no plus sign
    // and no leading zeros.
    const Case cases[] = {
        {0.1, "0.1"},
        {0.0, "0"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.25e-7, "-1.25E-7"},
        {21.7, "21.7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToDotStr(c.v), QString::fromLatin1(c.expected)) << c.expected;
}

// Numbers must not follow the user's locale: a German system writes "0,1" everywhere else.
TEST(FloatToDotStr, IgnoresACommaLocale)
{
    const QLocale before;
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the switch.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A null result means the locale is not installed and the C locale is unchanged; the checks
    // then still run against Qt's German default.
    const bool haveCLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FloatToDotStr(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToDotStr(1234.5), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(ParseFloatDef(QStringLiteral("3,5"), 0), 3.5);
    EXPECT_DOUBLE_EQ(ParseFloatDef(QStringLiteral("3.5"), 0), 3.5);
    // Both locales belong to the whole process and would leak into later tests. The checks above
    // are EXPECTs, which do not leave the function on failure, so a failed check still gets here.
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cBefore.c_str());
    if (!haveCLocale)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; only Qt's default locale was switched";
}

TEST(SplitDelimited, StrictRule)
{
    struct Case {
        const char* text;
        QStringList parts;
    };
    // A closing quote ends its part at once: in "ab"cd,e the part ab is complete at the quote, cd
    // begins without a comma, and e follows, which makes three parts. A quote left open runs to
    // the end of the text and keeps its commas. An empty text has no parts, but a lone comma
    // separates two empty ones.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {}},
        {",", {"", ""}},
        {"a", {"a"}},
        {" a , b", {" a ", " b"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"open,end", {"open,end"}},
        {"a,\"\"", {"a", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDelimited(u',', QString::fromLatin1(c.text)), c.parts) << c.text;

    // The form with an output list replaces its contents; "old" must not survive in front of the
    // new parts.
    QStringList l {QStringLiteral("old")};
    SplitDelimited(u';', QStringLiteral("p;q"), l);
    EXPECT_EQ(l, (QStringList {QStringLiteral("p"), QStringLiteral("q")}));
}

TEST(GetExtraValue, KeyLookupRules)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
        bool found;
    };
    // Each piece is split again at the equals sign, and its first part has to be the whole key,
    // blanks included. For k=a=b that gives k, a and b, of which only a is returned. The found
    // flag is what tells an empty value (a=) from a missing key, as both return an empty string.
    const Case cases[] = {
        {"a=1,B=2,b=3", "b", "3", true}, // without case, last match wins
        {"a=1", "c", "", false},
        {"a=", "a", "", true},
        {"a", "a", "", false}, // the key alone does not match
        {"k=a=b", "k", "a", true}, // only the second piece
        {" a=1", "a", "", false}, // blanks count
        {"a =1", "a", "", false},
        {"\"t=x,y\",z=1", "t", "x,y", true},
        {"\"t=x,y\",z=1", "z", "1", true},
        {"Color=$FF0000,SHOW=1", "show", "1", true},
        {"", "a", "", false},
        {"a=1,", "a", "1", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a lookup that leaves the flag
        // untouched fails the check.
        bool found = !c.found;
        EXPECT_EQ(GetExtraValue(QString::fromLatin1(c.text), QString::fromLatin1(c.key), &found),
            QString::fromLatin1(c.value))
            << c.text << " / " << c.key;
        EXPECT_EQ(found, c.found) << c.text << " / " << c.key;
    }
    bool found = false;
    // The same lookup with its own separators: the colon splits key from value and the semicolon
    // splits the pairs. B finds b, so case is ignored here too.
    EXPECT_EQ(GetDelimitedValue(QStringLiteral("a:1;b:2"), QStringLiteral("B"), u':', u';', &found),
        QStringLiteral("2"));
    EXPECT_TRUE(found);
}

TEST(TextHelpers, BetweenAndAfter)
{
    const QString t = QStringLiteral("<r><id>5</id><x>9</x></r>");
    EXPECT_EQ(TextBetween(t, QStringLiteral("<id>"), QStringLiteral("</id>")), QStringLiteral("5"));
    EXPECT_EQ(TextAfter(t, QStringLiteral("</id>")), QStringLiteral("<x>9</x></r>"));
    // A missing start mark gives an empty result even though the end mark is present. QString()
    // equals any empty string, so these checks do not tell null from empty.
    EXPECT_EQ(TextBetween(t, QStringLiteral("<no>"), QStringLiteral("</id>")), QString());
    EXPECT_EQ(
        TextBetween(t, QStringLiteral("<x>"), QStringLiteral("<id>")), QString()); // end only before start
    EXPECT_EQ(TextAfter(t, QStringLiteral("<none>")), QString());
    // The text stays one entry with its line break inside; nothing is split here.
    EXPECT_EQ(BodyTextList(QStringLiteral("a\r\nb")), QStringList {QStringLiteral("a\r\nb")});
}

TEST(TextHelpers, SplitTextLinesAtAnyLineEnd)
{
    auto lines = [](const char* t) {
        // A QStringView owns no characters, so the text is kept in a local that outlives the loop,
        // and every view is copied before the lambda returns.
        const QString text = QString::fromLatin1(t);
        QStringList out;
        for (QStringView v : SplitTextLines(text))
            out << v.toString();
        return out;
    };
    EXPECT_EQ(lines("a\r\nb\rc\nd"), (QStringList {"a", "b", "c", "d"}));
    // CR LF counts as one line end, so the two in a row enclose one empty line. A line end at the
    // very end of the text adds no further empty line.
    EXPECT_EQ(lines("a\r\n\r\nb\r\n"), (QStringList {"a", "", "b"}));
    EXPECT_EQ(lines("\n\r"), (QStringList {"", ""})); // LF, then a lone CR
    EXPECT_EQ(lines(""), QStringList());
}

TEST(TextHelpers, HexToUTF8String)
{
    // C3 and A9 are two bytes of one character, so all bytes must be collected before they are
    // decoded as UTF-8. The case of the hex digits does not matter.
    EXPECT_EQ(HexToUTF8String(QStringLiteral("C3a9")), QString::fromUtf8("é"));
    EXPECT_EQ(HexToUTF8String(QStringLiteral("414")), QStringLiteral("A")); // odd digit ignored
    // Conversion stops at the first non-hex pair; the remaining bytes stay 0.
    EXPECT_EQ(HexToUTF8String(QStringLiteral("41zz42")), QString(QStringLiteral("A") + QChar(0) + QChar(0)));
    EXPECT_EQ(HexToUTF8String(QString()), QString());
}

TEST(TextHelpers, DecodeXMLEntitiesDecodesOneStep)
{
    EXPECT_EQ(
        DecodeXMLEntities(QStringLiteral("&quot;a&apos; &LT;b&Gt; &amp;")), QStringLiteral("\"a' <b> &"));
    // The text left by decoding &amp; must not be looked at again. Replacing &amp; first and &lt;
    // in a later pass would wrongly end in a plain < sign.
    EXPECT_EQ(DecodeXMLEntities(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
}

TEST(TextHelpers, URLEncodeForm)
{
    EXPECT_EQ(URLEncodeForm(QStringLiteral(" ")), QStringLiteral("+"));
    EXPECT_EQ(URLEncodeForm(QStringLiteral("&")), QStringLiteral("%26"));
    // Characters outside ASCII are escaped byte by byte from their UTF-8 form, with upper-case
    // digits.
    EXPECT_EQ(URLEncodeForm(QString::fromUtf8("é")), QStringLiteral("%C3%A9"));
    EXPECT_EQ(URLEncodeForm(QStringLiteral("Az09!'()*-._~")), QStringLiteral("Az09!'()*-._~"));
    // A real plus has to become %2B because a bare one already stands for a blank; the percent
    // sign is escaped for the same reason.
    EXPECT_EQ(URLEncodeForm(QStringLiteral("a=b/c+d%")), QStringLiteral("a%3Db%2Fc%2Bd%25"));
}

TEST(TextHelpers, FixFloatCommas)
{
    EXPECT_EQ(FixFloatCommas(QStringLiteral("<fvalue>2.5</fvalue>")), QStringLiteral("<fvalue>2,5</fvalue>"));
    // The search for a dot must stop at the closing tag, or the one in a.b would be changed
    // although this number has none.
    EXPECT_EQ(FixFloatCommas(QStringLiteral("<fvalue>2</fvalue><name>a.b</name>")),
        QStringLiteral("<fvalue>2</fvalue><name>a.b</name>"));
    // Just the first dot of each element is replaced, and the scan goes on to the next element.
    // The last check shows that a missing closing tag lets the number run to the end of the text.
    EXPECT_EQ(FixFloatCommas(QStringLiteral("<fvalue>1.25.5</fvalue><fvalue>3.5</fvalue>")),
        QStringLiteral("<fvalue>1,25.5</fvalue><fvalue>3,5</fvalue>"));
    EXPECT_EQ(FixFloatCommas(QStringLiteral("<fvalue>7.5")), QStringLiteral("<fvalue>7,5"));
}

TEST(TextHelpers, HexPairs)
{
    EXPECT_EQ(HexPairToByte(u'A', u'F'), 0xAF);
    EXPECT_EQ(HexPairToByte(u'0', u'7'), 0x07);
    for (int b = 0; b < 256; ++b) {
        const QString p = ByteToHexPair(quint8(b));
        // Both characters are indexed below, so a wrong length ends the test first.
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(p, p.toUpper());
        EXPECT_EQ(HexPairToByte(p[0], p[1]), b);
    }
}

TEST(StreamString, WritesCountAndCodeUnits)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The count is a 32-bit little-endian number of UTF-16 code units, not bytes: 2 is 02000000,
    // then a is 6100 and b is 6200.
    WriteStreamString(QStringLiteral("ab"), buf);
    EXPECT_EQ(bytes, QByteArray::fromHex("0200000061006200"));
    bytes.clear();
    // Clearing the array does not move the buffer's position, which is still 8; without the seek
    // the next count would be written there.
    buf.seek(0);
    WriteStreamString(QString(), buf);
    EXPECT_EQ(bytes, QByteArray::fromHex("00000000"));
}

TEST(StreamString, RoundTripsIncludingSurrogatesAndEmpty)
{
    // The emoji needs two code units, so the stored count is larger than the number of visible
    // characters.
    const QStringList texts {QStringLiteral("Wohnzimmer"), QString(), QString::fromUtf8("Küche 😀"),
        QStringLiteral("line\r\nbreak")};
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (const QString& t : texts)
        WriteStreamString(t, out);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    for (const QString& t : texts)
        EXPECT_EQ(ReadStreamString(in), t);
    // All strings are used up, so not even a count can be read; that is an error and not an empty
    // string.
    EXPECT_THROW(ReadStreamString(in), ZarvoReadError);
}

TEST(StreamString, DamagedDataFailsWithoutHugeAllocation)
{
    // The second row announces almost 4 GiB of text. The count has to be compared with the data
    // before memory is reserved for it, since a std::bad_alloc would not satisfy the EXPECT_THROW
    // below.
    const QByteArray cases[] = {
        QByteArray::fromHex("05000000610062"), // ends early
        QByteArray::fromHex("ffffff7f"), // 2^31-1 units announced, none there
        QByteArray::fromHex("ffffffff41004100"), // negative count
        QByteArray::fromHex("0200"), // count itself cut
    };
    for (const QByteArray& c : cases) {
        QByteArray data = c;
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(ReadStreamString(in), ZarvoReadError) << c.toHex().constData();
    }
}

TEST(Scrambler, RoundTripsWithEachFieldKey)
{
    const quint16 keys[] = {kScrambleKeyUsername, kScrambleKeyPassword, kScrambleKeySharedKey, kScrambleKeySN,
        kScrambleKeyLocalHost, kScrambleKeyAppToken};
    const QString texts[] = {
        QStringLiteral("admin"), QString::fromUtf8("pässwörd€"), QString(), QStringLiteral("192.168.1.20")};
    for (quint16 k : keys) {
        for (const QString& t : texts) {
            const QString s = ScrambleText(t, k);
            // Two hex digits stand for each UTF-8 byte, not for each character: pässwörd€ has 9
            // characters but 13 bytes, so it gives 26 digits.
            EXPECT_EQ(s.size(), t.toUtf8().size() * 2);
            EXPECT_EQ(s, s.toUpper());
            EXPECT_EQ(UnscrambleText(s, k), t);
            EXPECT_EQ(UnscrambleText(s.toLower(), k), t);
        }
    }
    // Different field keys give different stored forms of the same text.
    EXPECT_NE(ScrambleText(QStringLiteral("admin"), kScrambleKeyUsername),
        ScrambleText(QStringLiteral("admin"), kScrambleKeyPassword));
}

TEST(Scrambler, FollowsTheRunningKeyRule)
{
    // First byte: XOR with the high byte of the starting key; second: of the advanced key.
    const quint16 key = 0x1234;
    const quint8 s0 = quint8('A') ^ 0x12;
    // The key advances with the scrambled byte, not the plain one. Here s0 is 0x41 ^ 0x12 = 0x53,
    // so 0x1234 + 0x53 = 0x1287 goes into the multiplication, and the result is cut to 16 bits.
    const quint16 k1 = quint16((quint32(key) + s0) * kScrambleM + kScrambleA);
    const quint8 s1 = quint8('B') ^ quint8(k1 >> 8);
    EXPECT_EQ(ScrambleText(QStringLiteral("AB"), key), ByteToHexPair(s0) + ByteToHexPair(s1));
}

TEST(Scrambler, BadHexGivesEmptyAndOddDigitIsIgnored)
{
    const QString s = ScrambleText(QStringLiteral("xyz"), kScrambleKeySN);
    EXPECT_EQ(UnscrambleText(s + QStringLiteral("7"), kScrambleKeySN), QStringLiteral("xyz"));
    // A bad digit discards everything, wherever it stands: the next check has a good first pair
    // and still gets nothing. HexToUTF8String differs, as it keeps what it converted before the
    // bad pair.
    EXPECT_EQ(UnscrambleText(QStringLiteral("G1") + s, kScrambleKeySN), QString());
    EXPECT_EQ(UnscrambleText(s.left(2) + QStringLiteral("Z9"), kScrambleKeySN), QString());
}

} // namespace

TEST(UnitEscapes, EveryCodeAnyCaseAndWhatStaysLiteral)
{
    // Decoding is a single pass from left to right. In **s;; the first asterisk starts no code and
    // is kept, *s; gives a blank, and the last semicolon is plain text. After *k; has become a
    // comma the scan resumes behind it, so the following s; stays as it is.
    const struct {
        const char* in;
        const char16_t* out;
    } cases[] = {
        {"*e;*s;*p;*k;*i;*n;*g;*2;*3;", u"\u20ac %,=&\u00b0\u00b2\u00b3"}, {"*S;*G;C", u" \u00b0C"},
        {"*E;5", u"\u20ac5"}, {"m*2; m*3;", u"m\u00b2 m\u00b3"}, {"plain", u"plain"}, {"", u""},
        {"*", u"*"}, // a lone asterisk
        {"*x;", u"*x;"}, // no such code
        {"*s", u"*s"}, // no semicolon
        {"**s;;", u"* ;"}, // the code after a stray asterisk still counts
        {"*k;s;", u",s;"}, // a decoded comma never starts a new code
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeUnits(QString::fromLatin1(c.in)), QString::fromUtf16(c.out)) << c.in;
}
